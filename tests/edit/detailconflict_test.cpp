// Every detail grid that an editor writes, with another window saving between its load and its
// OK: a row changed there is never overwritten here, and nothing of this save is written.
#include "edit/accounteditor.h"
#include "edit/companyeditor.h"
#include "edit/documenteditor.h"
#include "edit/materialeditor.h"
#include "edit/personeditor.h"
#include "edit/taskeditor.h"
#include "editorfixture.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using namespace velmora;
using namespace velmora::test;

namespace {

class DetailConflict : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        // Every row below uses this one day, a date serial written with eight decimals so it can
        // be pasted into the SQL.
        const QString day = QString::number(serialAt(3, 20), 'f', 8);
        // Two stored rows at least in every grid, with keys the cases name.
        run(QString("INSERT INTO Predecessor (PKey, TaskKey, PredTask, PredType, Lag, UserRecord)"
                    " VALUES (901, 12, 10, 1, '1d', 1);"
                    "INSERT INTO MonAccountAction (PKey, TaskKey, AccountKey, Company, Person,"
                    " DateAct, EstAmount, EstCurrRate, Amount, CurrRate, UserRecord) VALUES"
                    " (902, 12, 51, 0, 21, %1, -40, 1, -40, 1, 1),"
                    " (903, 11, 51, 0, 23, %1, -70, 1, -70, 1, 1),"
                    " (904, 0, 52, 0, 21, %1, -15, 1, -15, 1, 1);"
                    "INSERT INTO Marketing (PKey, PersonKey, DocumentKey, DateSent, SendType, Notes,"
                    " UserRecord) VALUES (911, 21, 61, %1, 'mail', 'first', 1),"
                    " (912, 21, 62, %1, 'mail', 'second', 1);"
                    "INSERT INTO DocumentAssign (PKey, PersonKey, DocumentKey, DateAssign, DateEnd,"
                    " Resolution, Notes, Status) VALUES (921, 21, 61, %1, %1, '', 'check', 0),"
                    " (922, 21, 62, %1, %1, '', 'sign', 0), (923, 22, 61, %1, %1, '', 'file', 0);"
                    "INSERT INTO MaterialAction (PKey, TaskKey, MaterialKey, Company, DateAct,"
                    " Quantity, Price, UserRecord) VALUES (931, 0, 31, 42, %1, 10, 9, 1),"
                    " (932, 0, 33, 42, %1, 20, 7, 1);"
                    "INSERT INTO DocumentFiles (PKey, DocumentKey, FileLocation, Notes) VALUES"
                    " (941, 61, '/nowhere/a.pdf', 'offer'), (942, 61, '/nowhere/b.pdf', 'plan');"
                    "INSERT INTO Document (PKey, DocumentName, DateCreate, CompanyFrom, CompanyTo,"
                    " TypeMatOp, TypeMonOp, Status, UserRecord) VALUES"
                    " (64, 'Delivery note', %1, 42, 41, 1, 1, 1, 1);"
                    "INSERT INTO MaterialAction (PKey, TaskKey, MaterialKey, Company, DocumentKey,"
                    " DateAct, Quantity, Price, UserRecord) VALUES"
                    " (951, 0, 31, 42, 64, %1, 10, 9, 1), (952, 0, 33, 42, 64, %1, 5, 7, 1);"
                    "INSERT INTO MonAccountAction (PKey, TaskKey, AccountKey, Company, Person,"
                    " DocumentKey, DateAct, EstAmount, EstCurrRate, Amount, CurrRate, UserRecord)"
                    " VALUES (961, 0, 51, 42, 0, 64, %1, 0, 1, 100, 1, 1),"
                    " (962, 0, 52, 42, 0, 64, %1, 0, 1, 50, 1, 1);")
                .arg(day));
    }

    template <class Editor>
    static std::unique_ptr<EditorFrame> editorOn(long key)
    {
        // Returned as the base EditorFrame so that editors of every kind fit one case table.
        return openEditor<Editor>(key);
    }
};

