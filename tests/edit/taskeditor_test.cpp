/*
 * Drives the task editor window against the fixture database. It checks what each tab shows, and
 * how OK schedules the task after its predecessors and asks about the project's dates. It also
 * checks how a new task is pre-saved for its tabs and dropped when given up, how a failed save
 * keeps the input, and how rights shape the window. The fixture's navigator hands out picked keys
 * and records the editors it was asked to open, and its prompter records messages and returns
 * queued answers. Modal child windows are driven from a zero-delay timer queued before the click
 * that opens them. One test hosts the editor modelessly in an MDI area through the placement
 * callback of TaskEditor::open.
 */
#include "edit/actualworkdialog.h"
#include "edit/editgrid.h"
#include "edit/editgridmodel.h"
#include "edit/taskeditor.h"
#include "editorfixture.h"
#include "shell/navigator.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

using namespace velmora;

namespace {

class TaskEditorWindow : public test::EditorFixture
{
protected:
    std::unique_ptr<TaskEditor> open(long key, long project = 0)
    {
        // The callback sets pbProject on the window, so a new task opened with key 0 shows that
        // project.
        return openEditor<TaskEditor>(key, [project](TaskEditor *e) { e->pbProject = project; });
    }
    static void typeInto(QLineEdit *box, const QString &text)
    {
        // Selecting all first makes the typed text replace the box's content.
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, text);
    }
};

} // namespace

TEST_F(TaskEditorWindow, ShowsTheTaskOnEveryTab)
{
    auto editor = open(12);
    EXPECT_EQ(editor->windowTitle(), "Plastering - Task");
    EXPECT_EQ(editor->txtProject->text(), "Acme HQ:Office Renovation");
    EXPECT_EQ(editor->txtManager->text(), "Anna Berg");
    EXPECT_EQ(editor->txtStartTime->text(), "08:00");
    EXPECT_EQ(editor->txtDeliveryTime->text(), "16:30");
    EXPECT_EQ(editor->txtDuration->text(), "6"); // 6 days 8.5 hours, rounded
    EXPECT_EQ(editor->cmbCategory->currentText(), "  -Finishing");
    // Estimated: staff 24 h x 42 + 16 h x 35, boards 60 x 7.8 and cement 20 x 9.5, paid 1500 +
    // 300 + 120. Actual: 16 h x 42 + 20 h x 36.5, 45 boards at 8.1, paid 1380 + 95.5.
    EXPECT_EQ(editor->txtEstimateCost->text(), "4146.00");
    // The actual subtotals are staff 672 + 730 = 1402, boards 364.5 and money 1475.5, which
    // together make 3242.
    EXPECT_EQ(editor->txtActualCost->text(), "3242.00");
    EXPECT_FALSE(editor->OKButton->isEnabled());
    test::savePng(editor.get(), "taskeditor-general");

    // Holds one screenshot name per tab index; tab 0 was already saved above as the general view.
    const char *names[] = {"",
                           "taskeditor-predecessors",
                           "taskeditor-job",
                           "taskeditor-materials",
                           "taskeditor-companymoney",
                           "taskeditor-personpayments",
                           "taskeditor-documents",
                           "taskeditor-notes"};
    for (int tab = 1; tab < editor->TabStrip1->count(); ++tab) {
        editor->TabStrip1->setCurrentIndex(tab);
        QApplication::processEvents();
        test::savePng(editor.get(), names[tab]);
    }
    EXPECT_EQ(editor->DataGridPred->TextMatrix(1, 2), "Electrical wiring");
    EXPECT_EQ(editor->DataGridPred->TextMatrix(1, 3), "Finish to start");
    // Column 8 shows the predecessor's end date and time as text.
    EXPECT_EQ(editor->DataGridPred->TextMatrix(1, 8), "18-Mar-2024 17:00");
    EXPECT_EQ(editor->EditGrid1->TextMatrix(1, 1), "Anna Berg");
    EXPECT_EQ(editor->EditGrid1->TextMatrix(2, 5), "36.50");
    // The job tab's estimate total equals the staff subtotal behind the General tab's figure.
    EXPECT_EQ(editor->EditGrid1->estimateTotalText(), "1568.00");
    EXPECT_EQ(editor->EditGrid2->TextMatrix(1, 1), "Cement 25kg"); // consumption positive
    EXPECT_EQ(editor->EditGrid2->TextMatrix(2, 3), "45");
    EXPECT_EQ(editor->EditGrid4->TextMatrix(1, 8), "Brick & Co Supplies");
    EXPECT_EQ(editor->EditGrid5->TextMatrix(1, 8), "Lena Ortiz");
    EXPECT_EQ(editor->EditGrid3->TextMatrix(1, 1), "Quote for gypsum boards");
    EXPECT_FALSE(editor->OKButton->isEnabled()); // looking changes nothing
}

