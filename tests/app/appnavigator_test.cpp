/*
 * Tests, with gtest, how the main window and its navigator work together. Lists open as MDI
 * subwindows and light the toolbar button of the list in front, and New buttons follow the rights
 * of the latest login. Editor requests reuse an editor that is already open, or prompt when a kind
 * has no editor. Saving a task moves its successor chain and refreshes the Gantt chart. Each test
 * builds a BrowseDb fixture and a ScriptedPrompter, then a MainWindow with an AppNavigator, and
 * reads messages back from the prompter.
 */
#include "app/appnavigator.h"
#include "app/mainwindow.h"
#include "browse/listmodel.h"
#include "browse/listwindow.h"
#include "core/conversions.h"
#include "core/session.h"
#include "edit/taskeditor.h"
#include "schedule/ganttview.h"
#include "schedule/timesheetview.h"
#include "shell/navigator.h"
#include "shell/winunits.h"
#include "tests/browse/browsefixture.h"
#include "tests/support/scriptedprompter.h"

#include <QApplication>
#include <QDateEdit>
#include <QImage>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace velmora;

namespace {

// The share of a toolbar button's pixels painted in the colour that marks the list in front.
double litShare(QToolButton *button)
{
    // A missing button gives -1, so it can be told apart from a button that has no lit pixels.
    if (!button) return -1;
    // Pending repaints from a change of active subwindow must be handled before the grab, or the
    // image shows the old state.
    QApplication::processEvents();
    const QImage image = button->grab().toImage();
    // Only pixels that match this colour exactly are counted.
    const QRgb lit = colorFromWinRgb(14810821).rgb();
    qsizetype count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == lit) ++count;
    // A null image gives 0 instead of dividing by zero; for example, a 30 by 20 button with 300
    // matching pixels gives 300 / 600 = 0.5.
    return image.isNull() ? 0 : double(count) / (image.width() * image.height());
}

// Returns the first column of the first row as a double, or -1 when preparing fails or the query
// yields no row.
double scalarDouble(test::BrowseDb &fx, const QString &sql)
{
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(fx.db().handle(), sql.toUtf8().constData(), -1, &stmt, nullptr);
    double v = -1;
    if (stmt && sqlite3_step(stmt) == SQLITE_ROW) v = sqlite3_column_double(stmt, 0);
    sqlite3_finalize(stmt);
    return v;
}

} // namespace

TEST(AppNavigator, ListsOpenInTheMainWindowAndLightTheirButton)
{
    // The fixture and prompter are declared before the window, so they are destroyed after it, and
    // the window and its lists go down first.
    test::BrowseDb fx;
    test::ScriptedPrompter prompter;
    fx.run("insert into Task (TskName) values ('Pour')");
    MainWindow::Hooks hooks;
    // The window calls this hook to build a list; the mode goes into pbRegim before the list
    // loads.
    hooks.createList = [](const QString &mode) -> QWidget * {
        auto *list = new ListWindow(ListWindow::Form::Mdi);
        list->pbRegim = mode;
        list->load();
        return list;
    };
    MainWindow main(std::move(hooks));
    // Building the navigator makes it the current one, which the next line checks.
    auto *navigator = new AppNavigator(&main);
    EXPECT_EQ(&Navigator::current(), navigator);
    main.resize(1000, 640);
    main.show();

    Navigator::current().openList("Task");
    ListWindow *tasks = ListWindow::listOf("Task");
    ASSERT_NE(tasks, nullptr);
    auto *taskFrame = qobject_cast<QMdiSubWindow *>(tasks->parentWidget());
    ASSERT_NE(taskFrame, nullptr) << "the list opens inside the main window";
    EXPECT_TRUE(main.mdiArea()->subWindowList().contains(taskFrame));
    EXPECT_TRUE(tasks->isVisible());
    EXPECT_EQ(tasks->model()->recordCount(), 1);
    // A button counts as lit above 30 percent of its pixels and as unlit below 1 percent.
    EXPECT_GT(litShare(main.button("cmdTask")), 0.3);
    EXPECT_LT(litShare(main.button("cmdPersons")), 0.01);

    // The button of the list in front is the one lit.
    Navigator::current().openList("Person");
    EXPECT_GT(litShare(main.button("cmdPersons")), 0.3);
    EXPECT_LT(litShare(main.button("cmdTask")), 0.01);
    // Activating the subwindow directly, without openList, must still move the light, so the light
    // follows activation.
    main.mdiArea()->setActiveSubWindow(taskFrame);
    EXPECT_GT(litShare(main.button("cmdTask")), 0.3);
    EXPECT_LT(litShare(main.button("cmdPersons")), 0.01);
    // A kind can map to a button whose name differs from the kind.
    EXPECT_EQ(AppNavigator::buttonOfKind("Account"), "cmdMoney");
    test::savePng(&main, "browse-main-window-task-list");
}

