/*
 * Tests the account editor window against the fixture database, plus the pure rule that picks a
 * default exchange rate for a new transaction. Each window test opens an editor by key and
 * switches to a tab. It drives the editor's grids by emitting their AddClick, CellChanged and
 * DeleteClick signals, saves, and then checks the stored rows with rows() and scalar().
 * m_navigator.picks supplies, in order, the keys that the pick dialogs return. m_navigator records
 * the editors that are asked for, and m_prompter collects every message shown.
 */
#include "core/rights.h"
#include "edit/accounteditor.h"
#include "edit/editgrid.h"
#include "edit/movementrules.h"
#include "edit/personeditor.h"
#include "edit/projecteditor.h"
#include "edit/taskeditor.h"
#include "editorfixture.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

using namespace velmora;

namespace {

// Fixture whose data adds one document-booked transaction on account 51 to the shared editor
// fixture.
class AccountEditorWindow : public test::EditorFixture
{
protected:
    // The base SetUp must run first, because the statements below update and extend rows it has
    // already created.
    void SetUp() override
    {
        // Account 51 gets a SWIFT code and both a company and a person owner. Transaction 95 is
        // booked on that account through document 65, with party 43, no task, an actual amount of
        // -800 and an actual rate of 1.08.
        EditorFixture::SetUp();
        // An invoice paid from the operating account, booked by its document.
        run("UPDATE MonAccount SET Swift = 'DEUTDEFF500', CompanyKey = 41, PersonKey = 22,"
            " BankName = 'Deutsche Bank', BankCity = 'Frankfurt' WHERE PKey = 51;"
            "INSERT INTO Document (PKey, DocumentName, CompanyFrom, TypeMonOp, UserRecord) VALUES"
            " (65,'Invoice 2024-17',43,1,1);"
            "INSERT INTO MonAccountAction (PKey, TaskKey, AccountKey, Company, Person, DocumentKey,"
            " DateAct, EstAmount, EstCurrRate, Amount, CurrRate, UserRecord, TimeRecord) VALUES"
            " (95,0,51,43,0,65,45380,0,1,-800,1.08,1,45000);");
    }
    // Opens the account with this key in an editor; key 0 opens a new, empty account.
    std::unique_ptr<AccountEditor> open(long key) { return openEditor<AccountEditor>(key); }
};

} // namespace

// Each case lists rows by position as dated flag, two amounts, then two rates. In "estimate rate
// of the last row", the last row with an amount has a non-zero third field, so its fourth field
// (1.2) wins over its fifth (1.3). In "actual rate when it has no estimate", the third field is 0,
// so the fifth field (1.4) is used. When no row qualifies, or the chosen rate is 0, the result is
// 1.
TEST(MovementRules, DefaultRateComesFromTheLatestDatedRowWithAnAmount)
{
    using R = MovementRules::RateRow;
    // Anonymous struct, so the table needs no named type outside this test.
    const struct
    {
        const char *name;
        QVector<R> rows;
        double expected;
    } cases[] = {
        {"empty grid", {}, 1},
        {"only the empty row", {R{}}, 1},
        {"estimate rate of the last row",
         {{true, 10, 0, 1.1, 0}, {true, 5, 0, 1.2, 1.3}, R{}},
         1.2},
        {"actual rate when it has no estimate",
         {{true, 10, 0, 1.1, 0}, {true, 0, 7, 1.5, 1.4}},
         1.4},
        {"an undated row does not count", {{true, 10, 0, 1.1, 0}, {false, 5, 5, 2, 2}}, 1.1},
        {"a row without amounts does not count", {{true, 0, 3, 0, 1.7}, {true, 0, 0, 3, 3}}, 1.7},
        {"a rate of 0 gives 1", {{true, 4, 0, 0, 0}}, 1},
    };
    // SCOPED_TRACE adds the case name to any failure inside the loop.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(MovementRules::defaultRate(c.rows), c.expected);
    }
}

