/*
 * Tests drive PersonEditor windows against the fixture's database plus the rows SetUp adds. Each
 * test opens an editor through open(), types into its widgets or emits its grids' signals, and
 * then checks both what the widgets show and what save() wrote. Grid signals take the column first
 * and the row second: ActionClick(3, 1) fills TextMatrix(1, 3). m_navigator.picks scripts what the
 * next chooser returns, and m_prompter records every message and scripts answers to questions. The
 * first test also saves a screenshot of each tab with test::savePng.
 */
#include "edit/actualworkdialog.h"
#include "edit/dropdownlist.h"
#include "edit/editgrid.h"
#include "edit/editgridmodel.h"
#include "edit/optionaldateedit.h"
#include "edit/personeditor.h"
#include "edit/personsave.h"
#include "editorfixture.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

using namespace velmora;

namespace {

// Positions of the editor's tab pages. Tests pass them to showTab and TabStrip1->setCurrentIndex
// and compare them with currentIndex(), so General is 0.
enum Tab { General, Jobs, Documents, Payments, Assignments, Marketing };

class PersonEditorWindow : public test::EditorFixture
{
protected:
    void SetUp() override
    {
        // The base SetUp runs first so that the tables filled here and person 21, updated below,
        // already exist.
        test::EditorFixture::SetUp();
        // Two categories and two types with keys 1 and 2, so cmbCategory shows "Staff" and picking
        // "Contact" stores cType 2. Anna (21) gets company 41, one marketing row (PKey 71) and one
        // document assignment (PKey 81, status 2), which become row 1 of EditGrid5 and EditGrid4.
        // Lena's payment 91 carries document 61 and company 42, and payment 92 carries task 11 and
        // no document.
        run("INSERT INTO PersonGroup (GroupID, GroupName, Parent) VALUES (1,'Staff',0),"
            " (2,'Clients',0);"
            "INSERT INTO PersonType (GroupID, GroupName, Parent) VALUES (1,'Employee',0),"
            " (2,'Contact',0);"
            "UPDATE Person SET CompanyKey=41, Company='Acme Holdings Ltd', Categories=1, cType=1,"
            " Birthday=29000, Street='1 Main St', City='Springfield' WHERE PKey=21;"
            "INSERT INTO Marketing (PKey, PersonKey, DocumentKey, DateSent, SendType, Notes)"
            " VALUES (71,21,61,45371,'Letter','first mailing');"
            "INSERT INTO DocumentAssign (PKey, DocumentKey, PersonKey, DateAssign, DateEnd,"
            " Resolution, Notes, Status) VALUES (81,62,21,45371,45380,'check','',2);");
        // Lena's payments: one typed here, one that came from a document.
        run("INSERT INTO MonAccountAction (PKey, TaskKey, AccountKey, Company, Person, DocumentKey,"
            " DateAct, EstAmount, EstCurrRate, Amount, CurrRate, UserRecord) VALUES"
            " (91,0,51,42,23,61,45380,-500,1,-450,1,1),(92,11,52,0,23,0,45390,-80,1,-70,1,1);");
    }
    // Key 0 opens a new person. The lambda, captured by value, sets pbCompany to the company a new
    // person starts from, and 0 means none.
    std::unique_ptr<PersonEditor> open(long key, long company = 0)
    {
        return openEditor<PersonEditor>(key,
                                        [company](PersonEditor *e) { e->pbCompany = company; });
    }
    // Focusing and selecting everything first makes keyClicks replace the box's text instead of
    // appending to it. Key clicks, unlike setText, emit textEdited as well as textChanged, so the
    // edit reaches the editor the way typing would.
    static void typeInto(QLineEdit *box, const QString &text)
    {
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, text);
    }
};

} // namespace