struct Case
{
    const char *name;
    // Makes a fresh editor for each pass.
    std::function<std::unique_ptr<EditorFrame>()> open;
    int tab;
    std::function<EditGrid *(EditorFrame *)> grid;
    // Grid column that holds each row's key, used by rowOf to find rows.
    int keyColumn;
    const char *table;
    long theirs; // the row the other window changes
    const char *theirColumn;
    QVariant theirValue;
    long ours; // the row this window changes
    // Grid column this editor edits; ourColumn is the table column it writes.
    int ourCell;
    QVariant ourValue;
    const char *ourColumn;
};

// Turns a grid member pointer into a plain function over EditorFrame; the cast needs the case's
// open to have made an E.
template <class E, EditGrid *E::*member>
EditGrid *gridOf(EditorFrame *e)
{
    return static_cast<E *>(e)->*member;
}

} // namespace

TEST_F(DetailConflict, EveryWrittenGridKeepsWhatAnotherWindowSaved)
{
    // For example, in "task company money" the other window sets EstAmount of row 1 to -1600,
    // while this editor puts -333 into cell 4 of row 2.
    const Case cases[] = {
        {"task predecessors", [] { return editorOn<TaskEditor>(12); }, 1,
         gridOf<TaskEditor, &TaskEditor::DataGridPred>, 0, "Predecessor", 901, "Lag",
         QStringLiteral("3d"), 2, 4, QStringLiteral("1d"), "Lag"},
        {"task company money", [] { return editorOn<TaskEditor>(12); }, 4,
         gridOf<TaskEditor, &TaskEditor::EditGrid4>, 0, "MonAccountAction", 1, "EstAmount", -1600.0,
         2, 4, -333.0, "EstAmount"},
        {"task person money", [] { return editorOn<TaskEditor>(12); }, 5,
         gridOf<TaskEditor, &TaskEditor::EditGrid5>, 0, "MonAccountAction", 902, "Amount", -45.0, 3,
         5, -99.0, "Amount"},
        {"person payments", [] { return editorOn<PersonEditor>(23); }, 3,
         gridOf<PersonEditor, &PersonEditor::EditGrid3>, 0, "MonAccountAction", 903, "Amount", -75.0,
         3, 5, -96.0, "Amount"},
        {"person assignments", [] { return editorOn<PersonEditor>(21); }, 4,
         gridOf<PersonEditor, &PersonEditor::EditGrid4>, 8, "DocumentAssign", 921, "Notes",
         QStringLiteral("theirs"), 922, 5, QStringLiteral("ours"), "Notes"},
        {"person marketing", [] { return editorOn<PersonEditor>(21); }, 5,
         gridOf<PersonEditor, &PersonEditor::EditGrid5>, 5, "Marketing", 911, "Notes",
         QStringLiteral("theirs"), 912, 4, QStringLiteral("ours"), "Notes"},
        {"company money", [] { return editorOn<CompanyEditor>(43); }, 4,
         gridOf<CompanyEditor, &CompanyEditor::EditGrid4>, 0, "MonAccountAction", 2, "EstAmount",
         -310.0, 4, 4, -2500.0, "EstAmount"},
        {"company material", [] { return editorOn<CompanyEditor>(42); }, 5,
         gridOf<CompanyEditor, &CompanyEditor::EditGrid5>, 0, "MaterialAction", 931, "Quantity",
         11.0, 932, 5, 25.0, "Quantity"},
        {"material receipts", [] { return editorOn<MaterialEditor>(33); }, 2,
         gridOf<MaterialEditor, &MaterialEditor::EditGrid1>, 0, "MaterialAction", 932, "Quantity",
         21.0, 5, 4, 210.0, "Quantity"},
        {"account companies", [] { return editorOn<AccountEditor>(51); }, 1,
         gridOf<AccountEditor, &AccountEditor::EditGrid1>, 0, "MonAccountAction", 1, "Amount",
         -1390.0, 4, 4, -2410.0, "Amount"},
        {"account persons", [] { return editorOn<AccountEditor>(52); }, 2,
         gridOf<AccountEditor, &AccountEditor::EditGrid2>, 0, "MonAccountAction", 904, "Amount",
         -16.0, 3, 4, -97.0, "Amount"},
        {"document files", [] { return editorOn<DocumentEditor>(61); }, 2,
         gridOf<DocumentEditor, &DocumentEditor::EditGrid1>, 0, "DocumentFiles", 941, "Notes",
         QStringLiteral("theirs"), 942, 2, QStringLiteral("ours"), "Notes"},
        {"document assignments", [] { return editorOn<DocumentEditor>(61); }, 3,
         gridOf<DocumentEditor, &DocumentEditor::EditGrid2>, 0, "DocumentAssign", 921, "Notes",
         QStringLiteral("theirs"), 923, 5, QStringLiteral("ours"), "Notes"},
        {"document materials", [] { return editorOn<DocumentEditor>(64); }, 4,
         gridOf<DocumentEditor, &DocumentEditor::EditGrid3>, 0, "MaterialAction", 951, "Quantity",
         12.0, 952, 5, 6.0, "Quantity"},
        {"document money", [] { return editorOn<DocumentEditor>(64); }, 5,
         gridOf<DocumentEditor, &DocumentEditor::EditGrid4>, 0, "MonAccountAction", 961, "Amount",
         110.0, 962, 5, 55.0, "Amount"},
    };
    // Strings get single quotes so they can be pasted into the UPDATE statements; other values go
    // in as their text.
    const auto sqlValue = [](const QVariant &v) {
        return v.typeId() == QMetaType::QString ? QLatin1Char('\'') + v.toString() + QLatin1Char('\'')
                                                : v.toString();
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto stored = [&](long key, const char *column) {
            return scalar(QStringLiteral("select %1 from %2 where PKey=%3")
                              .arg(QLatin1String(column), QLatin1String(c.table))
                              .arg(key));
        };
        // Another row changed there: both changes stay. The same row changed there: a conflict,
        // and nothing of this save is written.
        for (const bool sameRow : {false, true}) {
            SCOPED_TRACE(sameRow ? "same row" : "another row");
            m_prompter.clear();
            // In the same-row pass the other window writes this editor's own row and column, so
            // the two saves collide.
            const long theirs = sameRow ? c.ours : c.theirs;
            const char *theirColumn = sameRow ? c.ourColumn : c.theirColumn;
            // Kept so that the edited row can be put back after each pass.
            const QVariant oursBefore = stored(c.ours, c.ourColumn);
            auto editor = c.open();
            showTab(editor.get(), c.tab);
            EditGrid *grid = c.grid(editor.get());
            // Both rows must be on the grid before the other window writes.
            const int row = rowOf(grid, c.keyColumn, QString::number(c.ours));
            ASSERT_GT(row, 0);
            ASSERT_GT(rowOf(grid, c.keyColumn, QString::number(c.theirs)), 0);

            // This UPDATE stands for the other window's save, run between the editor's load and
            // its save.
            run(QStringLiteral("UPDATE %1 SET %2 = %3 WHERE PKey = %4")
                    .arg(QLatin1String(c.table), QLatin1String(theirColumn), sqlValue(c.theirValue))
                    .arg(theirs));

            // Text cells go in through setTextMatrix and numbers through setCellValue; CellChanged
            // is then emitted so the editor takes the edit in.
            if (c.ourValue.typeId() == QMetaType::QString)
                grid->setTextMatrix(row, c.ourCell, c.ourValue.toString());
            else
                grid->setCellValue(row, c.ourCell, c.ourValue);
            emit grid->CellChanged(row, c.ourCell);
            const bool saved = editor->save();
            const QString shown = m_prompter.texts().join('\n');
            // In both passes the other window's value must still be stored after this save.
            EXPECT_EQ(stored(theirs, theirColumn).toString(), c.theirValue.toString())
                << "the other window's change was overwritten";
            if (sameRow) {
                EXPECT_FALSE(saved);
                EXPECT_TRUE(shown.contains("someone else")) << shown.toStdString();
            } else {
                EXPECT_TRUE(saved) << shown.toStdString();
                EXPECT_EQ(stored(c.ours, c.ourColumn).toString(), c.ourValue.toString());
            }
            // A refused save leaves the editor open with its changes; answering No to the save
            // question lets close go through without writing anything.
            if (!saved) {
                m_prompter.answer(false);
                editor->close();
            }
            // Back to where the next case starts.
            run(QStringLiteral("UPDATE %1 SET %2 = %3 WHERE PKey = %4")
                    .arg(QLatin1String(c.table), QLatin1String(c.ourColumn), sqlValue(oursBefore))
                    .arg(c.ours));
        }
    }
}

