/*
 * Drives the project editor window against the fixture database and checks what it shows and what
 * it stores. It covers rolled-up costs of a project's whole subtree on the General and summary
 * tabs, and renames and moves that rewrite the full names of a branch. It also covers the spin
 * buttons, the question about widening a parent's dates, giving up a new project, and a window
 * without the edit right. The fixture's navigator answers pick requests from its queued keys, and
 * its prompter records every message and returns the queued answer, so tests set both before the
 * call that asks. Several tests open a task editor modally from the Tasks tab through
 * inTaskEditorFromTab and check how its date changes reach the open project window and that
 * window's later save.
 */
#include "edit/editgrid.h"
#include "edit/projecteditor.h"
#include "edit/spinbuttons.h"
#include "edit/taskeditor.h"
#include "edit/taskschedule.h"
#include "editorfixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace velmora;

namespace {

class ProjectEditorWindow : public test::EditorFixture
{
protected:
    // Opens the editor for a stored project, or for a new one when the key is 0, through the
    // fixture's openEditor.
    std::unique_ptr<ProjectEditor> open(long key) { return openEditor<ProjectEditor>(key); }
    // Reads the stored colon-joined full name straight from the table, so the checks see what a
    // save wrote rather than what the window shows.
    QString fullName(long key)
    {
        return scalar("select PrFullname from Project where PKey=" + QString::number(key))
            .toString();
    }
};

} // namespace

TEST_F(ProjectEditorWindow, ShowsTheWholeSubtreeOnEveryTab)
{
    auto editor = open(1);
    EXPECT_EQ(editor->windowTitle(), "Acme HQ - Project");
    EXPECT_FALSE(editor->chkParent->isChecked());
    EXPECT_FALSE(editor->cmdParent->isEnabled());
    EXPECT_EQ(editor->txtClient->text(), "Acme Holdings Ltd");
    EXPECT_EQ(editor->txtManager->text(), "Lena Ortiz");
    EXPECT_EQ(editor->txtEstimateCost->text(), "250,000.00");
    EXPECT_EQ(editor->txtDuration->text(), "242");
    // Every task of the tree: staff 4468, material 1138 and payments 4320 estimated; 2172,
    // 839.50 and 3875.50 spent.
    EXPECT_EQ(editor->txtEstExp->text(), "9926.00");
    EXPECT_EQ(editor->txtActExp->text(), "6887.00");
    test::savePng(editor.get(), "projecteditor-general");

    // Holds one screenshot name per tab index. An empty name skips that tab in the loop, because
    // project 1 has no tasks or documents of its own; those two tabs are captured from project 2
    // further down.
    const char *names[] = {"",
                           "projecteditor-subprojects",
                           "",
                           "",
                           "projecteditor-jobstaff",
                           "projecteditor-material",
                           "projecteditor-companypayments",
                           "projecteditor-personpayments"};
    // Starting at 1 keeps the general tab, already saved above, out of the loop.
    for (int tab = 1; tab < editor->TabStrip1->count(); ++tab) {
        editor->TabStrip1->setCurrentIndex(tab);
        // Processing events lets the newly shown tab fill its grid before the screenshot is taken.
        QApplication::processEvents();
        if (*names[tab]) test::savePng(editor.get(), names[tab]);
    }
    // The subproject row carries its whole branch (Office Renovation with Electrics).
    EXPECT_EQ(editor->EditGrid1->TextMatrix(1, 1), "Office Renovation");
    // Columns 9 and 10 carry the branch's estimate and actual totals. They equal the top project's
    // totals because the only other subproject adds nothing, as its 0.00 below shows.
    EXPECT_EQ(editor->EditGrid1->TextMatrix(1, 9), "9926.00");
    EXPECT_EQ(editor->EditGrid1->TextMatrix(1, 10), "6887.00");
    EXPECT_EQ(editor->EditGrid1->TextMatrix(2, 1), "Reception");
    EXPECT_EQ(editor->EditGrid1->TextMatrix(2, 9), "0.00");
    EXPECT_EQ(editor->EditGrid2->Rows(), 2); // Acme HQ has no tasks of its own: the empty row
    EXPECT_EQ(editor->EditGrid4->TextMatrix(1, 1), "Anna Berg");
    EXPECT_EQ(editor->EditGrid4->TextMatrix(3, 1), "Tom J. Walker");
    EXPECT_EQ(editor->EditGrid4->TextMatrix(3, 3), "42");    // 20 + 22 hours
    EXPECT_EQ(editor->EditGrid4->TextMatrix(3, 5), "35.71"); // (20 x 36.5 + 22 x 35) / 42
    EXPECT_EQ(editor->EditGrid4->actualTotalText(), "2172.00");
    EXPECT_EQ(editor->EditGrid5->actualTotalText(), "839.50");
    EXPECT_EQ(editor->EditGrid6->TextMatrix(1, 1), "Brick & Co Supplies");
    EXPECT_EQ(editor->EditGrid7->TextMatrix(1, 1), "Lena Ortiz");
    // Loading and switching tabs count as no change, so OK stays disabled.
    EXPECT_FALSE(editor->OKButton->isEnabled());

    // Tasks and documents are the project's own: Office Renovation has both.
    auto office = open(2);
    office->TabStrip1->setCurrentIndex(2);
    QApplication::processEvents();
    test::savePng(office.get(), "projecteditor-tasks");
    EXPECT_EQ(office->EditGrid2->TextMatrix(1, 1), "Demolition");
    EXPECT_EQ(office->EditGrid2->TextMatrix(2, 1), "Plastering");
    // Column 9 is the task's estimate; 4146.00 is the same figure the task editor test builds up
    // for this task.
    EXPECT_EQ(office->EditGrid2->TextMatrix(2, 9), "4146.00");
    office->TabStrip1->setCurrentIndex(3);
    QApplication::processEvents();
    test::savePng(office.get(), "projecteditor-documents");
    EXPECT_EQ(office->EditGrid3->TextMatrix(2, 1), "Site inspection report");
}