TEST_F(AccountEditorWindow, ShowsTheAccountAndBothGrids)
{
    auto editor = open(51);
    // The title is the stored account name followed by " -Account".
    EXPECT_EQ(editor->windowTitle(), "Operating account -Account");
    EXPECT_EQ(editor->txtSwift->text(), "DEUTDEFF500");
    EXPECT_EQ(editor->txtCompany->text(), "Acme Holdings Ltd");
    EXPECT_EQ(editor->txtPerson->text(), "Tom J. Walker");
    EXPECT_EQ(editor->cmbCurrency->currentText(), "EUR");
    EXPECT_EQ(editor->txtOnHand->text(), "-4580.00"); // -1380 - 2400 - 800
    // A freshly loaded editor with nothing changed keeps OK disabled.
    EXPECT_FALSE(editor->OKButton->isEnabled());
    test::savePng(editor.get(), "accounteditor-general");
    showTab(editor.get(), 1);
    test::savePng(editor.get(), "accounteditor-companies");
    // On the company tab, column 2 holds the party and column 7 holds "project:task". Column 8
    // holds the document name, which is how the fixture's invoice row is located.
    EXPECT_EQ(editor->EditGrid1->TextMatrix(1, 2), "Brick & Co Supplies");
    EXPECT_EQ(editor->EditGrid1->TextMatrix(1, 7), "Office Renovation:Plastering");
    EXPECT_GT(rowOf(editor->EditGrid1, 8, "Invoice 2024-17"), 0);
    // A second editor, on account 52, is used to check the person payments tab, which is index 2.
    auto cash = open(52);
    showTab(cash.get(), 2);
    test::savePng(cash.get(), "accounteditor-persons");
    EXPECT_EQ(cash->EditGrid2->TextMatrix(1, 2), "Lena Ortiz");
    // Opening another editor must not mark the first one as changed.
    EXPECT_FALSE(editor->OKButton->isEnabled());
}

TEST_F(AccountEditorWindow, ANewTransactionTakesTheDefaultRateAndEmptyOnesGo)
{
    auto editor = open(51);
    showTab(editor.get(), 1);
    EditGrid *grid = editor->EditGrid1;
    // The grid always ends with an empty row, and new transactions are typed into it.
    const int last = grid->Rows() - 1;
    // Picks are consumed in order: 42 by the party pick in column 2, then 10 by the task pick in
    // column 7.
    m_navigator.picks = {42, 10};
    emit grid->AddClick(2, last, 0, 0);
    EXPECT_EQ(grid->TextMatrix(last, 2), "Brick & Co Supplies");
    // The invoice of 18 March is the latest dated row with an amount: its actual rate.
    EXPECT_EQ(grid->TextMatrix(last, 5), "1.08");
    // Columns 5 and 6 both get the default rate, and 1.08 is later stored as EstCurrRate.
    EXPECT_EQ(grid->TextMatrix(last, 6), "1.08");
    emit grid->AddClick(7, last, 0, 0);
    EXPECT_EQ(grid->TextMatrix(last, 7), "Office Renovation:Demolition");
    // Column 3 is the amount stored as EstAmount. CellChanged has to be emitted by hand, because
    // setCellValue alone does not reach the editor's handler.
    grid->setCellValue(last, 3, -250.0);
    emit grid->CellChanged(last, 3);
    // Volt's estimate row of Plastering is emptied: 0 and 0 is no transaction.
    int volt = -1;
    // Finds Volt's estimate row by its party and task text, so the test does not depend on row
    // order.
    for (int r = 1; r < grid->Rows(); ++r)
        if (grid->TextMatrix(r, 2) == "Volt Electrics" &&
            grid->TextMatrix(r, 7) == "Office Renovation:Plastering")
            volt = r;
    ASSERT_GT(volt, 0);
    // With this amount set to 0 and no actual amount, the row holds no transaction, and the count
    // on company 43 and task 12 expects it deleted on save.
    grid->setCellValue(volt, 3, 0.0);
    emit grid->CellChanged(volt, 3);
    // On failure, the collected messages are printed to show why the save was refused.
    ASSERT_TRUE(editor->save()) << m_prompter.texts().join('\n').toStdString();
    EXPECT_EQ(scalar("select count(*) from MonAccountAction where Company=43 and TaskKey=12")
                  .toLongLong(),
              0);
    const auto added = rows("select EstAmount, EstCurrRate, TaskKey, Person from MonAccountAction "
                            "where Company=42 and TaskKey=10");
    ASSERT_EQ(added.size(), 1);
    EXPECT_DOUBLE_EQ(added[0][0].toDouble(), -250);
    EXPECT_DOUBLE_EQ(added[0][1].toDouble(), 1.08);
    // A company transaction is stored with Person 0.
    EXPECT_EQ(added[0][3].toLongLong(), 0);

    // An empty grid starts at 1.
    auto fresh = open(0);
    QTest::keyClicks(fresh->txtAccountName, "Savings");
    showTab(fresh.get(), 2);
    m_navigator.picks = {21};
    // Row 1 is the empty row of an empty grid, and pick 21 becomes the person in column 2.
    emit fresh->EditGrid2->AddClick(2, 1, 0, 0);
    EXPECT_EQ(fresh->EditGrid2->TextMatrix(1, 5), "1");
}

