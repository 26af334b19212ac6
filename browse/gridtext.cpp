/*
 * Formats the numbers and short dates a list grid shows, doing the locale lookups once in the
 * constructor rather than once per cell. The constructor checks the locale's digits and signs to
 * pick a number path, then splits the short date format into runs of equal characters that become
 * tokens in m_date. shortDate walks those tokens for each cell, writing digits itself and fetching
 * day and month names through name(), which caches them. When the format holds anything the tokens
 * cannot express, m_date is emptied and every date goes to QLocale.
 */
#include "browse/gridtext.h"

#include "core/conversions.h"

#include <cmath>

namespace velmora {
namespace {

// A day, month or year (never negative here) with zeros in front up to `width` digits.
void appendNumber(QString &out, int value, int width)
{
    // Twelve slots hold any non-negative int's digits plus the padding used here. Digits are
    // stored lowest first and copied out in reverse. Example: value 7 with width 2 fills '7','0'
    // and appends "07"; 12345 with width 4 keeps all five digits.
    char16_t digits[12];
    int n = 0;
    do {
        digits[n++] = char16_t(u'0' + value % 10);
        value /= 10;
    } while (value > 0);
    while (n < width)
        digits[n++] = u'0';
    while (n > 0)
        out += QChar(digits[--n]);
}

} // namespace

GridText::GridText(const QLocale &locale)
    : m_locale(locale)
    , m_numbers(locale)
{
    m_numbers.setNumberOptions(QLocale::OmitGroupSeparator);
    // Only an ASCII zero lets appendNumber and QString::number stand in for the locale's own
    // digits.
    const bool asciiDigits = locale.zeroDigit() == QLatin1String("0");
    m_plainNumbers = asciiDigits && locale.negativeSign() == QLatin1String("-");
    m_cNumbers = m_plainNumbers && locale.decimalPoint() == QLatin1String(".") &&
                 locale.exponential() == QLatin1String("e") &&
                 locale.positiveSign() == QLatin1String("+");

    // Days, months and years, their names and plain separators are written here; quoted text
    // and anything else stay with QLocale.
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    m_plainDate = asciiDigits && !format.isEmpty();
    for (qsizetype i = 0; m_plainDate && i < format.size();) {
        const QChar c = format[i];
        qsizetype run = 1;
        // Counts the run of equal characters. For "dd.MM.yyyy" the runs are dd, ., MM, ., yyyy,
        // giving Day2, a literal, Month2, a literal and Year4.
        while (i + run < format.size() && format[i + run] == c)
            ++run;
        Token token;
        if (c == u'd' && run <= 4) {
            const Token::Kind kinds[] = {Token::Day, Token::Day2, Token::DayName,
                                         Token::LongDayName};
            token.kind = kinds[run - 1];
        } else if (c == u'M' && run <= 4) {
            const Token::Kind kinds[] = {Token::Month, Token::Month2, Token::MonthName,
                                         Token::LongMonthName};
            token.kind = kinds[run - 1];
        } else if (c == u'y' && (run == 2 || run == 4)) {
            token.kind = run == 2 ? Token::Year2 : Token::Year4;
        } else if (c.isLetter() || c == u'\'') {
            m_plainDate = false;
            break;
        } else {
            token.text = format.mid(i, run);
            // Adjacent separator runs, such as the comma and the space in "d, MMM", are merged
            // into one literal token.
            if (!m_date.isEmpty() && m_date.last().kind == Token::Literal) {
                m_date.last().text += token.text;
                i += run;
                continue;
            }
        }
        m_date.append(token);
        i += run;
    }
    if (!m_plainDate) m_date.clear();
}

QString GridText::number(double value) const
{
    // NaN and the infinities show as empty cells.
    if (!std::isfinite(value)) return QString();
    // Whole numbers below 10^15 have no exponent at 15 significant digits; -0 keeps its sign.
    if (m_plainNumbers && value == std::trunc(value) && std::fabs(value) < 1e15 &&
        !(value == 0 && std::signbit(value)))
        return QString::number(qint64(value));
    if (m_cNumbers) return QString::number(value, 'g', 15);
    return m_numbers.toString(value, 'g', 15);
}

const QString &GridText::name(Token::Kind kind, int number) const
{
    // The table follows the token kind: 0 holds short day names (DayName and any other kind), 1
    // long day names, 2 short month names and 3 long month names. Days are numbered 1 to 7 and
    // months 1 to 12, within the 13 slots.
    int table = 0;
    QLocale::FormatType format = QLocale::ShortFormat;
    switch (kind) {
    case Token::LongDayName:
        table = 1;
        format = QLocale::LongFormat;
        break;
    case Token::MonthName:
        table = 2;
        break;
    case Token::LongMonthName:
        table = 3;
        format = QLocale::LongFormat;
        break;
    default:
        break;
    }
    QString &cached = m_names[table][number];
    if (cached.isNull())
        cached = table < 2 ? m_locale.dayName(number, format) : m_locale.monthName(number, format);
    return cached;
}

QString GridText::shortDate(double serial) const
{
    return shortDate(dateFromSerial(serial));
}

QString GridText::shortDate(const QDate &day) const
{
    if (!day.isValid()) return QString();
    int year = 0, month = 0, dayOfMonth = 0;
    day.getDate(&year, &month, &dayOfMonth);
    // Negative years go to QLocale because appendNumber writes no sign.
    if (!m_plainDate || year < 0) return m_locale.toString(day, QLocale::ShortFormat);
    QString out;
    out.reserve(16);
    for (const Token &t : m_date) {
        switch (t.kind) {
        case Token::Literal:
            out += t.text;
            break;
        case Token::Day:
            appendNumber(out, dayOfMonth, 1);
            break;
        case Token::Day2:
            appendNumber(out, dayOfMonth, 2);
            break;
        case Token::DayName:
        case Token::LongDayName:
            out += name(t.kind, day.dayOfWeek());
            break;
        case Token::Month:
            appendNumber(out, month, 1);
            break;
        case Token::Month2:
            appendNumber(out, month, 2);
            break;
        case Token::MonthName:
        case Token::LongMonthName:
            out += name(t.kind, month);
            break;
        case Token::Year2:
            // 2024 gives 24, and 2005 gives 5, which is padded to "05".
            appendNumber(out, year % 100, 2);
            break;
        case Token::Year4:
            appendNumber(out, year, 4);
            break;
        }
    }
    return out;
}

} // namespace velmora