// Rows a document made are the document's: no path of another editor deletes them or moves them
// to another party.
TEST_F(DetailConflict, ADocumentsRowsSurviveZeroDeleteAndChooserInEveryGrid)
{
    // Adds a payment of person 23 on task 12 that document 64 made, so the person editor's grid
    // also holds a document row.
    run(QString("INSERT INTO MonAccountAction (PKey, TaskKey, AccountKey, Company, Person,"
                " DocumentKey, DateAct, EstAmount, EstCurrRate, Amount, CurrRate, UserRecord)"
                " VALUES (963, 12, 51, 0, 23, 64, %1, 0, 1, 30, 1, 1)")
            .arg(serialAt(3, 20), 0, 'f', 8));
    struct Protected
    {
        const char *name;
        std::function<std::unique_ptr<EditorFrame>()> open;
        int tab;
        std::function<EditGrid *(EditorFrame *)> grid;
        const char *table;
        long key;
        // Amount columns to zero; the first of them is also the column given to DeleteClick.
        QVector<int> amounts;
        // Column whose chooser is tried on the row, with key 11 offered.
        int chooser;
        const char *party; // stays as stored
    };
    const Protected cases[] = {
        {"person payments", [] { return editorOn<PersonEditor>(23); }, 3,
         gridOf<PersonEditor, &PersonEditor::EditGrid3>, "MonAccountAction", 963, {4, 5}, 8,
         "TaskKey"},
        {"company money", [] { return editorOn<CompanyEditor>(42); }, 4,
         gridOf<CompanyEditor, &CompanyEditor::EditGrid4>, "MonAccountAction", 961, {4, 5}, 8,
         "TaskKey"},
        {"company material", [] { return editorOn<CompanyEditor>(42); }, 5,
         gridOf<CompanyEditor, &CompanyEditor::EditGrid5>, "MaterialAction", 951, {4, 5}, 2,
         "MaterialKey"},
    };
    for (const Protected &c : cases) {
        SCOPED_TRACE(c.name);
        const QString where = QStringLiteral(" from %1 where PKey=%2")
                                  .arg(QLatin1String(c.table))
                                  .arg(c.key);
        // The party column is read once before any path, and each path must leave it as it was.
        const QVariant party = scalar(QStringLiteral("select ") + c.party + where);
        for (const char *path : {"zero", "delete", "chooser"}) {
            SCOPED_TRACE(path);
            m_prompter.clear();
            auto editor = c.open();
            showTab(editor.get(), c.tab);
            EditGrid *grid = c.grid(editor.get());
            const int row = rowOf(grid, 0, QString::number(c.key));
            ASSERT_GT(row, 0);
            if (QLatin1String(path) == QLatin1String("zero")) {
                for (int column : c.amounts) {
                    grid->setCellValue(row, column, 0.0);
                    emit grid->CellChanged(row, column);
                }
            } else if (QLatin1String(path) == QLatin1String("delete")) {
                emit grid->DeleteClick(c.amounts.first(), row, 0, 0);
                // Something else changed, so that the save runs.
                const int other = rowOf(grid, 0, QString());
                if (other > 0) emit grid->CellChanged(other, c.amounts.first());
            } else {
                m_navigator.picks = {11};
                emit grid->AddClick(c.chooser, row, 0, 0);
            }
            // The save's result is not checked: whether it refuses or succeeds, only the stored
            // row matters.
            editor->save();
            // The row must still belong to document 64 and keep its party.
            EXPECT_EQ(scalar(QStringLiteral("select DocumentKey") + where).toLongLong(), 64);
            EXPECT_EQ(scalar(QStringLiteral("select ") + c.party + where), party);
            // An editor still open is closed with No to the save question, so the next path starts
            // from a fresh one.
            if (editor->isVisible()) {
                m_prompter.answer(false);
                editor->close();
            }
        }
    }
}

