/*
 * GoogleTest cases that drive the record list window, its column options dialog and its group
 * dialog against a test database. The window runs with a scripted prompter that answers and
 * records message boxes, and with a recording navigator that captures editor requests instead of
 * opening editors. Fixture installs that navigator for the life of each test. It writes the tree
 * mode into the settings before a window loads, so each list opens in the mode the test needs. Any
 * call that blocks on a modal dialog must be preceded by onNextDialog (or search), which arms a
 * handler that acts on the dialog once it appears.
 */
#include "browse/categorytreeview.h"
#include "browse/columncatalog.h"
#include "browse/kindicons.h"
#include "browse/listkind.h"
#include "browse/listmodel.h"
#include "browse/listoptionsdialog.h"
#include "browse/listwindow.h"
#include "browse/newgroupdialog.h"
#include "core/inifile.h"
#include "core/programfolder.h"
#include "shell/desktophelpers.h"
#include "shell/navigator.h"
#include "shell/winunits.h"
#include "tests/browse/browsefixture.h"
#include "tests/support/scriptedprompter.h"

#include <QApplication>
#include <QComboBox>
#include <QDataStream>
#include <QDragMoveEvent>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace velmora;

namespace {

// Runs `handle` on the next modal dialog as soon as it is shown.
void onNextDialog(std::function<void(QWidget *)> handle)
{
    // The dialog only appears inside the blocking call that follows, so a heap timer polls every
    // 10 ms; it has to outlive this function and deletes itself once it finds a modal widget.
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, handle] {
        // activeModalWidget is null until a dialog runs its own loop; stopping before handle keeps
        // this timer from firing again while handle runs, even if handle clicks something that
        // starts another nested loop.
        if (QWidget *w = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            handle(w);
        }
    });
    timer->start();
}

// Arms the handler for the NewGroupDialog that find() shows to ask for the text, so it must be
// called before find(); the text goes into Text1 and OK confirms it.
void search(const QString &text)
{
    onNextDialog([text](QWidget *w) {
        auto *dialog = qobject_cast<NewGroupDialog *>(w);
        ASSERT_NE(dialog, nullptr);
        dialog->Text1->setText(text);
        dialog->OKButton->click();
    });
}

// Navigator that keeps every openEditorFor request for later checks and returns `answer` as the
// editor's result; the pick and plain open calls always return 0.
struct RecordingNavigator : Navigator
{
    QVector<EditorRequest> requests;
    // Returned unchanged by each openEditorFor call; 0 unless a test sets it.
    long answer = 0;
    long pickRecord(const QString &, long, QWidget *) override { return 0; }
    long openEditor(const QString &, long, bool, QWidget *) override { return 0; }
    long openEditorFor(const EditorRequest &r) override
    {
        requests.append(r);
        return answer;
    }
    void openList(const QString &) override {}
    // The parent widget passed to each openEmailImport call, in call order.
    QVector<QWidget *> emailImports;
    void openEmailImport(QWidget *parent) override { emailImports.append(parent); }
};

// Per-test environment: the database, the prompter and the navigator. The constructor installs the
// navigator globally and the destructor removes it, so no later test reaches a navigator that has
// been destroyed.
struct Fixture
{
    test::BrowseDb fx;
    test::ScriptedPrompter prompter;
    RecordingNavigator navigator;
    Fixture() { Navigator::install(&navigator); }
    ~Fixture() { Navigator::install(nullptr); }

    // Stores the mode under section "List"+regim, key regim+"Group", before load(); for example
    // open("Task", kModeProjects) writes the mode to ListTask/TaskGroup. pbRegim is set before
    // load(), the order every window in this file uses.
    std::unique_ptr<ListWindow> open(const char *regim, int mode = 1)
    {
        WriteIni(settingsFile(), QStringLiteral("List") + regim, QString(regim) + "Group",
                 QString::number(mode));
        auto w = std::make_unique<ListWindow>(ListWindow::Form::Mdi);
        w->pbRegim = QString::fromLatin1(regim);
        // A fixed size keeps the screenshots that some tests save the same size between runs.
        w->resize(900, 520);
        w->load();
        w->show();
        return w;
    }
};

