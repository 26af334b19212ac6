/*
 * Exercises syncDetails, which makes the rows a query selects match a list of DetailRow entries
 * paired by a key field. Entries with key 0 are inserted, entries whose values differ are updated,
 * and selected rows the list leaves out are deleted. The fixture seeds MaterialAction with three
 * used lines of material 5 on task 1, plus a row of another task and an estimate row, so each test
 * can check that rows outside the query stay as they were. Later tests cover a transaction the
 * caller owns and, with a DetailBaseline taken at load, keeping or refusing changes saved in
 * between.
 */
#include "core/conversions.h"
#include "core/recordset.h"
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

    // Builds a grid row for task 1's material 5, where key 0 stands for a new row; the second list
    // holds the stamps, which the first test shows are written only on rows that are inserted or
    // changed.
    static DetailRow line(long key, double quantity)
    {
        return {key,
                {{"MaterialKey", 5}, {"TaskKey", 1}, {"Quantity", quantity}, {"Price", 3.0}},
                {{"UserRecord", 77}, {"TimeRecord", serialNow()}}};
    }

    // The set the window owns is used lines only, so the estimate row 5 (Quantity 0) and task 2's
    // row 4 fall outside it.
    const QString m_sql = "select * from materialaction where Quantity <> 0 And MaterialKey=5 AND "
                          "TaskKey=1";
    // Reads every row of the table, so a stray write anywhere shows up in the comparison.
    const QString m_check = "select PKey, TaskKey, Quantity, EstQuantity, DocumentKey, Company,"
                            " UserRecord from MaterialAction order by PKey";
};

} // namespace

TEST_F(DetailSync, MatchesRowsByKeyAndTouchesNothingElse)
{
    // Row 1 is selected but absent from the list, so it is deleted; row 3 matches what is stored,
    // so it counts as neither updated nor inserted.
    DetailSyncCounts counts;
    // Line 1 removed, line 2 changed, line 3 as it was, one line added.
    auto keys = syncDetails(*m_db, m_sql, {line(2, -6), line(3, -1), line(0, -9)}, nullptr, "PKey",
                            &counts);
    ASSERT_TRUE(keys.ok()) << keys.error().toStdString();
    EXPECT_EQ(counts.updated, 1);
    EXPECT_EQ(counts.inserted, 1);
    EXPECT_EQ(counts.deleted, 1);
    ASSERT_EQ(keys->size(), 3);
    // Keys come back in list order, with the new row's generated key in place of its 0; it must
    // exceed 5, the highest key seeded.
    EXPECT_EQ((*keys)[0], 2);
    EXPECT_EQ((*keys)[1], 3);
    EXPECT_GT((*keys)[2], 5);

    // Row 2 keeps DocumentKey 12 and Company 22 because the grid row names neither field, while
    // the new row has 0 for both.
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
    // Cells are compared as doubles, so an int expected value and a stored real or qlonglong
    // compare by value.
    for (int r = 0; r < got.size(); ++r)
        for (int c = 0; c < expected[r].size(); ++c)
            EXPECT_EQ(got[r][c].toDouble(), expected[r][c].toDouble())
                << "row " << r << " col " << c;
}

TEST_F(DetailSync, RunsInsideTheCallersTransaction)
{
    // syncDetails opens no transaction of its own here: rolling back the caller's one must undo
    // the insert and leave every row as before.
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
    // The new row comes first in the list, yet the unknown field on the later row still leaves the
    // table unchanged, and the error names the field.
    auto failed = syncDetails(*m_db, m_sql, {line(0, -2), bad});
    EXPECT_FALSE(failed.ok());
    EXPECT_TRUE(failed.error().contains("NoSuchField"));
    EXPECT_EQ(rows(m_check), before);
}

