/*
 * Drives DocumentEditor and its helpers through document 61, a quote whose parties, files,
 * assignment, material and money lines and child document the fixture writes in SetUp. Free tests
 * check MovementRules, which turns an operation type and the document's parties into the company,
 * person, task and sign a booking takes. They also check DocumentFiles, which derives file names
 * and judges whether a path runs code. The window tests replace the file opener and chooser with
 * lambdas, answer prompts through m_prompter and picks through m_navigator, then check what the
 * grids show and what save writes to the database.
 */
#include "core/rights.h"
#include "edit/documenteditor.h"
#include "edit/editorrecord.h"
#include "edit/documentfiles.h"
#include "edit/editgrid.h"
#include "edit/movementrules.h"
#include "edit/optionaldateedit.h"
#include "edit/taskeditor.h"
#include "editorfixture.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace velmora;

namespace {

class DocumentEditorWindow : public test::EditorFixture
{
protected:
    // Writes a small PDF and a shell script into the temporary directory, so one stored file
    // exists and another exists to be added later; the second stored file line points at a path
    // that does not exist.
    void SetUp() override
    {
        EditorFixture::SetUp();
        ASSERT_TRUE(m_files.isValid());
        m_letter = m_files.filePath("quote.pdf");
        QFile f(m_letter);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4\n");
        f.close();
        m_script = m_files.filePath("SETUP.SH");
        QFile s(m_script);
        ASSERT_TRUE(s.open(QIODevice::WriteOnly));
        s.write("#!/bin/sh\n");
        s.close();
        // The quote of Brick & Co: two files (one moved away), an assignment, the boards it
        // delivers (a receipt from the sender) and the payment, and a reply to it.
        run(QString("UPDATE Document SET CompanyFrom = 42, CompanyTo = 41, subject = 'Boards',"
                    " TypeMatOp = 1, TypeMonOp = 1, Attachments = 'Sent 19 March' WHERE PKey = 61;"
                    "INSERT INTO DocumentFiles (DocumentKey, FileLocation, Notes) VALUES"
                    " (61,'%1','the quote'),(61,'/nowhere/old-drawing.dwg','moved away');"
                    "INSERT INTO DocumentAssign (PKey, DocumentKey, PersonKey, DateAssign, DateEnd,"
                    " Resolution, Status) VALUES (70,61,21,45370,45372,'Check prices',1);"
                    "INSERT INTO MaterialAction (PKey, TaskKey, MaterialKey, Company, DocumentKey,"
                    " DateAct, EstQuantity, EstPrice, Quantity, Price, UserRecord, TimeRecord)"
                    " VALUES (80,0,33,42,61,45370,60,7.8,0,0,1,45000);"
                    "INSERT INTO MonAccountAction (PKey, TaskKey, AccountKey, Company, Person,"
                    " DocumentKey, DateAct, EstAmount, EstCurrRate, Amount, CurrRate, UserRecord,"
                    " TimeRecord) VALUES (81,12,51,42,0,61,45370,-468,1,0,1,1,45000);"
                    "INSERT INTO Document (PKey, DocumentName, ParentD, DateCreate, CompanyTo,"
                    " Status, UserRecord) VALUES (66,'Order of boards',61,45372,42,1,1);")
                .arg(m_letter));
    }
    std::unique_ptr<DocumentEditor> open(long key) { return openEditor<DocumentEditor>(key); }

    // Removed with the fixture, along with the files written into it.
    QTemporaryDir m_files;
    QString m_letter;
    QString m_script;
};

} // namespace

