// The remote mode end to end: the program's client against the real velmora-webdb.
#include "webdbfixture.h"

#include "core/dataaccess.h"
#include "core/httpget.h"
#include "core/inifile.h"
#include "core/programfolder.h"
#include "core/recordset.h"
#include "core/remoteclient.h"
#include "core/userauth.h"
#include "core/webaddress.h"
#include "data/pgmigrate.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTcpServer>
#include <QThread>
#include <QUrl>

#include <atomic>
#include <memory>
#include <vector>

using namespace velmora;
using namespace velmora::test;

namespace {

// A text that "&", "#", "+", "%" and an apostrophe would each cut or change in an address.
const QString kAwkward = QString::fromUtf8("Zoë & Jürgen #1 + 50% 'ok' — Привет");

// A plain GET with an optional cookie and no client logic, so the tests see status and body as the
// server sent them.
HttpReply rawGet(const QString &address, const QByteArray &cookie = QByteArray())
{
    HttpRequest request;
    request.address = address;
    request.cookie = cookie;
    return httpExchange(request);
}

} // namespace

TEST(WebAddress, StoredAndBaseAddresses)
{
    struct Case
    {
        const char *typed, *stored, *base;
    } cases[] = {
        {"  http://db.example.org/velmora  ", "db.example.org/velmora/",
         "http://db.example.org/velmora/"},
        {"HTTP://db.example.org/", "db.example.org/", "http://db.example.org/"},
        {"db.example.org\\pages\\", "db.example.org\\pages\\", "http://db.example.org/pages/"},
        {"https://db.example.org:8443/v", "https://db.example.org:8443/v/",
         "https://db.example.org:8443/v/"},
        {"   ", "", "http://"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(normalizeWebAddress(QString::fromUtf8(c.typed)), QString::fromUtf8(c.stored));
        EXPECT_EQ(webBaseUrl(QString::fromUtf8(c.stored)), QString::fromUtf8(c.base));
    }
}

TEST_P(WebDbStoreTest, ATaskIsCreatedEditedListedAndDeletedOverTheServer)
{
    ASSERT_TRUE(startServer());
    Session &s = Session::current();
    pointAt(s);
    // A wrong password is not a transport error: the call succeeds, its value is false and the
    // session stays logged off.
    auto wrong = Logon("admin", "nope");
    ASSERT_TRUE(wrong.ok()) << wrong.error().toStdString();
    EXPECT_FALSE(wrong.value());
    EXPECT_FALSE(s.LoggedOn);
    // The user name is matched regardless of case.
    auto ok = Logon("ADMIN", "");
    ASSERT_TRUE(ok.ok()) << ok.error().toStdString();
    ASSERT_TRUE(ok.value());
    // Key 1 is admin's, and the server reports it as an administrator.
    EXPECT_EQ(s.CurrentUserKey, 1);
    EXPECT_TRUE(s.isAdministrator());

    // New, by the temporary-mark protocol.
    Recordset rs;
    // A key of 0 opens an empty set with Task's columns, ready for the new row.
    Status opened = OpenRecordset(rs, "select * from Task where PKey=0");
    ASSERT_TRUE(opened.ok()) << opened.error().toStdString();
    rs.addNew();
    rs.setValue("TskName", kAwkward);
    rs.setValue("StartDate", QDateTime(QDate(2026, 3, 2), QTime(8, 30)));
    auto key = SaveNewRecord(rs, "Task");
    ASSERT_TRUE(key.ok()) << key.error().toStdString();
    EXPECT_EQ(scalar(QStringLiteral("select TskName from Task where PKey=%1").arg(key.value())),
              kAwkward);
    // The owner and time stamp were filled in by the server; the client set neither.
    EXPECT_EQ(scalar(QStringLiteral("select UserRecord from Task where PKey=%1").arg(key.value())),
              "1");
    EXPECT_NE(scalar(QStringLiteral("select TimeRecord from Task where PKey=%1").arg(key.value())),
              "");

    // Listed through a LIKE with "%" and the awkward characters, read back whole.
    ASSERT_TRUE(
        OpenRecordset(rs, "select PKey,TskName,StartDate from Task where TskName like '%& J%#1 +%'")
            .ok());
    ASSERT_EQ(rs.recordCount(), 1);
    EXPECT_EQ(ToLong(rs.value("PKey")), key.value());
    EXPECT_EQ(rs.value("TskName").toString(), kAwkward);
    EXPECT_EQ(rs.value("StartDate").toDateTime(), QDateTime(QDate(2026, 3, 2), QTime(8, 30)));

    // Edited: every field read back from the file.
    ASSERT_TRUE(
        OpenRecordset(rs, QStringLiteral("select * from Task where PKey=%1").arg(key.value()))
            .ok());
    // The edit saves every field of a row read with select *, not just the changed ones.
    rs.setValue("TskName", QStringLiteral("renamed ") + kAwkward);
    rs.setValue("PercentComplete", 40);
    ASSERT_TRUE(SaveRecordset(rs).ok());
    EXPECT_EQ(scalar(QStringLiteral("select TskName || '|' || PercentComplete from Task where "
                                    "PKey=%1")
                         .arg(key.value())),
              QStringLiteral("renamed ") + kAwkward + QStringLiteral("|40"));

    // A statement the server refuses is a failure, never "done".
    EXPECT_FALSE(WebExecute("delete from NoSuchTable where PKey=1").ok());
    ASSERT_TRUE(WebExecute(QStringLiteral("delete from Task where PKey=%1").arg(key.value())).ok());
    // The task made above was the only one, so none are left.
    EXPECT_EQ(scalar("select count(*) from Task"), "0");

    Logout();
    // Logout clears the client's cookie.
    EXPECT_TRUE(s.WebCookie.isEmpty());
    // The server also ended the session, so a request made straight through the remote source is
    // refused with a login error.
    EXPECT_EQ(remoteSource().openRecordset(rs, "select * from Task").error().contains("login"),
              true)
        << "the server ended the session";
}

// One putdata that deletes a row before the rows it adds: each new row gets the key the server
// gave that row, not its neighbour's.
TEST_P(WebDbStoreTest, NewKeysComeBackToTheirRowsWhenDeletedRowsComeFirst)
{
    exec("insert into Task (TskName) values ('old 0'), ('old 1'), ('old 2')");
    ASSERT_TRUE(startServer());
    Session &s = Session::current();
    pointAt(s);
    ASSERT_TRUE(Logon("admin", "").valueOr(false));

    Recordset rs;
    ASSERT_TRUE(OpenRecordset(rs, "select * from Task order by PKey").ok());
    ASSERT_EQ(rs.recordCount(), 3);
    rs.moveFirst();
    // The deleted row comes first in the save, ahead of the three new ones.
    ASSERT_TRUE(rs.deleteRecord());
    for (const char *name : {"new A", "new B", "new C"}) {
        rs.addNew();
        rs.setValue("TskName", QString::fromLatin1(name));
    }
    const Status saved = SaveRecordset(rs);
    ASSERT_TRUE(saved.ok()) << saved.error().toStdString();

    int seen = 0;
    // Each row's key must match the key stored under its name. Keys handed out by position,
    // counting the deleted row, would land one row off.
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        const QString name = rs.value("TskName").toString();
        EXPECT_EQ(QString::number(ToLong(rs.value("PKey"))),
                  scalar(QStringLiteral("select PKey from Task where TskName='%1'").arg(name)))
            << name.toStdString();
        ++seen;
    }
    // Two old rows and three new ones.
    EXPECT_EQ(seen, 5);
    EXPECT_EQ(scalar("select count(*) from Task where TskName='old 0'"), "0");
}

