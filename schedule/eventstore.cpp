/*
 * Reads, creates, writes and deletes calendar events and their participant rows for the session's
 * current user. loadEvent and loadParticipants fill the records the event window edits. saveEvent
 * writes them back inside one transaction, and deleteEvent removes either the whole event or only
 * the caller's participation. Ownership is decided by comparing the row's UserRecord with the
 * session's CurrentUserKey. Loading and saving both walk participant rows in PKey order, so stored
 * rows line up with the window's rows. Before writing, both write functions make sure somebody is
 * logged on, calling the session's login hook at most once.
 */
#include "schedule/eventstore.h"

#include "core/conversions.h"
#include "core/dataaccess.h"
#include "core/localtime.h"
#include "core/recordset.h"
#include "core/session.h"
#include "schedule/reminderdates.h"

#include <QCoreApplication>

namespace velmora {

namespace {

// Puts every message of these functions under one translation context.
QString tr(const char *text)
{
    return QCoreApplication::translate("velmora::EventStore", text);
}

// True when already logged on. Otherwise the login hook runs, and even when it returns true the
// session must now be logged on, so a hook that succeeds without logging on still counts as a
// failure. A missing hook means failure.
bool ensureLoggedOn()
{
    Session &s = Session::current();
    return s.LoggedOn || (s.loginHook && s.loginHook() && s.LoggedOn);
}

// Marks every row of the recordset for deletion; the callers save the recordset afterwards.
void deleteAll(Recordset &rs)
{
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        rs.deleteRecord();
}

} // namespace

EventRecord newEvent(const QDate &day, int hhmm)
{
    EventRecord e;
    // hhmm splits into hour and minute, each clamped: 1430 gives 14:30, 2475 gives 23:59, and -5
    // gives 00:00.
    const int hour = qBound(0, hhmm / 100, 23);
    const int minute = qBound(0, hhmm - (hhmm / 100) * 100, 59);
    e.start = localDateTime(day, QTime(hour, minute));
    e.finish = addWallMinutes(e.start, 30);
    e.remPeriod = 15;
    e.remUnit = UnitMinute;
    // The new event belongs to the logged-on user; ownsEvent is true for it anyway because its key
    // is 0.
    e.owner = Session::current().CurrentUserKey;
    return e;
}

Result<EventRecord> loadEvent(long key)
{
    using R = Result<EventRecord>;
    Recordset rs;
    if (Status st =
            OpenRecordset(rs, QStringLiteral("select * from calendar where PKey = %1").arg(key));
        !st)
        return R::failure(st.error());
    // The key is checked only after the query, so a key of 0 or below gives the same "no longer
    // exists" message as a missing row.
    if (key <= 0 || rs.eof()) return R::failure(tr("The event no longer exists."));
    EventRecord e;
    e.key = key;
    e.subject = NullToEmpty(rs.value(QStringLiteral("ESubject")));
    e.location = NullToEmpty(rs.value(QStringLiteral("ELocation")));
    e.notes = NullToEmpty(rs.value(QStringLiteral("Notes")));
    e.start = ToDateOrToday(rs.value(QStringLiteral("StartDate")));
    e.finish = ToDateOrToday(rs.value(QStringLiteral("FinishDate")));
    // Only a stored 1 turns the reminder on; any other value leaves it off.
    e.remind = ToLong(rs.value(QStringLiteral("Remind"))) == 1;
    e.remPeriod = ToDouble(rs.value(QStringLiteral("RemPeriod")));
    e.remUnit = int(ToLong(rs.value(QStringLiteral("RemUnit"))));
    e.remDate = rs.value(QStringLiteral("RemDate")).toDateTime();
    e.status = ToLong(rs.value(QStringLiteral("Status")));
    e.priority = ToLong(rs.value(QStringLiteral("Priority")));
    e.owner = ToLong(rs.value(QStringLiteral("UserRecord")));
    e.initiator = ToLong(rs.value(QStringLiteral("Initiator")));
    // The initiator's name is looked up only for another user's event, which is the only case the
    // window shows it. The SQL drops an empty or null middle name together with its space: "Ann",
    // "" and "Lee" give "Ann Lee". A failed or empty lookup just leaves the name empty.
    if (e.owner != Session::current().CurrentUserKey) {
        Recordset who;
        const QString sql =
            QStringLiteral("select trim(coalesce(FirstName,'') || ' ' || "
                           "coalesce(nullif(MiddleName,'') || ' ','') || coalesce(LastName,'')) "
                           "as Initiator from Person where PKey=%1")
                .arg(e.initiator);
        if (OpenRecordset(who, sql) && !who.eof()) e.initiatorName = NullToEmpty(who.value(0));
    }
    return e;
}

Result<QVector<Participant>> loadParticipants(long eventKey)
{
    using R = Result<QVector<Participant>>;
    Recordset rs;
    const QString sql =
        QStringLiteral("select * from calparticipantlist where CalendarKey=%1 order by PKey")
            .arg(eventKey);
    if (Status st = OpenRecordset(rs, sql); !st) return R::failure(st.error());
    QVector<Participant> out;
    // Rows come in PKey order, the same order saveEvent walks the stored rows in, so a
    // participant's position in the window matches the row it will overwrite.
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        out.append({ToLong(rs.value(QStringLiteral("PKey"))),
                    ToLong(rs.value(QStringLiteral("PersonKey"))),
                    NullToEmpty(rs.value(QStringLiteral("PersonName"))),
                    NullToEmpty(rs.value(QStringLiteral("Notes")))});
    return out;
}

bool ownsEvent(const EventRecord &event)
{
    return event.key == 0 || event.owner == Session::current().CurrentUserKey;
}

Result<long> saveEvent(EventRecord &event, const QVector<Participant> &participants)
{
    using R = Result<long>;
    if (!ensureLoggedOn()) return R::failure(tr("Nobody is logged on."));
    if (event.subject.trimmed().isEmpty())
        return R::failure(QStringLiteral("You should enter a subject"));
    const Session &s = Session::current();

    // Works on a copy, so `event` changes only after the commit and a failed save leaves the
    // caller's record as it was.
    EventRecord e = event;
    // Swapping keeps the start no later than the finish: a start of 10:00 and a finish of 09:00
    // are stored as 09:00 to 10:00. The reminder date is then computed from the swapped start.
    if (e.finish < e.start) std::swap(e.start, e.finish);
    e.remDate = reminderDate(e.start, e.remPeriod, e.remUnit);
    // Owner and initiator always become the current user and that user's person. For an existing
    // event this matches the stored owner, because the check below refuses anybody else.
    e.owner = s.CurrentUserKey;
    e.initiator = s.CurrentPersonKey;

    Transaction tx = BeginTransaction();
    if (!tx.ok()) return R::failure(tx.error());
    Recordset rs;
    if (Status st =
            OpenRecordset(rs, QStringLiteral("select * from calendar where PKey = %1").arg(e.key));
        !st)
        return R::failure(st.error());
    if (e.key != 0) {
        if (rs.eof()) return R::failure(tr("The event no longer exists."));
        // Other users' events are read-only in the window; the data layer holds the same line.
        if (ToLong(rs.value(QStringLiteral("UserRecord"))) != s.CurrentUserKey)
            return R::failure(tr("This event belongs to another user and cannot be changed."));
    } else {
        // A new event (key 0) gets its row added to the recordset opened above, and SaveNewRecord
        // then supplies the key.
        rs.addNew();
    }
    rs.setValue(QStringLiteral("ESubject"), e.subject);
    rs.setValue(QStringLiteral("ELocation"), e.location);
    rs.setValue(QStringLiteral("StartDate"), e.start);
    rs.setValue(QStringLiteral("FinishDate"), e.finish);
    rs.setValue(QStringLiteral("Remind"), e.remind ? 1 : 0);
    rs.setValue(QStringLiteral("RemPeriod"), e.remPeriod);
    rs.setValue(QStringLiteral("RemUnit"), e.remUnit);
    rs.setValue(QStringLiteral("RemDate"), e.remDate);
    rs.setValue(QStringLiteral("Notes"), e.notes);
    rs.setValue(QStringLiteral("Status"), qlonglong(e.status));
    rs.setValue(QStringLiteral("Priority"), qlonglong(e.priority));
    rs.setValue(QStringLiteral("UserRecord"), qlonglong(s.CurrentUserKey));
    rs.setValue(QStringLiteral("TimeRecord"), QDateTime::currentDateTime());
    rs.setValue(QStringLiteral("Initiator"), qlonglong(e.initiator));
    if (e.key == 0) {
        const Result<long> key = SaveNewRecord(rs, QStringLiteral("calendar"));
        if (!key) return R::failure(key.error());
        // The participant rows below need this key as their CalendarKey.
        e.key = key.value();
    } else if (Status st = SaveRecordset(rs); !st) {
        return R::failure(st.error());
    }

    // Stored participants are reused in order; the ones left over go, so removing the last
    // participant in the window removes it here too.
    Recordset parts;
    if (Status st = OpenRecordset(
            parts, QStringLiteral("select * from calparticipant where CalendarKey=%1 order by PKey")
                       .arg(e.key));
        !st)
        return R::failure(st.error());
    parts.moveFirst();
    for (const Participant &p : participants) {
        // Rows without a chosen person, such as the window's empty last row, are skipped and use
        // up no stored row. The participant's own key is not used: three stored rows and two
        // persons in the list rewrite the first two rows and delete the third.
        if (p.person <= 0) continue;
        // Once the stored rows run out, each further participant is appended as a new row.
        if (parts.eof()) parts.addNew();
        parts.setValue(QStringLiteral("CalendarKey"), qlonglong(e.key));
        parts.setValue(QStringLiteral("PersonKey"), qlonglong(p.person));
        parts.setValue(QStringLiteral("Remind"), e.remind ? 1 : 0);
        parts.setValue(QStringLiteral("RemDate"), e.remDate);
        parts.setValue(QStringLiteral("Notes"), p.notes);
        parts.moveNext();
    }
    // Whatever stored rows remain past the last participant are deleted; with an empty list every
    // stored row goes.
    while (!parts.eof()) {
        parts.deleteRecord();
        parts.moveNext();
    }
    if (Status st = SaveRecordset(parts); !st) return R::failure(st.error());
    if (Status st = tx.commit(); !st) return R::failure(st.error());
    // `event` then holds the swapped dates, the recomputed reminder date and, for a new event, its
    // key.
    event = e;
    return e.key;
}

Result<EventRemoval> deleteEvent(long key)
{
    using R = Result<EventRemoval>;
    if (!ensureLoggedOn()) return R::failure(tr("Nobody is logged on."));
    const Session &s = Session::current();
    Transaction tx = BeginTransaction();
    if (!tx.ok()) return R::failure(tx.error());
    Recordset rs;
    if (Status st = OpenRecordset(
            rs, QStringLiteral("select PKey,UserRecord from calendar where PKey = %1").arg(key));
        !st)
        return R::failure(st.error());
    if (key <= 0 || rs.eof()) return R::failure(tr("The event no longer exists."));
    // Ownership is read from the stored row, not from a record the caller holds.
    const bool owner = ToLong(rs.value(QStringLiteral("UserRecord"))) == s.CurrentUserKey;

    Recordset parts;
    QString sql = QStringLiteral("select * from calparticipant where CalendarKey=%1").arg(key);
    // A non-owner reaches only the participant rows of their own person; the owner gets every
    // participant row of the event.
    if (!owner) sql += QStringLiteral(" and PersonKey=%1").arg(s.CurrentPersonKey);
    if (Status st = OpenRecordset(parts, sql); !st) return R::failure(st.error());
    // A non-owner without a person, or whose person does not take part, is refused before anything
    // is deleted.
    if (!owner && (s.CurrentPersonKey <= 0 || parts.eof()))
        return R::failure(tr("Only the user who made this event can delete it."));
    // Participant rows go before the event row; for a non-owner the event row itself stays.
    deleteAll(parts);
    if (Status st = SaveRecordset(parts); !st) return R::failure(st.error());
    if (owner) {
        rs.deleteRecord();
        if (Status st = SaveRecordset(rs); !st) return R::failure(st.error());
    }
    if (Status st = tx.commit(); !st) return R::failure(st.error());
    return owner ? EventRemoval::Event : EventRemoval::Participation;
}

} // namespace velmora
