/*
 * Widget tests of ActualWorkDialog on a seeded database. open() sets the dialog's fields for a
 * mode, the task and an item, prepares and shows it, and focuses its grid so that typed keys reach
 * it. Pressing OK only moves the grid's lines into the PendingWork the dialog was given, and
 * Cancel leaves that PendingWork unchanged. Only PendingWork::save writes PersonJob or
 * MaterialAction rows. It writes just the lines changed in a dialog, and it refuses lines with no
 * task key or lines that another copy changed in the meantime. The dialog's size is kept per mode
 * in the settings file.
 */
#include "core/dataaccess.h"
#include "core/inifile.h"
#include "core/programfolder.h"
#include "core/session.h"
#include "edit/actualworkdialog.h"
#include "edit/editgrid.h"
#include "editdb.h"
#include "tests/support/scriptedprompter.h"

#include <QApplication>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace velmora;

namespace {

// These keys match the task, person and material inserted in SetUp.
constexpr long kTask = 1;
constexpr long kPerson = 3;
constexpr long kMaterial = 5;
// The dates given to the dialog; new lines take them as From and To.
const QDate kStart(2024, 3, 1);
const QDate kEnd(2024, 3, 29);

class ActualWorkWindow : public test::EditDatabase
{
protected:
    void SetUp() override
    {
        EditDatabase::SetUp();
        logOn();
        // Anna's hourly rate of 10 and the tile cost of 2.5 become the default rates of new lines.
        run("INSERT INTO Task (PKey, TskName) VALUES (1, 'Roof'), (2, 'Walls');"
            "INSERT INTO Person (PKey, FirstName, LastName, HourlyRate) VALUES (3, 'Anna', 'Berg',"
            " 10);"
            "INSERT INTO Material (PKey, MaterialName, Cost) VALUES (5, 'Tiles', 2.5);");
    }
    // The window as a caller opens it, shown without blocking the test.
    std::unique_ptr<ActualWorkDialog> open(PendingWork &pending, const QString &regim, long item)
    {
        // The dialog works on the PendingWork owned by the caller, which must outlive the dialog.
        auto dlg = std::make_unique<ActualWorkDialog>(pending);
        dlg->pbRegim = regim;
        dlg->pbCaption = "Actual job for Anna Berg";
        dlg->pbTekKey = kTask;
        dlg->pbMaterialKey = item;
        dlg->pbStartDate = kStart;
        dlg->pbEndDate = kEnd;
        // prepare must succeed before the dialog is shown; a failure is reported with its error.
        const Status s = dlg->prepare();
        EXPECT_TRUE(s.ok()) << s.error().toStdString();
        dlg->show();
        // The window must be active and its grid focused before key clicks reach focusWidget().
        QApplication::setActiveWindow(dlg.get());
        dlg->grid()->view()->setFocus();
        QApplication::processEvents();
        return dlg;
    }
    static void type(const QString &text)
    {
        // Each character is sent to whichever widget has focus at that moment, so input follows
        // focus as it moves into an open cell editor.
        for (QChar ch : text)
            QTest::keyClick(QApplication::focusWidget(), ch.toLatin1());
    }
    static void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QTest::keyClick(QApplication::focusWidget(), k, m);
    }

    // Collects messages shown to the user; the first test expects none.
    test::ScriptedPrompter m_prompter;
};

} // namespace

