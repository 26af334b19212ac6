// A user who may only create tasks changes no stored task, whoever saved it last.
#include "core/dataaccess.h"
#include "core/recordset.h"
#include "core/session.h"
#include "core/writerights.h"
#include "data/schema.h"
#include "testdb.h"

#include <gtest/gtest.h>

using namespace velmora;

namespace {

class WriteRightsTest : public test::TestDatabase
{
protected:
    // The base setup runs first because it provides m_path; the session is user 7 with TaskShow
    // and TaskNew but without TaskEdit.
    void SetUp() override
    {
        test::TestDatabase::SetUp();
        m_session.ConnectString = BuildConnectionString("1", m_path, "", "", "");
        m_session.LoggedOn = true;
        m_session.CurrentUserKey = 7;
        m_session.CurrentUserStatus = 1;
        m_session.rights.set(Right::TaskShow, 1);
        m_session.rights.set(Right::TaskNew, 1);
    }

    Session m_session;
};

} // namespace

TEST_F(WriteRightsTest, TaskNewAloneChangesNoStoredTask)
{
    // Every open and save below runs as user 7 until the test returns.
    Session::ActingScope acting(m_session);
    // Stored by another copy of the program: by nobody (0, as imported rows and the lighter
    // new-record form leave it), by another user, and by this very user in an earlier session.
    for (const long stamp : {0L, 3L, 7L}) {
        // Tags each failure with the stamp of the round it happened in.
        SCOPED_TRACE(stamp);
        // Inserted through a separate connection, so this session never inserted the row itself.
        otherConnection(
            QStringLiteral("INSERT INTO Task (TskName, UserRecord) VALUES ('stored', %1)")
                .arg(stamp));
        // The row just inserted has the largest key.
        const qint64 key = scalar("select max(PKey) from Task");

        Recordset rs;
        ASSERT_TRUE(
            OpenRecordset(rs, QStringLiteral("select * from Task where PKey=%1").arg(key)).ok());
        ASSERT_EQ(rs.recordCount(), 1);
        rs.setValue("TskName", QStringLiteral("changed"));
        // Writing its own key into UserRecord does not make the row the session's own; the save
        // must still be refused.
        rs.setValue("UserRecord", qlonglong(m_session.CurrentUserKey));
        const Status changed = SaveRecordset(rs);
        EXPECT_FALSE(changed.ok());
        // The refusal must name the missing right, not some other failure.
        EXPECT_TRUE(changed.error().contains("no right")) << changed.error().toStdString();

        // Reopened so that the delete starts from the stored row and not from the refused edit.
        ASSERT_TRUE(
            OpenRecordset(rs, QStringLiteral("select * from Task where PKey=%1").arg(key)).ok());
        ASSERT_EQ(rs.recordCount(), 1);
        rs.deleteRecord();
        // Deleting a stored task needs the edit right as well, so this save must fail too.
        EXPECT_FALSE(SaveRecordset(rs).ok());

        // The row must still hold its original name and stamp after both refused saves.
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from Task where PKey=%1 and "
                                        "TskName='stored' and UserRecord=%2")
                             .arg(key)
                             .arg(stamp)),
                  1);
    }

    // The New right itself still works, through the whole new-record protocol.
    Recordset fresh;
    // Opens the table for the new-record protocol that SaveNewRecord completes.
    ASSERT_TRUE(OpenRecordset(fresh, "select * from Task where PKey=0").ok());
    fresh.addNew();
    fresh.setValue("TskName", QStringLiteral("new"));
    const Result<long> created = SaveNewRecord(fresh, "Task");
    ASSERT_TRUE(created.ok()) << created.error().toStdString();
    // The new row is stamped with the acting user 7, not with a value taken from the record set.
    EXPECT_EQ(scalar(QStringLiteral("select UserRecord from Task where PKey=%1 and TskName='new'")
                         .arg(created.value())),
              7);
}

// The one map of tables to rights knows every table of the schema, and names none it lacks.
TEST(WriteRightsMap, EveryTableOfTheSchemaHasItsRights)
{
    // Gives the test a throwaway home folder for the file created below.
    test::TempHome home;
    const QString path = home.file(QStringLiteral("full.mdb"));
    // A freshly created file holds the complete schema that the map is checked against.
    ASSERT_TRUE(createDatabaseFile(path).ok());
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    sqlite3_stmt *stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "select name from sqlite_master where type='table'", -1, &stmt,
                                 nullptr),
              SQLITE_OK);
    QStringList schema;
    while (sqlite3_step(stmt) == SQLITE_ROW)
        schema << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)))
                      .toLower();
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    // With more than 40 tables required, a failed or empty read cannot pass the loops below
    // vacuously.
    ASSERT_GT(schema.size(), 40);
    const QStringList mapped = tablesWithRights();
    for (const QString &table : schema) {
        SCOPED_TRACE(table.toStdString());
        // Only SQLite's own tables may be missing from the map.
        EXPECT_TRUE(mapped.contains(table) || table.startsWith(u"sqlite_"));
    }
    for (const QString &table : mapped) {
        SCOPED_TRACE(table.toStdString());
        // sqlite_sequence is the one mapped name allowed to be absent, since SQLite creates it
        // only for AUTOINCREMENT tables.
        EXPECT_TRUE(schema.contains(table) || table == u"sqlite_sequence");
    }
}

