// Every field of the General tab of the task and project editors reaches the database: each is
// set to a value it did not have, saved, and the row read back.
#include "edit/projecteditor.h"
#include "edit/taskeditor.h"
#include "editorfixture.h"
#include "shell/combos.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

using namespace velmora;
using test::serialAt;

namespace {

// One column to read back and the value it must hold; the value's type decides how expectRow
// compares them.
struct Expected
{
    // This is placed into the select list as written, so it may be an expression such as
    // floor(StartDate).
    const char *column;
    QVariant value;
};

class GeneralTab : public test::EditorFixture
{
protected:
    // Focus and select-all before the key clicks make the text replace what the box held and
    // arrive as a user edit.
    static void type(QLineEdit *box, const QString &text)
    {
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, text);
    }
    static void choose(QComboBox *combo, long key)
    {
        // SelectComboKey gives a negative index when no item has the key. The ASSERT leaves only
        // this helper, so the test goes on and later checks fail.
        ASSERT_GE(SelectComboKey(combo, qlonglong(key)), 0) << "no item " << key;
    }

    // Compares the stored row with the table, column by column.
    void expectRow(const char *table, long key, const std::vector<Expected> &expected)
    {
        QStringList columns;
        for (const Expected &e : expected)
            columns << QString::fromLatin1(e.column);
        // Builds one select of all columns in order, so result column i lines up with expected[i].
        const auto stored = rows(QStringLiteral("select %1 from %2 where PKey=%3")
                                     .arg(columns.join(u','), QString::fromLatin1(table))
                                     .arg(key));
        ASSERT_EQ(stored.size(), 1);
        ASSERT_EQ(stored[0].size(), qsizetype(expected.size()));
        for (size_t i = 0; i < expected.size(); ++i) {
            SCOPED_TRACE(expected[i].column);
            const QVariant &got = stored[0][qsizetype(i)];
            const QVariant &want = expected[i].value;
            // Doubles are compared within 1e-6, strings exactly, and every other value as an
            // integer through toLongLong.
            if (want.typeId() == QMetaType::Double)
                EXPECT_NEAR(got.toDouble(), want.toDouble(), 1e-6);
            else if (want.typeId() == QMetaType::QString)
                EXPECT_EQ(got.toString(), want.toString());
            else
                EXPECT_EQ(got.toLongLong(), want.toLongLong());
        }
    }

    void fillTask(TaskEditor &e)
    {
        type(e.txtTaskName, "Reception counter");
        // The navigator answers the choosers in call order: project 1 to pickProject, then manager
        // 22 to pickManager. The test later checks that the list was used up.
        m_navigator.picks = {1, 22}; // the project, then the manager
        e.pickProject();
        e.pickManager();
        e.dtStartDate->setDate(QDate(2024, 6, 5));
        e.dtDeliveryDate->setDate(QDate(2024, 6, 20));
        type(e.txtPercent, "45");
        choose(e.cmbStatus, 2);
        choose(e.cmbPriority, 4);
        choose(e.cmbCategory, 2);
        choose(e.cmbType, 1);
        type(e.txtDepartment, "Joinery");
        e.txtComments->setFocus();
        e.txtComments->setPlainText("Oak veneer, two counters.");
    }
    // Whole days of dates: a new task starts at the hour the editor gives it.
    std::vector<Expected> taskRow() const
    {
        return {{"TskName", "Reception counter"},
                {"Project", 1},
                {"Manager", 22},
                {"floor(StartDate)", serialAt(6, 5)},
                {"floor(DeliveryDate)", serialAt(6, 20)},
                {"PercentComplete", 45},
                {"Status", 2},
                {"Priority", 4},
                {"Categories", 2},
                {"cType", 1},
                {"Department", "Joinery"},
                {"Notes", "Oak veneer, two counters."}};
    }

