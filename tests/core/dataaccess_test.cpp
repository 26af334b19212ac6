/*
 * Tests the data-access layer that editors use: connection strings built per database kind, the
 * guards OpenRecordset applies (busy flag, login, reachable database), the remote path with one
 * retry after a fresh login, WebExecute, and the temporary-mark protocol that SaveNewRecord
 * follows to find a row it has just inserted. Every test works through the process-wide Session.
 * The fixture resets the Session, points it at the fixture's test database and logs in as user 3
 * with all rights. FlakyRemote is a DataSource installed through installRemoteSource, so the tests
 * can observe the retries and the SQL that was sent.
 */
#include "core/conversions.h"
#include "core/dataaccess.h"
#include "core/inifile.h"
#include "core/programfolder.h"
#include "core/session.h"
#include "testdb.h"
#include "tests/support/scriptedprompter.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace velmora;

namespace {

// All tests share the one process-wide Session, so SetUp clears it before configuring it and
// TearDown clears it again, together with any remote source. This keeps one test's login hook or
// remote source out of the next test.
class DataAccessTest : public test::TestDatabase
{
protected:
    void SetUp() override
    {
        // The base class creates the database file at m_path first; the connection string built
        // below points at that file.
        TestDatabase::SetUp();
        Session &s = Session::current();
        s.reset();
        // A leftover hook would be called on the next missing login, so tests that want a login
        // install their own hook.
        s.loginHook = nullptr;
        // Kind "1" builds the file-based connection string, as the first test checks.
        s.ConnectString = BuildConnectionString("1", m_path, "", "", "");
        s.LoggedOn = true;
        // User key 3 is the value later tests expect to find stamped in UserRecord after a save.
        s.CurrentUserKey = 3;
        // With all rights granted, no rights check can stop these tests.
        s.rights.grantAll();
    }
    void TearDown() override
    {
        Session::current().reset();
        Session::current().loginHook = nullptr;
        // Without this, a FlakyRemote from one test would keep answering remote requests in the
        // next.
        installRemoteSource(nullptr);
        TestDatabase::TearDown();
    }
};

// A remote database that fails a given number of requests, then answers from a local file.
class FlakyRemote final : public DataSource
{
public:
    // failures is how many of the first requests are refused; file is the local database that
    // answers after that.
    FlakyRemote(int failures, QString file)
        : m_failures(failures)
        , m_file(std::move(file))
    {}
    Status openRecordset(Recordset &rs, const QString &sql) override
    {
        requests << sql;
        // The decrement happens after the test. With failures 1, the first request sees 1 and
        // fails, and the second sees 0 and is answered. From then on the counter stays negative
        // and every request is answered.
        if (m_failures-- > 0) return Status::failure("no answer");
        // Each answered request opens the same file through Database::open. value() assumes the
        // open worked, which holds because the tests pass the fixture's own path.
        Status st = Database::open(m_file).value()->openRecordset(rs, sql);
        // Tags the result as remote, so a test can tell that it came from here and not from the
        // local database.
        rs.setSource({RecordsetSource::Remote, QString()});
        return st;
    }
    Status saveRecordset(Recordset &) override { return Status::failure("not here"); }
    // Every execute is recorded and then refused, so tests can count how many statements reached
    // the remote.
    Status execute(const QString &sql) override
    {
        requests << sql;
        return Status::failure("no answer");
    }
    // Every SQL text that reached openRecordset or execute, in order; it is public so tests can
    // read it directly.
    QStringList requests;

private:
    int m_failures;
    QString m_file;
};

} // namespace