// Opening Anna and then Lena checks loaded values on every tab, and checks that only looking
// leaves OK disabled.
TEST_F(PersonEditorWindow, ShowsThePersonOnEveryTab)
{
    auto editor = open(21);
    EXPECT_EQ(editor->windowTitle(), "Anna Berg - Person");
    EXPECT_EQ(editor->txtCompany->text(), "Acme Holdings Ltd");
    EXPECT_EQ(editor->txtHourlyRate->text(), "42.00");
    EXPECT_EQ(editor->cmbCategory->currentText(), "Staff");
    ASSERT_TRUE(editor->dtBirthday->value().has_value());
    // Right after load nothing is changed, so OK stays disabled until an edit.
    EXPECT_FALSE(editor->OKButton->isEnabled());
    test::savePng(editor.get(), "personeditor-general");
    const char *names[] = {"",
                           "personeditor-job",
                           "personeditor-documents",
                           "personeditor-payments",
                           "personeditor-assign",
                           "personeditor-marketing"};
    // The loop starts at 1 because the General tab was saved just above, and names[0] is unused.
    for (int tab = 1; tab < editor->TabStrip1->count(); ++tab) {
        showTab(editor.get(), tab);
        test::savePng(editor.get(), names[tab]);
    }
    // Anna: 24 h estimated at 42 and 16 h done at 42 on plastering.
    EXPECT_EQ(editor->EditGrid1->TextMatrix(1, 1), "Office Renovation:Plastering");
    // The estimate total is 24 × 42 = 1008; the 16 h done are not part of it.
    EXPECT_EQ(editor->EditGrid1->estimateTotalText(), "1008.00");
    EXPECT_EQ(editor->EditGrid2->TextMatrix(1, 1), "Quote for gypsum boards");
    EXPECT_EQ(editor->EditGrid4->TextMatrix(1, 4), "check");
    EXPECT_EQ(editor->EditGrid5->TextMatrix(1, 3), "Letter");
    EXPECT_FALSE(editor->OKButton->isEnabled()) << "looking changes nothing";

    auto lena = open(23);
    showTab(lena.get(), Payments);
    // The actual Amount values are summed, not EstAmount: -450 (row 91) + -70 (row 92) + -95.50 =
    // -615.50. With the estimates (-500, -80) the total would be -675.50.
    EXPECT_EQ(lena->EditGrid3->actualTotalText(), "-615.50"); // with her task payment of 95.50
    test::savePng(lena.get(), "personeditor-payments-lena");
}

// Every Person column written for a new record is checked. Each part is trimmed on save, a
// blank-only middle name is stored empty, and the birthday stays null.
TEST_F(PersonEditorWindow, SavesEveryFieldOfANewPersonAndNoMadeUpBirthday)
{
    auto editor = open(0);
    EXPECT_EQ(editor->windowTitle(), "New - Person");
    EXPECT_FALSE(editor->dtBirthday->value().has_value()) << "a new person has no birthday";
    // The picker opens 30 years before today even though no date is set.
    EXPECT_EQ(editor->dtBirthday->pickerStart(), QDate::currentDate().addYears(-30));
    editor->cmbTitle->setCurrentText("Dr.");
    typeInto(editor->txtFirstName, " Ann ");
    typeInto(editor->txtMiddleName, "   ");
    typeInto(editor->txtLastName, "  Lee ");
    typeInto(editor->txtSuffix, "Jr.");
    typeInto(editor->txtDepartment, "Sales");
    typeInto(editor->txtJobTitle, "Buyer");
    typeInto(editor->txtFax, "555-9");
    typeInto(editor->txtAddress, " 2 Oak Rd ");
    typeInto(editor->txtAddress2, "Unit 4");
    typeInto(editor->txtAddress3, "Back door");
    typeInto(editor->txtPhone2, "555-2");
    typeInto(editor->txtCity, "Boston");
    typeInto(editor->txtState, " MA ");
    typeInto(editor->txtCountry, "USA ");
    typeInto(editor->txtPostalCode, " 02110");
    typeInto(editor->txtPhone, "555-1");
    typeInto(editor->txtEmailAddress, " ann@example.com ");
    typeInto(editor->txtMobilePhone, "555-3");
    typeInto(editor->txtWebPage, "example.com");
    typeInto(editor->txtHourlyRate, "38.5");
    editor->txtNotes->setPlainText("Prefers e-mail.");
    editor->cmbType->setCurrentIndex(editor->cmbType->findText("Contact"));
    // Typing has made the record dirty, so OK is enabled.
    ASSERT_TRUE(editor->OKButton->isEnabled());
    ASSERT_TRUE(editor->save()) << m_prompter.texts().join('\n').toStdString();
    // After the first save pbTekKey holds the new record's key.
    const long key = editor->pbTekKey;
    ASSERT_GT(key, 0);
    const auto row = rows("select Title,FirstName,MiddleName,LastName,Fullname,Suffix,Street,"
                          "Street2,Street3,Phone,Phone2,MobilePhone,City,Country,State,PostalCode,"
                          "EmailAddress,Webpage,Department,JobTitle,Fax,CompanyKey,Birthday,"
                          "HourlyRate,cType,Notes,UserRecord from Person where PKey=" +
                          QString::number(key));
    ASSERT_EQ(row.size(), 1);
    // In the expected row, CompanyKey 0 means no company, the null QVariant is the birthday, 2 is
    // the key of "Contact", and UserRecord is 1.
    const QVariantList expected = {"Dr.",
                                   "Ann",
                                   "",
                                   "Lee",
                                   "Ann Lee",
                                   "Jr.",
                                   "2 Oak Rd",
                                   "Unit 4",
                                   "Back door",
                                   "555-1",
                                   "555-2",
                                   "555-3",
                                   "Boston",
                                   "USA",
                                   "MA",
                                   "02110",
                                   "ann@example.com",
                                   "example.com",
                                   "Sales",
                                   "Buyer",
                                   "555-9",
                                   0,
                                   QVariant(),
                                   38.5,
                                   2,
                                   "Prefers e-mail.",
                                   1};
    // A null expectation is checked with isNull, because toString() of null is "" and would also
    // match an empty string.
    for (int f = 0; f < expected.size(); ++f) {
        SCOPED_TRACE(f);
        if (expected[f].isNull())
            EXPECT_TRUE(row[0][f].isNull()) << row[0][f].toString().toStdString();
        else
            EXPECT_EQ(row[0][f].toString(), expected[f].toString());
    }
    // TimeRecord must be set on insert as well as on update.
    EXPECT_FALSE(
        scalar("select TimeRecord from Person where PKey=" + QString::number(key)).isNull())
        << "a new person is stamped like every other write";
}

