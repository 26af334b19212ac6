/*
 * Drives MaterialEditor windows, mostly on material 33, through the general tab, the tasks grid
 * (EditGrid2) and the receipts grid (EditGrid1). The fixture adds a document shipment and a plain
 * receipt. Tests emit the grids' click and change signals directly, queue chooser answers in
 * m_navigator.picks and answers to questions in m_prompter, then call save() and read the rows
 * back with SQL. Stock is checked as the sum of movement quantities rather than the stored OnHand.
 * Other tests cover the price spin rule, rights, an early-saved new material that is given up, and
 * two windows saving the same material.
 */
#include "core/rights.h"
#include "edit/actualworkdialog.h"
#include "edit/editgrid.h"
#include "edit/materialeditor.h"
#include "edit/movementrules.h"
#include "edit/spinbuttons.h"
#include "editorfixture.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace velmora;

namespace {

class MaterialEditorWindow : public test::EditorFixture
{
protected:
    // Shipment 90 sends -20 at 9.9 to company 41 and belongs to document 64. Receipt 91 brings +50
    // at 7.4 from company 42 with no document. Two material groups are also added, Boards under
    // Building.
    void SetUp() override
    {
        EditorFixture::SetUp();
        // A shipment of gypsum boards to the client that came from a document, and a receipt.
        run("INSERT INTO Document (PKey, DocumentName, CompanyTo, TypeMatOp, UserRecord) VALUES"
            " (64,'Delivery note 7',41,2,1);"
            "INSERT INTO MaterialAction (PKey, TaskKey, MaterialKey, Company, DocumentKey,"
            " DateAct, EstQuantity, EstPrice, Quantity, Price, UserRecord, TimeRecord) VALUES"
            " (90,0,33,41,64,45370,0,0,-20,9.9,1,45000),(91,0,33,42,0,45360,0,0,50,7.4,1,45000);"
            "INSERT INTO MaterialGroup (GroupID, GroupName, Parent) VALUES (1,'Building',0),"
            " (2,'Boards',1);");
    }
    std::unique_ptr<MaterialEditor> open(long key) { return openEditor<MaterialEditor>(key); }
};

} // namespace

// A price with a fraction is cut to its whole number before stepping: 12.40 goes to 12, then 13 or
// 11. 12.99 goes to 12, then 13. Whole values simply step: 7 gives 8, and 0 gives -1.
TEST(MovementRules, SpinTurnsThePriceIntoAWholeNumberFirst)
{
    const struct
    {
        double value;
        int step;
        double expected;
    } cases[] = {{12.40, 1, 13}, {12.40, -1, 11}, {12.99, 1, 13}, {0, -1, -1}, {7, 1, 8}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_DOUBLE_EQ(MovementRules::spinStep(c.value, c.step), c.expected);
    }
}