// A payment typed on the Person payments tab without choosing whose it is would be stored as a
// company transaction of nobody: the save is refused with the reason and nothing is written.
TEST_F(AccountEditorWindow, APersonPaymentWithoutItsPersonIsRefusedAndNothingIsWritten)
{
    // Snapshots of both tables are taken before the editor opens, to prove that a refused save
    // leaves them unchanged.
    const QString everything = "select * from MonAccountAction order by PKey";
    const auto actionsBefore = rows(everything);
    const auto accountBefore = rows("select * from MonAccount where PKey=52");
    auto editor = open(52);
    editor->txtAccountName->selectAll();
    // The account name is changed as well, so the refusal is shown to drop that edit too, not only
    // the grid row.
    QTest::keyClicks(editor->txtAccountName, "Petty cash box");
    showTab(editor.get(), 2);
    EditGrid *grid = editor->EditGrid2;
    const int last = grid->Rows() - 1;
    m_navigator.picks = {10};
    // Pick 10 sets the task and a date on the trailing row, but column 2 (the person) stays empty.
    emit grid->AddClick(7, last, 0, 0); // a task and a date, but no person
    // On the person payments tab, the amount is column 4.
    grid->setCellValue(last, 4, -30.0);
    emit grid->CellChanged(last, 4);
    EXPECT_FALSE(editor->save());
    // Exactly one message is shown, and it names the missing person.
    ASSERT_EQ(m_prompter.texts().size(), 1);
    EXPECT_TRUE(m_prompter.texts().first().contains("has no person"))
        << m_prompter.texts().first().toStdString();
    EXPECT_EQ(rows(everything), actionsBefore);
    EXPECT_EQ(rows("select * from MonAccount where PKey=52"), accountBefore);

    // Whose it is chosen, the payment is hers.
    m_navigator.picks = {21};
    emit grid->AddClick(2, last, 0, 0);
    grid->setCellValue(last, 4, -30.0);
    emit grid->CellChanged(last, 4);
    ASSERT_TRUE(editor->save()) << m_prompter.texts().join('\n').toStdString();
    const auto paid = rows("select Person, Company, TaskKey, Amount from MonAccountAction where "
                           "AccountKey=52 and TaskKey=10");
    ASSERT_EQ(paid.size(), 1);
    EXPECT_EQ(paid[0][0].toLongLong(), 21);
    // A person payment is stored with Company 0 and the person in Person.
    EXPECT_EQ(paid[0][1].toLongLong(), 0);
    EXPECT_DOUBLE_EQ(paid[0][3].toDouble(), -30);
    EXPECT_EQ(scalar("select AccountName from MonAccount where PKey=52").toString(),
              "Petty cash box");
}

TEST_F(AccountEditorWindow, ADocumentsTransactionKeepsItsPartyAndStays)
{
    auto editor = open(51);
    showTab(editor.get(), 1);
    EditGrid *grid = editor->EditGrid1;
    // rowOf finds the invoice row by its document name in column 8.
    const int invoice = rowOf(grid, 8, "Invoice 2024-17");
    // Picks are offered, but the three clicks below must consume none of them.
    m_navigator.picks = {42, 10};
    emit grid->AddClick(2, invoice, 0, 0);
    emit grid->AddClick(7, invoice, 0, 0);
    // Changing the party or task of a document's transaction, or deleting it, each produces one
    // message and opens no pick dialog, which is why there are three texts and no entry in asked.
    emit grid->DeleteClick(2, invoice, 0, 0);
    EXPECT_EQ(m_prompter.texts().size(), 3);
    EXPECT_TRUE(m_navigator.asked.isEmpty());
    // Even with its amount set to 0, transaction 95 remains stored with its original party 43,
    // task 0 and document 65.
    grid->setCellValue(invoice, 4, 0.0);
    emit grid->CellChanged(invoice, 4);
    ASSERT_TRUE(editor->save());
    const auto row =
        rows("select Company, TaskKey, DocumentKey from MonAccountAction where PKey=95");
    ASSERT_EQ(row.size(), 1);
    EXPECT_EQ(row[0][0].toLongLong(), 43);
    EXPECT_EQ(row[0][1].toLongLong(), 0);
    EXPECT_EQ(row[0][2].toLongLong(), 65);
}