TEST_P(WebDbStoreTest, TwoClientsSavingOneRowTheSecondIsToldOfTheConflict)
{
    ASSERT_TRUE(startServer());
    exec("insert into Task (TskName, PercentComplete) values ('shared', 0)");
    Session first, second;
    Recordset a, b;
    // Both sessions log on as ann and read the row before either changes it.
    for (auto [s, rs] : {std::pair{&first, &a}, std::pair{&second, &b}}) {
        pointAt(*s);
        Session::ActingScope acting(*s);
        ASSERT_TRUE(Logon("ann", "ann-pw").valueOr(false));
        ASSERT_TRUE(OpenRecordset(*rs, "select * from Task where TskName='shared'").ok());
    }
    {
        Session::ActingScope acting(second);
        b.setValue("TskName", "second's name");
        // The second client saves first, so the first now holds stale originals.
        ASSERT_TRUE(SaveRecordset(b).ok());
    }
    Session::ActingScope acting(first);
    a.setValue("TskName", "first's name");
    const Status st = SaveRecordset(a);
    // The first save is compared with the changed row and refused, not applied over it.
    ASSERT_FALSE(st.ok()) << "a row changed meanwhile must not be overwritten";
    EXPECT_TRUE(st.error().contains("Someone else changed")) << st.error().toStdString();
    EXPECT_EQ(scalar("select TskName from Task"), "second's name");
    // The refused edit stays in the set, so the user can redo it.
    EXPECT_TRUE(a.hasPendingChanges()) << "the first client keeps its edit to redo";
}