TEST_F(ProjectEditorWindow, RenamingAndMovingCarryTheBranchAlong)
{
    auto editor = open(2);
    // Project 2 sits under project 1, so the parent box is ticked and shows the parent's full
    // name.
    EXPECT_TRUE(editor->chkParent->isChecked());
    EXPECT_EQ(editor->txtParent->text(), "Acme HQ");
    // Its own subproject is refused as its parent.
    m_navigator.picks = {3};
    editor->pickParent();
    EXPECT_EQ(m_prompter.texts().value(0),
              "A project cannot be a subproject of itself or of one of its own subprojects.");
    EXPECT_EQ(editor->txtParent->text(), "Acme HQ");

    // Selecting all before typing makes the keystrokes replace the name rather than append to it.
    editor->txtProjectName->setFocus();
    editor->txtProjectName->selectAll();
    QTest::keyClicks(editor->txtProjectName, "Office Refit");
    ASSERT_TRUE(editor->save());
    EXPECT_EQ(fullName(2), "Acme HQ:Office Refit");
    // The save also rewrites the child's full name: project 3 keeps its own last part and takes
    // the new prefix.
    EXPECT_EQ(fullName(3), "Acme HQ:Office Refit:Electrics");

    // "Parent Project" unticked: the branch moves to the top.
    editor = open(2);
    editor->chkParent->setChecked(false);
    EXPECT_FALSE(editor->cmdParent->isEnabled());
    ASSERT_TRUE(editor->save());
    // An unticked box stores 0 as the parent, and the branch's full names lose the former parent's
    // prefix.
    EXPECT_EQ(scalar("select Parent from Project where PKey=2").toLongLong(), 0);
    EXPECT_EQ(fullName(2), "Office Refit");
    EXPECT_EQ(fullName(3), "Office Refit:Electrics");
}

TEST_F(ProjectEditorWindow, SpinsAndTheParentDateQuestion)
{
    auto editor = open(3); // Electrics, 1 March to 30 April, under Office Renovation (to 31 May)
    // Each click on the cost spinner moves the estimate by 50: up from 20,050 to 20,100, then back
    // down.
    editor->UpDown3->upButton()->click();
    EXPECT_EQ(editor->txtEstimateCost->text(), "20,100.00");
    editor->UpDown3->downButton()->click();
    EXPECT_EQ(editor->txtEstimateCost->text(), "20,050.00");
    editor->UpDown2->upButton()->click();
    EXPECT_EQ(editor->txtPercent->text(), "15");
    editor->txtDuration->setFocus();
    editor->txtDuration->selectAll();
    // Typing a duration recomputes the delivery date from the start, so the later end is in place
    // before the save asks about the parent.
    QTest::keyClicks(editor->txtDuration, "100"); // to 9 June: beyond its parent's end
    EXPECT_EQ(editor->dtDeliveryDate->date(), QDate(2024, 6, 9));
    // The queued Yes answers the parent-date question raised inside save.
    m_prompter.answer(true);
    ASSERT_TRUE(editor->save());
    // Exactly one message is shown, and it names the parent by its full name.
    EXPECT_EQ(m_prompter.texts(),
              QStringList{"The parent project Acme HQ:Office Renovation finish earlier then this "
                          "subproject . Do you want to change End Date of the Parent Project?"});
    // Adding 0 reads the date column as its serial day number, comparable with serialAt. The
    // parent's end now equals the subproject's new end.
    EXPECT_DOUBLE_EQ(scalar("select DeliveryDate + 0 from Project where PKey=2").toDouble(),
                     test::serialAt(6, 9));
    // The stored estimate is the value after both clicks, so the spinner writes to the field the
    // save reads.
    EXPECT_DOUBLE_EQ(scalar("select EstimateCost from Project where PKey=3").toDouble(), 20050);
}

