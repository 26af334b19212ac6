// The detail tabs of the task editor: predecessors, staff, materials, money and documents.

#include "browse/listwindow.h"
#include "core/conversions.h"
#include "core/dataaccess.h"
#include "core/lookups.h"
#include "core/session.h"
#include "edit/actualworkdialog.h"
#include "edit/editgrid.h"
#include "edit/editorsupport.h"
#include "edit/moneygrid.h"
#include "edit/newrecord.h"
#include "edit/taskeditor.h"
#include "shell/navigator.h"

#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

namespace velmora {

namespace {

constexpr long kBlue = 0xFF0000;               // Windows RGB of the estimate columns
constexpr long kRed = 0x0000FF;                // negative numbers
const QString kNewRow = QStringLiteral("new"); // column 0 of a row not stored yet

// The values are the tab indexes that tabShown and tabNeedsKey receive, so General is 0 and Notes
// is 7; they must follow the order of the editor's tabs.
enum Tab { General, Predecessors, Staff, Materials, CompanyMoney, PersonMoney, Documents, Notes };

// Predecessor grid columns.
enum PredColumn {
    // The widths in loadPredecessors give PLink, PTask, PTypeKey and the unnamed column 6 zero
    // width. Those columns carry keys the user never sees; PName, PType and PLag are the editable
    // ones.
    PLink = 0,
    PTask = 1,
    PName = 2,
    PType = 3,
    PLag = 4,
    PTypeKey = 5,
    PStart = 7,
    PEnd = 8
};
// Staff and material grid columns.
enum WorkColumn {
    // Staff and material queries both return their columns in this order, so one set of handlers
    // serves both grids. WItem holds the PersonKey or MaterialKey, and WTask and WItem get zero
    // width.
    WTask = 0,
    WName = 1,
    WEstimate = 2,
    WActual = 3,
    WEstRate = 4,
    WActRate = 5,
    WItem = 6
};
// Money grids: the company or the person is the party of a row.
MoneyGridColumns moneyColumns(bool persons)
{
    // Both money grids use the same key columns; only the party kind differs. buildGrids,
    // loadMoneyGrid and moneyEntries all call this, so wiring, layout and reading always agree on
    // the columns.
    MoneyGridColumns c;
    c.partyKey = 10;
    c.documentKey = 11;
    c.accountKey = 13;
    c.partyKind = persons ? QStringLiteral("Person") : QStringLiteral("Company");
    return c;
}

QString num(long value)
{
    return QString::number(value);
}

using EditorSupport::holdsRecord;
using EditorSupport::keepTrailingRow;
using EditorSupport::recolour;

void setup(EditGrid *grid, const QVector<int> &widths, const QHash<int, QString> &headings,
           const QHash<int, int> &kinds)
{
    EditorSupport::setupColumns(grid, widths, headings, kinds);
}

} // namespace

bool TaskEditor::loaded(const EditGrid *grid)
{
    // A grid counts as loaded once its columns are in place. Every query loaded in this file
    // returns more than three columns, so a tab never shown or never loaded fails the test.
    // tabShown then loads it, and predecessorEntries and moneyEntries return nothing rather than
    // reading an empty grid.
    return grid->Cols() > 3;
}

void TaskEditor::buildGrids()
{
    // All six grids are children of the editor, so Qt deletes them with it.
    DataGridPred = new EditGrid(this);
    EditGrid1 = new EditGrid(this);
    EditGrid2 = new EditGrid(this);
    EditGrid3 = new EditGrid(this);
    EditGrid4 = new EditGrid(this);
    EditGrid5 = new EditGrid(this);
    // Predecessors and documents have nothing to add up, so they show no totals row.
    DataGridPred->setTotalVisible(false);
    EditGrid3->setTotalVisible(false);
    // Materials and both money grids show negative numbers in kRed.
    for (EditGrid *g : {EditGrid2, EditGrid4, EditGrid5}) {
        g->setPositiveColor(0);
        g->setNegativeColor(kRed);
    }

    // An add click on the predecessor grid is routed by column. On the name column it opens the
    // task picker; on the type column it opens the menu of link types at the click position.
    // Clicks on other columns are ignored.
    connect(DataGridPred, &EditGrid::AddClick, this, [this](int column, int row, int x, int y) {
        if (column == PName)
            predecessorChosen(column, row);
        else if (column == PType)
            predecessorType(column, row, x, y);
    });
    connect(DataGridPred, &EditGrid::DeleteClick, this,
            [this](int, int row, int, int) { predecessorCleared(row); });
    // CellChanged fires for any column; lagTyped ignores all but PLag.
    connect(DataGridPred, &EditGrid::CellChanged, this, &TaskEditor::lagTyped);

    // Staff and material grids share these handlers. The captured staff flag tells each handler
    // which grid, and which kind of record, it works on.
    for (EditGrid *g : {EditGrid1, EditGrid2}) {
        const bool staff = g == EditGrid1;
        connect(g, &EditGrid::AddClick, this,
                [this, staff](int, int row, int, int) { workItemChosen(staff, row); });
        connect(g, &EditGrid::ActionClick, this,
                [this, staff](int column, int row, int, int) { workAction(staff, column, row); });
        connect(g, &EditGrid::DeleteClick, this,
                [this, staff](int, int row, int, int) { workItemCleared(staff, row); });
    }
    // MoneyGrid does the wiring; EditGrid5 is the person grid. Every edit there calls changed() so
    // the frame knows the record is dirty.
    for (EditGrid *g : {EditGrid4, EditGrid5})
        MoneyGrid::wire(g, moneyColumns(g == EditGrid5), this, [this] { changed(); });
    connect(EditGrid3, &EditGrid::DblClick, this, &TaskEditor::documentOpened);
    // A double click on a material opens its own editor (an account's: MoneyGrid::wire).
    EditorSupport::opensEditor(EditGrid2, WName, WItem, QStringLiteral("Material"), this);
}

bool TaskEditor::tabNeedsKey(int index) const
{
    // Only General and Notes work without a stored task key. Every detail tab builds its queries
    // and its new rows from m_key.
    return index != General && index != Notes;
}

void TaskEditor::tabShown(int index)
{
    // The staff, material and money tabs load only on their first showing, so switching tabs never
    // throws away edits not yet saved. General recomputes its costs each time, because the other
    // tabs may have changed them.
    switch (index) {
    case General:
        showCosts();
        break;
    case Staff:
        if (!loaded(EditGrid1)) loadStaffGrid();
        break;
    case Materials:
        if (!loaded(EditGrid2)) loadMaterialGrid();
        break;
    case CompanyMoney:
        if (!loaded(EditGrid4)) loadMoneyGrid(false);
        break;
    case PersonMoney:
        if (!loaded(EditGrid5)) loadMoneyGrid(true);
        break;
    case Documents:
        loadDocuments(); // the document editor saves on its own, so this tab always reloads
        break;
    default:
        break;
    }
}

Result<long> TaskEditor::saveEarly()
{
    // Writes only the general fields, with preSave set, and none of the detail grids. On failure
    // the error is passed up; on success the new task key is returned.
    TaskSaveRequest request;
    request.fields = fields();
    request.preSave = true;
    auto saved = TaskSave::save(m_record, request);
    if (!saved) return Result<long>::failure(saved.error());
    return saved->key;
}

void TaskEditor::earlySaved()
{
    // Work queued in m_pending while the task had no key is filed under key 0. Here it moves to
    // the task's new key, so it is written against the stored task.
    m_pending.replaceTaskKey(0, m_key);
}

// --- predecessors

void TaskEditor::loadPredecessors()
{
    // The type list is reread on every load. If that query fails, the error is shown but the grid
    // still loads with m_predTypes empty; new links then get no type, and predecessorType offers
    // no menu.
    m_predTypes.clear();
    Recordset types;
    if (Status st = OpenRecordset(types, QStringLiteral("select * from PredType")); st) {
        for (types.moveFirst(); !types.eof(); types.moveNext())
            m_predTypes.append({ToLong(types.value(QStringLiteral("pKey"))),
                                NullToEmpty(types.value(QStringLiteral("PreTypeDescr")))});
    } else {
        EditorSupport::showError(st.error(), windowTitle());
    }
    // Records the stored predecessor rows as a baseline for this task, read with the same SQL that
    // TaskSave uses, before the grid is filled.
    m_predecessorBase = DetailBaseline::forOwner(m_key, TaskSave::predecessorRowsSql(m_key));
    // For a new task (m_key 0) the query becomes "where TaskKey=0 and 1=0". It returns no rows but
    // still gives the grid its columns, which loaded() and setup need.
    const Status st = EditorSupport::loadGrid(
        DataGridPred,
        QStringLiteral("select * from PredTaskList where TaskKey=") + num(m_key) +
            (m_key > 0 ? QString() : QStringLiteral(" and 1=0")), // a new task has no links
        true);
    if (!st) {
        EditorSupport::showError(st.error(), windowTitle());
        return;
    }
    setup(DataGridPred, {0, 0, 3000, 1700, 1000, 0, 0, 1800, 1800},
          {{PTask, QStringLiteral("ID")},
           {PName, QStringLiteral("Task Name")},
           {PType, QStringLiteral("Type")},
           {PLag, QStringLiteral("Lag")},
           {PStart, QStringLiteral("Start Date")},
           {PEnd, QStringLiteral("End Date")}},
          {{PName, kChooserColumn}, {PType, kChooserColumn}, {PLag, kTextColumn}});
    keepTrailingRow(DataGridPred, PTask);
}

QVector<PredecessorEntry> TaskEditor::predecessorEntries() const
{
    QVector<PredecessorEntry> entries;
    // Row 0 is the heading. Rows without a task key, such as the trailing empty row or a cleared
    // row, are skipped. The lag goes in as text, already brought to one form by lagTyped.
    if (!loaded(DataGridPred)) return entries;
    for (int row = 1; row < DataGridPred->Rows(); ++row) {
        const long task = ToLong(DataGridPred->TextMatrix(row, PTask));
        if (task <= 0) continue;
        entries.append({ToLong(DataGridPred->TextMatrix(row, PLink)), task,
                        ToLong(DataGridPred->TextMatrix(row, PTypeKey)),
                        DataGridPred->TextMatrix(row, PLag)});
    }
    return entries;
}

QVector<long> TaskEditor::predecessorKeys() const
{
    QVector<long> keys;
    for (const PredecessorEntry &e : predecessorEntries())
        keys.append(e.task);
    return keys;
}

void TaskEditor::predecessorChosen(int, int row)
{
    // Links need the task's key, so nothing happens until the task is stored.
    if (m_key <= 0) return;
    const long current = ToLong(DataGridPred->TextMatrix(row, PTask));
    const long key = Navigator::current().pickRecord(QStringLiteral("Task"), current,
                                                     DataGridPred->chooserButton());
    if (key <= 0) return;
    // Checks the new link against the stored links and against the unsaved links of every open
    // task editor, so two open editors cannot build a cycle between them. A failed check is shown
    // as an error; a true result means the link would close a cycle, and it is refused.
    auto cycle = closesCycle(m_key, key, fetchStoredPredecessors, unsavedLinks());
    if (!cycle) {
        EditorSupport::showError(cycle.error(), windowTitle());
        return;
    }
    if (*cycle) {
        Session::current().prompter().message(QStringLiteral("You cannot create circular link"),
                                              windowTitle(), Prompter::Icon::Warning);
        return;
    }
    Recordset rs;
    if (Status st = OpenRecordset(rs, QStringLiteral("select PKey,TskName,StartDate,DeliveryDate "
                                                     "from Task where PKey=") +
                                          num(key));
        !st) {
        EditorSupport::showError(st.error(), windowTitle());
        return;
    }
    // The chosen task is ignored if no row comes back, if its name is blank, or if it is this
    // task, which cannot precede itself.
    if (rs.eof() || NullToEmpty(rs.value(1)).trimmed().isEmpty() || key == m_key) return;
    // A null date shows as empty text; any other date is formatted like "05-Mar-2024 14:30".
    const auto shown = [](const QVariant &v) {
        return isNull(v) ? QString() : v.toDateTime().toString(QStringLiteral("dd-MMM-yyyy hh:mm"));
    };
    DataGridPred->setTextMatrix(row, PName, NullToEmpty(rs.value(1)));
    DataGridPred->setTextMatrix(row, PTask, num(key));
    // A new link takes the first type read from PredType as its default, text and key both. The
    // user can change it with the type menu.
    if (!m_predTypes.isEmpty()) {
        DataGridPred->setTextMatrix(row, PType, m_predTypes.first().second);
        DataGridPred->setTextMatrix(row, PTypeKey, num(m_predTypes.first().first));
    }
    DataGridPred->setTextMatrix(row, PStart, shown(rs.value(2)));
    DataGridPred->setTextMatrix(row, PEnd, shown(rs.value(3)));
    DataGridPred->setTextMatrix(row, PLag, QStringLiteral("0d"));
    // A row that already holds a stored link keeps its link key, so picking another task for it
    // changes that link. Any other row is marked kNewRow.
    if (!holdsRecord(DataGridPred, row, PLink)) DataGridPred->setTextMatrix(row, PLink, kNewRow);
    // After a link is filled in, a fresh trailing row is appended for the next one.
    EditorSupport::appendRowAfter(DataGridPred, row);
    changed();
}

void TaskEditor::predecessorType(int, int row, int x, int y)
{
    // Types can be picked only for rows that already have a task, and only when the type list
    // loaded.
    if (ToLong(DataGridPred->TextMatrix(row, PTask)) <= 0 || m_predTypes.isEmpty()) return;
    QMenu menu(this);
    for (const auto &[key, text] : m_predTypes)
        menu.addAction(text)->setData(qlonglong(key));
    const QToolButton *button = DataGridPred->chooserButton();
    // The click position is local to the grid. The menu opens below it, lowered by the chooser
    // button's height when that button exists.
    const QPoint at = DataGridPred->mapToGlobal(QPoint(x, y + (button ? button->height() : 0)));
    // exec returns null when the menu is dismissed, and then the row keeps its type.
    if (QAction *chosen = menu.exec(at)) {
        DataGridPred->setTextMatrix(row, PType, chosen->text());
        DataGridPred->setTextMatrix(row, PTypeKey, num(ToLong(chosen->data())));
        changed();
    }
}

void TaskEditor::predecessorCleared(int row)
{
    EditorSupport::clearRow(DataGridPred, row);
    changed();
}

void TaskEditor::lagTyped(int row, int column)
{
    if (column != PLag) return;
    // Stored in one form ("5" becomes "5d"), so every reader of the link takes the same delay.
    const QString typed = DataGridPred->TextMatrix(row, PLag);
    const QString lag = parseLag(typed).text();
    if (lag != typed) DataGridPred->setTextMatrix(row, PLag, lag);
    changed();
}

// --- staff and materials

void TaskEditor::loadStaffGrid()
{
    // The selected columns follow the order of WorkColumn, which the setup, colouring and handlers
    // below index by.
    const Status st = EditorSupport::loadGrid(
        EditGrid1, QStringLiteral("select TaskKey,PersonName,Estimate,Actual,AvEstRate,AvActRate,"
                                  "PersonKey from JobSumTask where TaskKey=") +
                       num(m_key));
    if (!st) {
        EditorSupport::showError(st.error(), windowTitle());
        return;
    }
    // Numbers get 1400 twips, so that their headings can be read whole.
    setup(EditGrid1, {0, 3000, 1400, 1400, 1400, 1400, 0},
          {{WName, QStringLiteral("Person Name")},
           {WEstimate, QStringLiteral("Estimate,hours")},
           {WActual, QStringLiteral("Actual,hours")},
           {WEstRate, QStringLiteral("Est.Rate,$/h")},
           {WActRate, QStringLiteral("Act.Rate,$/h")}},
          {{WName, kChooserColumn}, {WEstimate, kActionColumn}, {WActual, kActionColumn}});
    // The estimate quantity and estimate rate columns are set apart in kBlue.
    EditGrid1->setColForeColor(WEstimate, kBlue);
    EditGrid1->setColForeColor(WEstRate, kBlue);
    EditorSupport::twoDecimals(EditGrid1, {WEstRate, WActRate}, WItem);
    // The grid is told which columns hold estimate and actual quantities and rates before CalcJob
    // runs at the end.
    EditGrid1->setEstNumber(WEstimate);
    EditGrid1->setEstRateNumber(WEstRate);
    EditGrid1->setActNumber(WActual);
    EditGrid1->setActRateNumber(WActRate);
    EditGrid1->TotalPos(3000, 1400, 1400, QStringLiteral("Total cost of work"));
    keepTrailingRow(EditGrid1, WItem);
    EditGrid1->CalcJob();
}

void TaskEditor::loadMaterialGrid()
{
    // The layout matches the staff grid; only the source, the headings, the recolour call and the
    // total label differ.
    const Status st = EditorSupport::loadGrid(
        EditGrid2, QStringLiteral("select TaskKey,MaterialName,Estimate,Actual, AvEstPrice,"
                                  "AvActPrice,MaterialKey from MatActionSumTask where TaskKey=") +
                       num(m_key));
    if (!st) {
        EditorSupport::showError(st.error(), windowTitle());
        return;
    }
    setup(EditGrid2, {0, 3000, 1400, 1400, 1400, 1400, 0},
          {{WName, QStringLiteral("Material Name")},
           {WEstimate, QStringLiteral("Estimate")},
           {WActual, QStringLiteral("Actual")},
           {WEstRate, QStringLiteral("Est.Price")},
           {WActRate, QStringLiteral("Act.Price")}},
          {{WName, kChooserColumn}, {WEstimate, kActionColumn}, {WActual, kActionColumn}});
    EditGrid2->setColForeColor(WEstimate, kBlue);
    EditGrid2->setColForeColor(WEstRate, kBlue);
    recolour(EditGrid2);
    EditorSupport::twoDecimals(EditGrid2, {WEstRate, WActRate}, WItem);
    EditGrid2->setEstNumber(WEstimate);
    EditGrid2->setEstRateNumber(WEstRate);
    EditGrid2->setActNumber(WActual);
    EditGrid2->setActRateNumber(WActRate);
    EditGrid2->TotalPos(3000, 1400, 1400, QStringLiteral("Total cost "));
    keepTrailingRow(EditGrid2, WItem);
    EditGrid2->CalcJob();
}

void TaskEditor::workItemChosen(bool staff, int row)
{
    // Rows are tied to the task's key, so nothing happens until the task is stored.
    if (m_key <= 0) return;
    EditGrid *grid = staff ? EditGrid1 : EditGrid2;
    const long current = ToLong(grid->TextMatrix(row, WItem));
    const long key = Navigator::current().pickRecord(staff ? QStringLiteral("Person")
                                                           : QStringLiteral("Material"),
                                                     current, grid->chooserButton());
    // Cancelling the picker, or picking the item the row already has, leaves the row as it is.
    if (key <= 0 || key == current) return;
    // Row 0 is the heading, so a row above 0 means the item is already on the task. That row is
    // selected and the user is told, instead of a duplicate being added.
    if (const int other = EditorSupport::rowOfKey(grid, WItem, key); other > 0) {
        grid->setRow(other);
        Session::current().prompter().message(
            staff ? QStringLiteral("This person is present already")
                  : QStringLiteral("This material is present already"),
            windowTitle(), Prompter::Icon::Information);
        return;
    }
    QString name;
    double rate = 0;
    Recordset rs;
    const QString sql =
        staff ? QStringLiteral("select PKey,FirstName,MiddleName,LastName,HourlyRate from Person "
                               "where PKey=") +
                    num(key)
              : QStringLiteral("select PKey,MaterialName,MUnit,Cost from Material where PKey=") +
                    num(key);
    if (Status st = OpenRecordset(rs, sql); !st) {
        EditorSupport::showError(st.error(), windowTitle());
        return;
    }
    if (rs.eof()) return;
    // A person's name joins the non-empty first, middle and last names with single spaces. First
    // "Ann", a null middle and last "Lee" give "Ann Lee". The person's hourly rate becomes the
    // starting rate.
    if (staff) {
        QStringList parts;
        for (int f : {1, 2, 3})
            if (!NullToEmpty(rs.value(f)).isEmpty()) parts << NullToEmpty(rs.value(f));
        name = parts.join(QLatin1Char(' '));
        rate = ToDouble(rs.value(4));
    } else {
        name = NullToEmpty(rs.value(1));
    }
    // A blank name leaves the row untouched.
    if (name.trimmed().isEmpty()) return;
    if (current > 0) {
        // The row's earlier person or material leaves the task with all its lines.
        m_pending.reset(staff ? WorkMode::Staff : WorkMode::Material, m_key, current);
        m_pending.reset(staff ? WorkMode::StaffEst : WorkMode::MaterialEst, m_key, current);
    }
    // A new item starts with zero estimate and actual quantities. Both rates show the person's
    // hourly rate, for example 25 shown as 25.00, or 0 for a material. CalcJob then recomputes the
    // totals before the trailing row is added.
    grid->setTextMatrix(row, WTask, num(m_key));
    grid->setTextMatrix(row, WName, name);
    grid->setTextMatrix(row, WItem, num(key));
    grid->setTextMatrix(row, WEstimate, QStringLiteral("0"));
    grid->setTextMatrix(row, WActual, QStringLiteral("0"));
    EditorSupport::showTwoDecimals(grid, row, WEstRate, staff ? rate : 0.0);
    EditorSupport::showTwoDecimals(grid, row, WActRate, staff ? rate : 0.0);
    grid->CalcJob();
    EditorSupport::appendRowAfter(grid, row);
    changed();
}

void TaskEditor::workAction(bool staff, int column, int row)
{
    EditGrid *grid = staff ? EditGrid1 : EditGrid2;
    const long item = ToLong(grid->TextMatrix(row, WItem));
    // Work can be entered only for a stored task and a row that holds an item.
    if (m_key <= 0 || item <= 0) return;
    const bool actual = column == WActual;
    // The column clicked picks actual or estimate, and the grid picks staff or material, which
    // gives one of four work modes.
    const WorkMode mode = staff ? (actual ? WorkMode::Staff : WorkMode::StaffEst)
                                : (actual ? WorkMode::Material : WorkMode::MaterialEst);
    const QString name = grid->TextMatrix(row, WName);
    // The dialog writes its lines into this editor's m_pending, so they are saved with the task
    // when the editor saves, not when the dialog closes.
    ActualWorkDialog dialog(m_pending, this);
    dialog.pbRegim = regimOf(mode);
    dialog.pbCaption =
        (staff ? (actual ? QStringLiteral("Actual job for ") : QStringLiteral("Estimate job for "))
               : (actual ? QStringLiteral("Actual material for ")
                         : QStringLiteral("Estimate material for "))) +
        name;
    dialog.pbTekKey = m_key;
    dialog.pbMaterialKey = item;
    // The task's current start and delivery dates go to the dialog as its date range.
    dialog.pbStartDate = m_start.date();
    dialog.pbEndDate = m_delivery.date();
    // If the dialog cannot prepare, the error is shown and the dialog never opens.
    if (Status st = dialog.prepare(); !st) {
        EditorSupport::showError(st.error(), windowTitle());
        return;
    }
    dialog.placeNear(grid->actionButton());
    dialog.exec();
    if (!dialog.pbOk) return;
    // The quantity from the dialog goes into the column that was clicked, and its cost into the
    // matching rate column.
    grid->setCellValue(row, actual ? WActual : WEstimate, dialog.pbQuantity);
    // The cell keeps the exact average; only its display is rounded.
    EditorSupport::showTwoDecimals(grid, row, actual ? WActRate : WEstRate, dialog.exactCost);
    grid->CalcJob();
    EditorSupport::appendRowAfter(grid, row);
    changed();
}

void TaskEditor::workItemCleared(bool staff, int row)
{
    EditGrid *grid = staff ? EditGrid1 : EditGrid2;
    const long item = ToLong(grid->TextMatrix(row, WItem));
    // Pending lines, actual and estimate, are cleared only when the row held an item of a stored
    // task. The row itself is always cleared and the totals recomputed.
    if (item > 0 && m_key > 0) {
        m_pending.reset(staff ? WorkMode::Staff : WorkMode::Material, m_key, item);
        m_pending.reset(staff ? WorkMode::StaffEst : WorkMode::MaterialEst, m_key, item);
    }
    EditorSupport::clearRow(grid, row);
    grid->CalcJob();
    changed();
}

// --- money

void TaskEditor::loadMoneyGrid(bool persons)
{
    EditGrid *grid = persons ? EditGrid5 : EditGrid4;
    (persons ? m_personMoneyBase : m_companyMoneyBase) =
        DetailBaseline::forOwner(m_key, TaskSave::moneyRowsSql(m_key, persons));
    const Status st = EditorSupport::loadGrid(
        grid, (persons ? QStringLiteral("select * from MoneyTaskPerson where TaskKey=")
                       : QStringLiteral("select * from MoneyTaskCompany where TaskKey=")) +
                  num(m_key));
    if (!st) {
        EditorSupport::showError(st.error(), windowTitle());
        return;
    }
    const MoneyGridColumns c = moneyColumns(persons);
    MoneyGrid::setup(
        grid, c, {0, 1000, 1900, 700, 1000, 1000, 1000, 1000, 1800, 1500},
        MoneyGrid::headings(c, persons ? QStringLiteral("Person") : QStringLiteral("Company"),
                            QStringLiteral("Estimate"), QStringLiteral("Actual")),
        3600, 1000, QStringLiteral("Total: "));
}

QVector<MoneyEntry> TaskEditor::moneyEntries(const EditGrid *grid) const
{
    if (!loaded(grid)) return {};
    // A money tab never shown gives no entries. Whether the grid is EditGrid5 decides the person
    // or company columns.
    return MoneyGrid::entries(grid, moneyColumns(grid == EditGrid5));
}

// --- documents

void TaskEditor::loadDocuments()
{
    // Documents are listed in order of creation date. Column 0 holds the document's PKey, which
    // documentOpened reads and later looks up with rowOfKey.
    const Status st = EditorSupport::loadGrid(
        EditGrid3, QStringLiteral("select PKey,DocumentName,DateCreate,DateRepl,PersonFromN,"
                                  "PersonToN,StatusDesc from DocumentList where TaskKey=") +
                       num(m_key) + QStringLiteral(" order by DateCreate"));
    if (!st) {
        EditorSupport::showError(st.error(), windowTitle());
        return;
    }
    setup(EditGrid3, {0, 3000, 1200, 1200, 2500, 2500, 1000},
          {{1, QStringLiteral("Document")},
           {2, QStringLiteral("Date create")},
           {3, QStringLiteral("Date reply")},
           {4, QStringLiteral("From")},
           {5, QStringLiteral("To")},
           {6, QStringLiteral("Status")}},
          {});
    keepTrailingRow(EditGrid3, 0);
}

void TaskEditor::documentOpened()
{
    // Documents need a stored task, so nothing happens before the task is stored.
    if (m_key <= 0) return;
    EditorRequest request;
    request.kind = QStringLiteral("Document");
    // The document key comes from column 0 of the current row. The editor opens modally with the
    // task and the project's key, which is read from the Tag property of the project field.
    request.key = ToLong(EditGrid3->TextMatrix(EditGrid3->Row(), 0));
    request.modal = true;
    request.parent = this;
    request.project = ToLong(txtProject->property("Tag"));
    request.task = m_key;
    const long saved = Navigator::current().openEditorFor(request);
    // If the document editor saved nothing, the list stays as it is. Otherwise the list is
    // reloaded, since that editor stores on its own, and the saved document's row is scrolled to
    // the top.
    if (saved <= 0) return;
    loadDocuments();
    changed();
    EditorSupport::selectRowAtTop(EditGrid3, EditorSupport::rowOfKey(EditGrid3, 0, saved));
}

} // namespace velmora