TEST_F(ActualWorkWindow, HoursAtTwoRatesGiveTheirSumAndWeightedRate)
{
    PendingWork pending;
    auto dlg = open(pending, "Staff", kPerson);
    EditGrid *grid = dlg->grid();
    ASSERT_EQ(grid->Rows(), 2); // heading and the empty line
    EXPECT_EQ(grid->TextMatrix(0, 3), "Worked time,h");

    // Row 1 is the empty line below the heading, and column 3 holds the hours.
    grid->setRow(1);
    grid->setCol(3);
    type("4");
    // Return commits the cell, fills the rate with Anna's 10, adds a new line with the task's
    // dates, and moves the cursor to it.
    key(Qt::Key_Return); // the rate starts at the person's rate; a new line follows
    EXPECT_EQ(grid->TextMatrix(1, 4), "10");
    ASSERT_EQ(grid->Rows(), 3);
    EXPECT_EQ(grid->CellValue(2, 1), QVariant(kStart));
    EXPECT_EQ(grid->CellValue(2, 2), QVariant(kEnd));
    EXPECT_EQ(grid->Row(), 2);
    type("6");
    // Tab moves to the rate column and opens its editor. Ctrl+A selects the rate already there, so
    // that typing 20 replaces it instead of appending to it.
    key(Qt::Key_Tab);
    ASSERT_TRUE(grid->isEditing());
    key(Qt::Key_A, Qt::ControlModifier);
    type("20");
    key(Qt::Key_Return);
    EXPECT_EQ(grid->TextMatrix(2, 4), "20");
    test::savePng(dlg.get(), "actualwork-staff");

    QTest::mouseClick(dlg->okButton(), Qt::LeftButton);
    EXPECT_TRUE(dlg->pbOk);
    EXPECT_DOUBLE_EQ(dlg->pbQuantity, 10);
    // (4 × 10 + 6 × 20) / 10 = 16, the weighted rate over 10 hours.
    EXPECT_DOUBLE_EQ(dlg->pbCost, 16.00);
    EXPECT_EQ(rows("select count(*) from PersonJob")[0][0].toInt(), 0) << "nothing before save";

    // Only now are rows written, with user 1 as UserRecord and the task's dates on the second
    // line.
    ASSERT_TRUE(pending.save(1, QDateTime(QDate(2024, 4, 2), QTime(9, 0))).ok());
    const auto stored = rows("select JobHours, ActRate, EstJobHours, DateFrom, DateTo, UserRecord"
                             " from PersonJob order by PKey");
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(stored[0][0].toDouble(), 4);
    EXPECT_EQ(stored[0][1].toDouble(), 10);
    EXPECT_EQ(stored[1][0].toDouble(), 6);
    EXPECT_EQ(stored[1][1].toDouble(), 20);
    EXPECT_EQ(stored[1][2].toDouble(), 0);
    EXPECT_EQ(stored[1][3].toDate(), kStart);
    EXPECT_EQ(stored[1][4].toDate(), kEnd);
    EXPECT_EQ(stored[1][5].toInt(), 1);
    EXPECT_TRUE(m_prompter.texts().isEmpty());
}