TEST_F(ProjectEditorWindow, ANewProjectSavedForItsTabsGoesWhenGivenUp)
{
    auto editor = open(0);
    EXPECT_EQ(editor->windowTitle(), "New - Project");
    // A new project starts with a duration of 5.
    EXPECT_EQ(editor->txtDuration->text(), "5");
    // Tabs other than General need a stored key. Without a name the window shows a message and
    // returns to the first tab.
    editor->TabStrip1->setCurrentIndex(2);
    EXPECT_EQ(m_prompter.texts().value(0), "You should enter Project Name");
    EXPECT_EQ(editor->TabStrip1->currentIndex(), 0);

    QTest::keyClicks(editor->txtProjectName, "Warehouse");
    editor->TabStrip1->setCurrentIndex(2); // Tasks: the project is saved first
    const long key = editor->projectKey();
    // The fixture holds projects 1 to 4, so a key above 4 shows that a new row was written.
    ASSERT_GT(key, 4);
    EXPECT_EQ(fullName(key), "Warehouse");
    // Answering No to the closing question drops the provisionally saved project, so its row is
    // gone after close.
    m_prompter.answer(false); // "Save or don't save?" No
    editor->close();
    EXPECT_EQ(
        scalar("select count(*) from Project where PKey=" + QString::number(key)).toLongLong(), 0);
}

TEST_F(ProjectEditorWindow, WithoutTheEditRightTheWindowOnlyShows)
{
    // Clearing all rights and granting only ProjectShow leaves the window read-only.
    Session::current().rights.clear();
    Session::current().rights.set(Right::ProjectShow, 1);
    auto editor = open(2);
    EXPECT_TRUE(editor->txtProjectName->isReadOnly());
    EXPECT_FALSE(editor->cmdClient->isEnabled());
    EXPECT_FALSE(editor->chkParent->isEnabled());
    EXPECT_FALSE(editor->OKButton->isEnabled());
    // Viewing tabs still works, and the subproject grid fills as usual.
    editor->TabStrip1->setCurrentIndex(1);
    EXPECT_EQ(editor->EditGrid1->TextMatrix(1, 1), "Electrics");
    // Without the edit right, save refuses and hides the window, and the stored full name is
    // untouched.
    EXPECT_FALSE(editor->save());
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(fullName(2), "Acme HQ:Office Renovation");
}

// The task editor opened from the Tasks tab, driven while it runs modally: `edit` changes it,
// then OK. Returns once that window closed.
static void inTaskEditorFromTab(ProjectEditor *project, int row,
                                const std::function<void(TaskEditor *)> &edit)
{
    project->TabStrip1->setCurrentIndex(2);
    QApplication::processEvents();
    project->EditGrid2->setRow(row);
    // The zero-delay timer runs inside the modal loop that the double-click starts, so the lambda
    // finds the task editor as the active modal widget. An ASSERT failure there returns only from
    // the lambda.
    QTimer::singleShot(0, project, [edit] {
        auto *task = qobject_cast<TaskEditor *>(QApplication::activeModalWidget());
        ASSERT_NE(task, nullptr);
        edit(task);
        EXPECT_TRUE(task->save());
    });
    // The double-click on the selected row opens that task's editor modally and returns only after
    // the timer's save has closed it.
    emit project->EditGrid2->DblClick();
}