// fullName trims each part and joins the non-empty ones with one space. A blank middle leaves no
// double space, " Tom" loses its leading space, and missing first or last names leave just the
// other.
TEST_F(PersonEditorWindow, FullNameJoinsTheTrimmedParts)
{
    struct Case
    {
        const char *first, *middle, *last, *expected;
    };
    const Case cases[] = {{"Ann", " ", " Lee ", "Ann Lee"},
                          {" Tom", "J.", "Walker", "Tom J. Walker"},
                          {"", "", "Lee", "Lee"},
                          {"Ann", "", "", "Ann"}};
    for (const Case &c : cases)
        EXPECT_EQ(PersonSave::fullName(c.first, c.middle, c.last), c.expected) << c.expected;
}

// pbCompany 41 fills the company box at open, and save stores the key without the user choosing
// anything.
TEST_F(PersonEditorWindow, ANewPersonFromACompanyCarriesIt)
{
    auto editor = open(0, 41);
    EXPECT_EQ(editor->txtCompany->text(), "Acme Holdings Ltd");
    typeInto(editor->txtLastName, "Novak");
    ASSERT_TRUE(editor->save());
    EXPECT_EQ(scalar("select CompanyKey from Person where LastName='Novak'").toLongLong(), 41);
}

// Typing over a chosen company keeps the typed text but stores CompanyKey 0. Choosing again
// through pickCompany sets both text and key.
TEST_F(PersonEditorWindow, ACompanyNameTypedOverTheChosenOneClearsItsKey)
{
    auto editor = open(21);
    typeInto(editor->txtCompany, "Someone Else Ltd");
    ASSERT_TRUE(editor->save());
    EXPECT_EQ(rows("select CompanyKey, Company from Person where PKey=21"),
              (QVector<QVariantList>{{0, "Someone Else Ltd"}}));

    // A second editor reads the row as the first one saved it.
    auto again = open(21);
    m_navigator.picks = {42};
    again->pickCompany();
    EXPECT_EQ(again->txtCompany->text(), "Brick & Co Supplies");
    ASSERT_TRUE(again->save());
    EXPECT_EQ(scalar("select CompanyKey from Person where PKey=21").toLongLong(), 42);
}