TEST_F(TaskEditorWindow, OkSchedulesAfterThePredecessorsAndAsksAboutTheProject)
{
    auto editor = open(13, 0); // the reception desk, 3 to 14 June in project Reception
    editor->TabStrip1->setCurrentIndex(1);
    // Demolition first, then a link that would close a circle (plastering follows wiring,
    // which follows demolition: none of them follows the desk, so pick 13 itself).
    m_navigator.picks = {13, 12};
    // Picks are served in order: 13 first, then 12.
    editor->DataGridPred->setRow(1);
    // AddClick on column 2 of row 1 asks the chooser for a task. Picking the task itself is
    // refused as a circular link, and the key cell stays 0.
    emit editor->DataGridPred->AddClick(2, 1, 0, 0);
    EXPECT_EQ(m_prompter.texts().value(0), "You cannot create circular link");
    EXPECT_EQ(ToLong(editor->DataGridPred->TextMatrix(1, 1)), 0);
    emit editor->DataGridPred->AddClick(2, 1, 0, 0);
    ASSERT_EQ(editor->DataGridPred->TextMatrix(1, 1), "12");
    // Column 4 takes the lag as text with a day unit. With it the window counts as changed, and OK
    // is enabled.
    editor->DataGridPred->setTextMatrix(1, 4, "1d");
    EXPECT_TRUE(editor->OKButton->isEnabled());

    // Plastering ends 25 March 16:30: the desk moves to 26 March 16:30 and keeps its 11 days
    // 9 hours; project Reception (1 June to 15 July) is asked about its start.
    m_prompter.clear();
    m_prompter.answer(true);
    // The single Yes answers the project-start question, and no other prompt appears.
    ASSERT_TRUE(editor->save());
    EXPECT_EQ(m_prompter.texts(),
              QStringList{"The parent project Acme HQ:Reception begin later then this task . Do "
                          "you want to change Start Date of the Parent Project?"});
    // pbOk records that the window ended with a successful OK.
    EXPECT_TRUE(editor->pbOk);
    const auto task = rows("select StartDate + 0, DeliveryDate + 0 from Task where PKey=13");
    // The new start is the predecessor's end plus the one-day lag. The span compared next is the
    // task's original end minus its original start.
    EXPECT_NEAR(task[0][0].toDouble(), test::serialAt(3, 26, 16, 30), 1e-6);
    EXPECT_NEAR(task[0][1].toDouble() - task[0][0].toDouble(),
                test::serialAt(6, 14, 17) - test::serialAt(6, 3, 8), 1e-6);
    // Yes moved the project's start to the task's new start.
    EXPECT_NEAR(scalar("select StartDate + 0 from Project where PKey=4").toDouble(),
                test::serialAt(3, 26, 16, 30), 1e-6);
    EXPECT_EQ(scalar("select Lag from Predecessor where TaskKey=13").toString(), "1d");
}

TEST_F(TaskEditorWindow, ANewTaskSavedForItsTabsGoesWhenGivenUp)
{
    // Key 0 with project 2 opens a new task in that project, with the default start time and a
    // one-day duration.
    auto editor = open(0, 2);
    EXPECT_EQ(editor->windowTitle(), "New - Task");
    EXPECT_EQ(editor->txtProject->text(), "Acme HQ:Office Renovation");
    EXPECT_EQ(editor->txtStartTime->text(), "08:00");
    EXPECT_EQ(editor->txtDuration->text(), "1");

    editor->TabStrip1->setCurrentIndex(2); // the Job tab needs a key: without a name, none
    EXPECT_EQ(m_prompter.texts().value(0), "You should enter Task Name");
    EXPECT_EQ(editor->TabStrip1->currentIndex(), 0);

    typeInto(editor->txtTaskName, "Paint walls");
    editor->TabStrip1->setCurrentIndex(2);
    // After the name is entered, the tab switch pre-saved the task. A key above 13, the fixture's
    // highest, shows that a new row was written.
    const long key = editor->taskKey();
    ASSERT_GT(key, 13);
    // The provisional row carries a negative UserRecord.
    EXPECT_LT(scalar("select UserRecord from Task where PKey=" + QString::number(key)).toLongLong(),
              0);
    m_navigator.picks = {22};
    // Picking person 22 for column 1 fills in the name and that person's rate and appends a fresh
    // empty row. The header, the new line and the empty row make 3.
    emit editor->EditGrid1->AddClick(1, 1, 0, 0);
    EXPECT_EQ(editor->EditGrid1->TextMatrix(1, 1), "Tom J. Walker");
    EXPECT_EQ(editor->EditGrid1->TextMatrix(1, 4), "35.00");
    EXPECT_EQ(editor->EditGrid1->Rows(), 3);

    m_prompter.clear();
    m_prompter.answer(false); // "Save or don't save?" No
    // Closing asks once, and No deletes the pre-saved task row and leaves pbOk false.
    editor->close();
    EXPECT_EQ(m_prompter.texts(), QStringList{"Save or don't save?"});
    EXPECT_EQ(scalar("select count(*) from Task where PKey=" + QString::number(key)).toLongLong(),
              0);
    EXPECT_FALSE(editor->pbOk);
}