// Reads column c for each record, counted with recordCount, so an empty node gives an empty list
// even though the window still shows one empty row.
QStringList column(const ListWindow &w, int c)
{
    QStringList out;
    for (int r = 0; r < w.model()->recordCount(); ++r)
        out << w.model()->textAt(r, c);
    return out;
}

} // namespace

// Five tasks A to E, with C referenced by a document. Deleting B, C and D asks once, refuses C,
// and leaves A, C, E. The current row then moves to E, the row after the selection, and the
// counter shows 3/3.
TEST(ListWindow, DeletingThreeRowsKeepsTheReferencedOne)
{
    Fixture f;
    QVector<long> keys;
    for (const char *name : {"A", "B", "C", "D", "E"})
        keys << f.fx.run(QStringLiteral("insert into Task (TskName) values ('%1')").arg(name));
    f.fx.run(QStringLiteral("insert into Document (DocumentName, TaskKey) values ('Note', %1)")
                 .arg(keys[2]));
    // No categories exist, so all five tasks are listed at the root and rows 0 to 4 are A to E.
    auto w = f.open("Task", kModeCategories);
    ASSERT_EQ(w->model()->recordCount(), 5);
    w->setCurrentRow(1);
    w->grid()->selectionModel()->select(
        // As a user's drag selects them: the visible cells only.
        QItemSelection(w->model()->index(1, 1),
                       w->model()->index(3, w->model()->columnCount() - 1)),
        QItemSelectionModel::Select);
    // Only one yes is queued because the whole selection is confirmed by a single question; the
    // refusal for C follows as a second text.
    f.prompter.answer(true);
    w->deleteRecords();
    EXPECT_EQ(f.prompter.texts(), QStringList({"Are you sure you want to delete this record?",
                                               "You can't delete. Task has document"}));
    EXPECT_EQ(column(*w, 1), QStringList({"A", "C", "E"}));
    EXPECT_EQ(w->currentKey(), keys[4]); // the row that followed the selection
    EXPECT_EQ(w->counterText(), "3/3");

    // Deleting the last row selects the row above it.
    f.prompter.clear();
    f.prompter.answer(true);
    // Row 2 is E, the last of A, C, E. Deleting it leaves A, C, and the current record falls back
    // to C, which is keys[2].
    w->setCurrentRow(2);
    w->deleteRecords();
    EXPECT_EQ(column(*w, 1), QStringList({"A", "C"}));
    EXPECT_EQ(w->currentKey(), keys[2]);
}

// Find starts from the current row, ignores case and wraps. From row 2 (Gamma), "ALP" wraps to
// Alpha at row 0 without any prompt, and "delta" moves on to row 3. "nowhere" leaves the row at 3
// and reports "No match found".
TEST(ListWindow, FindWrapsOnceThenSaysNoMatch)
{
    Fixture f;
    for (const char *name : {"Alpha", "Beta", "Gamma", "Delta"})
        f.fx.run(QStringLiteral("insert into Material (MaterialName) values ('%1')").arg(name));
    auto w = f.open("Material", kModeCategories);
    ASSERT_EQ(w->model()->recordCount(), 4);
    w->setCurrentRow(2);
    search("ALP");
    w->find();
    EXPECT_EQ(w->currentRow(), 0);
    EXPECT_TRUE(f.prompter.texts().isEmpty());
    search("delta");
    w->find();
    EXPECT_EQ(w->currentRow(), 3);
    search("nowhere");
    w->find();
    EXPECT_EQ(w->currentRow(), 3);
    EXPECT_EQ(f.prompter.texts(), QStringList({"No match found"}));
}