// Kinds "1" and "0" give the file-based string, with the database password read from the PlanMain
// section of the settings file. Kind "5" gives a shorter file form, "2" a server form, and an
// unknown kind gives an empty string. Each call also records its kind in the Session.
TEST_F(DataAccessTest, ConnectionStringsByKindWithThePasswordFromTheSettings)
{
    // The path contains a semicolon, so connectionDatabaseFile must not stop at the first ';'
    // after Data Source.
    const QString jet = BuildConnectionString("1", "/data/a;b/plandb.mdb", "", "", "");
    EXPECT_EQ(Session::current().DatabaseKind, "1");
    EXPECT_TRUE(jet.startsWith("Provider=Microsoft.Jet.OLEDB.4.0;Password=;User ID=Admin;Data "
                               "Source=/data/a;b/plandb.mdb;Mode=Share Deny None;"));
    EXPECT_TRUE(jet.contains(";Jet OLEDB:Database Password=wlbx4853;Jet OLEDB:Engine Type=5;"));
    EXPECT_TRUE(jet.endsWith("Jet OLEDB:SFP=False"));
    EXPECT_EQ(connectionDatabaseFile(jet), "/data/a;b/plandb.mdb");

    // Strings built after this write carry the new password, so the setting is read each time a
    // string is built.
    ASSERT_TRUE(WriteIni(settingsFile(), "PlanMain", "DatabasePassword", "other"));
    EXPECT_TRUE(BuildConnectionString("0", "x.mdb", "", "", "")
                    .contains("Jet OLEDB:Database Password=other;"));

    const QString shortForm = BuildConnectionString("5", "/d/p.mdb", "u", "p", "s");
    EXPECT_EQ(shortForm, "Provider= 'Microsoft.Jet.OLEDB.4.0';Persist Security Info=False;Data "
                         "Source= '/d/p.mdb'");
    EXPECT_EQ(connectionDatabaseFile(shortForm), "/d/p.mdb");
    const QString server = BuildConnectionString("2", "db", "sa", "pw", "srv");
    EXPECT_EQ(server, "Provider= 'sqloledb.1' ;Persist Security Info=True;User ID= 'sa';Password= "
                      "'pw';Initial Catalog= 'db';Data Source=srv;Connect Timeout=0");
    EXPECT_EQ(connectionDatabaseFile(server), "") << "a server is not a file";
    // Unknown kind 9 gives no string, but the Session still records the kind.
    EXPECT_EQ(BuildConnectionString("9", "db", "", "", ""), "");
    EXPECT_EQ(Session::current().DatabaseKind, "9");
}

TEST_F(DataAccessTest, OpenRecordsetGuardsLoginBusyFlagAndTheDatabase)
{
    Session &s = Session::current();
    test::ScriptedPrompter prompter;
    Recordset rs;

    // A call already running blocks a second one, and the refused call must leave the flag alone
    // because it belongs to the running call.
    s.QueryBusy = true;
    EXPECT_FALSE(OpenRecordset(rs, "select * from Task").ok());
    EXPECT_FALSE(rs.isOpen());
    EXPECT_TRUE(s.QueryBusy) << "the running call clears its own flag";
    s.QueryBusy = false;

    s.LoggedOn = false;
    EXPECT_FALSE(OpenRecordset(rs, "select * from Task").ok()) << "no login, no data";
    int asked = 0;
    // When not logged on, OpenRecordset calls loginHook once and continues if the hook returns
    // true and has set LoggedOn.
    s.loginHook = [&] {
        ++asked;
        s.LoggedOn = true;
        return true;
    };
    ASSERT_TRUE(OpenRecordset(rs, "select * from Task").ok());
    EXPECT_EQ(asked, 1);
    // The fixture database starts with no Task rows, so the opened set is already at eof.
    EXPECT_TRUE(rs.isOpen() && rs.eof());
    EXPECT_FALSE(s.QueryBusy);

    Status st = OpenRecordset(rs, "select * from Nope");
    EXPECT_FALSE(st.ok());
    EXPECT_TRUE(s.LoggedOn) << "a wrong query does not end the login";
    // ShowAdoErrors passes the errors kept from the last failure to the scripted prompter. The
    // single message holds the SQLite error number and its text.
    ShowAdoErrors();
    ASSERT_EQ(prompter.shown().size(), 1);
    EXPECT_EQ(prompter.shown()[0].text, "1 - no such table: Nope");

    const QString missing = m_home.file("gone.mdb");
    // Unlike the bad query above, a file that does not exist makes the open fail with its path in
    // the message and also ends the login.
    s.ConnectString = BuildConnectionString("1", missing, "", "", "");
    st = OpenRecordset(rs, "select * from Task");
    ASSERT_FALSE(st.ok());
    EXPECT_TRUE(st.error().contains(missing));
    EXPECT_FALSE(s.LoggedOn) << "a database that cannot be opened ends the login";

    // An empty connection string fails even while logged on.
    s.ConnectString.clear();
    s.LoggedOn = true;
    EXPECT_FALSE(OpenRecordset(rs, "select * from Task").ok());
}

