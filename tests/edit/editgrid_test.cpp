/*
 * Drives a shown EditGrid with real key presses and mouse clicks, then checks what the grid holds,
 * which editor is open and which signals it raises. GridFixture loads ten columns from everyKind
 * and gives each column its kind. It pairs column 2 with column 9 for the actual total and gives
 * the grid focus. go selects a cell, while type and key send input to whichever widget has focus
 * at that moment. Grid rows count from 1, with row 0 as headings, while model and view rows count
 * from 0. The last test installs PickingNavigator and sets the grid inside a dialog to check that
 * the chooser reaches the navigator.
 */
#include "edit/editgrid.h"
#include "shell/navigator.h"
#include "tests/support/testsupport.h"

#include <QApplication>
#include <QDateEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace velmora;

namespace {

// One column of every kind: 0 key, 1 chooser, 2 number, 3 date, 4 action, 5 text,
// 6 text with chooser, 7 memo, 8 action at the right, 9 number (actual rate).
GridData everyKind()
{
    const char *headings[] = {"PKey", "Person",  "Hours", "Date", "Act",
                              "Note", "Company", "Memo",  "Go",   "Rate"};
    // Three data rows of ten columns; the second data row has no key, which the chooser tests use
    // to hide the delete button.
    GridData g(3, 10);
    for (int c = 0; c < 10; ++c) {
        g.setHeading(c, headings[c]);
        g.setFieldName(c, headings[c]);
        // Columns 0, 2 and 9 are double fields, column 3 a date field, and the rest wide text.
        g.setFieldType(c, (c == 0 || c == 2 || c == 9) ? GridData::adDouble
                          : c == 3                     ? GridData::adDate
                                                       : GridData::adVarWChar);
    }
    const QStringList rows[] = {
        {"7", "Anna Berg", "4", "2024-03-04", "", "first", "Acme", "long text", "", "10"},
        {"", "", "6", "", "", "", "", "", "", "20"},
        {"9", "Carl Dahl", "-2", "2024-03-06", "", "", "", "", "", "5"},
    };
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 10; ++c) {
            const QString t = rows[r][c];
            // Non-empty dates are stored as QDate and non-empty numeric cells as doubles, each
            // keeping its text; empty cells get text only, so they hold no value.
            if (c == 3 && !t.isEmpty())
                g.setCell(r, c, QDate::fromString(t, Qt::ISODate), t);
            else if (g.isNumericColumn(c) && !t.isEmpty())
                g.setCell(r, c, t.toDouble(), t);
            else
                g.setText(r, c, t);
        }
    return g;
}

class GridFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Positive numbers take colour 0 and negative ones 255, the values the colour checks
        // compare against.
        grid.setPositiveColor(0);
        grid.setNegativeColor(255);
        grid.loadGridData(everyKind());
        // Column 0 has kind 0 and, below, a width of 0, so the key is held but not shown.
        const int kinds[] = {
            0,           kChooserColumn,     kNumberColumn, kDateColumn,        kActionColumn,
            kTextColumn, kTextChooserColumn, kMemoColumn,   kActionRightColumn, kNumberColumn};
        for (int c = 0; c < 10; ++c)
            grid.setColData(c, kinds[c]);
        grid.setColWidth(0, 0);
        // Hours in column 2 times rate in column 9 make the actual total that actualTotalText
        // reports.
        grid.setActNumber(2);
        grid.setActRateNumber(9);
        grid.resize(900, 260);
        // The grid must be shown, active and focused, with pending events handled, before key
        // clicks can reach focusWidget.
        grid.show();
        QApplication::setActiveWindow(&grid);
        grid.view()->setFocus();
        QApplication::processEvents();
    }

    void go(int row, int column)
    {
        grid.setRow(row);
        grid.setCol(column);
    }
    static QWidget *focus() { return QApplication::focusWidget(); }
    static void type(const QString &text)
    {
        // Each character goes as a Latin-1 key to the widget focused at that moment, so the first
        // one can open an editor that then takes the rest.
        for (QChar ch : text)
            QTest::keyClick(focus(), ch.toLatin1());
    }
    static void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QTest::keyClick(focus(), k, m);
    }
    QPoint cellCentre(int row, int column) const
    {
        // The model row is one less than the grid row, because grid row 0 holds the headings.
        return grid.view()->visualRect(grid.model()->index(row - 1, column)).center();
    }

    test::TempHome home;
    EditGrid grid;
};

} // namespace