TEST(MovementRules, OperationTypesBookWithTheirParty)
{
    // The five parties are given by position. Type 1 books with the first and type 2 with the
    // second. Material type 3 takes the fifth as its task, and money types 3 and 4 take the third
    // and fourth as the person.
    const MovementRules::DocumentParties p{41, 42, 21, 22, 12};
    const struct
    {
        int type;
        long company;
        long task;
        int sign;
    } materials[] = {{1, 41, 0, 1}, {2, 42, 0, -1}, {3, 0, 12, -1}};
    // Only material type 1 carries sign +1; types 2 and 3 carry -1.
    for (const auto &c : materials) {
        SCOPED_TRACE(c.type);
        const auto b = MovementRules::materialBooking(c.type, p);
        ASSERT_TRUE(b);
        EXPECT_EQ(b->company, c.company);
        EXPECT_EQ(b->task, c.task);
        EXPECT_EQ(b->sign, c.sign);
    }
    const struct
    {
        int type;
        long company;
        long person;
    } money[] = {{1, 41, 0}, {2, 42, 0}, {3, 0, 21}, {4, 0, 22}};
    // Money bookings take the fifth party as task whatever the type, and the struct checks no
    // sign.
    for (const auto &c : money) {
        SCOPED_TRACE(c.type);
        const auto b = MovementRules::moneyBooking(c.type, p);
        ASSERT_TRUE(b);
        EXPECT_EQ(b->company, c.company);
        EXPECT_EQ(b->person, c.person);
        EXPECT_EQ(b->task, 12);
    }
    // Types outside the ranges give no booking: 0 for material, 5 for money.
    EXPECT_FALSE(MovementRules::materialBooking(0, p));
    EXPECT_FALSE(MovementRules::moneyBooking(5, p));
    // The combos offer only the parties that are set.
    const auto ops = MovementRules::moneyOperations({41, 0, 0, 22, 0}, {"Acme", "", "", "Tom", ""});
    // Only the first and fourth parties are set, so two operations remain. The second keeps its
    // type 4 rather than being renumbered, and a caption joins a direction word with the party's
    // name.
    ASSERT_EQ(ops.size(), 2);
    EXPECT_EQ(ops[0].caption, "From Acme");
    EXPECT_EQ(ops[1].type, 4);
    // With no parties there is nothing to offer.
    EXPECT_TRUE(MovementRules::materialOperations({}, {}).isEmpty());
}

TEST(DocumentFiles, NamesAndProgramsAreRecognised)
{
    const struct
    {
        const char *path;
        const char *base;
        bool runs;
    } cases[] = {{"/home/ann/quote.pdf", "quote.pdf", false},
                 {"C:\\Mail\\..\\evil.exe", "evil.exe", true},
                 {"/tmp/.hidden.sh", "hidden.sh", true},
                 {"/home/ann/SETUP.SH", "SETUP.SH", true},
                 {"C:\\Mail\\Invoice.EXE", "Invoice.EXE", true},
                 {"/home/ann/Report.Bat", "Report.Bat", true},
                 {"/home/ann/NOTES.TXT", "NOTES.TXT", false},
                 {"../../\x01report.odt", "report.odt", false},
                 {"/tmp/", "attachment", false}};
    // safeBaseName drops directories of either separator style, a leading dot and control
    // characters, and falls back to "attachment" when nothing is left. mayRunCode goes by
    // extension whatever its case, across .exe, .sh and .bat here.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(DocumentFiles::safeBaseName(c.path), c.base);
        EXPECT_EQ(DocumentFiles::mayRunCode(c.path), c.runs);
    }
    // A question names the file as it is called: its leading dot and blanks are its own.
    EXPECT_EQ(DocumentFiles::displayName("/tmp/.hidden.py"), ".hidden.py");
    // displayName keeps blanks at either end and a leading dot, unlike safeBaseName.
    EXPECT_EQ(DocumentFiles::displayName("C:\\Mail\\ note .txt "), " note .txt ");
    EXPECT_EQ(DocumentFiles::storedPath("/tmp/a.pdf "), "/tmp/a.pdf ");
    // storedPath keeps a trailing blank as part of the name, but a path of blanks alone is stored
    // as empty.
    EXPECT_EQ(DocumentFiles::storedPath("   "), "");
}