TEST_F(DataAccessTest, RemoteRequestsRetryOnceAfterALoginThenFailWithErrorConnect)
{
    Session &s = Session::current();
    s.WebMode = 1;
    int logins = 0;
    s.loginHook = [&] {
        ++logins;
        s.LoggedOn = true;
        return true;
    };
    Recordset rs;
    // With WebMode 1 and no remote source installed, the first failure triggers a login and one
    // retry, and then the call fails with the fixed text "Error connect". logins ends at 1, which
    // shows that only one retry happens.
    Status st = OpenRecordset(rs, "select * from Task where TskName like '%x%'");
    EXPECT_EQ(st.error(), "Error connect");
    EXPECT_EQ(logins, 1);
    EXPECT_FALSE(rs.isOpen());

    // This source refuses one request and then answers, so the retry after the second login
    // succeeds and two requests reach it.
    auto flaky = std::make_unique<FlakyRemote>(1, m_path);
    // The raw pointer stays valid after ownership moves, because the source is dropped only in
    // TearDown.
    FlakyRemote *remote = flaky.get();
    installRemoteSource(std::move(flaky));
    s.LoggedOn = true;
    ASSERT_TRUE(OpenRecordset(rs, "select * from Task").ok());
    EXPECT_EQ(logins, 2);
    EXPECT_EQ(remote->requests.size(), 2);
    EXPECT_EQ(rs.source().kind, RecordsetSource::Remote);

    // A text as short as "del" is refused before any request is sent. A full statement does reach
    // the remote, which refuses every execute.
    EXPECT_FALSE(WebExecute("del").ok());
    EXPECT_EQ(remote->requests.size(), 2) << "a short text contacts nothing";
    EXPECT_FALSE(WebExecute("delete from Task where PKey=1").ok());
    EXPECT_EQ(remote->requests.size(), 3);
}

TEST_F(DataAccessTest, WebExecuteRunsOneStatementLocally)
{
    // With WebMode left as reset, WebExecute runs against the local database.
    ASSERT_TRUE(m_db->executeScript("insert into Task (TskName) values ('a'), ('b')").ok());
    EXPECT_FALSE(WebExecute("del").ok());
    // This text is accepted and removes only row 1 of the two just inserted, which leaves a count
    // of 1.
    ASSERT_TRUE(WebExecute("delete PKey from Task where PKey=1").ok());
    EXPECT_EQ(scalar("select count(*) from Task"), 1);
    Status st = WebExecute("delete from Nope where PKey=1");
    EXPECT_TRUE(st.error().contains("no such table")) << st.error().toStdString();
    // The failed statement leaves exactly one entry in the kept database errors.
    EXPECT_EQ(lastDatabaseErrors().size(), 1);
}

// A new row is first saved with a negative mark in UserRecord. It is then found again by that mark
// to learn its key, and saved a second time with the real user key and time. As a result, no row
// carries the mark outside those two saves.
TEST_F(DataAccessTest, TheMarkIsVisibleOnlyBetweenTheTwoSaves)
{
    // The protocol step by step, as an editor writes it.
    Recordset rs;
    // PKey=0 matches no row; the empty set only supplies the columns for addNew.
    ASSERT_TRUE(OpenRecordset(rs, "select * from Task where PKey=0").ok());
    rs.addNew();
    rs.setValue("TskName", "step by step");
    // Marks are negative, as the TempRecordMark test checks, so they cannot collide with a user
    // key such as 3.
    const long mark = MakeTempRecordMark();
    rs.setValue("UserRecord", qlonglong(mark));
    ASSERT_TRUE(SaveRecordset(rs).ok());
    rs.close();
    // Selecting by the mark is how the new row's PKey is learned.
    ASSERT_TRUE(OpenRecordset(rs, "select pkey,UserRecord,TimeRecord from task where UserRecord=" +
                                      QString::number(mark))
                    .ok());
    ASSERT_EQ(rs.recordCount(), 1);
    EXPECT_EQ(scalar("select count(*) from Task where UserRecord=" + QString::number(mark)), 1);
    rs.setValue("UserRecord", 3);
    rs.setValue("TimeRecord", QDateTime::currentDateTime());
    ASSERT_TRUE(SaveRecordset(rs).ok());
    EXPECT_EQ(scalar("select count(*) from Task where UserRecord=" + QString::number(mark)), 0);

    // The same through SaveNewRecord: the stamps of the saving user and moment.
    ASSERT_TRUE(OpenRecordset(rs, "select * from Task where PKey=0").ok());
    rs.addNew();
    rs.setValue("TskName", "protocol");
    // Serial day numbers taken before and after SaveNewRecord bracket the time it stamps. The 1e-6
    // tolerance below is in days, which is about 0.09 seconds.
    const double before = serialNow();
    auto key = SaveNewRecord(rs, "Task");
    const double after = serialNow();
    ASSERT_TRUE(key.ok()) << key.error().toStdString();
    // SaveNewRecord closes the set after a successful save.
    EXPECT_FALSE(rs.isOpen());
    EXPECT_EQ(scalar("select UserRecord from Task where PKey=" + QString::number(key.value())), 3);
    EXPECT_EQ(scalar("select count(*) from Task where TskName='protocol' and PKey=" +
                     QString::number(key.value())),
              1);
    Recordset check;
    ASSERT_TRUE(OpenRecordset(check, "select TimeRecord from Task where PKey=" +
                                         QString::number(key.value()))
                    .ok());
    const double stamped = serialFromDateTime(check.value(0).toDateTime());
    EXPECT_GE(stamped, before - 1e-6);
    EXPECT_LE(stamped, after + 1e-6);
    // No row may keep a negative mark after either route.
    EXPECT_EQ(scalar("select count(*) from Task where UserRecord < 0"), 0);

    // The person and company editors' form: UserRecord 0, no time.
    ASSERT_TRUE(OpenRecordset(rs, "select * from Person where PKey=0").ok());
    rs.addNew();
    rs.setValue("LastName", "Light");
    // MarkOnly on the person table leaves UserRecord at 0 and stamps no time.
    key = SaveNewRecord(rs, "person", NewRecordStamps::MarkOnly);
    ASSERT_TRUE(key.ok()) << key.error().toStdString();
    EXPECT_EQ(scalar("select UserRecord from Person where PKey=" + QString::number(key.value())),
              0);
}

