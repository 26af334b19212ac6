/*
 * Checks the time sheet's arithmetic on day serials. spreadHours shares a job's hours over the
 * working days it spans, or over all its days if it spans none, and returns (day index, hours)
 * pairs only for days inside the sheet's range; countWorkdays counts weekdays with both ends
 * included. buildPersonSheet gathers each person's task rows, then a Total row. buildStockSheet
 * gives each record three rows, the last projecting the amount forward from today, from the
 * period's start, or not at all.
 */
#include "core/conversions.h"
#include "schedule/timesheetlogic.h"

#include <gtest/gtest.h>

using namespace velmora;

namespace {

// Day offsets below count from this Friday: Saturday is +1, Sunday +2 and Monday +3.
const QDate kFriday(2026, 3, 6);

// A day serial plus hours as a fraction of a day; at(day, 12) is half a day after midnight.
double at(const QDate &day, int hour = 0)
{
    return serialFromDate(day) + hour / 24.0;
}

} // namespace

TEST(TimeSheetSpread, HoursGoOnWorkingDaysElseOnAllDays)
{
    const DayRange r = periodRange(kFriday.addDays(-4), kFriday.addDays(10));
    // The index of kFriday within the range, so each expected pair names its day by offset from
    // Friday.
    const int fri = int(r.first.daysTo(kFriday));
    using Days = QVector<QPair<int, double>>;
    // Each case gives the job's from and to serials, its hours and the expected (day index, hours)
    // pairs in day order.
    struct Case
    {
        const char *what;
        double from, to, hours;
        Days expected;
    } cases[] = {
        {"16 h Friday to Monday",
         at(kFriday),
         at(kFriday.addDays(3)),
         16,
         {{fri, 8.0}, {fri + 3, 8.0}}},
        {"5 h on a Saturday", at(kFriday.addDays(1)), at(kFriday.addDays(1)), 5, {{fri + 1, 5.0}}},
        {"a weekend job covers both days",
         at(kFriday.addDays(1)),
         at(kFriday.addDays(2)),
         10,
         {{fri + 1, 5.0}, {fri + 2, 5.0}}},
        {"an end at 00:00 after a start time ends the day before",
         at(kFriday, 8),
         at(kFriday.addDays(3), 0),
         9,
         {{fri, 9.0}}},
        {"8 h from Monday 08:00 to Tuesday 00:00 are Monday's",
         at(kFriday.addDays(3), 8),
         at(kFriday.addDays(4), 0),
         8,
         {{fri + 3, 8.0}}},
        {"the same job the wrong way round",
         at(kFriday.addDays(4), 0),
         at(kFriday.addDays(3), 8),
         8,
         {{fri + 3, 8.0}}},
        {"nothing for no hours", at(kFriday), at(kFriday), 0, {}},
    };
    // Worked cases: 16 hours from Friday to Monday span two working days, so 8 each. A
    // weekend-only job has no working day, so its hours go on all its days. An end exactly at
    // 00:00 after a start with a time counts as the previous day, so Friday 08:00 to Monday 00:00
    // ends on Sunday and all 9 hours fall on Friday. A reversed from and to gives the same pairs
    // as the right order.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(spreadHours(c.from, c.to, c.hours, r), c.expected);
    }
    // A job longer than the sheet only fills the sheet's days, shared over all its own.
    const Days wide = spreadHours(at(r.first.addDays(-20)), at(r.last.addDays(20)), 100, r);
    // Each of the sheet's working days gets one entry, and days outside the sheet get none.
    EXPECT_EQ(wide.size(), countWorkdays(r.first, r.last));
}

TEST(TimeSheetSpread, CountsWorkdays)
{
    // Both ends count: Friday to Monday holds Friday and Monday.
    EXPECT_EQ(countWorkdays(kFriday, kFriday.addDays(3)), 2);
    EXPECT_EQ(countWorkdays(kFriday.addDays(1), kFriday.addDays(2)), 0);
    // The 366 days from a Friday are 52 full weeks (260 workdays) plus a Friday and a Saturday, so
    // 261.
    EXPECT_EQ(countWorkdays(kFriday, kFriday.addDays(365)), 261);
    // An end before the start gives 0, not a negative count.
    EXPECT_EQ(countWorkdays(kFriday, kFriday.addDays(-1)), 0);
}

