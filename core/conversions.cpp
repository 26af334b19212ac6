#include "core/conversions.h"

#include "core/localtime.h"
#include "core/typednumber.h"

#include <QLocale>
#include <QVector>

#include <cmath>
#include <limits>

namespace velmora {
namespace {

// Serial 0 is this day at midnight.
const QDate kEpoch(1899, 12, 30);
constexpr double kMsPerDay = 86400000.0;
// 1 January 100 and 31 December 9999, the range the date fields have always accepted.
constexpr double kFirstSerial = -657434.0;
constexpr double kLastSerial = 2958465.999999;

QDateTime startOfToday()
{
    return startOfDay(QDate::currentDate());
}

// The number a value stands for (texts read in the user's locale); false for anything else.
bool numberOf(const QVariant &value, double *out)
{
    if (isNull(value)) return false;
    switch (value.typeId()) {
    case QMetaType::Bool:
        *out = value.toBool() ? 1.0 : 0.0; // as Boolean fields are stored
        return true;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        *out = value.toDouble();
        return std::isfinite(*out);
    case QMetaType::QDateTime:
        if (!value.toDateTime().isValid()) return false;
        *out = serialFromDateTime(value.toDateTime());
        return true;
    case QMetaType::QDate:
        if (!value.toDate().isValid()) return false;
        *out = serialFromDate(value.toDate());
        return true;
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        const std::optional<double> d = ReadTypedNumber(value.toString());
        if (!d) return false;
        *out = *d;
        return true;
    }
    default:
        return false;
    }
}

QString numberText(double d)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    // At most 15 significant digits in the 'g' form and no group separators, so 0.1 + 0.2 shows as
    // 0.3 rather than its 17-digit binary value.
    return locale.toString(d, 'g', 15);
}

struct Section
{
    qsizetype start;
    qsizetype length;
};

// The sections of a QLocale pattern: runs of letters outside quoted text.
QVector<Section> patternSections(const QString &pattern)
{
    QVector<Section> sections;
    bool quoted = false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == u'\'') {
            quoted = !quoted;
            continue;
        }
        // Only ASCII letters start a section and quoted runs are skipped: "d 'de' MMMM" gives the
        // sections d and MMMM.
        if (quoted || !(c.isLetter() && c.unicode() < 128)) continue;
        qsizetype end = i;
        while (end < pattern.size() && pattern.at(end).isLetter() &&
               pattern.at(end).unicode() < 128)
            ++end;
        sections.append({i, end - i});
        // i jumps to the section's last letter so the loop's ++i moves past it; "dd.MM.yy" gives
        // (0,2), (3,2), (6,2).
        i = end - 1;
    }
    return sections;
}

// The fields of a typed date: runs of letters or digits.
QVector<Section> textSections(const QString &text)
{
    QVector<Section> sections;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!text.at(i).isLetterOrNumber()) continue;
        qsizetype end = i;
        while (end < text.size() && text.at(end).isLetterOrNumber())
            ++end;
        // Separators of any kind split the fields: "17.03.09" gives three sections of two
        // characters each.
        sections.append({i, end - i});
        i = end - 1;
    }
    return sections;
}

} // namespace

double serialFromDate(const QDate &day)
{
    return day.isValid() ? double(kEpoch.daysTo(day)) : 0.0;
}

double serialFromDateTime(const QDateTime &moment)
{
    if (!moment.isValid()) return 0.0;
    const double days = double(kEpoch.daysTo(moment.date()));
    const double fraction = moment.time().msecsSinceStartOfDay() / kMsPerDay;
    // Before the epoch the fraction is subtracted: 29 December 1899 at 06:00 is days -1 and
    // fraction 0.25, so -1.25.
    return days >= 0 ? days + fraction : days - fraction;
}

