#include "mail/mailclientitems.h"

#include "core/localtime.h"

#include <QCoreApplication>
#include <QSet>
#include <QTimeZone>

#include <libical/ical.h>

#include <cctype>
#include <memory>

namespace velmora {
namespace {

struct ComponentFree
{
    void operator()(icalcomponent *c) const { icalcomponent_free(c); }
};
using ComponentPtr = std::unique_ptr<icalcomponent, ComponentFree>;

QString text(const char *value)
{
    return value ? QString::fromUtf8(value) : QString();
}

// Whether a TZID the file does not define may be looked up: an IANA name ("Etc/GMT+5",
// "America/Port-au-Prince"). libical and Qt open the zone database's file of that name as
// given, so "../" would reach any file on the machine (a FIFO or a terminal there stops the
// import).
bool isZoneName(const QByteArray &id)
{
    if (id.isEmpty() || id.size() > 64) return false;
    for (const QByteArray &part : id.split('/')) {
        if (part.isEmpty()) return false;
        for (const char c : part)
            if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '+'))
                return false;
    }
    return true;
}

// A date-time of the file in the local time of this machine: UTC and zoned times are converted,
// floating times are taken as local, dates start at midnight.
QDateTime localTime(icaltimetype t, icalcomponent *c, icalproperty_kind kind)
{
    if (icaltime_is_null_time(t) || !icaltime_is_valid_time(t)) return {};
    const QDate day(t.year, t.month, t.day);
    if (!day.isValid()) return {};
    if (t.is_date) return startOfDay(day);
    const QTime time(t.hour, t.minute, t.second);
    if (icaltime_is_utc(t)) return QDateTime(day, time, Qt::UTC).toLocalTime();
    if (icaltime_get_timezone(t)) {
        const icaltimetype utc = icaltime_convert_to_zone(t, icaltimezone_get_utc_timezone());
        return QDateTime(QDate(utc.year, utc.month, utc.day),
                         QTime(utc.hour, utc.minute, utc.second), Qt::UTC)
            .toLocalTime();
    }
    // A TZID that the file does not define and libical does not know: Qt may know it.
    if (icalproperty *p = icalcomponent_get_first_property(c, kind))
        if (icalparameter *tzid = icalproperty_get_first_parameter(p, ICAL_TZID_PARAMETER)) {
            const QTimeZone zone(QByteArray(icalparameter_get_tzid(tzid)));
            if (zone.isValid()) return QDateTime(day, time, zone).toLocalTime();
        }
    return localDateTime(day, time);
}

int taskStatus(icalproperty_status status)
{
    switch (status) {
    case ICAL_STATUS_INPROCESS:
        return TaskInProgress;
    case ICAL_STATUS_COMPLETED:
        return TaskCompleted;
    case ICAL_STATUS_CANCELLED:
        return TaskCancelled;
    case ICAL_STATUS_NEEDSACTION:
    default:
        return TaskNew;
    }
}

// The lead time of the first alarm in minutes before the start; false when there is none.
// An alarm after the start has a lead of 0: reminders are never set after the event.
bool reminderLead(icalcomponent *event, const QDateTime &start, const QDateTime &end,
                  double *minutes)
{
    for (icalcomponent *alarm = icalcomponent_get_first_component(event, ICAL_VALARM_COMPONENT);
         alarm; alarm = icalcomponent_get_next_component(event, ICAL_VALARM_COMPONENT)) {
        icalproperty *action = icalcomponent_get_first_property(alarm, ICAL_ACTION_PROPERTY);
        // ACTION:NONE (RFC 9074) is newer than some libical versions: compare the text.
        if (action && qstricmp(icalproperty_get_value_as_string(action), "NONE") == 0) continue;
        icalproperty *trigger = icalcomponent_get_first_property(alarm, ICAL_TRIGGER_PROPERTY);
        if (!trigger) continue;
        const icaltriggertype t = icalproperty_get_trigger(trigger);
        double lead = 0;
        if (!icaltime_is_null_time(t.time)) {
            const QDateTime at = localTime(t.time, alarm, ICAL_TRIGGER_PROPERTY);
            if (!at.isValid()) continue;
            lead = at.secsTo(start) / 60.0;
        } else {
            const double seconds = icaldurationtype_as_int(t.duration);
            icalparameter *related =
                icalproperty_get_first_parameter(trigger, ICAL_RELATED_PARAMETER);
            const bool fromEnd = related && icalparameter_get_related(related) == ICAL_RELATED_END;
            lead = fromEnd ? -(start.secsTo(end) + seconds) / 60.0 : -seconds / 60.0;
        }
        *minutes = lead > 0 ? lead : 0;
        return true;
    }
    return false;
}

TaskItem readTask(icalcomponent *c)
{
    TaskItem task;
    task.subject = text(icalcomponent_get_summary(c));
    task.body = text(icalcomponent_get_description(c));
    task.startDate = localTime(icalcomponent_get_dtstart(c), c, ICAL_DTSTART_PROPERTY).date();
    task.dueDate = localTime(icalcomponent_get_due(c), c, ICAL_DUE_PROPERTY).date();
    if (!task.startDate.isValid()) task.startDate = task.dueDate;
    if (!task.dueDate.isValid()) task.dueDate = task.startDate;
    if (icalcomponent_get_first_property(c, ICAL_STATUS_PROPERTY))
        task.status = taskStatus(icalcomponent_get_status(c));
    return task;
}