// A file whose name ends in a blank is there: not red, opened, and asked about by its name.
TEST_F(DocumentEditorWindow, AFileNameWithABlankAtItsEndOrADotAtItsStartIsTheFile)
{
    QList<QUrl> opened;
    // The opener records URLs instead of opening them; it captures a local list by reference, so
    // it is replaced before the test ends.
    DocumentEditor::fileOpener() = [&opened](const QUrl &url) {
        opened << url;
        return true;
    };
    const QString blank = m_files.filePath("plan.pdf ");
    const QString hidden = m_files.filePath(".hidden.py");
    for (const QString &path : {blank, hidden}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    run(QString("INSERT INTO DocumentFiles (PKey, DocumentKey, FileLocation, Notes) VALUES"
                " (90, 61, '%1', 'blank'), (91, 61, '%2', 'script')")
            .arg(blank, hidden));
    auto editor = open(61);
    // Tab 2 holds the files grid EditGrid1.
    showTab(editor.get(), 2);
    const int blankRow = rowOf(editor->EditGrid1, 0, "90");
    ASSERT_GT(blankRow, 0);
    // Model rows count from the first data line while grid rows count from the header, hence
    // blankRow - 1; colour 0 means the file was found.
    EXPECT_EQ(editor->EditGrid1->model()->cellColor(blankRow - 1, 1), 0) << "shown as missing";
    editor->openFile(blankRow);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first(), QUrl::fromLocalFile(blank));
    m_prompter.clear();
    // Declines the question, so the script is not opened; only the prompt's wording is checked.
    m_prompter.answer(false);
    editor->openFile(rowOf(editor->EditGrid1, 0, "91"));
    ASSERT_EQ(m_prompter.texts().size(), 1);
    EXPECT_TRUE(m_prompter.texts().first().startsWith(".hidden.py is a program"))
        << m_prompter.texts().first().toStdString();
    // Leaves an opener that opens nothing, so the reference to the local list does not outlive the
    // test.
    DocumentEditor::fileOpener() = [](const QUrl &) { return false; };
}

// Given up after an early save: a mailing that names the new document by now keeps it, as it
// would keep it from a delete.
TEST_F(DocumentEditorWindow, AGivenUpDocumentThatAMailingNamesStays)
{
    run("INSERT INTO Document (PKey, DocumentName, Status, UserRecord) VALUES (67, 'Flyer', 1, -5);"
        "INSERT INTO Marketing (PKey, PersonKey, DocumentKey, UserRecord) VALUES (95, 21, 67, 1)");
    // discardEarly returns false and keeps the row while a Marketing row names the document, and
    // returns true once it has deleted the row.
    auto kept = EditorRecord::discardEarly(QStringLiteral("Document"), 67);
    ASSERT_TRUE(kept.ok()) << kept.error().toStdString();
    EXPECT_FALSE(*kept);
    EXPECT_EQ(scalar("select count(*) from Document where PKey=67").toInt(), 1);
    run("DELETE FROM Marketing WHERE PKey=95");
    auto gone = EditorRecord::discardEarly(QStringLiteral("Document"), 67);
    ASSERT_TRUE(gone.ok());
    EXPECT_TRUE(*gone);
    EXPECT_EQ(scalar("select count(*) from Document where PKey=67").toInt(), 0);
}

