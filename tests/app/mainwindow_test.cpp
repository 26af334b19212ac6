/*
 * Tests MainWindow through its Hooks. FakeProgram fills the login, rights, logout, reminder and
 * connect-string hooks with counters that also write into Session::current(). The tests then read
 * the window's behaviour from those counters, the session, the toolbar buttons shown, the MDI
 * subwindows and the settings file. They cover the first start, the toolbar per right, one list
 * window per kind, closing and Exit, reminder timing, and switching databases. The fixture resets
 * the shared session before and after each test, and TempHome gives every test its own settings
 * folder.
 */
#include "app/mainplacement.h"
#include "app/mainwindow.h"
#include "core/inifile.h"
#include "core/programfolder.h"
#include "core/session.h"
#include "tests/support/scriptedprompter.h"
#include "tests/support/testsupport.h"

#include <QGuiApplication>
#include <QScreen>
#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace velmora;

namespace {

// acceptLogin decides what the login hook returns and whether the session is logged on. A status
// of 0 grants every right; any other status clears the rights and then applies grant.
struct FakeProgram
{
    int logins = 0;
    int rightsLoads = 0;
    int logouts = 0;
    int reminderChecks = 0;
    bool acceptLogin = true;
    long status = 0;
    // grant is only used when status is nonzero.
    std::function<void(Rights &)> grant = [](Rights &r) { r.grantAll(); };

    MainWindow::Hooks hooks()
    {
        MainWindow::Hooks h;
        h.buildConnectString = [](const QString &db) {
            return QStringLiteral("Data Source=") + db;
        };
        h.login = [this](bool, QWidget *) {
            ++logins;
            Session &s = Session::current();
            s.LoggedOn = acceptLogin;
            // On a refused login the user key goes back to 0, so no earlier user stays current.
            s.CurrentUserKey = acceptLogin ? 7 : 0;
            return acceptLogin;
        };
        h.loadRights = [this] {
            ++rightsLoads;
            Session &s = Session::current();
            s.CurrentUserStatus = status;
            // The rights are cleared first, so nothing from a previous login carries over to the
            // next one.
            s.rights.clear();
            if (status == 0)
                s.rights.grantAll();
            else
                grant(s.rights);
        };
        h.logout = [this] {
            ++logouts;
            Session::current().LoggedOn = false;
        };
        h.reminderCheck = [this] { ++reminderChecks; };
        return h;
    }
};

class MainWindowTest : public ::testing::Test
{
protected:
    // Session::current() is shared by the whole process, so each test starts and ends from a
    // reset.
    void SetUp() override { Session::current().reset(); }
    void TearDown() override { Session::current().reset(); }
    test::TempHome home;
    FakeProgram program;
};

} // namespace

TEST_F(MainWindowTest, FirstStartWithoutSettings)
{
    MainWindow w(program.hooks());
    w.load();
    // Most of the screen, centred: an editor opened from a list keeps its OK and Cancel.
    EXPECT_EQ(w.geometry(),
              firstStartGeometry(QGuiApplication::primaryScreen()->availableGeometry()));
    EXPECT_GT(w.geometry().width(), 667);
    EXPECT_EQ(w.windowTitle(), "Velmora");
    // With no settings, the data file defaults to plandb.mdb in the program folder, and the
    // connect string is built from it by the hook.
    EXPECT_EQ(w.datafile, programFile("plandb.mdb"));
    EXPECT_EQ(Session::current().ConnectString, "Data Source=" + programFile("plandb.mdb"));
    EXPECT_EQ(Session::current().WebMode, 0);
    // A reminder tick only runs the check on minutes that are multiples of this period.
    EXPECT_EQ(w.reminderPeriod(), 5);
    EXPECT_TRUE(w.reminderTimer()->isActive());
    // It aims at the next full minute of the wall clock.
    EXPECT_GT(w.reminderTimer()->interval(), 0);
    // The interval is in milliseconds: at most one minute, plus slack.
    EXPECT_LE(w.reminderTimer()->interval(), 61000);
    EXPECT_EQ(program.rightsLoads, 1);
    EXPECT_TRUE(w.menuAction("Local Database file")->isChecked());
    EXPECT_FALSE(w.menuAction("Remote Web database")->isChecked());
}

