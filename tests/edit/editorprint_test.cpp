// The editors' Print: record reports of what the screen shows and grid reports of the tabs.
#include "edit/editgrid.h"
#include "edit/personeditor.h"
#include "edit/projecteditor.h"
#include "edit/taskeditor.h"
#include "editorfixture.h"
#include "report/previewwindow.h"
#include "report/recordvalues.h"
#include "tests/report/pagefiles.h"
#include "tests/support/testsupport.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

using namespace velmora;

namespace {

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
    test::pdfPng(pdf, test::testOutput(name));
    EXPECT_TRUE(test::pdfInfo(pdf).contains(QStringLiteral("595 x 842 pts (A4)")))
        << test::pdfInfo(pdf).toStdString();
    return test::pdfText(pdf);
}

template <class Editor> std::unique_ptr<Editor> openEditor(long key)
{
    auto editor = std::make_unique<Editor>();
    editor->pbTekKey = key;
    EXPECT_TRUE(editor->load());
    editor->show();
    QApplication::processEvents();
    return editor;
}

class EditorPrint : public test::EditorFixture
{};

} // namespace

TEST_F(EditorPrint, TheTaskReportPrintsUnsavedValuesAndTheWholeNote)
{
    auto editor = openEditor<TaskEditor>(12);
    // The screen's labels are the report's captions.
    bool finishLabel = false;
    for (const QLabel *l : editor->findChildren<QLabel *>())
        finishLabel |= l->text() == QStringLiteral("Finish");
    EXPECT_TRUE(finishLabel);

    editor->txtTaskName->setFocus();
    editor->txtTaskName->selectAll();
    QTest::keyClicks(editor->txtTaskName, QStringLiteral("Plastering, second coat"));
    editor->txtComments->setPlainText(
        QStringLiteral("Two coats on the new partitions.\nSand between coats.\nRooms 2.01 to "
                       "2.04 first, then the corridor, then the stairs and the landing."));
    ASSERT_TRUE(editor->hasUnsavedChanges());

    editor->cmdPrint->click();
    auto *preview = editor->findChild<PreviewWindow *>();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->pages().count(), 1);
    EXPECT_EQ(preview->pages().orientation, QPageLayout::Portrait);
    const QStringList texts = textsOf(preview);
    for (const char *want :
         {"Acme HQ:Office Renovation:   Plastering, second coat", "Start Date", "Finish",
          "Duration", "Status", "Percent complete", "Category", "Finishing", "Manager", "Anna Berg",
          "Department", "Estimate cost", "4146.00", "Actual cost", "3242.00", "Notes"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(want))) << want;
    EXPECT_FALSE(texts.contains(QStringLiteral("Page"))); // no page number on a record report
    preview->resize(900, 700);
    test::savePng(preview, QStringLiteral("report-task-preview"));

    const QString text = pdfOf(preview, QStringLiteral("report-task"));
    EXPECT_TRUE(text.contains(QStringLiteral("Plastering, second coat")));
    EXPECT_TRUE(text.contains(QStringLiteral("Sand between coats.")));
    EXPECT_TRUE(text.contains(QStringLiteral("the landing."))) << text.toStdString();

    // Nothing was saved by printing.
    Recordset rs;
    ASSERT_TRUE(OpenRecordset(rs, QStringLiteral("select TskName from Task where PKey=12")).ok());
    EXPECT_EQ(rs.value(0).toString(), QStringLiteral("Plastering"));
    preview->close();
}

// The same report from the database (what velmora-admin prints) as from an untouched editor.
TEST_F(EditorPrint, TheStoredRecordReadsAsTheEditorShowsIt)
{
    for (long key : {10L, 12L}) {
        SCOPED_TRACE(key);
        auto editor = openEditor<TaskEditor>(key);
        const RecordValues screen = editor->printValues();
        const Result<RecordValues> stored = readRecordValues(QStringLiteral("Task"), key);
        ASSERT_TRUE(stored.ok()) << stored.error().toStdString();
        EXPECT_EQ(stored->title, screen.title);
        EXPECT_EQ(stored->closingText, screen.closingText);
        for (auto it = screen.values.begin(); it != screen.values.end(); ++it)
            EXPECT_EQ(stored->values.value(it.key()), it.value()) << it.key().toStdString();
    }
    auto project = openEditor<ProjectEditor>(2);
    const RecordValues screen = project->printValues();
    const Result<RecordValues> stored = readRecordValues(QStringLiteral("Project"), 2);
    ASSERT_TRUE(stored.ok()) << stored.error().toStdString();
    EXPECT_EQ(stored->title, screen.title);
    for (auto it = screen.values.begin(); it != screen.values.end(); ++it)
        EXPECT_EQ(stored->values.value(it.key()), it.value()) << it.key().toStdString();
    EXPECT_FALSE(readRecordValues(QStringLiteral("Task"), 999).ok());
}

TEST_F(EditorPrint, TheJobTabPrintsItsGridWithTotals)
{
    auto editor = openEditor<TaskEditor>(12);
    editor->TabStrip1->setCurrentWidget(editor->EditGrid1);
    QApplication::processEvents();
    PreviewWindow *preview = editor->print();
    ASSERT_NE(preview, nullptr);
    const QStringList texts = textsOf(preview);
    EXPECT_TRUE(texts.contains(QStringLiteral("Tasks for project Plastering")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Anna Berg")));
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
    PreviewWindow *preview = project->print();
    ASSERT_NE(preview, nullptr);
    QStringList texts = textsOf(preview);
    for (const char *want :
         {"Acme HQ:   Office Renovation", "Budget of project", "Client", "Acme Holdings Ltd",
          "Estimate expenses:", "Actual expenses", "Comments"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(want))) << want;
    preview->close();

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
    EXPECT_TRUE(pdf.contains(QStringLiteral("West Yorkshire, LS1 4AB"))) << pdf.toStdString();
    preview->close();
}
