// The tabs of the document editor: files, assigned persons, the material and money orders and
// the child documents.

#include "core/conversions.h"
#include "core/dataaccess.h"
#include "core/lookups.h"
#include "core/session.h"
#include "edit/detailsync.h"
#include "edit/documenteditor.h"
#include "edit/documentfiles.h"
#include "edit/dropdownlist.h"
#include "edit/editgrid.h"
#include "edit/editorrecord.h"
#include "edit/editorsupport.h"
#include "edit/movementrows.h"
#include "edit/movementrules.h"
#include "shell/navigator.h"

#include <QTableView>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora {

namespace {

// Fore colour of the estimate and estimated-price columns in both order grids.
constexpr long kBlue = 0xFF0000; // estimate columns
// The order grids show negative numbers in this colour, and markMissingFiles paints the location
// cell of a file that is not found with it.
constexpr long kRed = 0x0000FF;  // negative numbers and missing files

// tabNeedsKey and tabShown compare tab indices with these values, so the order must match the
// order the pages are added; buildGrids adds Files through Children in exactly this sequence.
enum Tab { General, Notes, Files, Assign, Material, Money, Children, History };
// Matches the files select, whose first two columns are PKey and FileLocation followed by Notes.
enum FileColumn { FKey = 0, FLocation = 1, FComments = 2 };
// Columns of the DocumentAssignList rows as loaded with select *; the person and status keys sit
// in columns that setupColumns gives zero width, so they stay hidden.
enum AssignColumn {
    AKey = 0,
    APerson = 1,
    ADateAssign = 2,
    ADateEnd = 3,
    AResolution = 4,
    ANotes = 5,
    AStatus = 6,
    APersonKey = 8,
    AStatusKey = 10
};
// Material and money grids share their first columns.
enum OrderColumn {
    // The key, date, item, unit, estimate and actual quantity and their two prices lead both the
    // material and the money rows, so setupOrderGrid, writeDetails and the MovementGrid mapping
    // can use one set of indices.
    OKey = 0,
    ODate = 1,
    OItem = 2,
    OUnit = 3,
    OEstimate = 4,
    OActual = 5,
    OEstPrice = 6,
    OActPrice = 7
};
// Column of the material key in a MaterialDocument row; the chooser and the trailing-row rule read
// it. kAccountKey is the same for a MonAccountDocument row.
constexpr int kMaterialKey = 11;
constexpr int kAccountKey = 8;

QString num(long value)
{
    return QString::number(value);
}

using EditorSupport::tagOf;

// tabShown and writeDetails use this to tell a filled grid from one whose query has not run yet.
// Every select on these tabs yields six or more columns, which is why the files query repeats PKey
// to reach six.
bool loaded(const EditGrid *grid)
{
    return grid->Cols() > 5;
}

// The material and money orders: what their grids show alike.
void setupOrderGrid(EditGrid *grid, const QVector<int> &widths, const QHash<int, QString> &headings,
                    int itemKey)
{
    // Gives the date, chooser and four number columns their editors; the remaining columns are
    // left as setupColumns treats them by default.
    EditorSupport::setupColumns(grid, widths, headings,
                                {{ODate, kDateColumn},
                                 {OItem, kChooserColumn},
                                 {OEstimate, kNumberColumn},
                                 {OActual, kNumberColumn},
                                 {OEstPrice, kNumberColumn},
                                 {OActPrice, kNumberColumn}});
    // Estimates show in their own colour; recolour then applies the grid's colour settings to its
    // cells.
    grid->setColForeColor(OEstimate, kBlue);
    grid->setColForeColor(OEstPrice, kBlue);
    EditorSupport::recolour(grid);
    // Tells the grid which columns hold the estimated and actual quantities and their prices,
    // which its "Total cost" line is calculated from.
    grid->setEstNumber(OEstimate);
    grid->setEstRateNumber(OEstPrice);
    grid->setActNumber(OActual);
    grid->setActRateNumber(OActPrice);
    grid->TotalPos(4300, 1200, 1200, QStringLiteral("Total cost :"));
    // The grid keeps an empty last row for a new entry, judged by the item key column given here.
    EditorSupport::keepTrailingRow(grid, itemKey);
    // Recalculates the total once the columns and their roles are set.
    grid->CalcJob();
}

// Puts the operation combo above the grid; the grid takes all the stretch, so the combo keeps its
// natural height.
QWidget *orderPage(QWidget *parent, QComboBox *combo, EditGrid *grid)
{
    auto *page = new QWidget(parent);
    auto *l = new QVBoxLayout(page);
    l->setContentsMargins(4, 4, 4, 4);
    l->addWidget(combo);
    l->addWidget(grid, 1);
    return page;
}

} // namespace