TEST_F(MaterialEditorWindow, ShowsEveryTabWithTheLiveStock)
{
    // The stored copy is stale on purpose: the window shows what the movements add up to.
    run("UPDATE Material SET OnHand = 999, Vendor = 42 WHERE PKey = 33;");
    // With the trigger gone, the next update leaves 999 in the row, so the 185 shown can only come
    // from summing the movements.
    run("DROP TRIGGER IF EXISTS Material_au_onhand;");
    run("UPDATE Material SET OnHand = 999 WHERE PKey = 33;");
    auto editor = open(33);
    EXPECT_EQ(editor->windowTitle(), "Gypsum board - Material");
    EXPECT_EQ(editor->txtOnHand->text(), "185.00"); // 200 + 50 - 20 - 45
    // Millions read as millions, never as 2.49962e+06.
    run("INSERT INTO MaterialAction (TaskKey, MaterialKey, Quantity, UserRecord) VALUES"
        " (0, 32, 2500000, 1)");
    // Large totals print with group separators and two decimals.
    EXPECT_EQ(open(32)->txtOnHand->text(), "2,499,620.00");
    EXPECT_EQ(editor->txtCost->text(), "7.80");
    EXPECT_EQ(editor->txtVendor->text(), "Brick & Co Supplies");
    // OK stays disabled while nothing on the screen has changed.
    EXPECT_FALSE(editor->OKButton->isEnabled());
    test::savePng(editor.get(), "materialeditor-general");

    showTab(editor.get(), 1);
    test::savePng(editor.get(), "materialeditor-tasks");
    // Row 1 of the tasks grid holds the task's path, its estimated quantity 60 in column 3 and its
    // used quantity 45 in column 4.
    EXPECT_EQ(editor->EditGrid2->TextMatrix(1, 1), "Office Renovation:Plastering");
    EXPECT_EQ(editor->EditGrid2->TextMatrix(1, 3), "60");
    EXPECT_EQ(editor->EditGrid2->TextMatrix(1, 4), "45");

    showTab(editor.get(), 2);
    test::savePng(editor.get(), "materialeditor-receipts");
    // rowOf finds the row whose column 9, the document name, holds the text.
    const int shipment = rowOf(editor->EditGrid1, 9, "Delivery note 7");
    ASSERT_GT(shipment, 0);
    EXPECT_EQ(editor->EditGrid1->TextMatrix(shipment, 2), "Acme Holdings Ltd");
    EXPECT_EQ(editor->EditGrid1->TextMatrix(shipment, 4), "-20");
    EXPECT_FALSE(editor->OKButton->isEnabled()); // showing tabs changes nothing
}

TEST_F(MaterialEditorWindow, ReceiptsTakeTheCostAndEmptyOnesGo)
{
    auto editor = open(33);
    editor->UpDown1->upButton()->click(); // 7.80 -> 8.00
    EXPECT_EQ(editor->txtCost->text(), "8.00");
    showTab(editor.get(), 2);
    EditGrid *grid = editor->EditGrid1;
    const int last = grid->Rows() - 1;
    m_navigator.picks = {43};
    // A company click on the empty last row asks the chooser, which answers 43. The new row takes
    // the spun cost 8 as both estimated and actual price.
    emit grid->AddClick(2, last, 0, 0);
    EXPECT_EQ(grid->TextMatrix(last, 2), "Volt Electrics");
    EXPECT_EQ(grid->TextMatrix(last, 5), "8");
    EXPECT_EQ(grid->TextMatrix(last, 6), "8");
    EXPECT_EQ(grid->Rows(), last + 2); // an empty row follows
    grid->setCellValue(last, 4, 30.0);
    // The receipt from Brick & Co is emptied: 0 and 0 is no receipt.
    const int brick = rowOf(grid, 2, "Brick & Co Supplies");
    ASSERT_GT(brick, 0);
    grid->setCellValue(brick, 4, 0.0);
    // The change signal is sent by hand after setting the cell, as the grid would send it after a
    // user edit.
    emit grid->CellChanged(brick, 4);
    ASSERT_TRUE(editor->save()) << m_prompter.texts().join('\n').toStdString();

    // Receipt 91, left with zero quantity and zero price, is deleted on save.
    EXPECT_EQ(scalar("select count(*) from MaterialAction where PKey=91").toLongLong(), 0);
    const auto volt = rows("select Quantity, EstPrice, Price, TaskKey, UserRecord from "
                           "MaterialAction where Company=43 and MaterialKey=33");
    ASSERT_EQ(volt.size(), 1);
    EXPECT_DOUBLE_EQ(volt[0][0].toDouble(), 30);
    EXPECT_DOUBLE_EQ(volt[0][1].toDouble(), 8);
    EXPECT_DOUBLE_EQ(volt[0][2].toDouble(), 8);
    EXPECT_EQ(volt[0][3].toLongLong(), 0);
    // The document's row is untouched, and the stock follows the movements.
    EXPECT_DOUBLE_EQ(scalar("select TimeRecord + 0 from MaterialAction where PKey=90").toDouble(),
                     45000);
    EXPECT_DOUBLE_EQ(scalar("select Cost from Material where PKey=33").toDouble(), 8);
    // The receipt of 50 is replaced by the new one of 30, so 200 + 50 - 20 - 45 becomes 200 + 30 -
    // 20 - 45.
    EXPECT_DOUBLE_EQ(scalar("select OnHand from Material where PKey=33").toDouble(),
                     200 + 30 - 20 - 45);
}

