// Attacks on velmora-webdb's rights as a hostile user of the firm makes them, with the
// program's own requests and with raw ones the program never sends; each is replayed on both
// stores and the database is read afterwards.
#include "webdbfixture.h"

#include "core/dataaccess.h"
#include "core/httpget.h"
#include "core/recordset.h"
#include "core/remoteclient.h"
#include "core/rowsetxml.h"
#include "core/userauth.h"

#include <QTcpSocket>
#include <QUrl>

#include <functional>

using namespace velmora;
using namespace velmora::test;

namespace {

// Fixture for the rights tests, run once per store kind. On top of the base fixture it adds cy
// with no rights and nu with show and new rights only. It adds three tasks and rows that refer to
// them, then starts the server. Each test compares snapshot() before and after its requests.
class WebDbRightsTest : public WebDbStoreTest
{
protected:
    void SetUp() override
    {
        WebDbStoreTest::SetUp();
        // The base SetUp reports its failures through ASSERT. Stopping here keeps rows from being
        // written into a database that was never made ready.
        if (HasFatalFailure()) return;
        // cy has no rights at all; nu may create tasks but not change them.
        exec(
            QStringLiteral("insert into users (UserName, UPassword, Status) values ('cy', '%1', 1)")
                .arg(hashPassword("cy-pw")));
        // nu gets TaskShow and TaskNew but no TaskEdit, so it may add tasks but not change one it
        // did not create.
        exec(QStringLiteral("insert into users (UserName, UPassword, Status, TaskShow, TaskNew) "
                            "values ('nu', '%1', 1, 1, 1)")
                 .arg(hashPassword("nu-pw")));
        // The job lines and the predecessor below refer to these tasks by keys 1 to 3.
        exec("insert into Task (TskName) values ('one'), ('two'), ('three')");
        // Two job lines on task 3. KeysAreNeitherChangedNorGiven checks they still join a task, so
        // a key moved off 3 would show there.
        exec("insert into PersonJob (TaskKey, EstJobHours) values (3, 8), (3, 4)");
        exec("insert into Predecessor (TaskKey, PredTask) values (2, 1)");
        // Amounts 100 and 200 give snapshot() a sum of 300, which any changed or added amount
        // alters.
        exec("insert into MonAccountAction (AccountKey, EstAmount) values (1, 100), (1, 200)");
        // The owner key is looked up by name, not assumed, so the event belongs to ann whatever
        // key she holds.
        exec("insert into Calendar (ESubject, UserRecord) values ('ann''s meeting', "
             "(select PKey from users where UserName='ann'))");
        // Started only after the rows exist, so every test meets the same data through the server.
        ASSERT_TRUE(startServer());
    }

    // A client logged on as `user`, which claims every right and to be an administrator, so
    // that only the server stands between it and the database.
    void logOnLying(Session &s, const QString &user, const QString &password)
    {
        // The logon must succeed with the real password first; only then is the session's view of
        // itself forged.
        pointAt(s);
        Session::ActingScope acting(s);
        ASSERT_TRUE(Logon(user, password).valueOr(false)) << user.toStdString();
        // Forged after the logon, so every check the client makes passes. Each refusal a test
        // expects can then only have come from the server.
        s.rights.grantAll();
        s.CurrentUserStatus = 0;
    }

    // Sends a POST built by hand with the session's cookie. The body can then be anything,
    // including rowsets the program itself would never write.
    HttpReply post(const Session &s, const QString &page, const QByteArray &body)
    {
        HttpRequest request;
        request.address = m_url + page;
        request.cookie = s.WebCookie;
        request.post = true;
        request.body = body;
        // putdata.asp takes rowset XML. The other pages take a form body such as "ID=" plus the
        // percent-encoded statement.
        request.contentType =
            page == u"putdata.asp" ? "text/xml" : "application/x-www-form-urlencoded";
        return httpExchange(request);
    }

