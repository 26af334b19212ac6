/*
 * Runs the shell helpers against a real database file made from the delivered schema, with a
 * session logged on with every right and a few rows inserted by SetUp. The lookup and combo cases
 * read those rows through the session's connection string. The hierarchy and grid cases build
 * Recordsets in memory with field and tree. The dialog, hint list and program file cases use a
 * ScriptedPrompter and a TempHome instead of the database.
 */
#include "core/dataaccess.h"
#include "core/hierarchy.h"
#include "core/lookups.h"
#include "core/programfolder.h"
#include "core/safefile.h"
#include "core/session.h"
#include "data/schema.h"
#include "shell/combos.h"
#include "shell/desktophelpers.h"
#include "shell/dialogs.h"
#include "shell/formregistry.h"
#include "shell/griddata.h"
#include "shell/gridfill.h"
#include "shell/gridlayout.h"
#include "shell/hintlist.h"
#include "shell/readonlycontrol.h"
#include "tests/support/scriptedprompter.h"
#include "tests/support/testsupport.h"

#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <filesystem>

using namespace velmora;

namespace {

// The delivered schema with a few rows of the tests' own.
class HelpersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_path = m_home.file("plandb.mdb");
        const Status created = createDatabaseFile(m_path);
        ASSERT_TRUE(created.ok()) << created.error().toStdString();
        Session &s = Session::current();
        s.reset();
        // The lookups reach m_path through this string; pointing it at a file that does not exist,
        // as the lookup case does later, makes them give their empty results.
        s.ConnectString = BuildConnectionString("1", m_path, "", "", "");
        s.LoggedOn = true;
        s.rights.grantAll();
        // Account 7 has two rates, where the later DateAct 200 carries 1.5, and account 8 has a
        // latest rate of 0; department 90 sits under parent 2 with an empty Ierarch for
        // FillDepartments to indent.
        ASSERT_TRUE(Database::open(m_path)
                        .value()
                        ->executeScript(R"sql(
            INSERT INTO Person (PKey, Title, FirstName, MiddleName, LastName, HourlyRate) VALUES
              (101, 'Dr.', 'Ann', 'B.', 'Cole', 42.5), (102, NULL, 'Bob', '', 'Dean', NULL);
            INSERT INTO Company (PKey, CompanyName, Fullname) VALUES (201, 'Acme', 'Acme Ltd.');
            INSERT INTO Project (PKey, ProjectName, PrFullname) VALUES (301, 'Sub', 'Top:Sub');
            INSERT INTO Material (PKey, MaterialName, Cost) VALUES (401, 'Brick', 0.35);
            INSERT INTO MonAccountAction (AccountKey, DateAct, CurrRate) VALUES
              (7, 200, 1.5), (7, 100, 1.2), (8, 300, 0), (8, 100, 2);
            INSERT INTO Department (PKey, DepartmentDesc, Parent, Ierarch) VALUES
              (90, 'Field sales', 2, '');
        )sql")
                        .ok());
    }
    // Resets the shared session and closes all open databases, so no connection or logon carries
    // into the next case.
    void TearDown() override
    {
        Session::current().reset();
        Database::closeAll();
    }

    test::TempHome m_home;
    QString m_path;
};

Field field(const char *name, int type)
{
    Field f;
    f.name = QString::fromUtf8(name);
    f.type = type;
    return f;
}

// Leaves Ierarch Null; acceptChanges clears the added rows' pending state, so hasPendingChanges
// later shows only what IndentHierarchy marks.
Recordset tree(const QVector<std::tuple<int, const char *, int>> &rows)
{
    Recordset rs({field("GroupID", AdoType::Integer), field("GroupName", AdoType::VarWChar),
                  field("Parent", AdoType::Integer), field("Ierarch", AdoType::VarWChar)});
    for (const auto &[key, name, parent] : rows) {
        rs.addNew();
        rs.setValue(0, key);
        rs.setValue(1, QString::fromUtf8(name));
        rs.setValue(2, parent);
    }
    rs.acceptChanges(); // as if read from the database
    return rs;
}

