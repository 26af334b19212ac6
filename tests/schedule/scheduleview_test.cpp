#include "core/conversions.h"
#include "core/inifile.h"
#include "core/programfolder.h"
#include "schedule/ganttview.h"
#include "schedule/timesheetview.h"
#include "tests/browse/browsefixture.h"

#include <gtest/gtest.h>

using namespace velmora;

namespace {

const QDate kMonday(2026, 3, 2);

QString serial(const QDate &day, int hour = 0)
{
    return QString::number(serialFromDate(day) + hour / 24.0, 'f', 6);
}

} // namespace

TEST(GanttChartData, ChartsTheNodesTasksAndTheLinksBetweenThem)
{
    test::BrowseDb db;
    auto task = [&](const char *name, int from, int to, int percent) {
        return db.run(QStringLiteral("insert into Task (TskName, StartDate, DeliveryDate, "
                                     "PercentComplete) values ('%1', %2, %3, %4)")
                          .arg(QLatin1String(name), serial(kMonday.addDays(from), 8),
                               serial(kMonday.addDays(to), 16))
                          .arg(percent));
    };
    const long design = task("Design", 0, 2, 40);
    const long build = task("Build", 3, 6, 0);
    const long paint = task("Paint", 6, 8, 0);
    const long test = task("Test", 4, 9, 0);
    const long elsewhere = task("Elsewhere", 1, 2, 0);
    auto link = [&](long pred, long succ, int type, const char *lag) {
        db.run(QStringLiteral("insert into Predecessor (PredTask, TaskKey, PredType, Lag) values "
                              "(%1, %2, %3, '%4')")
                   .arg(pred)
                   .arg(succ)
                   .arg(type)
                   .arg(QLatin1String(lag)));
    };
    link(design, build, 1, "1d");
    link(build, test, 2, "4h");
    link(build, paint, 3, "0");
    link(paint, test, 4, "2d");
    link(elsewhere, build, 1, "0"); // its predecessor is not charted
    const QString node = QStringLiteral("PKey <> %1").arg(elsewhere);

    auto data = loadGantt(false, node, ChartPeriod{});
    ASSERT_TRUE(data.ok()) << data.error().toStdString();
    EXPECT_EQ(data.value().range.first, kMonday.addDays(-1));
    EXPECT_EQ(data.value().range.last, kMonday.addDays(10));
    ASSERT_EQ(data.value().records.size(), 4);
    EXPECT_EQ(data.value().links.size(), 4);
    EXPECT_NEAR(data.value().records[0].bar.done - data.value().records[0].bar.from,
                0.4 * (2 + 8 / 24.0), 1e-9);

    // With the period shown, only the tasks that overlap it.
    ChartPeriod period{true, kMonday.addDays(7), kMonday.addDays(12)};
    auto inPeriod = loadGantt(false, node, period);
    ASSERT_TRUE(inPeriod.ok());
    ASSERT_EQ(inPeriod.value().records.size(), 2);
    EXPECT_EQ(inPeriod.value().records[0].name, "Test"); // by start
    EXPECT_EQ(inPeriod.value().records[1].name, "Paint");
    EXPECT_EQ(inPeriod.value().links.size(), 1);

    // A node without dates leaves an empty range.
    auto none = loadGantt(false, QStringLiteral("PKey < 0"), ChartPeriod{});
    ASSERT_TRUE(none.ok());
    EXPECT_FALSE(none.value().range.isValid());

    GanttChart chart(QStringLiteral("Task"));
    chart.resize(900, 260);
    QString note;
    ASSERT_TRUE(chart.rebuild(node, &note).ok());
    EXPECT_TRUE(note.isEmpty());
    chart.grid()->setCurrentRow(1);
    EXPECT_EQ(chart.currentKey(), build);
    test::savePng(&chart, QStringLiteral("gantt-tasks"));
}

TEST(GanttChartData, AMistypedYearIsCutAndSaid)
{
    test::BrowseDb db;
    db.run(QStringLiteral("insert into Task (TskName, StartDate, DeliveryDate) values ('A', %1, "
                          "%2)")
               .arg(serial(kMonday), serial(kMonday.addDays(2))));
    WriteIni(settingsFile(), QStringLiteral("ListTask"), QStringLiteral("ShowPeriod"),
             QStringLiteral("1"));
    WriteIni(settingsFile(), QStringLiteral("ListTask"), QStringLiteral("StartPeriod"),
             QStringLiteral("2026-03-01"));
    WriteIni(settingsFile(), QStringLiteral("ListTask"), QStringLiteral("FinishPeriod"),
             QStringLiteral("9026-03-01"));
    GanttChart chart(QStringLiteral("Task"));
    QString note;
    ASSERT_TRUE(chart.rebuild(QString(), &note).ok());
    EXPECT_FALSE(note.isEmpty());
    EXPECT_EQ(chart.grid()->range().days(), DayRange::kMaxDays);
    EXPECT_EQ(chart.grid()->rowCount(), 1);
}

TEST(TimeSheetData, PersonSheetReadsOnlyJobsInsideThePeriod)
{
    test::BrowseDb db;
    const long ann =
        db.run(QStringLiteral("insert into Person (FirstName, LastName) values ('Ann', 'Lee')"));
    const long walls = db.run(QStringLiteral("insert into Task (TskName) values ('Walls')"));
    auto job = [&](int from, int to, double est) {
        db.run(QStringLiteral("insert into PersonJob (PersonKey, TaskKey, DateFrom, DateTo, "
                              "EstJobHours) values (%1, %2, %3, %4, %5)")
                   .arg(ann)
                   .arg(walls)
                   .arg(serial(kMonday.addDays(from)), serial(kMonday.addDays(to)))
                   .arg(est));
    };
    job(0, 0, 6);
    job(0, 0, 6);
    job(-3, 1, 10); // starts before the period
    ChartPeriod period{true, kMonday, kMonday.addDays(6)};
    auto sheet = loadTimeSheet(QStringLiteral("Person"), QString(), period, kMonday);
    ASSERT_TRUE(sheet.ok()) << sheet.error().toStdString();
    ASSERT_EQ(sheet.value().rows.size(), 2);
    EXPECT_DOUBLE_EQ(sheet.value().rows[1].cell(0).estimate, 12);
    EXPECT_DOUBLE_EQ(sheet.value().rows[1].cell(1).estimate, 0);
    auto all = loadTimeSheet(QStringLiteral("Person"), QString(), ChartPeriod{}, kMonday);
    ASSERT_TRUE(all.ok());
    EXPECT_EQ(all.value().range.first, kMonday.addDays(-4));

    TimeSheetChart chart(QStringLiteral("Person"));
    chart.resize(900, 200);
    ASSERT_TRUE(chart.rebuild(QString(), nullptr).ok());
    EXPECT_EQ(chart.currentKey(), ann);
    test::savePng(&chart, QStringLiteral("timesheet-persons"));
}