TEST_F(MaterialEditorWindow, ADocumentsRowKeepsItsCompanyAndStays)
{
    auto editor = open(33);
    showTab(editor.get(), 2);
    EditGrid *grid = editor->EditGrid1;
    const int shipment = rowOf(grid, 9, "Delivery note 7");
    m_navigator.picks = {43};
    // Both the company click and the delete click on a document's row are refused with the same
    // message, and the chooser is never asked.
    emit grid->AddClick(2, shipment, 0, 0);
    emit grid->DeleteClick(2, shipment, 0, 0);
    EXPECT_EQ(m_prompter.texts(),
              QStringList({"This record from document.You can not edit this field.",
                           "This record from document.You can not edit this field."}));
    EXPECT_TRUE(m_navigator.asked.isEmpty());
    EXPECT_EQ(grid->TextMatrix(shipment, 2), "Acme Holdings Ltd");
    // Emptying its quantities in this window does not take it from the document either.
    grid->setCellValue(shipment, 4, 0.0);
    emit grid->CellChanged(shipment, 4);
    ASSERT_TRUE(editor->save());
    // Row 90 still holds company 41 and document 64 after save.
    const auto row =
        rows("select Company, DocumentKey, Quantity from MaterialAction where PKey=90");
    ASSERT_EQ(row.size(), 1);
    EXPECT_EQ(row[0][0].toLongLong(), 41);
    EXPECT_EQ(row[0][1].toLongLong(), 64);
}

TEST_F(MaterialEditorWindow, OnlyTheGeneralTabLeavesEveryRowAsItWas)
{
    // Every movement gets the same TimeRecord, so a rewrite of any row on save would show as a
    // different value.
    run("UPDATE MaterialAction SET TimeRecord = 45000;");
    auto editor = open(33);
    showTab(editor.get(), 1);
    showTab(editor.get(), 2);
    showTab(editor.get(), 0);
    QTest::keyClicks(editor->txtMaterialLabel, "GB-12");
    ASSERT_TRUE(editor->save());
    EXPECT_EQ(scalar("select MaterialLabel from Material where PKey=33").toString(), "GB-12");
    // Visiting the grid tabs and saving a general-tab edit rewrote no movement row.
    EXPECT_EQ(scalar("select count(*) from MaterialAction where TimeRecord <> 45000").toLongLong(),
              0);
}

TEST_F(MaterialEditorWindow, UseInATaskGoesThroughTheActualWorkEntry)
{
    auto editor = open(33);
    showTab(editor.get(), 1);
    EditGrid *grid = editor->EditGrid2;
    // The same task twice is refused.
    m_navigator.picks = {12};
    // Task 12 is already in the grid, so choosing it again is refused.
    emit grid->AddClick(1, 2, 0, 0);
    EXPECT_EQ(m_prompter.texts().value(0), "This task is present already");
    m_navigator.picks = {10};
    emit grid->AddClick(1, 2, 0, 0);
    EXPECT_EQ(grid->TextMatrix(2, 1), "Office Renovation:Demolition");
    QTimer::singleShot(0, editor.get(), [] {
        auto *dialog = qobject_cast<ActualWorkDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EditGridModel *lines = dialog->grid()->model();
        lines->setCellValue(0, 2, 12.0);
        lines->setCellValue(0, 3, 8.0);
        QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    });
    emit grid->ActionClick(4, 2, 0, 0);
    // The grid shows the use as 12, while the table stores it as -12.
    EXPECT_EQ(grid->TextMatrix(2, 4), "12");
    ASSERT_TRUE(editor->save());
    const auto used = rows("select Quantity, Price, Company from MaterialAction where TaskKey=10 "
                           "and MaterialKey=33");
    ASSERT_EQ(used.size(), 1);
    EXPECT_DOUBLE_EQ(used[0][0].toDouble(), -12); // use is stored negative
    EXPECT_DOUBLE_EQ(used[0][1].toDouble(), 8);
    // Clearing the row of Plastering removes its lines of this material.
    editor = open(33);
    showTab(editor.get(), 1);
    const int plastering = rowOf(editor->EditGrid2, 1, "Office Renovation:Plastering");
    emit editor->EditGrid2->DeleteClick(1, plastering, 0, 0);
    ASSERT_TRUE(editor->save());
    EXPECT_EQ(scalar("select count(*) from MaterialAction where TaskKey=12 and MaterialKey=33")
                  .toLongLong(),
              0);
}

