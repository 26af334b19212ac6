/*
 * Exercises ListModel over a test database: reading rows a page at a time, sorting and searching
 * in SQL, and showing a long list's first screen before its count is known. It also covers sorting
 * and searching rows held in a Recordset. Most cases use fillTasks, whose task i has key i and the
 * name "Task" plus i in four digits. Task i is in category 1 when i is a multiple of 3, and its
 * day serials repeat every 50 tasks.
 */
#include "browse/columncatalog.h"
#include "browse/listkind.h"
#include "browse/listmodel.h"
#include "core/recordset.h"
#include "tests/browse/browsefixture.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace velmora;

namespace {

// 1000 tasks "Task 0001" ... "Task 1000", every third in category 1, dates from 1 January 2024.
void fillTasks(test::BrowseDb &fx)
{
    fx.run("with recursive n(i) as (select 1 union all select i + 1 from n where i < 1000) "
           "insert into Task (TskName, Categories, StartDate, DeliveryDate, Duration) "
           "select 'Task ' || substr('000' || i, -4), i % 3 = 0, 45292 + i % 50, "
           "45300 + i % 50, i from n");
}

} // namespace

TEST(ListModel, ReadsPagesAsTheyAreNeededAndSortsInTheDatabase)
{
    test::BrowseDb fx;
    fillTasks(fx);
    ListModel model;
    ListQuery q{"select PKey , TskName, DeliveryDate, Duration from TaskList ", "Categories=0", "",
                "TaskList", "Task"};
    ASSERT_TRUE(model.setQuery(&fx.db(), q).ok());
    // Categories=0 keeps the tasks whose number is not a multiple of 3: 1000 - 333 = 667.
    EXPECT_EQ(model.recordCount(), 667);
    EXPECT_EQ(model.rowCount(), 667);
    EXPECT_EQ(model.columnCount(), 4);
    EXPECT_EQ(model.textAt(0, 1), "Task 0001");
    EXPECT_EQ(model.textAt(666, 1), "Task 1000");
    // Task 0001 delivers on serial 45300 + 1. That is nine days after 45292, which is 1 January
    // 2024, so 10 January.
    EXPECT_EQ(model.textAt(0, 2), QLocale().toString(QDate(2024, 1, 10), QLocale::ShortFormat));
    EXPECT_EQ(model.textAt(0, 3), "1");

    // Sorting is done by the database, and the model keeps the field and direction as text.
    ASSERT_TRUE(model.sortBy(1, true).ok());
    EXPECT_EQ(model.sortText(), "TskName desc");
    EXPECT_EQ(model.textAt(0, 1), "Task 1000");
    EXPECT_EQ(model.textAt(666, 1), "Task 0001");
    // Rows on both sides of a page boundary join without a gap.
    EXPECT_EQ(model.textAt(ListModel::kPageSize - 1, 1), "Task 0809");
    EXPECT_EQ(model.textAt(ListModel::kPageSize, 1), "Task 0808");

    // The sort survives a new query with the same column, as it does a node change.
    q.condition = "Categories=1";
    // The new condition keeps the 333 multiples of 3. In descending order Task 0999 is row 0, and
    // Task 0003 (key 3) is last, at row 332.
    ASSERT_TRUE(model.setQuery(&fx.db(), q).ok());
    EXPECT_EQ(model.sortText(), "TskName desc");
    EXPECT_EQ(model.textAt(0, 1), "Task 0999");
    EXPECT_EQ(model.rowOfKey(3).value(), 332);
    // Key 4 is in category 0, so it is not in this list and rowOfKey gives -1.
    EXPECT_EQ(model.rowOfKey(4).value(), -1);
}

TEST(ListModel, FindAsksTheDatabaseFromAStartRow)
{
    test::BrowseDb fx;
    fillTasks(fx);
    ListModel model;
    ASSERT_TRUE(model
                    .setQuery(&fx.db(),
                              {"select PKey , TskName from TaskList ", "", "", "TaskList", "Task"})
                    .ok());
    // The search ignores case and finds the text anywhere in column 1. Task 0500 at row 499 is the
    // first name containing "task 05".
    EXPECT_EQ(model.findText("task 05", 0, {1}).value(), 499);
    // The start row itself is searched, so from row 500 the match is Task 0501 at row 500.
    EXPECT_EQ(model.findText("TASK 05", 500, {1}).value(), 500);
    // The search does not wrap: Task 0001 lies before start row 1, so nothing is found.
    EXPECT_EQ(model.findText("0001", 1, {1}).value(), -1);
    EXPECT_EQ(model.findText("nothing", 0, {1}).value(), -1);
}

