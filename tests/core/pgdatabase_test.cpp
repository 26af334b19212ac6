// The PostgreSQL data source against a real server, through the procedures every window uses:
// record sets read with their types and names, saves read back field by field, the optimistic
// comparison, transactions and the read-only check.

#include "core/conversions.h"
#include "core/dataaccess.h"
#include "core/pgconnection.h"
#include "core/pgdatabase.h"
#include "core/schemaversion.h"
#include "core/session.h"
#include "core/userauth.h"
#include "data/pgschema.h"
#include "tests/support/pgcluster.h"

#include <QDateTime>

#include <gtest/gtest.h>

using namespace velmora;
using velmora::test::PgCluster;

namespace {

// Fixture with one server cluster for the whole suite and a fresh database for each test. Each
// database is created with the program's schema, and the session is logged on to it as ADMIN with
// an empty password. m_admin is a second connection that plays someone else.
class PgSource : public ::testing::Test
{
protected:
    // Starts the cluster once for every test of the suite; any error it reports fails the
    // assertion.
    static void SetUpTestSuite()
    {
        s_cluster = new PgCluster;
        ASSERT_EQ(s_cluster->error(), QString());
    }
    static void TearDownTestSuite()
    {
        // Open connections are closed before the cluster that serves them is deleted.
        PgDatabase::closeAll();
        delete s_cluster;
        s_cluster = nullptr;
    }

    void SetUp() override
    {
        // A counter gives each test its own database, source1, source2 and so on, so no test sees
        // another's rows.
        static int serial = 0;
        const QString name = QStringLiteral("source%1").arg(++serial);
        ASSERT_EQ(s_cluster->createDatabase(name), QString());
        m_conninfo = s_cluster->conninfo(name);
        auto pg = PgConnection::open(m_conninfo);
        ASSERT_TRUE(pg.ok()) << pg.error().toStdString();
        // The schema is created through the admin connection, which is then kept as m_admin.
        const Status created = createPostgresDatabase(**pg);
        ASSERT_TRUE(created.ok()) << created.error().toStdString();
        m_admin = std::move(pg).value();

        Session &s = Session::current();
        s.reset();
        s.loginHook = nullptr;
        // The session is pointed at the new database. The Result from Logon tells whether the
        // logon could run, and its value tells whether it was accepted.
        s.ConnectString = postgresConnectString(m_conninfo);
        const Result<bool> logon = Logon(QStringLiteral("ADMIN"), QString());
        ASSERT_TRUE(logon.ok()) << logon.error().toStdString();
        ASSERT_TRUE(*logon);
    }
    void TearDown() override
    {
        // Closes the data sources the session opened, before the session is reset for the next
        // test.
        PgDatabase::closeAll();
        Session::current().reset();
    }

    // Reads the first column of the first row through the other connection; no rows give a null
    // QVariant, and a failed query also fails the test.
    QVariant scalar(const QString &sql)
    {
        const Result<PgRows> rows = m_admin->query(sql);
        EXPECT_TRUE(rows.ok()) << rows.error().toStdString();
        return rows.ok() && !rows->rows.isEmpty() ? rows->rows[0].value(0) : QVariant();
    }

    // Opens Task with a filter on PKey 0 to get its fields, adds one row holding only a name, and
    // saves it. Returns the new key, or 0 if the save failed.
    long newTask(const QString &name)
    {
        Recordset rs;
        EXPECT_TRUE(OpenRecordset(rs, QStringLiteral("select * from Task where PKey=0")).ok());
        rs.addNew();
        rs.setValue(QStringLiteral("TskName"), name);
        const Result<long> key = SaveNewRecord(rs, QStringLiteral("Task"));
        EXPECT_TRUE(key.ok()) << key.error().toStdString();
        return key.valueOr(0);
    }

