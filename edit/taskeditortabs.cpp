// The detail tabs of the task editor: predecessors, staff, materials, money and documents.

#include "browse/listwindow.h"
#include "core/conversions.h"
#include "core/dataaccess.h"
#include "core/lookups.h"
#include "core/session.h"
#include "edit/actualworkdialog.h"
#include "edit/editgrid.h"
#include "edit/editorsupport.h"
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

enum Tab { General, Predecessors, Staff, Materials, CompanyMoney, PersonMoney, Documents, Notes };

// Predecessor grid columns.
enum PredColumn {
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
    WTask = 0,
    WName = 1,
    WEstimate = 2,
    WActual = 3,
    WEstRate = 4,
    WActRate = 5,
    WItem = 6
};
// Money grid columns.
enum MoneyColumn {
    MKey = 0,
    MDate = 1,
    MAccount = 2,
    MCurrency = 3,
    MEstimate = 4,
    MActual = 5,
    MEstRate = 6,
    MActRate = 7,
    MParty = 8,
    MDocument = 9,
    MPartyKey = 10,
    MDocumentKey = 11,
    MAccountKey = 13
};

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

bool isLastRow(const EditGrid *grid, int row)
{
    return row == grid->Rows() - 1;
}

} // namespace

bool TaskEditor::loaded(const EditGrid *grid)
{
    return grid->Cols() > 3;
}

void TaskEditor::buildGrids()
{
    DataGridPred = new EditGrid(this);
    EditGrid1 = new EditGrid(this);
    EditGrid2 = new EditGrid(this);
    EditGrid3 = new EditGrid(this);
    EditGrid4 = new EditGrid(this);
    EditGrid5 = new EditGrid(this);
    DataGridPred->setTotalVisible(false);
    EditGrid3->setTotalVisible(false);
    for (EditGrid *g : {EditGrid2, EditGrid4, EditGrid5}) {
        g->setPositiveColor(0);
        g->setNegativeColor(kRed);
    }

    connect(DataGridPred, &EditGrid::AddClick, this, [this](int column, int row, int x, int y) {
        if (column == PName)
            predecessorChosen(column, row);
        else if (column == PType)
            predecessorType(column, row, x, y);
    });
    connect(DataGridPred, &EditGrid::DeleteClick, this,
            [this](int, int row, int, int) { predecessorCleared(row); });
    connect(DataGridPred, &EditGrid::CellChanged, this, &TaskEditor::lagTyped);

    for (EditGrid *g : {EditGrid1, EditGrid2}) {
        const bool staff = g == EditGrid1;
        connect(g, &EditGrid::AddClick, this,
                [this, staff](int, int row, int, int) { workItemChosen(staff, row); });
        connect(g, &EditGrid::ActionClick, this,
                [this, staff](int column, int row, int, int) { workAction(staff, column, row); });
        connect(g, &EditGrid::DeleteClick, this,
                [this, staff](int, int row, int, int) { workItemCleared(staff, row); });
    }
    for (EditGrid *g : {EditGrid4, EditGrid5}) {
        const bool persons = g == EditGrid5;
        connect(g, &EditGrid::AddClick, this, [this, persons](int column, int row, int, int) {
            moneyChosen(persons, column, row);
        });
        connect(g, &EditGrid::DeleteClick, this, [this, g](int, int row, int, int) {
            if (ToLong(g->TextMatrix(row, MDocumentKey)) > 0) return; // a document's own row
            EditorSupport::clearRow(g, row);
            g->CalcJob();
            changed();
        });
        connect(g, &EditGrid::CellChanged, this, [this, g](int row, int) {
            if (!holdsRecord(g, row, MKey)) g->setTextMatrix(row, MKey, kNewRow);
            keepTrailingRow(g, MKey);
            changed();
        });
    }
    connect(EditGrid3, &EditGrid::DblClick, this, &TaskEditor::documentOpened);
    // A double click on a material or an account opens its own editor.
    const auto openRecord = [this](const QString &kind, long key) {
        if (key <= 0) return;
        EditorRequest request;
        request.kind = kind;
        request.key = key;
        request.modal = true;
        request.parent = this;
        Navigator::current().openEditorFor(request);
    };
    connect(EditGrid2, &EditGrid::DblClick, this, [this, openRecord] {
        if (EditGrid2->Col() == WName)
            openRecord(QStringLiteral("Material"),
                       ToLong(EditGrid2->TextMatrix(EditGrid2->Row(), WItem)));
    });
    for (EditGrid *g : {EditGrid4, EditGrid5})
        connect(g, &EditGrid::DblClick, this, [g, openRecord] {
            if (g->Col() == MAccount)
                openRecord(QStringLiteral("Account"), ToLong(g->TextMatrix(g->Row(), MAccountKey)));
        });
}

