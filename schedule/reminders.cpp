/*
 * Reads the reminders due for the session's user and then snoozes them or switches them off.
 * readDueReminders queries two views: own events by user key, then participations by person key.
 * It keeps one entry per event. snoozeReminder and stopReminder reopen the rows behind a reminder
 * through openReminderRows, which also checks that the reminder belongs to the current user. They
 * write those rows in one transaction, and any failure returns before the commit.
 */
#include "schedule/reminders.h"

#include "core/conversions.h"
#include "core/dataaccess.h"
#include "core/recordset.h"
#include "core/session.h"
#include "schedule/reminderdates.h"

#include <QCoreApplication>
#include <QSet>

namespace velmora {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("velmora::Reminders", text);
}

// Reads the columns by name, so it serves both views; participantKey stays 0, which marks an own
// event until the caller sets it.
DueReminder reminderFrom(const Recordset &rs)
{
    DueReminder r;
    r.eventKey = ToLong(rs.value(QStringLiteral("PKey")));
    r.subject = NullToEmpty(rs.value(QStringLiteral("ESubject")));
    r.date = rs.value(QStringLiteral("SDate")).toDateTime().date();
    r.time = NullToEmpty(rs.value(QStringLiteral("STime")));
    return r;
}

// The rows that remind the user of the event: the event itself when it is theirs, and every
// row of their person among its participants (an owner may list themself). The row the
// reminder was shown for must be the user's; other users' rows are never opened.
Status openReminderRows(const DueReminder &reminder, const QString &fields, Recordset &own,
                        Recordset &parts)
{
    const Session &s = Session::current();
    // Filtered by the current user's key, so another user's event yields no row here.
    if (Status st = OpenRecordset(own, QStringLiteral("select %1,UserRecord from Calendar where "
                                                      "PKey=%2 and UserRecord=%3")
                                           .arg(fields)
                                           .arg(reminder.eventKey)
                                           .arg(s.CurrentUserKey));
        !st)
        return st;
    // With no person key (0 or below), the query asks for person -1 instead.
    if (Status st = OpenRecordset(parts, QStringLiteral("select PKey,Remind,RemDate,TimeRecord,"
                                                        "UserRecord,PersonKey from "
                                                        "CalParticipant where CalendarKey=%1 and "
                                                        "PersonKey=%2")
                                             .arg(reminder.eventKey)
                                             .arg(s.CurrentPersonKey > 0 ? s.CurrentPersonKey
                                                                         : -1));
        !st)
        return st;
    bool shown = false;
    // An own reminder counts as shown only when a user is logged on and their row was found; a
    // participation counts only when one of the person's rows has the reminder's key.
    if (reminder.participantKey == 0) {
        shown = s.CurrentUserKey > 0 && !own.eof();
    } else {
        // The loop leaves parts at its end; the callers rewind it with moveFirst before writing.
        for (parts.moveFirst(); !parts.eof(); parts.moveNext())
            shown = shown || ToLong(parts.value(0)) == reminder.participantKey;
    }
    if (shown) return {};
    // No row of either kind means the event is gone; rows found without the shown one mean the
    // reminder is someone else's.
    if (own.eof() && parts.eof()) return Status::failure(tr("The event no longer exists."));
    return Status::failure(tr("This reminder belongs to another user."));
}

} // namespace