// A save without a name is refused with a prompt and the window stays open. Without the PersonEdit
// right the fields lock, and nothing is written even after a programmatic setText.
TEST_F(PersonEditorWindow, ANameIsNeededAndOnlyWithTheRightIsAnythingSaved)
{
    auto editor = open(0);
    typeInto(editor->txtCity, "Nowhere");
    EXPECT_FALSE(editor->save());
    EXPECT_EQ(m_prompter.texts().value(0), "You should enter Person Name");
    EXPECT_TRUE(editor->isVisible());
    EXPECT_FALSE(editor->OKButton->isEnabled());

    Session::current().rights.set(Right::PersonEdit, 0);
    // The whole table is taken before the locked editor opens, so any write, to any row, would
    // show in the comparison below.
    const auto before = rows("select * from Person order by PKey");
    auto locked = open(22);
    EXPECT_TRUE(locked->txtFirstName->isReadOnly());
    EXPECT_FALSE(locked->cmdCompany->isEnabled());
    EXPECT_TRUE(locked->EditGrid1->CellLocked());
    // setText bypasses the read-only state, so this checks that save() itself refuses.
    locked->txtFirstName->setText("Changed");
    EXPECT_FALSE(locked->save());
    // pbOk stays false after the refused save.
    EXPECT_FALSE(locked->pbOk);
    EXPECT_EQ(rows("select * from Person order by PKey"), before);
}

// Tom (22) holds tasks 12 and 10.
TEST_F(PersonEditorWindow, ADeletedJobRowTakesTheStoredLinesAndADuplicateTaskIsRefused)
{
    auto editor = open(22); // Tom: plastering (12) and demolition (10)
    showTab(editor.get(), Jobs);
    // Row 0 is skipped as in every grid loop here, and 0 comes back when no row holds task 12,
    // which the ASSERT below catches.
    const int plastering = [&] {
        for (int r = 1; r < editor->EditGrid1->Rows(); ++r)
            if (editor->EditGrid1->TextMatrix(r, 0) == "12") return r;
        return 0;
    }();
    ASSERT_GT(plastering, 0);
    // Task 10 is already on the grid, so adding it again must be refused and the new last row must
    // stay blank.
    m_navigator.picks = {10};
    const int last = editor->EditGrid1->Rows() - 1;
    emit editor->EditGrid1->AddClick(1, last, 0, 0);
    EXPECT_EQ(m_prompter.texts().value(0), "This task is present already");
    EXPECT_EQ(editor->EditGrid1->TextMatrix(last, 0), "");

    // Deleting the row removes every stored PersonJob line of task 12 for person 22. Anna's two
    // lines on the same task must stay, so the delete is limited to this person.
    emit editor->EditGrid1->DeleteClick(1, plastering, 0, 0);
    ASSERT_TRUE(editor->save()) << m_prompter.texts().join('\n').toStdString();
    EXPECT_EQ(scalar("select count(*) from PersonJob where PersonKey=22 and TaskKey=12").toInt(),
              0);
    EXPECT_EQ(scalar("select count(*) from PersonJob where PersonKey=22 and TaskKey=10").toInt(),
              1);
    EXPECT_EQ(scalar("select count(*) from PersonJob where PersonKey=21 and TaskKey=12").toInt(),
              2);
}

// The queued single-shot runs only once a modal event loop is spinning. That loop is the one
// ActionClick opens for ActualWorkDialog, so emit blocks until the lambda clicks OK.
TEST_F(PersonEditorWindow, ActualWorkEntryFillsTheJobRowAndIsSavedOnOk)
{
    auto editor = open(23); // Lena: 40 h estimated on the wiring
    showTab(editor.get(), Jobs);
    ASSERT_EQ(editor->EditGrid1->TextMatrix(1, 0), "11");
    QTimer::singleShot(0, editor.get(), [] {
        auto *dialog = qobject_cast<ActualWorkDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EditGridModel *lines = dialog->grid()->model();
        lines->setCellValue(0, 3, 12.0);
        lines->setCellValue(0, 4, 50.0);
        QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    });
    emit editor->EditGrid1->ActionClick(3, 1, 0, 0);
    EXPECT_EQ(editor->EditGrid1->TextMatrix(1, 3), "12");
    EXPECT_EQ(editor->EditGrid1->actualTotalText(), "600.00");
    ASSERT_TRUE(editor->save()) << m_prompter.texts().join('\n').toStdString();
    // Only the entered line has non-zero JobHours, so exactly one row with the dialog's values is
    // expected.
    EXPECT_EQ(rows("select JobHours, ActRate, UserRecord from PersonJob where PersonKey=23 and "
                   "JobHours<>0"),
              (QVector<QVariantList>{{12.0, 50.0, 1}}));
}