bool TaskEditor::tabNeedsKey(int index) const
{
    return index != General && index != Notes;
}

void TaskEditor::tabShown(int index)
{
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
    TaskSaveRequest request;
    request.fields = fields();
    request.preSave = true;
    auto saved = TaskSave::save(m_record, request);
    if (!saved) return Result<long>::failure(saved.error());
    return saved->key;
}

void TaskEditor::earlySaved()
{
    m_pending.replaceTaskKey(0, m_key);
}

// --- predecessors

void TaskEditor::loadPredecessors()
{
    m_predTypes.clear();
    Recordset types;
    if (Status st = OpenRecordset(types, QStringLiteral("select * from PredType")); st) {
        for (types.moveFirst(); !types.eof(); types.moveNext())
            m_predTypes.append({ToLong(types.value(QStringLiteral("pKey"))),
                                NullToEmpty(types.value(QStringLiteral("PreTypeDescr")))});
    } else {
        EditorSupport::showError(st.error(), windowTitle());
    }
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
    if (m_key <= 0) return;
    const long current = ToLong(DataGridPred->TextMatrix(row, PTask));
    const long key = Navigator::current().pickRecord(QStringLiteral("Task"), current,
                                                     DataGridPred->chooserButton());
    if (key <= 0) return;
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
    if (rs.eof() || NullToEmpty(rs.value(1)).trimmed().isEmpty() || key == m_key) return;
    const auto shown = [](const QVariant &v) {
        return isNull(v) ? QString() : v.toDateTime().toString(QStringLiteral("dd-MMM-yyyy hh:mm"));
    };
    DataGridPred->setTextMatrix(row, PName, NullToEmpty(rs.value(1)));
    DataGridPred->setTextMatrix(row, PTask, num(key));
    if (!m_predTypes.isEmpty()) {
        DataGridPred->setTextMatrix(row, PType, m_predTypes.first().second);
        DataGridPred->setTextMatrix(row, PTypeKey, num(m_predTypes.first().first));
    }
    DataGridPred->setTextMatrix(row, PStart, shown(rs.value(2)));
    DataGridPred->setTextMatrix(row, PEnd, shown(rs.value(3)));
    DataGridPred->setTextMatrix(row, PLag, QStringLiteral("0d"));
    if (!holdsRecord(DataGridPred, row, PLink)) DataGridPred->setTextMatrix(row, PLink, kNewRow);
    if (isLastRow(DataGridPred, row)) EditorSupport::appendRow(DataGridPred);
    changed();
}

void TaskEditor::predecessorType(int, int row, int x, int y)
{
    if (ToLong(DataGridPred->TextMatrix(row, PTask)) <= 0 || m_predTypes.isEmpty()) return;
    QMenu menu(this);
    for (const auto &[key, text] : m_predTypes)
        menu.addAction(text)->setData(qlonglong(key));
    const QToolButton *button = DataGridPred->chooserButton();
    const QPoint at = DataGridPred->mapToGlobal(QPoint(x, y + (button ? button->height() : 0)));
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
    EditGrid1->setColForeColor(WEstimate, kBlue);
    EditGrid1->setColForeColor(WEstRate, kBlue);
    EditorSupport::twoDecimals(EditGrid1, {WEstRate, WActRate}, WItem);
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
    if (m_key <= 0) return;
    EditGrid *grid = staff ? EditGrid1 : EditGrid2;
    const long current = ToLong(grid->TextMatrix(row, WItem));
    const long key = Navigator::current().pickRecord(staff ? QStringLiteral("Person")
                                                           : QStringLiteral("Material"),
                                                     current, grid->chooserButton());
    if (key <= 0 || key == current) return;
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
    if (staff) {
        QStringList parts;
        for (int f : {1, 2, 3})
            if (!NullToEmpty(rs.value(f)).isEmpty()) parts << NullToEmpty(rs.value(f));
        name = parts.join(QLatin1Char(' '));
        rate = ToDouble(rs.value(4));
    } else {
        name = NullToEmpty(rs.value(1));
    }
    if (name.trimmed().isEmpty()) return;
    if (current > 0) {
        // The row's earlier person or material leaves the task with all its lines.
        m_pending.reset(staff ? WorkMode::Staff : WorkMode::Material, m_key, current);
        m_pending.reset(staff ? WorkMode::StaffEst : WorkMode::MaterialEst, m_key, current);
    }
    grid->setTextMatrix(row, WTask, num(m_key));
    grid->setTextMatrix(row, WName, name);
    grid->setTextMatrix(row, WItem, num(key));
    grid->setTextMatrix(row, WEstimate, QStringLiteral("0"));
    grid->setTextMatrix(row, WActual, QStringLiteral("0"));
    EditorSupport::showTwoDecimals(grid, row, WEstRate, staff ? rate : 0.0);
    EditorSupport::showTwoDecimals(grid, row, WActRate, staff ? rate : 0.0);
    grid->CalcJob();
    if (isLastRow(grid, row)) EditorSupport::appendRow(grid);
    changed();
}