// Another window saves between this window's load and its save.
TEST_F(DetailSync, OverWhatTheWindowLoadedChangesElsewhereAreKeptOrReported)
{
    // Each case starts from the same three loaded lines, so its result depends only on its own
    // changes.
    struct Case
    {
        const char *name;
        const char *elsewhere;     // what the other window saved
        QVector<DetailRow> grid;   // this window's rows at its save
        bool saved;                // false: a conflict, nothing of this save written
        const char *quantities;    // PKey:Quantity:Price of task 1's used lines afterwards
    };
    // Index 3 of line()'s values is Price, so this is row 3 with its quantity as loaded and its
    // price changed to 8.
    DetailRow repriced = line(3, -1);
    repriced.values[3].second = 8.0;
    // The expected results are merged column by column. A column the window left as loaded takes
    // the other window's value, and a column only this window changed is written. A row both sides
    // changed in the same column, or changed on one side and deleted on the other, fails the whole
    // save. A row added elsewhere is not in the baseline, so leaving it out of the grid does not
    // delete it.
    const Case cases[] = {
        {"other columns and rows stay as the other window saved them",
         "UPDATE MaterialAction SET Price = 9 WHERE PKey = 2", {line(1, -2), line(2, -4), line(3, -5)},
         true, "1:-2:3 2:-4:9 3:-5:3"},
        {"a row changed in both windows is a conflict",
         "UPDATE MaterialAction SET Quantity = -5 WHERE PKey = 2",
         {line(1, -2), line(2, -6), line(3, -1), line(0, -9)}, false, "1:-2:3 2:-5:3 3:-1:3"},
        {"another column of one row changed in each window: both stay",
         "UPDATE MaterialAction SET Quantity = -5 WHERE PKey = 3", {line(1, -2), line(2, -4), repriced},
         true, "1:-2:3 2:-4:3 3:-5:8"},
        {"a row changed here and deleted there is a conflict",
         "DELETE FROM MaterialAction WHERE PKey = 2", {line(1, -2), line(2, -6), line(3, -7)}, false,
         "1:-2:3 3:-1:3"},
        {"a row deleted here and changed there is a conflict",
         "UPDATE MaterialAction SET Price = 4 WHERE PKey = 1", {line(2, -4), line(3, -1)}, false,
         "1:-2:4 2:-4:3 3:-1:3"},
        {"a row deleted there and untouched here stays deleted",
         "DELETE FROM MaterialAction WHERE PKey = 1", {line(1, -2), line(2, -4), line(3, -3)}, true,
         "2:-4:3 3:-3:3"},
        {"a row added there is not this window's to delete",
         "INSERT INTO MaterialAction (PKey, MaterialKey, TaskKey, Quantity, Price, UserRecord)"
         " VALUES (6, 5, 1, -8, 2, 0)",
         {line(1, -2), line(3, -1)}, true, "1:-2:3 3:-1:3 6:-8:2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Deletes only task 1's used lines of material 5, so rows 4 and 5 from SetUp survive each
        // reset and stay outside m_sql.
        run("DELETE FROM MaterialAction WHERE TaskKey = 1 AND MaterialKey = 5 AND Quantity <> 0");
        run("INSERT INTO MaterialAction (PKey, MaterialKey, TaskKey, Quantity, Price, UserRecord)"
            " VALUES (1, 5, 1, -2, 3, 0), (2, 5, 1, -4, 3, 0), (3, 5, 1, -1, 3, 0)");
        Recordset loaded;
        ASSERT_TRUE(m_db->openRecordset(loaded, m_sql).ok());
        // The baseline is what the window loaded; the other window's change lands after it and
        // before the sync.
        const DetailBaseline baseline = DetailBaseline::of(loaded);
        run(c.elsewhere);

        // The test commits or rolls back this transaction itself, so a refused save leaves the
        // table as the other window left it.
        Transaction tx = m_db->transaction();
        auto keys = syncDetails(*m_db, m_sql, c.grid, &baseline);
        EXPECT_EQ(keys.ok(), c.saved) << (keys.ok() ? "" : keys.error().toStdString());
        if (keys.ok()) {
            ASSERT_TRUE(tx.commit().ok());
        } else {
            // A conflict's error text contains "someone else".
            EXPECT_TRUE(keys.error().contains("someone else")) << keys.error().toStdString();
            tx.rollback();
        }
        QStringList got;
        // Formats each remaining used line as PKey:Quantity:Price; QString::arg prints the double
        // -2 as -2, which matches the expected strings.
        for (const QVariantList &r : rows("select PKey, Quantity, Price from MaterialAction where"
                                          " TaskKey = 1 and MaterialKey = 5 and Quantity <> 0"
                                          " order by PKey"))
            got << QStringLiteral("%1:%2:%3").arg(r[0].toLongLong()).arg(r[1].toDouble()).arg(
                       r[2].toDouble());
        EXPECT_EQ(got.join(' '), QString::fromLatin1(c.quantities));
    }
}