TEST_F(AccountEditorWindow, SwiftStaysTextAndNamesAndRightsAreChecked)
{
    auto editor = open(0);
    QTest::keyClicks(editor->txtSwift, "COBADEFFXXX");
    // A new account with no name is refused, and the first message explains why.
    EXPECT_FALSE(editor->save());
    EXPECT_EQ(m_prompter.texts().value(0), "You should enter Account name");
    QTest::keyClicks(editor->txtAccountName, "Commerzbank EUR");
    m_navigator.picks = {42};
    // pickCompany consumes pick 42 as the owning company.
    editor->pickCompany();
    // Emptying the owner box lets go of the company.
    editor->txtPerson->setText("x");
    editor->txtPerson->clear();
    emit editor->txtPerson->editingFinished();
    ASSERT_TRUE(editor->save());
    const auto row = rows("select Swift, CompanyKey, PersonKey from MonAccount where PKey=" +
                          QString::number(editor->pbTekKey));
    ASSERT_EQ(row.size(), 1);
    // The SWIFT code is stored exactly as typed, as text.
    EXPECT_EQ(row[0][0].toString(), "COBADEFFXXX");
    EXPECT_EQ(row[0][1].toLongLong(), 42);
    EXPECT_EQ(row[0][2].toLongLong(), 0);

    // With the AccountEdit right set to 0, an existing account opens read-only, its company button
    // is disabled, and save is refused without changing the stored name.
    Session::current().rights.set(Right::AccountEdit, 0);
    auto shown = open(51);
    EXPECT_TRUE(shown->txtAccountName->isReadOnly());
    EXPECT_FALSE(shown->cmdCompany->isEnabled());
    EXPECT_FALSE(shown->save());
    EXPECT_EQ(scalar("select AccountName from MonAccount where PKey=51").toString(),
              "Operating account");
}

// Double-clicking rows in the task, project and person editors asks m_navigator for another
// editor. The calls are recorded in the order made, and editors[0] to editors[3] are checked
// against that order below.
TEST_F(AccountEditorWindow, EditorRowsOpenTheirMaterialOrAccount)
{
    TaskEditor task;
    task.pbTekKey = 12;
    ASSERT_TRUE(task.load());
    task.show();
    // processEvents lets the tab switch settle before the row and column are set on that tab's
    // grid.
    task.TabStrip1->setCurrentIndex(3); // materials
    QApplication::processEvents();
    task.EditGrid2->setRow(1);
    task.EditGrid2->setCol(1);
    emit task.EditGrid2->DblClick();
    task.TabStrip1->setCurrentIndex(4); // company transactions
    QApplication::processEvents();
    task.EditGrid4->setRow(1);
    task.EditGrid4->setCol(2);
    emit task.EditGrid4->DblClick();
    ProjectEditor project;
    project.pbTekKey = 2;
    ASSERT_TRUE(project.load());
    project.show();
    project.TabStrip1->setCurrentIndex(5); // used material
    QApplication::processEvents();
    project.EditGrid5->setRow(1);
    emit project.EditGrid5->DblClick();

    PersonEditor person;
    person.pbTekKey = 23;
    ASSERT_TRUE(person.load());
    person.show();
    person.TabStrip1->setCurrentIndex(3); // payments
    QApplication::processEvents();
    person.EditGrid3->setRow(1);
    person.EditGrid3->setCol(2);
    emit person.EditGrid3->DblClick();

    // Four double-clicks give four recorded editors; the person editor's payment row opens account
    // 52.
    ASSERT_EQ(m_navigator.editors.size(), 4);
    EXPECT_EQ(m_navigator.editors[3].kind, "Account");
    EXPECT_EQ(m_navigator.editors[3].key, 52);
    EXPECT_EQ(m_navigator.editors[0].kind, "Material");
    // Task 12's first material row may show either of two materials, so either key is accepted.
    EXPECT_TRUE(m_navigator.editors[0].key == 31 || m_navigator.editors[0].key == 33);
    // The material editor opened from the task editor is asked for as modal.
    EXPECT_TRUE(m_navigator.editors[0].modal);
    EXPECT_EQ(m_navigator.editors[1].kind, "Account");
    EXPECT_EQ(m_navigator.editors[1].key, 51);
    EXPECT_EQ(m_navigator.editors[2].kind, "Material");
    EXPECT_GT(m_navigator.editors[2].key, 0);
}