CalendarItem readEvent(icalcomponent *c)
{
    CalendarItem event;
    event.subject = text(icalcomponent_get_summary(c));
    event.body = text(icalcomponent_get_description(c));
    const icaltimetype start = icalcomponent_get_dtstart(c);
    event.start = localTime(start, c, ICAL_DTSTART_PROPERTY);
    if (icalcomponent_get_first_property(c, ICAL_DTEND_PROPERTY))
        event.end = localTime(icalcomponent_get_dtend(c), c, ICAL_DTEND_PROPERTY);
    else if (icalcomponent_get_first_property(c, ICAL_DURATION_PROPERTY) && event.start.isValid())
        event.end = event.start.addSecs(icaldurationtype_as_int(icalcomponent_get_duration(c)));
    if (!event.end.isValid() && event.start.isValid())
        event.end = start.is_date ? event.start.addDays(1) : event.start;
    double lead = 15;
    event.reminderSet = event.start.isValid() && reminderLead(c, event.start, event.end, &lead);
    event.reminderMinutesBeforeStart = lead;
    return event;
}

// Drops every TZID of `c` and its parts that names neither a VTIMEZONE of the calendar nor a
// zone by its IANA name: such a time reads as local, and no reader looks the name up as a file.
void dropUnsafeZones(icalcomponent *c, const QSet<QByteArray> &defined)
{
    for (icalproperty *p = icalcomponent_get_first_property(c, ICAL_ANY_PROPERTY); p;
         p = icalcomponent_get_next_property(c, ICAL_ANY_PROPERTY)) {
        icalparameter *tzid = icalproperty_get_first_parameter(p, ICAL_TZID_PARAMETER);
        if (!tzid) continue;
        const QByteArray id(icalparameter_get_tzid(tzid));
        if (!defined.contains(id) && !isZoneName(id))
            icalproperty_remove_parameter_by_kind(p, ICAL_TZID_PARAMETER);
    }
    for (icalcomponent *part = icalcomponent_get_first_component(c, ICAL_ANY_COMPONENT); part;
         part = icalcomponent_get_next_component(c, ICAL_ANY_COMPONENT))
        dropUnsafeZones(part, defined);
}

void readCalendar(icalcomponent *calendar, ICalendarItems *items)
{
    QSet<QByteArray> defined;
    for (icalcomponent *zone =
             icalcomponent_get_first_component(calendar, ICAL_VTIMEZONE_COMPONENT);
         zone; zone = icalcomponent_get_next_component(calendar, ICAL_VTIMEZONE_COMPONENT))
        if (icalproperty *id = icalcomponent_get_first_property(zone, ICAL_TZID_PROPERTY))
            defined.insert(QByteArray(icalproperty_get_tzid(id)));
    for (icalcomponent *c = icalcomponent_get_first_component(calendar, ICAL_ANY_COMPONENT); c;
         c = icalcomponent_get_next_component(calendar, ICAL_ANY_COMPONENT))
        if (icalcomponent_isa(c) != ICAL_VTIMEZONE_COMPONENT) dropUnsafeZones(c, defined);

    for (icalcomponent *c = icalcomponent_get_first_component(calendar, ICAL_ANY_COMPONENT); c;
         c = icalcomponent_get_next_component(calendar, ICAL_ANY_COMPONENT)) {
        const icalcomponent_kind kind = icalcomponent_isa(c);
        if (kind != ICAL_VTODO_COMPONENT && kind != ICAL_VEVENT_COMPONENT) continue;
        // The master of a recurring item stands for the series; an override is one occurrence.
        if (icalcomponent_get_first_property(c, ICAL_RECURRENCEID_PROPERTY)) continue;
        if (kind == ICAL_VTODO_COMPONENT)
            items->tasks.append(readTask(c));
        else
            items->events.append(readEvent(c));
    }
}

} // namespace

Result<ICalendarItems> readICalendar(const QByteArray &data)
{
    using R = Result<ICalendarItems>;
    QByteArray bytes = data;
    if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
    ComponentPtr root(icalparser_parse_string(bytes.constData()));
    if (!root)
        return R::failure(
            QCoreApplication::translate("MailClientImport", "The file holds no iCalendar data."));
    ICalendarItems items;
    const icalcomponent_kind kind = icalcomponent_isa(root.get());
    if (kind == ICAL_VCALENDAR_COMPONENT) {
        readCalendar(root.get(), &items);
    } else if (kind == ICAL_XROOT_COMPONENT) { // several calendars in one file
        for (icalcomponent *c =
                 icalcomponent_get_first_component(root.get(), ICAL_VCALENDAR_COMPONENT);
             c; c = icalcomponent_get_next_component(root.get(), ICAL_VCALENDAR_COMPONENT))
            readCalendar(c, &items);
    } else {
        return R::failure(QCoreApplication::translate(
            "MailClientImport", "The file holds no calendar (BEGIN:VCALENDAR is missing)."));
    }
    return items;
}

} // namespace velmora
