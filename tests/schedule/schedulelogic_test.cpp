// The calendar's arithmetic without a database: reminder dates, the day's rows, the texts.

#include "app/mainplacement.h"
#include "schedule/dayplan.h"
#include "schedule/reminderdates.h"
#include "schedule/reminders.h"

#include <gtest/gtest.h>

using namespace velmora;

namespace {

// Builds a local date and time to the minute; when they are left out, hour and minute are zero, so
// at(2026, 1, 31) is midnight.
QDateTime at(int y, int m, int d, int h = 0, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min));
}

// Every event falls on 14 December 2026 and has the subject "E" plus its key, so it is never
// empty; foreign marks another user's event.
DayEvent event(long key, int h, int m, bool foreign = false)
{
    DayEvent e;
    e.key = key;
    e.subject = QStringLiteral("E%1").arg(key);
    e.start = at(2026, 12, 14, h, m);
    e.foreign = foreign;
    return e;
}

} // namespace

TEST(ReminderDates, LeadTimesInEveryUnit)
{
    // Each lead time is taken back from 31 March 10:00. One month back is clipped to 28 February
    // because 2026 has no 29th, and UnitNone counts as minutes.
    const QDateTime start = at(2026, 3, 31, 10, 0);
    struct Case
    {
        double period;
        int unit;
        QDateTime expected;
    } cases[] = {
        {15, UnitMinute, at(2026, 3, 31, 9, 45)},
        {15, UnitNone, at(2026, 3, 31, 9, 45)},
        {2, UnitHour, at(2026, 3, 31, 8, 0)},
        {1, UnitDay, at(2026, 3, 30, 10, 0)},
        {1, UnitWeek, at(2026, 3, 24, 10, 0)}, // a week is seven days
        {2, UnitWeek, at(2026, 3, 17, 10, 0)},
        {1, UnitMonth, at(2026, 2, 28, 10, 0)}, // calendar months, clipped to the month's end
    };
    // The streamed period and unit name the failing case in the test output.
    for (const Case &c : cases)
        EXPECT_EQ(reminderDate(start, c.period, c.unit), c.expected)
            << c.period << " of unit " << c.unit;
}

TEST(ReminderDates, WholeUnitsAgreeWithTheDateArithmetic)
{
    // "Remind after" 15 min on an event that starts in one hour leaves a lead time of 45 min.
    const QDateTime now = at(2026, 12, 14, 9, 0);
    const QDateTime start = at(2026, 12, 14, 10, 0);
    // 9:00 plus 15 minutes is 9:15, and from 9:15 to the 10:00 start is 45 whole minutes.
    const QDateTime next = addReminderUnits(now, 15, UnitMinute);
    EXPECT_EQ(wholeReminderUnits(next, start, UnitMinute), 45);
    // A week counts seven days in both directions: two weeks ahead are 2, thirteen days 1.
    EXPECT_EQ(wholeReminderUnits(now, now.addDays(14), UnitWeek), 2);
    // Thirteen days fall short of a second week, so the partial week is dropped.
    EXPECT_EQ(wholeReminderUnits(now, now.addDays(13), UnitWeek), 1);
    EXPECT_EQ(wholeReminderUnits(addReminderUnits(now, 1, UnitWeek), now, UnitWeek), -1);
    EXPECT_EQ(wholeReminderUnits(now, start, UnitHour), 1);
    EXPECT_EQ(wholeReminderUnits(start, now, UnitMinute), -60); // the start has passed
    // Two calendar months from 31 January reach 31 March, so 30 March counts as one month and 31
    // March as two.
    EXPECT_EQ(wholeReminderUnits(at(2026, 1, 31), at(2026, 3, 30), UnitMonth), 1);
    EXPECT_EQ(wholeReminderUnits(at(2026, 1, 31), at(2026, 3, 31), UnitMonth), 2);
}

TEST(ReminderDates, SpinnerStepsAndStopsAtZero)
{
    // Stepping down one hour at a time, 3 gives 2, 1 and 0, and then stays at 0.
    long v = 3;
    QVector<long> seen;
    for (int i = 0; i < 4; ++i)
        seen.append(v = spinReminderPeriod(v, UnitHour, false));
    EXPECT_EQ(seen, (QVector<long>{2, 1, 0, 0}));
    // In minutes, 15 steps up to 20, yet 3 stepping down keeps 3; in weeks, 3 steps up by one to
    // 4.
    EXPECT_EQ(spinReminderPeriod(15, UnitMinute, true), 20);
    EXPECT_EQ(spinReminderPeriod(3, UnitMinute, false), 3);
    EXPECT_EQ(spinReminderPeriod(3, UnitWeek, true), 4);
}