TEST(ListModel, AnEmptyListShowsOneEmptyRowAndBadSqlFails)
{
    test::BrowseDb fx;
    ListModel model;
    ASSERT_TRUE(model
                    .setQuery(&fx.db(), {QueryString("Person").sql, "Categories=7", "",
                                         "PersonList", "Person"})
                    .ok());
    EXPECT_EQ(model.recordCount(), 0);
    // An empty result still shows one blank row with key 0, while recordCount stays 0.
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.keyAt(0), 0);
    EXPECT_EQ(model.textAt(0, 1), "");

    const Status bad = model.setQuery(
        &fx.db(), {"select PKey, NoSuchField from PersonList", "", "", "PersonList", "Person"});
    // A query naming an unknown field fails and leaves the model closed, with no rows at all, not
    // even the blank one.
    EXPECT_FALSE(bad.ok());
    EXPECT_FALSE(model.isOpen());
    EXPECT_EQ(model.rowCount(), 0);
}

TEST(ListModel, AWideNodeSortsAlongTheIndexWithTheSameRows)
{
    test::BrowseDb fx;
    // 7919 shares no factor with 6000, so 7919 * i % 6000 gives every task a different name. Only
    // task 17 is in category 1, and it is left out.
    fx.run("with recursive n(i) as (select 1 union all select i + 1 from n where i < 6000) "
           "insert into Task (TskName, Categories) select 'T' || (7919 * i % 6000), i = 17 from n");
    ListModel model;
    ASSERT_TRUE(model
                    .setQuery(&fx.db(), {"select PKey , TskName from TaskList ", "Categories=0", "",
                                         "TaskList", "Task"})
                    .ok());
    ASSERT_EQ(model.recordCount(), 5999);
    ASSERT_TRUE(model.sortBy(1, false).ok());
    QStringList names;
    for (int r = 0; r < model.recordCount(); ++r)
        names << model.textAt(r, 1);
    QStringList sorted = names;
    // The expected order compares the same names without regard to case. The database's order must
    // match it across every page.
    std::sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    EXPECT_EQ(names, sorted);
    EXPECT_FALSE(names.contains(QStringLiteral("T%1").arg(7919 * 17 % 6000)));
}

// Counting reads the record table alone: each list view must hold exactly one row per record.
TEST(ListModel, EveryListViewHasOneRowPerRecord)
{
    test::BrowseDb fx;
    // The rows include a company key of 0 and tasks with different managers and categories. A view
    // that joined these badly would lose or repeat rows.
    fx.run("insert into Company (CompanyName) values ('A'), ('B')");
    fx.run("insert into Person (LastName, CompanyKey) values ('X', 1), ('Y', 1), ('Z', 0)");
    fx.run("insert into Task (TskName, Manager, Categories) values ('t', 1, 0), ('u', 2, 5)");
    fx.run("insert into MonAccount (AccountName, PersonKey) values ('Cash', 1)");
    fx.run("insert into MonAccountAction (AccountKey, Amount) values (1, 5), (1, 7)");
    for (const ListKind &kind : allListKinds()) {
        SCOPED_TRACE(kind.regim.toStdString());
        // Each view is compared with its own table, so any lost or repeated row changes the view's
        // count.
        EXPECT_EQ(fx.scalar(QStringLiteral("select count(*) from ") + kind.view),
                  fx.scalar(QStringLiteral("select count(*) from ") + kind.table));
    }
}

TEST(ListModel, ALongListShowsItsFirstPageBeforeItIsCounted)
{
    test::BrowseDb fx;
    fillTasks(fx);
    ListModel model;
    int counted = 0;
    QObject::connect(&model, &ListModel::countKnown, [&] { ++counted; });
    ASSERT_TRUE(model
                    .setQuery(&fx.db(),
                              {"select PKey , TskName from TaskList ", "", "", "TaskList", "Task"})
                    .ok());
    // Right after setQuery only the first screen is known; the full count arrives through the
    // event loop.
    EXPECT_TRUE(model.countPending());
    EXPECT_EQ(model.rowCount(), ListModel::kFirstScreenRows);
    EXPECT_EQ(model.textAt(0, 1), "Task 0001");
    // Processing events lets the pending count finish. countKnown then fires once, and rowCount
    // grows to all 1000 tasks.
    QCoreApplication::processEvents();
    EXPECT_FALSE(model.countPending());
    EXPECT_EQ(counted, 1);
    EXPECT_EQ(model.rowCount(), 1000);
    // A short list is counted by its only page.
    ASSERT_TRUE(model
                    .setQuery(&fx.db(), {"select PKey , TskName from TaskList ", "Duration < 10",
                                         "", "TaskList", "Task"})
                    .ok());
    EXPECT_FALSE(model.countPending());
    EXPECT_EQ(model.rowCount(), 9);
}

