/*
 * Unit tests of ActualWork on an EditGridModel, with no window. show() fills the grid from stored
 * lines and adds an empty trailing line dated from the task's start to its end. The grid is then
 * edited cell by cell, and collect() reads it back as an Outcome holding the total quantity, a
 * cost and the lines to keep. In the modes shown, lines with a quantity of 0 are dropped.
 */
#include "edit/actualwork.h"
#include "edit/editgridmodel.h"

#include <gtest/gtest.h>

using namespace velmora;

namespace {

// The task's dates, which new lines take as their From and To dates.
const QDate kStart(2024, 3, 1);
const QDate kEnd(2024, 3, 29);

} // namespace

TEST(ActualWork, StaffLinesGiveTotalHoursAndWeightedRate)
{
    ActualWork work(WorkMode::Staff, kStart, kEnd);
    EditGridModel grid;
    work.show(grid, {});
    ASSERT_EQ(grid.rowCount(), 1); // the empty line with the task's dates
    EXPECT_EQ(grid.date(0, 1), kStart);
    EXPECT_EQ(grid.date(0, 2), kEnd);
    EXPECT_EQ(grid.heading(3), "Worked time,h");

    // Worked example: 4 h at 10 plus 6 h at 20 gives 10 h, and (40 + 120) / 10 gives a cost of 16.
    // The 0-hour line is dropped, leaving two lines.
    grid.setText(0, 3, "4");
    EXPECT_TRUE(work.fillDefaultRate(grid, 0, 10));
    EXPECT_FALSE(work.fillDefaultRate(grid, 0, 99)); // a rate already there stays
    EXPECT_TRUE(work.keepTrailingLine(grid));
    EXPECT_FALSE(work.keepTrailingLine(grid)); // only one empty line at the end
    grid.setText(1, 3, "6");
    grid.setText(1, 4, "20");
    // The reversed dates are stored swapped, as the checks on lines[1] show.
    grid.setCellValue(1, 1, QDate(2024, 3, 20)); // "To Date" before "From Date"
    grid.setCellValue(1, 2, QDate(2024, 3, 10));
    work.keepTrailingLine(grid);
    grid.setText(2, 3, "0"); // a line of 0 hours is dropped

    const ActualWork::Outcome out = work.collect(grid);
    EXPECT_DOUBLE_EQ(out.quantity, 10);
    EXPECT_DOUBLE_EQ(out.cost, 16.00);
    ASSERT_EQ(out.lines.size(), 2);
    EXPECT_EQ(out.lines[0].rate, 10);
    EXPECT_EQ(out.lines[1].dateFrom, QDate(2024, 3, 10));
    EXPECT_EQ(out.lines[1].dateTo, QDate(2024, 3, 20));
}

TEST(ActualWork, CostIsRoundedAndZeroWithoutQuantity)
{
    ActualWork work(WorkMode::StaffEst, kStart, kEnd);
    EditGridModel grid;
    // The second stored line has quantity 0 and is not collected.
    work.show(grid, {{0, kStart, kEnd, 3, 10, 0}, {0, kStart, kEnd, 0, 50, 0}});
    grid.setText(0, 3, "3");
    grid.appendDataRow();
    grid.setText(2, 3, "-3");
    grid.setText(2, 4, "20");
    // With 3 and -3 summing to 0, no rate can be weighted, so the cost is 0.
    EXPECT_EQ(work.collect(grid).cost, 0); // quantities sum to 0

    grid.setText(2, 3, "0");
    // 3 × 10.005 / 3 = 10.005, which is rounded to two decimals as 10.01.
    grid.setText(0, 4, "10.005"); // 3 x 10.005 / 3
    const auto out = work.collect(grid);
    EXPECT_DOUBLE_EQ(out.cost, 10.01);
    ASSERT_EQ(out.lines.size(), 1);
    EXPECT_EQ(out.lines[0].dateFrom, kStart);
}

TEST(ActualWork, MaterialUseShowsPositiveAndStoresNegativeEveryTime)
{
    ActualWork work(WorkMode::Material, kStart, kEnd);
    const QVector<WorkLine> stored = {{41, QDate(2024, 3, 5), {}, -5, 2.5, 7}};
    QVector<WorkLine> lines = stored;
    // Three rounds of show and collect must return the stored line unchanged, including its key,
    // date, negative sign and last field.
    for (int round = 0; round < 3; ++round) {
        EditGridModel grid;
        work.show(grid, lines);
        ASSERT_EQ(grid.rowCount(), 2);
        EXPECT_EQ(grid.text(0, 2), "5");
        EXPECT_TRUE(grid.text(1, 2).isEmpty());
        EXPECT_EQ(grid.date(1, 1), kStart);
        const auto out = work.collect(grid);
        EXPECT_DOUBLE_EQ(out.quantity, 5);
        EXPECT_DOUBLE_EQ(out.cost, 2.5);
        lines = out.lines;
        EXPECT_EQ(lines, stored) << "round " << round; // key, date, sign and company kept
    }

    EditGridModel grid;
    work.show(grid, {});
    grid.setText(0, 2, "8");
    // A line without a date is collected with today's date and key 0, as a new row.
    grid.setCellValue(0, 1, QVariant()); // no date: today
    const auto out = work.collect(grid);
    ASSERT_EQ(out.lines.size(), 1);
    EXPECT_EQ(out.lines[0].quantity, -8);
    EXPECT_EQ(out.lines[0].dateFrom, QDate::currentDate());
    EXPECT_EQ(out.lines[0].pkey, 0);
}