void TaskEditor::workAction(bool staff, int column, int row)
{
    EditGrid *grid = staff ? EditGrid1 : EditGrid2;
    const long item = ToLong(grid->TextMatrix(row, WItem));
    if (m_key <= 0 || item <= 0) return;
    const bool actual = column == WActual;
    const WorkMode mode = staff ? (actual ? WorkMode::Staff : WorkMode::StaffEst)
                                : (actual ? WorkMode::Material : WorkMode::MaterialEst);
    const QString name = grid->TextMatrix(row, WName);
    ActualWorkDialog dialog(m_pending, this);
    dialog.pbRegim = regimOf(mode);
    dialog.pbCaption =
        (staff ? (actual ? QStringLiteral("Actual job for ") : QStringLiteral("Estimate job for "))
               : (actual ? QStringLiteral("Actual material for ")
                         : QStringLiteral("Estimate material for "))) +
        name;
    dialog.pbTekKey = m_key;
    dialog.pbMaterialKey = item;
    dialog.pbStartDate = m_start.date();
    dialog.pbEndDate = m_delivery.date();
    if (Status st = dialog.prepare(); !st) {
        EditorSupport::showError(st.error(), windowTitle());
        return;
    }
    dialog.placeNear(grid->actionButton());
    dialog.exec();
    if (!dialog.pbOk) return;
    grid->setCellValue(row, actual ? WActual : WEstimate, dialog.pbQuantity);
    // The cell keeps the exact average; only its display is rounded.
    EditorSupport::showTwoDecimals(grid, row, actual ? WActRate : WEstRate, dialog.exactCost);
    grid->CalcJob();
    if (isLastRow(grid, row)) EditorSupport::appendRow(grid);
    changed();
}

void TaskEditor::workItemCleared(bool staff, int row)
{
    EditGrid *grid = staff ? EditGrid1 : EditGrid2;
    const long item = ToLong(grid->TextMatrix(row, WItem));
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
    const Status st = EditorSupport::loadGrid(
        grid, (persons ? QStringLiteral("select * from MoneyTaskPerson where TaskKey=")
                       : QStringLiteral("select * from MoneyTaskCompany where TaskKey=")) +
                  num(m_key));
    if (!st) {
        EditorSupport::showError(st.error(), windowTitle());
        return;
    }
    setup(grid, {0, 1000, 1900, 700, 1000, 1000, 1000, 1000, 1800, 1500},
          {{MDate, QStringLiteral("Date")},
           {MAccount, QStringLiteral("Account")},
           {MCurrency, QStringLiteral("curr")},
           {MEstimate, QStringLiteral("Estimate")},
           {MActual, QStringLiteral("Actual")},
           {MEstRate, QStringLiteral("Est.Rate")},
           {MActRate, QStringLiteral("Act.Rate")},
           {MParty, persons ? QStringLiteral("Person") : QStringLiteral("Company")},
           {MDocument, QStringLiteral("Document")}},
          {{MDate, kDateColumn},
           {MAccount, kChooserColumn},
           {MEstimate, kNumberColumn},
           {MActual, kNumberColumn},
           {MEstRate, kNumberColumn},
           {MActRate, kNumberColumn},
           {MParty, kChooserColumn}});
    grid->setColForeColor(MEstimate, kBlue);
    grid->setColForeColor(MEstRate, kBlue);
    recolour(grid);
    grid->setEstNumber(MEstimate);
    grid->setEstRateNumber(MEstRate);
    grid->setActNumber(MActual);
    grid->setActRateNumber(MActRate);
    grid->TotalPos(3600, 1000, 1000, QStringLiteral("Total: "));
    keepTrailingRow(grid, MKey);
    grid->CalcJob();
}

