// The File menu's mail-client imports in the main window: the calendar import turns the window
// red while it runs, and the reminder check waits for every import window.
#include "app/mainwindow.h"
#include "core/dataaccess.h"
#include "core/inifile.h"
#include "core/programfolder.h"
#include "core/session.h"
#include "data/schema.h"
#include "shell/desktophelpers.h"
#include "shell/winunits.h"
#include "tests/support/scriptedprompter.h"
#include "tests/support/testsupport.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QTimer>

#include <gtest/gtest.h>

using namespace velmora;
using namespace velmora::test;

TEST(MailClientMenu, CalendarImportTintsTheWindowAndHoldsTheReminders)
{
    TempHome home;
    ScriptedPrompter prompter;
    const QString db = home.file(QStringLiteral("plandb.mdb"));
    // The imports read from the mail store named by PlanMain/MailStore, so it is set before the
    // window loads.
    ASSERT_TRUE(createDatabaseFile(db).ok());
    ASSERT_TRUE(WriteIni(settingsFile(), "PlanMain", "MailStore", VELMORA_MAILSTORE));
    int reminderChecks = 0;
    MainWindow::Hooks hooks;
    hooks.buildConnectString = [](const QString &file) {
        return BuildConnectionString("1", file, "", "", "");
    };
    // The login grants every right, so all the mail-client actions below must be enabled.
    hooks.login = [](bool, QWidget *) {
        Session &s = Session::current();
        s.LoggedOn = true;
        s.CurrentUserKey = 1;
        s.rights.grantAll();
        return true;
    };
    hooks.reminderCheck = [&] { ++reminderChecks; };
    MainWindow window(hooks);
    window.datafile = db;
    window.load();
    window.resize(700, 400);
    window.show();
    // The background colour is taken before the import, so the test can check that it is restored
    // afterwards.
    const QColor back = window.mdiArea()->background().color();

    // The double space in the first caption is repeated exactly where that action is triggered
    // below.
    for (const char *caption :
         {"Import Contacts  from Mail Client", "Import Tasks from Mail Client",
          "Import Calendar from Mail Client", "Export Contacts to vCard File",
          "Export Calendar to iCalendar File"}) {
        QAction *a = window.menuAction(QLatin1String(caption));
        ASSERT_NE(a, nullptr) << caption;
        EXPECT_TRUE(a->isEnabled()) << caption;
    }

    QColor during;
    // A zero timeout fires from the event loop that runs while trigger has not yet returned. That
    // lets the test read the colour, and try a reminder tick, during the import.
    QTimer::singleShot(0, [&] {
        during = window.mdiArea()->background().color();
        window.reminderTick(0); // the import window is open: no reminder check now
        savePng(&window, QStringLiteral("mail_calendarimport_mainwindow"));
    });
    window.menuAction("Import Calendar from Mail Client")->trigger();
    EXPECT_EQ(during, colorFromWinRgb(ColorByName("red")));
    // Once trigger returns, the background is back to its earlier colour.
    EXPECT_EQ(window.mdiArea()->background().color(), back);
    EXPECT_EQ(reminderChecks, 0);
    // With no import window open, the next tick runs the reminder check.
    window.reminderTick(0);
    EXPECT_EQ(reminderChecks, 1);
    Recordset rs;
    ASSERT_TRUE(OpenRecordset(rs, "select count(*) from Calendar").ok());
    // The calendar import brings four entries from the test mail store into Calendar.
    EXPECT_EQ(rs.value(0).toInt(), 4);

    // The contact window opens modal from the menu; Cancel closes it without importing.
    QTimer::singleShot(0, [&] {
        // The zero timer runs inside the modal contact window's event loop, so activeModalWidget
        // is that window.
        QWidget *modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        EXPECT_EQ(modal->objectName(), "ImportContacts");
        modal->close();
    });
    window.menuAction("Import Contacts  from Mail Client")->trigger();
    ASSERT_TRUE(OpenRecordset(rs, "select count(*) from Person").ok());
    // Cancel leaves Person at the single row the new database started with.
    EXPECT_EQ(rs.value(0).toInt(), 1);
    // The session and the open databases are process-wide, so they are cleared before the next
    // test.
    Session::current().reset();
    Database::closeAll();
}
