// Abandoning one's own new records: a user with the New right but not the Edit right of a kind
// may remove the rows that this session created, and only while nobody changed them since.

#include "core/dataaccess.h"
#include "core/recordset.h"
#include "core/session.h"
#include "testdb.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

class OwnInsertTest : public test::TestDatabase
{
protected:
    void SetUp() override
    {
        TestDatabase::SetUp();
        logOn(Session::current());
    }
    void TearDown() override
    {
        Session::current().reset();
        TestDatabase::TearDown();
    }
    void logOn(Session &s)
    {
        s.reset();
        s.loginHook = nullptr;
        s.ConnectString = BuildConnectionString("1", m_path, "", "", "");
        s.LoggedOn = true;
        s.CurrentUserKey = 3;
        s.CurrentUserStatus = 1;
        s.rights.set(Right::TaskNew, 1); // no TaskEdit
    }
    long createTask(const QString &name)
    {
        Recordset rs;
        EXPECT_TRUE(OpenRecordset(rs, "select * from Task where PKey=0").ok());
        rs.addNew();
        rs.setValue("TskName", name);
        auto key = SaveNewRecord(rs, "Task");
        EXPECT_TRUE(key.ok()) << key.error().toStdString();
        return key.ok() ? *key : 0;
    }
    Status removeTask(long key)
    {
        Recordset rs;
        if (Status st = OpenRecordset(rs, "select * from Task where PKey=" + QString::number(key));
            !st)
            return st;
        rs.deleteRecord();
        return SaveRecordset(rs);
    }
    qint64 taskCount(long key) const
    {
        return scalar("select count(*) from Task where PKey=" + QString::number(key));
    }
};

TEST_F(OwnInsertTest, OwnUnchangedRowNeedsOnlyTheNewRight)
{
    const long key = createTask("Survey");
    ASSERT_GT(key, 0);
    const Status st = removeTask(key);
    EXPECT_TRUE(st.ok()) << st.error().toStdString();
    EXPECT_EQ(taskCount(key), 0);
}

TEST_F(OwnInsertTest, RowsOfOthersOrChangedSinceStillNeedTheEditRight)
{
    // Someone else's row.
    otherConnection("INSERT INTO Task (PKey, TskName, UserRecord) VALUES (500, 'Theirs', 7)");
    EXPECT_FALSE(removeTask(500).ok());
    EXPECT_EQ(taskCount(500), 1);

    // Our row, changed by another copy before we read it.
    const long changedBefore = createTask("Ours");
    // (Every save stamps the row; totals the database keeps on it do not count as a change.)
    otherConnection("UPDATE Task SET Notes='theirs too', UserRecord=7, TimeRecord=45000.5 WHERE "
                    "PKey=" +
                    QString::number(changedBefore));
    EXPECT_FALSE(removeTask(changedBefore).ok());
    EXPECT_EQ(taskCount(changedBefore), 1);

    // Our row, changed by another copy after we read it and before the delete is written.
    const long changedAfter = createTask("Ours as well");
    Recordset rs;
    ASSERT_TRUE(
        OpenRecordset(rs, "select * from Task where PKey=" + QString::number(changedAfter)).ok());
    rs.deleteRecord();
    otherConnection("UPDATE Task SET EstimateCost=5, TimeRecord=45000.5 WHERE PKey=" +
                    QString::number(changedAfter));
    EXPECT_FALSE(SaveRecordset(rs).ok());
    EXPECT_EQ(taskCount(changedAfter), 1);
}

TEST_F(OwnInsertTest, AnotherSessionCannotRemoveThisSessionsRow)
{
    const long key = createTask("Survey");
    Session other;
    logOn(other);
    {
        Session::ActingScope acting(other);
        EXPECT_FALSE(removeTask(key).ok());
    }
    EXPECT_EQ(taskCount(key), 1);
    // Nor another user logged on in this program.
    Session::current().CurrentUserKey = 4;
    EXPECT_FALSE(removeTask(key).ok());
    Session::current().CurrentUserKey = 3;
    EXPECT_TRUE(removeTask(key).ok());
}

} // namespace
} // namespace velmora