TEST_F(DocumentEditorWindow, ShowsEveryTab)
{
    auto editor = open(61);
    EXPECT_EQ(editor->windowTitle(), "Quote for gypsum boards - Document");
    EXPECT_EQ(editor->txtCompanyFrom->text(), "Brick & Co Supplies");
    EXPECT_EQ(editor->txtPersonFrom->text(), "Tom J. Walker");
    EXPECT_EQ(editor->txtTask->text(), "Plastering");
    EXPECT_EQ(editor->txtProject->text(), "Acme HQ:Office Renovation");
    EXPECT_FALSE(editor->cmdEmail->isVisible()); // no sending window yet
    test::savePng(editor.get(), "documenteditor-general");
    // Tab 0 is shown on opening and already saved above, so names[0] goes unused by the loop that
    // starts at 1.
    const char *names[] = {"",
                           "documenteditor-notes",
                           "documenteditor-files",
                           "documenteditor-assign",
                           "documenteditor-material",
                           "documenteditor-money",
                           "documenteditor-children",
                           "documenteditor-history"};
    for (int tab = 1; tab < editor->TabStrip1->count(); ++tab) {
        showTab(editor.get(), tab);
        test::savePng(editor.get(), names[tab]);
    }
    // Grid row 1 is the letter written in SetUp; the moved-away path is model row 1, and only it
    // gets colour 0x0000FF.
    EXPECT_EQ(editor->EditGrid1->TextMatrix(1, 1), m_letter);
    EXPECT_EQ(editor->EditGrid1->model()->cellColor(1, 1), 0x0000FF); // the missing file
    EXPECT_EQ(editor->EditGrid2->TextMatrix(1, 1), "Anna Berg");
    EXPECT_EQ(editor->Combo1->currentText(), "From Brick & Co Supplies Tom J. Walker");
    EXPECT_EQ(editor->EditGrid3->TextMatrix(1, 2), "Gypsum board");
    EXPECT_EQ(editor->EditGrid3->TextMatrix(1, 4), "60");
    // moneyOperations offers only parties that are set, and all four are offered for document 61.
    EXPECT_EQ(editor->Combo2->count(), 4);
    EXPECT_EQ(editor->EditGrid4->TextMatrix(1, 2), "Operating account");
    EXPECT_EQ(editor->EditGrid5->TextMatrix(1, 1), "Order of boards");
    // Nothing has been edited yet, so OK stays disabled.
    EXPECT_FALSE(editor->OKButton->isEnabled());
    // Only the file that exists is offered as an attachment.
    EXPECT_EQ(editor->attachmentFiles(), QStringList{m_letter});
}

TEST_F(DocumentEditorWindow, FilesOpenOnlyWhenPresentAndProgramsAskFirst)
{
    QList<QUrl> opened;
    DocumentEditor::fileOpener() = [&opened](const QUrl &url) {
        opened << url;
        return true;
    };
    // The chooser hands back the script without showing a dialog when a file line is added.
    DocumentEditor::fileChooser() = [this](QWidget *, const QString &) { return m_script; };
    auto editor = open(61);
    showTab(editor.get(), 2);
    // Grid row 2 is the moved-away path: it is reported missing and never reaches the opener.
    editor->openFile(2); // moved away
    EXPECT_TRUE(opened.isEmpty());
    ASSERT_EQ(m_prompter.texts().size(), 1);
    EXPECT_TRUE(m_prompter.texts().first().contains("is missing"));
    editor->openFile(1);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first(), QUrl::fromLocalFile(m_letter));
    // A script is added through the file dialog and asks before it is opened.
    emit editor->EditGrid1->AddClick(1, 3, 0, 0);
    // AddClick on row 3 puts the chosen path on that row.
    EXPECT_EQ(editor->EditGrid1->TextMatrix(3, 1), m_script);
    // A declined question leaves the opener uncalled, and an accepted one opens the script.
    m_prompter.answer(false);
    editor->openFile(3);
    EXPECT_EQ(opened.size(), 1);
    m_prompter.answer(true);
    editor->openFile(3);
    EXPECT_EQ(opened.size(), 2);
    ASSERT_TRUE(editor->save());
    // The added script joins the two stored lines, the moved-away one included.
    EXPECT_EQ(scalar("select count(*) from DocumentFiles where DocumentKey=61").toLongLong(), 3);
    DocumentEditor::fileOpener() = [](const QUrl &) { return false; };
}