TEST_F(MainWindowTest, CancelledLoginKeepsTheToolbarAndEveryButtonAsksForTheLogin)
{
    const char *const allButtons[] = {"cmdProjects", "cmdTask",     "cmdCompany",
                                      "cmdPersons",  "cmdMaterial", "cmdMoney",
                                      "cmdDocument", "cmdCalendar", "cmdUser"};
    program.acceptLogin = false;
    MainWindow w(program.hooks());
    w.load();
    // The reminder timer only runs after a login has been accepted.
    EXPECT_FALSE(w.reminderTimer()->isActive());
    for (const char *name : allButtons)
        EXPECT_TRUE(w.buttonShown(name)) << name;
    // That makes two logins: one from load and one from this click. Neither is accepted, so no
    // rights are loaded and no list opens.
    w.button("cmdPersons")->click(); // asks for the login again, which is cancelled again
    EXPECT_EQ(program.logins, 2);
    EXPECT_TRUE(w.mdiArea()->subWindowList().isEmpty());
    EXPECT_EQ(program.rightsLoads, 0);

    // A restricted user's toolbar survives a cancelled login through Users as well.
    program.acceptLogin = true;
    program.status = 1;
    program.grant = [](Rights &r) { r.set(Right::TaskShow, 1); };
    w.button("cmdTask")->click();
    // An accepted login through a button opens that button's list.
    EXPECT_EQ(w.mdiArea()->subWindowList().size(), 1);
    EXPECT_TRUE(w.buttonShown("cmdTask"));
    EXPECT_FALSE(w.buttonShown("cmdPersons"));
    program.acceptLogin = false;
    // A refused login through Users logs the session off but leaves the restricted toolbar as it
    // was.
    w.usersButton();
    EXPECT_FALSE(Session::current().LoggedOn);
    EXPECT_TRUE(w.buttonShown("cmdTask"));
    EXPECT_TRUE(w.buttonShown("cmdCalendar"));
    EXPECT_FALSE(w.buttonShown("cmdPersons"));
    const int before = program.logins;
    // Once logged off, any button asks for the login again.
    w.button("cmdTask")->click();
    EXPECT_EQ(program.logins, before + 1);
}

TEST_F(MainWindowTest, SetPermissionsShowsButtonsPerRight)
{
    // Each Show right maps to one button. cmdCalendar has no right and is always shown; cmdUser is
    // only shown for status 0.
    const std::pair<Right, const char *> cases[] = {
        {Right::ProjectShow, "cmdProjects"},  {Right::TaskShow, "cmdTask"},
        {Right::CompanyShow, "cmdCompany"},   {Right::PersonShow, "cmdPersons"},
        {Right::MaterialShow, "cmdMaterial"}, {Right::AccountShow, "cmdMoney"},
        {Right::DocumentShow, "cmdDocument"}};
    program.status = 1;
    for (const auto &[right, name] : cases) {
        SCOPED_TRACE(name);
        // In C++17 a structured binding cannot be captured by name, so it is copied into an
        // init-capture.
        program.grant = [right = right](Rights &r) { r.set(right, 1); };
        MainWindow w(program.hooks());
        w.load();
        for (const auto &[otherRight, otherName] : cases)
            EXPECT_EQ(w.buttonShown(otherName), otherRight == right) << otherName;
        EXPECT_FALSE(w.buttonShown("cmdUser"));
        EXPECT_TRUE(w.buttonShown("cmdCalendar"));
    }
    program.status = 0;
    MainWindow admin(program.hooks());
    admin.load();
    for (const char *name : {"cmdProjects", "cmdTask", "cmdCompany", "cmdPersons", "cmdMaterial",
                             "cmdMoney", "cmdDocument", "cmdCalendar", "cmdUser"})
        EXPECT_TRUE(admin.buttonShown(name)) << name;
}