// Creates the widgets of the five detail tabs and connects their signals. List1 is never placed in
// a layout: it stays hidden and only pops up over the status cell of an assignment.
void DocumentEditor::buildGrids()
{
    EditGrid1 = new EditGrid(this);
    EditGrid2 = new EditGrid(this);
    EditGrid3 = new EditGrid(this);
    EditGrid4 = new EditGrid(this);
    EditGrid5 = new EditGrid(this);
    Combo1 = new QComboBox(this);
    Combo2 = new QComboBox(this);
    List1 = new DropDownList(this);
    List1->hide();
    // Files, assignments and child documents have no total line.
    for (EditGrid *g : {EditGrid1, EditGrid2, EditGrid5})
        g->setTotalVisible(false);
    // Positive numbers in the order grids keep the default colour while negative ones turn red.
    for (EditGrid *g : {EditGrid3, EditGrid4}) {
        g->setPositiveColor(0);
        g->setNegativeColor(kRed);
    }
    EditGrid5->setSelectionMode(1);
    // The pages are added in the order of the Tab enum; changing it shifts every index that
    // tabNeedsKey and tabShown rely on.
    addPage(EditGrid1, QStringLiteral("Attachment Files"), "files");
    addPage(EditGrid2, QStringLiteral("Assign  persons"), "assign");
    addPage(orderPage(this, Combo1, EditGrid3), QStringLiteral("Material order"), "material");
    addPage(orderPage(this, Combo2, EditGrid4), QStringLiteral("Money order"), "money");
    addPage(EditGrid5, QStringLiteral("Child documents"), "childdoc");

    // Files
    connect(EditGrid1, &EditGrid::AddClick, this, [this](int column, int row, int, int) {
        // Only the location column's chooser button opens the file dialog.
        if (column == FLocation) fileChosen(row);
    });
    // Double-clicking a row or the text of its location opens the file; openFile checks whether it
    // exists.
    connect(EditGrid1, &EditGrid::DblClick, this, [this] { openFile(EditGrid1->Row()); });
    connect(EditGrid1, &EditGrid::TextEditDBClick, this, [this](int row, int column) {
        if (column == FLocation) openFile(row);
    });
    connect(EditGrid1, &EditGrid::DeleteClick, this, [this](int, int row, int, int) {
        // The row is emptied rather than its record deleted here; writeDetails leaves rows without
        // a location out of what it syncs.
        EditorSupport::clearRow(EditGrid1, row);
        m_filesChanged = true;
        changed();
    });
    connect(EditGrid1, &EditGrid::CellChanged, this, [this](int row, int) {
        // A typed path is rechecked at once, and a filled location adds a new blank row after it,
        // so there is always room for one more file.
        markMissingFiles();
        if (!EditGrid1->TextMatrix(row, FLocation).isEmpty())
            EditorSupport::appendRowAfter(EditGrid1, row);
        m_filesChanged = true;
        changed();
    });

    // Assignments
    connect(EditGrid2, &EditGrid::AddClick, this, [this](int column, int row, int, int) {
        if (column == APerson) assignedPersonChosen(row);
    });
    connect(EditGrid2, &EditGrid::ActionClick, this, [this](int column, int row, int, int) {
        // A locked cell gets no drop-down. The row is remembered because the chosen signal of
        // List1 carries only the text and key.
        if (column != AStatus || EditGrid2->CellLocked()) return;
        m_statusRow = row;
        List1->dropDown(EditGrid2, column, row, this);
    });
    connect(List1, &DropDownList::chosen, this, &DocumentEditor::statusChosen);
    connect(EditGrid2, &EditGrid::DeleteClick, this, [this](int, int row, int, int) {
        EditorSupport::clearRow(EditGrid2, row);
        m_assignChanged = true;
        changed();
    });
    // Any cell edit marks the assignments for writing; writeDetails skips them otherwise.
    connect(EditGrid2, &EditGrid::CellChanged, this, [this] {
        m_assignChanged = true;
        changed();
    });

    // Material and money orders
    for (EditGrid *g : {EditGrid3, EditGrid4}) {
        // Both order grids share these handlers, and money tells them apart in every call.
        const bool money = g == EditGrid4;
        connect(g, &EditGrid::AddClick, this, [this, money](int column, int row, int, int) {
            if (column == OItem) orderItemChosen(money, row);
        });
        // touch records a stored row the user edits, so writeDetails books it by the current
        // operation instead of keeping its stored party and sign.
        const auto edited = [this, money, g](int row) {
            touch(g, row);
            (money ? m_moneyChanged : m_materialChanged) = true;
            changed();
        };
        connect(g, &EditGrid::CellChanged, this, [edited](int row, int) { edited(row); });
        // The up and down clicks change a value too, so they count as edits.
        connect(g, &EditGrid::UpClick, this, [edited](int, int row) { edited(row); });
        connect(g, &EditGrid::DownClick, this, [edited](int, int row) { edited(row); });
        connect(g, &EditGrid::DeleteClick, this, [g, edited](int, int row, int, int) {
            EditorSupport::clearRow(g, row);
            // The total is recalculated before the edit is recorded so it no longer counts the
            // cleared row.
            g->CalcJob();
            edited(row);
        });
    }
    // activated comes only from a user's choice, so the programmatic refills in fillOperations do
    // not trigger operationChosen.
    connect(Combo1, &QComboBox::activated, this, [this] { operationChosen(false); });
    connect(Combo2, &QComboBox::activated, this, [this] { operationChosen(true); });

    connect(EditGrid5, &EditGrid::DblClick, this, &DocumentEditor::openChild);
}

