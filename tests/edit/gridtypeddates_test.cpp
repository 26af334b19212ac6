// Dates typed into a grid cell read their two-digit years as every other date reader does.
#include "core/conversions.h"
#include "edit/editgridmodel.h"

#include <gtest/gtest.h>

using namespace velmora;

TEST(GridTypedDates, TwoDigitYearsAreReadAsInTextDates)
{
    struct Case
    {
        const char *typed;
        QDate date;
    };
    const Case cases[] = {
        {"3/17/24", {2024, 3, 17}}, {"1/2/29", {2029, 1, 2}},      {"1/2/30", {1930, 1, 2}},
        {"1/2/35", {1935, 1, 2}},   {"1/2/49", {1949, 1, 2}},      {"2/29/00", {2000, 2, 29}},
        {"1/2/2035", {2035, 1, 2}}, {"2024-02-29", {2024, 2, 29}},
    };
    EditGridModel m;
    m.setColumnCount(2);
    m.setRowCount(2);
    m.setKind(1, kDateColumn);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        const QString typed = QString::fromLatin1(c.typed);
        EXPECT_EQ(EditGridModel::parseDate(typed), c.date);
        EXPECT_EQ(EditGridModel::parseDate(typed), std::optional(parseDateText(typed).date()))
            << "the grid and the text readers agree";
        // Typed in place, and set by an owner as text.
        ASSERT_TRUE(m.commitTyped(0, 1, typed));
        EXPECT_EQ(m.cellValue(0, 1), QVariant(c.date));
        m.setText(1, 1, typed);
        EXPECT_EQ(m.date(1, 1), c.date);
        // The cell shows the whole year, so that what is shown reads back as the same day.
        EXPECT_EQ(EditGridModel::parseDate(m.text(0, 1)), c.date);
    }
}