TEST_F(ActualWorkWindow, CancelChangesNothingAndReopeningShowsThePendingLines)
{
    run("INSERT INTO PersonJob (PKey, TaskKey, PersonKey, JobHours, ActRate) VALUES (7, 1, 3, 2,"
        " 30)");
    PendingWork pending;
    {
        auto dlg = open(pending, "Staff", kPerson);
        EXPECT_EQ(dlg->grid()->TextMatrix(1, 3), "2");
        // setTextMatrix changes the cell directly, without the keyboard.
        dlg->grid()->setTextMatrix(1, 3, "5");
        QTest::mouseClick(dlg->okButton(), Qt::LeftButton);
    }
    const auto afterOk = pending.lines(WorkMode::Staff, kTask, kPerson);
    ASSERT_EQ(afterOk.size(), 1);
    EXPECT_EQ(afterOk[0].quantity, 5);
    // The pending line keeps the key of stored row 7, so saving updates that row instead of adding
    // one.
    EXPECT_EQ(afterOk[0].pkey, 7);

    run("UPDATE PersonJob SET JobHours = 9"); // what is stored no longer matters to the pair
    auto dlg = open(pending, "Staff", kPerson);
    // Reopening shows the pending 5, not the 9 now stored, because the pair is already held in
    // pending.
    EXPECT_EQ(dlg->grid()->TextMatrix(1, 3), "5");
    dlg->grid()->setTextMatrix(1, 3, "1");
    QTest::mouseClick(dlg->cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(dlg->pbOk);
    // Cancel leaves the pending lines exactly as they were after OK.
    EXPECT_EQ(pending.lines(WorkMode::Staff, kTask, kPerson), afterOk);
}

TEST_F(ActualWorkWindow, MaterialRoundTripKeepsTheSignAndTheRowsOtherFields)
{
    run("INSERT INTO MaterialAction (PKey, MaterialKey, TaskKey, DateAct, Quantity, Price,"
        " DocumentKey, Company, UserRecord) VALUES (41, 5, 1, 45356, -5, 2.5, 9, 8, 0)");
    const QString check = "select Quantity, Price, DocumentKey, Company, UserRecord from"
                          " MaterialAction order by PKey";
    const auto before = rows(check);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // A fresh PendingWork each round makes the dialog read the stored row again.
        PendingWork pending; // a new editor each time
        auto dlg = open(pending, "Material", kMaterial);
        // Stored use of -5 is shown as 5, and the second column is headed Cost.
        EXPECT_EQ(dlg->grid()->TextMatrix(1, 2), "5"); // use shows as a positive quantity
        EXPECT_EQ(dlg->grid()->TextMatrix(0, 3), "Cost");
        if (round == 0) test::savePng(dlg.get(), "actualwork-material");
        QTest::mouseClick(dlg->okButton(), Qt::LeftButton);
        EXPECT_DOUBLE_EQ(dlg->pbQuantity, 5);
        EXPECT_DOUBLE_EQ(dlg->pbCost, 2.5);
        ASSERT_TRUE(pending.save(1, QDateTime::currentDateTime()).ok());
        // Confirming without changes must leave the price, document, company and user of the row
        // untouched.
        EXPECT_EQ(rows(check), before);
    }

    // A new line of use takes the material's cost and is stored negative.
    PendingWork pending;
    auto dlg = open(pending, "Material", kMaterial);
    // Row 2 is the empty line below the stored one.
    dlg->grid()->setRow(2);
    dlg->grid()->setCol(2);
    type("3");
    key(Qt::Key_Return);
    // The new line's cost is taken from the material's cost of 2.5.
    EXPECT_EQ(dlg->grid()->TextMatrix(2, 3), "2.5");
    QTest::mouseClick(dlg->okButton(), Qt::LeftButton);
    // 5 stored plus 3 new gives a total of 8.
    EXPECT_DOUBLE_EQ(dlg->pbQuantity, 8);
    ASSERT_TRUE(pending.save(1, QDateTime::currentDateTime()).ok());
    const auto stored = rows("select Quantity, Price from MaterialAction order by PKey");
    ASSERT_EQ(stored.size(), 2);
    // Use typed as 3 is stored as -3.
    EXPECT_EQ(stored[1][0].toDouble(), -3);
    EXPECT_EQ(stored[1][1].toDouble(), 2.5);
}

TEST_F(ActualWorkWindow, TwoEditorsKeepTheirPendingLinesApart)
{
    PendingWork taskEditor;
    PendingWork materialEditor;
    {
        auto dlg = open(taskEditor, "Staff", kPerson);
        dlg->grid()->setTextMatrix(1, 3, "4");
        QTest::mouseClick(dlg->okButton(), Qt::LeftButton);
    }
    {
        auto dlg = open(materialEditor, "Staff", kPerson); // the same pair in another editor
        // Two rows means the heading and the empty line, so taskEditor's pending 4 hours are not
        // visible here.
        EXPECT_EQ(dlg->grid()->Rows(), 2) << "the other editor's unsaved line is not shown here";
        dlg->grid()->setTextMatrix(1, 3, "2");
        QTest::mouseClick(dlg->okButton(), Qt::LeftButton);
    }
    // clear drops this editor's pending lines, so only taskEditor's line is saved.
    materialEditor.clear(); // the second editor loads another record
    ASSERT_EQ(taskEditor.lines(WorkMode::Staff, kTask, kPerson).size(), 1);
    EXPECT_EQ(taskEditor.lines(WorkMode::Staff, kTask, kPerson)[0].quantity, 4);
    ASSERT_TRUE(taskEditor.save(1, QDateTime::currentDateTime()).ok());
    EXPECT_EQ(rows("select JobHours from PersonJob")[0][0].toDouble(), 4);
}