// These tabs read and write their rows by the document's key, so they depend on the document
// having one.
bool DocumentEditor::tabNeedsKey(int index) const
{
    return index >= Files && index <= Children;
}

// Grids load once, on their first showing. The operation combos are rebuilt at every showing
// because the parties on General may have changed since; child documents reload each time so edits
// made in their editors show.
void DocumentEditor::tabShown(int index)
{
    switch (index) {
    case Files:
        if (!loaded(EditGrid1)) loadFiles();
        break;
    case Assign:
        if (!loaded(EditGrid2)) loadAssignments();
        break;
    case Material:
        fillOperations(false);
        if (!loaded(EditGrid3)) loadMaterials();
        break;
    case Money:
        fillOperations(true);
        if (!loaded(EditGrid4)) loadMoney();
        break;
    case Children:
        loadChildren();
        break;
    default:
        break;
    }
}

// --- files

void DocumentEditor::loadFiles()
{
    // The stored rows are read as the baseline before the grid is filled, so writeDetails can
    // compare what the user ends with against what was there.
    m_filesBase = DetailBaseline::forOwner(m_key, detailRowsSql(FileRows, m_key));
    if (Status st = EditorSupport::loadGrid(
            EditGrid1, QStringLiteral("select PKey,FileLocation,Notes,DocumentKey,PKey,PKey from "
                                      "DocumentFiles where DocumentKey=") +
                           num(m_key));
        !st) {
        showError(st.error());
        return;
    }
    // Width 0 hides the key and the repeated trailing columns; only location and comments are
    // shown.
    EditorSupport::setupColumns(
        EditGrid1, {0, 3500, 3500, 0, 0, 0},
        {{FLocation, QStringLiteral("File location")}, {FComments, QStringLiteral("Comments")}},
        {{FLocation, kTextChooserColumn}, {FComments, kTextColumn}});
    // A long path loses its middle, never the file's name at its end.
    EditGrid1->view()->setTextElideMode(Qt::ElideMiddle);
    // keepTrailingRow alone may leave the last row filled, so a blank row is added when the last
    // location is not empty.
    markMissingFiles();
    EditorSupport::keepTrailingRow(EditGrid1, FKey);
    if (!EditGrid1->TextMatrix(EditGrid1->Rows() - 1, FLocation).isEmpty())
        EditorSupport::appendRow(EditGrid1);
}

void DocumentEditor::markMissingFiles()
{
    // A file moved or deleted since it was attached shows red and is never opened or sent.
    EditGridModel *m = EditGrid1->model();
    for (int r = 0; r < m->rowCount(); ++r) {
        // storedPath turns the cell text into a file path; an empty path is not checked and never
        // marked.
        const QString path = DocumentFiles::storedPath(m->text(r, FLocation));
        // Colour 0 clears the mark, so a file that reappears loses its red at the next check.
        m->setCellColor(r, FLocation, !path.isEmpty() && !QFileInfo(path).isFile() ? kRed : 0);
    }
}

void DocumentEditor::fileChosen(int row)
{
    const QString current = DocumentFiles::storedPath(EditGrid1->TextMatrix(row, FLocation));
    // The dialog starts in the folder of the row's current file, or with no start folder when the
    // row is empty.
    const QString path =
        fileChooser()(this, current.isEmpty() ? QString() : QFileInfo(current).absolutePath());
    // Cancelling leaves the row and the change flags untouched.
    if (path.isEmpty()) return;
    EditGrid1->setTextMatrix(row, FLocation, path);
    markMissingFiles();
    EditorSupport::appendRowAfter(EditGrid1, row);
    m_filesChanged = true;
    changed();
}