// New, edited and deleted payments are saved together. Row 91 must keep its document 61 and
// company 42, which its grid row refuses to change.
TEST_F(PersonEditorWindow, PaymentsKeepTheirDocumentAndCompanyWhenTheOrderChanges)
{
    auto editor = open(23);
    showTab(editor.get(), Payments);
    EditGrid *grid = editor->EditGrid3;
    // Rows by date: 95.50 on plastering (day 3/22), the document's 450, the wiring's 70.
    ASSERT_EQ(grid->TextMatrix(2, 0), "91");
    // A new payment dated before all of them: it sorts first on the next load, the others move.
    m_navigator.picks = {51};
    // The last grid row is the empty one for new entries. AddClick on column 2 takes account 51
    // from the navigator.
    const int last = grid->Rows() - 1;
    emit grid->AddClick(2, last, 0, 0);
    grid->setCellValue(last, 1, QDate(2020, 1, 1));
    grid->setCellValue(last, 5, -10.0);
    // setCellValue alone does not mark the row changed, so CellChanged is emitted as an edit would
    // emit it.
    emit grid->CellChanged(last, 5);
    // The document's row refuses the choosers and the delete button.
    m_navigator.picks = {52};
    emit grid->AddClick(2, 2, 0, 0);
    emit grid->DeleteClick(2, 2, 0, 0);
    // Column 13 still holds account 51 after the attempted pick of 52.
    EXPECT_EQ(grid->TextMatrix(2, 13), "51");
    // The wiring payment drops to zero: it goes.
    const int wiring = 3;
    ASSERT_EQ(grid->TextMatrix(wiring, 0), "92");
    // With both the estimate (column 4) and the amount (column 5) at zero, payment 92 is deleted
    // on save instead of updated.
    grid->setCellValue(wiring, 4, 0.0);
    grid->setCellValue(wiring, 5, 0.0);
    emit grid->CellChanged(wiring, 5);
    ASSERT_TRUE(editor->save()) << m_prompter.texts().join('\n').toStdString();

    EXPECT_EQ(rows("select DocumentKey, Company, Amount from MonAccountAction where PKey=91"),
              (QVector<QVariantList>{{61, 42, -450.0}}));
    EXPECT_EQ(scalar("select count(*) from MonAccountAction where PKey=92").toInt(), 0);
    // The new payment gets document 0 and company 0, the account picked at add time, and
    // UserRecord 1.
    EXPECT_EQ(rows("select DocumentKey, Company, AccountKey, Amount, UserRecord from "
                   "MonAccountAction where Person=23 and Amount=-10"),
              (QVector<QVariantList>{{0, 0, 51, -10.0, 1}}));
    EXPECT_FALSE(scalar("select TimeRecord from MonAccountAction where Amount=-10").isNull());
}

// One edited assignment and one added marketing row are saved, both through drop-down lists over a
// grid cell.
TEST_F(PersonEditorWindow, AssignmentsAndMarketingAreSavedByRow)
{
    auto editor = open(21);
    showTab(editor.get(), Assignments);
    editor->EditGrid4->setTextMatrix(1, 4, "approved with changes");
    emit editor->EditGrid4->CellChanged(1, 4);
    // The status list drops down over the cell and writes text and key.
    emit editor->EditGrid4->ActionClick(6, 1, 0, 0);
    ASSERT_TRUE(editor->List2->isVisible());
    ASSERT_GE(editor->List2->count(), 3);
    // The list item at index 2 carries status key 3, which the double click writes into column 7.
    editor->List2->setCurrentRow(2);
    emit editor->List2->itemDoubleClicked(editor->List2->currentItem());
    EXPECT_FALSE(editor->List2->isVisible());
    EXPECT_EQ(editor->EditGrid4->TextMatrix(1, 7), "3");

    showTab(editor.get(), Marketing);
    m_navigator.picks = {63};
    const int last = editor->EditGrid5->Rows() - 1;
    emit editor->EditGrid5->AddClick(1, last, 0, 0);
    // Adding document 63 fills column 1 with a description built from the document.
    EXPECT_TRUE(editor->EditGrid5->TextMatrix(last, 1).startsWith("Reception drawings from "));
    emit editor->EditGrid5->ActionClick(3, last, 0, 0);
    // Index 2 of List1 is "Call", the send type written for the new row.
    editor->List1->setCurrentRow(2);
    emit editor->List1->itemDoubleClicked(editor->List1->currentItem());
    ASSERT_TRUE(editor->save()) << m_prompter.texts().join('\n').toStdString();

    EXPECT_EQ(rows("select PKey, DocumentKey, Resolution, Status from DocumentAssign"),
              (QVector<QVariantList>{{81, 62, "approved with changes", 3}}));
    // The new marketing row follows 71 as PKey 72.
    EXPECT_EQ(rows("select PKey, DocumentKey, SendType from Marketing order by PKey"),
              (QVector<QVariantList>{{71, 61, "Letter"}, {72, 63, "Call"}}));
}