TEST_F(TaskEditorWindow, AFailedOkKeepsTheWindowAndTheInput)
{
    auto editor = open(12);
    typeInto(editor->txtTaskName, "Plastering and filling");
    // Tab 4 is the company money tab, where a line for account 52 with an amount of -250 is added.
    editor->TabStrip1->setCurrentIndex(4);
    m_navigator.picks = {52};
    const int row = editor->EditGrid4->Rows() - 1;
    emit editor->EditGrid4->AddClick(2, row, 0, 0);
    editor->EditGrid4->setCellValue(row, 4, -250.0);
    // The trigger aborts any insert of a money line, so the save fails partway through its writes.
    run("CREATE TRIGGER refuse AFTER INSERT ON MonAccountAction BEGIN "
        "SELECT RAISE(ABORT, 'the disk is full'); END;");
    const auto before = rows("select * from Task order by PKey");
    ASSERT_FALSE(editor->save());
    ASSERT_FALSE(m_prompter.texts().isEmpty()) << "a failed save says why";
    EXPECT_TRUE(m_prompter.texts().last().contains("the disk is full"));
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->txtTaskName->text(), "Plastering and filling");
    // Nothing of the task's row was stored, even though the failure came from the money lines.
    EXPECT_EQ(rows("select * from Task order by PKey"), before);

    run("DROP TRIGGER refuse;");
    // The same window, with the input it kept, saves once the trigger is gone.
    ASSERT_TRUE(editor->save());
    EXPECT_EQ(scalar("select TskName from Task where PKey=12").toString(),
              "Plastering and filling");
    EXPECT_EQ(scalar("select count(*) from MonAccountAction where TaskKey=12").toLongLong(), 4);
    // The -250 line is an expense and raises the stored estimate by 250.
    EXPECT_DOUBLE_EQ(scalar("select EstimateCost from Task where PKey=12").toDouble(), 4146 + 250);
}

TEST_F(TaskEditorWindow, WithoutTheEditRightTheWindowOnlyShows)
{
    Session::current().rights.clear();
    // With only TaskShow granted, the window opens read-only.
    Session::current().rights.set(Right::TaskShow, 1);
    auto editor = open(12);
    EXPECT_TRUE(editor->txtTaskName->isReadOnly());
    EXPECT_FALSE(editor->cmdProject->isEnabled());
    EXPECT_FALSE(editor->OKButton->isEnabled());
    EXPECT_TRUE(editor->CancelButton->isEnabled());
    editor->TabStrip1->setCurrentIndex(2);
    // The job grid locks its cells as well.
    EXPECT_TRUE(editor->EditGrid1->CellLocked());
    EXPECT_FALSE(editor->save()); // OK closes without saving
    EXPECT_FALSE(editor->pbOk);
    EXPECT_FALSE(editor->isVisible());

    // A new task that cannot be saved has no rows on its tabs, not those of "task 0".
    run("INSERT INTO Document (DocumentName, TaskKey) VALUES ('Loose letter', 0);");
    // Without the right to save, the new task gets no key, and its tabs must not list rows of key
    // 0 such as the loose document just inserted.
    auto fresh = open(0);
    fresh->TabStrip1->setCurrentIndex(6);
    EXPECT_LE(fresh->EditGrid3->Rows(), 2);
    EXPECT_NE(fresh->EditGrid3->TextMatrix(1, 1), "Loose letter");
    // The fixture's four tasks stay four, because no pre-save happened.
    EXPECT_EQ(scalar("select count(*) from Task").toLongLong(), 4);
}

