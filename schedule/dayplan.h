#pragma once

#include "core/result.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVector>

namespace velmora {

// One event of the day as the calendar lists it.
struct DayEvent
{
    long key = 0;
    QString subject; // for another user's event: "From <initiator>: <subject>"
    QString status;
    QDateTime start;
    bool foreign = false; // somebody else's event in which the user's person takes part
};

// The logged-on user's events that start on `day`, by start, then the events of other users in
// which the user's person takes part, by start. Both read a range of the indexed start column.
Result<QVector<DayEvent>> readDayEvents(const QDate &day);

// One row of the half-hour day schedule.
struct ScheduleRow
{
    int hour = 0;
    QString minutes;     // "00", "30" or the event's own two-digit minutes
    int time = 0;        // hour * 100 + minute: where a new event from this row starts
    bool tinted = false; // the first row of a full hour
    long key = 0;        // the event shown in the row, 0 for none
    QString subject;
    QString status;
    bool foreign = false;
};

// The rows of a day: 48 half-hour rows, with further rows for events at other minutes and for a
// second event at a taken full or half hour, in the order of `events`.
QVector<ScheduleRow> buildDaySchedule(const QVector<DayEvent> &events);
// The index of the 08:00 row in `rows`.
int eightOClockRow(const QVector<ScheduleRow> &rows);

// "Tuesday, March,17,  2009", in English whatever the locale.
QString dayCaption(const QDate &day);

// One entry of "Today plan:"; the colour as 0xRRGGBB. The last line of a long section stands
// for the entries left out: `more` of them, of the list of `kind`, where `condition` (a clause on
// the list's PKey) selects every record of the section.
struct PlanEntry
{
    QString text;
    quint32 color = 0;
    int more = 0;
    QString kind;
    QString condition;
};

// The most entries a section of the plan shows before "… and N more".
constexpr int kPlanSectionLines = 20;

// Everything else on `day`: projects and tasks that begin or end, documents that wait for a
// reply, planned material movements and payments, birthdays, each section only for a user with
// the right to see its records, and at most kPlanSectionLines entries of it. A user who is not
// an administrator and is linked to a person sees only that person's projects, tasks and
// documents. Stops at the first query that fails and returns its message.
Result<QVector<PlanEntry>> readTodayPlan(const QDate &day);

// "Payment 250USD  from account Main to Ferro Ltd" for an estimate of -250.
QString paymentText(double amount, const QString &currency, const QString &account,
                    const QString &party);
// "Ann Lee 40 birthday. ": the age is the difference of the calendar years.
QString birthdayText(const QString &name, const QDate &birthday, const QDate &day);
// The month-day keys ("02-28") whose birthdays fall on `day`: 29 February also on 28 February
// of a common year.
QStringList birthdayKeys(const QDate &day);

// The range of serial day numbers of one day, as SQL: "<col> >= d AND <col> < d+1".
QString dayRangeSql(const QString &column, const QDate &day);

} // namespace velmora