// A document whose operation changed keeps the rows booked before as they were booked, until
// the user changes one of them.
TEST_F(DetailConflict, ADocumentsOldRowsKeepTheirPartyAndSignWhenTheOperationChanges)
{
    auto editor = editorOn<DocumentEditor>(64);
    auto *doc = static_cast<DocumentEditor *>(editor.get());
    showTab(editor.get(), 4);
    EditGrid *grid = doc->EditGrid3;
    const int row = rowOf(grid, 0, QStringLiteral("951"));
    ASSERT_GT(row, 0);
    // Model rows count from 0, so grid row n is model row n - 1.
    EXPECT_EQ(grid->model()->number(row - 1, 5), 10.0);
    // Receipt from Brick & Co becomes a shipment to Acme.
    const int shipment = doc->Combo1->findData(2);
    ASSERT_GE(shipment, 0);
    doc->Combo1->setCurrentIndex(shipment);
    // setCurrentIndex does not emit activated, so it is emitted by hand, as a user's choice would
    // emit it.
    emit doc->Combo1->activated(shipment);
    ASSERT_TRUE(editor->save()) << m_prompter.texts().join('\n').toStdString();
    // After the operation changed, row 951 keeps company 42 and the quantity of +10 it was booked
    // with.
    EXPECT_EQ(rows("select Company, Quantity from MaterialAction where PKey=951"),
              (QVector<QVariantList>{{42, 10.0}}));

    // Reopened: the row shows as it was booked; a line added books only itself anew.
    editor = editorOn<DocumentEditor>(64);
    doc = static_cast<DocumentEditor *>(editor.get());
    showTab(editor.get(), 4);
    grid = doc->EditGrid3;
    const int again = rowOf(grid, 0, QStringLiteral("951"));
    EXPECT_EQ(grid->model()->number(again - 1, 5), 10.0) << "shown with the shipment's sign";
    const int changedRow = rowOf(grid, 0, QStringLiteral("952"));
    grid->setCellValue(changedRow, 5, 4.0);
    emit grid->CellChanged(changedRow, 5);
    ASSERT_TRUE(editor->save()) << m_prompter.texts().join('\n').toStdString();
    // Only the edited row 952 is booked anew under the shipment, going to company 41 with the
    // entered 4 stored as -4; row 951 stays as it was.
    EXPECT_EQ(rows("select PKey, Company, Quantity from MaterialAction where DocumentKey=64 "
                   "order by PKey"),
              (QVector<QVariantList>{{951, 42, 10.0}, {952, 41, -4.0}}));
}