TEST_F(TaskEditorWindow, AModelessEditorInsideTheMainWindowGoesWithItsWindow)
{
    QMdiArea area;
    area.show();
    EditorRequest request;
    request.kind = "Task";
    request.key = 10;
    TaskEditor::open(request, [&area](QDialog *editor) {
        // The placement callback puts the editor into the MDI area. The queued link from finished
        // to close shuts the sub-window after the dialog ends.
        QMdiSubWindow *sub = area.addSubWindow(editor);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        QObject::connect(editor, &QDialog::finished, sub, &QWidget::close, Qt::QueuedConnection);
        sub->show();
    });
    ASSERT_EQ(area.subWindowList().size(), 1);
    // The same task again only brings its editor to the front.
    TaskEditor::open(request, [](QDialog *) { ADD_FAILURE() << "a second editor of one task"; });
    auto *editor = qobject_cast<TaskEditor *>(area.subWindowList().first()->widget());
    ASSERT_TRUE(editor);
    editor->txtTaskName->setText("Demolition of walls");
    editor->txtPercent->setFocus();
    // Typing into the percent box gives the window a keyed change besides the name set directly.
    QTest::keyClicks(editor->txtPercent, "0");
    ASSERT_TRUE(editor->save());
    // The queued close and the deferred delete must both run before the sub-window leaves the
    // area's list.
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(area.subWindowList().isEmpty());
    EXPECT_EQ(scalar("select TskName from Task where PKey=10").toString(), "Demolition of walls");

    // Closing the window's frame with changes asks first; No keeps nothing.
    TaskEditor::open(request, [&area](QDialog *editor) {
        QMdiSubWindow *sub = area.addSubWindow(editor);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        QObject::connect(editor, &QDialog::finished, sub, &QWidget::close, Qt::QueuedConnection);
        sub->show();
    });
    ASSERT_EQ(area.subWindowList().size(), 1);
    editor = qobject_cast<TaskEditor *>(area.subWindowList().first()->widget());
    ASSERT_TRUE(editor);
    // Typing adds a real change, so closing the frame asks first.
    QTest::keyClicks(editor->txtTaskName, "!");
    m_prompter.answer(false);
    // Closing the sub-window's frame rather than the dialog still goes through the editor's save
    // question.
    area.subWindowList().first()->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(area.subWindowList().isEmpty());
    ASSERT_FALSE(m_prompter.texts().isEmpty());
    EXPECT_EQ(m_prompter.texts().last(), "Save or don't save?");
    // No leaves the name saved earlier in place.
    EXPECT_EQ(scalar("select TskName from Task where PKey=10").toString(), "Demolition of walls");
}

TEST_F(TaskEditorWindow, WithoutProjectEditTheProjectIsNotOfferedForWidening)
{
    // With ProjectEdit taken away, the save only tells the user the project stays as it is, so the
    // queued Yes goes unused.
    Session::current().rights.set(Right::ProjectEdit, 0);
    auto editor = open(10); // Demolition, in Office Renovation (1 March to 31 May)
    editor->dtDeliveryDate->setDate(QDate(2024, 6, 14));
    m_prompter.answer(true); // a Yes, were the user asked, could only make the save fail
    ASSERT_TRUE(editor->save()) << m_prompter.texts().join('\n').toStdString();
    EXPECT_EQ(m_prompter.texts(),
              QStringList{"The dates of the parent project Acme HQ:Office Renovation stay as they "
                          "are: you have no right to change projects."});
    // shown() records whether each message was a question, and this one is information only.
    EXPECT_FALSE(m_prompter.shown()[0].question);
    EXPECT_DOUBLE_EQ(scalar("select DeliveryDate + 0 from Task where PKey=10").toDouble(),
                     test::serialAt(6, 14, 17));
    // The task's end moved, but the project keeps its old end.
    EXPECT_DOUBLE_EQ(scalar("select DeliveryDate + 0 from Project where PKey=2").toDouble(),
                     test::serialAt(5, 31));
}