TEST(TimeSheetPersons, TotalsAddTasksAndGatherAPersonsRows)
{
    const DayRange r = periodRange(kFriday.addDays(-4), kFriday.addDays(4));
    const int mon = 0; // r.first is a Monday
    // Bob's line sits between Ann's two, yet the sheet lists Ann's two task rows together, then
    // her total, then Bob's row and his total: five rows.
    const QVector<PersonTaskLine> tasks = {
        {1, "Ann", "P:Walls", 10}, {2, "Bob", "P:Roof", 11}, {1, "Ann", "P:Roof", 11}};
    // Each job line holds a person, a task, from and to, then estimated and actual hours. A line
    // counts only in the row whose person and task both match, so person 3's line on task 11 finds
    // no row.
    const QVector<PersonJobLine> jobs = {
        {1, 10, at(r.first), at(r.first), 6, 2},
        {1, 11, at(r.first), at(r.first), 6, 0},
        {1, 11, at(r.first, 13), at(r.first, 17), 0, 3}, // a second line of one task adds
        {2, 11, at(r.first), at(r.first.addDays(1)), 4, 0},
        {3, 11, at(r.first), at(r.first), 99, 0}, // no row for that person: left out
    };
    const QVector<SheetRow> sheet = buildPersonSheet(tasks, jobs, r);
    ASSERT_EQ(sheet.size(), 5);
    EXPECT_EQ(sheet[0].detail, "P:Walls");
    EXPECT_EQ(sheet[1].detail, "P:Roof");
    EXPECT_EQ(sheet[1].key, 1);
    EXPECT_EQ(sheet[2].kind, SheetRow::Kind::Total);
    EXPECT_EQ(sheet[2].detail, "Total:");
    EXPECT_EQ(sheet[2].key, 1);
    EXPECT_DOUBLE_EQ(sheet[2].cell(mon).estimate, 12); // above 8: shown red
    // Ann's Monday: estimates 6 + 6 + 0 = 12 and actuals 2 + 0 + 3 = 5. The Roof row alone gets 0
    // + 3 = 3 actual hours from its two lines.
    EXPECT_DOUBLE_EQ(sheet[2].cell(mon).actual, 5);
    EXPECT_DOUBLE_EQ(sheet[1].cell(mon).actual, 3);
    EXPECT_EQ(sheet[3].name, "Bob");
    // Bob's 4 hours span Monday and Tuesday, two working days, so Tuesday gets 2.
    EXPECT_DOUBLE_EQ(sheet[4].cell(mon + 1).estimate, 2);
}

TEST(TimeSheetStock, MaterialProjectionFromToday)
{
    const QDate today = kFriday;
    const DayRange r = periodRange(today.addDays(-2), today.addDays(5));
    const int t = int(r.first.daysTo(today));
    // Each action holds a record key, a task key, a time, an estimated and an actual amount. Uses
    // are stored negative and show as positive amounts in the using row.
    const QVector<StockAction> actions = {
        {7, 0, at(today.addDays(1)), 5, 0},    // estimated receipt tomorrow
        {7, 42, at(today.addDays(2)), -8, 0},  // estimated use the day after, stored negative
        {7, 42, at(today.addDays(-1)), 0, -3}, // actual use yesterday
        {8, 42, at(today.addDays(1)), -20, 0},
    };
    const QVector<SheetRow> sheet = buildStockSheet(
        StockKind::Material, {{7, "Bricks", 10}, {8, "Sand", 4}}, actions, r, today);
    // Three rows for each of the two records.
    ASSERT_EQ(sheet.size(), 6);
    EXPECT_EQ(sheet[0].label, "Receiving");
    EXPECT_EQ(sheet[1].label, "Using in tasks");
    EXPECT_EQ(sheet[2].label, "Est.On hand");
    EXPECT_DOUBLE_EQ(sheet[0].cell(t + 1).estimate, 5);
    EXPECT_DOUBLE_EQ(sheet[1].cell(t + 2).estimate, 8);
    EXPECT_DOUBLE_EQ(sheet[1].cell(t - 1).actual, 3);
    EXPECT_EQ(sheet[2].projectionStart, t);
    EXPECT_DOUBLE_EQ(sheet[2].current, 10);
    // Projection: 10 on hand plus 5 received tomorrow gives 15, and less 8 used the day after
    // gives 7, which carries to later days. Yesterday's actual use does not enter. For Sand, 4 -
    // 20 gives -16 tomorrow.
    EXPECT_DOUBLE_EQ(sheet[2].projected.value(t + 1), 15);
    EXPECT_DOUBLE_EQ(sheet[2].projected.value(t + 2), 7);
    EXPECT_DOUBLE_EQ(sheet[2].projected.value(t + 5), 7);
    EXPECT_DOUBLE_EQ(sheet[5].projected.value(t + 1), -16); // below 0: red
}