TEST(MinuteTimer, IntervalSevenChecksOnMultiplesOfSevenEachHour)
{
    QVector<int> minutes;
    // Minutes divisible by seven fire, so 56 is the last check in the hour and the next one is
    // minute 0 of the following hour.
    for (int m = 0; m < 60; ++m)
        if (reminderDue(m, 7)) minutes.append(m);
    EXPECT_EQ(minutes, (QVector<int>{0, 7, 14, 21, 28, 35, 42, 49, 56}));
    // Exactly on a minute the wait is a whole 60000 ms, not zero; at 10:05:20.500 it is 60000 −
    // 20500 = 39500.
    EXPECT_EQ(msecsToNextMinute(QTime(10, 4, 59, 900)), 100);
    EXPECT_EQ(msecsToNextMinute(QTime(10, 5, 0, 0)), 60000);
    EXPECT_EQ(msecsToNextMinute(QTime(10, 5, 20, 500)), 39500);
}

TEST(DaySchedule, AnEmptyDayHasFortyEightHalfHours)
{
    // There are two rows per hour. Row 21 is hour 10, minutes "30", time 1030; even rows, the full
    // hours, are tinted, and 8:00 is row 16.
    const QVector<ScheduleRow> rows = buildDaySchedule({});
    ASSERT_EQ(rows.size(), 48);
    for (int i = 0; i < 48; ++i) {
        EXPECT_EQ(rows[i].hour, i / 2);
        EXPECT_EQ(rows[i].minutes, i % 2 ? "30" : "00");
        EXPECT_EQ(rows[i].time, (i / 2) * 100 + (i % 2) * 30);
        EXPECT_EQ(rows[i].tinted, i % 2 == 0);
        EXPECT_EQ(rows[i].key, 0);
    }
    EXPECT_EQ(eightOClockRow(rows), 16);
}

TEST(DaySchedule, EventsTakeTheirSlotsInOrder)
{
    // Own events by start, then another user's event at 10:00 after them.
    const QVector<DayEvent> events = {event(1, 10, 0),  event(2, 10, 0),  event(3, 10, 15),
                                      event(5, 10, 30), event(4, 10, 45), event(6, 10, 0, true)};
    // Event 1 fills the empty 10:00 row and event 5 the 10:30 row. Events 2, 3, 6 and 4 each add a
    // row, four in all, and foreign event 6 follows the own events of its half hour.
    const QVector<ScheduleRow> rows = buildDaySchedule(events);
    QStringList hour10;
    for (const ScheduleRow &r : rows)
        if (r.hour == 10) hour10.append(r.minutes + ":" + QString::number(r.key));
    EXPECT_EQ(hour10, (QStringList{"00:1", "00:2", "15:3", "00:6", "30:5", "45:4"}));
    EXPECT_EQ(rows.size(), 48 + 4);
    const auto foreign =
        std::find_if(rows.cbegin(), rows.cend(), [](auto &r) { return r.key == 6; });
    EXPECT_TRUE(foreign->foreign);
    EXPECT_EQ(foreign->time, 1000);
    const auto quarter =
        std::find_if(rows.cbegin(), rows.cend(), [](auto &r) { return r.key == 3; });
    EXPECT_EQ(quarter->time, 1015);
    // The row added for 10:15 carries time 1015 and is not tinted.
    EXPECT_FALSE(quarter->tinted);
}

TEST(DaySchedule, AnEventWithoutSubjectIsNotWrittenOver)
{
    DayEvent blank = event(1, 9, 0);
    blank.subject.clear();
    // Event 1 takes the 9:00 row, row 18, even though its subject is empty. Event 2 then gets a
    // row of its own, row 19, making 49 rows.
    const QVector<ScheduleRow> rows = buildDaySchedule({blank, event(2, 9, 0)});
    EXPECT_EQ(rows.size(), 49);
    EXPECT_EQ(rows[18].key, 1);
    EXPECT_EQ(rows[19].key, 2);
}

TEST(DayTexts, CaptionPaymentBirthday)
{
    EXPECT_EQ(dayCaption(QDate(2009, 3, 17)), "Tuesday, March,17,  2009");
    // A negative amount reads from the account to the other side, and a positive one to the
    // account from it; 99.6 is shown rounded to 100.
    EXPECT_EQ(paymentText(-250, "USD", "Main", "Ferro Ltd"),
              "Payment 250USD  from account Main to Ferro Ltd");
    EXPECT_EQ(paymentText(99.6, "EUR", "Bank", "Ann Lee"),
              "Payment 100EUR  to account Bank from Ann Lee");
    // The age is the count of years from birth to the given day: 2026 less 1980 is 46.
    EXPECT_EQ(birthdayText("Ann Lee", QDate(1980, 12, 14), QDate(2026, 12, 14)),
              "Ann Lee 46 birthday. ");
}

TEST(DayTexts, TwentyNinthOfFebruaryFallsOnTheTwentyEighthInACommonYear)
{
    // 2027 is a common year, so its 28 February also carries 29 February birthdays; in leap year
    // 2028 those stay on the 29th.
    EXPECT_EQ(birthdayKeys(QDate(2027, 2, 28)), (QStringList{"02-28", "02-29"}));
    EXPECT_EQ(birthdayKeys(QDate(2028, 2, 28)), (QStringList{"02-28"}));
    EXPECT_EQ(birthdayKeys(QDate(2028, 2, 29)), (QStringList{"02-29"}));
    EXPECT_EQ(birthdayKeys(QDate(2027, 3, 1)), (QStringList{"03-01"}));
}
