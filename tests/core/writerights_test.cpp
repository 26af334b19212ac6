// A user who may only create tasks changes no stored task, whoever saved it last.
#include "core/dataaccess.h"
#include "core/recordset.h"
#include "core/session.h"
#include "testdb.h"

#include <gtest/gtest.h>

using namespace velmora;

namespace {

class WriteRightsTest : public test::TestDatabase
{
protected:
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
    Session::ActingScope acting(m_session);
    // Stored by another copy of the program: by nobody (0, as imported rows and the lighter
    // new-record form leave it), by another user, and by this very user in an earlier session.
    for (const long stamp : {0L, 3L, 7L}) {
        SCOPED_TRACE(stamp);
        otherConnection(
            QStringLiteral("INSERT INTO Task (TskName, UserRecord) VALUES ('stored', %1)")
                .arg(stamp));
        const qint64 key = scalar("select max(PKey) from Task");

        Recordset rs;
        ASSERT_TRUE(
            OpenRecordset(rs, QStringLiteral("select * from Task where PKey=%1").arg(key)).ok());
        ASSERT_EQ(rs.recordCount(), 1);
        rs.setValue("TskName", QStringLiteral("changed"));
        rs.setValue("UserRecord", qlonglong(m_session.CurrentUserKey));
        const Status changed = SaveRecordset(rs);
        EXPECT_FALSE(changed.ok());
        EXPECT_TRUE(changed.error().contains("no right")) << changed.error().toStdString();

        ASSERT_TRUE(
            OpenRecordset(rs, QStringLiteral("select * from Task where PKey=%1").arg(key)).ok());
        ASSERT_EQ(rs.recordCount(), 1);
        rs.deleteRecord();
        EXPECT_FALSE(SaveRecordset(rs).ok());

        EXPECT_EQ(scalar(QStringLiteral("select count(*) from Task where PKey=%1 and "
                                        "TskName='stored' and UserRecord=%2")
                             .arg(key)
                             .arg(stamp)),
                  1);
    }

    // The New right itself still works, through the whole new-record protocol.
    Recordset fresh;
    ASSERT_TRUE(OpenRecordset(fresh, "select * from Task where PKey=0").ok());
    fresh.addNew();
    fresh.setValue("TskName", QStringLiteral("new"));
    const Result<long> created = SaveNewRecord(fresh, "Task");
    ASSERT_TRUE(created.ok()) << created.error().toStdString();
    EXPECT_EQ(scalar(QStringLiteral("select UserRecord from Task where PKey=%1 and TskName='new'")
                         .arg(created.value())),
              7);
}
