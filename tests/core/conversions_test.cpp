/*
 * Tests the value conversions the program relies on. These are rounding to long and reading
 * numbers in the user's locale, the Null fallbacks, date parsing with one two-digit-year rule, and
 * serial day numbers counted from 30 December 1899. It also covers the rewriting of Jet-style SQL
 * for SQLite, the Jet functions registered on a SQLite handle, and reading typed numbers with the
 * system's decimal comma. Tests that change the locale do so through LocaleScope, so that later
 * tests see the United States default again.
 */
#include "core/conversions.h"
#include "core/recordsetfilter.h"
#include "core/sqldialect.h"
#include "core/typednumber.h"

#include <QLocale>

#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace velmora;

namespace {

// Pins the user's locale for one test and restores the test default afterwards.
class LocaleScope
{
public:
    // The destructor always restores English/United States, whatever locale was in force before
    // the scope began.
    explicit LocaleScope(const QLocale &locale) { QLocale::setDefault(locale); }
    ~LocaleScope() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
};

QDateTime at(int y, int m, int d, int h = 0, int min = 0, int s = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s));
}

} // namespace

TEST(Conversions, ToLongRoundsHalvesToEvenAndReadsTheUsersLocale)
{
    struct Case
    {
        const char *name;
        QVariant in;
        long expected;
    };
    // Halves round to even: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2. A value past the 32-bit
    // range gives 0. For the date, 1899-12-30 is serial 0, so 1900-01-01 is 2 and 18:00 adds 0.75;
    // 2.75 rounds to 3.
    const Case cases[] = {
        {"text 2.5", QString("2.5"), 2},
        {"text 3.5", QString("3.5"), 4},
        {"number -2.5", -2.5, -2},
        {"number 0.5000001", 0.5000001, 1},
        {"blanks around", QString("  7 "), 7},
        {"group separator", QString("1,234"), 1234},
        {"text abc", QString("abc"), 0},
        {"empty text", QString(""), 0},
        {"Null", QVariant(), 0},
        {"true", true, 1},
        {"beyond 32 bits", 2147483648.0, 0},
        {"largest long", 2147483647.0, 2147483647},
        {"a date is its serial number", QVariant(at(1900, 1, 1, 18)), 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ToLong(c.in), c.expected);
    }

    // Under German the comma is the decimal mark and the point groups thousands, so "1.234" reads
    // as 1234.
    LocaleScope german(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(ToLong(QString("2,5")), 2);
    EXPECT_EQ(ToLong(QString("3,5")), 4);
    EXPECT_EQ(ToLong(QString("1.234")), 1234);
    EXPECT_DOUBLE_EQ(ToDouble(QString("1,25")), 1.25);
}

TEST(Conversions, NullAndBadValuesBecomeZeroEmptyOrToday)
{
    EXPECT_DOUBLE_EQ(ToDouble(QString("3.25")), 3.25);
    EXPECT_DOUBLE_EQ(ToDouble(QString("x3")), 0.0);
    EXPECT_DOUBLE_EQ(ToDouble(QVariant()), 0.0);

    // NullToZero replaces only Null; any other value, text included, passes through unchanged.
    EXPECT_EQ(NullToZero(QVariant()), QVariant(0));
    EXPECT_EQ(NullToZero(QString("a")), QVariant(QString("a")));
    EXPECT_EQ(NullToEmpty(QVariant()), "");
    EXPECT_EQ(NullToEmpty(QString("x")), "x");
    EXPECT_EQ(NullToEmpty(3.5), "3.5");
    EXPECT_EQ(NullToEmpty(qlonglong(12)), "12");
    EXPECT_FALSE(isNull(QString())) << "an empty text is not Null";

    // Today means today at midnight, both for a Null and for text that is not a date.
    const QDateTime today(QDate::currentDate(), QTime(0, 0));
    EXPECT_EQ(NullToToday(QVariant()).toDateTime(), today);
    EXPECT_EQ(NullToToday(QVariant(at(2001, 2, 3))).toDateTime(), at(2001, 2, 3));
    EXPECT_EQ(ToDateOrToday(QString("abc")), today);
    EXPECT_EQ(ToDateOrToday(QVariant()), today);
    EXPECT_EQ(ToDateOrToday(QVariant(at(2009, 3, 17, 10))), at(2009, 3, 17, 10));
    EXPECT_EQ(ToDateOrToday(QString("2009-03-17")), at(2009, 3, 17));
    EXPECT_EQ(ToDateOrToday(QString("17 Mar 2009")), at(2009, 3, 17));
    EXPECT_EQ(ToDateOrToday(QString("3/17/2009")), at(2009, 3, 17));
    // 39889 is 17 March 2009, and the half day gives 12:00.
    EXPECT_EQ(ToDateOrToday(39889.5), at(2009, 3, 17, 12)) << "computed date columns";

    // Apostrophes are doubled for SQL literals, and Null quotes to an empty text.
    EXPECT_EQ(QuoteSql(QString("O'Brien")), "O''Brien");
    EXPECT_EQ(QuoteSql(QString("''")), "''''");
    EXPECT_EQ(QuoteSql(QVariant()), "");
}

// One rule for two-digit years wherever a date is typed: 00..29 are 2000..2029, 30..99 are
// 1930..1999; four digits stand as written.
TEST(Conversions, TwoDigitYearsFollowOneRuleInEveryReader)
{
    struct Case
    {
        const char *text;
        QDate date;
    };
    const Case us[] = {
        {"3/17/24", {2024, 3, 17}},
        {"1/2/29", {2029, 1, 2}},
        {"1/2/30", {1930, 1, 2}},
        {"1/2/00", {2000, 1, 2}},
        {"12/31/99", {1999, 12, 31}},
        {"2/29/00", {2000, 2, 29}}, // a leap day that 1900 would not have
        {"1/2/1935", {1935, 1, 2}},
        {"1/2/2035", {2035, 1, 2}},
        {"3/17/24 1:05 PM", {2024, 3, 17}},
    };
    for (const Case &c : us) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseDateText(QString::fromLatin1(c.text)).date(), c.date);
        EXPECT_EQ(ToDateOrToday(QString::fromLatin1(c.text)).date(), c.date);
    }
    EXPECT_EQ(parseDateText("3/17/24 1:05 PM").time(), QTime(13, 5));
    // The year needs at least two digits; a single digit makes the whole text invalid.
    EXPECT_FALSE(parseDateText("1/2/3").isValid()) << "a one-digit year is no year";

    // Date fields show the whole year, so that a typed date never needs the rule to read back.
    EXPECT_EQ(shortDateFormatWholeYear(), "M/d/yyyy");
    EXPECT_EQ(shortDateFormatWholeYear(QLocale(QLocale::German, QLocale::Germany)), "dd.MM.yyyy");
    EXPECT_EQ(shortDateFormatWholeYear(QLocale(QLocale::Chinese, QLocale::China)).count(u'y'), 4);

    EXPECT_EQ(yearOfTwoDigits(29), 2029);
    EXPECT_EQ(yearOfTwoDigits(30), 1930);
    EXPECT_EQ(yearOfTwoDigits(0), 2000);
    EXPECT_EQ(yearOfTwoDigits(99), 1999);

    {
        // In a day-first locale, 02.01.29 is 2 January 2029.
        LocaleScope german(QLocale(QLocale::German, QLocale::Germany)); // dd.MM.yy
        EXPECT_EQ(parseDateText("02.01.29").date(), QDate(2029, 1, 2));
        EXPECT_EQ(parseDateText("02.01.30").date(), QDate(1930, 1, 2));
        EXPECT_EQ(parseDateText("29.02.00").date(), QDate(2000, 2, 29));

        // Filter criteria fall back to month/day/year, by the same rule.
        Field date;
        date.name = QStringLiteral("StartDate");
        date.type = AdoType::Date;
        const QVector<Field> fields = {date};
        for (const auto &[criterion, day] :
             {std::pair{"StartDate = #1/2/29#", QDate(2029, 1, 2)},
              std::pair{"StartDate = #1/2/30#", QDate(1930, 1, 2)}}) {
            SCOPED_TRACE(criterion);
            auto filter = RecordsetFilter::parse(QString::fromLatin1(criterion), fields);
            ASSERT_TRUE(filter.ok()) << filter.error().toStdString();
            const QVariant stored(serialFromDate(day));
            EXPECT_TRUE(filter.value()->matches(&stored));
            // The same day a century off must not match, so the filter compares full dates, not
            // two-digit years. For 2029 the other date is 1929, and for 1930 it is 2030.
            const QVariant century(serialFromDate(day.addYears(day.year() < 2000 ? 100 : -100)));
            EXPECT_FALSE(filter.value()->matches(&century));
        }
    }
}