TEST_F(ActualWorkWindow, ResetsAndEmptiedPairsRemoveOnlyTheirKindOfStoredLines)
{
    // Row 1 is an actual line of the pair, row 2 an estimate of the pair, and row 3 belongs to
    // task 2. MaterialAction row 2 has task 0, so it belongs to no task.
    run("INSERT INTO PersonJob (PKey, TaskKey, PersonKey, JobHours, ActRate, EstJobHours) VALUES"
        " (1, 1, 3, 2, 30, 0), (2, 1, 3, 0, 0, 8), (3, 2, 3, 5, 30, 0);"
        "INSERT INTO MaterialAction (PKey, MaterialKey, TaskKey, Quantity, EstQuantity) VALUES"
        " (1, 5, 1, -4, 0), (2, 5, 0, 100, 0);");
    PendingWork pending;
    // The reset marks the pair's actual person lines for removal on save.
    pending.ResetPersonJobActual(kTask, kPerson);
    {
        auto dlg = open(pending, "Material", kMaterial); // every line removed in the window
        // Setting the only line's quantity to 0 empties the pair, so its stored line is removed on
        // save.
        dlg->grid()->setTextMatrix(1, 2, "0");
        QTest::mouseClick(dlg->okButton(), Qt::LeftButton);
        EXPECT_DOUBLE_EQ(dlg->pbCost, 0);
    }
    ASSERT_TRUE(pending.save(1, QDateTime::currentDateTime()).ok());
    EXPECT_EQ(rows("select PKey from PersonJob order by PKey"),
              (QVector<QVariantList>{{2}, {3}})); // the estimate and the other task stay
    EXPECT_EQ(rows("select PKey from MaterialAction"), (QVector<QVariantList>{{2}}));

    // Lines of a record without a key are refused, not written as lines of nothing.
    PendingWork unsaved;
    // The lines are keyed to task 0, as for a record not yet saved, so save must fail and write
    // nothing.
    unsaved.setLines(WorkMode::Staff, 0, kPerson, {{0, kStart, kEnd, 3, 10, 0}});
    EXPECT_FALSE(unsaved.save(1, QDateTime::currentDateTime()).ok());
    EXPECT_EQ(rows("select count(*) from PersonJob where TaskKey=0")[0][0].toInt(), 0);
    // After the key is replaced with the task's new key 4, the same lines save under task 4.
    unsaved.replaceTaskKey(0, 4); // the new task got its key
    ASSERT_TRUE(unsaved.save(1, QDateTime::currentDateTime()).ok());
    EXPECT_EQ(rows("select JobHours from PersonJob where TaskKey=4"),
              (QVector<QVariantList>{{3.0}}));
}

TEST_F(ActualWorkWindow, SizeIsRememberedPerMode)
{
    PendingWork pending;
    {
        auto dlg = open(pending, "Staff", kPerson);
        // 4500 x 3500 twips, unless the headings need more room
        EXPECT_EQ(dlg->size(), QSize(qMax(300, dlg->minimumWidth()), 233));
        dlg->resize(520, 260);
        QTest::mouseClick(dlg->cancelButton(), Qt::LeftButton);
    }
    // The size is stored in twips: 520 × 15 = 7800 and 260 × 15 = 3900. It is stored even though
    // the dialog was cancelled.
    EXPECT_EQ(ReadIni(settingsFile(), "ActualStaff", "MWidth"), "7800");
    EXPECT_EQ(ReadIni(settingsFile(), "ActualStaff", "MHeight"), "3900");
    // Reopening in Staff mode restores 520 × 260.
    EXPECT_EQ(open(pending, "Staff", kPerson)->size(), QSize(520, 260));
    auto material = open(pending, "Material", kMaterial);
    // Material mode has its own settings, so it still opens at the default size.
    EXPECT_EQ(material->size(), QSize(qMax(300, material->minimumWidth()), 233));
}

