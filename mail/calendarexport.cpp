/*
 * Writes the calendar's events and tasks as one iCalendar text. exportCalendar first loads every
 * person, the exporting user's person and each event's participants into memory. It then walks the
 * Calendar table into VEVENTs, with organizer, attendees and an optional VALARM, and the Task
 * table into all-day VTODOs, filtering both by user and by date range. CalendarWriter collects the
 * folded lines and, while times are written with a zone identifier, remembers the earliest and
 * latest so that finish can prepend a VTIMEZONE spanning them. UIDs are name-based UUIDs, so each
 * row gets the same UID on every export.
 */
#include "mail/calendarexport.h"

#include "core/conversions.h"
#include "core/dataaccess.h"
#include "core/recordset.h"
#include "core/session.h"
#include "mail/contentline.h"
#include "mail/mailclientitems.h"

#include <QHash>
#include <QSet>
#include <QUuid>

#include <algorithm>

namespace velmora {
namespace {

// Namespace for the version 5 UUIDs made by uid; changing it changes every UID a calendar program
// has already seen.
const QUuid kUidSpace(QStringLiteral("{0f6f3a51-9a2e-4c1b-8d07-3b5e9c2d4a61}"));

// Hashes "kind:key" in kUidSpace, e.g. "event:42", so the UID depends only on the kind and the key
// and never on the time of export.
QString uid(const char *kind, long key)
{
    return QStringLiteral("urn:uuid:") +
           QUuid::createUuidV5(kUidSpace, QStringLiteral("%1:%2").arg(QLatin1String(kind)).arg(key))
               .toString(QUuid::WithoutBraces);
}

// Null gives an invalid QDateTime, which callers treat as "no date"; a plain date becomes
// midnight, and any other value goes through parseDateText.
QDateTime dateTimeOf(const QVariant &v)
{
    if (v.isNull()) return {};
    if (v.metaType().id() == QMetaType::QDateTime) return v.toDateTime();
    if (v.metaType().id() == QMetaType::QDate) return v.toDate().startOfDay();
    return parseDateText(v.toString());
}

QString utcStamp(const QDateTime &t)
{
    return t.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
}

// Formats a UTC offset as ±HHMM; e.g. -16200 gives a=16200, 16200/3600=4 and (16200%3600)/60=30,
// so "-0430", while 3600 gives "+0100".
QString offsetText(int seconds)
{
    const int a = qAbs(seconds);
    return QStringLiteral("%1%2%3")
        .arg(QChar(seconds < 0 ? u'-' : u'+'))
        .arg(a / 3600, 2, 10, QLatin1Char('0'))
        .arg((a % 3600) / 60, 2, 10, QLatin1Char('0'));
}

// The minutes of a reminder's lead; months have no fixed length, so those get the stored date.
double leadMinutes(double period, int unit)
{
    // Unit 2 multiplies by 60, unit 3 by 1440 and unit 4 by 10080; e.g. period 2 with unit 3 gives
    // 2880 minutes, and any other unit takes the period as minutes.
    switch (unit) {
    case 2:
        return period * 60;
    case 3:
        return period * 60 * 24;
    case 4:
        return period * 60 * 24 * 7;
    default:
        return period;
    }
}

// VTODO STATUS for the task status keys (the reverse of the import's reading).
QString todoStatus(long status)
{
    switch (status) {
    case TaskInProgress:
        return QStringLiteral("IN-PROCESS");
    case TaskCompleted:
        return QStringLiteral("COMPLETED");
    case TaskCancelled:
        return QStringLiteral("CANCELLED");
    default:
        return QStringLiteral("NEEDS-ACTION");
    }
}

// Buffers the body's content lines and decides once, from the zone, whether times are written in
// UTC or with a TZID.
class CalendarWriter
{
public:
    // The zone counts as UTC when it is invalid, is named UTC or Etc/UTC, or has offset zero now
    // and no transitions at all.
    explicit CalendarWriter(const QTimeZone &zone)
        : m_zone(zone)
        , m_utc(
              !zone.isValid() || zone.id() == "UTC" || zone.id() == "Etc/UTC" ||
              (zone.offsetFromUtc(QDateTime::currentDateTimeUtc()) == 0 && !zone.hasTransitions()))
    {}
    void line(const QString &l) { m_body += foldContentLine(l); }
    void text(const QString &name, const QString &value)
    {
        if (!value.isEmpty()) line(name + u':' + escapeContentText(value));
    }
    // A stored (wall-clock) time in the zone.
    void time(const QString &name, const QDateTime &stored)
    {
        // The stored value is wall-clock time; it is placed in the zone, or in UTC when the zone
        // is invalid, before any conversion.
        const QDateTime t(stored.date(), stored.time(),
                          m_zone.isValid() ? m_zone : QTimeZone::utc());
        if (m_utc) {
            line(name + u':' + utcStamp(t));
            return;
        }
        // The TZID form keeps the stored wall-clock text unchanged, and only this branch widens
        // m_first and m_last, so an all-UTC export writes no VTIMEZONE.
        line(name + QStringLiteral(";TZID=") + QString::fromUtf8(m_zone.id()) + u':' +
             stored.toString(QStringLiteral("yyyyMMdd'T'HHmmss")));
        m_first = m_first.isValid() ? qMin(m_first, t) : t;
        m_last = m_last.isValid() ? qMax(m_last, t) : t;
    }
    void day(const QString &name, const QDate &d)
    {
        // All-day values carry no zone and do not affect the VTIMEZONE range.
        line(name + QStringLiteral(";VALUE=DATE:") + d.toString(QStringLiteral("yyyyMMdd")));
    }
    QByteArray finish() const
    {
        QByteArray out = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n";
        out += foldContentLine(QStringLiteral("PRODID:-//Velmora//Velmora Calendar//EN"));
        out += "CALSCALE:GREGORIAN\r\n";
        // A VTIMEZONE is needed only when at least one time was written with a TZID.
        if (!m_utc && m_first.isValid()) out += timeZone();
        return out + m_body + "END:VCALENDAR\r\n";
    }

private:
    // The zone's rules over the years the items touch, as one observance per change of offset:
    // every reader can follow these without a zone database of its own.
    QByteArray timeZone() const
    {
        // A year of margin on both sides keeps the zone's rules around the first and last written
        // times.
        const QDateTime from = m_first.addYears(-1);
        const QDateTime to = m_last.addYears(1);
        QByteArray out = foldContentLine(QStringLiteral("BEGIN:VTIMEZONE"));
        out += foldContentLine(QStringLiteral("TZID:") + QString::fromUtf8(m_zone.id()));
        const QTimeZone::OffsetData start = m_zone.offsetData(from);
        auto observance = [&](bool daylight, const QDateTime &wall, int offsetFrom, int offsetTo,
                              const QString &name) {
            const QString kind = daylight ? QStringLiteral("DAYLIGHT") : QStringLiteral("STANDARD");
            out += foldContentLine(QStringLiteral("BEGIN:") + kind);
            out += foldContentLine(QStringLiteral("DTSTART:") +
                                   wall.toString(QStringLiteral("yyyyMMdd'T'HHmmss")));
            out += foldContentLine(QStringLiteral("TZOFFSETFROM:") + offsetText(offsetFrom));
            out += foldContentLine(QStringLiteral("TZOFFSETTO:") + offsetText(offsetTo));
            if (!name.isEmpty()) out += foldContentLine(QStringLiteral("TZNAME:") + name);
            out += foldContentLine(QStringLiteral("END:") + kind);
        };
        // A first observance, dated 1970, holds the offset in force at the start of the range,
        // with equal from and to offsets, so times before the first transition also resolve.
        observance(start.daylightTimeOffset != 0, QDateTime(QDate(1970, 1, 1), QTime(0, 0)),
                   start.offsetFromUtc, start.offsetFromUtc, start.abbreviation);
        int previous = start.offsetFromUtc;
        for (const QTimeZone::OffsetData &t : m_zone.transitions(from, to)) {
            // An observance starts at the wall-clock time before the change.
            const QDateTime local = t.atUtc.toUTC().addSecs(previous);
            observance(t.daylightTimeOffset != 0, QDateTime(local.date(), local.time()), previous,
                       t.offsetFromUtc, t.abbreviation);
            previous = t.offsetFromUtc;
        }
        out += foldContentLine(QStringLiteral("END:VTIMEZONE"));
        return out;
    }