// pick() shows a modal list for the kind with the given key preselected and the delete button
// hidden. Selecting row 0 returns company a, and cancelling returns 0. Either way the window size
// is written under section "ListMCompany".
TEST(ListWindow, SelectionWindowReturnsTheChosenKeyOrZero)
{
    Fixture f;
    const long a = f.fx.run("insert into Company (CompanyName, Fullname) values ('A', 'Acme')");
    const long b = f.fx.run("insert into Company (CompanyName, Fullname) values ('B', 'Bolt')");
    // Capturing by reference is fine because pick() does not return until this handler has closed
    // the dialog.
    onNextDialog([&](QWidget *w) {
        auto *list = qobject_cast<ListWindow *>(w);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->objectName(), "PersonListM");
        EXPECT_EQ(list->currentKey(), b); // preselected
        EXPECT_FALSE(list->cmdDelete->isVisible());
        test::savePng(list, "browse-selection-company");
        list->setCurrentRow(0);
        list->cmdSelect->click();
    });
    EXPECT_EQ(ListWindow::pick("Company", b, nullptr), a);
    onNextDialog([](QWidget *w) { qobject_cast<ListWindow *>(w)->cmdCancel->click(); });
    EXPECT_EQ(ListWindow::pick("Company", a, nullptr), 0);
    // The size is remembered for the next time.
    EXPECT_FALSE(ReadIni(settingsFile(), "ListMCompany", "MWidth").isEmpty());
}

TEST(ListWindow, NewIsOfferedByRightAndTakesTheNodesDefaults)
{
    Fixture f;
    // With only the show right, New is hidden; the temporary window is destroyed at the end of the
    // statement.
    test::BrowseDb::loginWith({Right::AccountShow});
    EXPECT_FALSE(f.open("Account")->cmdNew->isVisibleTo(nullptr));
    test::BrowseDb::loginWith({Right::AccountShow, Right::AccountNew});
    auto account = f.open("Account");
    EXPECT_TRUE(account->cmdNew->isVisible());

    // Status 0 and all rights undo the restricted logins above for the rest of the test.
    Session::current().CurrentUserStatus = 0;
    Session::current().rights.grantAll();
    const long project = f.fx.run("insert into Project (ProjectName) values ('Harbour')");
    const long task = f.fx.run(
        QStringLiteral("insert into Task (TskName, Project) values ('Pour', %1)").arg(project));
    // In project mode the node key is "gr" followed by the project key; selecting it lists the one
    // task filed under that project.
    auto w = f.open("Task", kModeProjects);
    w->tree()->setCurrentItem(w->tree()->item(QStringLiteral("gr%1").arg(project)));
    ASSERT_EQ(w->model()->recordCount(), 1);
    // newRecord sends key 0 and takes the selected project as the new record's project, opened
    // non-modally. editRecord sends the current task's key and the node key as lastKey.
    w->newRecord();
    w->editRecord();
    ASSERT_EQ(f.navigator.requests.size(), 2);
    EXPECT_EQ(f.navigator.requests[0].key, 0);
    EXPECT_EQ(f.navigator.requests[0].project, project);
    EXPECT_FALSE(f.navigator.requests[0].modal);
    EXPECT_EQ(f.navigator.requests[1].key, task);
    EXPECT_EQ(f.navigator.requests[1].lastKey, QStringLiteral("gr%1").arg(project));
}

// AfterEdit reloads the given node and reselects the edited key while that record is still in the
// node. Here renaming Nut keeps it selected with its new text, and clearing Screw's category drops
// the count from 3 to 2 and leaves the selection elsewhere.
TEST(ListWindow, AfterEditReselectsTheRecordUnlessItMovedAway)
{
    Fixture f;
    const long cat = f.fx.run("insert into MaterialGroup (GroupName) values ('Steel')");
    QVector<long> keys;
    for (const char *name : {"Bolt", "Nut", "Screw"})
        keys << f.fx.run(QStringLiteral("insert into Material (MaterialName, Categories) values "
                                        "('%1', %2)")
                             .arg(name)
                             .arg(cat));
    auto w = f.open("Material");
    const QString node = QStringLiteral("gr%1").arg(cat);
    w->tree()->setCurrentItem(w->tree()->item(node));
    ASSERT_EQ(w->model()->recordCount(), 3);
    // The rename goes straight to the database, so only the AfterEdit reload can bring "Nut M8"
    // into the grid.
    f.fx.run(
        QStringLiteral("update Material set MaterialName='Nut M8' where PKey=%1").arg(keys[1]));
    w->AfterEdit(node, keys[1], 0);
    EXPECT_EQ(w->currentKey(), keys[1]);
    EXPECT_EQ(w->model()->textAt(w->currentRow(), 1), "Nut M8");
    f.fx.run(QStringLiteral("update Material set Categories=0 where PKey=%1").arg(keys[2]));
    w->AfterEdit(node, keys[2], 0);
    EXPECT_EQ(w->model()->recordCount(), 2);
    EXPECT_NE(w->currentKey(), keys[2]);
}