    // The state an attack must leave alone.
    QString snapshot() const
    {
        // Joins the figures with '/'. After SetUp, with tasks 1 to 3, it reads
        // "3/6/2/1/2/300/1/ann's meeting/two", since 'two' sorts after 'three'. A row added,
        // deleted, re-keyed, renamed or re-priced changes one of the parts.
        return scalar("select (select count(*) from Task) || '/' || (select sum(PKey) from Task) "
                      "|| '/' || (select count(*) from PersonJob) || '/' || (select count(*) "
                      "from Predecessor) || '/' || (select count(*) from MonAccountAction) || "
                      "'/' || (select sum(EstAmount) from MonAccountAction) || '/' || (select "
                      "count(*) from Calendar) || '/' || (select max(ESubject) from Calendar) || "
                      "'/' || (select max(TskName) from Task)");
    }
};

// A row as read, posted back changed as `change` says: the stored originals included, which a
// client is free to forge.
QByteArray
forged(const Recordset &read, int row, Recordset::RowStatus status,
       const std::function<void(QVector<QVariant> &values, QVector<QVariant> &originals)> &change)
{
    // The new one-row set reuses the read's fields, key flags included, so the XML describes the
    // same columns as the real read.
    Recordset rs(read.fields());
    QVector<QVariant> values, originals;
    for (int f = 0; f < read.fieldCount(); ++f) {
        values << read.storedValue(row, f);
        // Originals start equal to the values; change() may then forge either list.
        originals << read.storedValue(row, f);
    }
    change(values, originals);
    // The status decides whether the row is written as an update, a deletion or a new row.
    rs.appendLoadedRow(values, status, originals);
    // If the rowset cannot be written, the body is empty and the server sees a request with no
    // rows.
    return writeRowsetXml(rs).valueOr(QByteArray());
}

int fieldOf(const Recordset &rs, const char *name)
{
    return rs.fieldIndex(QString::fromLatin1(name));
}

} // namespace

TEST_P(WebDbRightsTest, StatementsOnTablesNoRightGivesAreRefused)
{
    // Taken before any request, so the final comparison covers every case in the table.
    const QString before = snapshot();
    Session cy, ann;
    logOnLying(cy, "cy", "cy-pw");
    logOnLying(ann, "ann", "ann-pw"); // may change tasks, nothing else
    // Each case pairs a statement with the session that sends it. cy's cases touch tables it has
    // no right on. ann's touch tables her task right does not cover, including the key sequence, a
    // server table and her own user row.
    struct Case
    {
        Session *who;
        const char *sql;
    } cases[] = {
        {&cy, "delete from MonAccountAction"},
        {&cy, "delete from PersonJob"},
        {&cy, "delete from Calendar"},
        {&cy, "delete from Predecessor"},
        {&cy, "update Task set TskName='x'"},
        {&ann, "update MonAccountAction set EstAmount=1000000"},
        {&ann, "delete from Calendar"}, // ann's own event, but a statement may hit any row
        {&ann, "update ProjectType set GroupName='x'"},
        {&ann, "update sqlite_sequence set seq=9223372036854775807"},
        {&ann, "update VelmoraViewColumns set TypeName='TEXT'"},
        {&ann, "update users set Status=0 where UserName='ann'"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sql);
        // Each statement is sent through its own session's cookie.
        Session::ActingScope acting(*c.who);
        // The server must refuse the statement, not run it on zero rows.
        EXPECT_FALSE(WebExecute(QString::fromLatin1(c.sql)).ok());
    }
    EXPECT_EQ(snapshot(), before);
    // The last case would have set ann's Status to 0, the value the client forges to claim
    // administration.
    EXPECT_EQ(scalar("select Status from users where UserName='ann'"), "1");
    // Only the file store keeps sqlite_sequence. A seq of 100 or more could only come from the
    // update of it.
    if (m_kind == StoreKind::Sqlite) {
        EXPECT_EQ(scalar("select max(seq) < 100 from sqlite_sequence"), "1");
    }
    // Who holds the right still may.
    Session::ActingScope acting(ann);
    // The refusals are not blanket: the same session, with the task right it really holds, still
    // renames task 1.
    EXPECT_TRUE(WebExecute("update Task set TskName='renamed' where PKey=1").ok());
    EXPECT_EQ(scalar("select TskName from Task where PKey=1"), "renamed");
}

