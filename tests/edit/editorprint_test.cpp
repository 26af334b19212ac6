// The editors' Print: record reports of what the screen shows and grid reports of the tabs.
#include "edit/accounteditor.h"
#include "edit/companyeditor.h"
#include "edit/documenteditor.h"
#include "edit/editgrid.h"
#include "edit/materialeditor.h"
#include "edit/personeditor.h"
#include "edit/projecteditor.h"
#include "edit/taskeditor.h"
#include "editorfixture.h"
#include "report/previewwindow.h"
#include "report/recordvalues.h"
#include "tests/report/pagefiles.h"
#include "tests/support/testsupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

using namespace velmora;

namespace {

// Flattens the text items of every page into one list, page by page and item by item in stored
// order. Callers test whole items with contains(), so a caption is matched only when it is one
// complete item; joining with '|' is how later tests match part of an item.
QStringList textsOf(const PreviewWindow *preview)
{
    QStringList texts;
    for (const Page &page : preview->pages().pages)
        for (const PageText &t : page.texts)
            texts << t.text;
    return texts;
}

// Saves the report as PDF and returns what pdftotext reads; checks the page is portrait A4.
QString pdfOf(PreviewWindow *preview, const QString &name)
{
    const QString pdf = test::testOutput(name + QStringLiteral(".pdf"));
    const Status st = preview->savePdf(pdf);
    EXPECT_TRUE(st.ok()) << st.error().toStdString();
    // The PNG render is written for looking at by eye; nothing in this function checks it, only
    // the save status, the pdfinfo page size and the returned pdftotext text.
    test::pdfPng(pdf, test::testOutput(name));
    // pdfinfo reports an A4 page as 595 x 842 points when portrait; a landscape page would read
    // 842 x 595 and fail this check.
    EXPECT_TRUE(test::pdfInfo(pdf).contains(QStringLiteral("595 x 842 pts (A4)")))
        << test::pdfInfo(pdf).toStdString();
    return test::pdfText(pdf);
}

// Adds nothing of its own; openEditor, run, rows, scalar, m_navigator and m_prompter all come from
// test::EditorFixture.
class EditorPrint : public test::EditorFixture
{};

} // namespace

// The name is typed and the note set without saving. The test then checks the printed captions and
// values on one portrait page, checks that the PDF text holds the long last line of the note, and
// checks that the table still holds the old name.
TEST_F(EditorPrint, TheTaskReportPrintsUnsavedValuesAndTheWholeNote)
{
    auto editor = openEditor<TaskEditor>(12);
    // The screen's labels are the report's captions.
    bool finishLabel = false;
    // The report expects "Finish" among its captions, and captions are taken from the screen's
    // labels, so a label with exactly that text must exist first.
    for (const QLabel *l : editor->findChildren<QLabel *>())
        finishLabel |= l->text() == QStringLiteral("Finish");
    EXPECT_TRUE(finishLabel);

    // Focus and selectAll come before keyClicks, so the typed text replaces the whole old name
    // instead of being added to it, and the editor sees a user edit.
    editor->txtTaskName->setFocus();
    editor->txtTaskName->selectAll();
    QTest::keyClicks(editor->txtTaskName, QStringLiteral("Plastering, second coat"));
    editor->txtComments->setPlainText(
        QStringLiteral("Two coats on the new partitions.\nSand between coats.\nRooms 2.01 to "
                       "2.04 first, then the corridor, then the stairs and the landing."));
    // Without this guard, a report showing stored values would pass the caption checks without
    // proving that unsaved values are printed.
    ASSERT_TRUE(editor->hasUnsavedChanges());

    editor->cmdPrint->click();
    // cmdPrint returns nothing, so the preview is found as a child of the editor.
    auto *preview = editor->findChild<PreviewWindow *>();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->pages().count(), 1);
    EXPECT_EQ(preview->pages().orientation, QPageLayout::Portrait);
    const QStringList texts = textsOf(preview);
    // The title joins the higher levels of the full name with colons, then three spaces and the
    // typed task name. The costs print with two decimals, as in "4146.00".
    for (const char *want :
         {"Acme HQ:Office Renovation:   Plastering, second coat", "Start Date", "Finish",
          "Duration", "Status", "Percent complete", "Category", "Finishing", "Manager", "Anna Berg",
          "Department", "Estimate cost", "4146.00", "Actual cost", "3242.00", "Notes"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(want))) << want;
    // This is an exact match on a whole item, so only an item that reads "Page" alone would fail
    // it.
    EXPECT_FALSE(texts.contains(QStringLiteral("Page"))); // no page number on a record report
    preview->resize(900, 700);
    test::savePng(preview, QStringLiteral("report-task-preview"));

    // The note's last sentence is checked at its end, "the landing.", to show that the long line
    // was laid out whole in the PDF.
    const QString text = pdfOf(preview, QStringLiteral("report-task"));
    EXPECT_TRUE(text.contains(QStringLiteral("Plastering, second coat")));
    EXPECT_TRUE(text.contains(QStringLiteral("Sand between coats.")));
    EXPECT_TRUE(text.contains(QStringLiteral("the landing."))) << text.toStdString();

    // Nothing was saved by printing.
    Recordset rs;
    ASSERT_TRUE(OpenRecordset(rs, QStringLiteral("select TskName from Task where PKey=12")).ok());
    // "Plastering" is the name before typing, so the key clicks above did not reach the table.
    EXPECT_EQ(rs.value(0).toString(), QStringLiteral("Plastering"));
    preview->close();
}