TEST_F(MainWindowTest, ListWindowsAreOneInstancePerKindAndFollowTheFrame)
{
    MainWindow w(program.hooks());
    w.load();
    w.show();
    // A second request for the same kind reuses the existing subwindow.
    w.openList("Person");
    w.openList("Person");
    ASSERT_EQ(w.mdiArea()->subWindowList().size(), 1);
    QMdiSubWindow *persons = w.mdiArea()->subWindowList().front();
    persons->close();
    w.openList("Person");
    // Close only hid the subwindow: reopening brings back the same object.
    EXPECT_EQ(w.mdiArea()->subWindowList().front(), persons);
    EXPECT_TRUE(persons->isVisible());

    w.showMaximized();
    w.openList("Task");
    ASSERT_EQ(w.mdiArea()->subWindowList().size(), 2);
    // A list opened while the frame is maximized opens maximized too.
    EXPECT_TRUE(w.mdiArea()->activeSubWindow()->isMaximized());
}

TEST_F(MainWindowTest, UsersButtonReloadsRightsAndOpensTheListOnlyForAnAdministrator)
{
    MainWindow w(program.hooks());
    w.load();
    w.show();
    program.status = 1; // another person logs in through the Users button
    program.grant = [](Rights &r) { r.set(Right::PersonShow, 1); };
    w.button("cmdUser")->click();
    // Two rights loads: one from load, one from the new login through Users.
    EXPECT_EQ(program.rightsLoads, 2);
    EXPECT_FALSE(Session::current().rights.has(Right::TaskShow));
    EXPECT_FALSE(w.buttonShown("cmdUser"));
    // A non-administrator gets no Users list, and the button is hidden.
    EXPECT_TRUE(w.mdiArea()->subWindowList().isEmpty());

    program.status = 0; // the button is hidden now; the frame's action still needs a new login
    w.usersButton();
    // Three logins: load, the click, and this call.
    EXPECT_EQ(program.logins, 3);
    EXPECT_EQ(w.mdiArea()->subWindowList().size(), 1);
}

TEST_F(MainWindowTest, ClosingSavesThePlaceUnlessMinimised)
{
    {
        MainWindow w(program.hooks());
        w.load();
        w.show();
        w.setGeometry(QRect(40, 30, 800, 600));
        // Closing logs out and saves the place in units of 15 per pixel at 96 dpi: a width of 800
        // becomes 12000 and a left of 40 becomes 600.
        w.close();
        EXPECT_EQ(program.logouts, 1);
    }
    const QString ini = settingsFile();
    EXPECT_EQ(ReadIni(ini, "PlanMain", "WindowState", ""), "0");
    EXPECT_EQ(ReadIni(ini, "PlanMain", "MainWidth", ""), "12000");
    EXPECT_EQ(ReadIni(ini, "PlanMain", "MainLeft", ""), "600");
    // State 1 writes nothing, so the width stays 12000. State 2 records the state but keeps the
    // saved normal geometry.
    MainPlacement::write(ini, 1, QRect(0, 0, 10, 10), 96);
    EXPECT_EQ(ReadIni(ini, "PlanMain", "MainWidth", ""), "12000");
    MainPlacement::write(ini, 2, QRect(0, 0, 10, 10), 96);
    EXPECT_EQ(ReadIni(ini, "PlanMain", "WindowState", ""), "2");
    EXPECT_EQ(ReadIni(ini, "PlanMain", "MainWidth", ""), "12000");
}