// Starts from the first row whatever the current position, and leaves the Recordset at eof.
QStringList column(Recordset &rs, int field)
{
    QStringList out;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        out << rs.value(field).toString();
    return out;
}

// Stands in for a grid implementing ReadOnlyControl, so MakeFormReadOnly's call to setCellsLocked
// shows in m_locked.
class FakeGrid : public QWidget, public ReadOnlyControl
{
public:
    using QWidget::QWidget;
    void setCellsLocked(bool locked) override { m_locked = locked; }
    bool m_locked = false;
};

} // namespace

// Person 101 has a title and a middle name; 102 has an empty middle name and a Null title and
// rate, so its full name skips the blank, its salutation is the bare surname and its rate is 0.
TEST_F(HelpersTest, LookupsReadOneFieldAndNeverFail)
{
    EXPECT_EQ(GetPersonName(101), "Ann Cole");
    EXPECT_EQ(GetPersonName(101, true), "Ann B. Cole");
    EXPECT_EQ(GetPersonName(102, true), "Bob Dean");
    EXPECT_EQ(GetPersonFirstName(101), "Ann");
    EXPECT_EQ(GetPersonSalutation(101, true), "Dr. Cole");
    EXPECT_EQ(GetPersonSalutation(101, false), "Cole");
    EXPECT_EQ(GetPersonSalutation(102, true), "Dean");
    EXPECT_DOUBLE_EQ(GetPersonHourlyRate(101), 42.5);
    EXPECT_DOUBLE_EQ(GetPersonHourlyRate(102), 0.0);
    EXPECT_EQ(GetCompanyFullName(201), "Acme Ltd.");
    EXPECT_EQ(GetProjectFullName(301), "Top:Sub");
    EXPECT_DOUBLE_EQ(GetMaterialCost(401), 0.35);
    EXPECT_DOUBLE_EQ(GetLastCurrencyRate(7), 1.5) << "the latest action's rate";
    EXPECT_DOUBLE_EQ(GetLastCurrencyRate(8), 1.0) << "a rate of 0 counts as 1";
    EXPECT_DOUBLE_EQ(GetLastCurrencyRate(9), 1.0);

    // Key 0, a missing key and a connect string naming a missing file all give an empty or neutral
    // value rather than an error; the currency rate falls back to 1.
    EXPECT_EQ(GetPersonName(0), "");
    EXPECT_EQ(GetPersonName(999), "");
    EXPECT_DOUBLE_EQ(GetMaterialCost(999), 0.0);
    Session::current().ConnectString = BuildConnectionString("1", m_home.file("gone"), "", "", "");
    EXPECT_EQ(GetCompanyFullName(201), "");
    EXPECT_DOUBLE_EQ(GetLastCurrencyRate(7), 1.0);
}

// FillStatus puts each label in the item text and its key in the item data; ComboKey reads the
// selected item's data, or 0 when nothing is selected.
TEST_F(HelpersTest, CombosCarryKeysAndSelectByKey)
{
    QComboBox combo;
    EXPECT_EQ(ComboKey(&combo), 0) << "nothing selected";
    ASSERT_TRUE(FillStatus(&combo));
    ASSERT_GT(combo.count(), 1);
    EXPECT_EQ(combo.itemText(0), "New");
    EXPECT_EQ(combo.itemData(0).toInt(), 1);
    combo.setCurrentIndex(-1);
    EXPECT_EQ(ComboKey(&combo), 0);
    EXPECT_EQ(SelectComboKey(&combo, 2), 1);
    EXPECT_EQ(ComboKey(&combo), 2);
    EXPECT_EQ(SelectComboKey(&combo, QString("77")), -1);
    EXPECT_EQ(combo.currentIndex(), -1) << "an unknown key clears the selection";

    // With a (none) item keyed 0 at the end, the text x reads as key 0 and selects that item.
    combo.addItem("(none)", 0);
    EXPECT_EQ(SelectComboKey(&combo, QString("x")), combo.count() - 1)
        << "a key that is not a number is 0";

    ASSERT_TRUE(FillPriority(&combo));
    EXPECT_EQ(combo.itemText(0), "Low");
    ASSERT_TRUE(FillReplyStatus(&combo));
    EXPECT_EQ(combo.itemText(2), "Replied");
    // Department 90, with parent 2, is expected right after Sales and indented, while
    // kPlainTextRole keeps its name without the indent.
    ASSERT_TRUE(FillDepartments(&combo));
    const int sales = combo.findText("Sales");
    ASSERT_GE(sales, 0);
    EXPECT_EQ(combo.itemText(sales + 1), "  -Field sales");
    EXPECT_EQ(combo.itemData(sales + 1, kPlainTextRole).toString(), "Field sales");
    EXPECT_EQ(combo.itemData(sales + 1).toInt(), 90);
}

