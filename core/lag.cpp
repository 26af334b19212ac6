/*
 * Converts link delays between typed text and an amount-plus-unit value. parseLag takes the last
 * character as the unit, text writes the amount followed by the unit's letter, and stepLag runs a
 * text through both to move the amount.
 */
#include "core/lag.h"

#include "core/conversions.h"

namespace velmora {

long Lag::minutes() const
{
    switch (unit) {
    case Minutes:
        return amount;
    case Hours:
        return amount * 60;
    case Days:
        break;
    }
    // Days count 1440 minutes each, as does any unit value outside the three: 2d gives 2880.
    return amount * 1440;
}

QString Lag::text() const
{
    // The enum's values are the unit letters themselves, so char(unit) writes 'd', 'h' or 'm'.
    return QString::number(amount) + QChar(char(unit));
}

Lag parseLag(const QString &text)
{
    const QString t = text.trimmed();
    Lag lag;
    if (t.isEmpty()) return lag;
    const QChar last = t.back();
    if (last.isDigit()) {
        lag.amount = ToLong(t);
        return lag;
    }
    // Unit letters ignore case, so "4H" reads as four hours.
    const QChar unit = last.toLower();
    if (unit == QLatin1Char('m'))
        lag.unit = Lag::Minutes;
    else if (unit == QLatin1Char('h'))
        lag.unit = Lag::Hours;
    lag.amount = ToLong(t.left(t.size() - 1).trimmed());
    return lag;
}

QString stepLag(const QString &text, int increment)
{
    Lag lag = parseLag(text);
    lag.amount += increment;
    return lag.text();
}

} // namespace velmora