Result<QVector<DueReminder>> readDueReminders(const QDateTime &now)
{
    using R = Result<QVector<DueReminder>>;
    const Session &s = Session::current();
    // Fixed notation with ten decimals keeps the fraction of the day, so the time of day counts in
    // the comparison with RemDate.
    const QString t = QString::number(serialFromDateTime(now), 'f', 10);
    QVector<DueReminder> due;
    // One row per event: an own event that also lists the user's person shows once, as theirs.
    QSet<long> listed;
    Recordset rs;
    Status st = OpenRecordset(rs, QStringLiteral("select PKey,ESubject,SDate,STime from "
                                                 "CalendarRem where UserRecord=%1 AND Remind=1 "
                                                 "and RemDate <= %2 order by RemDate, PKey")
                                      .arg(s.CurrentUserKey)
                                      .arg(t));
    if (!st) return R::failure(st.error());
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        const DueReminder r = reminderFrom(rs);
        // Own rows come first, so an event that is both own and a participation keeps
        // participantKey 0. Example: event 7, due in both queries, appears once, from the first.
        if (!listed.contains(r.eventKey)) due.append(r);
        listed.insert(r.eventKey);
    }
    if (s.CurrentPersonKey <= 0) return due;
    st = OpenRecordset(rs, QStringLiteral("select PKey,ESubject,SDate,STime,CalPartKey from "
                                          "CalendarRepr where PersonKey=%1 AND Remind=1 and "
                                          "RemDate <= %2 order by RemDate, CalPartKey")
                               .arg(s.CurrentPersonKey)
                               .arg(t));
    if (!st) return R::failure(st.error());
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        DueReminder r = reminderFrom(rs);
        // The participant row's key, which openReminderRows later matches against the rows it
        // opens.
        r.participantKey = ToLong(rs.value(QStringLiteral("CalPartKey")));
        if (!listed.contains(r.eventKey)) due.append(r);
        listed.insert(r.eventKey);
    }
    return due;
}

Status snoozeReminder(const DueReminder &reminder, long count, int unit, const QDateTime &now)
{
    // Computed from the caller's now. Example: now 09:00 with count 15 in minutes gives 09:15.
    const QDateTime next = addReminderUnits(now, double(count), unit);
    Transaction tx = BeginTransaction();
    if (!tx.ok()) return Status::failure(tx.error());
    Recordset own, parts;
    if (Status st = openReminderRows(reminder, QStringLiteral("PKey,StartDate,RemDate,RemUnit,"
                                                              "RemPeriod"),
                                     own, parts);
        !st)
        return st;
    if (!own.eof()) {
        const QDateTime start = own.value(QStringLiteral("StartDate")).toDateTime();
        own.setValue(QStringLiteral("RemDate"), next);
        // Example: next 09:15 and start 10:00, in minutes, store 45; wholeReminderUnits cuts
        // towards zero, so a part unit is dropped.
        own.setValue(QStringLiteral("RemPeriod"), double(wholeReminderUnits(next, start, unit)));
        own.setValue(QStringLiteral("RemUnit"), unit);
        if (Status st = SaveRecordset(own); !st) return st;
    }
    // Each participation is stamped with the current user and time as well as the new date.
    for (parts.moveFirst(); !parts.eof(); parts.moveNext()) {
        parts.setValue(QStringLiteral("RemDate"), next);
        parts.setValue(QStringLiteral("TimeRecord"), now);
        parts.setValue(QStringLiteral("UserRecord"), qlonglong(Session::current().CurrentUserKey));
    }
    if (Status st = SaveRecordset(parts); !st) return st;
    // Only reached when every save succeeded; the earlier returns leave the transaction
    // uncommitted.
    return tx.commit();
}

Status stopReminder(const DueReminder &reminder)
{
    Transaction tx = BeginTransaction();
    if (!tx.ok()) return Status::failure(tx.error());
    Recordset own, parts;
    if (Status st = openReminderRows(reminder, QStringLiteral("PKey,Remind"), own, parts); !st)
        return st;
    if (!own.eof()) {
        // Stopping only clears Remind; RemDate and the lead time stay as they are.
        own.setValue(QStringLiteral("Remind"), 0);
        if (Status st = SaveRecordset(own); !st) return st;
    }
    for (parts.moveFirst(); !parts.eof(); parts.moveNext())
        parts.setValue(QStringLiteral("Remind"), 0);
    if (Status st = SaveRecordset(parts); !st) return st;
    return tx.commit();
}

int msecsToNextMinute(const QTime &now)
{
    // Example: 12:34:56.250 is 56250 into the minute, leaving 3750 to wait; exactly on the minute
    // gives 60000, a full minute.
    const int into = (now.second() * 1000 + now.msec()) % 60000;
    return 60000 - into;
}

} // namespace velmora