// Here the second step of SaveNewRecord fails because the table "Nope" does not exist. The first
// insert is rolled back, and the set goes back to its pending new row with the mark cleared, so
// the user's entry can be saved again.
TEST_F(DataAccessTest, AFailedNewRecordLeavesNothingStoredAndTheRowPending)
{
    Recordset rs;
    ASSERT_TRUE(OpenRecordset(rs, "select * from Task where PKey=0").ok());
    rs.addNew();
    rs.setValue("TskName", "kept for the user");
    auto key = SaveNewRecord(rs, "Nope");
    ASSERT_FALSE(key.ok());
    EXPECT_EQ(scalar("select count(*) from Task"), 0) << "the first save went with the rollback";
    ASSERT_TRUE(rs.isOpen());
    EXPECT_EQ(rs.status(), Recordset::RowStatus::New);
    EXPECT_EQ(rs.value("TskName").toString(), "kept for the user");
    EXPECT_EQ(rs.value("UserRecord").toInt(), 0) << "no mark left behind";
    // The same pending row then saves normally.
    ASSERT_TRUE(SaveNewRecord(rs, "Task").ok());
}

// Checks 20000 marks: each is below -1000000000 and not below the smallest 32-bit value, and no
// two are equal.
TEST(TempRecordMark, MarksAreNegativeDistinctAndNeverAUserKey)
{
    QSet<long> seen;
    for (int i = 0; i < 20000; ++i) {
        const long mark = MakeTempRecordMark();
        ASSERT_LT(mark, -1000000000L);
        ASSERT_GE(mark, long(std::numeric_limits<qint32>::min()));
        seen.insert(mark);
    }
    EXPECT_EQ(seen.size(), 20000);
}

// SaveRecordset remembers which database a set was opened from. It refuses to save once the
// Session's connection string points elsewhere, and the row stays pending. After switching back,
// the save joins a transaction together with WebExecute, and both are committed at once.
TEST_F(DataAccessTest, ARecordSetIsSavedOnlyToTheDatabaseItCameFrom)
{
    Recordset rs;
    ASSERT_TRUE(OpenRecordset(rs, "select * from Project").ok());
    rs.addNew();
    rs.setValue("ProjectName", "where?");

    const QString other = m_home.file("other.mdb");
    // A second file with the same schema, so the refusal comes from the changed database and not
    // from a missing table.
    ASSERT_TRUE(Database::create(other, QString::fromUtf8(test::kTestSchema)).ok());
    Session::current().ConnectString = BuildConnectionString("1", other, "", "", "");
    Status st = SaveRecordset(rs);
    ASSERT_FALSE(st.ok());
    EXPECT_TRUE(st.error().contains("database was changed"));
    EXPECT_TRUE(rs.hasPendingChanges());

    Session::current().ConnectString = BuildConnectionString("1", m_path, "", "", "");
    {
        // SaveRecordset and WebExecute below both run inside this transaction.
        Transaction tx = BeginTransaction();
        ASSERT_TRUE(tx.ok());
        ASSERT_TRUE(SaveRecordset(rs).ok());
        ASSERT_TRUE(WebExecute("update Project set ProjectName='joined'").ok());
        ASSERT_TRUE(tx.commit().ok());
    }
    // The update renames every Project row, so a count of 1 means the saved row was the only one.
    EXPECT_EQ(scalar("select count(*) from Project where ProjectName='joined'"), 1);
}