TEST(WriteRightsMap, EachTableAsksTheRightThatGovernsIt)
{
    // Same rights for both: user has status 1 and admin status 0, so only the status decides each
    // admin column.
    Session user;
    user.LoggedOn = true;
    user.CurrentUserKey = 7;
    user.CurrentUserStatus = 1;
    user.rights.set(Right::TaskNew, 1);
    user.rights.set(Right::TaskEdit, 1);
    user.rights.set(Right::AccountNew, 1);
    Session admin = user;
    admin.CurrentUserStatus = 0;
    // Each case gives a table, whether a new row is being written, and the expected outcome for
    // each session; for example, MonAccountAction is allowed to the user for creation through
    // AccountNew but refused for changes, while admin gets both.
    struct Case
    {
        const char *table;
        bool create, userMay, adminMay;
    } cases[] = {
        {"Task", false, true, true},
        {"PersonJob", false, true, true},
        {"predecessor", true, true, true},
        {"TaskType", true, true, true},
        {"MonAccountAction", true, true, true},
        {"MonAccountAction", false, false, true},
        {"MaterialAction", true, false, true},
        {"DocumentAssign", false, false, true},
        {"ProjectGroup", true, false, true},
        {"users", false, false, true},
        {"UsersGroup", true, false, true},
        {"Statusn", false, false, true},
        {"Calendar", false, false, true}, // a statement may hit anyone's events
        {"NoSuchTable", false, false, true},
        {"sqlite_sequence", false, false, false},
        {"sqlite_master", false, false, false},
        {"VelmoraViewColumns", false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.table);
        const QString table = QString::fromLatin1(c.table);
        // A table the map does not know, such as NoSuchTable, is refused to the user but allowed
        // to admin; SQLite's own tables and VelmoraViewColumns are refused to both.
        EXPECT_EQ(checkTableWriteRights(table, c.create, user).ok(), c.userMay);
        EXPECT_EQ(checkTableWriteRights(table, c.create, admin).ok(), c.adminMay);
    }
}

// A mark in the record set is no evidence: only rows this session inserted count as its own.
TEST_F(WriteRightsTest, AForgedTemporaryMarkChangesNoStoredTask)
{
    Session::ActingScope acting(m_session);
    // A negative stamp written by another connection; only rows this session inserted count as its
    // own.
    otherConnection("INSERT INTO Task (TskName, UserRecord) VALUES ('marked elsewhere', -5)");
    const qint64 key = scalar("select max(PKey) from Task");
    Recordset rs;
    ASSERT_TRUE(
        OpenRecordset(rs, QStringLiteral("select * from Task where PKey=%1").arg(key)).ok());
    rs.setValue("TskName", QStringLiteral("taken"));
    // Setting the stamp to the session's own key on top of the forged mark still proves nothing.
    rs.setValue("UserRecord", qlonglong(7));
    const Status changed = SaveRecordset(rs);
    EXPECT_FALSE(changed.ok());
    EXPECT_TRUE(changed.error().contains("no right")) << changed.error().toStdString();
    // The row keeps its name, so the refused save wrote nothing.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Task where PKey=%1 and "
                                    "TskName='marked elsewhere'")
                         .arg(key)),
              1);
}

TEST_F(WriteRightsTest, AKeyIsNeverChanged)
{
    // Status 0 takes this session down the admin path of the map, so the rule tested here holds
    // even for admin.
    m_session.CurrentUserStatus = 0;
    Session::ActingScope acting(m_session);
    otherConnection("INSERT INTO Task (TskName) VALUES ('keyed')");
    Recordset rs;
    ASSERT_TRUE(OpenRecordset(rs, "select * from Task").ok());
    // Changes the key of the first row returned by the open.
    rs.setValue("PKey", 900000);
    EXPECT_FALSE(SaveRecordset(rs).ok());
    // No row with the new key appears, so nothing was written under it.
    EXPECT_EQ(scalar("select count(*) from Task where PKey=900000"), 0);
}