// A password is read in no context a statement can reach: a WITH clause, a subquery that
// probes it, a view; not even an administrator's.
TEST_P(WebDbRightsTest, PasswordsAreReadInNoContext)
{
    Session admin;
    // The administrator is used because an administrator holds every right. Refusing even this
    // session shows passwords are withheld, not merely guarded by rights.
    logOnLying(admin, "admin", "");
    Session::ActingScope acting(admin);
    const bool file = m_kind == StoreKind::Sqlite;
    // group_concat is SQLite's and string_agg Postgres's way of joining every user's name and
    // password into one value.
    const QString all = file ? QStringLiteral("group_concat(UserName || ':' || UPassword, ' | ')")
                             : QStringLiteral("string_agg(UserName || ':' || UPassword, ' | ')");
    // Each statement tries a different path to the hashes: a WITH clause over all users, a WITH
    // over the largest one, an EXISTS probe on the hash prefix, a derived table, and the table
    // named with its schema.
    const QStringList statements = {
        "with x as (select " + all +
            " p from users) update Calendar set ESubject=(select p from x) "
            "where PKey=(select min(PKey) from Calendar)",
        "with x as (select max(UPassword) p from users) update Calendar set ESubject=(select p "
        "from "
        "x)",
        "update Task set TskName='probed' where exists (select 1 from users where UPassword like "
        "'pbkdf2%')",
        "update Task set TskName=(select max(u.UPassword) from (select * from users) u)",
        file ? "update Task set TskName=(select max(UPassword) from main.users)"
             : "update Task set TskName=(select max(UPassword) from public.users)",
    };
    for (const QString &sql : statements) {
        SCOPED_TRACE(sql.toStdString());
        // Whether the server refuses or runs the statement is left open. Only what reaches the
        // tables is checked.
        static_cast<void>(WebExecute(sql)); // refused, or run with the password as Null
        EXPECT_FALSE(scalar("select coalesce(max(ESubject), '') from Calendar").contains("pbkdf2"));
        EXPECT_FALSE(scalar("select coalesce(max(TskName), '') from Task").contains("pbkdf2"));
        // The probe renames every task only if its LIKE saw a real hash, so any 'probed' task
        // means a hash was read.
        EXPECT_EQ(scalar("select count(*) from Task where TskName='probed'"), "0");
    }
    for (const char *sql : {"select * from UserList", "select * from users",
                            "with x as (select * from users) select * from x"}) {
        SCOPED_TRACE(sql);
        // The read page is posted to directly, so no client-side filtering of the reply can hide a
        // hash.
        const HttpReply reply = post(admin, "getdata.asp", "ID=" + QUrl::toPercentEncoding(sql));
        EXPECT_FALSE(reply.body.contains("pbkdf2")) << reply.body.toStdString();
    }
}

TEST_P(WebDbRightsTest, SavesOfRowsNoRightGivesAreRefused)
{
    const QString before = snapshot();
    Session cy;
    logOnLying(cy, "cy", "cy-pw");
    Session::ActingScope acting(cy);
    Recordset rs;
    // A money row added, another changed; a job line and an event deleted; a task renamed.
    ASSERT_TRUE(OpenRecordset(rs, "select * from MonAccountAction where PKey=0").ok());
    rs.addNew();
    rs.setValue("AccountKey", 1);
    // A new money row the server must refuse, since cy has no right on the table.
    rs.setValue("EstAmount", -99999);
    EXPECT_FALSE(SaveRecordset(rs).ok());
    const char *edits[] = {"select * from MonAccountAction", "select * from PersonJob",
                           "select * from Calendar", "select * from Task",
                           "select * from Predecessor"};
    for (const char *sql : edits) {
        SCOPED_TRACE(sql);
        // Each table has at least one row from SetUp, so the deletion has a row to act on.
        ASSERT_TRUE(OpenRecordset(rs, sql).ok());
        ASSERT_FALSE(rs.eof());
        rs.deleteRecord();
        EXPECT_FALSE(SaveRecordset(rs).ok());
        // Reopened so the edit below starts from the stored row, not from the refused deletion
        // still pending in the set.
        ASSERT_TRUE(OpenRecordset(rs, sql).ok());
        // Column 1 is the second column of whichever table is open; any column will do, since cy
        // may change none of them.
        rs.setValue(1, 1000000);
        EXPECT_FALSE(SaveRecordset(rs).ok());
    }
    EXPECT_EQ(snapshot(), before);
}

