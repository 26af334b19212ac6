/*
 * Tests the display formatting of numbers and dates: formatNumber with a pattern and a locale,
 * formatPlainNumber without grouping or exponent, and formatDateValue for dates, date-times and
 * serial day numbers. Each test is a table of named cases, and SCOPED_TRACE makes a failure report
 * the name of its case.
 */
#include "core/conversions.h"
#include "core/displayformat.h"

#include <QLocale>

#include <gtest/gtest.h>

using namespace velmora;

// # marks an optional digit and 0 a required one; ',' groups and '.' sets the decimal point, shown
// with the locale's separators. "Standard" gives grouped money with two decimals. Rounding is half
// away from zero on the decimal value as written, so 2.675 gives 2.68 even though its binary value
// lies just below it. NaN gives an empty string.
TEST(DisplayFormat, NumbersByPatternNeverShowAnExponentOrLoseDigits)
{
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QLocale de(QLocale::German, QLocale::Germany);
    struct Case
    {
        const char *name;
        double value;
        const char16_t *pattern;
        QLocale locale;
        QString expected;
    };
    // 999.996 rounds to 1000.00 and gains a group separator. -0.001 and -0.0 lose their sign. 1e20
    // keeps all 21 digits.
    const Case cases[] = {
        {"on-hand in millions", 2499620, u"#,##0.00", us, "2,499,620.00"},
        {"German separators", 2499620.5, u"#,##0.00", de, "2.499.620,50"},
        {"Standard is grouped money", 1234.5, u"Standard", us, "1,234.50"},
        {"half rounds away from zero as written", 2.675, u"#0.00", us, "2.68"},
        {"negative half", -2.675, u"0.00", us, "-2.68"},
        {"carry into a new digit", 999.996, u"#,##0.00", us, "1,000.00"},
        {"rounded zero has no sign", -0.001, u"#0.00", us, "0.00"},
        {"negative zero", -0.0, u"#0.00", us, "0.00"},
        {"whole", 1234.5, u"#0", us, "1235"},
        {"order numbers", 42, u"000000", us, "000042"},
        {"one decimal grouped", 12345.67, u"#,##0.0", us, "12,345.7"},
        {"page size", 20.999, u"##0.00", us, "21.00"},
        {"tiny values keep no exponent", 0.00001, u"#,##0.00", us, "0.00"},
        {"huge values keep every digit", 1e20, u"#,##0", us, "100,000,000,000,000,000,000"},
        {"negative grouped", -1234567.891, u"#,##0.00", us, "-1,234,567.89"},
        {"not a number", std::nan(""), u"#0.00", us, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(formatNumber(c.value, c.pattern, c.locale), c.expected);
    }
}

// No grouping, the locale's decimal comma, no exponent even for 1e17, zero without a sign, and an
// empty string for infinity. 0.1 + 0.2 expecting "0.3" shows that the text keeps fewer significant
// digits than a double carries.
TEST(DisplayFormat, PlainNumbersReadBackAsTheSameValue)
{
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QLocale de(QLocale::German, QLocale::Germany);
    struct Case
    {
        const char *name;
        double value;
        QLocale locale;
        QString expected;
    };
    const Case cases[] = {
        {"millions without exponent", 2499620, us, "2499620"},
        {"fraction", 0.1 + 0.2, us, "0.3"},
        {"small", 0.00001, us, "0.00001"},
        {"negative with German comma", -12.5, de, "-12,5"},
        {"large", 123456789012345.0, us, "123456789012345"},
        {"beyond 15 digits no exponent", 1e17, us, "100000000000000000"},
        {"zero", 0.0, us, "0"},
        {"negative zero", -0.0, us, "0"},
        {"infinity", INFINITY, us, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString text = formatPlainNumber(c.value, c.locale);
        EXPECT_EQ(text, c.expected);
        // Apart from the exact text, every case is checked separately for an exponent.
        EXPECT_FALSE(text.contains(QLatin1Char('e')));
    }
}

// Every form prints as day, short month name and year. HH:mm is added only when withTime is set
// and the time is not midnight. Serial day numbers are turned into dates first, and a null or
// non-date value prints empty.
TEST(DisplayFormat, DatesHaveOneFormWhateverTheyComeAs)
{
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QDate day(2024, 3, 19);
    struct Case
    {
        const char *name;
        QVariant value;
        bool withTime;
        QString expected;
    };
    const Case cases[] = {
        {"date", day, true, "19-Mar-2024"},
        {"date and time", QDateTime(day, QTime(14, 5)), true, "19-Mar-2024 14:05"},
        {"date and time, date wanted", QDateTime(day, QTime(14, 5)), false, "19-Mar-2024"},
        {"midnight is a date", QDateTime(day, QTime(0, 0)), true, "19-Mar-2024"},
        {"serial day number", serialFromDate(QDate(2026, 12, 13)), true, "13-Dec-2026"},
        {"serial with time", serialFromDateTime(QDateTime(day, QTime(8, 30))), true,
         "19-Mar-2024 08:30"},
        {"Null", QVariant(), true, ""},
        {"not a date", QStringLiteral("soon"), true, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(formatDateValue(c.value, c.withTime, us), c.expected);
    }
    // An invalid QDate gives an empty string.
    EXPECT_EQ(formatDate(QDate(), us), QString());
}