TEST_F(ActualWorkWindow, ARefusedCellKeepsTheWindowOpen)
{
    PendingWork pending;
    auto dlg = open(pending, "Staff", kPerson);
    dlg->grid()->setRow(1);
    dlg->grid()->setCol(3);
    // "4h" is not a number, so OK is refused with a hint and the window stays open.
    type("4h");
    QTest::mouseClick(dlg->okButton(), Qt::LeftButton);
    EXPECT_FALSE(dlg->pbOk);
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_FALSE(dlg->grid()->hintText().isEmpty());
    // Nothing non-empty for the pair may reach pending from the refused window.
    EXPECT_FALSE(pending.holds(WorkMode::Staff, kTask, kPerson) &&
                 !pending.lines(WorkMode::Staff, kTask, kPerson).isEmpty());
}

TEST_F(ActualWorkWindow, ClearingOneSideOfALineKeepsTheOtherSide)
{
    // One row each holding an estimate and an actual.
    run("INSERT INTO PersonJob (PKey, TaskKey, PersonKey, EstJobHours, EstRate, JobHours, ActRate)"
        " VALUES (1, 1, 3, 20, 10, 22, 12);"
        "INSERT INTO MaterialAction (PKey, MaterialKey, TaskKey, EstQuantity, EstPrice, Quantity,"
        " Price) VALUES (1, 5, 1, -40, 2.5, -38, 2.6);");
    // Each case opens one mode, clears its quantity column, and lists the four amounts expected to
    // remain.
    struct Case
    {
        const char *regim;
        long item;
        int quantityColumn;
        const char *check;
        QVariantList left;
    };
    const Case cases[] = {
        {"Staff",
         kPerson,
         3,
         "select EstJobHours, EstRate, JobHours, ActRate from PersonJob",
         {20.0, 10.0, 0.0, 0.0}},
        {"MaterialEst",
         kMaterial,
         2,
         "select EstQuantity, EstPrice, Quantity, Price from MaterialAction",
         {0.0, 0.0, -38.0, 2.6}},
    };
    // Clearing one side zeroes both its quantity and its rate, and keeps the other side of the
    // same row.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.regim);
        PendingWork pending;
        auto dlg = open(pending, c.regim, c.item);
        dlg->grid()->setTextMatrix(1, c.quantityColumn, "");
        QTest::mouseClick(dlg->okButton(), Qt::LeftButton);
        ASSERT_TRUE(pending.save(1, QDateTime::currentDateTime()).ok());
        EXPECT_EQ(rows(c.check), (QVector<QVariantList>{c.left}));
    }
    // With its last amount cleared the row goes.
    PendingWork pending;
    // The actual side was cleared above; clearing the estimate too leaves no amount, so the row is
    // deleted.
    auto dlg = open(pending, "StaffEst", kPerson);
    dlg->grid()->setTextMatrix(1, 3, "");
    QTest::mouseClick(dlg->okButton(), Qt::LeftButton);
    ASSERT_TRUE(pending.save(1, QDateTime::currentDateTime()).ok());
    EXPECT_EQ(rows("select count(*) from PersonJob")[0][0].toInt(), 0);
}