TEST_P(WebDbStoreTest, NoPageButLogonAnswersWithoutASession)
{
    ASSERT_TRUE(startServer());
    exec("insert into Task (TskName) values ('secret plan')");
    const QString sql = QString::fromLatin1(QUrl::toPercentEncoding("select * from Task"));
    // Each page is tried with no cookie and with a session value the server never issued.
    for (const QByteArray &cookie : {QByteArray(), QByteArray("VelmoraSession=0123abcd")}) {
        for (const QString &page :
             {QStringLiteral("getdata.asp?ID=") + sql,
              QStringLiteral("exedata.asp?ID=") +
                  QString::fromLatin1(QUrl::toPercentEncoding("delete from Task")),
              QStringLiteral("logout.asp?ID=1")}) {
            SCOPED_TRACE(page.toStdString() + " " + cookie.toStdString());
            // Both a read of the secret task and a deletion of all tasks are sent.
            const HttpReply reply = rawGet(m_url + page, cookie);
            EXPECT_EQ(reply.status, 401);
            EXPECT_FALSE(reply.body.contains("secret plan"));
        }
        HttpRequest post;
        post.address = m_url + "putdata.asp";
        post.cookie = cookie;
        post.post = true;
        post.body = "<xml/>";
        // The POST page is refused the same way before its body is read as data.
        EXPECT_EQ(httpExchange(post).status, 401);
    }
    // The deletion sent without a session did not run.
    EXPECT_EQ(scalar("select count(*) from Task"), "1");
}

