#pragma once

#include "core/result.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVector>

namespace velmora {

// One due reminder: an own event (participantKey 0) or the user's person's participation in
// another user's event; one per event, however many rows remind the user of it.
struct DueReminder
{
    long eventKey = 0;
    QString subject;
    QDate date;
    QString time; // "hh:mm"
    long participantKey = 0;
};

// The reminders due at `now` for the logged-on user: own events first, then participations,
// each by reminder date. The moment reaches SQL as a serial day number written with a point,
// whatever the locale.
Result<QVector<DueReminder>> readDueReminders(const QDateTime &now);

// "Remind after": the reminder is due again `count` units after `now`, on every row that
// reminds the user of the event (their own event and their person's participations). For an
// own event the lead time becomes the whole units from the new reminder date to the start.
Status snoozeReminder(const DueReminder &reminder, long count, int unit, const QDateTime &now);
// "Stop reminding": switched off on every row that reminds the user of the event.
Status stopReminder(const DueReminder &reminder);

// Milliseconds from `now` to the start of the next minute of the wall clock (1 to 60000), so
// that the minute timer ticks on the minute.
int msecsToNextMinute(const QTime &now);

} // namespace velmora
