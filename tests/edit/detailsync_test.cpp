#include "core/conversions.h"
#include "edit/detailsync.h"
#include "editdb.h"

using namespace velmora;

namespace {

class DetailSync : public test::EditDatabase
{
protected:
    void SetUp() override
    {
        EditDatabase::SetUp();
        // Three used lines of material 5 on task 1 with documents and companies of their own, and
        // rows outside that set: another task, and an estimate of the same pair.
        run("INSERT INTO MaterialAction (PKey, MaterialKey, TaskKey, Quantity, Price, DocumentKey,"
            " Company, UserRecord) VALUES"
            " (1, 5, 1, -2, 3, 11, 21, 0), (2, 5, 1, -4, 3, 12, 22, 0), (3, 5, 1, -1, 3, 13, 23, "
            "0),"
            " (4, 5, 2, -7, 3, 14, 24, 0);"
            "INSERT INTO MaterialAction (PKey, MaterialKey, TaskKey, EstQuantity, EstPrice,"
            " DocumentKey, UserRecord) VALUES (5, 5, 1, -3, 4, 15, 0);");
    }

    static DetailRow line(long key, double quantity)
    {
        return {key,
                {{"MaterialKey", 5}, {"TaskKey", 1}, {"Quantity", quantity}, {"Price", 3.0}},
                {{"UserRecord", 77}, {"TimeRecord", serialNow()}}};
    }

    const QString m_sql = "select * from materialaction where Quantity <> 0 And MaterialKey=5 AND "
                          "TaskKey=1";
    const QString m_check = "select PKey, TaskKey, Quantity, EstQuantity, DocumentKey, Company,"
                            " UserRecord from MaterialAction order by PKey";
};

} // namespace

TEST_F(DetailSync, MatchesRowsByKeyAndTouchesNothingElse)
{
    DetailSyncCounts counts;
    // Line 1 removed, line 2 changed, line 3 as it was, one line added.
    auto keys = syncDetails(*m_db, m_sql, {line(2, -6), line(3, -1), line(0, -9)}, "PKey", &counts);
    ASSERT_TRUE(keys.ok()) << keys.error().toStdString();
    EXPECT_EQ(counts.updated, 1);
    EXPECT_EQ(counts.inserted, 1);
    EXPECT_EQ(counts.deleted, 1);
    ASSERT_EQ(keys->size(), 3);
    EXPECT_EQ((*keys)[0], 2);
    EXPECT_EQ((*keys)[1], 3);
    EXPECT_GT((*keys)[2], 5);

    const QVector<QVariantList> expected = {
        // PKey, TaskKey, Quantity, EstQuantity, DocumentKey, Company, UserRecord
        {2, 1, -6.0, 0.0, 12, 22, 77}, // changed: its document and company stay with it
        {3, 1, -1.0, 0.0, 13, 23, 0},  // unchanged: not even stamped
        {4, 2, -7.0, 0.0, 14, 24, 0},  // another task
        {5, 1, 0.0, -3.0, 15, 0, 0},   // the estimate of the same pair
        {qlonglong((*keys)[2]), 1, -9.0, 0.0, 0, 0, 77},
    };
    const auto got = rows(m_check);
    ASSERT_EQ(got.size(), expected.size());
    for (int r = 0; r < got.size(); ++r)
        for (int c = 0; c < expected[r].size(); ++c)
            EXPECT_EQ(got[r][c].toDouble(), expected[r][c].toDouble())
                << "row " << r << " col " << c;
}

TEST_F(DetailSync, RunsInsideTheCallersTransaction)
{
    const auto before = rows(m_check);
    {
        Transaction tx = m_db->transaction();
        ASSERT_TRUE(tx.ok());
        auto keys = syncDetails(*m_db, m_sql, {line(0, -1)});
        ASSERT_TRUE(keys.ok()) << keys.error().toStdString();
        tx.rollback();
    }
    EXPECT_EQ(rows(m_check), before);

    // A field the table lacks fails the whole set and writes nothing.
    DetailRow bad = line(2, -8);
    bad.values.append({"NoSuchField", 1});
    auto failed = syncDetails(*m_db, m_sql, {line(0, -2), bad});
    EXPECT_FALSE(failed.ok());
    EXPECT_TRUE(failed.error().contains("NoSuchField"));
    EXPECT_EQ(rows(m_check), before);
}
