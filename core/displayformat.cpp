/*
 * Turns dates and numbers into display text for a locale. Dates use a fixed day-month-year
 * pattern. For numbers, decimalText writes the value with at most 15 significant digits,
 * splitDigits rounds that text to the places a format pattern asks for, and grouped adds group
 * separators. formatNumber reads a pattern of 0, #, comma and point, while formatPlainNumber
 * prints the digits with trailing zeros dropped. Non-finite numbers and invalid or Null dates give
 * an empty string.
 */
#include "core/displayformat.h"

#include "core/conversions.h"

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

// |value| in plain decimal digits, 15 significant at most: the value as people read it.
QString decimalText(double value)
{
    const double a = std::fabs(value);
    if (a == 0) return QStringLiteral("0");
    // The places after the point make up 15 significant digits: 1234.5 has 4 whole digits, so it
    // gets 11 places, and 0.001 has -2, so it gets 17; values of 10^15 and above get none through
    // the clamp.
    const int wholeDigits = int(std::floor(std::log10(a))) + 1;
    return QString::number(a, 'f', std::clamp(15 - wholeDigits, 0, 340));
}

// The whole and fraction digits of |value| with `decimals` places, rounded half away from zero
// on the decimal text (2.675 with 2 places is 2.68, as it reads, not as it is stored).
void splitDigits(double value, int decimals, QString *whole, QString *fraction)
{
    const QString exact = decimalText(value);
    const int point = exact.indexOf(QLatin1Char('.'));
    QString w = point < 0 ? exact : exact.left(point);
    QString f = point < 0 ? QString() : exact.mid(point + 1);
    // Padding to one digit past `decimals` gives a rounding digit even when the text is shorter:
    // "3" with 2 places gets the fraction "000".
    while (f.size() < decimals + 1)
        f += QLatin1Char('0');
    const bool up = f.at(decimals) >= QLatin1Char('5');
    QString digits = w + f.left(decimals);
    // The carry runs through the whole and fraction digits together: 9.995 with 2 places gives
    // "999", which becomes "000" and then "1000" with the leading 1, so whole is "10" and fraction
    // is "00".
    if (up) {
        int i = digits.size() - 1;
        while (i >= 0 && digits.at(i) == QLatin1Char('9')) {
            digits[i] = QLatin1Char('0');
            --i;
        }
        if (i < 0)
            digits.prepend(QLatin1Char('1'));
        else
            digits[i] = QChar(digits.at(i).unicode() + 1);
    }
    *whole = digits.left(digits.size() - decimals);
    *fraction = digits.right(decimals);
    // Leading zeros are dropped but one is kept, so 0.5 keeps the whole part "0".
    while (whole->size() > 1 && whole->startsWith(QLatin1Char('0')))
        whole->remove(0, 1);
    if (whole->isEmpty()) *whole = QStringLiteral("0");
}

QString grouped(const QString &whole, const QString &separator)
{
    QString out;
    const int n = int(whole.size());
    for (int i = 0; i < n; ++i) {
        // A separator goes before each digit that starts a group of three counted from the right:
        // "1234567" becomes "1,234,567" with a comma.
        if (i > 0 && (n - i) % 3 == 0) out += separator;
        out += whole.at(i);
    }
    return out;
}

} // namespace

QString dateDisplayPattern()
{
    return QStringLiteral("dd-MMM-yyyy");
}

QString dateTimeDisplayPattern()
{
    return QStringLiteral("dd-MMM-yyyy hh:mm");
}

QString formatDate(const QDate &day, const QLocale &locale)
{
    return day.isValid() ? locale.toString(day, dateDisplayPattern()) : QString();
}

QString formatDateTime(const QDateTime &moment, const QLocale &locale)
{
    return moment.isValid() ? locale.toString(moment, dateTimeDisplayPattern()) : QString();
}

QString formatDateValue(const QVariant &value, bool withTime, const QLocale &locale)
{
    if (isNull(value)) return QString();
    QDateTime moment;
    switch (value.typeId()) {
    case QMetaType::QDate:
        return formatDate(value.toDate(), locale);
    case QMetaType::QDateTime:
        moment = value.toDateTime();
        break;
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
        // Numbers are read as serial date values through dateTimeFromSerial; any other type is
        // parsed as text.
        moment = dateTimeFromSerial(value.toDouble());
        break;
    default:
        moment = parseDateText(value.toString());
        break;
    }
    if (!moment.isValid()) return QString();
    // A moment at exactly midnight is shown as a date only, even when the time was asked for.
    if (!withTime || moment.time() == QTime(0, 0)) return formatDate(moment.date(), locale);
    return formatDateTime(moment, locale);
}

QString formatNumber(double value, QStringView pattern, const QLocale &locale)
{
    if (!std::isfinite(value)) return QString();
    // "Standard", in any letter case, means two places with grouping.
    if (pattern.compare(u"Standard", Qt::CaseInsensitive) == 0) pattern = u"#,##0.00";
    const qsizetype point = pattern.indexOf(u'.');
    const QStringView wholePattern = point < 0 ? pattern : pattern.left(point);
    const QStringView fractionPattern = point < 0 ? QStringView() : pattern.mid(point + 1);
    const bool group = wholePattern.contains(u',');
    const int minWhole = int(wholePattern.count(u'0'));
    const int minDecimals = int(fractionPattern.count(u'0'));
    // Pattern "0.0#" gives one required whole digit, one required place and at most two places; a
    // comma anywhere before the point turns grouping on.
    const int maxDecimals = minDecimals + int(fractionPattern.count(u'#'));

    QString whole, fraction;
    splitDigits(value, maxDecimals, &whole, &fraction);
    while (fraction.size() > minDecimals && fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    // With no required whole digit, "#.##" shows 0.5 as ".5"; a zero whole part stays when there
    // is no fraction to show.
    if (whole == QLatin1String("0") && minWhole == 0 && !fraction.isEmpty()) whole.clear();
    while (whole.size() < minWhole)
        whole.prepend(QLatin1Char('0'));
    const auto allZero = [](const QString &digits) {
        for (QChar c : digits)
            if (c != QLatin1Char('0')) return false;
        return true;
    };
    // The sign depends on the rounded digits, so -0.004 with "0.00" shows "0.00" and not a
    // negative zero.
    const bool zero = allZero(whole) && allZero(fraction);
    QString text = group ? grouped(whole, locale.groupSeparator()) : whole;
    if (!fraction.isEmpty()) text += locale.decimalPoint() + fraction;
    if (text.isEmpty()) text = QStringLiteral("0");
    return value < 0 && !zero ? locale.negativeSign() + text : text;
}

QString formatPlainNumber(double value, const QLocale &locale)
{
    if (!std::isfinite(value)) return QString();
    QString text = decimalText(value);
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.'))) text.chop(1);
        text.replace(QLatin1Char('.'), locale.decimalPoint());
    }
    // Zero is returned without a sign.
    if (text == QLatin1String("0")) return text;
    return value < 0 ? locale.negativeSign() + text : text;
}

} // namespace velmora
