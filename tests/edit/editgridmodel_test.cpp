/*
 * Tests EditGridModel without a view: totals of quantity times rate, spinning, the one blank row
 * of an empty load, colours by sign and column, and the reading of typed numbers and dates.
 * jobRows builds GridData with a key, a name and two quantity and rate pairs. Most tests load it
 * with loadGridData and then set the column pairs or colours.
 */
#include "edit/editgridmodel.h"

#include "core/typednumber.h"

#include <QLocale>

#include <gtest/gtest.h>

using namespace velmora;

namespace {

// Columns: 0 key, 1 name, 2 est qty, 3 est rate, 4 act qty, 5 act rate.
GridData jobRows(const QVector<QStringList> &rows)
{
    // A cell whose text reads as a double is stored as a double; any other text, such as abc or an
    // empty string, is stored as a string. value(c) gives an empty string for a missing column.
    GridData g(rows.size(), 6);
    const char *fields[] = {"PKey", "Name", "EstJobHours", "EstRate", "JobHours", "ActRate"};
    for (int c = 0; c < 6; ++c) {
        g.setFieldName(c, fields[c]);
        g.setHeading(c, fields[c]);
        g.setFieldType(c, c == 1 ? GridData::adVarWChar : GridData::adDouble);
    }
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < 6; ++c) {
            const QString t = rows[r].value(c);
            bool ok = false;
            const double v = t.toDouble(&ok);
            g.setCell(r, c, ok ? QVariant(v) : QVariant(t), t);
        }
    return g;
}

} // namespace

TEST(EditGridModel, CalcJobSumsQuantityTimesRatePerPair)
{
    EditGridModel m;
    m.loadGridData(jobRows({{"1", "a", "4", "10", "2", "10"},
                            {"2", "b", "6", "20", "abc", "30"}, // not a number counts 0
                            {"3", "c", "", "5", "1.5", "-2"}}));
    EXPECT_EQ(EditGridModel::formatTotal(m.calcJob().estimate), "0.00"); // no pair set yet
    m.setEstimateColumns(2, 3);
    // 4*10 + 6*20 + 0*5, with the empty quantity counting as 0.
    EXPECT_DOUBLE_EQ(m.calcJob().estimate, 160);
    EXPECT_DOUBLE_EQ(m.calcJob().actual, 0);
    m.setActualColumns(4, 5);
    // 2*10 + 0*30 + 1.5*-2, with abc counting as 0.
    EXPECT_DOUBLE_EQ(m.calcJob().actual, 17);
    m.setActualColumns(4, 0); // half a pair is no pair
    EXPECT_DOUBLE_EQ(m.calcJob().actual, 0);
    EXPECT_EQ(EditGridModel::formatTotal(160), "160.00");
    // A tiny negative rounds to 0.00 with no minus sign.
    EXPECT_EQ(EditGridModel::formatTotal(-0.001), "0.00");
}

TEST(EditGridModel, SpinRoundsToAWholeNumberThenSteps)
{
    struct Case
    {
        const char *text;
        int step;
        const char *expected;
    } const cases[] = {
        {"2.4", +1, "3"}, {"2.6", -1, "2"}, {"abc", +1, "1"},
        {"", -1, "-1"},   {"7", +1, "8"},   {"-1.5", +1, "-1"},
    };
    // Each text is rounded to a whole number before the step, with non-numbers and empty text
    // counting as 0. So 2.6 rounds to 3 and steps down to 2, and -1.5 rounds to -2 and steps up to
    // -1.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(EditGridModel::spin(c.text, c.step), c.expected);
    }
}

TEST(EditGridModel, EmptyResultShowsOneEmptyRowWithZeroTotals)
{
    EditGridModel m;
    // No data rows still leaves one row in the model.
    m.loadGridData(jobRows({}));
    m.setEstimateColumns(2, 3);
    ASSERT_EQ(m.rowCount(), 1);
    EXPECT_EQ(m.text(0, 2), "0"); // numeric fields show 0, text fields nothing
    EXPECT_EQ(m.text(0, 1), "");
    EXPECT_TRUE(m.isBlank(0, 0));
    EXPECT_EQ(EditGridModel::formatTotal(m.calcJob().estimate), "0.00");
}

