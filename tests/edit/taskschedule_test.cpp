/*
 * Tests the scheduling helpers: lag text parsing and stepping, scheduleTask's placement of a task
 * span by predecessor link type, wholeDays rounding, and closesCycle's walk over a predecessor
 * graph supplied by a fetch callback. With the database fixture it also checks the fetch that
 * reads stored links, and the planning and applying of parent project dates. Table-driven cases
 * use SCOPED_TRACE so a failure names its case.
 */
#include "core/conversions.h"
#include "core/lag.h"
#include "edit/taskschedule.h"
#include "editorsession.h"

#include <QDateTime>

using namespace velmora;

namespace {

double at(int day, int hour, int minute = 0)
{
    return serialFromDateTime(QDateTime(QDate(2024, 3, day), QTime(hour, minute)));
}

} // namespace

// The cases show the reading rules: units d, h and m in either case; a bare number means days;
// surrounding spaces are ignored; unreadable text is 0; "2w" reads as 2 days.
TEST(Lag, OneReadingForEveryText)
{
    struct Case
    {
        const char *text;
        long minutes;
    };
    const Case cases[] = {
        {"2d", 2 * 1440}, {"2D", 2 * 1440}, {"4h", 240},       {"30m", 30},    {"-1d", -1440},
        {"5", 5 * 1440},  {"0d", 0},        {"", 0},           {"  3h ", 180}, {"xd", 0},
        {"2w", 2 * 1440}, {"d", 0},         {"12", 12 * 1440},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseLag(c.text).minutes(), c.minutes);
    }
    // A step is added in the lag's own unit; unreadable text starts from zero days, so "abc" plus
    // 1 gives "1d".
    EXPECT_EQ(stepLag("2d", 1), "3d");
    EXPECT_EQ(stepLag("30m", -5), "25m");
    EXPECT_EQ(stepLag("5", 1), "6d"); // a bare number is days, and keeps being so
    EXPECT_EQ(stepLag("abc", 1), "1d");
}

// Each link is {predecessor start, predecessor finish, type, lag}, with types 1 FS, 2 SS, 3 FF and
// 4 SF as the case names show. Finish rules fix the finish and subtract the span: for FF -30m, 10
// March 17:00 minus 30 minutes is 16:30. The latest start wins: 6 March 17:00, 7 March 08:00 plus
// 1h, and 5 March 17:00 plus 1d give 7 March 09:00. A finish rule counts only when it lands later
// than start plus span. The typed start is no lower bound, and type 7 leaves it unchanged.
TEST(TaskSchedule, HonoursEveryLinkTypeAndKeepsTheSpan)
{
    const Span task{at(1, 8), at(3, 12, 30)}; // 2 days 4.5 hours
    const double span = task.finish - task.start;
    struct Case
    {
        const char *name;
        QVector<PredecessorLink> links;
        double start;
    };
    const Case cases[] = {
        {"FS 2d from day D 17:00", {{at(4, 8), at(10, 17), 1, parseLag("2d")}}, at(12, 17)},
        {"FS 0d", {{at(4, 8), at(10, 17), 1, {}}}, at(10, 17)},
        {"SS 4h", {{at(4, 8), at(10, 17), 2, parseLag("4h")}}, at(4, 12)},
        {"FF -30m: the finish is pinned",
         {{at(4, 8), at(10, 17), 3, parseLag("-30m")}},
         at(10, 16, 30) - span},
        {"SF 1d", {{at(4, 8), at(10, 17), 4, parseLag("1d")}}, at(5, 8) - span},
        {"an earlier predecessor pulls the task back", {{at(1, 1), at(1, 2), 1, {}}}, at(1, 2)},
        {"several start rules: the latest wins",
         {{at(4, 8), at(6, 17), 1, {}},
          {at(7, 8), at(9, 17), 2, parseLag("1h")},
          {at(2, 8), at(5, 17), 1, parseLag("1d")}},
         at(7, 9)},
        {"several finish rules: the latest wins",
         {{at(4, 8), at(6, 17), 3, {}}, {at(7, 8), at(20, 17), 3, {}}},
         at(20, 17) - span},
        {"a finish rule that the start rule passes loses",
         {{at(4, 8), at(10, 17), 1, {}}, {at(4, 8), at(11, 0), 3, {}}},
         at(10, 17)},
        {"a finish rule beyond start + span wins",
         {{at(4, 8), at(10, 17), 1, {}}, {at(4, 8), at(20, 0), 3, {}}},
         at(20, 0) - span},
        {"unknown link types do not count", {{at(4, 8), at(10, 17), 7, {}}}, task.start},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Span got = scheduleTask(task, c.links);
        EXPECT_NEAR(got.start, c.start, 1e-6);
        EXPECT_NEAR(got.finish - got.start, span, 1e-6);
    }
}

