// Tasks and calendar items read from .ics files with libical.
#include "mail/mailclientitems.h"
#include "tests/support/testsupport.h"

#include <QFile>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace velmora;

namespace {

QByteArray fixture(const QString &name)
{
    QFile f(QStringLiteral(VELMORA_MAILSTORE "/") + name);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    return f.readAll();
}

QByteArray calendar(const QByteArray &body)
{
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//t//EN\r\n" + body + "END:VCALENDAR\r\n";
}

} // namespace

TEST(ICalendarReader, TasksWithTheirStatusMapped)
{
    const auto read = readICalendar(fixture("Tasks/tasks.ics"));
    ASSERT_TRUE(read.ok()) << read.error().toStdString();
    EXPECT_TRUE(read->events.isEmpty());
    const QVector<TaskItem> &t = read->tasks;
    ASSERT_EQ(t.size(), 6);
    EXPECT_EQ(t[0].subject, "Order steel");
    EXPECT_EQ(t[0].body, "Beams for hall B");
    EXPECT_EQ(t[0].startDate, QDate(2026, 12, 1));
    EXPECT_EQ(t[0].dueDate, QDate(2026, 12, 10));
    // Status keys of Statusn: 1 New, 2 In progress, 4 Completed, 5 Cancelled.
    const int statuses[] = {1, 2, 4, 5, 1, 1};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(t[i].status, statuses[i]) << i;
    // A task with a due date only starts on it; one without dates has none.
    EXPECT_EQ(t[1].startDate, QDate(2026, 12, 20));
    EXPECT_EQ(t[1].dueDate, QDate(2026, 12, 20));
    EXPECT_FALSE(t[2].startDate.isValid());
    EXPECT_EQ(t[4].subject, "");
}

TEST(ICalendarReader, EventsWithRemindersZonesAndRecurrence)
{
    const auto read = readICalendar(fixture("Calendar/calendar.ics"));
    ASSERT_TRUE(read.ok()) << read.error().toStdString();
    const QVector<CalendarItem> &e = read->events;
    // The override of one occurrence of the weekly review is not an item of its own.
    ASSERT_EQ(e.size(), 5);

    EXPECT_EQ(e[0].subject, "Site meeting");
    EXPECT_EQ(e[0].body, "Bring the plans, please.\nAnd the helmets.");
    EXPECT_EQ(e[0].start, QDateTime(QDate(2026, 12, 14), QTime(10, 0)));
    EXPECT_EQ(e[0].end, QDateTime(QDate(2026, 12, 14), QTime(11, 0)));
    EXPECT_TRUE(e[0].reminderSet);
    EXPECT_EQ(e[0].reminderMinutesBeforeStart, 15);

    EXPECT_EQ(e[1].end, e[1].start.addSecs(45 * 60)); // DURATION
    EXPECT_FALSE(e[1].reminderSet);
    EXPECT_EQ(e[1].reminderMinutesBeforeStart, 15);

    EXPECT_EQ(e[2].subject, "Weekly review"); // the master, at its first occurrence
    EXPECT_EQ(e[2].start, QDateTime(QDate(2026, 12, 16), QTime(0, 0)));
    EXPECT_EQ(e[2].end, QDateTime(QDate(2026, 12, 17), QTime(0, 0)));

    // 10:00 at +02:00 is 08:00 UTC, shown in this machine's time; the alarm 2.5 hours before
    // the end is half an hour before the start.
    EXPECT_EQ(e[3].start, QDateTime(QDate(2026, 12, 17), QTime(8, 0), Qt::UTC).toLocalTime());
    EXPECT_EQ(e[3].end, e[3].start.addSecs(7200));
    EXPECT_TRUE(e[3].reminderSet);
    EXPECT_EQ(e[3].reminderMinutesBeforeStart, 30);

    EXPECT_EQ(e[4].subject.trimmed(), "");
}

TEST(ICalendarReader, AlarmsOfEveryForm)
{
    struct Case
    {
        const char *name;
        QByteArray alarm;
        bool set;
        double minutes;
    };
    const Case cases[] = {
        {"absolute trigger in UTC",
         "BEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER;VALUE=DATE-TIME:20261214T084000Z\r\n"
         "END:VALARM\r\n",
         true, 20},
        {"after the start counts as at the start",
         "BEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:PT5M\r\nEND:VALARM\r\n", true, 0},
        {"one day before", "BEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:-P1D\r\nEND:VALARM\r\n", true,
         1440},
        {"an alarm that does nothing is none",
         "BEGIN:VALARM\r\nACTION:NONE\r\nTRIGGER:-PT5M\r\nEND:VALARM\r\n", false, 15},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto read = readICalendar(calendar(
            "BEGIN:VEVENT\r\nUID:x\r\nDTSTAMP:20261201T000000Z\r\nDTSTART:20261214T090000Z\r\n"
            "SUMMARY:x\r\n" +
            c.alarm + "END:VEVENT\r\n"));
        ASSERT_TRUE(read.ok()) << read.error().toStdString();
        ASSERT_EQ(read->events.size(), 1);
        EXPECT_EQ(read->events[0].reminderSet, c.set);
        EXPECT_DOUBLE_EQ(read->events[0].reminderMinutesBeforeStart, c.minutes);
        EXPECT_EQ(read->events[0].end, read->events[0].start);
    }
}

TEST(ICalendarReader, RefusesWhatIsNoCalendar)
{
    EXPECT_FALSE(readICalendar("").ok());
    EXPECT_FALSE(readICalendar("BEGIN:VCARD\nFN:x\nEND:VCARD\n").ok());
    // Two calendars in one file are both read.
    const auto two = readICalendar(calendar("BEGIN:VTODO\r\nUID:a\r\nSUMMARY:A\r\nEND:VTODO\r\n") +
                                   calendar("BEGIN:VTODO\r\nUID:b\r\nSUMMARY:B\r\nEND:VTODO\r\n"));
    ASSERT_TRUE(two.ok()) << two.error().toStdString();
    EXPECT_EQ(two->tasks.size(), 2);
}

TEST(ICalendarReader, AZoneIsTakenByItsNameNeverByAPath)
{
    // Found tracing the icalendar fuzz target: a TZID reached the zone database as a file path,
    // so "../" opened any file on the machine (a FIFO there stopped the import). Such a time
    // reads as local.
    QFile f(QStringLiteral(VELMORA_FUZZ_FINDINGS "/icalendar/tzid-path.ics"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const auto read = readICalendar(f.readAll());
    ASSERT_TRUE(read.ok()) << read.error().toStdString();
    ASSERT_EQ(read->events.size(), 2);
    const QDate day(2026, 12, 14);
    EXPECT_EQ(read->events[0].start, QDateTime(day, QTime(10, 0)));
    const QTimeZone kiritimati("Pacific/Kiritimati");
    if (kiritimati.isValid()) {
        EXPECT_EQ(read->events[1].start, QDateTime(day, QTime(10, 0), kiritimati).toLocalTime());
    }
}