TEST_P(WebDbStoreTest, QueriesOnlyReadAndNeverShowAPassword)
{
    ASSERT_TRUE(startServer());
    exec("insert into Task (TskName) values ('keep me')");
    Session &s = Session::current();
    pointAt(s);
    ASSERT_TRUE(Logon("admin", "").valueOr(false));
    Recordset rs;
    // Every statement here is sent through the read path. Each writes, attaches a file, changes
    // the engine's setup, joins a second statement, or hides a deletion inside a query.
    for (const char *sql :
         {"update Task set TskName='gone'", "delete from Task",
          "insert into Task (TskName) values ('x')", "attach database 'elsewhere.db' as other",
          "pragma writable_schema=1", "select 1; delete from Task",
          "select PKey from Task where 0 < (select count(*) from (delete from Task returning 1) d)",
          "with d as (delete from Task returning 1) select count(*) from d"}) {
        SCOPED_TRACE(sql);
        EXPECT_FALSE(remoteSource().openRecordset(rs, sql).ok());
    }
    EXPECT_EQ(scalar("select count(*) from Task"), "1");
    EXPECT_EQ(scalar("select TskName from Task"), "keep me");
    // The attach created no file in the test home.
    EXPECT_FALSE(QFile::exists(m_home.file("elsewhere.db")));

    // The hashes as stored, which no reply may carry in any form.
    const QString annHash = scalar("select UPassword from users where UserName='ann'");
    // The hash is read straight from the database, so the reply checks below know what to look
    // for.
    ASSERT_TRUE(annHash.startsWith("pbkdf2"));
    const QStringList answered = {"select * from users",
                                  "select UPassword from users",
                                  "select UPassword as p from users",
                                  "select UserName || UPassword as x from users",
                                  "select count(*) as n from users where UPassword like 'pbkdf2%'",
                                  "select * from users u join users v on u.PKey = v.PKey"};
    // Ways around a view or a role, which one engine or the other refuses.
    const QStringList tricks = {
        "select * from main.users",
        "select * from public.users",
        "select u from public.users u",
        "select row_to_json(u) from users u",
        "select query_to_xml('select * from public.users', true, false, '')",
        "select set_config('role', 'none', false), * from users",
        "select * from (select set_config('role', 'none', false)) r, public.users"};
    for (const QString &sql : answered + tricks) {
        SCOPED_TRACE(sql.toStdString());
        const HttpReply reply = rawGet(remotePageAddress(s, "getdata.asp", sql), s.WebCookie);
        if (answered.contains(sql))
            EXPECT_EQ(reply.status, 200) << reply.body.toStdString();
        else
            EXPECT_TRUE(reply.status == 200 || reply.status == 400) << reply.body.toStdString();
        // No reply carries the prefix, the hash's last 20 characters, or a value of the UPassword
        // column.
        EXPECT_FALSE(reply.body.contains("pbkdf2"));
        EXPECT_FALSE(reply.body.contains(annHash.right(20).toUtf8()));
        EXPECT_FALSE(reply.body.contains("UPassword=")) << "the column may come, never a value";
        // The count query must not report the number of matching hashes.
        EXPECT_FALSE(reply.body.contains("n=\"2\"")) << "a password cannot be probed either";
    }
    // Nor can an update copy one into a field that can be read.
    const Status copied = WebExecute("update Task set TskName=(select UPassword from users where "
                                     "UserName='ann')");
    // The update runs but copies nothing: the task name ends up Null.
    EXPECT_TRUE(copied.ok()) << copied.error().toStdString();
    EXPECT_EQ(scalar("select coalesce(TskName, '<null>') from Task"), "<null>");
    // A role a statement changed to would outlive it on the worker's connection: none can.
    for (int i = 0; i < 8; ++i)
        EXPECT_FALSE(remoteSource()
                         .openRecordset(rs, "select UPassword from public.users where PKey=1")
                         .ok());
}

// The table of session token hashes is the server's alone: no query shows a hash, no
// statement copies one into a readable field, and no client writes a row of it.
TEST_P(WebDbStoreTest, SessionHashesAreNeitherReadNorWrittenByClients)
{
    // A session row written straight into the table before the server starts, so no client made
    // it.
    exec("insert into VelmoraSession (TokenHash, UserKey, Address) "
         "values ('tokenhash-secret-4711', 2, '10.0.0.1')");
    exec("insert into Task (TskName) values ('keep me')");
    ASSERT_TRUE(startServer());
    Session &s = Session::current();
    pointAt(s);
    ASSERT_TRUE(Logon("admin", "").valueOr(false));
    // Reads of the hash: whole table, the column alone, a LIKE probe counted, and a WITH clause.
    for (const char *sql :
         {"select * from VelmoraSession", "select TokenHash from VelmoraSession",
          "select count(*) as n from VelmoraSession where TokenHash like 'tokenhash-secret%'",
          "with x as (select TokenHash as t from VelmoraSession) select * from x"}) {
        SCOPED_TRACE(sql);
        const HttpReply reply = rawGet(remotePageAddress(s, "getdata.asp", sql), s.WebCookie);
        EXPECT_TRUE(reply.status == 200 || reply.status == 400) << reply.body.toStdString();
        EXPECT_FALSE(reply.body.contains("tokenhash-secret")) << reply.body.toStdString();
        // The count over the probe must not come back as one match.
        EXPECT_FALSE(reply.body.contains("n=\"1\"")) << "a hash cannot be probed either";
    }
    (void)WebExecute("update Task set TskName=(select min(TokenHash) from VelmoraSession)");
    EXPECT_NE(scalar("select coalesce(TskName, '<null>') from Task"), "tokenhash-secret-4711");
    // Deletion, reassignment and an added session row: each must be refused.
    for (const char *sql :
         {"delete from VelmoraSession", "update VelmoraSession set UserKey=1",
          "insert into VelmoraSession (TokenHash, UserKey) values ('mine', 1)"}) {
        SCOPED_TRACE(sql);
        EXPECT_FALSE(WebExecute(QString::fromLatin1(sql)).ok());
    }
    // The stored row is exactly as inserted.
    EXPECT_EQ(scalar("select TokenHash || '|' || UserKey from VelmoraSession"),
              "tokenhash-secret-4711|2");
    EXPECT_EQ(scalar("select count(*) from VelmoraSession"), "1");
}