// Each row is expected to be ranked by name ignoring case, its Ierarch set to its parent's Ierarch
// plus its own rank in six digits, and the rows ordered by Ierarch and indented by depth. In the
// deeper tree the names sort a, b, Root, z, so Root is 000003, a is 000003.000001, z is
// 000003.000001.000004 and b is 000003.000002.
TEST(IndentHierarchy, PutsEveryChildUnderItsParentWithSiblingsByName)
{
    struct Case
    {
        const char *name;
        QVector<std::tuple<int, const char *, int>> rows;
        QStringList names;
        QStringList orders;
    };
    // A parent key that matches no row makes that row a root, and a circle of parents must still
    // end with one root.
    const Case cases[] = {
        {"roots A and B, child C of A",
         {{1, "A", 0}, {2, "B", 0}, {3, "C", 1}},
         {"A", "  -C", "B"},
         {"000001", "000001.000003", "000002"}},
        {"a deeper tree",
         {{1, "Root", 0}, {2, "b", 1}, {3, "a", 1}, {4, "z", 3}},
         {"Root", "  -a", "   -z", "  -b"},
         {"000003", "000003.000001", "000003.000001.000004", "000003.000002"}},
        {"a child whose parent has the larger key",
         {{2, "Alpha", 5}, {3, "Mid", 0}, {5, "Zeta", 0}},
         {"Mid", "Zeta", "  -Alpha"},
         {"000002", "000003", "000003.000001"}},
        {"an orphan sorts as a root",
         {{1, "Beta", 0}, {7, "Orphan", 99}, {3, "Alpha", 1}},
         {"Beta", "  -Alpha", "Orphan"},
         {"000002", "000002.000001", "000003"}},
        {"a circle of parents does not hang",
         {{1, "X", 2}, {2, "Y", 1}},
         {"X", "  -Y"},
         {"000001", "000001.000002"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Recordset rs = tree(c.rows);
        ASSERT_TRUE(IndentHierarchy(rs, "GroupID", "GroupName", "Parent", "Ierarch"));
        EXPECT_EQ(column(rs, 1), c.names);
        EXPECT_EQ(column(rs, 3), c.orders);
        // The rewritten names and orders are for display only, so they must not show as edits to
        // save.
        EXPECT_FALSE(rs.hasPendingChanges()) << "display values only";
        rs.moveFirst();
        EXPECT_EQ(rs.absolutePosition(), 1);
    }
    Recordset empty = tree({});
    EXPECT_TRUE(IndentHierarchy(empty, "GroupID", "GroupName", "Parent", "Ierarch"));
    Recordset rs = tree({{1, "A", 0}});
    // An empty Recordset succeeds, but a field name that does not exist makes it return false.
    EXPECT_FALSE(IndentHierarchy(rs, "GroupID", "GroupName", "Parent", "Nope"));
}

TEST(GridFill, ShowsEveryFieldWithItsWidthNullsAndDates)
{
    Recordset rs({field("PKey", AdoType::Integer), field("Amount", AdoType::Double),
                  field("StartDate", AdoType::Date), field("Name", AdoType::VarWChar),
                  field("Done", AdoType::Boolean)});
    rs.addNew();
    rs.setValue(0, 1);
    rs.setValue(1, 2.5);
    rs.setValue(2, QDateTime(QDate(2009, 3, 7), QTime(14, 5)));
    rs.setValue(3, "first");
    rs.setValue(4, true);
    // This row sets only PKey, so Amount, StartDate, Name and Done stay Null.
    rs.addNew();
    rs.setValue(0, 2);

    GridData grid;
    // With true, dates show as day, month name, year, hours and minutes; the call with false
    // further down uses the locale's short date instead.
    FillGridFromRecordset(rs, grid, true);
    ASSERT_EQ(grid.rowCount(), 2);
    ASSERT_EQ(grid.columnCount(), 5);
    EXPECT_EQ(grid.heading(2), "StartDate");
    EXPECT_EQ(grid.fieldType(1), AdoType::Double);
    // Integer, Double and Date columns get 1200, VarWChar and Boolean 1700.
    const int widths[] = {1200, 1200, 1200, 1700, 1700};
    for (int c = 0; c < 5; ++c)
        EXPECT_EQ(grid.columnWidth(c), widths[c]) << c;
    EXPECT_EQ(grid.text(0, 1), "2.5");
    EXPECT_EQ(grid.text(0, 2), "07-Mar-2009 14:05");
    EXPECT_EQ(grid.value(0, 2).toDateTime(), QDateTime(QDate(2009, 3, 7), QTime(14, 5)));
    EXPECT_EQ(grid.text(0, 4), "True");
    EXPECT_EQ(grid.text(1, 1), "0") << "a Null number shows 0";
    EXPECT_EQ(grid.text(1, 3), "") << "a Null text shows nothing";
    EXPECT_EQ(grid.text(1, 2), "");
    EXPECT_FALSE(grid.value(1, 1).isValid()) << "the value stays Null";

    FillGridFromRecordset(rs, grid, false);
    EXPECT_EQ(grid.text(0, 2), "3/7/09") << "the locale's short date";

    // Only grid row 1 is refilled from the current record, so the changed Name shows without
    // rebuilding the grid.
    rs.moveLast();
    rs.setValue(3, "second");
    FillGridRow(rs, grid, 1, false);
    EXPECT_EQ(grid.text(1, 3), "second");
}

// Two answers are scripted, yes then no; the third question finds none left and takes the default,
// which every prompt here sets to No.
TEST(Dialogs, AskThroughThePrompterWithNoAsDefault)
{
    test::ScriptedPrompter prompter;
    prompter.answer(true);
    prompter.answer(false);
    EXPECT_TRUE(ConfirmDelete());
    EXPECT_FALSE(AskSaveChanges());
    EXPECT_FALSE(AskYesNo("Widen the project?")) << "an unanswered question takes the default";
    ASSERT_EQ(prompter.shown().size(), 3);
    EXPECT_EQ(prompter.shown()[0].text, "Are you sure you want to delete this record?");
    EXPECT_EQ(prompter.shown()[0].title, "Close without save ");
    EXPECT_EQ(prompter.shown()[1].text, "Save or don't save?");
    EXPECT_EQ(prompter.shown()[1].title, "Save or not ");
    EXPECT_EQ(prompter.shown()[1].helpContext, 1000);
    EXPECT_EQ(prompter.shown()[2].text, "Widen the project?");
    for (const auto &shown : prompter.shown())
        EXPECT_FALSE(shown.defaultYes);
}

// The form is found by object name ignoring case, by its Tag property, and by its pbTekKey
// property, which ShowFormWithKey must match before it shows the form.
TEST(FormRegistry, FindsWindowsByNameTagAndKeyAndLocksThem)
{
    auto *form = new QWidget;
    form->setObjectName("frmTask");
    form->setProperty("Tag", "Task");
    form->setProperty("pbTekKey", 5);
    auto *layout = new QVBoxLayout(form);
    auto *edit = new QLineEdit(form);
    auto *combo = new QComboBox(form);
    combo->setEditable(true);
    auto *date = new QDateEdit(form);
    auto *spin = new QSpinBox(form);
    auto *ok = new QPushButton("OK", form);
    auto *cancel = new QPushButton("&Cancel", form);
    auto *grid = new FakeGrid(form);
    for (QWidget *w : std::initializer_list<QWidget *>{edit, combo, date, spin, ok, cancel, grid})
        layout->addWidget(w);

    EXPECT_TRUE(IsFormLoaded("frmTask"));
    EXPECT_TRUE(IsFormLoaded("FRMTASK"));
    EXPECT_FALSE(IsFormLoaded("frmProject"));
    EXPECT_TRUE(IsFormLoadedWithTag("frmTask", "Task"));
    EXPECT_FALSE(IsFormLoadedWithTag("frmTask", "Project"));
    EXPECT_FALSE(ShowFormWithKey("frmTask", 6));
    EXPECT_TRUE(ShowFormWithKey("frmTask", 5));
    EXPECT_TRUE(form->isVisible());

    // Line edits become read-only; combos, dates, spin boxes and OK are disabled; the &Cancel
    // button stays enabled; and each ReadOnlyControl gets its cells locked.
    MakeFormReadOnly(form);
    EXPECT_TRUE(edit->isReadOnly());
    EXPECT_FALSE(combo->isEnabled());
    EXPECT_FALSE(date->isEnabled());
    EXPECT_FALSE(spin->isEnabled());
    EXPECT_FALSE(ok->isEnabled());
    EXPECT_TRUE(cancel->isEnabled());
    EXPECT_TRUE(grid->m_locked);

    delete form;
    EXPECT_FALSE(IsFormLoaded("frmTask"));
}

TEST(HintList, RemembersValuesAndCompletesWhatIsTyped)
{
    test::TempHome home;
    {
        // CRLF and LF endings are mixed and the empty line is skipped, giving three items with the
        // first selected.
        QFile f(programFile("afcity.dat"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Berlin\r\nBern\n\nparis\n");
    }
    QListWidget list;
    LoadHintList(&list, "afcity.dat");
    ASSERT_EQ(list.count(), 3);
    EXPECT_EQ(list.currentRow(), 0);

    QLineEdit box;
    installAutoComplete(&box, &list);
    // be matches Berlin ignoring case; the whole item shows with the completed tail selected, so
    // the next keys type over it.
    QTest::keyClicks(&box, "be");
    EXPECT_EQ(box.text(), "Berlin");
    EXPECT_EQ(box.selectedText(), "rlin") << "typing goes on over the completed tail";
    QTest::keyClicks(&box, "rn");
    EXPECT_EQ(box.text(), "Bern");
    EXPECT_FALSE(box.hasSelectedText());
    // Each Backspace removes the last typed letter and completes again: Bern becomes Ber, showing
    // Berlin with lin selected, then Be with rlin selected.
    QTest::keyClick(&box, Qt::Key_Backspace);
    EXPECT_EQ(box.text(), "Berlin") << "the shorter text is completed again";
    EXPECT_EQ(box.selectedText(), "lin");
    QTest::keyClick(&box, Qt::Key_Backspace);
    EXPECT_EQ(box.text(), "Berlin") << "the last typed letter goes, the completion stays";
    EXPECT_EQ(box.selectedText(), "rlin");
    // Delete empties the box, and P then completes to the stored spelling paris.
    QTest::keyClick(&box, Qt::Key_Delete);
    EXPECT_EQ(box.text(), "");
    QTest::keyClicks(&box, "P");
    EXPECT_EQ(box.text(), "paris");

    // Only text that no item already begins with is added: Berlin and Bern keep Ber out, while
    // Rome is appended as the fourth line.
    box.setText("Ber");
    ASSERT_TRUE(SaveHintList(&list, &box, "afcity.dat").ok());
    EXPECT_EQ(list.count(), 3) << "an item already begins with it";
    box.setText("Rome");
    ASSERT_TRUE(SaveHintList(&list, &box, "afcity.dat").ok());
    QListWidget again;
    LoadHintList(&again, "afcity.dat");
    ASSERT_EQ(again.count(), 4);
    EXPECT_EQ(again.item(3)->text(), "Rome");
}

TEST(DesktopHelpers, MailToColoursAndPause)
{
    // Subject and body are percent-encoded and joined with &, a line break becomes %0D%0A, and a
    // mailto prefix already given is kept in its own case.
    EXPECT_EQ(mailToUrl("a@b.com", "Hello world", ""), "mailto:a@b.com?subject=Hello%20world");
    EXPECT_EQ(mailToUrl("MailTo:a@b.com", "", "Line 1\nA & B"),
              "MailTo:a@b.com?body=Line%201%0D%0AA%20%26%20B");
    EXPECT_EQ(mailToUrl("a@b.com", "Re: x?", "y"), "mailto:a@b.com?subject=Re%3A%20x%3F&body=y");

    EXPECT_EQ(ColorByName("Blue"), 16695740);
    EXPECT_EQ(ColorByName("TURKUOISE"), 15464906);
    EXPECT_EQ(ColorByName("pink"), 0);

    // The timer firing inside Pause shows that Pause keeps handling events while it waits at least
    // 0.2 seconds.
    bool ticked = false;
    QTimer::singleShot(20, [&] { ticked = true; });
    QElapsedTimer clock;
    clock.start();
    Pause(0.2);
    EXPECT_GE(clock.elapsed(), 200);
    EXPECT_TRUE(ticked) << "events go on while it waits";
}

// Hint lists and grid layouts are written privately; two copies adding values to one list keep
// both; a disk that fails keeps the files as they were and tells the user once, not per key.
TEST(ProgramFiles, PrivateFilesSharedListsAndOneMessagePerFailure)
{
    // Both lists load before either value is saved, so each save must merge with what is on disk
    // for Oslo and Lima to both survive.
    test::TempHome home;
    test::ScriptedPrompter prompter;
    QListWidget first, second;
    LoadHintList(&first, "afcity.dat");
    LoadHintList(&second, "afcity.dat");
    QLineEdit box;
    box.setText("Oslo");
    ASSERT_TRUE(SaveHintList(&first, &box, "afcity.dat").ok());
    box.setText("Lima");
    ASSERT_TRUE(SaveHintList(&second, &box, "afcity.dat").ok());
    QListWidget again;
    LoadHintList(&again, "afcity.dat");
    ASSERT_EQ(again.count(), 2) << "the second copy keeps what the first one added";
    EXPECT_EQ(again.item(0)->text(), "Oslo");
    EXPECT_EQ(again.item(1)->text(), "Lima");

    QStandardItemModel model(2, 3);
    QTableView grid;
    grid.setModel(&model);
    SaveGridLayout(&grid, "TaskList");
    // Each file may be read and written by its owner only.
    for (const char *name : {"afcity.dat", "ProjectGr.ini"}) {
        const auto perms = std::filesystem::status(home.file(name).toStdString()).permissions();
        EXPECT_EQ(perms & std::filesystem::perms::all,
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write)
            << name;
    }

    auto bytes = [&](const char *name) {
        QFile f(home.file(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray layout = bytes("ProjectGr.ini");
    const QByteArray hints = bytes("afcity.dat");
    // Widening column 1 makes the next layout differ from the saved bytes; the write limit of 10
    // then makes these writes fail until -1 lifts it.
    grid.setColumnWidth(1, 321); // column 0 is the key column, never stored
    setWriteLimitForTesting(10);
    // Two failing grid saves in a row give a single message, and the failing hint save also
    // reports it through the returned Status.
    SaveGridLayout(&grid, "TaskList");
    SaveGridLayout(&grid, "TaskList");
    box.setText("Quito");
    EXPECT_FALSE(SaveHintList(&again, &box, "afcity.dat").ok());
    setWriteLimitForTesting(-1);
    // Both files keep their earlier bytes, and the prompter has seen one message per file, each
    // naming its file.
    EXPECT_EQ(bytes("ProjectGr.ini"), layout);
    EXPECT_EQ(bytes("afcity.dat"), hints);
    ASSERT_EQ(prompter.texts().size(), 2) << prompter.texts().join("|").toStdString();
    EXPECT_TRUE(prompter.texts()[0].contains("ProjectGr.ini"));
    EXPECT_TRUE(prompter.texts()[1].contains("afcity.dat"));

    SaveGridLayout(&grid, "TaskList"); // room again: written, and nothing to tell
    EXPECT_EQ(prompter.texts().size(), 2);
    EXPECT_NE(bytes("ProjectGr.ini"), layout);
}
