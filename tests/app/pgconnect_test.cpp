// File > Connect > PostgreSQL database: the dialog, the settings it leaves (the password only
// enciphered) and the main window working on a real PostgreSQL database after a login there.
#include "app/mainwindow.h"
#include "core/cipher.h"
#include "core/dataaccess.h"
#include "core/inifile.h"
#include "core/pgconnection.h"
#include "core/pgdatabase.h"
#include "core/pgsettings.h"
#include "core/programfolder.h"
#include "core/recordset.h"
#include "core/session.h"
#include "core/userauth.h"
#include "data/pgschema.h"
#include "data/schema.h"
#include "shell/pgconnectiondialog.h"
#include "tests/support/pgcluster.h"
#include "tests/support/scriptedprompter.h"
#include "tests/support/testsupport.h"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace velmora;
using namespace velmora::test;

TEST(PgConnectionSetting, ThePasswordIsKeptOnlyEnciphered)
{
    // libpq quoting: the backslash-escaped quote makes the password "se cr'et".
    const QString typed = QStringLiteral("host=db.example.org port=5433 dbname=firm user=anna "
                                         "password='se cr\\'et' sslmode=require");
    // Only the password is replaced, by EncryptText with kLoginCipherKey; every other keyword is
    // kept as typed.
    const Result<QString> stored = encodePgConnection(typed);
    ASSERT_TRUE(stored.ok()) << stored.error().toStdString();
    EXPECT_FALSE(stored->contains(QStringLiteral("se cr")));
    const QMap<QString, QString> kept = parsePgConninfo(*stored);
    EXPECT_EQ(kept.value("password"), EncryptText(QStringLiteral("se cr'et"), kLoginCipherKey));
    EXPECT_EQ(kept.value("sslmode"), "require");
    const Result<QString> back = decodePgConnection(*stored);
    ASSERT_TRUE(back.ok());
    // Decoding restores the same keywords and values as the typed text.
    EXPECT_EQ(parsePgConninfo(*back), parsePgConninfo(typed));
    // The URI form is read too; a text libpq cannot read is refused, and nothing is kept.
    const Result<QString> uri = encodePgConnection("postgresql://anna:pw@db.example.org/firm");
    ASSERT_TRUE(uri.ok());
    // The URI form is stored without its plain password, and decoding gives the password back.
    EXPECT_FALSE(uri->contains(QStringLiteral("pw@")));
    EXPECT_EQ(parsePgConninfo(*decodePgConnection(*uri)).value("password"), "pw");
    // An unclosed quote and a 150-character password are both refused, so nothing is stored.
    EXPECT_FALSE(encodePgConnection("host='unclosed").ok());
    EXPECT_FALSE(encodePgConnection("dbname=x password=" + QString(150, u'p')).ok());
}

TEST(PgConnectionDialog, OkBuildsTheConnectionAndCancelKeepsNothing)
{
    PgConnectionDialog dialog;
    dialog.setConninfo("host=db.example.org dbname=firm user=anna sslmode=require");
    // The padding spaces must survive: the password is passed through without trimming.
    dialog.txtPassword->setText(" secret ");
    dialog.show();
    savePng(&dialog, "pgconnection-dialog");
    QTest::mouseClick(dialog.findChild<QPushButton *>("OKButton"), Qt::LeftButton);
    // pbOk and pbConninfo hold the result once OK is accepted.
    ASSERT_TRUE(dialog.pbOk);
    const QMap<QString, QString> got = parsePgConninfo(dialog.pbConninfo);
    EXPECT_EQ(got.value("host"), "db.example.org");
    EXPECT_EQ(got.value("sslmode"), "require"); // a keyword without a box is kept
    EXPECT_EQ(got.value("password"), " secret ");

    PgConnectionDialog empty;
    empty.show();
    QTest::mouseClick(empty.findChild<QPushButton *>("OKButton"), Qt::LeftButton);
    // With no database name, OK does not accept and pbOk stays false.
    EXPECT_FALSE(empty.pbOk); // no database named: the dialog stays and says so
    savePng(&empty, "pgconnection-dialog-missing-database");
    QTest::mouseClick(empty.findChild<QPushButton *>("CancelButton"), Qt::LeftButton);
    EXPECT_FALSE(empty.pbOk);
}