// The same report from the database (what velmora-admin prints) as from an untouched editor.
TEST_F(EditorPrint, TheStoredRecordReadsAsTheEditorShowsIt)
{
    // For tasks 10 and 12, each key in the screen's values must have an equal value in the record
    // read from the table. Keys that only the stored record has are not compared.
    for (long key : {10L, 12L}) {
        SCOPED_TRACE(key);
        auto editor = openEditor<TaskEditor>(key);
        // printValues collects what the editor would print. readRecordValues builds the same
        // structure from the stored row, given the table name and key.
        const RecordValues screen = editor->printValues();
        const Result<RecordValues> stored = readRecordValues(QStringLiteral("Task"), key);
        ASSERT_TRUE(stored.ok()) << stored.error().toStdString();
        EXPECT_EQ(stored->title, screen.title);
        EXPECT_EQ(stored->closingText, screen.closingText);
        for (auto it = screen.values.begin(); it != screen.values.end(); ++it)
            EXPECT_EQ(stored->values.value(it.key()), it.value()) << it.key().toStdString();
    }
    // For the project only the title and values are compared; closingText is not checked here.
    auto project = openEditor<ProjectEditor>(2);
    const RecordValues screen = project->printValues();
    const Result<RecordValues> stored = readRecordValues(QStringLiteral("Project"), 2);
    ASSERT_TRUE(stored.ok()) << stored.error().toStdString();
    EXPECT_EQ(stored->title, screen.title);
    for (auto it = screen.values.begin(); it != screen.values.end(); ++it)
        EXPECT_EQ(stored->values.value(it.key()), it.value()) << it.key().toStdString();
    // Task 999 has no row, so the read must report failure rather than return empty values.
    EXPECT_FALSE(readRecordValues(QStringLiteral("Task"), 999).ok());
}

