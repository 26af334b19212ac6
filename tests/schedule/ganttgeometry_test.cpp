/*
 * Tests the Gantt geometry. periodRange and dataRange turn dates or day serials into a DayRange of
 * whole days. ganttBar places a task's start, finish and percent done as fractional day columns in
 * that range. routeLink turns a link type and two bars with their row numbers into horizontal and
 * vertical segments, the last one carrying an arrow. In the segments, x is in day columns and y in
 * rows, with 0.5 at the middle of row 0.
 */
#include "core/conversions.h"
#include "schedule/ganttgeometry.h"

#include <gtest/gtest.h>

using namespace velmora;

namespace {

const QDate kMonday(2026, 3, 2);

// A day serial plus whole hours, so at(kMonday, 8) is Monday's serial plus 1/3, and expected
// fractions come out exact.
double at(const QDate &day, int hour)
{
    return serialFromDate(day) + hour / 24.0;
}

} // namespace

TEST(GanttRange, PeriodOrdersAndWidensEqualDates)
{
    // Equal dates widen to an 11-day range. Swapped dates are ordered, and both ends are
    // inclusive, so five days apart gives 6.
    const DayRange same = periodRange(kMonday, kMonday);
    EXPECT_EQ(same.days(), 11);
    const DayRange swapped = periodRange(kMonday.addDays(5), kMonday);
    EXPECT_EQ(swapped.first, kMonday);
    EXPECT_EQ(swapped.days(), 6);
    EXPECT_FALSE(swapped.capped);
}

TEST(GanttRange, WrongYearIsCappedAtTenYears)
{
    // A year typo is capped at kMaxDays from the first date rather than building a huge range.
    // dataRange caps the same way.
    const DayRange typo = periodRange(kMonday, QDate(9026, 3, 2));
    EXPECT_TRUE(typo.capped);
    EXPECT_EQ(typo.days(), DayRange::kMaxDays);
    EXPECT_EQ(typo.first, kMonday);
    const DayRange data = dataRange(serialFromDate(QDate(1026, 1, 1)), at(kMonday, 0));
    EXPECT_TRUE(data.capped);
    EXPECT_EQ(data.days(), DayRange::kMaxDays);
}

TEST(GanttRange, DataRangeHasADayEitherSide)
{
    // From Monday 9:00 to Thursday 17:00, the range runs Sunday to Friday. Monday is therefore
    // column 1, and a day past the last gives -1.
    const DayRange r = dataRange(at(kMonday, 9), at(kMonday.addDays(3), 17));
    EXPECT_EQ(r.first, kMonday.addDays(-1));
    EXPECT_EQ(r.last, kMonday.addDays(4));
    EXPECT_EQ(r.dayIndex(at(kMonday, 23)), 1);
    EXPECT_EQ(r.dayIndex(at(kMonday.addDays(5), 0)), -1);
}