// The first header click on a column sorts ascending and the second sorts descending. The
// descending order survives a node reload and two mode changes, and ends stored in the model as
// "ProjectName desc".
TEST(ListWindow, SortingByHeaderTogglesAndSurvivesANodeChange)
{
    Fixture f;
    for (const char *name : {"b", "c", "a"})
        f.fx.run(QStringLiteral("insert into Project (ProjectName) values ('%1')").arg(name));
    auto w = f.open("Project");
    w->sortByColumn(1);
    EXPECT_EQ(column(*w, 1), QStringList({"a", "b", "c"}));
    w->sortByColumn(1);
    EXPECT_EQ(column(*w, 1), QStringList({"c", "b", "a"}));
    w->ReloadNode(rootKey());
    EXPECT_EQ(column(*w, 1), QStringList({"c", "b", "a"}));
    // A new tree mode empties the grid before its first node loads; the sort comes back.
    w->chooseMode(kModeTypes);
    EXPECT_EQ(column(*w, 1), QStringList({"c", "b", "a"}));
    w->chooseMode(kModeCategories);
    EXPECT_EQ(column(*w, 1), QStringList({"c", "b", "a"}));
    EXPECT_EQ(w->model()->sortText(), "ProjectName desc");
}

// recordsDropped with a group node writes that group into each dropped record's Categories;
// dropping on the root changes nothing. On close the window saves its mode and node, and a new
// window restores them on load.
TEST(ListWindow, DroppedRowsAreFiledAndTreeStateIsRemembered)
{
    Fixture f;
    const long staff = f.fx.run("insert into PersonGroup (GroupName) values ('Staff')");
    const long p = f.fx.run("insert into Person (LastName) values ('Smith')");
    {
        auto w = f.open("Person", kModeCategories);
        const int before = w->model()->recordCount(); // the administrator's person too
        // Smith starts uncategorised and so is listed at the root; once filed under Staff he
        // leaves that list.
        emit w->tree()->recordsDropped({p}, QStringLiteral("gr%1").arg(staff));
        const QString categoryOfP =
            QStringLiteral("select Categories from Person where PKey=%1").arg(p);
        EXPECT_EQ(f.fx.scalar(categoryOfP), staff);
        EXPECT_EQ(w->model()->recordCount(), before - 1); // it left the root's list
        emit w->tree()->recordsDropped({p}, rootKey());   // the root files nothing
        EXPECT_EQ(f.fx.scalar(categoryOfP), staff);
        w->tree()->setCurrentItem(w->tree()->item(QStringLiteral("gr%1").arg(staff)));
        // Closing inside the scope saves the tree state before the window is destroyed.
        w->close();
    }
    // Built without f.open so no mode is written to the settings first; whatever load() restores
    // comes from the close above.
    auto again = std::make_unique<ListWindow>(ListWindow::Form::Mdi);
    again->pbRegim = "Person";
    again->load();
    EXPECT_EQ(again->treeState().mode, kModeCategories);
    EXPECT_EQ(again->nodeKey(), QStringLiteral("gr%1").arg(staff));
    EXPECT_EQ(again->model()->recordCount(), 1);
}

