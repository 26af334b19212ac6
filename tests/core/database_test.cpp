/*
 * Tests the Database class directly on SQLite files. It covers which files open refuses and with
 * what message, and that opening the same file twice returns the same connection with WAL
 * journalling, foreign keys and full sync. It also covers how transactions commit, roll back and
 * nest as savepoints, what happens when a transaction cannot begin because another connection
 * holds the write lock, and how SQL errors are reported. rawDatabase builds files through the
 * SQLite C API, so their application id and user version can be set freely.
 */
#include "core/database.h"
#include "core/recordset.h"
#include "core/schemaversion.h"
#include "testdb.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace velmora;
using velmora::test::TestDatabase;

namespace {

// Writes bytes unchanged; used to produce a file that is not a database at all.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Creates a one-table SQLite file with the given application_id and user_version, the two header
// values that decide whether Database::open treats a file as foreign or as too new.
void rawDatabase(const QString &path, int applicationId, int version)
{
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    const QByteArray sql =
        "CREATE TABLE t (a); PRAGMA application_id=" + QByteArray::number(applicationId) +
        "; PRAGMA user_version=" + QByteArray::number(version) + ";";
    ASSERT_EQ(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

} // namespace

TEST(Database, RefusesFilesItCannotUseWithAMessageNamingThem)
{
    test::TempHome home;
    const QString missing = home.file("missing.mdb");
    const QString foreign = home.file("foreign.mdb");
    const QString newer = home.file("newer.mdb");
    const QString damaged = home.file("damaged.mdb");
    rawDatabase(foreign, 0, 1);
    rawDatabase(newer, kVelmoraApplicationId, kSchemaVersion + 1);
    // 8192 bytes of 'x' have no SQLite header, so this file is neither missing nor foreign but
    // damaged.
    writeFile(damaged, QByteArray(8192, 'x'));

    struct Case
    {
        QString path;
        const char *reason;
    };
    const Case cases[] = {
        {missing, "does not exist"},
        {foreign, "is not a Velmora database"},
        {newer, "newer version"},
        {damaged, "damaged or not a database"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reason);
        auto db = Database::open(c.path);
        ASSERT_FALSE(db.ok());
        EXPECT_TRUE(db.error().contains(c.path)) << db.error().toStdString();
        EXPECT_TRUE(db.error().contains(c.reason)) << db.error().toStdString();
    }
    // create on an existing file fails instead of replacing it.
    EXPECT_FALSE(Database::create(foreign, "CREATE TABLE x (a);").ok()) << "never overwrites";
}

TEST_F(TestDatabase, OneConnectionPerFileInWalMode)
{
    // The "./" in the path must be normalised so that open finds the connection the fixture
    // already holds and returns the same object.
    auto again = Database::open(QDir(m_home.path()).filePath("./plandb.mdb"));
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again.value(), m_db);
    Recordset rs;
    ASSERT_TRUE(m_db->openRecordset(rs, "PRAGMA journal_mode").ok());
    EXPECT_EQ(rs.value(0).toString(), "wal");
    ASSERT_TRUE(m_db->openRecordset(rs, "PRAGMA foreign_keys").ok());
    EXPECT_EQ(rs.value(0).toInt(), 1);
    // FULL: every commit is synced before it returns, so a power loss keeps it.
    ASSERT_TRUE(m_db->openRecordset(rs, "PRAGMA synchronous").ok());
    EXPECT_EQ(rs.value(0).toInt(), 2);
}

TEST_F(TestDatabase, TransactionsCommitRollBackAndNestAsSavepoints)
{
    {
        Transaction tx = m_db->transaction();
        ASSERT_TRUE(tx.ok());
        ASSERT_TRUE(m_db->execute("insert into Project (ProjectName) values ('kept')").ok());
        {
            // The inner transaction is never committed, so leaving its scope undoes only its
            // savepoint and keeps 'kept'.
            Transaction inner = m_db->transaction();
            ASSERT_TRUE(m_db->execute("insert into Project (ProjectName) values ('undone')").ok());
        } // rolled back: only the savepoint
        ASSERT_TRUE(tx.commit().ok());
    }
    {
        // Without a commit, the whole transaction rolls back when tx is destroyed, which drops
        // 'dropped'.
        Transaction tx = m_db->transaction();
        ASSERT_TRUE(m_db->execute("insert into Project (ProjectName) values ('dropped')").ok());
    }
    EXPECT_EQ(scalar("select count(*) from Project"), 1);
    EXPECT_EQ(scalar("select count(*) from Project where ProjectName='kept'"), 1);
    EXPECT_FALSE(m_db->inTransaction());
}

TEST_F(TestDatabase, ATransactionThatCannotBeginStopsEveryCallUntilItGoes)
{
    // A 200 ms busy timeout keeps the wait on the locked file short.
    m_db->setBusyTimeout(200);
    sqlite3 *other = nullptr;
    ASSERT_EQ(sqlite3_open(m_path.toUtf8().constData(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE on a second connection takes the write lock, so m_db's transaction cannot
    // begin.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    {
        Transaction tx = m_db->transaction();
        EXPECT_FALSE(tx.ok());
        EXPECT_TRUE(tx.error().contains("locked by another program")) << tx.error().toStdString();
        Recordset rs;
        EXPECT_FALSE(m_db->openRecordset(rs, "select * from Task").ok())
            << "nothing may run outside the transaction the caller meant to have";
        // Committing a transaction that never began fails as well.
        EXPECT_FALSE(tx.commit().ok());
    }
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    Recordset rs;
    // Once the failed transaction object is gone and the other lock is released, calls work again.
    EXPECT_TRUE(m_db->openRecordset(rs, "select * from Task").ok());
    EXPECT_TRUE(m_db->execute("insert into Project (ProjectName) values ('x')").ok());
}

TEST_F(TestDatabase, SqlErrorsComeBackWithTheirDescription)
{
    Recordset rs;
    Status st = m_db->openRecordset(rs, "select * from Nope");
    ASSERT_FALSE(st.ok());
    EXPECT_TRUE(st.error().contains("no such table: Nope")) << st.error().toStdString();
    EXPECT_FALSE(rs.isOpen());
    ASSERT_FALSE(m_db->lastErrors().isEmpty());
    EXPECT_EQ(m_db->lastErrors().last().number, SQLITE_ERROR);

    // The second statement never runs: Project is still listed in sqlite_master.
    st = m_db->execute("delete from Task; drop table Project");
    EXPECT_FALSE(st.ok()) << "one text runs one statement";
    EXPECT_EQ(scalar("select count(*) from sqlite_master where name='Project'"), 1);
    // openRecordset refuses this update text as well.
    EXPECT_FALSE(m_db->openRecordset(rs, "update Task set Done=1").ok());
}
