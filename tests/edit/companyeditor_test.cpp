/*
 * Drives the company editor against the fixture database, which SetUp extends so that company 42
 * owns a person, a project, a document, material receipts and payments. The tests check each tab's
 * grid and totals, how parents and full names are kept, and the copy of the billing address. They
 * also cover how money and material rows are saved, early saving with a nested person editor, and
 * the locks that a missing edit right brings. Each test opens an editor through open(). It queues
 * chooser answers in m_navigator.picks and answers or reads prompts through m_prompter. It then
 * compares stored rows with scalar() and rows().
 */
#include "edit/companyeditor.h"
#include "edit/editgrid.h"
#include "edit/editgridmodel.h"
#include "edit/personeditor.h"
#include "editorfixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

using namespace velmora;

namespace {

// Indices of the editor's tab strip in order, passed to showTab: General is 0 and Material is 5,
// the same numbering the picture names of the first test use.
enum Tab { General, Persons, Projects, Documents, Money, Material };

// Adds company groups, one company type and links from other tables to company 42 on top of the
// shared editor fixture.
class CompanyEditorWindow : public test::EditorFixture
{
protected:
    void SetUp() override
    {
        test::EditorFixture::SetUp();
        // The updates assume the base fixture already holds rows with keys 42, 22, 4 and 61 and
        // material rows of task 12. The two inserts add a receipt made by document 62 (key 95) and
        // a payment (key 96) that names person 22, which the first test expects to stay out of the
        // company's money total.
        run("INSERT INTO CompanyGroup (GroupID, GroupName, Parent) VALUES (1,'Suppliers',0),"
            " (2,'Clients',0);"
            "INSERT INTO CompanyType (GroupID, GroupName, Parent) VALUES (1,'Ltd',0);"
            "UPDATE Company SET Categories=1, cType=1, BillingCity='Leeds' WHERE PKey=42;"
            "UPDATE Person SET CompanyKey=42, JobTitle='Buyer' WHERE PKey=22;"
            "UPDATE Project SET Client=42 WHERE PKey=4;"
            "UPDATE Document SET CompanyFrom=42 WHERE PKey=61;"
            // Brick's own receipt, one of its deliveries to a task, and one from a document.
            "UPDATE MaterialAction SET Company=42 WHERE TaskKey=0 OR (TaskKey=12 AND Quantity<>0);"
            "INSERT INTO MaterialAction (PKey, MaterialKey, TaskKey, Company, DocumentKey, DateAct,"
            " EstQuantity, EstPrice, Quantity, Price, UserRecord) VALUES"
            " (95,31,0,42,62,45390,0,0,40,9.5,1);"
            // A payment of Brick's that names a person belongs to the person's tab.
            "INSERT INTO MonAccountAction (PKey, TaskKey, AccountKey, Company, Person, DateAct,"
            " EstAmount, EstCurrRate, Amount, CurrRate, UserRecord) VALUES"
            " (96,0,52,42,22,45390,0,1,-30,1,1);");
    }
    // Key 0 opens a new company that has no stored row until it is saved.
    std::unique_ptr<CompanyEditor> open(long key) { return openEditor<CompanyEditor>(key); }
    static void typeInto(QLineEdit *box, const QString &text)
    {
        // Focusing and selecting first makes the typed keys replace what the box held instead of
        // appending to it; as real key clicks they also emit the line edit's textEdited.
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, text);
    }
    QString fullName(long key)
    {
        // Reads Fullname straight from the table, so checks see what the saves wrote rather than
        // what an editor shows.
        return scalar("select Fullname from Company where PKey=" + QString::number(key)).toString();
    }
};

} // namespace