TEST_F(GridFixture, BadNumberIsRefusedInTheCellWithAHint)
{
    QSignalSpy changed(&grid, &EditGrid::CellChanged);
    go(1, 2);
    // Typing on a cell with no editor open opens one holding the typed text.
    type("12x");
    ASSERT_TRUE(grid.isEditing());
    key(Qt::Key_Return);
    EXPECT_TRUE(grid.isEditing()) << "refused text must stay in its editor";
    EXPECT_FALSE(grid.hintText().isEmpty());
    EXPECT_EQ(grid.TextMatrix(1, 2), "4");
    // While a refused editor is open the leave check answers false, and neither Tab nor a click on
    // row 2, column 5 moves the current cell.
    EXPECT_FALSE(grid.DataGridStaff_LeaveCell());
    key(Qt::Key_Tab);
    QTest::mouseClick(grid.view()->viewport(), Qt::LeftButton, {}, cellCentre(2, 5));
    QApplication::processEvents();
    EXPECT_TRUE(grid.isEditing());
    EXPECT_EQ(grid.Row(), 1);
    EXPECT_EQ(grid.Col(), 2);
    EXPECT_EQ(changed.count(), 0);
    test::savePng(&grid, "editgrid-refused-number");

    key(Qt::Key_Backspace); // "12" reads as a number again
    EXPECT_TRUE(grid.hintText().isEmpty());
    key(Qt::Key_Return);
    EXPECT_FALSE(grid.isEditing());
    // The commit stores a double, not the text, and raises exactly one CellChanged carrying 1 and
    // 2.
    EXPECT_EQ(grid.CellValue(1, 2), QVariant(12.0));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0), (QList<QVariant>{1, 2}));
    EXPECT_EQ(grid.Row(), 2) << "Enter moves down";
    EXPECT_EQ(grid.actualTotalText(), "230.00"); // 12*10 + 6*20 + -2*5
}

TEST_F(GridFixture, EnterTabAndEscapeWorkAsInASpreadsheet)
{
    QSignalSpy changed(&grid, &EditGrid::CellChanged);
    QSignalSpy left(&grid, &EditGrid::LeaveCell);
    go(2, 5);
    type("abc");
    // Escape drops the typed text and closes the editor without raising CellChanged.
    key(Qt::Key_Escape);
    EXPECT_FALSE(grid.isEditing());
    EXPECT_EQ(grid.TextMatrix(2, 5), "");
    EXPECT_EQ(changed.count(), 0);

    type("hello");
    // Tab commits the text and moves right to column 6.
    key(Qt::Key_Tab);
    EXPECT_EQ(grid.TextMatrix(2, 5), "hello");
    EXPECT_EQ(grid.Col(), 6);
    ASSERT_EQ(changed.count(), 1);
    ASSERT_GE(left.count(), 1);
    EXPECT_EQ(left.last(), (QList<QVariant>{5, 2})); // column, row of the cell left

    // Leaving a cell unchanged raises no CellChanged.
    go(1, 5);
    // F2 opens the editor on the cell's own text, so Return commits nothing new and the count
    // stays at one.
    key(Qt::Key_F2);
    ASSERT_TRUE(grid.isEditing());
    key(Qt::Key_Return);
    EXPECT_EQ(changed.count(), 1);

    // Enter on a cell without an editor moves down and never reaches a default button.
    go(1, 2);
    key(Qt::Key_Return);
    EXPECT_EQ(grid.Row(), 2);
    EXPECT_FALSE(grid.isEditing());
}

TEST_F(GridFixture, DatesAreHeldAsDatesAndEmptyOnesStayEmpty)
{
    go(2, 3);
    // The default date is set after the cell is selected but before F2, and the picker opens on
    // it.
    grid.setDefaultDate(QDate(2024, 5, 1));
    key(Qt::Key_F2);
    auto *picker = qobject_cast<QDateEdit *>(focus());
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->date(), QDate(2024, 5, 1));
    key(Qt::Key_Tab); // passing through an empty date writes nothing
    EXPECT_EQ(grid.TextMatrix(2, 3), "");

    go(2, 3);
    key(Qt::Key_F2);
    picker = qobject_cast<QDateEdit *>(focus());
    ASSERT_NE(picker, nullptr);
    // A date set in the picker and committed with Return is stored as a QDate, as is the first
    // row's date from everyKind.
    picker->setDate(QDate(2024, 12, 31));
    key(Qt::Key_Return);
    EXPECT_EQ(grid.CellValue(2, 3), QVariant(QDate(2024, 12, 31)));
    EXPECT_EQ(grid.CellValue(1, 3), QVariant(QDate(2024, 3, 4)));
}