namespace {

// Whole days from the epoch and milliseconds into the day; false outside the years 100 to 9999.
bool splitSerial(double serial, qint64 *days, qint64 *ms)
{
    // NaN, infinities and serials outside the year range fail here, before any arithmetic.
    if (!std::isfinite(serial) || serial < kFirstSerial || serial > kLastSerial) return false;
    // The time comes from the fraction's absolute value, matching serialFromDateTime: for -1.25
    // whole is -1 and ms is 21,600,000, that is 06:00.
    const double whole = std::trunc(serial);
    *ms = std::llround(std::fabs(serial - whole) * kMsPerDay);
    *days = qint64(whole);
    if (*ms >= qint64(kMsPerDay)) { // rounding reached midnight of the next calendar day
        *ms -= qint64(kMsPerDay);
        *days += 1;
    }
    return true;
}

} // namespace

QDateTime dateTimeFromSerial(double serial)
{
    qint64 days = 0, ms = 0;
    if (!splitSerial(serial, &days, &ms)) return {};
    return storedDateTime(kEpoch.addDays(days), QTime::fromMSecsSinceStartOfDay(int(ms)));
}

QDate dateFromSerial(double serial)
{
    qint64 days = 0, ms = 0;
    if (!splitSerial(serial, &days, &ms)) return {};
    return kEpoch.addDays(days);
}

double serialNow()
{
    return serialFromDateTime(QDateTime::currentDateTime());
}

long ToLong(const QVariant &value)
{
    double d = 0;
    if (!numberOf(value, &d)) return 0;
    const double r = std::nearbyint(d); // the default rounding mode rounds halves to even
    // 2.5 gives 2 and 3.5 gives 4; results outside the 32-bit range give 0 rather than the nearest
    // limit.
    if (r < double(std::numeric_limits<qint32>::min()) ||
        r > double(std::numeric_limits<qint32>::max()))
        return 0;
    return long(r);
}

double ToDouble(const QVariant &value)
{
    double d = 0;
    return numberOf(value, &d) ? d : 0.0;
}

QVariant NullToZero(const QVariant &value)
{
    return isNull(value) ? QVariant(0) : value;
}

QString NullToEmpty(const QVariant &value)
{
    if (isNull(value)) return QString();
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString();
    case QMetaType::Bool:
        // Booleans become the English words, whatever the locale.
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
    case QMetaType::Float:
        return std::isfinite(value.toDouble()) ? numberText(value.toDouble()) : QString();
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        if (!dt.isValid()) return QString();
        // A date-time at exactly midnight shows as the date alone.
        if (dt.time() == QTime(0, 0)) return QLocale().toString(dt.date(), QLocale::ShortFormat);
        return QLocale().toString(dt, QLocale::ShortFormat);
    }
    case QMetaType::QDate:
        return QLocale().toString(value.toDate(), QLocale::ShortFormat);
    default:
        return value.canConvert<QString>() ? value.toString() : QString();
    }
}

QVariant NullToToday(const QVariant &value)
{
    return isNull(value) ? QVariant(startOfToday()) : value;
}

QDateTime ToDateOrToday(const QVariant &value)
{
    if (isNull(value)) return startOfToday();
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return value.toDateTime().isValid() ? value.toDateTime() : startOfToday();
    case QMetaType::QDate:
        return value.toDate().isValid() ? startOfDay(value.toDate()) : startOfToday();
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: {
        // Computed date columns (min, max) come back from the database as serial numbers.
        const QDateTime dt = dateTimeFromSerial(value.toDouble());
        return dt.isValid() ? dt : startOfToday();
    }
    case QMetaType::QString: {
        const QDateTime dt = parseDateText(value.toString());
        return dt.isValid() ? dt : startOfToday();
    }
    default:
        return startOfToday();
    }
}

QString QuoteSql(const QVariant &value)
{
    if (isNull(value)) return QString();
    QString text = value.toString();
    // O'Brien becomes O''Brien; the surrounding apostrophes are the caller's to add.
    text.replace(u'\'', QStringLiteral("''"));
    return text;
}

int yearOfTwoDigits(int twoDigits)
{
    // The double modulo folds any integer into 0..99 first: -1 gives 99, so 1999, and 123 gives
    // 23, so 2023.
    const int yy = ((twoDigits % 100) + 100) % 100;
    return yy < 30 ? 2000 + yy : 1900 + yy;
}