TEST_F(EditorPrint, TheJobTabPrintsItsGridWithTotals)
{
    auto editor = openEditor<TaskEditor>(12);
    // Making the grid the current tab makes print() produce the grid report instead of the record.
    // processEvents lets the tab change be handled before printing.
    editor->TabStrip1->setCurrentWidget(editor->EditGrid1);
    QApplication::processEvents();
    // Unlike clicking cmdPrint, print() hands back the preview directly.
    PreviewWindow *preview = editor->print();
    ASSERT_NE(preview, nullptr);
    const QStringList texts = textsOf(preview);
    EXPECT_TRUE(texts.contains(QStringLiteral("Tasks for project Plastering")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Anna Berg")));
    // Either form of the second person's name is accepted.
    EXPECT_TRUE(texts.contains(QStringLiteral("Tom J. Walker")) ||
                texts.contains(QStringLiteral("Tom Walker")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Total:")));
    // Estimated hours 24 + 16 and actual 16 + 20, summed under their columns.
    EXPECT_TRUE(texts.contains(QStringLiteral("40.00"))) << texts.join(u'|').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("36.00")));
    preview->resize(900, 700);
    test::savePng(preview, QStringLiteral("report-task-job-grid"));
    preview->close();
}

TEST_F(EditorPrint, ProjectAndPersonReports)
{
    auto project = openEditor<ProjectEditor>(2);
    // On its first tab the project editor prints its record report, whose captions are listed
    // below.
    PreviewWindow *preview = project->print();
    ASSERT_NE(preview, nullptr);
    QStringList texts = textsOf(preview);
    for (const char *want :
         {"Acme HQ:   Office Renovation", "Budget of project", "Client", "Acme Holdings Ltd",
          "Estimate expenses:", "Actual expenses", "Comments"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(want))) << want;
    preview->close();

    // The address, phone and email are stored directly for person 21, so the report draws them
    // from the table while the mobile phone comes from the screen.
    run("UPDATE Person SET Street='12 Mill Lane', City='Leeds', State='West Yorkshire', "
        "PostalCode='LS1 4AB', Country='UK', Phone='0113 555', EmailAddress='anna@berg.example' "
        "WHERE PKey=21");
    auto person = openEditor<PersonEditor>(21);
    person->txtMobilePhone->setText(QStringLiteral("07700 900123")); // typed, not saved
    person->cmdPrint->click();
    preview = person->findChild<PreviewWindow *>();
    ASSERT_NE(preview, nullptr);
    texts = textsOf(preview);
    for (const char *want : {"Anna Berg", "Phone:", "0113 555", "Email:", "anna@berg.example",
                             "Mobile phone", "07700 900123", " Address"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(want))) << want;
    const QString pdf = pdfOf(preview, QStringLiteral("report-person"));
    // The state and postal code print on one line joined by ", "; the line is checked in the PDF
    // text, where the line break survives.
    EXPECT_TRUE(pdf.contains(QStringLiteral("West Yorkshire, LS1 4AB"))) << pdf.toStdString();
    preview->close();
}

namespace {

// Types `text` into a box as a user would (so the editor sees an edit it has not saved).
void typeInto(QLineEdit *box, const QString &text)
{
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, text);
}

// Looks for an exact text match among all QLabel descendants of the editor; it returns false when
// there are none.
bool hasLabel(const QWidget *editor, const QString &text)
{
    for (const QLabel *l : editor->findChildren<QLabel *>())
        if (l->text() == text) return true;
    return false;
}

// One row of the table-driven test below. The kind names the editor and also the record form
// passed to recordForm.
struct UnsavedCase
{
    const char *kind;
    // Each opener builds the editor at a key prepared by the SQL at the start of the test.
    std::function<std::unique_ptr<EditorFrame>()> open;
    std::function<void(EditorFrame *)> edit; // the user's unsaved edits
    QStringList want;                        // captions and values the report prints
    // A query that reads one column the edit changed, and the value it held before; after printing
    // the two must still agree.
    QString storedSql;                       // still the stored value afterwards
    QString stored;
};

} // namespace

// Each editor's Print on its first tab prints the screen, unsaved edits included, under the
// captions its own labels show; nothing is saved by printing.
TEST_F(EditorPrint, EveryEditorPrintsItsUnsavedValues)
{
    // Gives the reports stored values to show. Company 41 gets a phone, credit limit and billing
    // address. Material 33 goes into group 1 "Boards" with vendor 42 and a note. Account 51 is
    // tied to company 41 with a bank name and city.
    run("UPDATE Company SET Phone1='0113 000', CreditLimit=5000, BillingAddress1='1 Dock Road',"
        " BillingCity='Hull', BillingState='East Riding', BillingPostalCode='HU1 2AA' WHERE "
        "PKey=41;"
        "INSERT INTO MaterialGroup (GroupID, GroupName, Parent) VALUES (1,'Boards',0);"
        "UPDATE Material SET Categories=1, Vendor=42, Notes='Store flat.' WHERE PKey=33;"
        "UPDATE MonAccount SET CompanyKey=41, BankName='First Bank', BankCity='York' WHERE "
        "PKey=51;");
    const UnsavedCase cases[] = {
        {"Company",
         [] { return openEditor<CompanyEditor>(41); },
         [](EditorFrame *e) {
             // Each open lambda returns the editor type its case names, so the downcast matches
             // the object.
             auto *c = static_cast<CompanyEditor *>(e);
             typeInto(c->txtPhone1, QStringLiteral("0113 496 0000"));
             typeInto(c->txtBillingPostalCode, QStringLiteral("HU1 9ZZ"));
         },
         {"Acme", "Phone:", "0113 496 0000", "Credit Limit", "5000", "Billing Address"},
         QStringLiteral("select Phone1 from Company where PKey=41"),
         QStringLiteral("0113 000")},
        {"Material",
         [] { return openEditor<MaterialEditor>(33); },
         [](EditorFrame *e) {
             auto *m = static_cast<MaterialEditor *>(e);
             typeInto(m->txtBarCode, QStringLiteral("4006381333931"));
             typeInto(m->txtMUnit, QStringLiteral("board"));
         },
         {"Gypsum board", "Bar code", "4006381333931", "Material Unit", "board", "Category",
          "Boards", "Vendor", "Brick & Co Supplies", "Cost", "7.80", "Notes"},
         QStringLiteral("select MUnit from Material where PKey=33"),
         QStringLiteral("sheet")},
        {"Account",
         [] { return openEditor<AccountEditor>(51); },
         [](EditorFrame *e) {
             auto *a = static_cast<AccountEditor *>(e);
             typeInto(a->txtSwift, QStringLiteral("FBNKGB2L"));
             typeInto(a->txtBankName, QStringLiteral("First Bank of York"));
         },
         {"Operating account", "SWIFT", "FBNKGB2L", "Bank name:", "First Bank of York", "Company",
          "Acme Holdings Ltd", "Currency", "EUR", "Bank  Address"},
         QStringLiteral("select BankName from MonAccount where PKey=51"),
         QStringLiteral("First Bank")},
        {"Document",
         [] { return openEditor<DocumentEditor>(61); },
         [](EditorFrame *e) {
             auto *d = static_cast<DocumentEditor *>(e);
             typeInto(d->txtDocumentName, QStringLiteral("Quote for gypsum boards, revised"));
             // The notes box is a plain-text edit, so it is set directly rather than typed into.
             d->txtNotes->setPlainText(QStringLiteral("Ask for delivery on Monday."));
         },
         {"Quote for gypsum boards, revised", "From Person", "Tom J. Walker", "To Person",
          "Anna Berg", "Date create", "Date reply", "Notes", "Ask for delivery on Monday."},
         QStringLiteral("select DocumentName from Document where PKey=61"),
         QStringLiteral("Quote for gypsum boards")},
    };
    for (const UnsavedCase &c : cases) {
        SCOPED_TRACE(c.kind);
        std::unique_ptr<EditorFrame> editor = c.open();
        c.edit(editor.get());
        // Guards the point of the case: the print must come from a screen with unsaved edits.
        ASSERT_TRUE(editor->hasUnsavedChanges());
        ASSERT_NE(editor->cmdPrint, nullptr);
        editor->cmdPrint->click();
        auto *preview = editor->findChild<PreviewWindow *>();
        ASSERT_NE(preview, nullptr);
        EXPECT_EQ(preview->pages().count(), 1);
        EXPECT_EQ(preview->pages().orientation, QPageLayout::Portrait);
        // Joining with '|' lets a wanted value match inside a longer item, such as the Company's
        // multi-line address block below.
        const QString printed = textsOf(preview).join(u'|');
        for (const QString &want : c.want)
            EXPECT_TRUE(printed.contains(want))
                << want.toStdString() << " in " << printed.toStdString();
        // The captions are the screen's labels.
        for (const RecordRow &row : recordForm(QLatin1String(c.kind))->rows)
            for (const RecordPair &pair : row.pairs) {
                // The ParentCompany caption belongs to a check box, not a QLabel, so hasLabel
                // would not find it.
                if (pair.field == QLatin1String("ParentCompany")) continue; // the check box
                EXPECT_TRUE(hasLabel(editor.get(), pair.caption)) << pair.caption.toStdString();
            }
        if (c.kind == QLatin1String("Company")) {
            // The stored billing city, then on the next line the stored state and the typed,
            // unsaved postcode: the address block mixes both.
            EXPECT_TRUE(printed.contains(QStringLiteral("Hull\nEast Riding, HU1 9ZZ")))
                << printed.toStdString();
            preview->resize(900, 700);
            test::savePng(preview, QStringLiteral("report-company-preview"));
        }
        // scalar returns the first column of the first row, or an empty QVariant when there is
        // none; the stored value must be unchanged by the edit and the print.
        EXPECT_EQ(scalar(c.storedSql).toString(), c.stored);
        preview->close();
    }
}

// A company under a parent prints the parent on a row of its own after the credit limit.
TEST_F(EditorPrint, ACompanyWithAParentPrintsItsParentRow)
{
    // Only company 43 gets a parent; company 41 remains without one.
    run("UPDATE Company SET Parent=41, Fullname='Acme Holdings Ltd:Volt' WHERE PKey=43");
    for (const auto &[key, parent] : {std::pair{43L, true}, {41L, false}}) {
        SCOPED_TRACE(key);
        auto editor = openEditor<CompanyEditor>(key);
        // The tick on screen follows the stored Parent: 43 is ticked, 41 is not.
        ASSERT_EQ(editor->chkParent->isChecked(), parent);
        PreviewWindow *preview = editor->print();
        ASSERT_NE(preview, nullptr);
        const QStringList texts = textsOf(preview);
        EXPECT_TRUE(texts.contains(QStringLiteral("Credit Limit")));
        EXPECT_EQ(texts.contains(QStringLiteral("Parent Company")), parent);
        if (parent) {
            // The printed parent is whatever text txtParent holds.
            EXPECT_TRUE(texts.contains(editor->txtParent->text()));
            // Unticked on the screen, not printed, though still stored.
            preview->close();
            // The unticked box is not saved, so the next print shows that the row follows the
            // screen, not the stored Parent.
            editor->chkParent->setChecked(false);
            preview = editor->print();
            EXPECT_FALSE(textsOf(preview).contains(QStringLiteral("Parent Company")));
        }
        preview->close();
    }
}

// The other tabs of the material, account and document editors print their grids; the
// person and company editors print their record on every tab.
TEST_F(EditorPrint, TabsPrintTheirGridsWithTitlesAndTotals)
{
    auto material = openEditor<MaterialEditor>(33);
    material->TabStrip1->setCurrentWidget(material->EditGrid2);
    QApplication::processEvents();
    PreviewWindow *preview = material->print();
    QStringList texts = textsOf(preview);
    // The title is matched exactly as the report builds it, with its two spaces.
    EXPECT_TRUE(texts.contains(QStringLiteral("Using  material Gypsum board in tasks.")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Total:")));
    // Estimated 60 sheets and used 45, summed under their columns.
    EXPECT_TRUE(texts.contains(QStringLiteral("60.00"))) << texts.join(u'|').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("45.00")));
    preview->close();
    // The receipts grid has its own title, naming the material.
    material->TabStrip1->setCurrentWidget(material->EditGrid1);
    QApplication::processEvents();
    preview = material->print();
    EXPECT_TRUE(textsOf(preview).contains(
        QStringLiteral("Receiving and shipping of the material Gypsum board")));
    preview->close();

    auto account = openEditor<AccountEditor>(51);
    account->TabStrip1->setCurrentWidget(account->EditGrid1);
    QApplication::processEvents();
    preview = account->print();
    texts = textsOf(preview);
    EXPECT_TRUE(texts.contains(QStringLiteral("Company transactions from the account Operating "
                                              "account")));
    // Either the full company name or the short one is accepted.
    EXPECT_TRUE(texts.contains(QStringLiteral("Volt Electrics")) ||
                texts.contains(QStringLiteral("Volt")))
        << texts.join(u'|').toStdString();
    // The account's grid prints no totals row, unlike the task and material grids.
    EXPECT_FALSE(texts.contains(QStringLiteral("Total:")));
    preview->close();

    auto document = openEditor<DocumentEditor>(61);
    document->TabStrip1->setCurrentIndex(4); // Material order
    QApplication::processEvents();
    preview = document->print();
    texts = textsOf(preview);
    const QString joined = texts.join(u'|');
    EXPECT_TRUE(texts.contains(QStringLiteral("Quote for gypsum boards")));
    // Grid report header lines begin with a space and read " From person - name". The next checks
    // require the "To person" line and no header line with an empty label.
    EXPECT_TRUE(joined.contains(QStringLiteral(" From person - Tom J. Walker")))
        << joined.toStdString();
    EXPECT_TRUE(joined.contains(QStringLiteral(" To person - Anna Berg")));
    EXPECT_FALSE(joined.contains(QStringLiteral(" From - ")));
    preview->close();
    // The notes tab is not a grid, so the record report with its "From Person" caption is printed.
    document->TabStrip1->setCurrentWidget(document->txtNotes);
    QApplication::processEvents();
    preview = document->print();
    EXPECT_TRUE(textsOf(preview).contains(QStringLiteral("From Person")));
    preview->close();

    auto company = openEditor<CompanyEditor>(41);
    // Even on a grid tab the company editor prints its record, shown by the "Credit Limit"
    // caption.
    company->TabStrip1->setCurrentWidget(company->EditGrid4);
    QApplication::processEvents();
    preview = company->print();
    EXPECT_TRUE(textsOf(preview).contains(QStringLiteral("Credit Limit")));
    preview->close();
}
