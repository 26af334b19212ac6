/*
 * Material record editor with three pages: the general fields, EditGrid2 for the material's use in
 * tasks, and EditGrid1 for receiving and shipping. Each grid is queried only the first time its
 * tab is shown, and loaded() tells whether that has happened. Task quantities are edited through
 * ActualWorkDialog into the shared m_pending. writeRecord stores them after the material row, then
 * syncs the receipts grid against m_receiptsBase, the snapshot taken when it loaded.
 * m_tasksChanged and m_receiptsChanged decide what is written, and recordWritten clears both.
 * EditorFrame's printing reads printValues and gridPrints.
 */
#include "edit/materialeditor.h"

#include "core/displayformat.h"
#include "core/conversions.h"
#include "core/dataaccess.h"
#include "core/session.h"
#include "edit/actualworkdialog.h"
#include "edit/detailsync.h"
#include "edit/editgrid.h"
#include "edit/editorrecord.h"
#include "edit/editorsupport.h"
#include "edit/movementrows.h"
#include "edit/movementrules.h"
#include "edit/spinbuttons.h"
#include "report/recordvalues.h"
#include "shell/combos.h"
#include "shell/navigator.h"

#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

namespace velmora {

namespace {

constexpr long kBackColor = 0xE0F0E0;
constexpr long kBlue = 0xFF0000; // estimate columns
constexpr long kRed = 0x0000FF;  // negative numbers

// The values follow the order of the constructor's addPage calls (general, tasks, receipts), and
// tabShown compares the shown index with them.
enum Tab { General, Tasks, Receipts };
// "Using material in tasks": MatActionSumTask by position.
enum TaskColumn { TTask = 0, TName = 1, TEstimate = 3, TActual = 4, TEstPrice = 5, TActPrice = 6 };
// "Material receiving and shipping".
enum ReceiptColumn {
    // Receipt positions follow the select list in loadReceipts. Column 7 is MaterialKey, which has
    // no name here.
    RKey = 0,
    RDate = 1,
    RCompany = 2,
    REstimate = 3,
    RActual = 4,
    REstPrice = 5,
    RActPrice = 6,
    RCompanyKey = 8,
    RDocument = 9,
    RDocumentKey = 10
};

QString num(long value)
{
    return QString::number(value);
}

using EditorSupport::inRow;
using EditorSupport::setTag;
using EditorSupport::tagOf;

QString money(double value)
{
    return QString::number(value, 'f', 2); // "#0.00"
}

// More than five columns is taken as the sign that a query has filled the grid. tabShown uses it
// to load each grid once, and writeRecord uses it to write receipts only from a loaded grid.
bool loaded(const EditGrid *grid)
{
    return grid->Cols() > 5;
}

} // namespace

// Pages are added general, tasks, receipts, matching the Tab values. buildGrids must run before
// the grids' addPage calls because it creates them. wireChanges comes last because it connects
// widgets built above.
MaterialEditor::MaterialEditor(QWidget *parent)
    : EditorFrame({QStringLiteral("Material"), QStringLiteral("MaterialEdit"),
                   QStringLiteral("Material"), 1016, kBackColor},
                  parent)
{
    addPage(buildGeneralTab(), QStringLiteral("Material"), "general");
    buildGrids();
    addPage(EditGrid2, QStringLiteral("Using material in tasks"), "task");
    addPage(EditGrid1, QStringLiteral("Material receiving and shipping"), "move");
    resize(760, 470);
    wireChanges();
}

MaterialEditor::~MaterialEditor() = default;

QWidget *MaterialEditor::buildGeneralTab()
{
    auto *page = new QWidget(this);
    txtMaterialName = new QLineEdit(page);
    txtMUnit = new QLineEdit(page);
    txtCost = new QLineEdit(page);
    txtSalesPrice = new QLineEdit(page);
    // Right alignment for the two price boxes, which always show two decimals.
    for (QLineEdit *e : {txtCost, txtSalesPrice})
        e->setAlignment(Qt::AlignRight);
    UpDown1 = new SpinButtons(page);
    UpDown2 = new SpinButtons(page);
    cmbCategory = new QComboBox(page);
    cmbType = new QComboBox(page);
    txtVendor = new QLineEdit(page);
    // The vendor box is filled only by pickVendor or loadRecord, which also put the vendor key in
    // its tag.
    txtVendor->setReadOnly(true);
    cmdVendor = EditorSupport::chooserButton(page);
    cmdVendor->setToolTip(tr("Choose the vendor"));
    txtMaterialLabel = new QLineEdit(page);
    txtBarCode = new QLineEdit(page);
    txtMaterialID = new QLineEdit(page);
    txtNotes = new QPlainTextEdit(page);
    txtOnHand = new QLineEdit(page);
    // On hand is computed by showOnHand, never typed.
    txtOnHand->setReadOnly(true);
    txtOnHand->setFocusPolicy(Qt::ClickFocus);
    txtOnHand->setAlignment(Qt::AlignRight);

    auto *grid = new QGridLayout(page);
    grid->setContentsMargins(12, 12, 12, 12);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    auto label = [page](const QString &text) { return new QLabel(text, page); };
    // The labels the material report prints read the same table as the report.
    const RecordForm &form = *recordForm(QStringLiteral("Material"));
    const auto caption = [&](const char *field) {
        return label(form.caption(QLatin1String(field)));
    };
    grid->addWidget(label(tr("Material Name:")), 0, 0);
    grid->addWidget(txtMaterialName, 0, 1, 1, 4);
    grid->addWidget(caption("Unit"), 1, 0);
    grid->addWidget(txtMUnit, 1, 1);
    grid->addWidget(caption("OnHand"), 1, 3);
    grid->addWidget(txtOnHand, 1, 4);
    grid->addWidget(caption("Cost"), 2, 0);
    grid->addWidget(inRow(page, {txtCost, UpDown1}), 2, 1);
    grid->addWidget(caption("SalesPrice"), 2, 3);
    grid->addWidget(inRow(page, {txtSalesPrice, UpDown2}), 2, 4);
    grid->addWidget(caption("Category"), 3, 0);
    grid->addWidget(cmbCategory, 3, 1);
    grid->addWidget(caption("Type"), 3, 3);
    grid->addWidget(cmbType, 3, 4);
    grid->addWidget(caption("Vendor"), 4, 0);
    grid->addWidget(inRow(page, {txtVendor, cmdVendor}), 4, 1, 1, 4);
    grid->addWidget(caption("MaterialLabel"), 5, 0);
    grid->addWidget(txtMaterialLabel, 5, 1);
    grid->addWidget(caption("BarCode"), 5, 3);
    grid->addWidget(txtBarCode, 5, 4);
    grid->addWidget(label(tr("Identifier:")), 6, 0);
    grid->addWidget(txtMaterialID, 6, 1);
    // The form's closing caption labels the notes, whose text printValues sends as the report's
    // closing text.
    grid->addWidget(label(form.closingCaption), 7, 0, Qt::AlignTop);
    grid->addWidget(txtNotes, 7, 1, 1, 4);
    // Columns 1 and 4 take the spare width, and column 2 is a gap of at least 16 between the two
    // field pairs.
    grid->setColumnStretch(1, 1);
    grid->setColumnMinimumWidth(2, 16);
    grid->setColumnStretch(4, 1);
    grid->setRowStretch(7, 1);
    return page;
}

void MaterialEditor::buildGrids()
{
    EditGrid2 = new EditGrid(this);
    EditGrid1 = new EditGrid(this);
    for (EditGrid *g : {EditGrid1, EditGrid2}) {
        g->setPositiveColor(0);
        g->setNegativeColor(kRed);
    }
    // Only an AddClick on the task-name column opens the task chooser; other columns are ignored.
    connect(EditGrid2, &EditGrid::AddClick, this, [this](int column, int row, int, int) {
        if (column == TName) taskChosen(row);
    });
    // The column is passed on so taskAction can tell the estimate column from the actual one.
    connect(EditGrid2, &EditGrid::ActionClick, this,
            [this](int column, int row, int, int) { taskAction(column, row); });
    connect(EditGrid2, &EditGrid::DeleteClick, this,
            [this](int, int row, int, int) { taskCleared(row); });

    connect(EditGrid1, &EditGrid::AddClick, this,
            [this](int, int row, int, int) { receiptCompanyChosen(row); });
    connect(EditGrid1, &EditGrid::DeleteClick, this,
            [this](int, int row, int, int) { receiptCleared(row); });
    // Cell edits and up/down clicks in the receipts grid set m_receiptsChanged, which lets
    // writeRecord sync the receipts. Task rows are marked changed inside their own handlers
    // instead.
    const auto receiptEdited = [this] {
        m_receiptsChanged = true;
        changed();
    };
    connect(EditGrid1, &EditGrid::CellChanged, this, receiptEdited);
    connect(EditGrid1, &EditGrid::UpClick, this, receiptEdited);
    connect(EditGrid1, &EditGrid::DownClick, this, receiptEdited);
}

void MaterialEditor::wireChanges()
{
    // textEdited fires only for typing, so the setText calls in loadRecord do not mark the record
    // changed.
    for (QLineEdit *e : {txtMaterialName, txtMUnit, txtCost, txtSalesPrice, txtMaterialLabel,
                         txtBarCode, txtMaterialID})
        connect(e, &QLineEdit::textEdited, this, &MaterialEditor::changed);
    // textChanged also fires for loadRecord's setText, so the title follows the loaded name too.
    connect(txtMaterialName, &QLineEdit::textChanged, this, &MaterialEditor::updateTitle);
    connect(txtNotes, &QPlainTextEdit::textChanged, this, &MaterialEditor::changed);
    for (QComboBox *c : {cmbCategory, cmbType})
        connect(c, &QComboBox::activated, this, &MaterialEditor::changed);
    connect(UpDown1, &SpinButtons::up, this, [this] { stepPrice(txtCost, 1); });
    connect(UpDown1, &SpinButtons::down, this, [this] { stepPrice(txtCost, -1); });
    connect(UpDown2, &SpinButtons::up, this, [this] { stepPrice(txtSalesPrice, 1); });
    connect(UpDown2, &SpinButtons::down, this, [this] { stepPrice(txtSalesPrice, -1); });
    for (QLineEdit *e : {txtCost, txtSalesPrice})
        connect(e, &QLineEdit::editingFinished, this,
                [e] { e->setText(money(ToDouble(e->text()))); });
    connect(cmdVendor, &QPushButton::clicked, this, &MaterialEditor::pickVendor);
}

QString MaterialEditor::title() const
{
    const QString name = txtMaterialName->text();
    return (name.isEmpty() ? QStringLiteral("New") : name) + QStringLiteral(" - Material");
}

bool MaterialEditor::loadRecord()
{
    const QString caption = tr("Material");
    // pbVendor, set from the request in open, is passed to readRecord as the Vendor value.
    // showClasses fills both class combos; either failing abandons the load.
    if (!readRecord({{QStringLiteral("Vendor"), qlonglong(pbVendor)}}) ||
        !showClasses(cmbCategory, cmbType, QStringLiteral("Material")))
        return false;
    const Recordset &r = m_record;
    const auto text = [&r](const char *field) {
        return NullToEmpty(r.value(QLatin1String(field)));
    };
    txtMaterialName->setText(text("MaterialName"));
    txtBarCode->setText(text("BarCode"));
    txtCost->setText(money(ToDouble(r.value(QStringLiteral("Cost")))));
    txtSalesPrice->setText(money(ToDouble(r.value(QStringLiteral("SalesPrice")))));
    txtMaterialLabel->setText(text("MaterialLabel"));
    txtMaterialID->setText(text("MaterialID"));
    txtMUnit->setText(text("MUnit"));
    txtNotes->setPlainText(text("Notes"));
    // The vendor name is looked up only for a vendor key above 0; a failed lookup is reported and
    // ends the load.
    if (const long vendor = ToLong(r.value(QStringLiteral("Vendor"))); vendor > 0) {
        auto name = EditorRecord::companyName(vendor);
        if (!name) {
            EditorSupport::showError(name.error(), caption);
            return false;
        }
        txtVendor->setText(*name);
        setTag(txtVendor, vendor);
    }
    // Pending task work from a record shown earlier must not be saved with this one.
    m_pending.clear();
    showOnHand();
    txtMaterialName->setFocus();
    return true;
}

void MaterialEditor::showOnHand()
{
    // The stock is what the movements add up to now, never a copy kept on the row.
    double onHand = 0;
    // A material without a key shows 0 without a query. A failed query is reported and also shows
    // 0.
    if (m_key > 0) {
        Recordset rs;
        if (Status st = OpenRecordset(rs, QStringLiteral("select * from MaterialOnHand where "
                                                         "MaterialKey=") +
                                              num(m_key));
            !st)
            EditorSupport::showError(st.error(), windowTitle());
        else if (!rs.eof())
            onHand = ToDouble(rs.value(QStringLiteral("SumQuantity")));
    }
    txtOnHand->setText(formatNumber(onHand));
}

void MaterialEditor::lockControls()
{
    // Locks the price spinners, the vendor chooser and the notes.
    for (SpinButtons *s : {UpDown1, UpDown2})
        s->setEnabled(false);
    cmdVendor->setEnabled(false);
    txtNotes->setReadOnly(true);
}

void MaterialEditor::stepPrice(QLineEdit *box, int step)
{
    // spinStep works out the next value from the current number and the direction (1 or -1). The
    // result is shown with two decimals and the record is marked changed.
    box->setText(money(MovementRules::spinStep(ToDouble(box->text()), step)));
    changed();
}

void MaterialEditor::pickVendor()
{
    // pickInto runs the Company chooser from cmdVendor and uses companyName to turn the chosen key
    // into the box's text.
    pickInto(txtVendor, QStringLiteral("Company"), cmdVendor, EditorRecord::companyName);
}

// --- saving

bool MaterialEditor::checkFields()
{
    // Only the material name is required; a name of blanks only is refused.
    if (!txtMaterialName->text().trimmed().isEmpty()) return true;
    refuse(QStringLiteral("You should enter Material Name"), txtMaterialName);
    return false;
}

void MaterialEditor::setFields(Recordset &rs) const
{
    rs.setValue(QStringLiteral("MaterialName"), txtMaterialName->text());
    rs.setValue(QStringLiteral("BarCode"), txtBarCode->text());
    rs.setValue(QStringLiteral("Cost"), ToDouble(txtCost->text()));
    rs.setValue(QStringLiteral("SalesPrice"), ToDouble(txtSalesPrice->text()));
    // The vendor key comes from the box's tag, not from its text.
    rs.setValue(QStringLiteral("Vendor"), qlonglong(tagOf(txtVendor)));
    rs.setValue(QStringLiteral("MaterialLabel"), txtMaterialLabel->text());
    rs.setValue(QStringLiteral("MaterialID"), txtMaterialID->text());
    // ComboKey reads the keys of the selected type and category.
    rs.setValue(QStringLiteral("cType"), qlonglong(ComboKey(cmbType)));
    rs.setValue(QStringLiteral("Categories"), qlonglong(ComboKey(cmbCategory)));
    rs.setValue(QStringLiteral("MUnit"), txtMUnit->text());
    rs.setValue(QStringLiteral("Notes"), txtNotes->toPlainText());
    // OnHand is left to the database, which keeps it equal to the movements' sum.
}

Result<long> MaterialEditor::saveEarly()
{
    // A copy of the loaded row is filled from the screen. Key 0 with early true takes the
    // insertMarked path, so the row stays marked as being created.
    Recordset rs = m_record;
    setFields(rs);
    return EditorRecord::save(rs, QStringLiteral("Material"), 0, true);
}

// If discardEarly deleted the row, m_key returns to 0. If something already names it, the row is
// kept and EditorFrame's handling applies. Errors are passed up.
Status MaterialEditor::giveUpEarlySave()
{
    // Saved only for its tabs and then given up: it goes unless something names it meanwhile.
    auto gone = EditorRecord::discardEarly(QStringLiteral("Material"), m_key);
    if (!gone) return Status::failure(gone.error());
    if (!*gone) return EditorFrame::giveUpEarlySave();
    m_key = 0;
    return {};
}

// Writes the material row first, then pending task work, then receipts. Each step stops at the
// first failure and returns its error.
Result<long> MaterialEditor::writeRecord()
{
    Recordset rs = m_record;
    setFields(rs);
    auto key = EditorRecord::save(rs, QStringLiteral("Material"), m_key, false);
    if (!key) return key;
    if (m_tasksChanged) {
        PendingWork pending = m_pending; // kept as it was when the save fails
        // For a material that had no key yet, replaceItemKey is asked to change item key 0 in the
        // pending work to the new key before saving.
        if (m_key <= 0) pending.replaceItemKey(false, 0, *key);
        if (Status st =
                pending.save(Session::current().CurrentUserKey, QDateTime::currentDateTime());
            !st)
            return Result<long>::failure(st.error());
    }
    // Receipts are written only from a grid that was loaded and then edited.
    if (loaded(EditGrid1) && m_receiptsChanged) {
        if (Status st = writeReceipts(*key); !st) return Result<long>::failure(st.error());
    }
    return key;
}

// The stored rows behind the receipts grid.
static QString receiptRowsSql(long material)
{
    return QStringLiteral("select * from materialaction where TaskKey = 0 and MaterialKey=") +
           QString::number(material);
}

Status MaterialEditor::writeReceipts(long key)
{
    // Maps grid columns to the four movement fields and the document key column, for movementRows.
    MovementGrid g;
    g.key = RKey;
    g.date = RDate;
    g.estimate = REstimate;
    g.actual = RActual;
    g.estPrice = REstPrice;
    g.actPrice = RActPrice;
    g.fields = {QStringLiteral("EstQuantity"), QStringLiteral("Quantity"),
                QStringLiteral("EstPrice"), QStringLiteral("Price")};
    g.documentKey = RDocumentKey;
    // Each row's company key comes from hidden column RCompanyKey, and TaskKey 0 keeps the row out
    // of the task rows.
    const auto party = [this](int r) -> FieldValues {
        return {
            {QStringLiteral("Company"), qlonglong(ToLong(EditGrid1->TextMatrix(r, RCompanyKey)))},
            {QStringLiteral("TaskKey"), qlonglong(0)}};
    };
    const QVector<DetailRow> rows =
        movementRows(EditGrid1, g, {{QStringLiteral("MaterialKey"), qlonglong(key)}}, {}, party,
                     Session::current().CurrentUserKey, QDateTime::currentDateTime());
    // syncDetails compares the rows built from the grid with the baseline taken when the grid
    // loaded.
    auto synced = syncDetails(receiptRowsSql(key), rows, &m_receiptsBase);
    return synced ? Status() : Status::failure(synced.error());
}

void MaterialEditor::recordWritten()
{
    // Remembers the saved category and type keys in pbCategory and pbType, and clears both change
    // flags now that the data is stored.
    pbCategory = ComboKey(cmbCategory);
    pbType = ComboKey(cmbType);
    m_tasksChanged = m_receiptsChanged = false;
}

// --- tabs

void MaterialEditor::tabShown(int index)
{
    // Each grid runs its query on the first showing of its tab only.
    if (index == Tasks && !loaded(EditGrid2)) loadTasks();
    if (index == Receipts && !loaded(EditGrid1)) loadReceipts();
}

void MaterialEditor::loadTasks()
{
    if (Status st = EditorSupport::loadGrid(
            EditGrid2,
            QStringLiteral("select * from MatActionSumTask where MaterialKey=") + num(m_key));
        !st) {
        showError(st.error());
        return;
    }
    // Width 0 hides columns 0, 2 and 7 and any past the list. Only the task name opens a chooser,
    // and only the estimate and actual columns open the work dialog.
    EditorSupport::setupColumns(
        EditGrid2, {0, 4500, 0, 1200, 1200, 1200, 1200, 0},
        {{TName, QStringLiteral("Project:Task")},
         {TEstimate, QStringLiteral("Estimate")},
         {TActual, QStringLiteral("Actual")},
         {TEstPrice, QStringLiteral("Est.Price")},
         {TActPrice, QStringLiteral("Act.Price")}},
        {{TName, kChooserColumn}, {TEstimate, kActionColumn}, {TActual, kActionColumn}});
    EditGrid2->setColForeColor(TEstimate, kBlue);
    EditGrid2->setColForeColor(TEstPrice, kBlue);
    // recolour runs after the column colours so that negative numbers still show red in the blue
    // estimate columns.
    EditorSupport::recolour(EditGrid2);
    // Only the two price columns get two decimals; the quantities keep the text loadGrid gave
    // them.
    EditorSupport::twoDecimals(EditGrid2, {TEstPrice, TActPrice}, TTask);
    EditGrid2->setEstNumber(TEstimate);
    EditGrid2->setEstRateNumber(TEstPrice);
    EditGrid2->setActNumber(TActual);
    EditGrid2->setActRateNumber(TActPrice);
    EditGrid2->TotalPos(4500, 1200, 1200, QStringLiteral("Total cost "));
    // Adds an empty row under the last task, or empties a zero-filled trailing row.
    EditorSupport::keepTrailingRow(EditGrid2, TTask);
    EditGrid2->CalcJob();
}

void MaterialEditor::taskChosen(int row)
{
    // Nothing happens until the material has a key.
    if (m_key <= 0) return;
    const long current = ToLong(EditGrid2->TextMatrix(row, TTask));
    const long task = Navigator::current().pickRecord(QStringLiteral("Task"), current,
                                                      EditGrid2->chooserButton());
    // Cancelling the chooser, or picking the row's own task again, changes nothing.
    if (task <= 0 || task == current) return;
    // A task already in another row is not added twice: that row is selected and the user is told.
    if (const int other = EditorSupport::rowOfKey(EditGrid2, TTask, task); other > 0) {
        EditGrid2->setRow(other);
        Session::current().prompter().message(QStringLiteral("This task is present already"),
                                              windowTitle(), Prompter::Icon::Information);
        return;
    }
    const auto name = EditorRecord::taskName(task);
    if (!name) {
        showError(name.error());
        return;
    }
    if (name->trimmed().isEmpty()) return;
    // Replacing a task drops the pending estimate and actual lines of the earlier task for this
    // material.
    if (current > 0) {
        // The earlier task of the row gives up this material with all its lines.
        m_pending.reset(WorkMode::Material, current, m_key);
        m_pending.reset(WorkMode::MaterialEst, current, m_key);
    }
    // The new task starts with zero quantities and prices until the work dialog fills them.
    for (int c : {TEstimate, TActual, TEstPrice, TActPrice})
        EditGrid2->setTextMatrix(row, c, QStringLiteral("0"));
    EditGrid2->setTextMatrix(row, TName, *name);
    EditGrid2->setTextMatrix(row, TTask, num(task));
    EditGrid2->CalcJob();
    EditorSupport::appendRowAfter(EditGrid2, row);
    m_tasksChanged = true;
    changed();
}

void MaterialEditor::taskAction(int column, int row)
{
    const long task = ToLong(EditGrid2->TextMatrix(row, TTask));
    // Needs both a material key and a task in the row.
    if (m_key <= 0 || task <= 0) return;
    // Only the actual column means actual work. Any other action column, including the estimate
    // one, opens the estimate mode.
    const bool actual = column == TActual;
    QDate start = QDate::currentDate();
    QDate delivery = start;
    Recordset rs;
    if (Status st = OpenRecordset(
            rs, QStringLiteral("select StartDate,DeliveryDate from Task where PKey=") + num(task));
        !st) {
        showError(st.error());
        return;
    }
    // The dialog's date range is the task's start and delivery dates, read through ToDateOrToday.
    // When the task row is missing, both are today.
    if (!rs.eof()) {
        start = ToDateOrToday(rs.value(0)).date();
        delivery = ToDateOrToday(rs.value(1)).date();
    }
    // The dialog edits m_pending directly, so its lines are written later by writeRecord.
    ActualWorkDialog dialog(m_pending, this);
    dialog.pbRegim = regimOf(actual ? WorkMode::Material : WorkMode::MaterialEst);
    dialog.pbCaption = (actual ? QStringLiteral("Actual material for ")
                               : QStringLiteral("Estimate material for ")) +
                       EditGrid2->TextMatrix(row, TName);
    dialog.pbTekKey = task;
    dialog.pbMaterialKey = m_key;
    dialog.pbStartDate = start;
    dialog.pbEndDate = delivery;
    if (Status st = dialog.prepare(); !st) {
        showError(st.error());
        return;
    }
    dialog.placeNear(EditGrid2->actionButton());
    dialog.exec();
    // Cancelling leaves the row as it was.
    if (!dialog.pbOk) return;
    EditGrid2->setCellValue(row, actual ? TActual : TEstimate, dialog.pbQuantity);
    // The exact cost is stored with only two decimals shown, so totals add the unrounded amounts.
    EditorSupport::showTwoDecimals(EditGrid2, row, actual ? TActPrice : TEstPrice,
                                   dialog.exactCost);
    EditGrid2->CalcJob();
    EditorSupport::appendRowAfter(EditGrid2, row);
    m_tasksChanged = true;
    changed();
}

void MaterialEditor::taskCleared(int row)
{
    const long task = ToLong(EditGrid2->TextMatrix(row, TTask));
    // Pending lines are reset only when both keys exist; the row is emptied either way.
    if (task > 0 && m_key > 0) {
        m_pending.reset(WorkMode::Material, task, m_key);
        m_pending.reset(WorkMode::MaterialEst, task, m_key);
    }
    EditorSupport::clearRow(EditGrid2, row);
    EditGrid2->CalcJob();
    m_tasksChanged = true;
    changed();
}

void MaterialEditor::loadReceipts()
{
    // The baseline comes from the same rows that writeReceipts will sync, taken before the grid is
    // filled.
    m_receiptsBase = DetailBaseline::forOwner(m_key, receiptRowsSql(m_key));
    // The document key comes along so that a document's rows stay the document's.
    if (Status st = EditorSupport::loadGrid(
            EditGrid1,
            QStringLiteral("select PKey,DateAct,CompanyName,EstQuantity,Quantity,EstPrice,Price,"
                           "MaterialKey,Company,DocumentName,(select DocumentKey from "
                           "MaterialAction x where x.PKey=MaterialCompany.PKey) as DocumentKey "
                           "from MaterialCompany where MaterialKey=") +
                num(m_key) + QStringLiteral(" order by DateAct desc, PKey desc"));
        !st) {
        showError(st.error());
        return;
    }
    // Width 0 hides PKey, MaterialKey, Company and DocumentKey, which the code still reads as
    // values.
    EditorSupport::setupColumns(EditGrid1, {0, 1000, 2800, 1100, 1100, 1100, 1100, 0, 0, 1500, 0},
                                {{RDate, QStringLiteral("Date")},
                                 {RCompany, QStringLiteral("Company")},
                                 {REstimate, QStringLiteral("Estimate")},
                                 {RActual, QStringLiteral("Actual")},
                                 {REstPrice, QStringLiteral("Est.Price")},
                                 {RActPrice, QStringLiteral("Act.Price")},
                                 {RDocument, QStringLiteral("Document")}},
                                {{RDate, kDateColumn},
                                 {RCompany, kChooserColumn},
                                 {REstimate, kNumberColumn},
                                 {RActual, kNumberColumn},
                                 {REstPrice, kNumberColumn},
                                 {RActPrice, kNumberColumn}});
    EditGrid1->setColForeColor(REstimate, kBlue);
    EditGrid1->setColForeColor(REstPrice, kBlue);
    EditorSupport::recolour(EditGrid1);
    EditGrid1->setEstNumber(REstimate);
    EditGrid1->setEstRateNumber(REstPrice);
    EditGrid1->setActNumber(RActual);
    EditGrid1->setActRateNumber(RActPrice);
    EditGrid1->TotalPos(3800, 1100, 1100, QStringLiteral("Total cost: "));
    // A row counts as a record when it has a PKey.
    EditorSupport::keepTrailingRow(EditGrid1, RKey);
    EditGrid1->CalcJob();
}

bool MaterialEditor::refuseDocumentRow(int row)
{
    // A row belongs to a document when it shows a document name or carries a DocumentKey above 0.
    return EditorSupport::refuseDocumentRow(
        !EditGrid1->TextMatrix(row, RDocument).trimmed().isEmpty() ||
            ToLong(EditGrid1->TextMatrix(row, RDocumentKey)) > 0,
        this);
}

void MaterialEditor::receiptCompanyChosen(int row)
{
    if (refuseDocumentRow(row)) return;
    // The chooser starts from the row's current company.
    const long key = Navigator::current().pickRecord(
        QStringLiteral("Company"), ToLong(EditGrid1->TextMatrix(row, RCompanyKey)),
        EditGrid1->chooserButton());
    if (key <= 0) return;
    auto name = EditorRecord::companyName(key);
    if (!name) {
        showError(name.error());
        return;
    }
    if (name->trimmed().isEmpty()) return;
    EditGrid1->setTextMatrix(row, RCompany, *name);
    EditGrid1->setTextMatrix(row, RCompanyKey, num(key));
    // An existing valid date is kept; an empty date cell gets today (model row row - 1).
    if (!EditGrid1->model()->date(row - 1, RDate).isValid())
        EditGrid1->setCellValue(row, RDate, QDate::currentDate());
    EditGrid1->setCellValue(row, REstimate, 0.0);
    EditGrid1->setCellValue(row, RActual, 0.0);
    // Both prices start at the Cost box's value: with Cost "12.50", Est.Price and Act.Price become
    // 12.5 while the quantities are 0.
    const double cost = ToDouble(txtCost->text());
    EditGrid1->setCellValue(row, REstPrice, cost);
    EditGrid1->setCellValue(row, RActPrice, cost);
    EditGrid1->CalcJob();
    EditorSupport::appendRowAfter(EditGrid1, row);
    m_receiptsChanged = true;
    changed();
}

void MaterialEditor::receiptCleared(int row)
{
    // A row from a document cannot be cleared here.
    if (refuseDocumentRow(row)) return;
    EditorSupport::clearRow(EditGrid1, row);
    EditGrid1->CalcJob();
    m_receiptsChanged = true;
    changed();
}

long MaterialEditor::open(const EditorRequest &request, const std::function<void(QDialog *)> &host)
{
    // The factory copies request.vendor into pbVendor, so the vendor is set before loadRecord
    // passes it to readRecord.
    return EditorFrame::open(
        QStringLiteral("MaterialEdit"), request,
        [&request](QWidget *parent) {
            auto *editor = new MaterialEditor(parent);
            editor->pbVendor = request.vendor;
            return editor;
        },
        host);
}

// --- printing

RecordValues MaterialEditor::printValues() const
{
    // The keys name captions in the "Material" record form. Category and Type come from
    // comboCaption of the shown combo text, and the notes become the closing text.
    RecordValues v;
    v.title = txtMaterialName->text().trimmed();
    v.values[QStringLiteral("OnHand")] = txtOnHand->text();
    v.values[QStringLiteral("Unit")] = txtMUnit->text();
    v.values[QStringLiteral("Cost")] = txtCost->text();
    v.values[QStringLiteral("SalesPrice")] = txtSalesPrice->text();
    v.values[QStringLiteral("Category")] = comboCaption(cmbCategory->currentText());
    v.values[QStringLiteral("Type")] = comboCaption(cmbType->currentText());
    v.values[QStringLiteral("Vendor")] = txtVendor->text();
    v.values[QStringLiteral("MaterialLabel")] = txtMaterialLabel->text();
    v.values[QStringLiteral("BarCode")] = txtBarCode->text();
    v.closingText = txtNotes->toPlainText();
    return v;
}

QVector<EditorFrame::GridPrint> MaterialEditor::gridPrints() const
{
    const QString name = txtMaterialName->text().trimmed();
    // print checks the entries in this order and previews the one whose grid is in the current
    // tab.
    return {{EditGrid2, QStringLiteral("Using  material ") + name + QStringLiteral(" in tasks."),
             QStringLiteral("2,3")},
            {EditGrid1, QStringLiteral("Receiving and shipping of the material ") + name,
             QStringLiteral("3,4")}};
}

} // namespace velmora