TEST_F(MainWindowTest, ReminderRunsOnDivisibleMinutesUnlessABlockingWindowIsOpen)
{
    // reminderDue takes a minute and a period; a minute is due when the period divides it. A
    // period of zero or less makes every minute due.
    EXPECT_TRUE(reminderDue(10, 5));
    EXPECT_FALSE(reminderDue(11, 5));
    EXPECT_TRUE(reminderDue(11, 0));
    EXPECT_TRUE(reminderDue(7, -3));
    MainWindow w(program.hooks());
    w.load();
    w.reminderTick(15);
    EXPECT_EQ(program.reminderChecks, 1);
    w.reminderTick(16);
    EXPECT_EQ(program.reminderChecks, 1);
    // A shown widget named frmLogin blocks the check even on a due minute such as 20.
    QWidget login;
    login.setObjectName("frmLogin");
    login.show();
    w.reminderTick(20);
    EXPECT_EQ(program.reminderChecks, 1);
}

TEST_F(MainWindowTest, LooksTidyForAdministratorAndRestrictedUser)
{
    MainWindow admin(program.hooks());
    admin.load();
    admin.resize(900, 560);
    admin.show();
    admin.ActiveButton("cmdPersons");
    test::savePng(&admin, "mainwindow-admin");

    program.status = 1;
    program.grant = [](Rights &r) {
        r.set(Right::TaskShow, 1);
        r.set(Right::DocumentShow, 1);
    };
    MainWindow user(program.hooks());
    user.load();
    user.resize(900, 560);
    user.show();
    test::savePng(&user, "mainwindow-user");
}

namespace {
// An editor that keeps its unsaved work: it refuses to close while `keep` is set.
class StubbornEditor : public QWidget
{
public:
    // keep decides whether a close is ignored or accepted; asked counts every close request.
    bool keep = true;
    int asked = 0;

protected:
    void closeEvent(QCloseEvent *event) override
    {
        ++asked;
        if (keep)
            event->ignore();
        else
            event->accept();
    }
};
} // namespace

TEST_F(MainWindowTest, ClosingAsksEveryEditorFirstAndStaysOpenWhileOneKeepsItsWork)
{
    MainWindow w(program.hooks());
    w.load();
    w.show();
    auto *editor = new StubbornEditor;
    w.addChild(editor)->show();
    // While the editor ignores its close, the frame's close fails and nobody is logged out.
    EXPECT_FALSE(w.close());
    EXPECT_EQ(editor->asked, 1);
    EXPECT_EQ(program.logouts, 0);
    EXPECT_TRUE(w.isVisible());
    editor->keep = false;
    // The frame asks the editor again on the next close, and only then logs out.
    EXPECT_TRUE(w.close());
    EXPECT_EQ(editor->asked, 2);
    EXPECT_EQ(program.logouts, 1);
}

namespace {
// An editor window as the frame sees one: an OK button that is enabled while changes are unsaved.
class FakeEditor : public StubbornEditor
{
public:
    // The enabled state of the OK button tells the frame whether there are unsaved changes. keep
    // is cleared, so a close would be accepted.
    explicit FakeEditor(bool changed)
    {
        auto *ok = new QPushButton(QStringLiteral("OK"), this);
        ok->setEnabled(changed);
        keep = false;
    }
};
} // namespace

