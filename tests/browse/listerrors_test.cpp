/*
 * Overwrites the on-disk root pages of the Task table and its indexes, then reopens the file. It
 * checks that ListModel::setQuery fails with a message that names the file and says it is damaged.
 */
#include "browse/listmodel.h"
#include "tests/browse/browsefixture.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace velmora;

// A damaged page reaches the list in the database layer's words, which name the file.
TEST(ListModel, ADamagedFileIsReportedWithItsName)
{
    test::BrowseDb fx;
    fx.run("with recursive n(i) as (select 1 union all select i + 1 from n where i < 2000) "
           "insert into Task (TskName) select 'Task ' || i from n");
    const qlonglong pageSize = fx.scalar("pragma page_size");
    QVector<qlonglong> roots; // the task table and its indexes
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(fx.db().handle(),
                       "select rootpage from sqlite_master where tbl_name='Task' and rootpage>0",
                       -1, &stmt, nullptr);
    while (sqlite3_step(stmt) == SQLITE_ROW)
        roots.append(sqlite3_column_int64(stmt, 0));
    sqlite3_finalize(stmt);
    ASSERT_FALSE(roots.isEmpty());
    // The truncating checkpoint moves every logged change into the main file and empties the log.
    // Without it, the pages overwritten below might not be the ones the database reads.
    fx.run("pragma wal_checkpoint(truncate)");
    ASSERT_TRUE(Database::close(fx.path()));
    {
        QFile file(fx.path());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        for (qlonglong page : roots) {
            // Page numbers start at 1, so page n begins at byte (n - 1) * pageSize. With a
            // 4096-byte page, for instance, page 2 starts at byte 4096.
            ASSERT_TRUE(file.seek((page - 1) * pageSize));
            file.write(QByteArray(int(pageSize), '\x5a'));
        }
    }
    // Opening must still work, because the damage only shows once the list reads the task table.
    auto db = Database::open(fx.path());
    ASSERT_TRUE(db.ok()) << db.error().toStdString();
    ListModel model;
    const Status st = model.setQuery(
        db.value(), {"select PKey , TskName from TaskList ", "", "", "TaskList", "Task"});
    ASSERT_FALSE(st.ok());
    EXPECT_TRUE(st.error().contains(fx.path())) << st.error().toStdString();
    EXPECT_TRUE(st.error().contains("damaged")) << st.error().toStdString();
}