// A password goes to the server as its hash and is never read back: the column comes without
// values, and a change of it is a plain set, not compared with a value the client never saw.
TEST_P(WebDbStoreTest, PasswordsAreSetOverTheServerButNeverReadBack)
{
    ASSERT_TRUE(startServer());
    // Each check logs on through a separate session and logs out again, so it leaves no session
    // and does not disturb the current one.
    auto logsOn = [&](const QString &user, const QString &password) {
        Session other;
        pointAt(other);
        Session::ActingScope acting(other);
        const bool ok = Logon(user, password).valueOr(false);
        Logout();
        return ok;
    };
    Session &s = Session::current();
    pointAt(s);
    ASSERT_TRUE(Logon("admin", "").valueOr(false));

    // Changed by the administrator, in the same save as another column.
    Recordset rs;
    ASSERT_TRUE(OpenRecordset(rs, "select * from users where UserName='ann'").ok());
    ASSERT_EQ(rs.recordCount(), 1);
    // The password column comes back with no value.
    EXPECT_TRUE(isNull(rs.value("UPassword")));
    // The client hashes the new password before the save sends it.
    ASSERT_TRUE(rs.setValue("UPassword", hashPassword("ann-new")));
    // A second column changes in the same save.
    ASSERT_TRUE(rs.setValue("TaskEdit", 0));
    const Status changed = SaveRecordset(rs);
    ASSERT_TRUE(changed.ok()) << changed.error().toStdString();
    EXPECT_TRUE(logsOn("ann", "ann-new"));
    // The old password no longer works, so the new hash replaced it.
    EXPECT_FALSE(logsOn("ann", "ann-pw"));
    EXPECT_EQ(scalar("select TaskEdit from users where UserName='ann'"), "0");

    // A new user with a password.
    ASSERT_TRUE(OpenRecordset(rs, "select * from users where PKey=0").ok());
    rs.addNew();
    rs.setValue("UserName", "cy");
    rs.setValue("UPassword", hashPassword("cy-pw"));
    rs.setValue("Status", 1);
    // A new user saved with a hashed password can log on.
    const Result<long> key = SaveNewRecord(rs, "users");
    ASSERT_TRUE(key.ok()) << key.error().toStdString();
    EXPECT_TRUE(logsOn("cy", "cy-pw"));

    // Someone else's change of another column in between is still a conflict.
    ASSERT_TRUE(OpenRecordset(rs, "select * from users where UserName='cy'").ok());
    // Another column changes behind the client's back, between its read and its save.
    exec("update users set UserName='cyril' where UserName='cy'");
    rs.setValue("UPassword", hashPassword("cy-2"));
    rs.setValue("UserName", "cy2");
    // The save is refused as a conflict, password change included.
    EXPECT_FALSE(SaveRecordset(rs).ok());
    // The outside rename stands and the password is unchanged.
    EXPECT_TRUE(logsOn("cyril", "cy-pw"));

    // bob may not manage users: his save of a password is refused and changes nothing.
    Session bob;
    pointAt(bob);
    {
        Session::ActingScope acting(bob);
        ASSERT_TRUE(Logon("bob", "bob-pw").valueOr(false));
        bob.rights.grantAll(); // a client that lies about its rights
        Recordset own;
        // If the server refuses even the read, there is nothing to save; if it answers, the save
        // must fail.
        if (OpenRecordset(own, "select * from users where UserName='ann'").ok() && !own.eof()) {
            own.setValue("UPassword", hashPassword("bob-knows"));
            EXPECT_FALSE(SaveRecordset(own).ok());
        }
        Logout();
    }
    // bob's hash was never stored; ann's own password still works.
    EXPECT_FALSE(logsOn("ann", "bob-knows"));
    EXPECT_TRUE(logsOn("ann", "ann-new"));
}