    void fillProject(ProjectEditor &e)
    {
        type(e.txtProjectName, "Reception and lobby");
        // The parent box is ticked before pickParent runs.
        e.chkParent->setChecked(true);
        // Answers in call order: parent project 2, client 43, manager 22.
        m_navigator.picks = {2, 43, 22}; // the parent, the client, the manager
        e.pickParent();
        e.pickClient();
        e.pickManager();
        // Inside the new parent's dates, so that nothing is asked.
        e.dtStartDate->setDate(QDate(2024, 3, 10));
        e.dtDeliveryDate->setDate(QDate(2024, 5, 20));
        type(e.txtEstimateCost, "45000");
        type(e.txtPercent, "15");
        choose(e.cmbType, 2);
        choose(e.cmbCategory, 1);
        choose(e.cmbStatus, 3);
        choose(e.cmbPriority, 4);
        type(e.txtDepartment, "Interiors");
        e.txtComments->setFocus();
        e.txtComments->setPlainText("Lobby with a new desk.");
    }
    std::vector<Expected> projectRow() const
    {
        // PrFullname is expected as the parent's full name, a colon, then the new name. "+ 0"
        // reads the stored dates as numbers with their time parts.
        return {{"ProjectName", "Reception and lobby"},
                {"Parent", 2},
                {"PrFullname", "Acme HQ:Office Renovation:Reception and lobby"},
                {"StartDate + 0", serialAt(3, 10)},
                {"DeliveryDate + 0", serialAt(5, 20)},
                {"EstimateCost", 45000.0},
                {"Percent", 15},
                {"Client", 43},
                {"Manager", 22},
                {"cType", 2},
                {"Categories", 1},
                {"Status", 3},
                {"Priority", 4},
                {"Department", "Interiors"},
                {"Comments", "Lobby with a new desk."}};
    }
};

} // namespace

TEST_F(GeneralTab, ATaskSaveWritesEveryField)
{
    // Key 13 edits a stored task; key 0 makes the editor create a new one.
    for (const long key : {13L, 0L}) {
        SCOPED_TRACE(key ? "stored task" : "new task");
        TaskEditor editor;
        editor.pbTekKey = key;
        ASSERT_TRUE(editor.load());
        editor.show();
        QApplication::processEvents();
        fillTask(editor);
        ASSERT_TRUE(m_navigator.picks.isEmpty()) << "both choosers asked";
        // Duration is read from the screen before saving, because the editor works it out from the
        // dates; the stored column must equal it.
        const long days = editor.txtDuration->text().toLong();
        ASSERT_TRUE(editor.save()) << m_prompter.texts().join(" / ").toStdString();
        EXPECT_EQ(m_prompter.unexpectedQuestions(), 0)
            << m_prompter.texts().join(" / ").toStdString();
        // For a new task, save() writes the new key back into pbTekKey.
        const long saved = key ? key : editor.pbTekKey;
        ASSERT_GE(saved, 13);
        std::vector<Expected> row = taskRow();
        row.push_back({"Duration", qlonglong(days)});
        row.push_back({"UserRecord", 1});
        expectRow("Task", saved, row);
        if (key) {
            // The stored dates keep the hours the editor gives: 08:00 on the start day and 17:00
            // on the delivery day.
            EXPECT_EQ(days, 15); // 5 June 08:00 to 20 June 17:00
            expectRow(
                "Task", key,
                {{"StartDate + 0", serialAt(6, 5, 8)}, {"DeliveryDate + 0", serialAt(6, 20, 17)}});
        }
        // The second pass starts with no recorded prompts, so its count covers only that pass.
        m_prompter.clear();
    }
}

TEST_F(GeneralTab, AProjectSaveWritesEveryField)
{
    for (const long key : {4L, 0L}) {
        SCOPED_TRACE(key ? "stored project" : "new project");
        ProjectEditor editor;
        editor.pbTekKey = key;
        ASSERT_TRUE(editor.load());
        editor.show();
        QApplication::processEvents();
        fillProject(editor);
        ASSERT_TRUE(m_navigator.picks.isEmpty()) << "all three choosers asked";
        ASSERT_TRUE(editor.save()) << m_prompter.texts().join(" / ").toStdString();
        EXPECT_EQ(m_prompter.unexpectedQuestions(), 0)
            << m_prompter.texts().join(" / ").toStdString();
        const long saved = key ? key : editor.pbTekKey;
        ASSERT_GE(saved, 4);
        std::vector<Expected> row = projectRow();
        row.push_back({"UserRecord", 1});
        expectRow("Project", saved, row);
        m_prompter.clear();
    }
}
