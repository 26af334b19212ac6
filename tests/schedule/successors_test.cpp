/*
 * Checks successor-date planning. planSuccessorDates takes the changed task, each task's start and
 * finish serials, and the links. It returns only the successors whose dates must move, in
 * dependency order, or an error on a cycle. RecomputeSuccessorDates does the same against the
 * database: it needs the TaskEdit right, stamps moved rows with the current user key, and writes
 * either the whole chain or nothing.
 */
#include "core/conversions.h"
#include "schedule/successors.h"
#include "tests/browse/browsefixture.h"

#include <gtest/gtest.h>

using namespace velmora;

namespace {

// Builds a link from predecessor to successor with a rule type and a lag text. The tests use type
// 1 for finish to start and 2 for start to start. Type 3 puts the successor's finish after the
// predecessor's finish, and type 4 puts it after the predecessor's start.
DateLink link(long pred, long succ, int type, const char *lag)
{
    return {pred, succ, type, parseLag(QString::fromLatin1(lag))};
}

} // namespace

TEST(SuccessorPlan, MovesAWholeChainInDependencyOrder)
{
    // 1 -> 2 -> 3 finish to start, 1 -> 3 start to start: 3 takes the later of its two starts.
    const QHash<long, TaskDates> tasks = {
        {1, {100, 105}}, {2, {101, 103}}, {3, {102, 102.5}}, {9, {50, 60}}};
    // The links are listed out of dependency order, and 9 -> 1 leads into the changed task, so
    // task 9 must stay out of the plan. Trace: task 2 starts at 105 + 1d = 106 and keeps its 2
    // days, ending at 108. Task 3 takes the later of 108 (after 2) and 100 + 12h = 100.5, so it
    // starts at 108 and keeps its half day.
    const QVector<DateLink> links = {link(2, 3, 1, "0"), link(1, 2, 1, "1d"), link(1, 3, 2, "12h"),
                                     link(9, 1, 1, "0")};
    auto plan = planSuccessorDates(1, tasks, links);
    ASSERT_TRUE(plan.ok()) << plan.error().toStdString();
    ASSERT_EQ(plan.value().size(), 2);
    EXPECT_EQ(plan.value()[0].task, 2);
    EXPECT_EQ(plan.value()[0].to, (TaskDates{106, 108}));
    EXPECT_EQ(plan.value()[1].task, 3);
    EXPECT_EQ(plan.value()[1].to, (TaskDates{108, 108.5}));
}

TEST(SuccessorPlan, FinishRulesAndLagUnits)
{
    const QHash<long, TaskDates> tasks = {{1, {10, 12}}, {2, {0, 1}}, {3, {0, 2}}};
    // The lag 30m is 30/1440 of a day. Task 2 keeps its one-day length, so its finish lands at 12
    // plus the lag and its start one day earlier.
    auto ff = planSuccessorDates(1, tasks, {link(1, 2, 3, "30m")});
    ASSERT_TRUE(ff.ok());
    EXPECT_NEAR(ff.value()[0].to.finish, 12 + 30 / 1440.0, 1e-9);
    EXPECT_NEAR(ff.value()[0].to.start, 11 + 30 / 1440.0, 1e-9);
    // A bare lag counts days. Task 3's finish becomes 10 + 2 = 12, and its two-day length puts its
    // start at 10, which happens to equal task 1's dates.
    auto sf = planSuccessorDates(1, tasks, {link(1, 3, 4, "2")});
    ASSERT_TRUE(sf.ok());
    EXPECT_EQ(sf.value()[0].to, (TaskDates{10, 12}));
    // A task already where its links put it is not listed.
    auto still = planSuccessorDates(1, {{1, {10, 12}}, {2, {12, 13}}}, {link(1, 2, 1, "0d")});
    ASSERT_TRUE(still.ok());
    EXPECT_TRUE(still.value().isEmpty());
}

TEST(SuccessorPlan, RefusesCycles)
{
    const QHash<long, TaskDates> tasks = {{1, {0, 1}}, {2, {0, 1}}, {3, {0, 1}}, {4, {0, 1}}};
    EXPECT_FALSE(
        planSuccessorDates(1, tasks, {link(1, 2, 1, "0"), link(2, 3, 1, "0"), link(3, 1, 1, "0")})
            .ok());
    // A cycle further down, not through the changed task.
    EXPECT_FALSE(
        planSuccessorDates(1, tasks, {link(1, 2, 1, "0"), link(2, 3, 1, "0"), link(3, 2, 1, "0")})
            .ok());
}

TEST(SuccessorDates, WritesTheChainWithStampsOrNothing)
{
    test::BrowseDb db;
    const QDate day(2026, 3, 2);
    const double base = serialFromDate(day);
    auto task = [&](double from, double to) {
        return db.run(QStringLiteral("insert into Task (TskName, StartDate, DeliveryDate) values "
                                     "('t', %1, %2)")
                          .arg(base + from, 0, 'f', 6)
                          .arg(base + to, 0, 'f', 6));
    };
    // Times are day offsets from base. Task a ends at day 3, b lasts one day and c half a day,
    // linked a -> b with no lag and b -> c with a day's lag.
    const long a = task(0, 3), b = task(1, 2), c = task(1, 1.5);
    db.run(QStringLiteral("insert into Predecessor (PredTask, TaskKey, PredType, Lag) values "
                          "(%1, %2, 1, '0'), (%2, %3, 1, '1d')")
               .arg(a)
               .arg(b)
               .arg(c));
    // Reports hours after base, rounded, so a start at day 1 reads 24.
    auto startOf = [&](long key) {
        return db.scalar(QStringLiteral("select round((StartDate - %1) * 24) from Task where "
                                        "PKey=%2")
                             .arg(base, 0, 'f', 6)
                             .arg(key));
    };

    // Without the right nothing moves.
    test::BrowseDb::loginWith({Right::TaskNew});
    EXPECT_FALSE(RecomputeSuccessorDates(a).ok());
    EXPECT_EQ(startOf(c), 24);

    test::BrowseDb::loginWith({Right::TaskEdit});
    Session::current().CurrentUserKey = 7;
    // Both b and c move, and each moved row gets user key 7 in UserRecord, which is counted below.
    auto moved = RecomputeSuccessorDates(a);
    ASSERT_TRUE(moved.ok()) << moved.error().toStdString();
    EXPECT_EQ(moved.value().size(), 2);
    EXPECT_EQ(startOf(b), 72);      // at the end of a
    EXPECT_EQ(startOf(c), 96 + 24); // b ends at day 4, plus a day
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from Task where UserRecord=7")), 2);

    // A cycle refuses and leaves every date.
    db.run(QStringLiteral("update Task set StartDate = StartDate + 5, DeliveryDate = DeliveryDate "
                          "+ 5 where PKey=%1")
               .arg(a));
    // The back link c -> a carries no Lag value. Task a was shifted five days, so any write would
    // have moved b; b still starting at 72 hours shows that nothing of the refused run was stored.
    db.run(
        QStringLiteral("insert into Predecessor (PredTask, TaskKey, PredType) values (%1, %2, 1)")
            .arg(c)
            .arg(a));
    EXPECT_FALSE(RecomputeSuccessorDates(a).ok());
    EXPECT_EQ(startOf(b), 72);
}