TEST(EditGridModel, ColoursNumbersBySignAndColumn)
{
    EditGridModel m;
    m.setPositiveColor(0);
    m.setNegativeColor(255);
    m.setColumnColor(4, 0x00FF00);
    // Column 4's own colour wins over the sign, so its 3 shows 0x00FF00.
    m.loadGridData(jobRows({{"1", "a", "-4", "0", "3", "1"}}));
    EXPECT_EQ(m.cellColor(0, 2), 255); // doubles are coloured on loading, 0 as positive
    EXPECT_EQ(m.cellColor(0, 3), 0);
    EXPECT_EQ(m.cellColor(0, 4), 0x00FF00);
    EXPECT_EQ(m.cellColor(0, 1), GridData::kDefaultColor);

    m.setText(0, 3, "0");
    m.setCellColor(0, 3, 0x123456);
    m.colourCell(0, 3); // zero leaves the colour as it was
    EXPECT_EQ(m.cellColor(0, 3), 0x123456);
    // A negative text passed through colourCell takes the negative colour.
    m.setText(0, 3, "-2");
    m.colourCell(0, 3);
    EXPECT_EQ(m.cellColor(0, 3), 255);
}

TEST(EditGridModel, TypedNumbersAndDatesAreRefusedNotGuessed)
{
    EditGridModel m;
    // Built by hand rather than loaded, with a kind per column so commitTyped knows which parse
    // applies.
    m.setColumnCount(3);
    m.setRowCount(1);
    m.setKind(1, kNumberColumn);
    m.setKind(2, kDateColumn);
    m.setText(0, 1, "5");

    QString hint;
    // A refused commit keeps the old text and names the refused input in the hint.
    EXPECT_FALSE(m.commitTyped(0, 1, "12x", &hint));
    EXPECT_TRUE(hint.contains("12x"));
    EXPECT_EQ(m.text(0, 1), "5");
    EXPECT_FALSE(m.commitTyped(0, 2, "31/31/2024", &hint));
    EXPECT_TRUE(m.cellValue(0, 2).isNull());

    // Surrounding spaces are accepted around a number, and a leap day is a valid date.
    EXPECT_TRUE(m.commitTyped(0, 1, " 12.5 "));
    EXPECT_EQ(m.cellValue(0, 1), QVariant(12.5));
    EXPECT_TRUE(m.commitTyped(0, 2, "2024-02-29"));
    EXPECT_EQ(m.cellValue(0, 2), QVariant(QDate(2024, 2, 29)));
    EXPECT_EQ(m.date(0, 2), QDate(2024, 2, 29));
    EXPECT_EQ(EditGridModel::parseDate(m.text(0, 2)), QDate(2024, 2, 29)); // shown text reads back
    // An empty entry commits as a null value, not as 0.
    EXPECT_TRUE(m.commitTyped(0, 1, ""));
    EXPECT_TRUE(m.cellValue(0, 1).isNull());

    // A locked model refuses commits and drops the editable flag.
    m.setCellLocked(true);
    EXPECT_FALSE(m.commitTyped(0, 1, "3"));
    EXPECT_FALSE(m.flags(m.index(0, 1)) & Qt::ItemIsEditable);
}

// On a French system the program speaks United States English, yet "1,5" typed in a number
// cell is one and a half.
TEST(EditGridModel, ACellReadsTheSystemsDecimalComma)
{
    // The default locale and the locale typed numbers are read in are set apart. The comma is read
    // through the typed locale, and a dot is still accepted below.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    setTypedNumberLocale(QLocale(QLocale::French, QLocale::France));
    EditGridModel m;
    m.setColumnCount(2);
    m.setRowCount(1);
    m.setKind(1, kNumberColumn);
    EXPECT_TRUE(m.commitTyped(0, 1, "1,5"));
    EXPECT_EQ(m.cellValue(0, 1), QVariant(1.5));
    EXPECT_TRUE(m.commitTyped(0, 1, "2.25"));
    EXPECT_EQ(m.cellValue(0, 1), QVariant(2.25));
    // Restored so later tests read typed numbers in the system's locale.
    setTypedNumberLocale(QLocale::system());
}
