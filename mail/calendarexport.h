#pragma once

#include "core/result.h"

#include <QByteArray>
#include <QDate>
#include <QTimeZone>

namespace velmora {

struct CalendarExportOptions
{
    QDate from, to;   // the days an item must touch; invalid: no bound
    long userKey = 0; // 0: every event and task; else the user's own events, those their person
                      // takes part in, and the tasks their person manages or works on
    QTimeZone zone = QTimeZone::systemTimeZone(); // the zone the stored times are in
};

struct CalendarExportCount
{
    int events = 0;
    int tasks = 0;
};

// Events and dated tasks as iCalendar (RFC 5545): an event as a VEVENT with its location and
// notes, its initiator as ORGANIZER, its participants as ATTENDEEs and its reminder as a VALARM;
// a task with a start or delivery date as a VTODO with status and percent complete. Times carry
// their zone (TZID with a VTIMEZONE, or UTC). The calendar and task imports read these back to
// the same rows, so importing the file again adds nothing.
Result<QByteArray> exportCalendar(const CalendarExportOptions &options,
                                  CalendarExportCount *count = nullptr);

} // namespace velmora