TEST_F(DocumentEditorWindow, MaterialAndMoneyAreBookedByTheOperation)
{
    auto editor = open(61);
    // Tab 4 holds the material grid EditGrid3 and its operation combo Combo1.
    showTab(editor.get(), 4);
    // Use in the task: the boards go out of stock for Plastering.
    editor->Combo1->setCurrentIndex(editor->Combo1->findData(3));
    // Switching the type warns that lines already on the document keep their earlier party and
    // sign; row 80's check below shows that.
    emit editor->Combo1->activated(editor->Combo1->currentIndex());
    EXPECT_TRUE(m_prompter.texts().value(0).contains("keep their earlier party and sign"));
    // The navigator answers the material pick with key 31, and the price column 6 is filled from
    // it as 9.5.
    m_navigator.picks = {31};
    emit editor->EditGrid3->AddClick(2, 2, 0, 0);
    EXPECT_EQ(editor->EditGrid3->TextMatrix(2, 6), "9.5");
    // Column 5 takes the quantity as typed, 4; type 3 books it with sign -1, so it is stored as -4
    // on task 12's line.
    editor->EditGrid3->setCellValue(2, 5, 4.0);
    emit editor->EditGrid3->CellChanged(2, 5);
    showTab(editor.get(), 5);
    editor->Combo2->setCurrentIndex(editor->Combo2->findData(4)); // to Anna Berg
    emit editor->Combo2->activated(editor->Combo2->currentIndex());
    m_navigator.picks = {52};
    emit editor->EditGrid4->AddClick(2, 2, 0, 0);
    // The amount is stored as typed, -40, since money bookings carry no sign; type 4 puts person
    // 21 on the line with company 0 and task 12.
    editor->EditGrid4->setCellValue(2, 5, -40.0);
    emit editor->EditGrid4->CellChanged(2, 5);
    ASSERT_TRUE(editor->save()) << m_prompter.texts().join('\n').toStdString();

    const auto boards =
        rows("select EstQuantity, Company, TaskKey from MaterialAction where PKey=80");
    ASSERT_EQ(boards.size(), 1);
    // Not changed by the user: still the receipt from Brick & Co it was booked as.
    EXPECT_DOUBLE_EQ(boards[0][0].toDouble(), 60);
    EXPECT_EQ(boards[0][1].toLongLong(), 42);
    EXPECT_EQ(boards[0][2].toLongLong(), 0);
    const auto cement = rows("select Quantity, Price, TaskKey from MaterialAction where "
                             "DocumentKey=61 and MaterialKey=31");
    ASSERT_EQ(cement.size(), 1);
    EXPECT_DOUBLE_EQ(cement[0][0].toDouble(), -4);
    EXPECT_DOUBLE_EQ(cement[0][1].toDouble(), 9.5);
    const auto paid = rows("select Amount, Person, Company, TaskKey from MonAccountAction where "
                           "DocumentKey=61 and AccountKey=52");
    ASSERT_EQ(paid.size(), 1);
    EXPECT_DOUBLE_EQ(paid[0][0].toDouble(), -40);
    EXPECT_EQ(paid[0][1].toLongLong(), 21);
    EXPECT_EQ(paid[0][2].toLongLong(), 0);
    EXPECT_EQ(paid[0][3].toLongLong(), 12);
    EXPECT_EQ(scalar("select TypeMatOp from Document where PKey=61").toLongLong(), 3);

    // Changing only the type rewrites no row.
    run("UPDATE MaterialAction SET TimeRecord = 45000;");
    // Every stamp was set to 45000 just before, so any row the next save rewrites would show a
    // different TimeRecord.
    editor = open(61);
    showTab(editor.get(), 4);
    EXPECT_EQ(editor->EditGrid3->TextMatrix(1, 4), "60"); // shown as the quantity used
    // Only the document's TypeMatOp changes to 1, and no line is rewritten.
    editor->Combo1->setCurrentIndex(editor->Combo1->findData(1));
    emit editor->Combo1->activated(editor->Combo1->currentIndex());
    ASSERT_TRUE(editor->save());
    EXPECT_EQ(scalar("select TypeMatOp from Document where PKey=61").toLongLong(), 1);
    EXPECT_EQ(scalar("select count(*) from MaterialAction where TimeRecord <> 45000").toLongLong(),
              0);
}