TEST_F(MaterialEditorWindow, NamesAndRights)
{
    auto editor = open(0);
    EXPECT_EQ(editor->windowTitle(), "New - Material");
    QTest::keyClicks(editor->txtMUnit, "kg");
    // The save is refused while the name is empty, and the prompter records the reason.
    EXPECT_FALSE(editor->save());
    EXPECT_EQ(m_prompter.texts().value(0), "You should enter Material Name");
    QTest::keyClicks(editor->txtMaterialName, "Sand 0-4");
    // The receipts tab saves the new material first, so its rows have a key.
    showTab(editor.get(), 2);
    ASSERT_GT(editor->pbTekKey, 0);
    m_navigator.picks = {42};
    emit editor->EditGrid1->AddClick(2, 1, 0, 0);
    editor->EditGrid1->setCellValue(1, 4, 3.0);
    ASSERT_TRUE(editor->save());
    // The only movement of the new material is the receipt of 3, so its stock is 3.
    const long key = editor->pbTekKey;
    EXPECT_EQ(
        scalar("select UserRecord from Material where PKey=" + QString::number(key)).toLongLong(),
        1);
    EXPECT_DOUBLE_EQ(
        scalar("select OnHand from Material where PKey=" + QString::number(key)).toDouble(), 3);

    // Without MaterialEdit the window only shows, and OK saves nothing.
    Session::current().rights.set(Right::MaterialEdit, 0);
    auto shown = open(33);
    EXPECT_TRUE(shown->txtMaterialName->isReadOnly());
    EXPECT_FALSE(shown->UpDown1->isEnabled());
    // setText goes around the read-only state, yet save still refuses and the name stays.
    shown->txtMaterialName->setText("Changed");
    EXPECT_FALSE(shown->save());
    EXPECT_EQ(scalar("select MaterialName from Material where PKey=33").toString(), "Gypsum board");
}

TEST_F(MaterialEditorWindow, SidewaysPaths)
{
    // A new material saved early for its tabs and then given up goes again.
    auto fresh = open(0);
    QTest::keyClicks(fresh->txtMaterialName, "Primer");
    showTab(fresh.get(), 2);
    const long early = fresh->pbTekKey;
    ASSERT_GT(early, 0);
    // The close asks whether to save; answering no removes the row that was saved early for the
    // tabs.
    m_prompter.answer(false); // Save or don't save? - don't
    fresh->close();
    EXPECT_EQ(m_prompter.texts().value(0), "Save or don't save?");
    EXPECT_EQ(
        scalar("select count(*) from Material where PKey=" + QString::number(early)).toLongLong(),
        0);

    // Two windows on one material: the second OK does not overwrite the first one's change.
    m_prompter.clear();
    auto first = open(33);
    auto second = open(33);
    first->txtCost->setText("8.25");
    // setText does not emit textEdited, so the signal is sent by hand to make the change count as
    // typed.
    emit first->txtCost->textEdited("8.25");
    second->txtCost->setText("9.00");
    emit second->txtCost->textEdited("9.00");
    ASSERT_TRUE(first->save());
    // The second window's save is refused with a message, and the first window's 8.25 stays.
    EXPECT_FALSE(second->save());
    EXPECT_FALSE(m_prompter.texts().isEmpty());
    EXPECT_DOUBLE_EQ(scalar("select Cost from Material where PKey=33").toDouble(), 8.25);
}
