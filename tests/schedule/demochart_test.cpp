// The charts and sheets of the list windows on the demo database, saved as pictures to look at:
// the project and task Gantt charts (links of every kind, done bands, weekends) and the person,
// material and account time sheets around today.

#include "bench/databasegenerator.h"
#include "browse/categorytree.h"
#include "browse/categorytreeview.h"
#include "browse/listwindow.h"
#include "core/conversions.h"
#include "core/dataaccess.h"
#include "core/database.h"
#include "core/session.h"
#include "schedule/ganttview.h"
#include "schedule/timesheetview.h"
#include "tests/support/scriptedprompter.h"
#include "tests/support/testsupport.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPushButton>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <cmath>

using namespace velmora;

namespace {

class DemoCharts : public ::testing::Test
{
protected:
    // The demo database with its dates around `today`.
    void makeDemo(const QDate &today)
    {
        m_path = m_home.file(QStringLiteral("plandb.mdb"));
        GeneratorOptions options;
        options.demo = true;
        options.today = serialFromDate(today);
        auto made = generateDatabase(m_path, options);
        ASSERT_TRUE(made.ok()) << made.error().toStdString();
        Session &s = Session::current();
        s.reset();
        s.LoggedOn = true;
        s.CurrentUserKey = 1;
        s.CurrentUserStatus = 0;
        s.rights.grantAll();
        s.ConnectString =
            BuildConnectionString(QStringLiteral("1"), m_path, QString(), QString(), QString());
        installListCharts();
    }
    void TearDown() override
    {
        Session::current().reset();
        if (!m_path.isEmpty()) Database::close(m_path);
    }

    // The list of a kind on the node numbered `number` of tree mode `mode`, its chart shown.
    std::unique_ptr<ListWindow> chartOf(const char *kind, int mode, long number)
    {
        auto w = std::make_unique<ListWindow>(ListWindow::Form::Mdi);
        w->pbRegim = QString::fromLatin1(kind);
        w->resize(1400, 640);
        w->load();
        w->show();
        w->chooseMode(mode);
        QString node;
        for (const QString &key : w->tree()->keys())
            if (!isHeadingKey(key) && nodeNumber(key) == number) node = key;
        // A node under a heading that was not opened yet is reloaded by its key alone.
        if (node.isEmpty()) node = QStringLiteral("gr%1").arg(number);
        w->tree()->selectNode(node);
        w->ReloadNode(node);
        EXPECT_TRUE(w->chartButton());
        if (w->chartButton()) w->chartButton()->click();
        QApplication::processEvents();
        return w;
    }

    test::TempHome m_home;
    test::ScriptedPrompter m_prompter;
    QString m_path;
};

} // namespace

TEST_F(DemoCharts, GanttChartsOfProjectsAndTasks)
{
    makeDemo(QDate::currentDate());
    ASSERT_FALSE(HasFatalFailure());
    {
        auto db = Database::open(m_path);
        ASSERT_TRUE(db.ok());
        ASSERT_TRUE(db.value()
                        ->executeScript(QStringLiteral(
                            "update Task set PercentComplete = case PKey % 3 when 0 then 40 "
                            "when 1 then 75 else 0 end where PKey in (select PKey from Task "
                            "where Project = 4 order by StartDate limit 3)"))
                        .ok());
    }
    auto projects = chartOf("Project", kModeCategories, 0);
    auto *projectChart = qobject_cast<GanttChart *>(projects->chart());
    ASSERT_TRUE(projectChart);
    EXPECT_GT(projectChart->grid()->rowCount(), 0);
    test::savePng(projects.get(), QStringLiteral("demo-gantt-projects"));

    auto tasks = chartOf("Task", kModeProjects, 4); // Foundations: links of every kind
    auto *taskChart = qobject_cast<GanttChart *>(tasks->chart());
    ASSERT_TRUE(taskChart);
    const GanttData &data = taskChart->grid()->data();
    QSet<int> types;
    for (const GanttLink &l : data.links)
        types.insert(l.type);
    EXPECT_EQ(types, QSet<int>({1, 2, 3, 4})) << "the demo links tasks in every way";
    // The bands over the bars: the demo's tasks are all done, three are set under way.
    int bands = 0;
    for (const GanttRecord &r : data.records)
        bands += r.percent == 40 || r.percent == 75 || r.percent == 0;
    EXPECT_EQ(bands, 3);
    test::savePng(tasks.get(), QStringLiteral("demo-gantt-tasks"));
    EXPECT_TRUE(m_prompter.texts().isEmpty()) << m_prompter.texts().join('|').toStdString();
}

TEST_F(DemoCharts, TimeSheetsOfPersonsMaterialsAndAccounts)
{
    // Around the real today: the sheets mark it and project stock and balances from it.
    makeDemo(QDate::currentDate());
    ASSERT_FALSE(HasFatalFailure());
    struct Node
    {
        const char *kind;
        long category;
    };
    for (const Node &n : {Node{"Person", 2}, Node{"Material", 6}, Node{"Account", 1}}) {
        const char *kind = n.kind;
        SCOPED_TRACE(kind);
        auto list = chartOf(kind, kModeCategories, n.category);
        auto *sheet = qobject_cast<TimeSheetChart *>(list->chart());
        ASSERT_TRUE(sheet);
        EXPECT_GT(sheet->grid()->rowCount(), 0);
        // Every figure fits its column: the widest balance or stock in bold.
        double widest = 0;
        for (const SheetRow &r : sheet->grid()->data().rows)
            widest = std::max(widest, std::abs(r.current));
        QFont bold = sheet->grid()->font();
        bold.setBold(true);
        EXPECT_GE(sheet->grid()->dayColumnWidth(),
                  QFontMetrics(bold).horizontalAdvance(QString::number(widest, 'f', 1)));
        test::savePng(list.get(), QStringLiteral("demo-timesheet-%1").arg(kind).toLower());
    }
    EXPECT_TRUE(m_prompter.texts().isEmpty()) << m_prompter.texts().join('|').toStdString();
}