TEST_F(TaskEditorWindow, JobTotalsUseTheExactAverageRate)
{
    auto editor = open(12);
    editor->TabStrip1->setCurrentIndex(2);
    QApplication::processEvents();
    ASSERT_EQ(editor->EditGrid1->TextMatrix(2, 1), "Tom J. Walker");
    // Tom's actual hours become 27 h at 30 and 5 h at 40: 1010 in all, 31.5625 an hour.
    QTimer::singleShot(0, editor.get(), [] {
        auto *dialog = qobject_cast<ActualWorkDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EditGridModel *lines = dialog->grid()->model();
        lines->setCellValue(0, 3, 27.0);
        lines->setCellValue(0, 4, 30.0);
        lines->setCellValue(1, 3, 5.0);
        lines->setCellValue(1, 4, 40.0);
        QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    });
    // ActionClick on column 3 of row 2 opens the actual-work dialog modally. The timer queued
    // before it fills two lines and presses OK.
    emit editor->EditGrid1->ActionClick(3, 2, 0, 0);
    // The row's actual hours become 27 + 5 = 32.
    EXPECT_EQ(editor->EditGrid1->TextMatrix(2, 3), "32");
    EXPECT_EQ(editor->EditGrid1->TextMatrix(2, 5), "31.56"); // shown rounded
    // Anna's 16 h at 42 and Tom's 1010.
    EXPECT_EQ(editor->EditGrid1->actualTotalText(), "1682.00");
    ASSERT_TRUE(editor->save());
    // Reopening reads the stored lines, so the same total shows that the exact amounts were saved.
    auto reopened = open(12);
    reopened->TabStrip1->setCurrentIndex(2);
    QApplication::processEvents();
    EXPECT_EQ(reopened->EditGrid1->actualTotalText(), "1682.00");
}

// The money tabs choose the company or the person of a row through the shared money grid: its
// name, its key, today's date and the account's rate where none was typed.
TEST_F(TaskEditorWindow, MoneyRowsTakeTheirCompanyOrPersonFromTheChooser)
{
    // A stored line of account 52 with task 0 supplies the rate of 1.25 that new rows of that
    // account take.
    run("INSERT INTO MonAccountAction (TaskKey, AccountKey, Company, Person, DateAct, EstAmount,"
        " EstCurrRate, Amount, CurrRate, UserRecord) VALUES (0,52,0,0,46000,0,1.25,0,1.25,1);");
    auto editor = open(12);
    // Each case names the tab, its grid, the party key to pick, the name the grid should show and
    // the kind the chooser must be asked for.
    const struct
    {
        int tab;
        EditGrid *grid;
        long party;
        const char *name;
        const char *asked;
    } cases[] = {{4, editor->EditGrid4, 43, "Volt Electrics", "Company"},
                 {5, editor->EditGrid5, 22, "Tom Walker", "Person"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.asked);
        showTab(editor.get(), c.tab);
        const int row = c.grid->Rows() - 1;
        // The two picks are served in order: account 52 for column 2, then the party for column 8.
        m_navigator.picks = {52, c.party};
        m_navigator.asked.clear();
        emit c.grid->AddClick(2, row, 0, 0); // the account
        emit c.grid->AddClick(8, row, 0, 0); // the party
        EXPECT_EQ(m_navigator.asked, QStringList({"Account", c.asked}));
        EXPECT_EQ(c.grid->TextMatrix(row, 2), "Petty cash");
        EXPECT_EQ(c.grid->TextMatrix(row, 8), c.name);
        // Column 10 holds the party's key next to its name.
        EXPECT_EQ(c.grid->TextMatrix(row, 10), QString::number(c.party));
        // The model has no header row, so grid row r is model row r - 1. The new line got today's
        // date and the account's rate.
        EXPECT_EQ(c.grid->model()->date(row - 1, 1), QDate::currentDate());
        EXPECT_DOUBLE_EQ(c.grid->model()->number(row - 1, 6), 1.25);
        EXPECT_EQ(c.grid->Rows(), row + 2) << "an empty row stays at the end";
        // An amount of -40 gives the line a value, and the final count looks for that value.
        c.grid->setCellValue(row, 4, -40.0);
        m_navigator.editors.clear();
        c.grid->setRow(row);
        c.grid->setCol(2);
        // Double-clicking the account cell asks the navigator to open that account's editor
        // instead of choosing one.
        emit c.grid->DblClick();
        ASSERT_EQ(m_navigator.editors.size(), 1);
        EXPECT_EQ(m_navigator.editors[0].kind, "Account");
        EXPECT_EQ(m_navigator.editors[0].key, 52);
    }
    EXPECT_TRUE(editor->hasUnsavedChanges());
    ASSERT_TRUE(editor->save());
    // Each party lands in its own column with the other column left 0, one line per tab.
    for (const char *party : {"Company=43 and Person=0", "Company=0 and Person=22"})
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from MonAccountAction where TaskKey=12"
                                        " and AccountKey=52 and EstAmount=-40 and ") +
                         QLatin1String(party))
                      .toLongLong(),
                  1)
            << party;
}
