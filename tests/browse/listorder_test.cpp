// A list sorted on a column with ties shows every record once, in one order, whichever way its
// pages are read.
#include "browse/listmodel.h"
#include "tests/browse/browsefixture.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace velmora;

namespace {

// Keys of the rows from first to last; with `lastFirst` the last row is asked for first, so that
// every page is read by the keys of the whole list rather than by position.
QVector<long> keysInOrder(test::BrowseDb &fx, int column, bool descending, bool lastFirst)
{
    ListModel model;
    const Status set =
        model.setQuery(&fx.db(), {"select PKey , TskName, DeliveryDate from TaskList ", "", "",
                                  "TaskList", "Task"});
    EXPECT_TRUE(set.ok()) << set.error().toStdString();
    EXPECT_TRUE(model.sortBy(column, descending).ok());
    QVector<long> keys;
    if (lastFirst) model.keyAt(model.recordCount() - 1);
    for (int r = 0; r < model.recordCount(); ++r)
        keys << model.keyAt(r);
    return keys;
}

} // namespace

TEST(ListOrder, TiesOrderAlikeOnTheFirstPagesAndOnTheLaterOnes)
{
    test::BrowseDb fx;
    // 1000 tasks on 7 delivery days: each day is shared by many tasks across page boundaries.
    fx.run("with recursive n(i) as (select 1 union all select i + 1 from n where i < 1000) "
           "insert into Task (TskName, DeliveryDate) select 'T' || (i % 13), 45300 + i % 7 from n");
    ASSERT_GT(1000, ListModel::kPageSize * (ListModel::kPagesByPosition + 2));

    for (const bool descending : {true, false}) {
        for (const int column : {1, 2}) {
            SCOPED_TRACE(testing::Message()
                         << "column " << column << (descending ? " desc" : " asc"));
            const QVector<long> forward = keysInOrder(fx, column, descending, false);
            ASSERT_EQ(forward.size(), 1000);
            EXPECT_EQ(QSet<long>(forward.cbegin(), forward.cend()).size(), 1000)
                << "no record shown twice, none left out";
            EXPECT_EQ(forward, keysInOrder(fx, column, descending, true));

            // The sort column itself is in order, and ties keep the sort's direction by key.
            const QString field = QLatin1String(column == 1 ? "TskName" : "DeliveryDate");
            for (int r = 1; r < forward.size(); ++r) {
                const QString pair = QStringLiteral("select (select %1 from Task where PKey=%2) "
                                                    "%3 (select %1 from Task where PKey=%4)")
                                         .arg(field)
                                         .arg(forward[r - 1])
                                         .arg(QLatin1String(descending ? ">" : "<"))
                                         .arg(forward[r]);
                const QString same = QStringLiteral("select (select %1 from Task where PKey=%2) "
                                                    "= (select %1 from Task where PKey=%3)")
                                         .arg(field)
                                         .arg(forward[r - 1])
                                         .arg(forward[r]);
                if (fx.scalar(same) == 1)
                    ASSERT_EQ(forward[r - 1] > forward[r], descending) << "row " << r;
                else
                    ASSERT_EQ(fx.scalar(pair), 1) << "row " << r;
            }
        }
    }
}