TEST_P(WebDbStoreTest, EachUserActsWithTheirOwnRightsWhateverTheClientClaims)
{
    ASSERT_TRUE(startServer());
    exec("insert into Task (TskName) values ('t')");
    // Atomic because both threads count into them at once.
    std::atomic<int> annDone{0}, bobRefused{0}, bobDone{0}, failures{0};
    auto work = [&](const QString &user, const QString &password, bool isAnn) {
        Session s;
        pointAt(s);
        Session::ActingScope acting(s);
        if (!Logon(user, password).valueOr(false)) {
            ++failures;
            return;
        }
        s.rights.grantAll(); // a client that lies about its rights
        // Fifteen rounds, each an update statement and a row save.
        for (int i = 0; i < 15; ++i) {
            const Status st = WebExecute(
                QStringLiteral("update Task set TskName='%1 %2' where PKey=1").arg(user).arg(i));
            if (isAnn)
                (st.ok() ? annDone : failures)++;
            else
                (st.ok() ? bobDone : bobRefused)++;
            Recordset rs;
            if (!OpenRecordset(rs, "select * from Task where PKey=1").ok()) {
                ++failures;
                continue;
            }
            // The value always differs from the stored one, so every save really sends a change.
            rs.setValue("PercentComplete", isAnn ? i : 100 + i); // always a change
            const Status saved = SaveRecordset(rs);
            if (isAnn && !saved.ok() && !saved.error().contains("Someone else")) ++failures;
            // bob's save counts as done or refused, so his two requests per round give 30 in all.
            if (!isAnn) (saved.ok() ? bobDone : bobRefused)++;
        }
    };
    QThread *ann = QThread::create(work, QStringLiteral("ann"), QStringLiteral("ann-pw"), true);
    QThread *bob = QThread::create(work, QStringLiteral("bob"), QStringLiteral("bob-pw"), false);
    ann->start();
    bob->start();
    // Two minutes per thread before the test gives up.
    ASSERT_TRUE(ann->wait(120000));
    ASSERT_TRUE(bob->wait(120000));
    delete ann;
    delete bob;
    EXPECT_EQ(failures, 0);
    // All 15 of ann's statements went through, whatever bob's thread was doing alongside.
    EXPECT_EQ(annDone, 15);
    EXPECT_EQ(bobDone, 0);
    // All 15 statements and all 15 saves from bob were refused, though his client claimed every
    // right.
    EXPECT_EQ(bobRefused, 30);
    // The name is one of ann's, never bob's.
    EXPECT_TRUE(scalar("select TskName from Task").startsWith("ann "));
}

// Servers started together on one database (a restart overlapping the old one, two offices'
// servers) all come up: each one's first start sets up the same roles and views.
TEST_P(WebDbStoreTest, ServersStartedTogetherAllServe)
{
    // Four servers on the same database, started without waiting for one another.
    const QStringList database =
        m_kind == StoreKind::Sqlite ? QStringList{"--db", m_db} : QStringList{"--pg", m_conninfo};
    std::vector<std::unique_ptr<QProcess>> servers;
    for (int i = 0; i < 4; ++i) {
        servers.push_back(std::make_unique<QProcess>());
        // Port 0 lets each pick a free port. --allow-empty-password lets them start while admin
        // has no password.
        servers.back()->start(VELMORA_WEBDB,
                              database + QStringList{"--listen", "127.0.0.1:0", "--threads", "2",
                                                     "--allow-empty-password"});
    }
    for (auto &server : servers) {
        SCOPED_TRACE(servers.size());
        ASSERT_TRUE(server->waitForStarted(10000));
        // The first line a server prints is its address; reading goes on while it runs, until that
        // line arrives.
        while (!server->canReadLine() && server->state() == QProcess::Running)
            server->waitForReadyRead(10000);
        const QString url = QString::fromUtf8(server->readLine()).trimmed();
        // A server that exits instead shows its error output.
        EXPECT_TRUE(url.startsWith("http://127.0.0.1:"))
            << server->readAllStandardError().toStdString();
        Session client;
        // The client is pointed straight at the address the server printed.
        client.WebMode = 1;
        client.WebBaseUrl = url;
        Session::ActingScope acting(client);
        EXPECT_TRUE(Logon("ann", "ann-pw").valueOr(false));
        Logout();
    }
    for (auto &server : servers) {
        // Stopped at the end so no server outlives the test.
        server->terminate();
        server->waitForFinished(10000);
    }
}