TEST_F(CompanyEditorWindow, ShowsTheCompanyOnEveryTab)
{
    auto editor = open(42);
    EXPECT_EQ(editor->windowTitle(), "Brick & Co - Company");
    EXPECT_EQ(editor->txtBillingCity->text(), "Leeds");
    EXPECT_EQ(editor->cmbCategory->currentText(), "Suppliers");
    test::savePng(editor.get(), "companyeditor-general");
    // Indexed by tab number; slot 0 is empty because the General picture is taken just above and
    // the loop starts at tab 1.
    const char *names[] = {"",
                           "companyeditor-persons",
                           "companyeditor-projects",
                           "companyeditor-documents",
                           "companyeditor-money",
                           "companyeditor-material"};
    // The grid checks below run only after every tab has been shown once.
    for (int tab = 1; tab < editor->TabStrip1->count(); ++tab) {
        showTab(editor.get(), tab);
        test::savePng(editor.get(), names[tab]);
    }
    EXPECT_EQ(editor->EditGrid1->TextMatrix(1, 1), "Tom J. Walker");
    EXPECT_EQ(editor->EditGrid2->TextMatrix(1, 1), "Acme HQ:Reception");
    EXPECT_EQ(editor->EditGrid3->TextMatrix(1, 1), "Quote for gypsum boards");
    // The plastering payment only: the person's payment is not the company's.
    EXPECT_EQ(editor->EditGrid4->estimateTotalText(), "-1500.00");
    // Its receipt (200 at 7.5) and the document's 40 at 9.5, not the task's boards.
    EXPECT_EQ(editor->EditGrid5->actualTotalText(), "1880.00");
    // Only tabs were looked at and nothing was changed, so OK stays disabled.
    EXPECT_FALSE(editor->OKButton->isEnabled());
}

TEST_F(CompanyEditorWindow, FullNameFollowsTheParentAndDescendantsFollowARename)
{
    run("INSERT INTO Company (PKey, CompanyName, Fullname) VALUES (44,'Alpha','Alpha');");
    auto beta = open(0);
    typeInto(beta->txtCompanyName, "Beta");
    beta->chkParent->setChecked(true);
    // pickParent receives the key queued here as the user's choice: 44, the Alpha row inserted
    // above.
    m_navigator.picks = {44};
    beta->pickParent();
    EXPECT_EQ(beta->txtParent->text(), "Alpha");
    // If the save fails, the prompts that were shown are printed to explain why.
    ASSERT_TRUE(beta->save()) << m_prompter.texts().join('\n').toStdString();
    // pbTekKey holds the key the save gave the new company.
    const long betaKey = beta->pbTekKey;
    // A full name is the parent's full name and the company's own name joined by a colon, so Alpha
    // plus Beta gives Alpha:Beta.
    EXPECT_EQ(rows("select Fullname, Parent from Company where PKey=" + QString::number(betaKey)),
              (QVector<QVariantList>{{"Alpha:Beta", 44}}));
    // Gamma is written straight to the table as Beta's child, so the rename below has to reach a
    // grandchild and not only direct children.
    run(QString("INSERT INTO Company (PKey, CompanyName, Fullname, Parent) VALUES"
                " (60,'Gamma','Alpha:Beta:Gamma',%1);")
            .arg(betaKey));

    auto alpha = open(44);
    typeInto(alpha->txtCompanyName, "Alpha Group");
    ASSERT_TRUE(alpha->save());
    // Renaming Alpha rewrites each descendant: Alpha:Beta becomes Alpha Group:Beta, and
    // Alpha:Beta:Gamma becomes Alpha Group:Beta:Gamma.
    EXPECT_EQ(fullName(betaKey), "Alpha Group:Beta");
    EXPECT_EQ(fullName(60), "Alpha Group:Beta:Gamma");

    // Beta leaves Alpha: it and its branch move to the top.
    auto again = open(betaKey);
    EXPECT_TRUE(again->chkParent->isChecked());
    again->chkParent->setChecked(false);
    // Unchecking the parent box clears the parent text at once, before any save.
    EXPECT_TRUE(again->txtParent->text().isEmpty());
    ASSERT_TRUE(again->save());
    EXPECT_EQ(rows("select Fullname, Parent from Company where PKey=" + QString::number(betaKey)),
              (QVector<QVariantList>{{"Beta", 0}}));
    // With no parent, Beta's full name is just its own name, and the prefix of Gamma's full name
    // shrinks to Beta:Gamma.
    EXPECT_EQ(fullName(60), "Beta:Gamma");
}