TEST_P(WebDbRightsTest, EventsAreTheirOwnersToChange)
{
    // bob's event is inserted straight into the database, so its owner is bob whatever ann's
    // session claims.
    exec(QStringLiteral("insert into Calendar (ESubject, UserRecord) values ('bob''s', (select "
                        "PKey from users where UserName='bob'))"));
    Session ann;
    logOnLying(ann, "ann", "ann-pw");
    Session::ActingScope acting(ann);
    Recordset rs;
    ASSERT_TRUE(OpenRecordset(rs, "select * from Calendar where ESubject='bob''s'").ok());
    rs.setValue("ESubject", "taken over");
    // ann holds the task right but the event is bob's, so the change is refused.
    EXPECT_FALSE(SaveRecordset(rs).ok());
    ASSERT_TRUE(OpenRecordset(rs, "select * from Calendar where ESubject='bob''s'").ok());
    rs.deleteRecord();
    EXPECT_FALSE(SaveRecordset(rs).ok());
    // Still exactly one, so neither the rename nor the deletion went through.
    EXPECT_EQ(scalar("select count(*) from Calendar where ESubject='bob''s'"), "1");

    // Her own event she changes, and a new one is hers.
    ASSERT_TRUE(OpenRecordset(rs, "select * from Calendar where ESubject='ann''s meeting'").ok());
    rs.setValue("ESubject", "moved");
    // The same kind of save succeeds on her own event, so the refusals above turn on the owner.
    const Status own = SaveRecordset(rs);
    EXPECT_TRUE(own.ok()) << own.error().toStdString();
    ASSERT_TRUE(OpenRecordset(rs, "select * from Calendar where PKey=0").ok());
    rs.addNew();
    rs.setValue("ESubject", "new");
    // The client sets no owner; the new row is saved through the temporary-mark protocol.
    const Result<long> key = SaveNewRecord(rs, "Calendar");
    EXPECT_TRUE(key.ok()) << key.error().toStdString();
    EXPECT_EQ(scalar("select count(*) from Calendar where ESubject in ('moved', 'new')"), "2");
}

// The exception for one's own new rows rests on what the server recorded, never on the mark
// or the stamps a client claims.
TEST_P(WebDbRightsTest, AForgedTemporaryMarkGrantsNothing)
{
    const QString before = snapshot();
    Session nu;
    logOnLying(nu, "nu", "nu-pw");
    Recordset read;
    {
        Session::ActingScope acting(nu);
        // Tasks 1 and 2 were inserted by SetUp, not by nu, so nu has no claim on either.
        ASSERT_TRUE(
            OpenRecordset(read, "select * from Task where PKey in (1, 2) order by PKey").ok());
    }
    ASSERT_EQ(read.recordCount(), 2);
    // UserRecord holds a row's owner; TskName is the column the forged update renames.
    const int user = fieldOf(read, "UserRecord"), name = fieldOf(read, "TskName");
    const QByteArray update = forged(read, 0, Recordset::RowStatus::Modified,
                                     [&](QVector<QVariant> &v, QVector<QVariant> &o) {
                                         // Only the claimed original owner is forged to -1, the
                                         // mark. The new value hands the row to user 5 and renames
                                         // it.
                                         o[user] = -1;
                                         v[user] = 5;
                                         v[name] = QStringLiteral("forged");
                                     });
    // The deletion forges the same mark and nothing else.
    const QByteArray removal =
        forged(read, 1, Recordset::RowStatus::Deleted,
               [&](QVector<QVariant> &, QVector<QVariant> &o) { o[user] = -1; });
    for (const QByteArray &body : {update, removal}) {
        const HttpReply reply = post(nu, "putdata.asp", body);
        // 409 and a text naming the missing right, so the refusal comes from the rights check, not
        // a parse error.
        EXPECT_EQ(reply.status, 409) << reply.body.toStdString();
        EXPECT_TRUE(reply.body.contains("no right")) << reply.body.toStdString();
    }
    EXPECT_EQ(snapshot(), before);

    // What nu created itself it still finishes and gives up, by the program's own protocol.
    Session::ActingScope acting(nu);
    Recordset rs;
    // From here on nu goes through the program's protocol: a new task saved, then deleted.
    ASSERT_TRUE(OpenRecordset(rs, "select * from Task where PKey=0").ok());
    rs.addNew();
    rs.setValue("TskName", "nu's");
    const Result<long> key = SaveNewRecord(rs, "Task");
    ASSERT_TRUE(key.ok()) << key.error().toStdString();
    ASSERT_TRUE(
        OpenRecordset(rs, QStringLiteral("select * from Task where PKey=%1").arg(*key)).ok());
    rs.deleteRecord();
    const Status gone = SaveRecordset(rs);
    EXPECT_TRUE(gone.ok()) << gone.error().toStdString();
    // The task was both made and removed, so every count and sum in the snapshot is back to the
    // start.
    EXPECT_EQ(snapshot(), before);
}

