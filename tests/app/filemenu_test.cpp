/*
 * Tests the main window's File menu on a real database file in a temporary home: Backup writes a
 * zip and records its path in the settings, and Restore rewrites the open database and then logs
 * out and in again. The fixture installs a scripted chooser as the WidgetFileChooser override, so
 * each file dialog takes the next queued path. Its login and logout hooks count their calls and
 * set Session::current().LoggedOn. TearDown undoes SetUp in reverse: it destroys the window before
 * clearing the override, then resets the session and closes every database. A second test checks
 * the progress dialog's begin, update, cancel and end cycle.
 */
#include "app/mainwindow.h"
#include "core/inifile.h"
#include "core/programfolder.h"
#include "core/session.h"
#include "files/filedialogs.h"
#include "tests/files/filesfixture.h"
#include "tests/support/scriptedprompter.h"

#include <QAction>
#include <QFileInfo>
#include <QMdiArea>
#include <QProgressDialog>
#include <QTest>

#include <gtest/gtest.h>

using namespace velmora;
using namespace velmora::test;

namespace {

// Replaces the file dialog: each choose call pops the next queued path and returns an empty
// QString once the queue is empty. asked counts every call, including calls that got nothing.
class ScriptedChooser final : public FileChooser
{
public:
    QStringList answers;
    int asked = 0;
    QString choose(const Request &) override
    {
        ++asked;
        return answers.isEmpty() ? QString() : answers.takeFirst();
    }
};

class FileMenu : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_db = m_home.file(QStringLiteral("plandb.mdb"));
        // The restore test expects the Task count to come back to 40 after the table is emptied,
        // which matches this argument.
        makeDatabase(m_db, 40);
        // The override is installed before the window is built, so every file request the window
        // makes reaches m_chooser.
        WidgetFileChooser::setOverride(&m_chooser);
        MainWindow::Hooks hooks;
        hooks.login = [this](bool, QWidget *) {
            ++m_logins;
            Session::current().LoggedOn = true;
            return true;
        };
        hooks.logout = [this] {
            ++m_logouts;
            Session::current().LoggedOn = false;
        };
        m_window = std::make_unique<MainWindow>(hooks);
        // load runs the login hook once; the restore test asserts m_logins is 1 before it
        // restores.
        m_window->load();
    }
    void TearDown() override
    {
        // The window goes first, so it cannot reach the chooser or the session after they are
        // cleared below.
        m_window.reset();
        WidgetFileChooser::setOverride(nullptr);
        Session::current().reset();
        Database::closeAll();
    }

    TempHome m_home;
    ScriptedPrompter m_prompter;
    ScriptedChooser m_chooser;
    std::unique_ptr<MainWindow> m_window;
    QString m_db;
    int m_logins = 0;
    int m_logouts = 0;
};

TEST_F(FileMenu, BackupAndRestoreOverTheOpenDatabaseLogInAfresh)
{
    for (const char *caption : {"New", "Backup", "Restore"}) {
        QAction *a = m_window->menuAction(QLatin1String(caption));
        ASSERT_NE(a, nullptr) << caption;
        EXPECT_TRUE(a->isEnabled()) << caption;
    }
    const QString zip = m_home.file(QStringLiteral("C_plandb.zip"));
    // Backup asks for one path, the zip to write.
    m_chooser.answers << zip;
    m_window->menuAction("Backup")->trigger();
    ASSERT_TRUE(QFileInfo(zip).isFile()) << m_prompter.texts().join('|').toStdString();
    // Backup records the zip's path under PlanMain/DatabaseC.
    EXPECT_EQ(ReadIni(settingsFile(), "PlanMain", "DatabaseC"), zip);

    // Emptying Task makes the restore visible: only a real restore brings the count back to 40.
    execOn(m_db, "DELETE FROM Task");
    ASSERT_EQ(m_logins, 1);
    m_prompter.answer(true);
    // Restore asks for two paths in this order: the zip to read, then the database to restore
    // onto.
    m_chooser.answers << zip << m_db;
    m_window->menuAction("Restore")->trigger();
    EXPECT_EQ(queryText(m_db, "select count(*) from Task"), "40");
    EXPECT_EQ(m_logouts, 1);
    EXPECT_EQ(m_logins, 2) << "the restored database asks for a login of its own";
    EXPECT_EQ(m_prompter.texts().last(), zip + " Restored Successfully to " + m_db);
}

TEST_F(FileMenu, ProgressDialogLooksRight)
{
    // begin creates the QProgressDialog and end releases it, so dialog() is null again afterwards.
    // update returns false once the user has cancelled.
    ProgressDialog progress(m_window.get());
    progress.begin(QStringLiteral("Writing the backup file ..."));
    ASSERT_NE(progress.dialog(), nullptr);
    progress.dialog()->show();
    // The short wait lets the event loop show and paint the dialog before it is updated and saved
    // as a picture.
    QTest::qWait(60);
    EXPECT_TRUE(progress.update(420, 1000));
    savePng(progress.dialog(), QStringLiteral("files_progressdialog"));
    EXPECT_EQ(progress.dialog()->value(), 420);
    progress.dialog()->cancel();
    QTest::qWait(60);
    EXPECT_FALSE(progress.update(430, 1000)) << "Cancel stops the work";
    progress.end();
    EXPECT_EQ(progress.dialog(), nullptr);
}

} // namespace