// --- assignments

void DocumentEditor::loadAssignments()
{
    // Baseline first, as for files, so the comparison uses the rows as they were before any edit.
    m_assignBase = DetailBaseline::forOwner(m_key, detailRowsSql(AssignmentRows, m_key));
    if (Status st = EditorSupport::loadGrid(
            EditGrid2,
            QStringLiteral("select * from DocumentAssignList where DocumentKey=") + num(m_key));
        !st) {
        showError(st.error());
        return;
    }
    // Columns 7 to 10 get width 0, hiding the person key, the status key and the other trailing
    // columns.
    EditorSupport::setupColumns(EditGrid2, {0, 2300, 1150, 1150, 2200, 2000, 1600, 0, 0, 0, 0},
                                {{APerson, QStringLiteral("Person")},
                                 {ADateAssign, QStringLiteral("Date Assign")},
                                 {ADateEnd, QStringLiteral("Date End")},
                                 {AResolution, QStringLiteral("Resolution")},
                                 {ANotes, QStringLiteral("Notes")},
                                 {AStatus, QStringLiteral("Execution Status")}},
                                {{APerson, kChooserColumn},
                                 {ADateAssign, kDateColumn},
                                 {ADateEnd, kDateColumn},
                                 {AResolution, kMemoColumn},
                                 {ANotes, kMemoColumn},
                                 {AStatus, kActionRightColumn}});
    // The trailing blank row is judged by the person key, so a row counts as filled once a person
    // is chosen.
    EditorSupport::keepTrailingRow(EditGrid2, APersonKey);
    // The status list is rebuilt at each load: each entry shows StatusDesc and keeps the status
    // pKey as data, which statusChosen receives as its key.
    List1->clear();
    Recordset rs;
    if (Status st = OpenRecordset(rs, QStringLiteral("select * from Statusn")); !st) {
        showError(st.error());
        return;
    }
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        auto *item = new QListWidgetItem(NullToEmpty(rs.value(QStringLiteral("StatusDesc"))));
        item->setData(Qt::UserRole, rs.value(QStringLiteral("pKey")));
        List1->addItem(item);
    }
}

void DocumentEditor::assignedPersonChosen(int row)
{
    const long current = ToLong(EditGrid2->TextMatrix(row, APersonKey));
    const long key = Navigator::current().pickRecord(QStringLiteral("Person"), current,
                                                     EditGrid2->chooserButton());
    // Cancelling the pick or choosing the same person again changes nothing.
    if (key <= 0 || key == current) return;
    // A person already assigned is not added twice: rowOfKey finds the other row (row 0 being the
    // header), the grid moves to it and the user is told.
    if (const int other = EditorSupport::rowOfKey(EditGrid2, APersonKey, key); other > 0) {
        EditGrid2->setRow(other);
        Session::current().prompter().message(QStringLiteral("This person is present already"),
                                              windowTitle(), Prompter::Icon::Information);
        return;
    }
    auto name = EditorRecord::personName(key, false);
    if (!name) {
        showError(name.error());
        return;
    }
    // A person with a blank name is not put into the grid.
    if (name->trimmed().isEmpty()) return;
    EditGrid2->setTextMatrix(row, APerson, *name);
    EditGrid2->setTextMatrix(row, APersonKey, num(key));
    const EditGridModel *m = EditGrid2->model();
    // The model is indexed one lower than the grid, so grid row r is model row r - 1. Empty dates
    // default to today and tomorrow: a person chosen on the 10th gets assign date 10 and end date
    // 11.
    if (!m->date(row - 1, ADateAssign).isValid())
        EditGrid2->setCellValue(row, ADateAssign, QDate::currentDate());
    if (!m->date(row - 1, ADateEnd).isValid())
        EditGrid2->setCellValue(row, ADateEnd, QDate::currentDate().addDays(1));
    EditorSupport::appendRowAfter(EditGrid2, row);
    m_assignChanged = true;
    changed();
}

void DocumentEditor::statusChosen(const QString &text, const QVariant &key)
{
    // The remembered row must still exist and must not be the header row 0; otherwise the choice
    // is dropped.
    if (m_statusRow <= 0 || m_statusRow >= EditGrid2->Rows()) return;
    EditGrid2->setTextMatrix(m_statusRow, AStatus, text);
    // The key is stored as text of its number, which writeDetails reads back with ToLong.
    EditGrid2->setTextMatrix(m_statusRow, AStatusKey, num(ToLong(key)));
    m_assignChanged = true;
    changed();
}

// --- material and money orders