namespace {

// Drags `mime` over node `nodeKey` of a tree and drops it there, as the mouse would; whether
// the tree took it (a refused drag shows the forbidden cursor and drops nothing).
bool dropOnNode(CategoryTreeView *tree, const QString &nodeKey, const QMimeData *mime)
{
    // A missing node counts as a refused drop.
    QTreeWidgetItem *item = tree->item(nodeKey);
    if (!item) return false;
    // The centre of the item's rectangle makes every event target that node.
    const QPoint at = tree->visualItemRect(item).center();
    QDragEnterEvent enter(at, Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tree->viewport(), &enter);
    QDragMoveEvent move(at, Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tree->viewport(), &move);
    // The drop is sent only when both enter and move were accepted, as a real drag would behave.
    if (!enter.isAccepted() || !move.isAccepted()) return false;
    QDropEvent drop(at, Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tree->viewport(), &drop);
    return drop.isAccepted();
}

} // namespace

// The person tree files a drop only when the payload names the person kind, this database and this
// process. A drop it accepts without the edit right shows one message and changes nothing. Each
// case is checked by whether the drop was taken, by Smith's category afterwards, and by the number
// of prompts.
TEST(ListWindow, TreeFilesOnlyRowsDraggedFromItsOwnKindAndDatabase)
{
    Fixture f;
    const long staff = f.fx.run("insert into PersonGroup (GroupName) values ('Staff')");
    const long smith = f.fx.run("insert into Person (LastName) values ('Smith')");
    // A task whose key is the person's: a drop that trusted the keys alone would move Smith.
    f.fx.run(QStringLiteral("insert into Task (PKey, TskName) values (%1, 'Pour')").arg(smith));
    auto tasks = f.open("Task", kModeCategories);
    auto persons = f.open("Person", kModeCategories);
    persons->move(tasks->width() + 10, 0);
    tasks->setCurrentRow(0);
    ASSERT_EQ(tasks->currentKey(), smith);
    const auto smithRow = persons->model()->rowOfKey(smith);
    ASSERT_TRUE(smithRow.ok() && smithRow.value() >= 0);
    persons->setCurrentRow(smithRow.value());

    // Decodes the person list's own drag payload for the current row (Smith), lets a case change
    // one field, then encodes it again. Each case therefore differs from a valid drag in that one
    // field only.
    const auto variant = [&](const std::function<void(RecordDrag &)> &change) {
        std::unique_ptr<QMimeData> own(persons->dragMime());
        RecordDrag d = recordDragFromMime(own.get());
        change(d);
        return std::unique_ptr<QMimeData>(mimeForRecordDrag(d));
    };
    // Smith's key under the record-keys MIME type, with none of the origin fields that
    // recordDragFromMime reads.
    QByteArray keysOnly;
    QDataStream(&keysOnly, QIODevice::WriteOnly) << qint64(smith);
    auto bare = std::make_unique<QMimeData>();
    bare->setData("application/x-velmora-record-keys", keysOnly);

    struct Case
    {
        const char *name;
        std::unique_ptr<QMimeData> mime;
        bool mayEdit;
        bool accepted;
        long category; // Smith's afterwards
    };
    // The cases run in order against one database, and the only one that files Smith is last, so
    // every earlier case can expect his category to still be 0.
    Case cases[] = {
        {"a task row on the person tree", std::unique_ptr<QMimeData>(tasks->dragMime()), true,
         false, 0},
        {"keys that do not say where they come from", std::move(bare), true, false, 0},
        {"a person row of another database",
         variant([](RecordDrag &d) { d.database = databaseIdentity() + "x"; }), true, false, 0},
        {"a person row from another copy of the program",
         variant([](RecordDrag &d) { d.process += 1; }), true, false, 0},
        {"a person row, but the user may not change persons", variant([](RecordDrag &) {}), false,
         true, 0},
        {"a person row of this list", variant([](RecordDrag &) {}), true, true, staff},
    };
    const QString categoryOfSmith =
        QStringLiteral("select Categories from Person where PKey=%1").arg(smith);
    for (Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case logs in again with exactly one right, either edit or show, so no rights carry
        // over from the case before.
        if (c.mayEdit)
            test::BrowseDb::loginWith({Right::PersonEdit});
        else
            test::BrowseDb::loginWith({Right::PersonShow});
        f.prompter.clear();
        EXPECT_EQ(dropOnNode(persons->tree(), QStringLiteral("gr%1").arg(staff), c.mime.get()),
                  c.accepted);
        EXPECT_EQ(f.fx.scalar(categoryOfSmith), c.category);
        // One prompt is expected only for an accepted drop without the edit right; refused drops
        // and permitted ones show none.
        EXPECT_EQ(f.prompter.texts().size(), c.accepted && !c.mayEdit ? 1 : 0);
    }
}