TEST_F(ProjectEditorWindow, DatesThatAChildWindowWidenedAreTakenBeforeTheOk)
{
    auto editor = open(2); // Office Renovation, 1 March to 31 May
    // This change of the window's own gives the final save something to write besides the date the
    // task widened.
    editor->txtPercent->setText("45");
    // Demolition (row 1) now ends on 14 June at 17:00; Yes widens Office Renovation.
    m_prompter.answer(true);
    inTaskEditorFromTab(editor.get(), 1, [](TaskEditor *task) {
        task->dtDeliveryDate->setDate(QDate(2024, 6, 14));
    });
    // The task's Yes widened the stored project and the open window's date field follows it, so
    // the OK does not undo the widening.
    EXPECT_EQ(editor->dtDeliveryDate->date(), QDate(2024, 6, 14));
    ASSERT_TRUE(editor->save()) << m_prompter.texts().join('\n').toStdString();
    // The time of day came along: the next save of that task has nothing to ask.
    EXPECT_DOUBLE_EQ(scalar("select DeliveryDate + 0 from Project where PKey=2").toDouble(),
                     test::serialAt(6, 14, 17));
    EXPECT_EQ(scalar("select Percent from Project where PKey=2").toLongLong(), 45);
    m_prompter.clear();
    // This check passes the stored project's reader and the real question. An ok result with an
    // empty plan and no message means the task's span lies within the project as stored.
    auto plan = planParentDates(2, test::serialAt(3, 4, 8), test::serialAt(6, 14, 17), " task ",
                                readProjectDates, askParentDateQuestion);
    ASSERT_TRUE(plan.ok());
    EXPECT_TRUE(plan->isEmpty());
    EXPECT_TRUE(m_prompter.texts().isEmpty());
}

TEST_F(ProjectEditorWindow, AWidenedDateTheUserAlsoChangedIsAskedAgainOnOk)
{
    auto editor = open(2);
    // The user moves the end date before the task widens it, so the field holds a date the user
    // typed.
    editor->dtDeliveryDate->setDate(QDate(2024, 6, 1));
    m_prompter.answer(true); // widen from the task
    inTaskEditorFromTab(editor.get(), 1, [](TaskEditor *task) {
        task->dtDeliveryDate->setDate(QDate(2024, 6, 14));
    });
    EXPECT_EQ(editor->dtDeliveryDate->date(), QDate(2024, 6, 1)); // the user's date stays
    // Clearing drops the task save's question. The single Yes queued next answers the one question
    // the OK asks about the later end the saved task left behind.
    m_prompter.clear();
    m_prompter.answer(true);
    ASSERT_TRUE(editor->save()) << m_prompter.texts().join('\n').toStdString();
    ASSERT_EQ(m_prompter.texts().size(), 1);
    EXPECT_TRUE(m_prompter.texts()[0].startsWith("A task or subproject saved from this window "
                                                 "finishes on"));
    // Yes stores the task's later end, not the date the user typed.
    EXPECT_DOUBLE_EQ(scalar("select DeliveryDate + 0 from Project where PKey=2").toDouble(),
                     test::serialAt(6, 14, 17));
}

TEST_F(ProjectEditorWindow, AChangeByAnotherCopyIsStillAConflict)
{
    auto editor = open(2);
    editor->txtPercent->setText("45");
    // Moving the date by 20 days and stamping another user and time makes the stored row look
    // changed outside this window.
    run("UPDATE Project SET DeliveryDate = DeliveryDate + 20, UserRecord = 7,"
        " TimeRecord = 45500.5 WHERE PKey = 2");
    // The task saved in between must not hide that earlier outside change.
    inTaskEditorFromTab(editor.get(), 1, [](TaskEditor *task) { task->txtPercent->setText("90"); });
    EXPECT_FALSE(editor->save());
    EXPECT_TRUE(m_prompter.texts().last().startsWith("Someone else changed or deleted the record"));
    // The refused save stores nothing, so the row keeps its percent of 40 instead of the 45 typed
    // in the window.
    EXPECT_EQ(scalar("select Percent from Project where PKey=2").toLongLong(), 40);
}

TEST_F(ProjectEditorWindow, AWideningSavedInAnotherWindowOfThisProgramIsNoConflict)
{
    auto editor = open(2);
    // A stand-alone task editor, not one opened from the project's Tasks tab, loads task 10 once
    // its key is set.
    TaskEditor task; // Demolition, from the task list
    task.pbTekKey = 10;
    ASSERT_TRUE(task.load());
    task.dtDeliveryDate->setDate(QDate(2024, 6, 14));
    m_prompter.answer(true);
    ASSERT_TRUE(task.save());
    // The project window's save succeeds because a widening saved by another editor of this
    // program is not taken as a conflict. The stored end keeps the task's hour.
    ASSERT_TRUE(editor->save()) << m_prompter.texts().join('\n').toStdString();
    EXPECT_DOUBLE_EQ(scalar("select DeliveryDate + 0 from Project where PKey=2").toDouble(),
                     test::serialAt(6, 14, 17));
}