TEST(Conversions, SerialDayNumbersCountFromTheLastDaysOf1899)
{
    struct Case
    {
        double serial;
        QDateTime moment;
    };
    // Before the epoch the integer part picks the day and the fraction still runs forward. So
    // -1.25 is 29 December at 06:00, not 6 hours before 29 December.
    const Case cases[] = {
        {0.0, at(1899, 12, 30)},         {2.5, at(1900, 1, 1, 12)},
        {-1.25, at(1899, 12, 29, 6)}, // before the epoch the fraction still adds time
        {39889.75, at(2009, 3, 17, 18)}, {45000 + 1.0 / 3, at(2023, 3, 15, 8)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.serial);
        EXPECT_EQ(dateTimeFromSerial(c.serial), c.moment);
        EXPECT_DOUBLE_EQ(serialFromDateTime(c.moment), c.serial);
    }
    // A serial far beyond any date gives an invalid moment.
    EXPECT_FALSE(dateTimeFromSerial(1e9).isValid());
    // A fraction this close to 1 rounds up to the next midnight rather than to 23:59:59.
    EXPECT_EQ(dateTimeFromSerial(0.99999999999), at(1899, 12, 31)) << "rounding to midnight";
}

TEST(SqlDialect, TranslatesTheFormsSqliteLacksAndLeavesLiteralsAlone)
{
    struct Case
    {
        const char *in;
        const char *out;
    };
    // "top N" moves to a "limit N" at the end of its own select, inside a subquery as well, just
    // before the closing parenthesis. "delete PKey from" and "delete * from" lose the field part.
    // Quoted text and bracketed names are left as they are. left and right are renamed only where
    // a call parenthesis follows, so "left join" stays.
    const Case cases[] = {
        {"select top 1 PKey from MonAccountAction where AccountKey=5",
         "select PKey from MonAccountAction where AccountKey=5 limit 1"},
        {"select top 1 CurrRate from MonAccountAction where AccountKey=3 order by DateAct desc",
         "select CurrRate from MonAccountAction where AccountKey=3 order by DateAct desc limit 1"},
        {"SELECT TOP 10 * FROM Task;", "SELECT * FROM Task limit 10;"},
        {"select * from t where a in (select top 2 b from u order by b ) and c='top 5'",
         "select * from t where a in (select b from u order by b limit 2 ) and c='top 5'"},
        {"delete PKey from Task where PKey=5", "delete from Task where PKey=5"},
        {"Delete PKey from Document where PKey=7", "Delete from Document where PKey=7"},
        {"delete * from Task where PKey=5", "delete from Task where PKey=5"},
        {"delete from Task where PKey=5", "delete from Task where PKey=5"},
        {"select 'select top 1 x' from t", "select 'select top 1 x' from t"},
        {"select [top] from t", "select [top] from t"},
        {"select left(Name, 2), Right (Name,1) from t left join u on t.a=u.a",
         "select jetleft(Name, 2), jetRight (Name,1) from t left join u on t.a=u.a"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(translateJetSql(c.in), QString(c.out));
}

TEST(SqlDialect, JetFunctionsWorkOnSerialDatesAndTexts)
{
    // An in-memory database is enough: each case is a plain select that reads no table.
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    ASSERT_TRUE(registerJetFunctions(db));
    // The lambda translates the expression, then runs it. A SQL Null comes back as "NULL", and a
    // statement that yields no row comes back as "<error>".
    auto one = [&](const QString &expr) {
        const QByteArray sql = translateJetSql("select " + expr).toUtf8();
        sqlite3_stmt *stmt = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr), SQLITE_OK)
            << sqlite3_errmsg(db) << " in " << sql.constData();
        QString result = QStringLiteral("<error>");
        if (stmt && sqlite3_step(stmt) == SQLITE_ROW) {
            result = sqlite3_column_type(stmt, 0) == SQLITE_NULL
                         ? QStringLiteral("NULL")
                         : QString::fromUtf8(
                               reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
        }
        sqlite3_finalize(stmt);
        return result;
    };
    struct Case
    {
        const char *expr;
        const char *result;
    };
    // 17 March 2009 was a Tuesday, so weekday 3 counts Sunday as 1. 1/1440 of a day is one minute.
    // ucase maps ß to SS. val reads the leading number and skips blanks inside it. str leaves a
    // blank where a positive sign would go. int floors while fix truncates, and clng rounds halves
    // to even. instr takes the start position first and ignores case.
    const Case cases[] = {
        {"day(39889.75)", "17"},
        {"month(39889.75)", "3"},
        {"year(39889.75)", "2009"},
        {"hour(39889.75)", "18"},
        {"minute(0.5 + 1/1440.0)", "1"},
        {"weekday(39889)", "3"},
        {"day(NULL)", "NULL"},
        {"day('2009-03-17')", "17"},
        {"ucase('Straße')", "STRASSE"},
        {"lcase('ABC')", "abc"},
        {"nz(NULL, 5)", "5"},
        {"nz(NULL)", ""},
        {"nz(3, 5)", "3"},
        {"val(' 12.5abc')", "12.5"},
        {"val('1 2 3')", "123"},
        {"val('x')", "0"},
        {"str(5)", " 5"},
        {"str(-2.5)", "-2.5"},
        {"int(-2.5)", "-3"},
        {"fix(-2.5)", "-2"},
        {"len('abc')", "3"},
        {"left('abcd', 2)", "ab"},
        {"right('abcd', 3)", "bcd"},
        {"mid('abcdef', 2, 3)", "bcd"},
        {"mid('abcdef', 4)", "def"},
        {"instr(1, 'Hello', 'LL')", "3"},
        {"instr(4, 'Hello', 'l')", "4"},
        {"clng(2.5)", "2"},
        {"clng(3.5)", "4"},
        {"iif(1>0, 'a', 'b')", "a"},
        {"trim('  x ')", "x"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expr);
        EXPECT_EQ(one(c.expr), QString::fromUtf8(c.result));
    }
    // now() is checked against serialNow to within five seconds' worth of a day.
    const double now = one("now()").toDouble();
    EXPECT_NEAR(now, serialNow(), 1.0 / 86400 * 5);
    sqlite3_close(db);
}

// A number typed on a system whose locale has a decimal comma is read with it, whether or not
// English has a variant for that country (the program's own locale is then the United States'),
// and a plain point is read everywhere; what is no number stays none.
TEST(Conversions, TypedNumbersReadTheSystemsDecimalComma)
{
    struct Case
    {
        const char *name;
        QLocale system;
        QLocale program; // what the program makes of that system at start-up
    };
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    // Each case sets the program's locale and, separately, the system locale used for typed
    // numbers. For German the program runs as English with the German country, and the others fall
    // back to the United States.
    const Case cases[] = {
        {"French", QLocale(QLocale::French, QLocale::France), us},
        {"Italian", QLocale(QLocale::Italian, QLocale::Italy), us},
        {"Spanish", QLocale(QLocale::Spanish, QLocale::Spain), us},
        {"Polish", QLocale(QLocale::Polish, QLocale::Poland), us},
        {"German", QLocale(QLocale::German, QLocale::Germany),
         QLocale(QLocale::English, QLocale::Germany)},
        {"Brazilian", QLocale(QLocale::Portuguese, QLocale::Brazil), us},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // LocaleScope is rebuilt in each pass, so the default locale is restored after every case.
        LocaleScope program(c.program);
        setTypedNumberLocale(c.system);
        EXPECT_EQ(ReadTypedNumber(QStringLiteral("1,5")), 1.5);
        EXPECT_EQ(ReadTypedNumber(QStringLiteral(" -0,25 ")), -0.25);
        EXPECT_EQ(ReadTypedNumber(QStringLiteral("12.5")), 12.5);
        EXPECT_EQ(ReadTypedNumber(QStringLiteral("2499620")), 2499620.0);
        // A trailing letter makes the whole text no number, not 1.5.
        EXPECT_EQ(ReadTypedNumber(QStringLiteral("1,5x")), std::nullopt);
        EXPECT_EQ(ReadTypedNumber(QString()), std::nullopt);
        EXPECT_DOUBLE_EQ(ToDouble(QStringLiteral("7,75")), 7.75); // a box read with ToDouble
    }
    // Where the system writes a point, a comma is a thousands separator, as before.
    setTypedNumberLocale(us);
    // With a system that writes a point, "1,500" reads as 1500. A value too large for a double
    // gives no number.
    EXPECT_EQ(ReadTypedNumber(QStringLiteral("1,500")), 1500.0);
    EXPECT_EQ(ReadTypedNumber(QStringLiteral("1e400")), std::nullopt);
    // The typed-number locale goes back to the real system locale, so later tests do not inherit
    // the United States setting.
    setTypedNumberLocale(QLocale::system());
}