void DocumentEditor::fillOperations(bool money)
{
    QComboBox *combo = money ? Combo2 : Combo1;
    EditGrid *grid = money ? EditGrid4 : EditGrid3;
    // The parties are the keys tagged on the General fields; the names only go into the operation
    // captions.
    MovementRules::DocumentParties parties{tagOf(txtCompanyFrom), tagOf(txtCompanyTo),
                                           tagOf(txtPersonFrom), tagOf(txtPersonTo),
                                           tagOf(txtTask)};
    MovementRules::PartyNames names{txtCompanyFrom->text(), txtCompanyTo->text(),
                                    txtPersonFrom->text(), txtPersonTo->text(), txtTask->text()};
    const auto ops = money ? MovementRules::moneyOperations(parties, names)
                           : MovementRules::materialOperations(parties, names);
    // No signal from the combo reaches its listeners while it is cleared and refilled.
    const QSignalBlocker block(combo);
    combo->clear();
    for (const auto &op : ops)
        combo->addItem(op.caption, op.type);
    // The stored type stays selected if it is still offered. Otherwise the first operation is
    // selected and becomes the stored type, as for a new document whose type starts at 0. With no
    // operations, index -1 is set, the type is kept, and the combo and grid are hidden.
    int &stored = money ? m_typeMonOp : m_typeMatOp;
    const int at = combo->findData(stored);
    combo->setCurrentIndex(at >= 0 ? at : (ops.isEmpty() ? -1 : 0));
    // The operation shown is the one the rows are booked by.
    if (at < 0 && !ops.isEmpty()) stored = ops.first().type;
    combo->setVisible(!ops.isEmpty());
    grid->setVisible(!ops.isEmpty());
}

void DocumentEditor::operationChosen(bool money)
{
    QComboBox *combo = money ? Combo2 : Combo1;
    // The type is the data given to addItem in fillOperations.
    const int type = int(ToLong(combo->currentData()));
    int &current = money ? m_typeMonOp : m_typeMatOp;
    // Choosing the operation already in force is not a change.
    if (type == current) return;
    current = type;
    changed();
    // The rows already booked keep their party and sign until the user changes them.
    const EditGrid *grid = money ? EditGrid4 : EditGrid3;
    // Row 0 is the header. One message at most is shown, as soon as one stored row is found that
    // the user has not touched.
    for (int r = 1; r < grid->Rows(); ++r)
        if (ToLong(grid->TextMatrix(r, OKey)) > 0 && !m_touched[money ? 0 : 1].contains(
                                                         ToLong(grid->TextMatrix(r, OKey)))) {
            Session::current().prompter().message(
                tr("The rows already on this tab keep their earlier party and sign; a row you "
                   "change is booked by the new operation."),
                windowTitle(), Prompter::Icon::Information);
            break;
        }
}

void DocumentEditor::loadMaterials()
{
    // The baseline is read first; the quantity loop below takes each stored row's company and task
    // from it.
    m_materialBase = DetailBaseline::forOwner(m_key, detailRowsSql(MaterialRows, m_key));
    if (Status st = EditorSupport::loadGrid(
            EditGrid3, QStringLiteral("select * from MaterialDocument where DocumentKey=") +
                           num(m_key > 0 ? m_key : -99));
        !st) {
        showError(st.error());
        return;
    }
    // Shown as the quantities moved: a shipment or use (stored negative) shows positive. A row
    // booked by an earlier operation of the document shows by the sign it was booked with.
    m_touched[1].clear();
    const MovementRules::DocumentParties parties{tagOf(txtCompanyFrom), tagOf(txtCompanyTo),
                                                 tagOf(txtPersonFrom), tagOf(txtPersonTo),
                                                 tagOf(txtTask)};
    const auto booking = MovementRules::materialBooking(m_typeMatOp, parties);
    // Rows without a key, and rows no operation matches, are shown with the sign of the current
    // operation, or as stored when it books nothing.
    m_shownMatSign = booking ? booking->sign : 1;
    EditGridModel *m = EditGrid3->model();
    for (int r = 0; r < m->rowCount(); ++r) {
        const long key = ToLong(m->text(r, OKey));
        int sign = m_shownMatSign;
        if (key > 0) {
            // The party of a stored row comes from the baseline, not from the grid's columns.
            const long company = ToLong(m_materialBase.value(key, QStringLiteral("Company")));
            const long task = ToLong(m_materialBase.value(key, QStringLiteral("TaskKey")));
            // The current operation is tried first, then operations 1 to 3; the first one booking
            // the same company and task gives the sign. If it is -1, a stored quantity of -3 shows
            // as 3.
            for (int op : {m_typeMatOp, 1, 2, 3}) {
                const auto b = MovementRules::materialBooking(op, parties);
                if (b && b->company == company && b->task == task) {
                    sign = b->sign;
                    break;
                }
            }
        }
        // Empty cells stay empty instead of becoming 0.
        if (sign < 0)
            for (int c : {OEstimate, OActual})
                if (!m->text(r, c).isEmpty()) m->setCellValue(r, c, -m->number(r, c));
    }
    // The grid is set up after the signs are flipped, so CalcJob totals the quantities as shown.
    setupOrderGrid(EditGrid3, {0, 1000, 2600, 700, 1200, 1200, 1200, 1200},
                   {{ODate, QStringLiteral("Date")},
                    {OItem, QStringLiteral("Material")},
                    {OUnit, QStringLiteral("unit")},
                    {OEstimate, QStringLiteral("Estimate")},
                    {OActual, QStringLiteral("Actual")},
                    {OEstPrice, QStringLiteral("Est.Price")},
                    {OActPrice, QStringLiteral("Act.Price")}},
                   kMaterialKey);
}

