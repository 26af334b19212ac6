#include "schedule/reminders.h"

#include "core/conversions.h"
#include "core/dataaccess.h"
#include "core/recordset.h"
#include "core/session.h"
#include "schedule/reminderdates.h"

#include <QCoreApplication>

namespace velmora {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("velmora::Reminders", text);
}

DueReminder reminderFrom(const Recordset &rs)
{
    DueReminder r;
    r.eventKey = ToLong(rs.value(QStringLiteral("PKey")));
    r.subject = NullToEmpty(rs.value(QStringLiteral("ESubject")));
    r.date = rs.value(QStringLiteral("SDate")).toDateTime().date();
    r.time = NullToEmpty(rs.value(QStringLiteral("STime")));
    return r;
}

// Opens the row a reminder stands for, refusing rows that are not the user's to change.
Status openReminderRow(const DueReminder &reminder, const QString &fields, Recordset &rs)
{
    const Session &s = Session::current();
    const bool participation = reminder.participantKey != 0;
    const QString sql =
        participation ? QStringLiteral("select %1,PersonKey from CalParticipant where PKey=%2")
                            .arg(fields)
                            .arg(reminder.participantKey)
                      : QStringLiteral("select %1,UserRecord from Calendar where PKey=%2")
                            .arg(fields)
                            .arg(reminder.eventKey);
    if (Status st = OpenRecordset(rs, sql); !st) return st;
    if (rs.eof()) return Status::failure(tr("The event no longer exists."));
    const long holder = participation ? ToLong(rs.value(QStringLiteral("PersonKey")))
                                      : ToLong(rs.value(QStringLiteral("UserRecord")));
    const long me = participation ? s.CurrentPersonKey : s.CurrentUserKey;
    if (holder != me || me <= 0)
        return Status::failure(tr("This reminder belongs to another user."));
    return {};
}

} // namespace

Result<QVector<DueReminder>> readDueReminders(const QDateTime &now)
{
    using R = Result<QVector<DueReminder>>;
    const Session &s = Session::current();
    const QString t = QString::number(serialFromDateTime(now), 'f', 10);
    QVector<DueReminder> due;
    Recordset rs;
    Status st = OpenRecordset(rs, QStringLiteral("select PKey,ESubject,SDate,STime from "
                                                 "CalendarRem where UserRecord=%1 AND Remind=1 "
                                                 "and RemDate <= %2 order by RemDate, PKey")
                                      .arg(s.CurrentUserKey)
                                      .arg(t));
    if (!st) return R::failure(st.error());
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        due.append(reminderFrom(rs));
    if (s.CurrentPersonKey <= 0) return due;
    st = OpenRecordset(rs, QStringLiteral("select PKey,ESubject,SDate,STime,CalPartKey from "
                                          "CalendarRepr where PersonKey=%1 AND Remind=1 and "
                                          "RemDate <= %2 order by RemDate, CalPartKey")
                               .arg(s.CurrentPersonKey)
                               .arg(t));
    if (!st) return R::failure(st.error());
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        DueReminder r = reminderFrom(rs);
        r.participantKey = ToLong(rs.value(QStringLiteral("CalPartKey")));
        due.append(r);
    }
    return due;
}

Status snoozeReminder(const DueReminder &reminder, long count, int unit, const QDateTime &now)
{
    const QDateTime next = addReminderUnits(now, double(count), unit);
    Recordset rs;
    if (reminder.participantKey != 0) {
        if (Status st =
                openReminderRow(reminder, QStringLiteral("PKey,RemDate,TimeRecord,UserRecord"), rs);
            !st)
            return st;
        rs.setValue(QStringLiteral("RemDate"), next);
        rs.setValue(QStringLiteral("TimeRecord"), now);
        rs.setValue(QStringLiteral("UserRecord"), qlonglong(Session::current().CurrentUserKey));
        return SaveRecordset(rs);
    }
    if (Status st = openReminderRow(reminder,
                                    QStringLiteral("PKey,StartDate,RemDate,RemUnit,RemPeriod"), rs);
        !st)
        return st;
    const QDateTime start = rs.value(QStringLiteral("StartDate")).toDateTime();
    rs.setValue(QStringLiteral("RemDate"), next);
    rs.setValue(QStringLiteral("RemPeriod"), double(wholeReminderUnits(next, start, unit)));
    rs.setValue(QStringLiteral("RemUnit"), unit);
    return SaveRecordset(rs);
}

Status stopReminder(const DueReminder &reminder)
{
    Recordset rs;
    if (Status st = openReminderRow(reminder, QStringLiteral("PKey,Remind"), rs); !st) return st;
    rs.setValue(QStringLiteral("Remind"), 0);
    return SaveRecordset(rs);
}

int msecsToNextMinute(const QTime &now)
{
    const int into = (now.second() * 1000 + now.msec()) % 60000;
    return 60000 - into;
}

} // namespace velmora