TEST_F(ActualWorkWindow, OnlyLinesChangedHereAreWrittenAndOnlyThoseRead)
{
    run("INSERT INTO PersonJob (PKey, TaskKey, PersonKey, DateFrom, DateTo, JobHours, ActRate,"
        " UserRecord, TimeRecord) VALUES (1, 1, 3, 45352.25, 45352.75, 4, 10, 7, 45353.5);");
    const QString all = "select PKey, DateFrom + 0, DateTo + 0, JobHours, ActRate, UserRecord,"
                        " TimeRecord + 0 from PersonJob order by PKey";
    PendingWork pending;
    {
        // A cancelled dialog and one confirmed without edits mark no line as changed, so the save
        // below writes nothing.
        auto dlg = open(pending, "Staff", kPerson); // opened and cancelled
        QTest::mouseClick(dlg->cancelButton(), Qt::LeftButton);
    }
    {
        auto dlg = open(pending, "Staff", kPerson); // confirmed as it is
        QTest::mouseClick(dlg->okButton(), Qt::LeftButton);
    }
    // Meanwhile another copy changes the line and adds one.
    run("UPDATE PersonJob SET JobHours = 6 WHERE PKey = 1;"
        "INSERT INTO PersonJob (PKey, TaskKey, PersonKey, DateFrom, DateTo, JobHours, ActRate)"
        " VALUES (2, 1, 3, 45353, 45353, 3, 10);");
    const auto theirs = rows(all);
    // The other copy's JobHours of 6 and its new row 2 must survive this save.
    ASSERT_TRUE(pending.save(1, QDateTime::currentDateTime()).ok());
    EXPECT_EQ(rows(all), theirs);

    // A line changed here is written; what another copy did to a line not changed here stays.
    PendingWork mine;
    {
        auto dlg = open(mine, "Staff", kPerson);
        // The reopened dialog now shows row 2, whose key appears in column 0.
        ASSERT_EQ(dlg->grid()->TextMatrix(2, 0), "2");
        dlg->grid()->setTextMatrix(1, 4, "11");
        QTest::mouseClick(dlg->okButton(), Qt::LeftButton);
    }
    run("UPDATE PersonJob SET JobHours = 4 WHERE PKey = 2;");
    ASSERT_TRUE(mine.save(1, QDateTime::currentDateTime()).ok());
    EXPECT_EQ(rows("select PKey, JobHours, ActRate from PersonJob order by PKey"),
              (QVector<QVariantList>{{1, 6.0, 11.0}, {2, 4.0, 10.0}}));

    // A line changed here that another copy changed too is a conflict; nothing is written.
    auto dlg = open(mine, "Staff", kPerson);
    dlg->grid()->setTextMatrix(1, 4, "13");
    QTest::mouseClick(dlg->okButton(), Qt::LeftButton);
    // The other copy changes the same line's rate after the dialog read it, so saving must fail
    // with a conflict.
    run("UPDATE PersonJob SET ActRate = 12 WHERE PKey = 1;");
    const auto before = rows(all);
    const Status conflict = mine.save(1, QDateTime::currentDateTime());
    ASSERT_FALSE(conflict.ok());
    EXPECT_TRUE(conflict.error().startsWith("Someone else changed or deleted job lines"));
    // A conflict writes nothing, not even lines without a conflict.
    EXPECT_EQ(rows(all), before);
}

TEST_F(ActualWorkWindow, ALineChangedHereKeepsItsTimesOfDay)
{
    // The stored dates have fractional parts, which hold times of day.
    run("INSERT INTO PersonJob (PKey, TaskKey, PersonKey, DateFrom, DateTo, JobHours, ActRate)"
        " VALUES (1, 1, 3, 45352.25, 45352.75, 4, 10);");
    PendingWork pending;
    auto dlg = open(pending, "Staff", kPerson);
    dlg->grid()->setTextMatrix(1, 3, "5");
    QTest::mouseClick(dlg->okButton(), Qt::LeftButton);
    ASSERT_TRUE(pending.save(1, QDateTime::currentDateTime()).ok());
    // Changing only the hours must write the dates back with their fractional parts intact.
    EXPECT_EQ(rows("select DateFrom + 0, DateTo + 0, JobHours from PersonJob"),
              (QVector<QVariantList>{{45352.25, 45352.75, 5.0}}));
}