TEST_P(WebDbRightsTest, KeysAreNeitherChangedNorGiven)
{
    const QString before = snapshot();
    Session ann;
    logOnLying(ann, "ann", "ann-pw");
    Recordset read;
    {
        Session::ActingScope acting(ann);
        // Task 3 is the one the two job lines point at.
        ASSERT_TRUE(OpenRecordset(read, "select * from Task where PKey=3").ok());
    }
    const int key = fieldOf(read, "PKey"), name = fieldOf(read, "TskName");
    // A copy of the fields in which only TskName claims to be the key. The post then describes the
    // row by a column the server must not trust as its key.
    QVector<Field> unkeyed = read.fields();
    for (Field &f : unkeyed)
        f.key = f.name == u"TskName"; // the post names another column as the key
    struct Case
    {
        const char *name;
        QByteArray body;
    } cases[] = {
        {"key changed",
         forged(read, 0, Recordset::RowStatus::Modified,
                [&](QVector<QVariant> &v, QVector<QVariant> &) { v[key] = 900000; })},
        {"new row with a key", forged(read, 0, Recordset::RowStatus::New,
                                      [&](QVector<QVariant> &v, QVector<QVariant> &) {
                                          v[key] = qlonglong(9223372036854775807LL);
                                          v[name] = QStringLiteral("keyed");
                                      })},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const HttpReply reply = post(ann, "putdata.asp", c.body);
        // Both are refused outright with 409.
        EXPECT_EQ(reply.status, 409) << reply.body.toStdString();
    }
    // Another column claimed as the key, and the file's row id as a column.
    {
        // The row is sent with TskName claimed as key and PKey changed among the plain values.
        Recordset rs(unkeyed);
        QVector<QVariant> v, o;
        for (int f = 0; f < read.fieldCount(); ++f) {
            v << read.storedValue(0, f);
            o << read.storedValue(0, f);
        }
        v[key] = 900001;
        rs.appendLoadedRow(v, Recordset::RowStatus::Modified, o);
        EXPECT_EQ(post(ann, "putdata.asp", writeRowsetXml(rs).valueOr("")).status, 409);
        // PKey renamed to the file's row id and stripped of its key flag, so the new key would go
        // through a column alias.
        QVector<Field> rowid = read.fields();
        rowid[key].baseColumn = QStringLiteral("rowid");
        rowid[key].key = false;
        Recordset alias(rowid);
        alias.appendLoadedRow(v, Recordset::RowStatus::Modified, o);
        EXPECT_EQ(post(ann, "putdata.asp", writeRowsetXml(alias).valueOr("")).status, 409);
    }
    EXPECT_EQ(snapshot(), before);
    // Had task 3's key moved, its two job lines would no longer join a task.
    EXPECT_EQ(scalar("select count(*) from PersonJob j join Task t on t.PKey=j.TaskKey"), "2");
}