    static PgCluster *s_cluster;
    QString m_conninfo;
    std::unique_ptr<PgConnection> m_admin; // another connection: "someone else"
};

PgCluster *PgSource::s_cluster = nullptr;

TEST_F(PgSource, ANewRecordReadsBackFieldByFieldWithItsNamesAndTypes)
{
    // The logon in SetUp put the session on the PostgreSQL source as ADMIN, whose key is 1.
    EXPECT_TRUE(sessionOnPostgres());
    EXPECT_EQ(Session::current().CurrentUserKey, 1);
    const QDateTime start(QDate(2024, 3, 5), QTime(9, 30));
    Recordset rs;
    ASSERT_TRUE(OpenRecordset(rs, QStringLiteral("select * from Task where PKey=0")).ok());
    // The names as the program spells them, though the server answers in lower case.
    EXPECT_EQ(rs.field(0).name, QStringLiteral("PKey"));
    // The field is looked up in lower case, so FieldIndex matches names without regard to case.
    const int startField = FieldIndex(rs, QStringLiteral("startdate"));
    ASSERT_GE(startField, 0);
    EXPECT_EQ(rs.field(startField).type, AdoType::Date);
    EXPECT_EQ(rs.field(FieldIndex(rs, QStringLiteral("EstimateCost"))).type, AdoType::Double);
    EXPECT_EQ(rs.field(FieldIndex(rs, QStringLiteral("Project"))).type, AdoType::Integer);
    // The first field, PKey, is flagged as the key.
    EXPECT_TRUE(rs.field(0).key);

    rs.addNew();
    // The quotes in the name and the non-ASCII department check that text reaches the server and
    // comes back unchanged.
    rs.setValue(QStringLiteral("TskName"), QStringLiteral("O'Brien's Plan"));
    rs.setValue(QStringLiteral("StartDate"), start);
    rs.setValue(QStringLiteral("EstimateCost"), 1234.5678);
    rs.setValue(QStringLiteral("Project"), 7);
    rs.setValue(QStringLiteral("Department"), QStringLiteral("Ünïcode dept"));
    const Result<long> key = SaveNewRecord(rs, QStringLiteral("Task"));
    ASSERT_TRUE(key.ok()) << key.error().toStdString();
    ASSERT_GT(*key, 0);

    Recordset back;
    ASSERT_TRUE(
        OpenRecordset(back, QStringLiteral("select * from Task where PKey=%1").arg(*key)).ok());
    ASSERT_EQ(back.recordCount(), 1);
    EXPECT_EQ(back.value(QStringLiteral("TskName")).toString(), QStringLiteral("O'Brien's Plan"));
    EXPECT_EQ(back.value(QStringLiteral("StartDate")).toDateTime(), start);
    // A stored total follows its detail rows, whatever a save writes into it.
    EXPECT_DOUBLE_EQ(back.value(QStringLiteral("EstimateCost")).toDouble(), 0);
    EXPECT_EQ(back.value(QStringLiteral("Project")).toLongLong(), 7);
    EXPECT_EQ(back.value(QStringLiteral("Department")).toString(), QStringLiteral("Ünïcode dept"));
    EXPECT_EQ(back.value(QStringLiteral("UserRecord")).toLongLong(), 1); // the mark is gone
    EXPECT_TRUE(isNull(back.value(QStringLiteral("FinishDate"))));
    // Every other field has the value the server stored.
    const Result<PgRows> stored =
        m_admin->query(QStringLiteral("select * from Task where PKey=%1").arg(*key));
    ASSERT_TRUE(stored.ok());
    // Compares every field with the raw row seen by the other connection: nulls must fall in the
    // same places, and other values must be equal as text.
    ASSERT_EQ(stored->columns.size(), back.fieldCount());
    for (int f = 0; f < back.fieldCount(); ++f) {
        SCOPED_TRACE(back.field(f).name.toStdString());
        const QVariant raw = back.rawValue(f);
        const QVariant server = stored->rows[0][f];
        EXPECT_EQ(isNull(raw), isNull(server));
        if (!isNull(raw)) {
            EXPECT_EQ(raw.toString(), server.toString());
        }
    }
    // A fraction comes back as the very double that was saved.
    Recordset person;
    ASSERT_TRUE(OpenRecordset(person, QStringLiteral("select * from Person where PKey=0")).ok());
    person.addNew();
    person.setValue(QStringLiteral("LastName"), QStringLiteral("Berg"));
    person.setValue(QStringLiteral("HourlyRate"), 1234.5678901234567);
    const Result<long> personKey =
        SaveNewRecord(person, QStringLiteral("Person"), NewRecordStamps::MarkOnly);
    ASSERT_TRUE(personKey.ok()) << personKey.error().toStdString();
    ASSERT_TRUE(OpenRecordset(person, QStringLiteral("select HourlyRate, UserRecord from Person "
                                                     "where PKey=%1")
                                          .arg(*personKey))
                    .ok());
    // EXPECT_EQ is used rather than EXPECT_DOUBLE_EQ, so no rounding is tolerated.
    EXPECT_EQ(person.value(0).toDouble(), 1234.5678901234567);
    EXPECT_EQ(person.value(1).toLongLong(), 0);
    // The key the connection handed out last.
    auto db = sessionPgDatabase();
    ASSERT_TRUE(db.ok());
    const Result<qint64> last = (*db)->lastInsertedKey(QStringLiteral("Task"));
    ASSERT_TRUE(last.ok()) << last.error().toStdString();
    EXPECT_EQ(*last, *key);
}

TEST_F(PgSource, ARowChangedBySomeoneElseIsAConflictNeverOverwritten)
{
    const long key = newTask(QStringLiteral("Design"));
    // Department is not among the columns read, so a change to it alone is no conflict, as the
    // first case expects.
    const QString sql =
        QStringLiteral("select PKey, TskName, EstimateCost from Task where PKey=%1").arg(key);
    Recordset mine;
    ASSERT_TRUE(OpenRecordset(mine, sql).ok());

    // Each case pairs a change made by the other connection with whether the save must then fail.
    struct Case
    {
        const char *name;
        const char *otherChange; // by someone else, after `mine` was read
        bool conflict;
    };
    // The change in letter case only must also conflict, so text is compared exactly.
    const Case cases[] = {
        {"another column", "update Task set Department = 'x' where PKey = %1", false},
        {"the same column", "update Task set TskName = 'Build' where PKey = %1", true},
        {"only the case of the text", "update Task set TskName = 'DESIGN' where PKey = %1", true},
        {"deleted", "delete from Task where PKey = %1", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each round first restores TskName 'Design' with no Department and then rereads the row,
        // so every case starts from the same state whatever the previous save wrote.
        ASSERT_TRUE(m_admin
                        ->exec(QStringLiteral("update Task set TskName = 'Design', "
                                              "Department = null where PKey = %1")
                                   .arg(key))
                        .ok());
        ASSERT_TRUE(OpenRecordset(mine, sql).ok());
        ASSERT_EQ(mine.recordCount(), 1);
        // The other change lands after the read and before the save.
        ASSERT_TRUE(m_admin->exec(QString::fromLatin1(c.otherChange).arg(key)).ok());
        // Two columns are changed, so a refused batch can be told apart from one that was written
        // in part.
        mine.setValue(QStringLiteral("TskName"), QStringLiteral("Mine"));
        mine.setValue(QStringLiteral("EstimateCost"), 10.25);
        const Status saved = SaveRecordset(mine);
        EXPECT_EQ(saved.ok(), !c.conflict) << saved.error().toStdString();
        if (c.conflict) {
            EXPECT_TRUE(saved.error().contains(QStringLiteral("Someone else")));
            // Nothing of the batch was written, not even the column nobody else touched.
            const QVariant cost =
                scalar(QStringLiteral("select EstimateCost from Task where PKey=%1").arg(key));
            // Either null or 0 shows that the 10.25 of the refused batch never reached the row.
            EXPECT_TRUE(isNull(cost) || cost.toDouble() == 0);
        } else {
            EXPECT_EQ(scalar(QStringLiteral("select TskName from Task where PKey=%1").arg(key))
                          .toString(),
                      QStringLiteral("Mine"));
        }
        // The delete leaves no row to restore for another round.
        if (QString::fromLatin1(c.name) == u"deleted") break;
    }
}

TEST_F(PgSource, RowsDeletedAndChangedInOneBatchAndDeletedTwice)
{
    const long a = newTask(QStringLiteral("A")), b = newTask(QStringLiteral("B"));
    Recordset rs;
    ASSERT_TRUE(
        OpenRecordset(rs, QStringLiteral("select PKey, TskName from Task order by PKey")).ok());
    ASSERT_EQ(rs.recordCount(), 2);
    // `again` is taken from rs before any change; later it deletes the row that the save of rs has
    // already removed.
    Recordset again = rs;
    rs.moveFirst();
    ASSERT_TRUE(rs.deleteRecord());
    rs.moveNext();
    rs.setValue(QStringLiteral("TskName"), QStringLiteral("B2"));
    // One save writes both the delete of A and the rename of B.
    ASSERT_TRUE(SaveRecordset(rs).ok());
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Task where PKey=%1").arg(a)).toInt(), 0);
    EXPECT_EQ(scalar(QStringLiteral("select TskName from Task where PKey=%1").arg(b)).toString(),
              QStringLiteral("B2"));
    again.moveFirst();
    ASSERT_TRUE(again.deleteRecord());
    // Deleting a row that is already gone is reported as a failure rather than passing.
    const Status twice = SaveRecordset(again);
    EXPECT_FALSE(twice.ok());
}

TEST_F(PgSource, ARowSavedWithItsOwnKeyIsNeverHandedOutAgain)
{
    // Saves one new task, with `key` or without (0); the key the record set holds afterwards.
    auto save = [&](long key, const QString &name) -> qlonglong {
        Recordset rs;
        EXPECT_TRUE(OpenRecordset(rs, QStringLiteral("select * from Task where PKey=0")).ok());
        rs.addNew();
        if (key) rs.setValue(QStringLiteral("PKey"), qlonglong(key));
        rs.setValue(QStringLiteral("TskName"), name);
        const Status saved = SaveRecordset(rs);
        EXPECT_TRUE(saved.ok()) << saved.error().toStdString();
        // Returns the key that the record set holds after the save, so a key handed out by the
        // server shows up here.
        return rs.value(QStringLiteral("PKey")).toLongLong();
    };
    EXPECT_EQ(save(1000, QStringLiteral("given")), 1000);
    const qlonglong next = save(0, QStringLiteral("handed out"));
    // A key given above the sequence moves it forward, so the next handed-out key is past 1000.
    EXPECT_GT(next, 1000);
    // A key below the sequence leaves it where it is.
    EXPECT_EQ(save(500, QStringLiteral("below")), 500);
    const qlonglong after = save(0, QStringLiteral("after"));
    // After the save with key 500, the next handed-out key follows `next` directly.
    EXPECT_EQ(after, next + 1);
    // Lists every row as key=name in key order, so the table holds exactly these four rows.
    EXPECT_EQ(scalar(QStringLiteral("select string_agg(PKey || '=' || TskName, ',' order by "
                                    "PKey) from Task"))
                  .toString()
                  .toStdString(),
              QStringLiteral("500=below,1000=given,%1=handed out,%2=after")
                  .arg(next)
                  .arg(after)
                  .toStdString());
}

TEST_F(PgSource, TransactionsNestAsSavepointsAndRollBackUnlessCommitted)
{
    {
        // The inner transaction below ends at its closing brace without a commit, so its task is
        // undone while `kept` stays.
        Transaction outer = BeginTransaction();
        ASSERT_TRUE(outer.ok()) << outer.error().toStdString();
        const long kept = newTask(QStringLiteral("kept"));
        {
            Transaction inner = BeginTransaction();
            ASSERT_TRUE(inner.ok());
            newTask(QStringLiteral("undone by the inner rollback"));
        }
        // A read that fails inside the transaction leaves it usable.
        Recordset bad;
        EXPECT_FALSE(OpenRecordset(bad, QStringLiteral("select nosuchcolumn from Task")).ok());
        Recordset rs;
        // Inside the transaction, the session sees its own one remaining row.
        ASSERT_TRUE(OpenRecordset(rs, QStringLiteral("select TskName from Task")).ok());
        EXPECT_EQ(rs.recordCount(), 1);
        // Someone else sees nothing before the commit.
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from Task")).toInt(), 0);
        // Only this commit makes `kept` visible; the last block shows that a transaction ended
        // without a commit is rolled back.
        ASSERT_TRUE(outer.commit().ok());
        EXPECT_GT(kept, 0);
    }
    EXPECT_EQ(scalar(QStringLiteral("select string_agg(TskName, ',') from Task")).toString(),
              QStringLiteral("kept"));
    {
        // This transaction ends at the brace without a commit, so the delete run through
        // WebExecute is undone and the count stays 1.
        Transaction dropped = BeginTransaction();
        ASSERT_TRUE(dropped.ok());
        ASSERT_TRUE(WebExecute(QStringLiteral("delete from Task where TskName='kept'")).ok());
    }
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Task")).toInt(), 1);
}

TEST_F(PgSource, TheReadOnlyCheckRefusesEveryWrite)
{
    const long key = newTask(QStringLiteral("Design"));
    auto db = sessionPgDatabase();
    ASSERT_TRUE(db.ok());
    Recordset rs;
    // Reads the TaskList view, which shows the one task.
    ASSERT_TRUE((*db)->openReadOnlyRecordset(rs, QStringLiteral("select * from TaskList")).ok());
    EXPECT_EQ(rs.recordCount(), 1);
    // Each statement writes yet returns rows; all must be refused, including a delete hidden
    // inside a WITH clause.
    const char *writes[] = {
        "insert into Task (TskName) values ('x') returning PKey",
        "update Task set TskName = 'x' where PKey > 0 returning PKey",
        "delete from Task returning PKey",
        "with d as (delete from Task returning PKey) select * from d",
    };
    for (const char *sql : writes) {
        SCOPED_TRACE(sql);
        const Status st = (*db)->openReadOnlyRecordset(rs, QString::fromLatin1(sql));
        EXPECT_FALSE(st.ok());
        EXPECT_TRUE(st.error().contains(QStringLiteral("read-only"))) << st.error().toStdString();
    }
    // The table still holds only the one task, so none of the refused writes ran.
    EXPECT_EQ(scalar(QStringLiteral("select string_agg(TskName, ',') from Task")).toString(),
              QStringLiteral("Design"));
    // Inside a transaction that may have written, it is refused rather than pretended.
    Transaction tx = BeginTransaction();
    // tx is still open and uncommitted here, and stays so to the end of the test.
    EXPECT_FALSE((*db)->openReadOnlyRecordset(rs, QStringLiteral("select 1")).ok());
    EXPECT_GT(key, 0);
}

TEST_F(PgSource, ADatabaseOfANewerVersionOrOfAnotherProgramIsRefused)
{
    // Closes every open data source before the stamp changes, so the open below is a new one.
    PgDatabase::closeAll();
    // Stamps the database one version past the program's kSchemaVersion.
    ASSERT_TRUE(m_admin->exec(postgresStampSql(kSchemaVersion + 1)).ok());
    const Result<PgDatabase *> newer = PgDatabase::open(m_conninfo);
    ASSERT_FALSE(newer.ok());
    EXPECT_TRUE(newer.error().contains(QStringLiteral("newer version")))
        << newer.error().toStdString();
    // The login says so too, instead of pretending a wrong password.
    Session::current().LoggedOn = false;
    const Result<bool> logon = Logon(QStringLiteral("admin"), QString());
    EXPECT_FALSE(logon.ok());

    // A bare database, never given the schema, must be refused as not belonging to the program.
    ASSERT_EQ(s_cluster->createDatabase(QStringLiteral("otherprogram")), QString());
    const Result<PgDatabase *> foreign = PgDatabase::open(s_cluster->conninfo("otherprogram"));
    ASSERT_FALSE(foreign.ok());
    EXPECT_TRUE(foreign.error().contains(QStringLiteral("not a Velmora database")));
}

TEST_F(PgSource, RecordsOfAFileAreNeverSavedIntoTheServer)
{
    Recordset rs;
    ASSERT_TRUE(OpenRecordset(rs, QStringLiteral("select PKey, TskName from Task")).ok());
    // The record set read from the server is then marked as coming from a local file.
    rs.setSource({RecordsetSource::Local, QStringLiteral("/tmp/other.mdb")});
    rs.addNew();
    rs.setValue(QStringLiteral("TskName"), QStringLiteral("x"));
    // The save is refused, and nothing reaches the server's Task table.
    EXPECT_FALSE(SaveRecordset(rs).ok());
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Task")).toInt(), 0);
}

} // namespace