// An empty node reports recordCount 0 but the counter shows "1/1" for its one empty row, and the
// root shows "1/" and its record count. The person kind's red fills both the grid base and the
// window. Every kind has both a list icon and a select icon.
TEST(ListWindow, EmptyListCountsItsOneEmptyRowAndShowsTheKindsColourAndIcon)
{
    Fixture f;
    const long staff = f.fx.run("insert into PersonGroup (GroupName) values ('Staff')");
    f.fx.run("insert into Person (FirstName, LastName, Phone) values ('Ann', 'Brown', '555-98')");
    auto w = f.open("Person", kModeCategories);
    w->tree()->setCurrentItem(w->tree()->item(QStringLiteral("gr%1").arg(staff)));
    EXPECT_EQ(w->model()->recordCount(), 0);
    EXPECT_EQ(w->counterText(), "1/1");
    w->tree()->setCurrentItem(w->tree()->item(rootKey()));
    EXPECT_EQ(w->counterText(), QStringLiteral("1/%1").arg(w->model()->recordCount()));

    const QColor red = colorFromWinRgb(ColorByName("red"));
    EXPECT_EQ(w->grid()->palette().color(QPalette::Base), red);
    EXPECT_EQ(w->palette().color(QPalette::Window), red);
    EXPECT_FALSE(w->windowIcon().isNull());
    test::savePng(w.get(), "browse-person-kind-colour");
    for (const ListKind &kind : allListKinds()) {
        SCOPED_TRACE(kind.regim.toStdString());
        EXPECT_FALSE(kindIcon(kind.icon).isNull());
        EXPECT_FALSE(kindIcon(kind.selectIcon).isNull());
    }
}

// Only the Document kind shows the import button; clicking it passes the document window to the
// navigator as parent.
TEST(ListWindow, OnlyTheDocumentListOpensTheEmailImport)
{
    Fixture f;
    auto person = f.open("Person");
    EXPECT_FALSE(person->cmdImportEmail->isVisible());
    auto documents = f.open("Document");
    ASSERT_TRUE(documents->cmdImportEmail->isVisible());
    EXPECT_EQ(documents->cmdImportEmail->text(), "Import documents from emails, parse orders");
    documents->cmdImportEmail->click();
    EXPECT_EQ(f.navigator.emailImports, (QVector<QWidget *>{documents.get()}));
}

// Each kind's helpContext names a page buildShare()/help/<context>.html that must open and contain
// an <h1> heading.
TEST(ListWindow, EveryKindsHelpContextHasAPage)
{
    ASSERT_FALSE(test::buildShare().isEmpty());
    for (const ListKind &kind : allListKinds()) {
        SCOPED_TRACE(kind.regim.toStdString());
        const QString page =
            test::buildShare() + QStringLiteral("/help/%1.html").arg(kind.helpContext);
        QFile file(page);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << page.toStdString();
        EXPECT_TRUE(file.readAll().contains("<h1>"));
    }
}