void DocumentEditor::orderItemChosen(bool money, int row)
{
    EditGrid *grid = money ? EditGrid4 : EditGrid3;
    const int keyColumn = money ? kAccountKey : kMaterialKey;
    // The picker opens on the key currently in the row.
    const long key = Navigator::current().pickRecord(
        money ? QStringLiteral("Account") : QStringLiteral("Material"),
        ToLong(grid->TextMatrix(row, keyColumn)), grid->chooserButton());
    if (key <= 0) return;
    Recordset rs;
    if (Status st = OpenRecordset(
            rs,
            (money ? QStringLiteral("select AccountName,CurrencyName from MonAccount where PKey=")
                   : QStringLiteral("select MaterialName,MUnit,Cost from Material where PKey=")) +
                num(key));
        !st) {
        showError(st.error());
        return;
    }
    // No record, or a blank name, leaves the row as it was.
    if (rs.eof() || NullToEmpty(rs.value(0)).trimmed().isEmpty()) return;
    // A material brings its cost, an account its last rate.
    const double price = money ? GetLastCurrencyRate(key) : ToDouble(rs.value(2));
    // A new item takes the document's creation date and zero quantities; its estimated and actual
    // prices start equal.
    grid->setCellValue(row, ODate, dtDateCreate->date());
    grid->setTextMatrix(row, OUnit, NullToEmpty(rs.value(1)));
    grid->setCellValue(row, OEstimate, 0.0);
    grid->setCellValue(row, OActual, 0.0);
    grid->setCellValue(row, OEstPrice, price);
    grid->setCellValue(row, OActPrice, price);
    // Called while the row still holds its stored key, so replacing the item of a stored row books
    // it by the current operation.
    touch(grid, row);
    grid->setTextMatrix(row, OItem, NullToEmpty(rs.value(0)));
    grid->setTextMatrix(row, keyColumn, num(key));
    grid->CalcJob();
    // Choosing an item in the last row adds a new blank row after it.
    EditorSupport::appendRowAfter(grid, row);
    (money ? m_moneyChanged : m_materialChanged) = true;
    changed();
}

void DocumentEditor::loadMoney()
{
    // Money rows are shown as stored, with no sign flipping, matching the sign 1 that writeDetails
    // books them with.
    m_touched[0].clear();
    m_moneyBase = DetailBaseline::forOwner(m_key, detailRowsSql(MoneyRows, m_key));
    if (Status st = EditorSupport::loadGrid(
            EditGrid4, QStringLiteral("select * from MonAccountDocument where DocumentKey=") +
                           num(m_key > 0 ? m_key : -99));
        !st) {
        showError(st.error());
        return;
    }
    setupOrderGrid(EditGrid4, {0, 1000, 2600, 900, 1200, 1200, 1200, 1200},
                   {{ODate, QStringLiteral("Date")},
                    {OItem, QStringLiteral("Account")},
                    {OUnit, QStringLiteral("Currency")},
                    {OEstimate, QStringLiteral("Estimate")},
                    {OActual, QStringLiteral("Actual")},
                    {OEstPrice, QStringLiteral("Est.Rate")},
                    {OActPrice, QStringLiteral("Act.Rate")}},
                   kAccountKey);
}

// --- child documents