QDateTime readDateTime(const QLocale &locale, const QString &text, const QString &pattern)
{
    const QVector<Section> fields = patternSections(pattern);
    qsizetype yearField = -1;
    // The last section spelled exactly "yy" is the year; a pattern with "yyyy" never matches and
    // goes straight to QLocale.
    for (qsizetype f = 0; f < fields.size(); ++f)
        if (QStringView(pattern).mid(fields[f].start, fields[f].length) == u"yy") yearField = f;
    if (yearField < 0) return resolvedLocal(locale.toDateTime(text, pattern));

    // Qt would put every two-digit year into the 1900s (and lose 29 February 2000): the year is
    // written out in full and read with a four-digit pattern instead.
    QString wholeYears = pattern;
    wholeYears.replace(fields[yearField].start, 2, QStringLiteral("yyyy"));
    const QVector<Section> parts = textSections(text);
    // The text needs one field per pattern section, so that the year sits at the same index in
    // both.
    if (parts.size() != fields.size()) return {};
    const Section year = parts[yearField];
    if (year.length == 4) return resolvedLocal(locale.toDateTime(text, wholeYears));
    bool ok = false;
    const int digits = QStringView(text).mid(year.start, year.length).toInt(&ok);
    if (!ok || year.length != 2) return {};
    QString written = text;
    // For "dd.MM.yy" and "17.03.09" the text becomes "17.03.2009" and is read with "dd.MM.yyyy".
    written.replace(year.start, year.length, QString::number(yearOfTwoDigits(digits)));
    return resolvedLocal(locale.toDateTime(written, wholeYears));
}

QString shortDateFormatWholeYear(const QLocale &locale)
{
    QString format = locale.dateFormat(QLocale::ShortFormat);
    const QVector<Section> fields = patternSections(format);
    // Replacing from the last section back keeps the start offsets of earlier sections valid while
    // each "yy" grows by two characters.
    for (auto f = fields.crbegin(); f != fields.crend(); ++f)
        if (QStringView(format).mid(f->start, f->length) == u"yy")
            format.replace(f->start, f->length, QStringLiteral("yyyy"));
    return format;
}

QDateTime parseDateText(const QString &input)
{
    // simplified() trims and collapses runs of whitespace to single blanks before any form is
    // tried.
    const QString text = input.simplified();
    if (text.isEmpty()) return {};
    // ISO forms come first, with and without a time, then mail headers, whose time is moved to
    // local time.
    QDateTime dt = resolvedLocal(QDateTime::fromString(text, Qt::ISODateWithMs));
    if (dt.isValid()) return dt;
    QDate d = QDate::fromString(text, Qt::ISODate);
    if (d.isValid()) return startOfDay(d);
    dt = QDateTime::fromString(text, Qt::RFC2822Date);
    if (dt.isValid()) return dt.toLocalTime();

    // The locale's short and long forms; a whole year typed where they have two digits is read too.
    const QLocale locale;
    for (const auto format : {QLocale::ShortFormat, QLocale::LongFormat}) {
        // For each of the short and long formats the date-time pattern is tried before the
        // date-only one.
        for (const QString &pattern : {locale.dateTimeFormat(format), locale.dateFormat(format)}) {
            dt = readDateTime(locale, text, pattern);
            if (dt.isValid()) return dt;
        }
    }

    // Forms of mail headers and of the program's own grids, always with English month names.
    static const char *const kForms[] = {
        "d MMM yyyy",       "d MMM yyyy h:mm",      "d MMM yyyy h:mm:ss",
        "ddd, d MMM yyyy",  "ddd, d MMM yyyy h:mm", "ddd, d MMM yyyy h:mm:ss",
        "dd-MMM-yyyy",      "dd-MMM-yyyy h:mm",     "dd-MMM-yyyy h:mm:ss",
        "MMM d, yyyy",      "MMMM d, yyyy",         "d MMMM yyyy",
        "d.M.yyyy",         "d.M.yyyy h:mm",        "yyyy/M/d",
        "yyyy/M/d h:mm:ss",
    };
    // The C locale reads these with English month and day names whatever the user's language.
    const QLocale c = QLocale::c();
    for (const char *form : kForms) {
        dt = resolvedLocal(c.toDateTime(text, QLatin1String(form)));
        if (dt.isValid()) return dt;
    }
    return {};
}

} // namespace velmora