// List1 holds the offered columns and List2 the chosen ones, four by default. select() moves the
// List1 current item across and moveUp raises the List2 current row. ok() writes the choice to the
// settings, and QueryString builds the list query from it.
TEST(ListOptions, ChosenColumnsGoToTheColumnFile)
{
    Fixture f;
    ListOptionsDialog dialog("Account");
    ASSERT_EQ(dialog.List2->count(), 4); // the defaults
    // Both company columns.
    for (const char *caption : {"Company", "Company Name", "Number"}) {
        const auto found = dialog.List1->findItems(caption, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << caption;
        dialog.List1->setCurrentItem(found.first());
        dialog.select();
    }
    // Rows 0 to 3 are the defaults, so row 4 is "Company", the first one added; moveUp puts it at
    // row 3.
    dialog.List2->setCurrentRow(4);
    dialog.moveUp();
    EXPECT_EQ(dialog.List2->item(3)->text(), "Company");
    ASSERT_TRUE(dialog.ok());
    const BaseQuery q = QueryString("Account");
    EXPECT_EQ(q.sql, "select PKey , AccountName, CurrencyName, BankName, CompanyName, "
                     "BankAddress, CompanyName from MonAccountList ");
    EXPECT_EQ(ReadIni(settingsFile(), "ListAccount", "List2Item3"), "10");
    // Four defaults plus three added make seven entries, List2Item0 to List2Item6, so List2Item7
    // holds the -1 that follows the last one.
    EXPECT_EQ(ReadIni(settingsFile(), "ListAccount", "List2Item7"), "-1");
    EXPECT_EQ(ReadIni(settingsFile(), "ListAccount", "ShowPeriod"), "0");
    // "Number" is offered again.
    ListOptionsDialog again("Account");
    EXPECT_EQ(again.List1->findItems("Number", Qt::MatchExactly).size(), 1);
    EXPECT_EQ(again.List2->count(), 6);
    // An empty choice leaves the file alone; the period frame is only where sheets are.
    while (again.List2->count() > 0) {
        again.List2->setCurrentRow(0);
        again.unselect();
    }
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(QueryString("Account").sql, q.sql);
    // isVisibleTo(nullptr) checks the frame without showing the dialog; Company lists have no
    // period frame, while hasPeriod reports one for Task.
    EXPECT_FALSE(ListOptionsDialog("Company").framePeriod->isVisibleTo(nullptr));
    EXPECT_TRUE(ListOptionsDialog::hasPeriod("Task"));
}

TEST(ListWindow, LooksRightInEveryMode)
{
    Fixture f;
    const long building = f.fx.run("insert into ProjectGroup (GroupName) values ('Building')");
    const long harbour = f.fx.run(
        QStringLiteral("insert into Project (ProjectName, Categories) values ('Harbour', %1)")
            .arg(building));
    const long office = f.fx.run("insert into Project (ProjectName) values ('Office move')");
    const long acme =
        f.fx.run("insert into Company (CompanyName, Fullname) values ('Acme', 'Acme Ltd')");
    const long smith =
        f.fx.run(QStringLiteral("insert into Person (FirstName, LastName, Phone, "
                                "CompanyKey) values ('John', 'Smith', '555-1234', %1)")
                     .arg(acme));
    f.fx.run("insert into Person (FirstName, LastName, Phone) values ('Ann', 'Brown', '555-9876')");
    f.fx.run("insert into PersonGroup (GroupName) values ('Staff'), ('Clients')");
    f.fx.run("insert into TaskType (GroupName) values ('Design'), ('Build')");
    // Twelve tasks alternate between projects: odd i goes to Harbour and even i to Office move,
    // six each.
    for (int i = 0; i < 12; ++i)
        f.fx.run(QStringLiteral("insert into Task (TskName, Project, StartDate, DeliveryDate, "
                                "Duration) values ('Task %1', %2, %3, %4, %5)")
                     .arg(i + 1)
                     .arg(i % 2 ? harbour : office)
                     .arg(45292 + i * 3)
                     .arg(45300 + i * 3)
                     .arg(8));
    f.fx.run(
        QStringLiteral("insert into Document (DocumentName, Subject, PersonFrom, DateCreate, "
                       "cType) values ('Offer 17', 'Prices', %1, 45300, 1), ('Letter', 'Hello', "
                       "%1, 45310, 0)")
            .arg(smith));
    f.fx.run("insert into DocumentType (GroupName) values ('Offer')");

    auto task = f.open("Task", kModeProjects);
    task->tree()->setCurrentItem(task->tree()->item(QStringLiteral("gr%1").arg(office)));
    test::savePng(task.get(), "browse-task-projects");
    task->chooseMode(kModeTime);
    task->tree()->setCurrentItem(task->tree()->item("grmon2024-01"));
    EXPECT_GT(task->model()->recordCount(), 0);
    test::savePng(task.get(), "browse-task-time");

    auto person = f.open("Person", kModeCategories);
    test::savePng(person.get(), "browse-person-categories");
    person->chooseMode(kModeCompanies);
    person->tree()->setCurrentItem(person->tree()->item(QStringLiteral("gr%1").arg(acme)));
    EXPECT_EQ(person->model()->recordCount(), 1);
    test::savePng(person.get(), "browse-person-companies");

    // In persons mode a document is listed under the person in PersonFrom, so Smith's node shows
    // both documents.
    auto document = f.open("Document", kModePersons);
    document->tree()->setCurrentItem(document->tree()->item(QStringLiteral("gr%1").arg(smith)));
    EXPECT_EQ(document->model()->recordCount(), 2);
    test::savePng(document.get(), "browse-document-persons");
    document->chooseMode(kModeTypes);
    document->tree()->setCurrentItem(document->tree()->item("gr1"));
    EXPECT_EQ(document->model()->recordCount(), 1);
    test::savePng(document.get(), "browse-document-types");

    ListOptionsDialog options("Task");
    options.show();
    test::savePng(&options, "browse-list-options");
    // The keys rely on this test's insert order: Staff and Clients were inserted first, so Key
    // clients gets key 3 with Clients, key 2, as its parent.
    f.fx.run("insert into PersonGroup (GroupName, Parent) values ('Key clients', 2)");
    NewGroupDialog group;
    group.pbRegim = "PersonGroup";
    group.tekKey = 3;
    // prepare() loads group tekKey from the pbRegim table into the dialog, setting the name and
    // the parent combo.
    ASSERT_TRUE(group.prepare());
    EXPECT_EQ(group.windowTitle(), "Edit ");
    EXPECT_EQ(group.Text1->text(), "Key clients");
    EXPECT_EQ(group.Combo1->currentData().toLongLong(), 2);
    // The parent combo leaves out the group itself, so a group cannot become its own parent.
    EXPECT_EQ(group.Combo1->findData(3LL), -1); // not its own parent
    EXPECT_EQ(group.Combo1->itemText(group.Combo1->findData(2LL)), "Clients");
    group.show();
    test::savePng(&group, "browse-frmnew");
}

// Creating a record from a selection window opens the editor modally. Afterwards the list switches
// from companies mode to categories, moves to the new person's Staff node and selects that person.
// Selecting then returns the new key from pick().
TEST(ListWindow, SelectionWindowShowsARecordCreatedFromItInItsCategory)
{
    Fixture f;
    const long staff = f.fx.run("insert into PersonGroup (GroupName) values ('Staff')");
    long created = 0;
    // The editor, opened modally, saves a person filed under Staff.
    struct CreatingNavigator : RecordingNavigator
    {
        std::function<long()> create;
        // Saves the new person during the call, as a modal editor would, and returns its key.
        long openEditorFor(const EditorRequest &r) override
        {
            requests.append(r);
            return create();
        }
    } navigator;
    navigator.create = [&] {
        created = f.fx.run(QStringLiteral("insert into Person (LastName, Categories) values "
                                          "('Newman', %1)")
                               .arg(staff));
        return created;
    };
    // The local navigator replaces the fixture's for this test; the last line puts the fixture's
    // back before the local one goes out of scope.
    Navigator::install(&navigator);
    // Selection windows keep their settings under "ListM"+kind, so this mode applies to
    // pick("Person").
    WriteIni(settingsFile(), "ListMPerson", "PersonGroup", "4"); // opened by companies
    onNextDialog([&](QWidget *w) {
        auto *list = qobject_cast<ListWindow *>(w);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->treeState().mode, kModeCompanies);
        list->newRecord();
        // value(0) gives a default request when none was made, so the check fails instead of
        // reading out of range.
        EXPECT_TRUE(navigator.requests.value(0).modal);
        EXPECT_EQ(list->treeState().mode, kModeCategories);
        EXPECT_EQ(list->nodeKey(), QStringLiteral("gr%1").arg(staff));
        EXPECT_EQ(list->currentKey(), created);
        list->cmdSelect->click();
    });
    EXPECT_EQ(ListWindow::pick("Person", 0, nullptr), created);
    Navigator::install(&f.navigator);
}