TEST_F(CompanyEditorWindow, TheCompanyItselfOrOneItHoldsIsNoParent)
{
    // Builds the chain 41 > 46 > 47, so Depot (47) is a grandchild of company 41.
    run("INSERT INTO Company (PKey, CompanyName, Fullname, Parent) VALUES"
        " (46,'Acme North','Acme Holdings Ltd:Acme North',41),"
        " (47,'Depot','Acme Holdings Ltd:Acme North:Depot',46);");
    auto editor = open(41);
    editor->chkParent->setChecked(true);
    // Clears earlier prompts so that only the messages of the two picks below are compared.
    m_prompter.clear();
    // Picking the company itself and picking its grandchild are both refused and leave the parent
    // box empty.
    for (long pick : {41L, 47L}) {
        SCOPED_TRACE(pick);
        m_navigator.picks = {pick};
        editor->pickParent();
        EXPECT_TRUE(editor->txtParent->text().isEmpty());
    }
    EXPECT_EQ(m_prompter.texts(),
              QStringList{"A company cannot be under one of the companies it holds."});
    // The save checks again on the tree as stored, whatever the box holds.
    editor->txtParent->setText("Depot");
    editor->txtParent->setProperty("Tag", 47);
    EXPECT_FALSE(editor->save());
    // The refused save leaves the stored Parent at 0.
    EXPECT_EQ(scalar("select Parent from Company where PKey=41").toInt(), 0);
}

TEST_F(CompanyEditorWindow, CopyGivesTheShippingAddressAllEightBillingFields)
{
    auto editor = open(43);
    const char *values[] = {"Line 1", "Line 2", "Line 3", "Line 4"};
    // txtBillingAddress is an array of four line edits, filled here in order.
    for (int i = 0; i < 4; ++i)
        typeInto(editor->txtBillingAddress[i], values[i]);
    typeInto(editor->txtBillingCity, "York");
    typeInto(editor->txtBillingState, "N Yorks");
    typeInto(editor->txtBillingCountry, "UK");
    typeInto(editor->txtBillingPostalCode, "YO1");
    // After the copy, the save must write all four address lines plus city, state, country and
    // postal code into the shipping columns.
    QTest::mouseClick(editor->cmdCopy, Qt::LeftButton);
    ASSERT_TRUE(editor->save());
    EXPECT_EQ(rows("select ShippAddress1, ShippAddress2, ShippAddress3, ShippAddress4, ShippCity,"
                   " ShippState, ShippCountry, ShippPostalCode from Company where PKey=43"),
              (QVector<QVariantList>{
                  {"Line 1", "Line 2", "Line 3", "Line 4", "York", "N Yorks", "UK", "YO1"}}));
}

TEST_F(CompanyEditorWindow, MoneyRowsAreSavedByKeyAndZeroRowsGo)
{
    // Adds a payment made by document 62 with no task and no person (key 97); the grid is expected
    // to list it first.
    run("INSERT INTO MonAccountAction (PKey, TaskKey, AccountKey, Company, Person, DocumentKey,"
        " DateAct, EstAmount, EstCurrRate, Amount, CurrRate, UserRecord) VALUES"
        " (97,0,51,42,0,62,45300,-90,1,-90,1,1);");
    auto editor = open(42);
    showTab(editor.get(), Money);
    EditGrid *grid = editor->EditGrid4;
    ASSERT_EQ(grid->TextMatrix(1, 0), "97"); // the document's row comes first by date
    ASSERT_EQ(
        grid->TextMatrix(2, 0).toLongLong(),
        scalar("select PKey from MonAccountAction where Company=42 and TaskKey=12").toLongLong());
    // Keeps the key of the plastering payment so the checks below find it by key even if the grid
    // rows move.
    const long plastering = grid->TextMatrix(2, 0).toLong();
    // setCellValue alone only changes the cell, so the test emits CellChanged itself to have the
    // editor take the new estimate of -1600.
    grid->setCellValue(2, 4, -1600.0);
    emit grid->CellChanged(2, 4);
    // The document's row: choosers do nothing; its amounts set to 0 remove it.
    m_navigator.picks = {52};
    emit grid->AddClick(2, 1, 0, 0);
    // Column 10 still shows 51, the account the document's row was stored with, not the 52 that
    // was offered.
    EXPECT_EQ(grid->TextMatrix(1, 10), "51");
    ASSERT_TRUE(editor->save()) << m_prompter.texts().join('\n').toStdString();
    EXPECT_EQ(
        scalar("select EstAmount from MonAccountAction where PKey=" + QString::number(plastering))
            .toDouble(),
        -1600.0);
    // The message is printed only if the check fails.
    EXPECT_EQ(scalar("select Person from MonAccountAction where PKey=96").toInt(), 22)
        << "the person's payment is untouched";

    auto again = open(42);
    showTab(again.get(), Money);
    // Both the estimate (column 4) and the actual amount (column 5) of the plastering row are set
    // to zero; the save then deletes that row by its key, while rows 96 and 97 remain.
    again->EditGrid4->setCellValue(2, 4, 0.0);
    again->EditGrid4->setCellValue(2, 5, 0.0);
    emit again->EditGrid4->CellChanged(2, 5);
    ASSERT_TRUE(again->save());
    EXPECT_EQ(
        scalar("select count(*) from MonAccountAction where PKey=" + QString::number(plastering))
            .toInt(),
        0);
    EXPECT_EQ(scalar("select count(*) from MonAccountAction where PKey in (96,97)").toInt(), 2);
}

