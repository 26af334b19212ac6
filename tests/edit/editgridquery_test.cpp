/*
 * Runs EditGrid::Show_Recordset against a fresh EditDatabase, logged on, with two tasks and two
 * material actions inserted. The grid pairs column 2 with column 3 for the actual total and
 * colours numbers 0 or 255 by sign. Each query can therefore be checked for layout, colours, total
 * and date text.
 */
#include "edit/editgrid.h"
#include "editdb.h"

using namespace velmora;

namespace {

class GridQuery : public test::EditDatabase
{
protected:
    void SetUp() override
    {
        EditDatabase::SetUp();
        logOn();
        // Task 2 has a NULL StartDate; the two material actions have quantities -4 and 3 at price
        // 2.5.
        run("INSERT INTO Task (PKey, TskName, StartDate, EstimateCost) VALUES"
            " (1, 'Roof', 45355, 0), (2, 'Walls', NULL, 0);"
            "INSERT INTO MaterialAction (MaterialKey, TaskKey, Quantity, Price) VALUES"
            " (5, 1, -4, 2.5), (5, 2, 3, 2.5);");
        grid.setPositiveColor(0);
        grid.setNegativeColor(255);
        grid.setActNumber(2);
        grid.setActRateNumber(3);
    }

    EditGrid grid;
};

} // namespace

TEST_F(GridQuery, AnEmptyResultShowsOneEmptyRow)
{
    ASSERT_TRUE(grid.Show_Recordset("select PKey, TskName, EstimateCost, StartDate from Task"
                                    " where PKey = -1")
                    .ok());
    // A heading row plus one empty row, where the key and the numeric cost show 0 and the name and
    // date show nothing.
    ASSERT_EQ(grid.Rows(), 2);
    EXPECT_EQ(grid.TextMatrix(0, 1), "TskName");
    EXPECT_EQ(grid.TextMatrix(1, 0), "0");
    EXPECT_EQ(grid.TextMatrix(1, 1), "");
    EXPECT_EQ(grid.TextMatrix(1, 2), "0");
    EXPECT_EQ(grid.TextMatrix(1, 3), "");
    EXPECT_EQ(grid.actualTotalText(), "0.00");
    EXPECT_EQ(grid.ColWidth(1), 1700);
    EXPECT_EQ(grid.ColWidth(2), 1200);
}

TEST_F(GridQuery, RowsAreColouredTotalledAndKeepTheirTypes)
{
    ASSERT_TRUE(grid.Show_Recordset("select PKey, TaskKey, Quantity, Price from MaterialAction"
                                    " order by PKey")
                    .ok());
    ASSERT_EQ(grid.Rows(), 3);
    EXPECT_EQ(grid.model()->cellColor(0, 2), 255);
    EXPECT_EQ(grid.model()->cellColor(1, 2), 0);
    // Quantity times price: -4*2.5 + 3*2.5 = -2.50.
    EXPECT_EQ(grid.actualTotalText(), "-2.50");

    ASSERT_TRUE(grid.Show_Recordset("select PKey, StartDate from Task order by PKey").ok());
    // Setting the date kind after loading changes how StartDate is shown.
    grid.setColData(1, kDateColumn);
    EXPECT_EQ(grid.model()->date(0, 1), QDate(2024, 3, 4));
    EXPECT_EQ(grid.TextMatrix(1, 1), "04-Mar-2024"); // the one date form of every window
    EXPECT_EQ(grid.TextMatrix(2, 1), "");

    // A query that cannot be opened leaves the grid as it was.
    const Status failed = grid.Show_Recordset("select Nothing from NoSuchTable");
    EXPECT_FALSE(failed.ok());
    EXPECT_FALSE(failed.error().isEmpty());
    EXPECT_EQ(grid.Rows(), 3);
    EXPECT_EQ(grid.TextMatrix(1, 1), "04-Mar-2024");
}