void TaskEditor::moneyChosen(bool persons, int column, int row)
{
    EditGrid *grid = persons ? EditGrid5 : EditGrid4;
    if (m_key <= 0 || ToLong(grid->TextMatrix(row, MDocumentKey)) > 0) return;
    auto setRate = [grid, row](int c, double rate, bool always) {
        if (always || grid->model()->number(row - 1, c) == 0) grid->setCellValue(row, c, rate);
    };
    if (column == MAccount) {
        const long key = Navigator::current().pickRecord(QStringLiteral("Account"),
                                                         ToLong(grid->TextMatrix(row, MAccountKey)),
                                                         grid->chooserButton());
        if (key <= 0) return;
        Recordset rs;
        if (Status st = OpenRecordset(rs, QStringLiteral("select AccountName,CurrencyName from "
                                                         "MonAccount where PKey=") +
                                              num(key));
            !st) {
            EditorSupport::showError(st.error(), windowTitle());
            return;
        }
        if (rs.eof() || NullToEmpty(rs.value(0)).trimmed().isEmpty()) return;
        // Amounts and a date the user typed stay; a new account brings its own rate.
        if (!grid->model()->date(row - 1, MDate).isValid())
            grid->setCellValue(row, MDate, QDate::currentDate());
        grid->setTextMatrix(row, MAccount, NullToEmpty(rs.value(0)));
        grid->setTextMatrix(row, MCurrency, NullToEmpty(rs.value(1)));
        grid->setTextMatrix(row, MAccountKey, num(key));
        for (int c : {MEstimate, MActual})
            if (grid->TextMatrix(row, c).isEmpty()) grid->setCellValue(row, c, 0.0);
        const double rate = GetLastCurrencyRate(key);
        setRate(MEstRate, rate, true);
        setRate(MActRate, rate, true);
    } else if (column == MParty) {
        const long key = Navigator::current().pickRecord(
            persons ? QStringLiteral("Person") : QStringLiteral("Company"),
            ToLong(grid->TextMatrix(row, MPartyKey)), grid->chooserButton());
        if (key <= 0) return;
        QString name;
        if (persons) {
            name = GetPersonName(key);
        } else {
            Recordset rs;
            if (Status st = OpenRecordset(rs, QStringLiteral("select CompanyName,FullName from "
                                                             "Company where PKey=") +
                                                  num(key));
                !st) {
                EditorSupport::showError(st.error(), windowTitle());
                return;
            }
            if (!rs.eof())
                name = NullToEmpty(rs.value(1)).trimmed().isEmpty() ? NullToEmpty(rs.value(0))
                                                                    : NullToEmpty(rs.value(1));
        }
        if (name.trimmed().isEmpty()) return;
        grid->setTextMatrix(row, MParty, name);
        grid->setTextMatrix(row, MPartyKey, num(key));
        if (!grid->model()->date(row - 1, MDate).isValid())
            grid->setCellValue(row, MDate, QDate::currentDate());
        const long account = ToLong(grid->TextMatrix(row, MAccountKey));
        const double rate = account > 0 ? GetLastCurrencyRate(account) : 1.0;
        setRate(MEstRate, rate, false);
        setRate(MActRate, rate, false);
    } else {
        return;
    }
    if (!holdsRecord(grid, row, MKey)) grid->setTextMatrix(row, MKey, kNewRow);
    grid->CalcJob();
    if (isLastRow(grid, row)) EditorSupport::appendRow(grid);
    changed();
}

QVector<MoneyEntry> TaskEditor::moneyEntries(const EditGrid *grid) const
{
    QVector<MoneyEntry> entries;
    if (!loaded(grid)) return entries;
    const EditGridModel *m = grid->model();
    for (int row = 1; row < grid->Rows(); ++row) {
        if (!holdsRecord(grid, row, MKey)) continue;
        MoneyEntry e;
        e.key = ToLong(grid->TextMatrix(row, MKey));
        e.date = m->date(row - 1, MDate);
        e.account = ToLong(grid->TextMatrix(row, MAccountKey));
        e.estimate = m->number(row - 1, MEstimate);
        e.actual = m->number(row - 1, MActual);
        e.estimateRate = m->number(row - 1, MEstRate);
        e.actualRate = m->number(row - 1, MActRate);
        e.party = ToLong(grid->TextMatrix(row, MPartyKey));
        entries.append(e);
    }
    return entries;
}

// --- documents

void TaskEditor::loadDocuments()
{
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
    if (m_key <= 0) return;
    EditorRequest request;
    request.kind = QStringLiteral("Document");
    request.key = ToLong(EditGrid3->TextMatrix(EditGrid3->Row(), 0));
    request.modal = true;
    request.parent = this;
    request.project = ToLong(txtProject->property("Tag"));
    request.task = m_key;
    const long saved = Navigator::current().openEditorFor(request);
    if (saved <= 0) return;
    loadDocuments();
    changed();
    EditorSupport::selectRowAtTop(EditGrid3, EditorSupport::rowOfKey(EditGrid3, 0, saved));
}

} // namespace velmora