    QTimeZone m_zone;
    bool m_utc;
    QByteArray m_body;
    QDateTime m_first, m_last;
};

struct Person
{
    QString name, email;
};

// A parameter or address may not break its line, whatever a field holds.
QString oneLine(QString text)
{
    // Control characters and double quotes are removed: a quote would close the quoted CN value
    // early, and a CR or LF would split the content line.
    text.removeIf([](QChar c) { return c.unicode() < 0x20 || c == u'"'; });
    return text.trimmed();
}

// An attendee or organizer address: the person's e-mail, else a lasting name of the person.
QString calAddress(long key, const Person &p)
{
    QString params;
    // Example: name "Ann Lee" and no e-mail give ;CN="Ann Lee":urn:uuid:..., the UID made from
    // "person:" and the key.
    if (!oneLine(p.name).isEmpty()) params = QStringLiteral(";CN=\"") + oneLine(p.name) + u'"';
    const QString email = oneLine(p.email);
    const QString address =
        !email.isEmpty() ? QStringLiteral("mailto:") + email : uid("person", key);
    return params + u':' + address;
}

// An item is dropped only when a known bound lies outside the requested range; a missing option or
// date never excludes it.
bool touches(const QDate &first, const QDate &last, const CalendarExportOptions &o)
{
    if (o.from.isValid() && last.isValid() && last < o.from) return false;
    if (o.to.isValid() && first.isValid() && first > o.to) return false;
    return true;
}

} // namespace

Result<QByteArray> exportCalendar(const CalendarExportOptions &options, CalendarExportCount *count)
{
    using R = Result<QByteArray>;
    // Every person is loaded once, so organizer and attendee lookups cost no query per event.
    QHash<long, Person> persons;
    {
        Recordset rs;
        if (Status st = OpenRecordset(rs, QStringLiteral("select PKey, FirstName, LastName, "
                                                         "Fullname, EmailAddress from Person"));
            !st)
            return R::failure(st.error());
        for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
            // Without a Fullname, first and last names are joined and simplified; e.g. "Ann" with
            // an empty last name gives "Ann".
            QString name = NullToEmpty(rs.value(QStringLiteral("Fullname"))).simplified();
            if (name.isEmpty())
                name = (NullToEmpty(rs.value(QStringLiteral("FirstName"))) + u' ' +
                        NullToEmpty(rs.value(QStringLiteral("LastName"))))
                           .simplified();
            persons.insert(ToLong(rs.value(QStringLiteral("PKey"))),
                           {name, NullToEmpty(rs.value(QStringLiteral("EmailAddress"))).trimmed()});
        }
    }
    // -1 stands for "no person", the value kept when there is no user filter or the user has no
    // person.
    long userPerson = -1;
    if (options.userKey > 0) {
        Recordset rs;
        if (Status st = OpenRecordset(
                rs,
                QStringLiteral("select PersonKey from users where PKey=%1").arg(options.userKey));
            !st)
            return R::failure(st.error());
        if (!rs.eof()) userPerson = ToLong(rs.value(QStringLiteral("PersonKey")));
        if (userPerson <= 0) userPerson = -1; // a user without a person takes part in nothing
    }