TEST_F(GridFixture, LockedCellsRefuseEveryEditorButStillColourAndTotal)
{
    QSignalSpy clicks(&grid, &EditGrid::AddClick);
    QSignalSpy actions(&grid, &EditGrid::ActionClick);
    QSignalSpy deletes(&grid, &EditGrid::DeleteClick);
    QSignalSpy left(&grid, &EditGrid::LeaveCell);
    // With the lock on, for each of columns 1 to 9 all three buttons stay hidden. None of F2, F4,
    // Space, Return, Delete, a digit or a double click opens an editor or raises AddClick,
    // ActionClick or DeleteClick.
    grid.setCellLocked(true);
    for (int c = 1; c < 10; ++c) {
        SCOPED_TRACE(c);
        go(1, c);
        EXPECT_FALSE(grid.chooserButton()->isVisible());
        EXPECT_FALSE(grid.deleteButton()->isVisible());
        EXPECT_FALSE(grid.actionButton()->isVisible());
        for (Qt::Key k :
             {Qt::Key_F2, Qt::Key_F4, Qt::Key_Space, Qt::Key_Return, Qt::Key_Delete, Qt::Key_1}) {
            go(1, c);
            key(k);
            EXPECT_FALSE(grid.isEditing());
        }
        QTest::mouseDClick(grid.view()->viewport(), Qt::LeftButton, {}, cellCentre(1, c));
        EXPECT_FALSE(grid.isEditing());
    }
    EXPECT_EQ(clicks.count() + actions.count() + deletes.count(), 0);
    EXPECT_EQ(grid.TextMatrix(1, 2), "4");
    // Moving between cells still raises LeaveCell while the grid is locked.
    EXPECT_GT(left.count(), 0);

    grid.setTextMatrix(3, 2, "-3"); // an owner's write is coloured when the cell is left
    go(3, 2);
    // Leaving row 3 colours its -3 with the negative colour 255 at model row 2, and the total
    // becomes 4*10 + 6*20 + -3*5 = 145.
    go(2, 2);
    EXPECT_EQ(grid.model()->cellColor(2, 2), 255);
    EXPECT_EQ(grid.actualTotalText(), "145.00");
}

TEST_F(GridFixture, ChooserButtonsFollowTheRowKey)
{
    QSignalSpy clicks(&grid, &EditGrid::AddClick);
    QSignalSpy deletes(&grid, &EditGrid::DeleteClick);
    go(1, 1);
    EXPECT_TRUE(grid.chooserButton()->isVisible());
    EXPECT_TRUE(grid.deleteButton()->isVisible());
    test::savePng(&grid, "editgrid-every-kind");
    go(2, 1); // a row without a key has nothing to delete
    EXPECT_TRUE(grid.chooserButton()->isVisible());
    EXPECT_FALSE(grid.deleteButton()->isVisible());
    // F4 and the click on the chooser button each raise AddClick, hence two. The second carries
    // column 1, row 2 and the button's x in grid coordinates.
    key(Qt::Key_F4);
    QTest::mouseClick(grid.chooserButton(), Qt::LeftButton);
    ASSERT_EQ(clicks.count(), 2);
    EXPECT_EQ(clicks.at(1).at(0), 1);
    EXPECT_EQ(clicks.at(1).at(1), 2);
    EXPECT_EQ(clicks.at(1).at(2).toInt(), grid.chooserButton()->mapTo(&grid, QPoint()).x());

    go(2, 6); // text with chooser: both buttons always
    EXPECT_TRUE(grid.deleteButton()->isVisible());
    // Clicking delete raises DeleteClick, and the delete button is hidden afterwards.
    QTest::mouseClick(grid.deleteButton(), Qt::LeftButton);
    EXPECT_EQ(deletes.count(), 1);
    EXPECT_FALSE(grid.deleteButton()->isVisible());
}

TEST_F(GridFixture, MemoInTheLowerHalfOpensAboveItsCell)
{
    QSignalSpy actions(&grid, &EditGrid::ActionClick);
    // Nine rows push row 7 below the middle of the viewport, where the memo editor must open above
    // its cell.
    grid.setRows(9);
    go(7, 7);
    const QRect cell = grid.view()->visualRect(grid.model()->index(6, 7));
    ASSERT_GT(cell.top(), grid.view()->viewport()->height() / 2);
    // The memo column's action button opens the memo editor and raises ActionClick.
    QTest::mouseClick(grid.actionButton(), Qt::LeftButton);
    ASSERT_TRUE(grid.isEditing());
    EXPECT_EQ(actions.count(), 1);
    EXPECT_LE(focus()->geometry().bottom(), cell.top());
    test::savePng(&grid, "editgrid-memo");
    type("ab");
    // Shift+Return adds a line break inside the memo, and the plain Return below commits both
    // lines.
    key(Qt::Key_Return, Qt::ShiftModifier);
    type("c");
    key(Qt::Key_Return);
    EXPECT_EQ(grid.TextMatrix(7, 7), "ab\nc");
}