// The task's Documents tab saved the task early and a document with its order lines for it;
// the user then gives the new task up.
TEST_F(DetailConflict, GivingUpANewTaskLeavesADocumentsRowsWithTheDocument)
{
    // The lambda sets pbProject to 2 on the new task before the editor loads.
    auto editor = openEditor<TaskEditor>(0, [](TaskEditor *e) { e->pbProject = 2; });
    editor->txtTaskName->setFocus();
    QTest::keyClicks(editor->txtTaskName, "Tiling");
    editor->TabStrip1->setCurrentIndex(2); // a tab that needs the key saves the task early
    QApplication::processEvents();
    const long key = editor->taskKey();
    ASSERT_GT(key, 13);
    const QString k = QString::number(key);
    // Document 65 orders for the new task and makes money row 971 and material row 972; money row
    // 973 is the task's own and names no document.
    run("INSERT INTO Document (PKey, DocumentName, TaskKey, CompanyTo, TypeMatOp, TypeMonOp,"
        " Status, UserRecord) VALUES (65, 'Tile order', " + k + ", 42, 3, 2, 1, 1);"
        "INSERT INTO MonAccountAction (PKey, TaskKey, AccountKey, Company, DocumentKey, Amount,"
        " UserRecord) VALUES (971, " + k + ", 51, 42, 65, -250, 1), (973, " + k +
        ", 51, 43, 0, -10, 1);"
        "INSERT INTO MaterialAction (PKey, TaskKey, MaterialKey, DocumentKey, Quantity,"
        " UserRecord) VALUES (972, " + k + ", 33, 65, -6, 1)");

    m_prompter.answer(false); // "Save or don't save?" No
    editor->close();
    // Giving the task up deletes it. The document and the two rows it made stay, with TaskKey set
    // back to 0, while row 973 goes with the task.
    EXPECT_EQ(scalar("select count(*) from Task where PKey=" + k).toInt(), 0);
    EXPECT_EQ(scalar("select TaskKey from Document where PKey=65").toInt(), 0);
    EXPECT_EQ(rows("select PKey, TaskKey, DocumentKey from MonAccountAction where PKey in "
                   "(971, 973) union all select PKey, TaskKey, DocumentKey from MaterialAction "
                   "where PKey=972 order by 1"),
              (QVector<QVariantList>{{971, 0, 65}, {972, 0, 65}}));
}

