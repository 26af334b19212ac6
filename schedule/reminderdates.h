#pragma once

#include <QDateTime>

namespace velmora {

// Units of a reminder's lead time as stored in RemUnit.
enum ReminderUnit {
    UnitNone = 0, // nothing chosen: counted as minutes
    UnitMinute = 1,
    UnitHour = 2,
    UnitDay = 3,
    UnitWeek = 4, // seven days, both ways of counting
    UnitMonth = 5,
};

// `from` moved by `count` units (negative counts move back). Minutes, hours and days may be
// fractional; months are calendar months of the whole part of `count`.
QDateTime addReminderUnits(const QDateTime &from, double count, int unit);

// The whole units from `from` to `to`, cut towards zero (negative when `to` lies before `from`):
// the lead time "Remind after" leaves behind.
long wholeReminderUnits(const QDateTime &from, const QDateTime &to, int unit);

// When the owner's reminder fires: `period` units of `unit` before the start.
inline QDateTime reminderDate(const QDateTime &start, double period, int unit)
{
    return addReminderUnits(start, -period, unit);
}

// The step of the lead-time spinners: 5 for minutes, 1 for any other unit.
int reminderSpinStep(int unit);
// One spin: up adds the step; down subtracts it only when the result stays at 0 or above.
long spinReminderPeriod(long value, int unit, bool up);

} // namespace velmora
