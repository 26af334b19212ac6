/*
 * Converts reminder lead times between counts of units and moments in time. Months step by
 * calendar months; every other unit is a fixed number of seconds, and minutes are the default.
 */
#include "schedule/reminderdates.h"

#include "core/localtime.h"

#include <cmath>

namespace velmora {

namespace {

qint64 secondsPerUnit(int unit)
{
    switch (unit) {
    case UnitHour:
        return 3600;
    case UnitDay:
        return 86400;
    case UnitWeek:
        return 7 * 86400;
    default:
        return 60; // minutes, and nothing chosen
    }
}

} // namespace

QDateTime addReminderUnits(const QDateTime &from, double count, int unit)
{
    if (!from.isValid()) return from;
    // A fractional month count is cut toward zero: 1.7 months adds one month.
    if (unit == UnitMonth) return resolvedLocal(from.addMonths(int(std::trunc(count))));
    // For example, 1.5 hours adds 5,400,000 milliseconds.
    return from.addMSecs(qint64(std::llround(count * double(secondsPerUnit(unit)) * 1000.0)));
}

long wholeReminderUnits(const QDateTime &from, const QDateTime &to, int unit)
{
    if (!from.isValid() || !to.isValid()) return 0;
    if (unit == UnitMonth) {
        const bool forward = from <= to;
        const QDateTime a = forward ? from : to;
        const QDateTime b = forward ? to : from;
        long months =
            (b.date().year() - a.date().year()) * 12 + b.date().month() - a.date().month();
        // Counting by the date fields can overshoot. From Jan 15 10:00 to Feb 15 09:00, the fields
        // give 1 month, but Feb 15 10:00 is later than the end, so the count drops to 0.
        if (months > 0 && a.addMonths(int(months)) > b) --months;
        return forward ? months : -months;
    }
    // Whole seconds first, so that a lead time of exactly 45 minutes is not 44 by a millisecond.
    const qint64 seconds = (to.toMSecsSinceEpoch() - from.toMSecsSinceEpoch()) / 1000;
    // Integer division cuts toward zero in both directions.
    return long(seconds / secondsPerUnit(unit));
}

int reminderSpinStep(int unit)
{
    return unit == UnitMinute ? 5 : 1;
}

long spinReminderPeriod(long value, int unit, bool up)
{
    const int step = reminderSpinStep(unit);
    if (up) return value + step;
    // A step down that would go below zero leaves the value unchanged.
    return value - step >= 0 ? value - step : value;
}

} // namespace velmora