TEST(AppNavigator, ListsOfferNewByTheRightsOfWhoeverLoggedOnLast)
{
    test::BrowseDb fx;
    test::ScriptedPrompter prompter;
    long status = 0;
    MainWindow::Hooks hooks;
    // The hook reads status by reference, so each case sets it before triggering a login; 0 grants
    // every right, and any other value grants only task show, project show and project new.
    hooks.login = [&status](bool, QWidget *) {
        Session &s = Session::current();
        s.LoggedOn = true;
        s.CurrentUserKey = 1;
        s.CurrentUserStatus = status;
        s.rights.clear();
        if (status == 0)
            s.rights.grantAll();
        else
            for (Right r : {Right::TaskShow, Right::ProjectShow, Right::ProjectNew})
                s.rights.set(r, 1);
        return true;
    };
    hooks.createList = [](const QString &mode) -> QWidget * {
        auto *list = new ListWindow(ListWindow::Form::Mdi);
        list->pbRegim = mode;
        list->load();
        return list;
    };
    MainWindow main(std::move(hooks));
    new AppNavigator(&main);
    main.resize(1000, 640);
    main.show();
    main.openList("Task");
    main.openList("Project");
    ListWindow *tasks = ListWindow::listOf("Task");
    ListWindow *projects = ListWindow::listOf("Project");
    ASSERT_TRUE(tasks && projects);
    // Before the cases run, the task list offers New.
    EXPECT_FALSE(tasks->cmdNew->isHidden());

    struct Case
    {
        const char *name;
        long status;
        bool taskNew;
        bool projectNew;
    };
    // The restricted user comes first and the administrator after, so the test shows that hiding
    // New is undone too.
    const Case cases[] = {
        {"a user with New for projects only", 1, false, true},
        {"an administrator again", 0, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        status = c.status;
        // The lists stay open across the login, so these checks show that open lists update their
        // New button.
        main.usersButton(); // a new login; the lists stay open
        EXPECT_EQ(tasks->cmdNew->isHidden(), !c.taskNew);
        EXPECT_EQ(projects->cmdNew->isHidden(), !c.projectNew);
    }
}

TEST(AppNavigator, NewBringsTheOpenNewEditorForwardAndUnbuiltEditorsSaySo)
{
    test::BrowseDb fx;
    test::ScriptedPrompter prompter;
    // Empty hooks are enough, since this test opens only editors.
    MainWindow main(MainWindow::Hooks{});
    new AppNavigator(&main);
    main.resize(1000, 640);
    main.show();
    // Counts the subwindows whose widget has the given editor object name.
    const auto editorsNamed = [&main](const QString &name) {
        int n = 0;
        for (QMdiSubWindow *sub : main.mdiArea()->subWindowList())
            n += sub->widget() && sub->widget()->objectName() == name;
        return n;
    };
    // Each kind is paired with the object name of its editor form; the User form has a different
    // naming pattern.
    const std::pair<const char *, const char *> built[] = {
        {"Task", "TaskEdit"},       {"Project", "ProjectEdit"},  {"User", "frmUser"},
        {"Person", "PersonEdit"},   {"Company", "CompanyEdit"},  {"Material", "MaterialEdit"},
        {"Account", "AccountEdit"}, {"Document", "DocumentEdit"}};
    for (const auto &[kind, form] : built) {
        SCOPED_TRACE(kind);
        EditorRequest request;
        request.kind = kind;
        // The request has no key; a second identical request must not add a second editor and must
        // leave the first one in front.
        Navigator::current().openEditorFor(request);
        QMdiSubWindow *first = main.mdiArea()->activeSubWindow();
        Navigator::current().openEditorFor(request);
        EXPECT_EQ(editorsNamed(form), 1);
        EXPECT_EQ(main.mdiArea()->activeSubWindow(), first);
    }
    // No kind that has an editor may produce a prompt.
    EXPECT_TRUE(prompter.texts().isEmpty());

    for (const char *kind : {"Calendar"}) { // a kind without an editor
        SCOPED_TRACE(kind);
        prompter.clear();
        const int before = main.mdiArea()->subWindowList().size();
        // Both an empty key and a real key must return 0 and open nothing, and each prompts once,
        // which gives two texts.
        for (long key : {0L, 5L}) {
            EditorRequest request;
            request.kind = kind;
            request.key = key;
            EXPECT_EQ(Navigator::current().openEditorFor(request), 0);
        }
        EXPECT_EQ(main.mdiArea()->subWindowList().size(), before);
        ASSERT_EQ(prompter.texts().size(), 2);
        // The message uses the lower-cased kind name.
        EXPECT_EQ(prompter.texts().front(),
                  QStringLiteral("Editing of %1 records is not available in this version.")
                      .arg(QString::fromLatin1(kind).toLower()));
    }
}

TEST(AppNavigator, ATasksOkMovesTheChainAfterItAndTheChartShowsIt)
{
    test::BrowseDb fx;
    test::ScriptedPrompter prompter;
    const QDate monday(2026, 3, 2);
    const auto at = [&](int day, int hour) {
        return QString::number(serialFromDateTime(QDateTime(monday.addDays(day), QTime(hour, 0))),
                               'f', 8);
    };
    const auto task = [&](const char *name, int from, int to) {
        return fx.run(QStringLiteral("insert into Task (TskName, StartDate, DeliveryDate) values "
                                     "('%1', %2, %3)")
                          .arg(QLatin1String(name), at(from, 8), at(to, 16)));
    };
    // Days count from the Monday: Dig runs from day 0 at 8 to day 1 at 16, Pour from day 2 at 8 to
    // 16, and Cure from day 4 at 8 to day 6 at 16.
    const long dig = task("Dig", 0, 1), pour = task("Pour", 2, 2), cure = task("Cure", 4, 6);
    const long fence = task("Fence", 0, 0), wall = task("Wall", 1, 1), roof = task("Roof", 2, 2);
    // Each link has PredType 1 and a lag given as text, such as "1d".
    const auto link = [&](long pred, long succ, const char *lag) {
        fx.run(QStringLiteral("insert into Predecessor (PredTask, TaskKey, PredType, Lag) values "
                              "(%1, %2, 1, '%3')")
                   .arg(pred)
                   .arg(succ)
                   .arg(QLatin1String(lag)));
    };
    link(dig, pour, "0");
    link(pour, cure, "1d");
    link(wall, roof, "0");
    link(fence, wall, "0");
    // Wall after roof and roof after wall make a circle that can be reached after the fence.
    link(roof, wall, "0"); // a circle after the fence

    // Charts are installed before the list opens, so the task list gets a chart button.
    installListCharts();
    MainWindow::Hooks hooks;
    hooks.createList = [](const QString &mode) -> QWidget * {
        auto *list = new ListWindow(ListWindow::Form::Mdi);
        list->pbRegim = mode;
        list->load();
        return list;
    };
    MainWindow main(std::move(hooks));
    new AppNavigator(&main);
    main.resize(1000, 640);
    main.show();
    main.openList("Task");
    ListWindow *tasks = ListWindow::listOf("Task");
    ASSERT_TRUE(tasks && tasks->chartButton());
    tasks->showChart(true);
    // Looks up the finish of a record in the Gantt grid data, or -1 when the key is absent.
    const auto chartEnd = [&](long key) {
        auto *gantt = qobject_cast<GanttChart *>(tasks->chart());
        for (const GanttRecord &r : gantt->grid()->data().records)
            if (r.key == key) return r.finish;
        return -1.0;
    };
    const auto dates = [&](long key) {
        // Adding 0 makes SQLite return the stored date as a number.
        return std::pair{scalarDouble(fx, QStringLiteral("select StartDate + 0 from Task where "
                                                         "PKey=%1")
                                              .arg(key)),
                         scalarDouble(fx, QStringLiteral("select DeliveryDate + 0 from Task where "
                                                         "PKey=%1")
                                              .arg(key))};
    };

    // Dig now ends on Thursday: Pour starts then and keeps its 8 hours, Cure follows a day
    // after Pour and keeps its span.
    EditorRequest request;
    request.kind = "Task";
    request.key = dig;
    // lastKey comes from the list's node key.
    request.lastKey = tasks->nodeKey();
    Navigator::current().openEditorFor(request);
    auto *editor = qobject_cast<TaskEditor *>(main.mdiArea()->activeSubWindow()->widget());
    ASSERT_TRUE(editor);
    editor->dtDeliveryDate->setDate(monday.addDays(3));
    ASSERT_TRUE(editor->save());
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join('|').toStdString();
    // Pour should start at day 3, 16:00, and end 8/24 of a day later. Cure should start one day
    // after that and keep its span: day 6 at 16 minus day 4 at 8 is 2 days and 8 hours.
    const double thursday = at(3, 16).toDouble();
    EXPECT_NEAR(dates(pour).first, thursday, 1e-6);
    EXPECT_NEAR(dates(pour).second, thursday + 8 / 24.0, 1e-6);
    EXPECT_NEAR(dates(cure).first, thursday + 8 / 24.0 + 1, 1e-6);
    EXPECT_NEAR(dates(cure).second - dates(cure).first, at(6, 16).toDouble() - at(4, 8).toDouble(),
                1e-6);
    // The chart finish matches the database only if the chart reloaded after the save.
    EXPECT_NEAR(chartEnd(cure), dates(cure).second, 1e-6) << "the chart was read again";

    // A circle after the saved task is refused with a message and moves nothing.
    const auto roofBefore = dates(roof);
    // The same request is reused with the fence as its key, so lastKey stays set.
    request.key = fence;
    Navigator::current().openEditorFor(request);
    editor = qobject_cast<TaskEditor *>(main.mdiArea()->activeSubWindow()->widget());
    ASSERT_TRUE(editor);
    editor->txtTaskName->setText("Fences");
    // The save itself succeeds; the circle shows up only as one prompt mentioning "cycle", and the
    // roof keeps its dates.
    ASSERT_TRUE(editor->save()) << prompter.texts().join('|').toStdString();
    ASSERT_EQ(prompter.texts().size(), 1);
    EXPECT_TRUE(prompter.texts().first().contains("cycle"));
    EXPECT_EQ(dates(roof), roofBefore);
}