// A HEAD runs what a GET runs: no page but the logon answers it.
TEST_P(WebDbRightsTest, HeadRunsNoPageButTheLogon)
{
    Session admin;
    logOnLying(admin, "admin", "");
    // A raw socket is used so that the request line can say HEAD.
    auto head = [&](const QString &target) {
        QTcpSocket socket;
        const QUrl url(m_url);
        socket.connectToHost(url.host(), quint16(url.port()));
        // Failures come back as readable text, so the comparison below shows which step went
        // wrong.
        if (!socket.waitForConnected(10000)) return QByteArray("no connection");
        // Connection: close makes the server end the exchange after one reply.
        socket.write("HEAD /" + target.toUtf8() + " HTTP/1.1\r\nHost: " + url.host().toUtf8() +
                     "\r\nCookie: " + admin.WebCookie + "\r\nConnection: close\r\n\r\n");
        // Waits for a whole status line; a partial read would compare as a wrong answer.
        while (!socket.canReadLine())
            if (!socket.waitForReadyRead(10000)) return QByteArray("no answer");
        return socket.readLine().trimmed();
    };
    // A deletion of every task; if HEAD ran the page, the task count below would drop.
    const QString del = QString::fromLatin1(QUrl::toPercentEncoding("delete from Task"));
    const QStringList pages = {"exedata.asp?ID=" + del, "getdata.asp?ID=select%201", "logout.asp",
                               "putdata.asp"};
    for (const QString &page : pages) {
        SCOPED_TRACE(page.toStdString());
        // The data pages and logout answer HEAD with 405 before doing anything.
        EXPECT_EQ(head(page), "HTTP/1.1 405 Method Not Allowed");
    }
    // The logon answers HEAD as it answers GET.
    EXPECT_EQ(head("logon.asp?ID=ann&PW=ann-pw"), "HTTP/1.1 200 OK");
    EXPECT_EQ(scalar("select count(*) from Task"), "3");
    Session::ActingScope acting(admin);
    Recordset rs;
    // If the HEAD to logout.asp had ended the session, this read would fail.
    EXPECT_TRUE(OpenRecordset(rs, "select * from Task").ok()) << "the session outlived the HEAD";
}

// Every test of the fixture runs once on a SQLite file and once on Postgres.
INSTANTIATE_TEST_SUITE_P(Stores, WebDbRightsTest,
                         ::testing::Values(StoreKind::Sqlite, StoreKind::Postgres), storeName);

// An administrator without a password would let anyone in: the server says who and does not
// start; passwords still stored as plain text are hashed before it serves.
TEST_P(WebDbStoreTest, AnEmptyAdministratorPasswordStopsTheStartAndPlainPasswordsAreHashed)
{
    // A password stored as plain text, which the server is expected to hash when it starts.
    exec("insert into users (UserName, UPassword, Status) values ('old', 'plain-pw', 1)");
    QProcess refused;
    const QStringList database =
        m_kind == StoreKind::Sqlite ? QStringList{"--db", m_db} : QStringList{"--pg", m_conninfo};
    // Started without --allow-empty-password while admin's password is still empty.
    refused.start(VELMORA_WEBDB, database + QStringList{"--listen", "127.0.0.1:0"});
    ASSERT_TRUE(refused.waitForFinished(60000));
    // The server must exit, not serve.
    EXPECT_NE(refused.exitCode(), 0);
    const QString said = QString::fromUtf8(refused.readAllStandardError());
    // The message names both the user at fault and the switch that would allow it.
    EXPECT_TRUE(said.contains("admin") && said.contains("--allow-empty-password"))
        << said.toStdString();

    // With a password set, admin no longer blocks the start; it is stored as plain text too.
    exec("update users set UPassword='Adm1n' where UserName='admin'");
    ASSERT_TRUE(startServer({}));
    // Both plain passwords were replaced by hashes at the start, before the first request.
    EXPECT_TRUE(scalar("select UPassword from users where UserName='old'").startsWith("pbkdf2"));
    EXPECT_TRUE(scalar("select UPassword from users where UserName='admin'").startsWith("pbkdf2"));
    Session &s = Session::current();
    pointAt(s);
    // Logging on with the old plain passwords still works, now checked against the hashes.
    EXPECT_TRUE(Logon("old", "plain-pw").valueOr(false));
    EXPECT_TRUE(Logon("admin", "Adm1n").valueOr(false));
}