// Hand calculation: 100 on the account, 30 to pay today, 50 to come tomorrow, 20 to pay the day
// after: today shows 100; tomorrow 100 - 30 + 50 = 120; the day after 100.
TEST(TimeSheetStock, TodaysPlannedPaymentCountsInTheProjection)
{
    const QDate today = kFriday;
    const DayRange r = periodRange(today.addDays(-1), today.addDays(3));
    const int t = int(r.first.daysTo(today));
    const QVector<StockAction> actions = {{1, 0, at(today, 10), -30, 0},
                                          {1, 0, at(today.addDays(1)), 50, 0},
                                          {1, 0, at(today.addDays(2)), -20, 0},
                                          {1, 0, at(today, 9), 0, -15}}; // paid: in the balance
    const QVector<SheetRow> sheet =
        buildStockSheet(StockKind::Account, {{1, "Main,EUR", 100}}, actions, r, today);
    ASSERT_EQ(sheet.size(), 3);
    // The planned payment of 30 shows as a positive 30 in the debit row's cell for today. The paid
    // 15 is an actual and stays out of the projection.
    EXPECT_DOUBLE_EQ(sheet[1].cell(t).estimate, 30);
    EXPECT_EQ(sheet[2].projectionStart, t);
    EXPECT_DOUBLE_EQ(sheet[2].current, 100);
    EXPECT_DOUBLE_EQ(sheet[2].projected.value(t + 1), 120);
    EXPECT_DOUBLE_EQ(sheet[2].projected.value(t + 2), 100);
    EXPECT_DOUBLE_EQ(sheet[2].projected.value(t + 3), 100);
}

TEST(TimeSheetStock, ProjectionStartsAtThePeriodOrNotAtAll)
{
    const QDate today = kFriday;
    const QVector<StockRecord> records = {{1, "Cash,EUR", 100}};
    // Both actions fall after today. The second holds an estimate of -30 and an actual of -25.
    const QVector<StockAction> actions = {{1, 0, at(today.addDays(11)), 50, 0},
                                          {1, 0, at(today.addDays(12)), -30, -25}};
    const DayRange ahead = periodRange(today.addDays(10), today.addDays(13));
    const QVector<SheetRow> sheet =
        buildStockSheet(StockKind::Account, records, actions, ahead, today);
    ASSERT_EQ(sheet.size(), 3);
    EXPECT_EQ(sheet[0].label, "Credit");
    EXPECT_EQ(sheet[1].label, "Debit");
    EXPECT_EQ(sheet[2].label, "Est.Balance");
    EXPECT_DOUBLE_EQ(sheet[1].cell(2).estimate, 30);
    EXPECT_DOUBLE_EQ(sheet[1].cell(2).actual, 25);
    // The period lies wholly after today, so the projection begins at its first day, index 0. Day
    // 1 is 100 + 50 = 150, and day 2 takes off the estimated 30 to give 120; the actual 25 does
    // not enter.
    EXPECT_EQ(sheet[2].projectionStart, 0);
    EXPECT_DOUBLE_EQ(sheet[2].projected.value(1), 150);
    EXPECT_DOUBLE_EQ(sheet[2].projected.value(2), 120);
    const DayRange past = periodRange(today.addDays(-10), today.addDays(-5));
    // A period wholly before today has projectionStart -1, meaning no day is projected.
    EXPECT_EQ(buildStockSheet(StockKind::Account, records, actions, past, today)[2].projectionStart,
              -1);
}