TEST(GanttBar, PlacesClampsAndBandsBars)
{
    // Expected from, to and done are day columns from the range start. Hours become fractions of a
    // column, and ends are clamped to 0 and to 22:00 of the last day. done is scaled by percent
    // and limited to the bar, so 200 % gives the bar's end.
    const DayRange r = periodRange(kMonday, kMonday.addDays(9)); // 10 days
    struct Case
    {
        const char *what;
        double start, finish, percent;
        double from, to, done;
    } cases[] = {
        {"8:00 to 16:00 covers the middle third", at(kMonday.addDays(2), 8),
         at(kMonday.addDays(2), 16), 0, 2 + 1 / 3.0, 2 + 2 / 3.0, 2 + 1 / 3.0},
        {"a start before the range begins in the first column", at(kMonday.addDays(-4), 0),
         at(kMonday.addDays(1), 12), 0, 0, 1.5, 0},
        {"an end after the range stops at 22:00 of the last day", at(kMonday.addDays(8), 6),
         at(kMonday.addDays(30), 6), 0, 8.25, 9 + 22 / 24.0, 8.25},
        {"clamped at both ends", at(kMonday.addDays(-1), 0), at(kMonday.addDays(11), 0), 50, 0,
         9 + 22 / 24.0, (9 + 22 / 24.0) / 2},
        {"40 % done", at(kMonday, 0), at(kMonday.addDays(5), 0), 40, 0, 5, 2},
        {"minutes are ignored", at(kMonday, 8) + 45 / 1440.0, at(kMonday, 9), 0, 8 / 24.0, 9 / 24.0,
         8 / 24.0},
        {"reversed dates are ordered", at(kMonday, 16), at(kMonday, 8), 200, 1 / 3.0, 2 / 3.0,
         2 / 3.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const GanttBar bar = ganttBar(c.start, c.finish, c.percent, r);
        ASSERT_TRUE(bar.visible);
        EXPECT_NEAR(bar.from, c.from, 1e-9);
        EXPECT_NEAR(bar.to, c.to, 1e-9);
        EXPECT_NEAR(bar.done, c.done, 1e-9);
    }
    // Bars wholly after or wholly before the range are invisible.
    EXPECT_FALSE(ganttBar(at(kMonday.addDays(12), 0), at(kMonday.addDays(13), 0), 0, r).visible);
    EXPECT_FALSE(ganttBar(at(kMonday.addDays(-5), 0), at(kMonday.addDays(-2), 0), 0, r).visible);
}

TEST(GanttLinks, FinishToStartGoesStraightWhenThereIsRoom)
{
    using A = LinkSegment::Arrow;
    // The bars are given as visible, from, to and done, with the predecessor on row 0.
    const GanttBar pred{true, 1, 3, 1}, succ{true, 5.5, 7, 5.5};
    const QVector<LinkSegment> down = routeLink(1, 0, pred, 2, succ);
    ASSERT_EQ(down.size(), 2);
    EXPECT_EQ(down[0], (LinkSegment{true, 0.5, 3, 5.5, A::None}));
    // The line leaves the predecessor's end mid-row and drops at the successor's start to 2.25, a
    // quarter into row 2.
    EXPECT_EQ(down[1], (LinkSegment{false, 5.5, 0.5, 2.25, A::Down}));
    // A successor above: up from its lower part, arrow at the top.
    const QVector<LinkSegment> up = routeLink(1, 3, pred, 1, succ);
    ASSERT_EQ(up.size(), 2);
    // Going up, the line stops at 1.75, three quarters into row 1.
    EXPECT_EQ(up[1], (LinkSegment{false, 5.5, 1.75, 3.5, A::Up}));
}

TEST(GanttLinks, FinishToStartOnTheSameDayDetoursAroundThePredecessorRow)
{
    using A = LinkSegment::Arrow;
    // The successor starts at 00:00 of the day the predecessor ends (3.5): its target is nudged
    // to 3.2, left of the predecessor's end, so the line leaves right and comes back below.
    const GanttBar pred{true, 1, 3.5, 1}, succ{true, 3, 6, 3};
    // The detour runs at 0.95, just above the predecessor row's bottom edge.
    const QVector<LinkSegment> route = routeLink(1, 0, pred, 1, succ);
    const QVector<LinkSegment> expected = {
        {true, 0.5, 3.5, 4.0, A::None},
        {false, 4.0, 0.5, 0.95, A::None},
        {true, 0.95, 3.2, 4.0, A::None},
        {false, 3.2, 0.95, 1.25, A::Down},
    };
    EXPECT_EQ(route, expected);
    // Above: along the top edge instead.
    const QVector<LinkSegment> above = routeLink(1, 2, pred, 0, succ);
    ASSERT_EQ(above.size(), 4);
    // For a successor above, the detour runs at 2.05, just below the top edge of the predecessor
    // row (row 2).
    EXPECT_DOUBLE_EQ(above[2].at, 2.05);
    EXPECT_EQ(above[3], (LinkSegment{false, 3.2, 0.75, 2.05, A::Up}));
}

TEST(GanttLinks, TheOtherTypes)
{
    using A = LinkSegment::Arrow;
    const GanttBar early{true, 1, 2, 1}, late{true, 4.5, 6.5, 4.5};
    // Start to start, successor later: out left, down to the middle, right into its start.
    const QVector<LinkSegment> ss = routeLink(2, 0, early, 1, late);
    ASSERT_EQ(ss.size(), 3);
    EXPECT_EQ(ss[2], (LinkSegment{true, 1.5, 0.5, 4.5, A::Right}));
    // Finish to finish targets the successor's end.
    const QVector<LinkSegment> ff = routeLink(3, 0, early, 1, late);
    // Type 3, finish to finish, drops onto the successor's end at 6.5.
    ASSERT_EQ(ff.size(), 2);
    EXPECT_EQ(ff[1], (LinkSegment{false, 6.5, 0.5, 1.25, A::Down}));
    // Start to finish with the successor's end before the predecessor's start: straight left.
    const QVector<LinkSegment> sf = routeLink(4, 0, late, 1, early);
    ASSERT_EQ(sf.size(), 2);
    EXPECT_EQ(sf[0],
              (LinkSegment{true, 0.5, 2.2, 4.5, A::None})); // its end, nudged off the grid line
    // Otherwise around the predecessor row from half a day before its start.
    const QVector<LinkSegment> sfAround = routeLink(4, 0, early, 1, late);
    ASSERT_EQ(sfAround.size(), 4);
    EXPECT_EQ(sfAround[0], (LinkSegment{true, 0.5, 0.5, 1, A::None}));
    EXPECT_EQ(sfAround[3], (LinkSegment{false, 6.5, 0.95, 1.25, A::Down}));
    // An unknown type 5 or an invisible bar gives no route.
    EXPECT_TRUE(routeLink(5, 0, early, 1, late).isEmpty());
    EXPECT_TRUE(routeLink(1, 0, early, 1, GanttBar{}).isEmpty()); // an uncharted end
}

TEST(GanttNames, ProjectNamesIndentByTheirFullName)
{
    // The short name gets one colon for each colon in the full name, so "Build:House:Roof" gets
    // two.
    EXPECT_EQ(ganttProjectName("Roof", "Build:House:Roof"), "::Roof");
    EXPECT_EQ(ganttProjectName("Build", "Build"), "Build");
}