// Days are rounded half to even: 12 hours is 0.5 and gives 0, 1 day 12 hours gives 2, and 2 days
// 13 hours gives 3.
TEST(TaskSchedule, WholeDaysRoundHalvesToEven)
{
    EXPECT_EQ(wholeDays(at(1, 8), at(3, 8)), 2);
    EXPECT_EQ(wholeDays(at(1, 8), at(3, 8, 15)), 2); // a 15-minute step keeps the days
    EXPECT_EQ(wholeDays(at(1, 8), at(3, 21)), 3);
    EXPECT_EQ(wholeDays(at(1, 0), at(1, 12)), 0);
    EXPECT_EQ(wholeDays(at(1, 0), at(2, 12)), 2);
}

TEST(TaskSchedule, CycleWalkOverAGraph)
{
    // 2 follows 1, 3 follows 2, 5 follows 4; 6 and 7 follow each other (stored damage).
    const QHash<long, QVector<long>> stored = {{2, {1}}, {3, {2}}, {5, {4}}, {6, {7}}, {7, {6}}};
    int fetches = 0;
    // The fetch receives a batch of tasks and returns one (task, predecessor) pair for each stored
    // link.
    const PredecessorFetch fetch = [&](const QVector<long> &tasks) {
        ++fetches;
        QVector<QPair<long, long>> edges;
        for (long t : tasks)
            for (long p : stored.value(t))
                edges.append({t, p});
        return Result<QVector<QPair<long, long>>>(edges);
    };
    struct Case
    {
        const char *name;
        long task;
        long candidate;
        QHash<long, QVector<long>> unsaved;
        bool cycle;
    };
    // closesCycle asks whether making the candidate a predecessor of the task closes a loop, by
    // walking back from the candidate: 3 leads to 2 and then 1, so with task 1 it is a cycle. The
    // 6–7 loop stops at the key already seen and gives false. Unsaved links are followed as well:
    // 1 to 5 to 4.
    const Case cases[] = {
        {"the task itself", 4, 4, {}, true},
        {"directly back", 2, 3, {}, true},
        {"through a chain", 1, 3, {}, true},
        {"forward is fine", 3, 1, {}, false},
        {"another branch", 1, 5, {}, false},
        {"a stored loop elsewhere ends the walk", 1, 6, {}, false},
        {"through a link typed in another editor", 4, 1, {{1, {5}}}, true},
        {"a new task has no links to it", 0, 3, {}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto got = closesCycle(c.task, c.candidate, fetch, c.unsaved);
        ASSERT_TRUE(got.ok());
        EXPECT_EQ(*got, c.cycle);
    }
    // A fetch failure ends the walk and its text is returned unchanged.
    const PredecessorFetch failing = [](const QVector<long> &) {
        return Result<QVector<QPair<long, long>>>::failure("disk gone");
    };
    auto failed = closesCycle(1, 3, failing);
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error(), "disk gone");
}

class TaskScheduleDb : public test::EditorSession
{};

