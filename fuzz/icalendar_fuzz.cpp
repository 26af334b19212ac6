// Task and calendar files (.ics) of the mail store: any bytes, parsed by libical and mapped to
// the task and calendar items the imports write.
#include "fuzzsupport.h"

#include "mail/mailclientitems.h"

#include <cmath>

using namespace velmora;

VELMORA_FUZZ_APPLICATION

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 128 * 1024) return 0;
    auto read = readICalendar(fuzz::bytesOf(data, size));
    if (!read) return 0;
    for (const TaskItem &t : read.value().tasks) {
        FUZZ_CHECK(t.startDate.isValid() == t.dueDate.isValid());
        FUZZ_CHECK(t.status >= TaskNew && t.status <= TaskCancelled);
    }
    for (const CalendarItem &e : read.value().events) {
        // Every event that starts ends; a reminder is a number of minutes before the start.
        if (e.start.isValid()) FUZZ_CHECK(e.end.isValid());
        FUZZ_CHECK(std::isfinite(e.reminderMinutesBeforeStart));
        FUZZ_CHECK(e.reminderMinutesBeforeStart >= 0);
    }
    return 0;
}