TEST_F(CompanyEditorWindow, MaterialRowsOfTasksAndDocumentsStayAsTheyAre)
{
    auto editor = open(42);
    showTab(editor.get(), Material);
    EditGrid *grid = editor->EditGrid5;
    // The document's receipt may sort first or second, so the test uses whichever row holds key
    // 95.
    const int docRow = grid->TextMatrix(2, 0) == "95" ? 2 : 1;
    ASSERT_EQ(grid->TextMatrix(docRow, 0), "95");
    m_navigator.picks = {32};
    // On the document's row the material chooser is refused with a message, and no pick is asked
    // of the navigator.
    emit grid->AddClick(2, docRow, 0, 0);
    EXPECT_EQ(m_prompter.texts(),
              QStringList{"This record from document.You can not edit this field."});
    EXPECT_TRUE(m_navigator.asked.isEmpty());
    // A new receipt of cable.
    m_navigator.picks = {32};
    // The last grid row is the empty row for new entries.
    const int last = grid->Rows() - 1;
    emit grid->AddClick(2, last, 0, 0);
    // Choosing material 32 fills column 3 with that material's unit, "m".
    EXPECT_EQ(grid->TextMatrix(last, 3), "m");
    grid->setCellValue(last, 5, 100.0);
    emit grid->CellChanged(last, 5);
    // Snapshot of every task-linked material row, so the check after the save proves that those
    // rows are byte for byte the same.
    const auto taskRows = rows("select * from MaterialAction where TaskKey<>0 order by PKey");
    ASSERT_TRUE(editor->save()) << m_prompter.texts().join('\n').toStdString();
    EXPECT_EQ(rows("select * from MaterialAction where TaskKey<>0 order by PKey"), taskRows);
    // The new receipt is stored for company 42 with quantity 100 and a price of 1.2 that was never
    // typed, so it comes with the chosen material.
    EXPECT_EQ(rows("select MaterialKey, Quantity, Price, Company, UserRecord from MaterialAction"
                   " where MaterialKey=32 and TaskKey=0"),
              (QVector<QVariantList>{{32, 100.0, 1.2, 42, 1}}));
    EXPECT_EQ(scalar("select DocumentKey from MaterialAction where PKey=95").toInt(), 62);
}

TEST_F(CompanyEditorWindow, EarlySaveThenCancelKeepsTheCompanyAndThePersonMadeForIt)
{
    // The Persons tab opens the real person editor, which the user fills and saves.
    struct Opening final : Navigator
    {
        // Installed for the test's scope and removed in the destructor, so later tests go back to
        // the fixture's navigator.
        Opening() { Navigator::install(this); }
        ~Opening() override { Navigator::install(nullptr); }
        QList<EditorRequest> editors;
        // Picks, plain editor opens and lists are not used here and answer 0 or nothing.
        long pickRecord(const QString &, long, QWidget *) override { return 0; }
        long openEditor(const QString &, long, bool, QWidget *) override { return 0; }
        void openList(const QString &) override {}
        long openEditorFor(const EditorRequest &request) override
        {
            editors << request;
            // The zero-delay timer fires from inside the event loop that PersonEditor::open runs,
            // which is when the person editor is the active modal widget to fill and confirm.
            QTimer::singleShot(0, [] {
                auto *person = qobject_cast<PersonEditor *>(QApplication::activeModalWidget());
                ASSERT_NE(person, nullptr);
                person->txtLastName->setText("Newhire");
                // setText does not emit textEdited, so the signal is emitted by hand to mark the
                // last name as edited.
                person->txtLastName->textEdited("Newhire");
                QTest::mouseClick(person->OKButton, Qt::LeftButton);
            });
            return PersonEditor::open(request);
        }
    } navigator;
    auto editor = open(0);
    typeInto(editor->txtCompanyName, "Fresh Ltd");
    // Showing the Persons tab of the new company saves it early, which is why recordKey is already
    // positive here.
    showTab(editor.get(), Persons);
    const long key = editor->recordKey();
    ASSERT_GT(key, 0);
    editor->EditGrid1->setRow(1);
    emit editor->EditGrid1->DblClick();
    ASSERT_EQ(navigator.editors.size(), 1);
    // The request to the person editor carries the new company's key, so the new person is tied to
    // it.
    EXPECT_EQ(navigator.editors[0].company, key);
    EXPECT_EQ(editor->EditGrid1->TextMatrix(1, 1), "Newhire");

    m_prompter.answer(false); // "Save or don't save?" No
    QTest::mouseClick(editor->CancelButton, Qt::LeftButton);
    // Cancel with No hides the editor, yet the early-saved company row stays, still marked with
    // UserRecord 1.
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(
        rows("select CompanyName, UserRecord from Company where PKey=" + QString::number(key)),
        (QVector<QVariantList>{{"Fresh Ltd", 1}}));
    EXPECT_EQ(scalar("select CompanyKey from Person where LastName='Newhire'").toLongLong(), key);
}