TEST_F(MainWindowTest, ExitEndsAtOnceAfterOneQuestionWhenChangesWouldBeLost)
{
    struct Case
    {
        const char *name;
        std::vector<bool> editors; // each editor: has unsaved changes
        std::optional<bool> answer;
        bool ends;
    };
    // Only editors with an enabled OK count. With two or more, one question names the count. A yes
    // ends the program and a no keeps it running; either way, none of the closing steps run.
    const Case cases[] = {
        {"nothing open", {}, std::nullopt, true},
        {"an editor without changes", {false}, std::nullopt, true},
        {"two changed editors, kept", {true, false, true}, false, false},
        {"two changed editors, given up", {true, true}, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own home, so the later check sees no saved place.
        test::TempHome caseHome;
        test::ScriptedPrompter prompter;
        int ended = 0;
        MainWindow::Hooks hooks = program.hooks();
        // Exit's end is counted here instead of ending the test process.
        hooks.endProgram = [&ended] { ++ended; };
        const int logoutsBefore = program.logouts;
        MainWindow w(std::move(hooks));
        w.load();
        w.show();
        std::vector<FakeEditor *> editors;
        for (bool changed : c.editors) {
            editors.push_back(new FakeEditor(changed));
            w.addChild(editors.back())->show();
        }
        // An answer is only queued where a question is expected; unexpectedQuestions counts any
        // question asked without one.
        if (c.answer) prompter.answer(*c.answer);
        w.menuAction("Exit")->trigger();
        EXPECT_EQ(ended, c.ends ? 1 : 0);
        if (c.answer)
            EXPECT_EQ(prompter.texts(),
                      QStringList({"Unsaved changes in 2 windows will be lost. Exit anyway?"}));
        else
            EXPECT_TRUE(prompter.texts().isEmpty());
        EXPECT_EQ(prompter.unexpectedQuestions(), 0);
        // None of the closing steps: no editor asked, nobody logged out, no place saved.
        for (FakeEditor *e : editors)
            EXPECT_EQ(e->asked, 0);
        EXPECT_EQ(program.logouts, logoutsBefore);
        // The default comes back only when no place was written.
        EXPECT_EQ(ReadIni(settingsFile(), "PlanMain", "MainWidth", "absent"), "absent");
    }
}

TEST_F(MainWindowTest, SwitchingDatabaseWritesTheSettingsOnlyOnceTheOldWindowsAreGone)
{
    const QString other = home.file("other.mdb");
    MainWindow::Hooks hooks = program.hooks();
    // Every database dialog answers with the other file, and each list is a plain widget named
    // like the person list.
    hooks.chooseDatabaseFile = [&](const QString &, QWidget *) { return other; };
    hooks.createList = [](const QString &mode) -> QWidget * {
        auto *list = new QWidget;
        list->setObjectName("PersonListF");
        list->setWindowTitle(mode);
        return list;
    };
    MainWindow w(std::move(hooks));
    w.load();
    w.show();
    const QString first = w.datafile;
    w.openList("Person");
    // QPointer becomes null once the subwindow is deleted, which tells a hidden list from a
    // destroyed one.
    QPointer<QMdiSubWindow> persons = w.mdiArea()->subWindowList().front();
    persons->close(); // hidden, kept for the run
    auto *editor = new StubbornEditor;
    w.addChild(editor)->show();

    // When an editor refuses to close, the switch stops before the file, the connect string, the
    // settings or the login change.
    w.chooseLocalDatabase(); // the editor's question is answered Cancel
    EXPECT_EQ(editor->asked, 1);
    EXPECT_EQ(w.datafile, first);
    EXPECT_EQ(Session::current().ConnectString, "Data Source=" + first);
    EXPECT_EQ(ReadIni(settingsFile(), "PlanMain", "Database", "absent"), "absent");
    EXPECT_TRUE(Session::current().LoggedOn);
    EXPECT_FALSE(persons.isNull());

    editor->keep = false;
    const int logins = program.logins;
    // With the editor willing to close, the switch goes ahead. It writes Database and Web 0, logs
    // in once more and deletes even the hidden list.
    w.chooseLocalDatabase();
    EXPECT_EQ(w.datafile, other);
    EXPECT_EQ(Session::current().ConnectString, "Data Source=" + other);
    EXPECT_EQ(ReadIni(settingsFile(), "PlanMain", "Database", ""), other);
    EXPECT_EQ(ReadIni(settingsFile(), "PlanMain", "Web", ""), "0");
    EXPECT_EQ(program.logins, logins + 1);
    EXPECT_TRUE(persons.isNull()); // closed for good, not left hidden
    EXPECT_TRUE(w.mdiArea()->subWindowList().isEmpty());
    w.openList("Person");
    EXPECT_EQ(w.mdiArea()->subWindowList().size(), 1);
}