    // Rows come ordered by the participant PKey, so ATTENDEE lines keep the order in which people
    // were added.
    QHash<long, QVector<long>> participants; // event → persons, in their order
    {
        Recordset rs;
        if (Status st = OpenRecordset(rs, QStringLiteral("select CalendarKey, PersonKey from "
                                                         "CalParticipant order by PKey"));
            !st)
            return R::failure(st.error());
        for (rs.moveFirst(); !rs.eof(); rs.moveNext())
            participants[ToLong(rs.value(QStringLiteral("CalendarKey")))].append(
                ToLong(rs.value(QStringLiteral("PersonKey"))));
    }

    CalendarWriter w(options.zone);
    CalendarExportCount n;
    // One DTSTAMP is shared by every item of this export.
    const QString stamp = utcStamp(QDateTime::currentDateTimeUtc());
    Recordset events;
    // Ordering by StartDate and then PKey makes the output order repeatable.
    if (Status st = OpenRecordset(events, QStringLiteral("select * from Calendar order by "
                                                         "StartDate, PKey"));
        !st)
        return R::failure(st.error());
    for (events.moveFirst(); !events.eof(); events.moveNext()) {
        const long key = ToLong(events.value(QStringLiteral("PKey")));
        const QDateTime start = dateTimeOf(events.value(QStringLiteral("StartDate")));
        // Events without a usable start are skipped and are not counted.
        if (!start.isValid()) continue;
        QDateTime end = dateTimeOf(events.value(QStringLiteral("FinishDate")));
        // A missing end, or one before the start, becomes the start, giving an event of zero
        // length.
        if (!end.isValid() || end < start) end = start;
        const QVector<long> people = participants.value(key);
        // With a user filter, an event stays when the user recorded it or the user's person is a
        // participant.
        if (options.userKey > 0 &&
            ToLong(events.value(QStringLiteral("UserRecord"))) != options.userKey &&
            !people.contains(userPerson))
            continue;
        if (!touches(start.date(), end.date(), options)) continue;
        const QString subject = NullToEmpty(events.value(QStringLiteral("ESubject")));
        w.line(QStringLiteral("BEGIN:VEVENT"));
        w.line(QStringLiteral("UID:") + uid("event", key));
        w.line(QStringLiteral("DTSTAMP:") + stamp);
        w.time(QStringLiteral("DTSTART"), start);
        w.time(QStringLiteral("DTEND"), end);
        w.text(QStringLiteral("SUMMARY"), subject);
        w.text(QStringLiteral("LOCATION"), NullToEmpty(events.value(QStringLiteral("ELocation"))));
        w.text(QStringLiteral("DESCRIPTION"), NullToEmpty(events.value(QStringLiteral("Notes"))));
        const long initiator = ToLong(events.value(QStringLiteral("Initiator")));
        // An organizer or attendee whose key is not in Person is left out rather than written
        // without a name or address.
        if (persons.contains(initiator))
            w.line(QStringLiteral("ORGANIZER") + calAddress(initiator, persons.value(initiator)));
        for (long person : people)
            if (persons.contains(person))
                w.line(QStringLiteral("ATTENDEE;ROLE=REQ-PARTICIPANT") +
                       calAddress(person, persons.value(person)));
        if (ToLong(events.value(QStringLiteral("Remind"))) != 0) {
            const int unit = int(ToLong(events.value(QStringLiteral("RemUnit"))));
            const double period = ToDouble(events.value(QStringLiteral("RemPeriod")));
            w.line(QStringLiteral("BEGIN:VALARM"));
            w.line(QStringLiteral("ACTION:DISPLAY"));
            w.text(QStringLiteral("DESCRIPTION"),
                   subject.isEmpty() ? QStringLiteral("Reminder") : subject);
            const QDateTime at = dateTimeOf(events.value(QStringLiteral("RemDate")));
            // Only unit 5 with a valid RemDate gives an absolute trigger; the stored wall-clock
            // time is read in the export's zone and written in UTC.
            if (unit == 5 && at.isValid()) {
                w.line(
                    QStringLiteral("TRIGGER;VALUE=DATE-TIME:") +
                    utcStamp(QDateTime(at.date(), at.time(),
                                       options.zone.isValid() ? options.zone : QTimeZone::utc())));
            } else {
                // Negative leads become 0; e.g. period 1.5 with unit 2 gives 90, written as
                // -PT90M, and unit 5 without a RemDate takes the period as minutes.
                const qint64 minutes = qMax<qint64>(0, qRound64(leadMinutes(period, unit)));
                w.line(QStringLiteral("TRIGGER:-PT%1M").arg(minutes));
            }
            w.line(QStringLiteral("END:VALARM"));
        }
        w.line(QStringLiteral("END:VEVENT"));
        ++n.events;
    }