// The payments tab is loaded, but none of its rows is edited here.
TEST_F(PersonEditorWindow, SubListsAreWrittenOnlyWhenLoadedAndChanged)
{
    auto editor = open(23);
    showTab(editor.get(), Payments);
    // Another window changes a payment after this one read it.
    run("UPDATE MonAccountAction SET Amount=-75 WHERE PKey=92");
    showTab(editor.get(), General);
    typeInto(editor->txtJobTitle, "Engineer");
    ASSERT_TRUE(editor->save()) << m_prompter.texts().join('\n').toStdString();
    // Saving the person leaves payment 92 at the other window's -75, because an unchanged sub-list
    // row is not written back.
    EXPECT_EQ(scalar("select Amount from MonAccountAction where PKey=92").toDouble(), -75.0);
    EXPECT_EQ(scalar("select JobTitle from Person where PKey=23").toString(), "Engineer");
}

// Opening the Payments tab of a new person saves it first, since the tab needs the person's key.
// Cancelling afterwards does not undo that save.
TEST_F(PersonEditorWindow, EarlySaveThenCancelKeepsAFinishedRow)
{
    auto editor = open(0);
    typeInto(editor->txtLastName, "Early");
    showTab(editor.get(), Payments);
    const long key = editor->recordKey();
    ASSERT_GT(key, 0) << "the tab needs the person's key";
    EXPECT_EQ(editor->TabStrip1->currentIndex(), Payments);
    // The close below asks once whether to save, and the scripted No keeps the already saved row
    // while discarding nothing else.
    m_prompter.answer(false); // "Save or don't save?" No
    editor->close();
    EXPECT_EQ(m_prompter.texts(), QStringList{"Save or don't save?"});
    EXPECT_EQ(rows("select LastName, UserRecord from Person where PKey=" + QString::number(key)),
              (QVector<QVariantList>{{"Early", 1}}));
}

// The early save needs a name, so switching to Jobs is undone, the name prompt is shown once, and
// no Person row is added.
TEST_F(PersonEditorWindow, EarlySaveWithoutANameKeepsTheGeneralTab)
{
    const int persons = scalar("select count(*) from Person").toInt();
    auto editor = open(0);
    editor->TabStrip1->setCurrentIndex(Jobs);
    // Lets any queued handling of the tab change run before the tab is checked.
    QApplication::processEvents();
    EXPECT_EQ(editor->TabStrip1->currentIndex(), General);
    EXPECT_EQ(m_prompter.texts(), QStringList{"You should enter Person Name"});
    EXPECT_EQ(scalar("select count(*) from Person").toInt(), persons);
}

// Both windows read person 22 before either saved. Once the first has saved, the second's save is
// refused and the first's JobTitle stays.
TEST_F(PersonEditorWindow, TwoWindowsOnOnePersonDoNotOverwriteEachOther)
{
    auto first = open(22);
    auto second = open(22);
    typeInto(first->txtJobTitle, "Foreman");
    ASSERT_TRUE(first->save());
    typeInto(second->txtPhone, "555-0");
    EXPECT_FALSE(second->save()) << "the second window read the person before the first saved";
    EXPECT_EQ(scalar("select JobTitle from Person where PKey=22").toString(), "Foreman");
}

// When the Person table has no Notes column, the editor hides the notes box and still saves the
// other fields.
TEST_F(PersonEditorWindow, APersonTableWithoutNotesHidesTheBox)
{
    // An older database: the list view is read without the field too.
    run("DROP VIEW PersonList; ALTER TABLE Person DROP COLUMN Notes");
    auto editor = open(21);
    EXPECT_TRUE(editor->txtNotes->isHidden());
    typeInto(editor->txtJobTitle, "Lead");
    ASSERT_TRUE(editor->save()) << m_prompter.texts().join('\n').toStdString();
    EXPECT_EQ(scalar("select JobTitle from Person where PKey=21").toString(), "Lead");
}