TEST_F(GridFixture, SpinButtonsStepTheTextAndReport)
{
    QSignalSpy up(&grid, &EditGrid::UpClick);
    go(1, 2);
    type("2.4");
    // Ctrl+Up spins the typed 2.4 to 3 inside the open editor and raises UpClick with column 2 and
    // row 1; Return then commits the spun text.
    key(Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(grid.CellText(), "3");
    ASSERT_EQ(up.count(), 1);
    EXPECT_EQ(up.at(0), (QList<QVariant>{2, 1}));
    key(Qt::Key_Return);
    EXPECT_EQ(grid.TextMatrix(1, 2), "3");
}

namespace {

// Stands in for the selection window.
class PickingNavigator final : public Navigator
{
public:
    // Keeps the mode, preselected key and anchor of the last request and returns the scripted
    // answer, where 0 means cancelled.
    long pickRecord(const QString &regim, long currentKey, QWidget *anchor) override
    {
        asked = regim;
        preselected = currentKey;
        near = anchor;
        return answer;
    }
    long openEditor(const QString &, long, bool, QWidget *) override { return 0; }
    void openList(const QString &) override {}

    // answer is what the next pickRecord returns; preselected starts at -1 so an unasked navigator
    // can be told apart from a key of 0.
    long answer = 0;
    QString asked;
    long preselected = -1;
    QWidget *near = nullptr;
};

} // namespace

// An editor's job tab: the chooser goes through the navigator to the selection window and the
// owner fills the row from the choice.
TEST_F(GridFixture, EditorLikeWindowPicksThroughTheNavigator)
{
    PickingNavigator picker;
    // The navigator is installed for this test only and removed at its end.
    Navigator::install(&picker);
    QDialog editor;
    editor.setWindowTitle("Task");
    auto *form = new QFormLayout;
    form->addRow("Task name:", new QLineEdit("Roof and gutters"));
    auto *layout = new QVBoxLayout(&editor);
    layout->addLayout(form);
    // The grid is reparented into a dialog with OK and Cancel, so Return has a default button it
    // could reach.
    grid.setParent(&editor);
    layout->addWidget(&grid, 1);
    layout->addWidget(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel));
    grid.TotalPos(3000, 1500, 1500, "Total job,$:");
    // The owner's handler asks for a Person with the row's key preselected. On a positive choice
    // from column 1 it writes the key into column 0 and a name into column 1.
    QObject::connect(&grid, &EditGrid::AddClick, &grid, [this](int column, int row, int, int) {
        const long chosen = Navigator::current().pickRecord(
            "Person", grid.TextMatrix(row, 0).toLong(), grid.chooserButton());
        if (chosen > 0 && column == 1) {
            grid.setTextMatrix(row, 0, QString::number(chosen));
            grid.setTextMatrix(row, 1, "Erik Falk");
        }
    });
    editor.resize(960, 330);
    editor.show();
    QApplication::setActiveWindow(&editor);
    grid.view()->setFocus();
    go(1, 1);
    QApplication::processEvents();
    test::savePng(&editor, "editgrid-editor-window");

    picker.answer = 0; // cancelled: the row stays as it was
    QTest::mouseClick(grid.chooserButton(), Qt::LeftButton);
    EXPECT_EQ(picker.asked, "Person");
    EXPECT_EQ(picker.preselected, 7);
    EXPECT_EQ(picker.near, grid.chooserButton());
    EXPECT_EQ(grid.TextMatrix(1, 1), "Anna Berg");

    go(2, 1);
    picker.answer = 42;
    // Return on the chooser cell goes to the chooser, not to the dialog's default button, and the
    // choice of 42 fills the row.
    key(Qt::Key_Return);
    EXPECT_EQ(grid.TextMatrix(2, 0), "42");
    EXPECT_EQ(grid.TextMatrix(2, 1), "Erik Falk");
    EXPECT_TRUE(grid.deleteButton()->isVisible()) << "the row has a key now";
    // The grid is detached first because a QDialog deletes its children and the grid belongs to
    // the fixture. The navigator is uninstalled before picker goes out of scope.
    grid.setParent(nullptr);
    Navigator::install(nullptr);
}