TEST(PgConnect, TheMainWindowWorksOnTheServerAfterALoginThereAndAgainAtTheNextStart)
{
    TempHome home;
    PgCluster cluster;
    ASSERT_EQ(cluster.error(), QString());
    ASSERT_EQ(cluster.createDatabase("firm"), QString());
    // The cluster trusts every local login: the password only has to travel and be kept.
    const QString conninfo = cluster.conninfo("firm") + " password=Tr0ub4dor";
    {
        // This scope closes the connection once the schema and one Task row exist.
        auto pg = PgConnection::open(conninfo);
        ASSERT_TRUE(pg.ok());
        ASSERT_TRUE(createPostgresDatabase(**pg).ok());
        ASSERT_TRUE((*pg)->exec("insert into Task (TskName) values ('on the server')").ok());
    }
    int logins = 0;
    MainWindow::Hooks h;
    h.buildConnectString = [](const QString &db) {
        return BuildConnectionString("1", db, "", "", "");
    };
    h.login = [&](bool, QWidget *) {
        ++logins;
        // valueOr(false) turns a failed Logon into a refused login.
        return Logon("admin", "").valueOr(false);
    };
    h.logout = [] { Logout(); };
    h.choosePgConnection = [&](const QString &, QWidget *) { return conninfo; };
    Session::current().reset();
    {
        MainWindow w(h);
        w.load(); // on the delivered file, which does not exist here: no login
        // The hook supplies the conninfo. The switch logs in on the server and marks the
        // PostgreSQL choice.
        w.choosePostgresDatabase();
        EXPECT_TRUE(Session::current().LoggedOn);
        EXPECT_TRUE(sessionOnPostgres());
        EXPECT_TRUE(w.menuAction("PostgreSQL database")->isChecked());
        EXPECT_FALSE(w.menuAction("Local Database file")->isChecked());
        Recordset rs;
        ASSERT_TRUE(OpenRecordset(rs, "select TskName from Task").ok());
        EXPECT_EQ(rs.value(0).toString(), "on the server");
    }
    QFile ini(settingsFile());
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QByteArray text = ini.readAll();
    // The whole settings file is searched, so the password must not appear in plain text anywhere
    // in it.
    EXPECT_FALSE(text.contains("Tr0ub4dor"));
    // Web 2 marks a PostgreSQL database, where the earlier switch test wrote 0 for a local file.
    EXPECT_EQ(ReadIni(settingsFile(), "PlanMain", "Web", ""), "2");

    // Pooled connections are closed, so the next start must rebuild its connection from the
    // settings alone.
    PgDatabase::closeAll();
    Session::current().reset();
    MainWindow again(h);
    again.load();
    EXPECT_TRUE(Session::current().LoggedOn);
    // The stored and original conninfos are compared as parsed keyword maps, not as text.
    EXPECT_EQ(parsePgConninfo(connectionPostgresInfo(Session::current().ConnectString)),
              parsePgConninfo(conninfo));
    // At least one login per window: the switch and the next start.
    EXPECT_GE(logins, 2);
    EXPECT_TRUE(again.menuAction("PostgreSQL database")->isChecked());
    Logout();
    PgDatabase::closeAll();
    Session::current().reset();
}

// A server that cannot be reached, or a database that is no Velmora database, is told before
// anything changes: the open windows stay, the program stays on its database, the settings
// keep the old kind.
TEST(PgConnect, AServerThatCannotBeUsedIsToldAndNothingChanges)
{
    TempHome home;
    PgCluster cluster;
    ASSERT_EQ(cluster.error(), QString());
    ASSERT_EQ(cluster.createDatabase("empty"), QString()); // no Velmora schema in it
    const QString file = home.file("plandb.mdb");
    ASSERT_TRUE(createDatabaseFile(file).ok());
    ScriptedPrompter prompter;
    Session::current().reset();
    Session::current().setPrompter(&prompter);
    QString chosen;
    MainWindow::Hooks h;
    // The connect string always points at the local file, so the session starts there.
    h.buildConnectString = [&](const QString &) {
        return BuildConnectionString("1", file, "", "", "");
    };
    h.login = [](bool, QWidget *) { return Logon("admin", "").valueOr(false); };
    h.logout = [] { Logout(); };
    h.choosePgConnection = [&](const QString &, QWidget *) { return chosen; };
    h.createList = [](const QString &mode) -> QWidget * {
        auto *list = new QWidget;
        list->setWindowTitle(mode);
        return list;
    };
    MainWindow w(h);
    w.load();
    ASSERT_TRUE(Session::current().LoggedOn);
    w.openList("Task");
    const QString connectString = Session::current().ConnectString;

    // Port 1 has no listener and connect_timeout bounds the wait. The empty database has no
    // schema.
    const struct
    {
        const char *name;
        QString conninfo;
        const char *told;
    } cases[] = {
        {"nobody listens", "host=127.0.0.1 port=1 dbname=firm user=postgres connect_timeout=5",
         "127.0.0.1"},
        {"no Velmora database", cluster.conninfo("empty"), "not a Velmora database"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing makes sure texts holds only this case's message.
        prompter.clear();
        chosen = c.conninfo;
        w.choosePostgresDatabase();
        ASSERT_EQ(prompter.texts().size(), 1);
        EXPECT_TRUE(prompter.texts().first().contains(QLatin1String(c.told)))
            << prompter.texts().first().toStdString();
        EXPECT_FALSE(sessionOnPostgres());
        EXPECT_EQ(Session::current().ConnectString, connectString);
        EXPECT_TRUE(Session::current().LoggedOn);
        EXPECT_EQ(w.mdiArea()->subWindowList().size(), 1) << "the open list stays";
        EXPECT_NE(ReadIni(settingsFile(), "PlanMain", "Web", ""), "2");
        EXPECT_FALSE(w.menuAction("PostgreSQL database")->isChecked());
    }
    Logout();
    PgDatabase::closeAll();
    // The prompter lives on this test's stack, so it is detached from the shared session before it
    // goes.
    Session::current().setPrompter(nullptr);
    Session::current().reset();
}