TEST_F(DetailConflict, AChildCompanySavesAfterItsParentWasRenamedElsewhere)
{
    // Puts company 43 under 41 before the editor loads it.
    run("UPDATE Company SET Parent=41, Fullname='Acme Holdings Ltd:Volt' WHERE PKey=43");
    auto editor = editorOn<CompanyEditor>(43);
    auto *company = static_cast<CompanyEditor *>(editor.get());
    // Another window renames the parent; its save rewrites the child's full name.
    run("UPDATE Company SET Fullname='Acme Group' WHERE PKey=41;"
        "UPDATE Company SET Fullname='Acme Group:Volt' WHERE PKey=43");
    company->txtBillingCity->setFocus();
    QTest::keyClicks(company->txtBillingCity, "Leeds");
    ASSERT_TRUE(editor->save()) << m_prompter.texts().join('\n').toStdString();
    // The save keeps the full name written by the other window instead of the one it loaded, and
    // still writes the new city.
    EXPECT_EQ(rows("select Fullname, BillingCity from Company where PKey=43"),
              (QVector<QVariantList>{{"Acme Group:Volt", "Leeds"}}));
}

// OK while the first value of a grid is still being typed takes the value in and saves.
TEST_F(DetailConflict, OkWhileACellIsTypedIntoSavesIt)
{
    auto editor = editorOn<MaterialEditor>(33);
    auto *material = static_cast<MaterialEditor *>(editor.get());
    showTab(editor.get(), 2);
    EditGrid *grid = material->EditGrid1;
    const int row = rowOf(grid, 0, QStringLiteral("5"));
    ASSERT_GT(row, 0);
    // The editor is made the active window so the cell editor that is opened below gets focus and
    // the typed keys.
    QApplication::setActiveWindow(editor.get());
    const QModelIndex cell = grid->model()->index(row - 1, 4);
    grid->view()->setCurrentIndex(cell);
    grid->view()->edit(cell);
    QWidget *typing = grid->view()->indexWidget(cell);
    ASSERT_NE(typing, nullptr);
    // Ctrl+A selects the cell's text, so "25" replaces it.
    QTest::keyClick(typing, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(typing, "25");
    // The cell is still open when OK is clicked, and the value typed into it must reach the stored
    // quantity.
    ASSERT_TRUE(grid->isEditing());
    EXPECT_TRUE(editor->OKButton->isEnabled());
    QTest::mouseClick(editor->OKButton, Qt::LeftButton);
    EXPECT_EQ(scalar("select Quantity from MaterialAction where PKey=5").toDouble(), 25.0);
}