TEST_F(DocumentEditorWindow, NamesAreCheckedAndANewDocumentKeepsItsTask)
{
    // The task editor's Documents tab asks for a new document of its task and project.
    TaskEditor task;
    // Task 12's Documents tab is tab 6; a double click on its last grid row asks the navigator for
    // a new document rather than opening one.
    task.pbTekKey = 12;
    ASSERT_TRUE(task.load());
    task.show();
    task.TabStrip1->setCurrentIndex(6);
    QApplication::processEvents();
    task.EditGrid3->setRow(task.EditGrid3->Rows() - 1);
    emit task.EditGrid3->DblClick();
    ASSERT_EQ(m_navigator.editors.size(), 1);
    const EditorRequest request = m_navigator.editors.first();
    // Key 0 marks a new document, and the request carries the task and project the editor is
    // seeded with.
    EXPECT_EQ(request.key, 0);

    auto editor = std::make_unique<DocumentEditor>();
    editor->pbTask = request.task;
    editor->pbProject = request.project;
    ASSERT_TRUE(editor->load());
    EXPECT_EQ(editor->txtTask->text(), "Plastering");
    EXPECT_EQ(editor->txtProject->text(), "Acme HQ:Office Renovation");
    EXPECT_FALSE(editor->save());
    EXPECT_EQ(m_prompter.texts().value(0), "Document Name is empty!");
    QTest::keyClicks(editor->txtDocumentName, "site inspection REPORT");
    // The typed name is refused as one already in use, so save fails again with the second
    // message.
    EXPECT_FALSE(editor->save());
    EXPECT_EQ(m_prompter.texts().value(1), "You have this Documant Name already. Use another name");
    editor->txtDocumentName->setText("Site inspection report 2");
    // A distinct name lets the new document save with the task 12 and project 2 it was given and
    // Status 1.
    ASSERT_TRUE(editor->save());
    const auto row = rows("select TaskKey, ProjectKey, DateRepl, Status from Document where PKey=" +
                          QString::number(editor->pbTekKey));
    ASSERT_EQ(row.size(), 1);
    EXPECT_EQ(row[0][0].toLongLong(), 12);
    EXPECT_EQ(row[0][1].toLongLong(), 2);
    EXPECT_TRUE(row[0][2].isNull()); // not replied: the date stays empty
    EXPECT_EQ(row[0][3].toLongLong(), 1);

    // A stored document may take a name another one has.
    auto stored = open(63);
    // The duplicate check does not stop a stored document from taking document 61's name, and
    // saving it leaves DateRepl empty.
    stored->txtDocumentName->setText("Quote for gypsum boards");
    emit stored->txtDocumentName->textEdited("Quote for gypsum boards");
    ASSERT_TRUE(stored->save());
    EXPECT_EQ(scalar("select DateRepl from Document where PKey=63").isNull(), true);
}

TEST_F(DocumentEditorWindow, WithoutTheEditRightNothingIsSaved)
{
    // With the right cleared, fields turn read-only, buttons and grid cells lock, and save refuses
    // without writing.
    Session::current().rights.set(Right::DocumentEdit, 0);
    auto editor = open(61);
    EXPECT_TRUE(editor->txtDocumentName->isReadOnly());
    EXPECT_FALSE(editor->cmdCompanyTo->isEnabled());
    showTab(editor.get(), 4);
    EXPECT_TRUE(editor->EditGrid3->CellLocked());
    EXPECT_FALSE(editor->save());
    EXPECT_EQ(scalar("select DocumentName from Document where PKey=61").toString(),
              "Quote for gypsum boards");
}
