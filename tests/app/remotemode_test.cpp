// File > Connect > Remote Web database: the Web service dialog and the switch of the main window
// onto a real velmora-webdb.
#include "app/mainwindow.h"
#include "core/dataaccess.h"
#include "core/inifile.h"
#include "core/programfolder.h"
#include "core/recordset.h"
#include "core/userauth.h"
#include "core/webaddress.h"
#include "shell/webservicedialog.h"
#include "tests/server/webdbfixture.h"
#include "tests/support/scriptedprompter.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>

#include <gtest/gtest.h>

using namespace velmora;
using namespace velmora::test;

// Only the OK button keeps an address; pbOk and pbAddress are read back after the click. The
// Cancel half uses a second dialog, so nothing carries over from the first.
TEST(WebServiceDialog, OkKeepsTheAddressAsStoredAndCancelKeepsNothing)
{
    WebServiceDialog dialog;
    dialog.txtAddress->setText("  http://db.example.org/velmora ");
    dialog.show();
    savePng(&dialog, "webservice-dialog");
    EXPECT_TRUE(dialog.findChild<QLabel *>() != nullptr);
    QTest::mouseClick(dialog.findChild<QPushButton *>("OKButton"), Qt::LeftButton);
    EXPECT_TRUE(dialog.pbOk);
    EXPECT_EQ(dialog.pbAddress, "db.example.org/velmora/");

    WebServiceDialog cancelled;
    cancelled.txtAddress->setText("https://elsewhere/");
    cancelled.show();
    savePng(&cancelled, "webservice-dialog-https");
    QTest::mouseClick(cancelled.findChild<QPushButton *>("CancelButton"), Qt::LeftButton);
    EXPECT_FALSE(cancelled.pbOk);
}

namespace {

// Scripts each step MainWindow reaches through its Hooks, so the switch to the server runs without
// dialogs while the logins are counted.
class RemoteModeTest : public WebDbTest
{
protected:
    // The address hook captures the pointer rather than the string, so the test can change the
    // dialog's answer between two triggers. The string must outlive any window built with these
    // hooks.
    MainWindow::Hooks hooks(QString *typed)
    {
        MainWindow::Hooks h;
        h.buildConnectString = [](const QString &db) {
            return BuildConnectionString("1", db, "", "", "");
        };
        // Each call is counted in logins and logs on as admin with an empty password;
        // valueOr(false) turns a failed logon result into a refused login.
        h.login = [this](bool, QWidget *) {
            ++logins;
            return Logon("admin", "").valueOr(false);
        };
        h.loadRights = [] { (void)LoadUserRights(Session::current().CurrentUserKey); };
        h.logout = [] { Logout(); };
        h.chooseWebAddress = [typed](const QString &, QWidget *) { return *typed; };
        // A bare widget titled with the mode is enough for openList, and it is what the MDI area's
        // window count measures.
        h.createList = [](const QString &mode) -> QWidget * {
            auto *list = new QWidget;
            list->setWindowTitle(mode);
            return list;
        };
        return h;
    }
    int logins = 0;
};

} // namespace

TEST_F(RemoteModeTest, TheMainWindowSwitchesToTheServerAfterALoginThere)
{
    ASSERT_TRUE(startServer());
    // After the switch, reading this row through a recordset shows that queries reach the data
    // through the server.
    exec("insert into Task (TskName) values ('on the server')");
    // The local database at start: the same file, which the server shares.
    ASSERT_TRUE(WriteIni(settingsFile(), "PlanMain", "Database", m_db));
    QString typed; // cancelled first
    MainWindow w(hooks(&typed));
    w.load();
    w.show();
    ASSERT_TRUE(Session::current().LoggedOn);
    w.openList("Task");
    QAction *remote = w.menuAction("Remote Web database");
    ASSERT_NE(remote, nullptr);
    EXPECT_TRUE(remote->isEnabled());

    remote->trigger();
    EXPECT_EQ(Session::current().WebMode, 0) << "a cancelled dialog changes nothing";
    EXPECT_FALSE(remote->isChecked());
    EXPECT_EQ(ReadIni(settingsFile(), "PlanMain", "Web", "absent"), "absent");
    EXPECT_EQ(w.mdiArea()->subWindowList().size(), 1);

    typed = normalizeWebAddress(m_url.chopped(1)); // as typed: "http://127.0.0.1:port"
    const int before = logins;
    remote->trigger();
    Session &s = Session::current();
    EXPECT_EQ(s.WebMode, 1);
    EXPECT_EQ(s.WebBaseUrl, m_url);
    EXPECT_EQ(logins, before + 1) << "a login on the server";
    EXPECT_TRUE(s.LoggedOn);
    EXPECT_EQ(s.CurrentUserKey, 1);
    EXPECT_TRUE(remote->isChecked());
    EXPECT_FALSE(w.menuAction("Local Database file")->isChecked());
    EXPECT_EQ(ReadIni(settingsFile(), "PlanMain", "Web", ""), "1");
    EXPECT_EQ(ReadIni(settingsFile(), "PlanMain", "WebService", ""), m_url.mid(7));
    EXPECT_TRUE(w.mdiArea()->subWindowList().isEmpty()) << "the old database's windows are gone";

    Recordset rs;
    ASSERT_TRUE(OpenRecordset(rs, "select TskName from Task").ok());
    EXPECT_EQ(rs.value("TskName").toString(), "on the server");
    EXPECT_FALSE(sessionDatabase().ok()) << "nothing reads the local file behind the user's back";

    // The next start comes back to the server.
    MainWindow again(hooks(&typed));
    // The session is cleared before load, so the web mode, URL and login checked next can only
    // come from the settings written at the switch.
    s.reset();
    again.load();
    EXPECT_EQ(s.WebMode, 1);
    EXPECT_EQ(s.WebBaseUrl, m_url);
    EXPECT_TRUE(s.LoggedOn);
}

// An address where no server answers is told before anything changes: the open windows, the
// database in use and the settings stay.
TEST_F(RemoteModeTest, AnAddressWhereNobodyAnswersIsToldAndNothingChanges)
{
    ASSERT_TRUE(WriteIni(settingsFile(), "PlanMain", "Database", m_db));
    QTcpServer closed; // a free port, closed again: nobody listens there
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    QString typed = QStringLiteral("127.0.0.1:%1/").arg(closed.serverPort());
    closed.close();
    // The scripted prompter collects message texts in place of a message box. The shared session
    // keeps it until it is set back to null at the end of the test.
    ScriptedPrompter prompter;
    Session::current().setPrompter(&prompter);
    MainWindow w(hooks(&typed));
    w.load();
    ASSERT_TRUE(Session::current().LoggedOn);
    w.openList("Task");
    // Kept to show that the failed switch leaves the session on the same database.
    const QString connectString = Session::current().ConnectString;
    w.menuAction("Remote Web database")->trigger();
    ASSERT_EQ(prompter.texts().size(), 1);
    EXPECT_TRUE(prompter.texts().first().contains("does not answer"))
        << prompter.texts().first().toStdString();
    EXPECT_EQ(Session::current().WebMode, 0);
    EXPECT_EQ(Session::current().ConnectString, connectString);
    EXPECT_TRUE(Session::current().LoggedOn);
    EXPECT_EQ(w.mdiArea()->subWindowList().size(), 1) << "the open list stays";
    EXPECT_EQ(ReadIni(settingsFile(), "PlanMain", "Web", "absent"), "absent");
    EXPECT_FALSE(w.menuAction("Remote Web database")->isChecked());
    Session::current().setPrompter(nullptr);
}