    // Filled only under a user filter; with userPerson -1 the query runs with -1 as the person
    // key.
    QSet<long> workedOn; // tasks the user's person has hours on
    if (options.userKey > 0) {
        Recordset rs;
        if (Status st = OpenRecordset(
                rs,
                QStringLiteral("select TaskKey from PersonJob where PersonKey=%1").arg(userPerson));
            !st)
            return R::failure(st.error());
        for (rs.moveFirst(); !rs.eof(); rs.moveNext())
            workedOn.insert(ToLong(rs.value(QStringLiteral("TaskKey"))));
    }
    // Tasks only for a user who may see them in the program.
    const bool showTasks = Session::current().rights.has(Right::TaskShow);
    Recordset tasks;
    // Without the right, "where 1=0" keeps the same query but returns no rows, so no VTODO is
    // written.
    if (Status st = OpenRecordset(
            tasks, QStringLiteral("select PKey, TskName, StartDate, DeliveryDate, PercentComplete, "
                                  "Status, Manager, Notes from Task %1 order by PKey")
                       .arg(showTasks ? QString() : QStringLiteral("where 1=0")));
        !st)
        return R::failure(st.error());
    for (tasks.moveFirst(); !tasks.eof(); tasks.moveNext()) {
        const long key = ToLong(tasks.value(QStringLiteral("PKey")));
        QDate start = dateTimeOf(tasks.value(QStringLiteral("StartDate"))).date();
        QDate due = dateTimeOf(tasks.value(QStringLiteral("DeliveryDate"))).date();
        if (!start.isValid() && !due.isValid()) continue; // a phone has nowhere to show it
        // With a user filter, a task stays when the user's person manages it or has hours on it.
        if (options.userKey > 0 && ToLong(tasks.value(QStringLiteral("Manager"))) != userPerson &&
            !workedOn.contains(key))
            continue;
        // A missing bound takes the other one; e.g. with only a due date the range is that single
        // day.
        if (!touches(start.isValid() ? start : due, due.isValid() ? due : start, options)) continue;
        // A due date before the start is raised to the start, so DUE never precedes DTSTART.
        if (start.isValid() && due.isValid() && due < start) due = start;
        w.line(QStringLiteral("BEGIN:VTODO"));
        w.line(QStringLiteral("UID:") + uid("task", key));
        w.line(QStringLiteral("DTSTAMP:") + stamp);
        if (start.isValid()) w.day(QStringLiteral("DTSTART"), start);
        if (due.isValid()) w.day(QStringLiteral("DUE"), due);
        w.text(QStringLiteral("SUMMARY"), NullToEmpty(tasks.value(QStringLiteral("TskName"))));
        w.text(QStringLiteral("DESCRIPTION"), NullToEmpty(tasks.value(QStringLiteral("Notes"))));
        w.line(QStringLiteral("STATUS:") +
               todoStatus(ToLong(tasks.value(QStringLiteral("Status")))));
        // The percentage is clamped to 0..100; e.g. 150 is written as 100 and -5 as 0.
        w.line(QStringLiteral("PERCENT-COMPLETE:%1")
                   .arg(qBound(0L, ToLong(tasks.value(QStringLiteral("PercentComplete"))), 100L)));
        w.line(QStringLiteral("END:VTODO"));
        ++n.tasks;
    }
    // The counts are written only on success; every query failure above returns before this point.
    if (count) *count = n;
    // finish puts the calendar header, the optional VTIMEZONE and the buffered items together.
    return w.finish();
}

} // namespace velmora