TEST(ListModel, RowsOfARecordSetSortAndFindInMemory)
{
    test::BrowseDb fx;
    fillTasks(fx);
    Recordset rs;
    const ListQuery q{"select PKey , TskName, DeliveryDate from TaskList ", "Categories=1", "",
                      "TaskList", "Task"};
    // The same query, opened as a Recordset, is handed to the model. Sorting and finding then work
    // on the rows in memory.
    ASSERT_TRUE(OpenRecordset(rs, q.sql()).ok());
    ListModel model;
    ASSERT_TRUE(model.setRecordset(rs, q).ok());
    EXPECT_EQ(model.recordCount(), 333);
    EXPECT_EQ(model.textAt(0, 1), "Task 0003");
    // Task 0003 delivers on serial 45300 + 3, eleven days after 1 January 2024.
    EXPECT_EQ(model.textAt(0, 2), QLocale().toString(QDate(2024, 1, 12), QLocale::ShortFormat));
    ASSERT_TRUE(model.sortBy(1, true).ok());
    EXPECT_EQ(model.textAt(0, 1), "Task 0999");
    EXPECT_EQ(model.rowOfKey(3).value(), 332);
    // 500 is not a multiple of 3, so Task 0500 is not in this list. Task 0501 is, at row (999 -
    // 501) / 3 = 166 in descending order.
    EXPECT_EQ(model.findText("task 0500", 0, {1}).value(), -1);
    EXPECT_EQ(model.findText("task 0501", 0, {1}).value(), 166);
}

// The first screen is read alone; the rest of its page follows when it is scrolled to, in
// either order of reading, and joins it without a gap or a repeat.
TEST(ListModel, TheRestOfTheFirstPageIsReadWhenScrolledTo)
{
    test::BrowseDb fx;
    fillTasks(fx);
    const ListQuery q{"select PKey , TskName, StartDate from TaskList ", "", "", "TaskList",
                      "Task"};
    // Task 0012 starts on serial 45292 + 12, twelve days after 1 January 2024.
    const QString day = QLocale().toString(QDate(2024, 1, 1).addDays(12), QLocale::ShortFormat);
    for (bool deepFirst : {false, true}) {
        SCOPED_TRACE(deepFirst ? "after a jump deep into the list" : "scrolling down");
        ListModel model;
        // A first screen of 12 rows ends inside a page, which leaves the rest of that page to be
        // read later.
        model.setFirstScreenRows(12);
        ASSERT_TRUE(model.setQuery(&fx.db(), q).ok());
        EXPECT_EQ(model.rowCount(), 12);
        EXPECT_EQ(model.textAt(11, 1), "Task 0012");
        QCoreApplication::processEvents();
        ASSERT_EQ(model.rowCount(), 1000);
        if (deepFirst) {
            // Reaching row 900 first means the list's keys are read before the rest of the first
            // page.
            EXPECT_EQ(model.textAt(900, 1), "Task 0901"); // reads every key
        }
        // These rows sit on both sides of the first screen's end and of the first page boundary,
        // then row 0 again. Each must show key row + 1, with no gap or repeat.
        for (int row : {12, 11, ListModel::kPageSize - 1, ListModel::kPageSize, 0}) {
            SCOPED_TRACE(row);
            EXPECT_EQ(model.textAt(row, 1),
                      QStringLiteral("Task %1").arg(row + 1, 4, 10, QLatin1Char('0')));
            EXPECT_EQ(model.keyAt(row), row + 1);
        }
        EXPECT_EQ(model.textAt(11, 2), day);
        // Key 40 and Task 0013 lie past the first screen, so rowOfKey and findText must see rows
        // read after it.
        EXPECT_EQ(model.rowOfKey(40).value(), 39);
        EXPECT_EQ(model.findText("task 0013", 0, {1}).value(), 12);
    }
    // A list as long as the first screen is counted and complete.
    ListModel model;
    // Here the first screen is exactly as long as the list; after events the count stays 9.
    model.setFirstScreenRows(9);
    ASSERT_TRUE(model
                    .setQuery(&fx.db(), {"select PKey , TskName from TaskList ", "Duration < 10",
                                         "", "TaskList", "Task"})
                    .ok());
    QCoreApplication::processEvents();
    EXPECT_EQ(model.rowCount(), 9);
    EXPECT_EQ(model.textAt(8, 1), "Task 0009");
}