TEST_F(CompanyEditorWindow, ANameIsNeededAndWithoutTheRightNothingIsSaved)
{
    auto editor = open(0);
    // Showing a detail tab of a new company without a name is refused: the strip stays on General
    // and a message is shown.
    showTab(editor.get(), Money);
    EXPECT_EQ(editor->TabStrip1->currentIndex(), General);
    EXPECT_EQ(m_prompter.texts(), QStringList{"Company Name is empty!"});

    // Clearing the CompanyEdit right before opening makes the editor open locked: fields
    // read-only, Copy disabled, Help still available.
    Session::current().rights.set(Right::CompanyEdit, 0);
    const auto before = rows("select * from Company order by PKey");
    auto locked = open(42);
    EXPECT_TRUE(locked->txtCompanyName->isReadOnly());
    EXPECT_FALSE(locked->cmdCopy->isEnabled());
    EXPECT_TRUE(locked->cmdHelp->isEnabled());
    showTab(locked.get(), Money);
    EXPECT_TRUE(locked->EditGrid4->CellLocked());
    locked->txtCompanyName->setText("Changed");
    // The locked save returns false, and the whole Company table is unchanged.
    EXPECT_FALSE(locked->save());
    EXPECT_EQ(rows("select * from Company order by PKey"), before);
}

// As in the person and task editors, a double click on an account or a material opens its editor
// (modal over this one); other cells and the empty row open nothing.
TEST_F(CompanyEditorWindow, AccountsAndMaterialsOpenTheirEditorsOnADoubleClick)
{
    auto editor = open(42);
    const struct
    {
        int tab;
        EditGrid *grid;
        const char *name;
        const char *kind;
        long key;
    } cases[] = {{Money, editor->EditGrid4, "Operating account", "Account", 51},
                 {Material, editor->EditGrid5, "Gypsum board", "Material", 33}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        showTab(editor.get(), c.tab);
        // Finds the row whose column 2 holds the account or material name; a result of 0 means the
        // name was not found.
        const int row = rowOf(c.grid, 2, QString::fromLatin1(c.name));
        ASSERT_GT(row, 0);
        m_navigator.editors.clear();
        c.grid->setRow(row);
        // Column 1 is the date, and a double click there opens nothing.
        c.grid->setCol(1); // the date
        emit c.grid->DblClick();
        EXPECT_TRUE(m_navigator.editors.isEmpty());
        c.grid->setRow(c.grid->Rows() - 1); // the empty row
        c.grid->setCol(2);
        emit c.grid->DblClick();
        EXPECT_TRUE(m_navigator.editors.isEmpty());
        // The column is still 2 from the empty-row try, so this double click lands on the name and
        // opens one modal editor of the row's kind and key, parented to the company editor.
        c.grid->setRow(row);
        emit c.grid->DblClick();
        ASSERT_EQ(m_navigator.editors.size(), 1);
        EXPECT_EQ(m_navigator.editors[0].kind, QString::fromLatin1(c.kind));
        EXPECT_EQ(m_navigator.editors[0].key, c.key);
        EXPECT_TRUE(m_navigator.editors[0].modal);
        EXPECT_EQ(m_navigator.editors[0].parent, editor.get());
    }
}