void DocumentEditor::loadChildren()
{
    // Reloaded at every showing; the rows are only shown and never written back.
    if (Status st = EditorSupport::loadGrid(
            EditGrid5, QStringLiteral("select PKey,DocumentName,DateCreate,DateRepl,CompanyToN,"
                                      "PersonToN,StatusDesc from DocumentList where ParentD=") +
                           num(m_key));
        !st) {
        showError(st.error());
        return;
    }
    EditorSupport::setupColumns(EditGrid5, {0, 2500, 1150, 1150, 1800, 1800, 1100},
                                {{1, QStringLiteral("Child document")},
                                 {2, QStringLiteral("Date create")},
                                 {3, QStringLiteral("Date reply")},
                                 {4, QStringLiteral("To Company")},
                                 {5, QStringLiteral("To Person")},
                                 {6, QStringLiteral("Status")}});
}

void DocumentEditor::openChild()
{
    // Column 0 holds the child's PKey.
    const long key = ToLong(EditGrid5->TextMatrix(EditGrid5->Row(), 0));
    // A row without a key, or one pointing at this document itself, opens nothing.
    if (key <= 0 || key == m_key) return;
    // The list is reloaded only when the child's editor returns a positive key.
    if (Navigator::current().openEditorFor(
            EditorSupport::editorRequest(QStringLiteral("Document"), key, this)) > 0)
        loadChildren();
}

// --- writing the tabs

void DocumentEditor::touch(const EditGrid *grid, int row)
{
    // Only stored rows (key above 0) are recorded, [0] for money and [1] for material. New rows
    // have no key and are always booked by the current operation.
    const long key = ToLong(grid->TextMatrix(row, OKey));
    if (key > 0) m_touched[grid == EditGrid4 ? 0 : 1].insert(key);
}

// A stored row the user did not change keeps its party and sign, whatever the operation now.
QVector<DetailRow> DocumentEditor::untouchedAsStored(QVector<DetailRow> rows,
                                                     const QSet<long> &touched)
{
    // The rows are taken by value and returned changed. Stored rows the user left alone lose their
    // values and stamps, so none of the newly computed party, sign or quantity fields are handed
    // on for them.
    for (DetailRow &row : rows)
        if (row.key > 0 && !touched.contains(row.key)) {
            row.values.clear();
            row.stamps.clear();
        }
    return rows;
}

QString DocumentEditor::detailRowsSql(DetailGrid grid, long key)
{
    // The table order must match the DetailGrid enum, which indexes this array.
    static const char *const tables[] = {"DocumentFiles", "DocumentAssign", "materialaction",
                                         "monaccountaction"};
    // The same query serves the baseline at load and the sync at write, so both see the same
    // columns.
    return QStringLiteral("select * from ") + QLatin1String(tables[grid]) +
           QStringLiteral(" where DocumentKey=") + QString::number(key);
}