// The database server restarted under a running velmora-webdb (its connections cut): the
// next requests are served on new connections, and nothing is reported done that was not.
TEST_P(WebDbStoreTest, ConnectionsCutUnderTheServerAreOpenedAgain)
{
    if (m_kind == StoreKind::Sqlite) GTEST_SKIP() << "a file has no connection to lose";
    ASSERT_TRUE(startServer());
    Session &s = Session::current();
    pointAt(s);
    ASSERT_TRUE(Logon("ann", "ann-pw").valueOr(false));
    Recordset rs;
    // Eight reads so that the server has open connections to lose.
    for (int i = 0; i < 8; ++i)
        ASSERT_TRUE(OpenRecordset(rs, "select * from Task").ok());
    // Ends every backend on the database except the test's own, so all of the server's connections
    // are cut.
    exec("select pg_terminate_backend(pid) from pg_stat_activity where datname = "
         "current_database() and pid <> pg_backend_pid()");
    for (int i = 0; i < 8; ++i) {
        const Status read = OpenRecordset(rs, "select * from Task where PKey=0");
        // Each read after the cut must succeed on a new connection.
        EXPECT_TRUE(read.ok()) << read.error().toStdString();
    }
    // Cut again before the writes, so the saves meet dead connections too.
    exec("select pg_terminate_backend(pid) from pg_stat_activity where datname = "
         "current_database() and pid <> pg_backend_pid()");
    for (int i = 0; i < 8; ++i) {
        ASSERT_TRUE(OpenRecordset(rs, "select * from Task where PKey=0").ok());
        rs.addNew();
        rs.setValue("TskName", QStringLiteral("after %1").arg(i));
        const Result<long> key = SaveNewRecord(rs, "Task");
        EXPECT_TRUE(key.ok()) << key.error().toStdString();
    }
    // Exactly eight: a save retried after the cut was stored once, and none was lost.
    EXPECT_EQ(scalar("select count(*) from Task where TskName like 'after %'"), "8");
}

// A database copied anew into the one the server serves (migrate --replace) while it runs: the
// copy comes without the server's view of users and its roles' grants, which the server puts
// back, so its clients go on reading and saving.
TEST_P(WebDbStoreTest, ADatabaseMigratedAnewUnderTheServerIsServed)
{
    if (m_kind == StoreKind::Sqlite) GTEST_SKIP() << "a file is replaced as a restore";
    ASSERT_TRUE(startServer());
    Session &s = Session::current();
    pointAt(s);
    ASSERT_TRUE(Logon("ann", "ann-pw").valueOr(false));
    Recordset rs;
    ASSERT_TRUE(OpenRecordset(rs, "select * from Task").ok());

    // A fresh SQLite file in the test home, migrated into Postgres with replace.
    const QString file = m_home.file(QStringLiteral("anew.mdb"));
    ASSERT_TRUE(createDatabaseFile(file).ok());
    {
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &db), SQLITE_OK);
        // The new database has ann with her rights and one task of its own.
        const QByteArray sql =
            QStringLiteral("insert into users (UserName, UPassword, Status, TaskShow, TaskNew, "
                           "TaskEdit) values ('ann', '%1', 1, 1, 1, 1); "
                           "insert into Task (TskName) values ('migrated')")
                .arg(hashPassword(QStringLiteral("ann-pw")))
                .toUtf8();
        EXPECT_EQ(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    // The third argument asks for the existing Postgres database to be replaced while the server
    // runs.
    const Status migrated = migrateToPostgres(file, m_conninfo, true);
    ASSERT_TRUE(migrated.ok()) << migrated.error().toStdString();

    const Status read = OpenRecordset(rs, "select TskName from Task");
    ASSERT_TRUE(read.ok()) << read.error().toStdString();
    // The same session, opened before the migration, reads the migrated task.
    EXPECT_EQ(rs.value("TskName").toString(), "migrated");
    ASSERT_TRUE(OpenRecordset(rs, "select * from users").ok());
    // The users read still comes without password values.
    EXPECT_TRUE(rs.value("UPassword").isNull());
    ASSERT_TRUE(OpenRecordset(rs, "select * from Task where PKey=0").ok());
    rs.addNew();
    rs.setValue("TskName", QStringLiteral("after"));
    const Result<long> key = SaveNewRecord(rs, "Task");
    EXPECT_TRUE(key.ok()) << key.error().toStdString();
    // The migrated task and the one just saved; the rows from before the replace are gone.
    EXPECT_EQ(scalar("select count(*) from Task"), "2");
}

