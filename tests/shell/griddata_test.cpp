/*
 * Checks that GridData resizing keeps the cells that still fit, that inserted and removed rows
 * carry their fore colours with them, and that typed columns are found by field name ignoring case
 * and read empty text as a Null value.
 */
#include "shell/griddata.h"

#include <gtest/gtest.h>

using velmora::GridData;

TEST(GridData, ResizeKeepsWhatFitsAndRowsCarryTheirColours)
{
    GridData g(2, 2);
    g.setCell(0, 0, 7, "7");
    g.setText(1, 1, "b");
    g.setForeColor(1, 1, 255);
    g.setColumnCount(3);
    EXPECT_EQ(g.value(0, 0), QVariant(7));
    EXPECT_EQ(g.text(1, 1), "b");
    EXPECT_EQ(g.columnWidth(2), GridData::kTextWidth);

    // Inserting at 0 moves row 1 to row 2, so colour 255 follows it and the new row 1 gets the
    // default colour.
    g.insertRow(0);
    EXPECT_EQ(g.rowCount(), 3);
    EXPECT_EQ(g.text(2, 1), "b");
    EXPECT_EQ(g.foreColor(2, 1), 255);
    EXPECT_EQ(g.foreColor(1, 1), GridData::kDefaultColor);

    g.removeRow(1);
    EXPECT_EQ(g.text(1, 1), "b");
    EXPECT_EQ(g.foreColor(1, 1), 255);

    g.setColumnCount(1); // the coloured cell is gone with its column
    g.setColumnCount(2);
    EXPECT_EQ(g.text(1, 1), "");
    EXPECT_EQ(g.foreColor(1, 1), GridData::kDefaultColor);
}

TEST(GridData, TypedTextAndFieldLookup)
{
    GridData g(1, 2);
    g.setFieldName(1, "PersonKey");
    g.setFieldType(1, GridData::adInteger);
    EXPECT_EQ(g.columnOf("personkey"), 1);
    EXPECT_EQ(g.columnOf("nothing"), -1);
    EXPECT_TRUE(g.isNumericColumn(1));
    EXPECT_FALSE(g.isNumericColumn(0));
    g.setText(0, 0, "");
    EXPECT_TRUE(g.value(0, 0).isNull());
}