Status DocumentEditor::writeDetails(long key)
{
    // One time and user for the whole write, handed to movementRows for every order row.
    const QDateTime now = QDateTime::currentDateTime();
    const qlonglong user = Session::current().CurrentUserKey;
    // A grid date becomes midnight of that day; an empty or invalid date becomes a null value.
    const auto dateOf = [](const EditGridModel *m, int r, int c) {
        const QDate d = m->date(r, c);
        return d.isValid() ? QVariant(QDateTime(d, QTime(0, 0))) : QVariant();
    };
    const auto sync = [](const QString &sql, const QVector<DetailRow> &rows,
                         const DetailBaseline &base) {
        // syncDetails compares the rows with the baseline; its error is turned into a failed
        // Status.
        auto synced = syncDetails(sql, rows, &base);
        return synced ? Status() : Status::failure(synced.error());
    };

    // A grid is written only if it was loaded and edited, so unvisited or unchanged tabs keep
    // their stored rows as they are.
    if (loaded(EditGrid1) && m_filesChanged) {
        QVector<DetailRow> rows;
        for (int r = 1; r < EditGrid1->Rows(); ++r) {
            const QString path = EditGrid1->TextMatrix(r, FLocation);
            // Rows with a blank location are left out, including the ones cleared by the delete
            // button.
            if (path.trimmed().isEmpty()) continue;
            // A new row's key reads as 0, an empty cell converted by ToLong.
            rows.append({ToLong(EditGrid1->TextMatrix(r, FKey)),
                         {{QStringLiteral("DocumentKey"), qlonglong(key)},
                          {QStringLiteral("FileLocation"), path},
                          {QStringLiteral("Notes"), EditGrid1->TextMatrix(r, FComments)}},
                         {}});
        }
        if (Status st = sync(detailRowsSql(FileRows, key), rows, m_filesBase);
            !st)
            return st;
    }
    if (loaded(EditGrid2) && m_assignChanged) {
        const EditGridModel *m = EditGrid2->model();
        QVector<DetailRow> rows;
        for (int r = 1; r < EditGrid2->Rows(); ++r) {
            // Only rows with a person are written.
            if (EditGrid2->TextMatrix(r, APerson).trimmed().isEmpty()) continue;
            rows.append({ToLong(EditGrid2->TextMatrix(r, AKey)),
                         {{QStringLiteral("DocumentKey"), qlonglong(key)},
                          {QStringLiteral("PersonKey"),
                           qlonglong(ToLong(EditGrid2->TextMatrix(r, APersonKey)))},
                          {QStringLiteral("DateAssign"), dateOf(m, r - 1, ADateAssign)},
                          {QStringLiteral("DateEnd"), dateOf(m, r - 1, ADateEnd)},
                          {QStringLiteral("Resolution"), EditGrid2->TextMatrix(r, AResolution)},
                          {QStringLiteral("Notes"), EditGrid2->TextMatrix(r, ANotes)},
                          {QStringLiteral("Status"),
                           qlonglong(ToLong(EditGrid2->TextMatrix(r, AStatusKey)))}},
                         {}});
        }
        if (Status st = sync(detailRowsSql(AssignmentRows, key), rows, m_assignBase);
            !st)
            return st;
    }

    // The parties are read again at write time, so the current General fields decide which
    // company, person and task are booked.
    const MovementRules::DocumentParties parties{tagOf(txtCompanyFrom), tagOf(txtCompanyTo),
                                                 tagOf(txtPersonFrom), tagOf(txtPersonTo),
                                                 tagOf(txtTask)};
    // The orders book every row with an amount on the document's party by its operation type.
    MovementGrid g;
    // Maps the order grids' columns for movementRows; fields and sign are set separately for
    // materials and money.
    g.key = OKey;
    g.date = ODate;
    g.estimate = OEstimate;
    g.actual = OActual;
    g.estPrice = OEstPrice;
    g.actPrice = OActPrice;
    // Builds, for one grid, a function that returns the item key of a row under the given field
    // name.
    const auto itemOf = [](const EditGrid *grid, int column, const char *field) {
        return [grid, column, field](int r) -> FieldValues {
            return {{QLatin1String(field), qlonglong(ToLong(grid->TextMatrix(r, column)))}};
        };
    };
    // With no booking for the current operation, the material rows are not written even if they
    // changed.
    const auto material = MovementRules::materialBooking(m_typeMatOp, parties);
    if (loaded(EditGrid3) && material && m_materialChanged) {
        g.fields = {QStringLiteral("EstQuantity"), QStringLiteral("Quantity"),
                    QStringLiteral("EstPrice"), QStringLiteral("Price")};
        // The booking's sign, the same one loadMaterials used to turn stored quantities into the
        // ones shown.
        g.sign = material->sign;
        const FieldValues owner = {{QStringLiteral("DocumentKey"), qlonglong(key)},
                                   {QStringLiteral("Company"), qlonglong(material->company)},
                                   {QStringLiteral("TaskKey"), qlonglong(material->task)}};
        // Untouched stored rows are passed through untouchedAsStored so they keep their stored
        // party and sign.
        if (Status st = sync(detailRowsSql(MaterialRows, key),
                             untouchedAsStored(movementRows(EditGrid3, g, owner,
                                                            itemOf(EditGrid3, kMaterialKey,
                                                                   "MaterialKey"),
                                                            {}, user, now),
                                               m_touched[1]),
                             m_materialBase);
            !st)
            return st;
    }
    const auto money = MovementRules::moneyBooking(m_typeMonOp, parties);
    if (loaded(EditGrid4) && money && m_moneyChanged) {
        g.fields = {QStringLiteral("EstAmount"), QStringLiteral("Amount"),
                    QStringLiteral("EstCurrRate"), QStringLiteral("CurrRate")};
        // Money is always booked with sign 1, since loadMoney shows the amounts unflipped.
        g.sign = 1;
        const FieldValues owner = {{QStringLiteral("DocumentKey"), qlonglong(key)},
                                   {QStringLiteral("Company"), qlonglong(money->company)},
                                   {QStringLiteral("Person"), qlonglong(money->person)},
                                   {QStringLiteral("TaskKey"), qlonglong(money->task)}};
        if (Status st = sync(detailRowsSql(MoneyRows, key),
                             untouchedAsStored(movementRows(EditGrid4, g, owner,
                                                            itemOf(EditGrid4, kAccountKey,
                                                                   "AccountKey"),
                                                            {}, user, now),
                                               m_touched[0]),
                             m_moneyBase);
            !st)
            return st;
    }
    // A default Status is success; the first failing sync has already returned its error.
    return {};
}

} // namespace velmora