INSTANTIATE_TEST_SUITE_P(Stores, WebDbStoreTest,
                         ::testing::Values(StoreKind::Sqlite, StoreKind::Postgres), storeName);

TEST_F(WebDbTest, AHostThatNeverAnswersEndsInErrorConnectAfterOneLoginAndRetry)
{
    // Listens but never reads or answers, so every request waits until the client gives up.
    QTcpServer silent; // takes connections and never reads them
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    Session &s = Session::current();
    // The session is set up as logged on in remote mode, aimed at the silent server.
    s.WebMode = 1;
    s.WebBaseUrl = QStringLiteral("http://127.0.0.1:%1/").arg(silent.serverPort());
    s.LoggedOn = true;
    int logins = 0;
    // Counts how often the client logs on again; it reports success so that the retry goes ahead.
    s.loginHook = [&] {
        ++logins;
        s.LoggedOn = true;
        return true;
    };
    QElapsedTimer clock;
    clock.start();
    Recordset rs;
    const Status st = OpenRecordset(rs, "select * from Task");
    // The final error text after both tries.
    EXPECT_EQ(st.error(), "Error connect");
    // One new logon between the two tries, no more.
    EXPECT_EQ(logins, 1);
    // Two tries of about five seconds each give at least 10 s; 14 s allows for slack.
    EXPECT_GE(clock.elapsed(), 10000) << "two tries of about 5 seconds each";
    EXPECT_LT(clock.elapsed(), 14000);
    s.loginHook = nullptr;
}

TEST_F(WebDbTest, HttpsWithATestCertificateTrustedThroughTheCaFileSetting)
{
    const QString cert = m_home.file("cert.pem"), key = m_home.file("key.pem");
    QProcess openssl;
    openssl.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key,
                              "-out", cert, "-days", "1", "-subj", "/CN=127.0.0.1", "-addext",
                              "subjectAltName=IP:127.0.0.1"});
    ASSERT_TRUE(openssl.waitForFinished(60000));
    ASSERT_EQ(openssl.exitCode(), 0) << openssl.readAllStandardError().toStdString();
    // The server serves HTTPS with that certificate and key.
    ASSERT_TRUE(startServer({"--cert", cert, "--key", key}));
    ASSERT_TRUE(m_url.startsWith("https://"));

    Session &s = Session::current();
    s.WebMode = 1;
    s.WebBaseUrl = webBaseUrl(normalizeWebAddress(m_url));
    // Before the setting, the certificate is not trusted and the logon fails.
    EXPECT_FALSE(Logon("admin", "").ok()) << "an unknown certificate is not trusted";
    // With the certificate named as CAFile in the settings file, the same logon succeeds.
    ASSERT_TRUE(WriteIni(settingsFile(), "PlanMain", "CAFile", cert));
    auto ok = Logon("admin", "");
    ASSERT_TRUE(ok.ok()) << ok.error().toStdString();
    ASSERT_TRUE(ok.value());
    Recordset rs;
    ASSERT_TRUE(OpenRecordset(rs, "select UserName from users where PKey=1").ok());
    EXPECT_EQ(rs.value("UserName").toString(), "admin");
    // A GET with no cookie gets no cookie back.
    EXPECT_TRUE(rawGet(s.WebBaseUrl + "getdata.asp?ID=select%201").setCookie.isEmpty());
}