TEST_F(TaskScheduleDb, CycleCheckReadsTheStoredLinks)
{
    // Stored links: 2 follows 1 and 3 follows 2, so 3 before 1 closes a cycle, while 3 before 4
    // does not.
    run("INSERT INTO Task (PKey, TskName) VALUES (1,'a'),(2,'b'),(3,'c'),(4,'d');"
        "INSERT INTO Predecessor (TaskKey, PredTask, PredType, Lag) VALUES (2,1,1,'0d'),"
        "(3,2,1,'0d');");
    auto cycle = closesCycle(1, 3, fetchStoredPredecessors);
    ASSERT_TRUE(cycle.ok()) << cycle.error().toStdString();
    EXPECT_TRUE(*cycle);
    cycle = closesCycle(4, 3, fetchStoredPredecessors);
    ASSERT_TRUE(cycle.ok());
    EXPECT_FALSE(*cycle);
}

TEST_F(TaskScheduleDb, ParentDatesAskedPerAncestorAndApplied)
{
    // C under B under A; the walk from C goes C, B, A.
    run("INSERT INTO Project (PKey, ProjectName, PrFullname, Parent, StartDate, DeliveryDate) "
        "VALUES (1,'A','A',0,45000,45020),(2,'B','A:B',1,45005,45015),"
        "(3,'C','A:B:C',2,45006,45010);");
    // The task runs 45001 .. 45017: C and B are asked both questions, A (45000 .. 45020) none.
    m_prompter.answer(false); // C start: no
    m_prompter.answer(true);  // C end: yes
    m_prompter.answer(true);  // B start: yes
    m_prompter.answer(false); // B end: no
    auto plan = planParentDates(3, 45001, 45017, " task ", readProjectDates, askParentDateQuestion);
    ASSERT_TRUE(plan.ok()) << plan.error().toStdString();
    const QStringList asked = m_prompter.texts();
    ASSERT_EQ(asked.size(), 4);
    EXPECT_EQ(asked[0], "The parent project A:B:C begin later then this task . Do you want to "
                        "change Start Date of the Parent Project?");
    EXPECT_EQ(asked[1], "The parent project A:B:C finish earlier then this task . Do you want to "
                        "change End Date of the Parent Project?");
    EXPECT_TRUE(asked[2].startsWith("The parent project A:B begin"));
    EXPECT_TRUE(asked[3].startsWith("The parent project A:B finish"));
    EXPECT_EQ(m_prompter.shown()[0].title, "Save or not ");
    // The question dialog defaults to no.
    EXPECT_FALSE(m_prompter.shown()[0].defaultYes);
    EXPECT_EQ(m_prompter.unexpectedQuestions(), 0);

    ASSERT_TRUE(applyParentDates(*plan).ok());
    const auto dates =
        rows("select PKey, StartDate + 0, DeliveryDate + 0 from Project order by PKey");
    EXPECT_DOUBLE_EQ(dates[0][1].toDouble(), 45000); // A untouched
    EXPECT_DOUBLE_EQ(dates[0][2].toDouble(), 45020);
    EXPECT_DOUBLE_EQ(dates[1][1].toDouble(), 45001); // B start moved back
    EXPECT_DOUBLE_EQ(dates[1][2].toDouble(), 45015);
    EXPECT_DOUBLE_EQ(dates[2][1].toDouble(), 45006); // C end moved on
    EXPECT_DOUBLE_EQ(dates[2][2].toDouble(), 45017);
}

TEST_F(TaskScheduleDb, ParentWalkStopsAtAKeySeenBefore)
{
    // Damaged data: 1 and 2 are each other's parent.
    run("INSERT INTO Project (PKey, ProjectName, PrFullname, Parent, StartDate, DeliveryDate) "
        "VALUES (1,'A','A',2,45000,45001),(2,'B','B',1,45000,45001);");
    // Each project is the other's parent; the walk stops when it reaches a key it has already
    // seen, and answering yes to every question gives two plan entries.
    auto plan = planParentDates(1, 44990, 45000.5, " task ", readProjectDates,
                                [](const QString &) { return true; });
    ASSERT_TRUE(plan.ok());
    EXPECT_EQ(plan->size(), 2);
    auto none =
        planParentDates(0, 1, 2, " task ", readProjectDates, [](const QString &) { return true; });
    ASSERT_TRUE(none.ok());
    EXPECT_TRUE(none->isEmpty());
}
