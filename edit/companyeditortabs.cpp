// The tabs of the company editor: persons, projects and documents (read-only), money
// transactions and material operations.

#include "core/conversions.h"
#include "core/dataaccess.h"
#include "core/session.h"
#include "edit/companyeditor.h"
#include "edit/editgrid.h"
#include "edit/editorsupport.h"
#include "shell/navigator.h"

#include <QToolButton>

namespace velmora {

namespace {

constexpr long kBlue = 0xFF0000; // Windows RGB of the estimate columns
constexpr long kRed = 0x0000FF;  // negative numbers
// Written into the key column of a filled row that does not hold a record yet; materialEntries
// sends only rows that holdsRecord accepts.
const QString kNewRow = QStringLiteral("new");

// Must follow page order: General from the constructor, then the five pages added in buildGrids.
enum Tab { General, Persons, Projects, Documents, Money, Material };
// Material grid columns.
enum MaterialColumn {
    // Matches the column order of loadMaterial's select: PKey, DateAct, MaterialName, MUnit,
    // EstQuantity, Quantity, EstPrice, Price, DocumentName, MaterialKey, DocumentKey.
    TKey = 0,
    TDate = 1,
    TName = 2,
    TUnit = 3,
    TEstimate = 4,
    TActual = 5,
    TEstPrice = 6,
    TActPrice = 7,
    TDocument = 8,
    TMaterial = 9,
    TDocumentKey = 10
};

QString num(long value)
{
    return QString::number(value);
}

// A row counts as coming from a document when it shows a document name or has a positive document
// key; such rows cannot be deleted or re-chosen here.
bool fromDocument(const EditGrid *grid, int row)
{
    return !grid->TextMatrix(row, TDocument).trimmed().isEmpty() ||
           ToLong(grid->TextMatrix(row, TDocumentKey)) > 0;
}

} // namespace

bool CompanyEditor::loaded(const EditGrid *grid)
{
    // Every load in this file sets up six or more columns, so more than three means the tab has
    // been read.
    return grid->Cols() > 3;
}

MoneyGridColumns CompanyEditor::moneyColumns()
{
    // Indexes 10–12 match AccountKey, TaskKey and DocumentKey in loadMoney's select; partyKey
    // points at TaskKey.
    MoneyGridColumns c;
    c.accountKey = 10;
    c.partyKey = 11;
    c.documentKey = 12;
    return c;
}

void CompanyEditor::buildGrids()
{
    EditGrid1 = new EditGrid(this);
    EditGrid2 = new EditGrid(this);
    EditGrid3 = new EditGrid(this);
    EditGrid4 = new EditGrid(this);
    EditGrid5 = new EditGrid(this);
    // The three read-only lists show no total row.
    for (EditGrid *g : {EditGrid1, EditGrid2, EditGrid3})
        g->setTotalVisible(false);
    addPage(EditGrid1, QStringLiteral("Persons"), "person");
    addPage(EditGrid2, QStringLiteral("Projects"), "project");
    addPage(EditGrid3, QStringLiteral("Documents"), "document");
    addPage(EditGrid4, QStringLiteral("Money transactions"), "money");
    addPage(EditGrid5, QStringLiteral("Material operations"), "material");

    connect(EditGrid1, &EditGrid::DblClick, this, &CompanyEditor::openPerson);
    connect(EditGrid2, &EditGrid::DblClick, this, &CompanyEditor::openProject);
    connect(EditGrid3, &EditGrid::DblClick, this, &CompanyEditor::openDocument);

    // Any money edit marks the grid for saving and marks the form changed.
    MoneyGrid::wire(EditGrid4, moneyColumns(), this, [this] {
        m_moneyChanged = true;
        changed();
    });

    connect(EditGrid5, &EditGrid::AddClick, this,
            [this](int, int row, int, int) { materialChosen(row); });
    // Document rows are refused. Otherwise the row is cleared, the totals recomputed and the grid
    // flagged for saving.
    connect(EditGrid5, &EditGrid::DeleteClick, this, [this](int, int row, int, int) {
        if (EditorSupport::refuseDocumentRow(fromDocument(EditGrid5, row), this)) return;
        EditorSupport::clearRow(EditGrid5, row);
        EditGrid5->CalcJob();
        m_materialChanged = true;
        changed();
    });
    connect(EditGrid5, &EditGrid::CellChanged, this, [this](int row, int) {
        // An edited row without a stored key becomes "new" so the save picks it up;
        // keepTrailingRow keeps a blank row at the end for the next entry.
        if (!EditorSupport::holdsRecord(EditGrid5, row, TKey))
            EditGrid5->setTextMatrix(row, TKey, kNewRow);
        EditorSupport::keepTrailingRow(EditGrid5, TKey);
        m_materialChanged = true;
        changed();
    });
    // As in the person and task editors, an account or a material opens its own editor.
    EditorSupport::opensEditor(EditGrid5, TName, TMaterial, QStringLiteral("Material"), this);
}

// Each tab loads on its first showing only; later showings keep the grid as edited.
void CompanyEditor::tabShown(int index)
{
    switch (index) {
    case Persons:
        if (!loaded(EditGrid1)) loadPersons();
        break;
    case Projects:
        if (!loaded(EditGrid2)) loadProjects();
        break;
    case Documents:
        if (!loaded(EditGrid3)) loadDocuments();
        break;
    case Money:
        if (!loaded(EditGrid4)) loadMoney();
        break;
    case Material:
        if (!loaded(EditGrid5)) loadMaterial();
        break;
    default:
        break;
    }
}

// --- read-only lists

void CompanyEditor::loadPersons()
{
    // The list is filtered on this company's key. Columns 0 and 8 get zero width, hiding the key
    // columns.
    const Status st = EditorSupport::loadGrid(
        EditGrid1,
        QStringLiteral("select * from PersonCompanyList where CompanyKey=") + num(m_key));
    if (!st) {
        showError(st.error());
        return;
    }
    EditorSupport::setupColumns(EditGrid1, {0, 2800, 1200, 1600, 1600, 1200, 1500, 1200, 0},
                                {{1, QStringLiteral("Person Name")},
                                 {2, QStringLiteral("Job title")},
                                 {3, QStringLiteral("Department")},
                                 {4, QStringLiteral("Phone")},
                                 {5, QStringLiteral("Mobile")},
                                 {6, QStringLiteral("Email")},
                                 {7, QStringLiteral("Birthday")}});
    EditGrid1->setCellLocked(true);
    EditorSupport::keepTrailingRow(EditGrid1, 0);
}

void CompanyEditor::loadProjects()
{
    const Status st = EditorSupport::loadGrid(
        EditGrid2, QStringLiteral("select PKey,PrFullName,StartDate,DeliveryDate,EstimateCost,"
                                  "StatusDesc from ProjectList where Client=") +
                       num(m_key) + QStringLiteral(" order by StartDate"));
    if (!st) {
        showError(st.error());
        return;
    }
    EditorSupport::setupColumns(EditGrid2, {0, 4000, 1200, 1200, 1200, 1000},
                                {{1, QStringLiteral("Project name")},
                                 {2, QStringLiteral("Start Date")},
                                 {3, QStringLiteral("Finish Date")},
                                 {4, QStringLiteral("Estimate cost")},
                                 {5, QStringLiteral("Status")}});
    EditGrid2->setCellLocked(true);
}

void CompanyEditor::loadDocuments()
{
    const Status st = EditorSupport::loadGrid(
        EditGrid3, QStringLiteral("select PKey,DocumentName,Subject,DateCreate,DateRepl,"
                                  "ProjectName,StatusDesc from DocumentList where CompanyTo=") +
                       num(m_key) + QStringLiteral(" or CompanyFrom=") + num(m_key) +
                       QStringLiteral(" order by DateCreate"));
    if (!st) {
        showError(st.error());
        return;
    }
    EditorSupport::setupColumns(EditGrid3, {0, 4000, 0, 1000, 1000, 3000, 1000},
                                {{1, QStringLiteral("Document")},
                                 {3, QStringLiteral("Date create")},
                                 {4, QStringLiteral("Date reply")},
                                 {5, QStringLiteral("Project")},
                                 {6, QStringLiteral("Status")}});
    EditGrid3->setCellLocked(true);
    EditorSupport::keepTrailingRow(EditGrid3, 0);
}

void CompanyEditor::openPerson()
{
    // Unlike openProject there is no key check; the request is preset to this company.
    EditorRequest request = EditorSupport::editorRequest(
        QStringLiteral("Person"), ToLong(EditGrid1->TextMatrix(EditGrid1->Row(), 0)), this);
    request.company = m_key;
    const long saved = Navigator::current().openEditorFor(request);
    // A new person saved for its own tabs and then cancelled stays too: always read again.
    loadPersons();
    EditorSupport::selectRowAtTop(EditGrid1, EditorSupport::rowOfKey(EditGrid1, 0, saved));
}

void CompanyEditor::openProject()
{
    // Rows without a positive key, such as an empty grid, open nothing.
    const long key = ToLong(EditGrid2->TextMatrix(EditGrid2->Row(), 0));
    if (key <= 0) return;
    EditorRequest request = EditorSupport::editorRequest(QStringLiteral("Project"), key, this);
    request.client = m_key;
    // Reloads and reselects only when the project editor returns a saved key above 0.
    if (const long saved = Navigator::current().openEditorFor(request); saved > 0) {
        loadProjects();
        EditorSupport::selectRowAtTop(EditGrid2, EditorSupport::rowOfKey(EditGrid2, 0, saved));
    }
}

void CompanyEditor::openDocument()
{
    EditorRequest request = EditorSupport::editorRequest(
        QStringLiteral("Document"), ToLong(EditGrid3->TextMatrix(EditGrid3->Row(), 0)), this);
    // A document opened from here has this company preset as its sender.
    request.companyFrom = m_key;
    if (const long saved = Navigator::current().openEditorFor(request); saved > 0) {
        loadDocuments();
        EditorSupport::selectRowAtTop(EditGrid3, EditorSupport::rowOfKey(EditGrid3, 0, saved));
    }
}

// --- money

void CompanyEditor::loadMoney()
{
    // The baseline is read with CompanySave's own SQL before the grid load, so the save compares
    // against exactly these rows.
    m_moneyBase = DetailBaseline::forOwner(m_key, CompanySave::moneyRowsSql(m_key));
    const Status st = EditorSupport::loadGrid(
        EditGrid4,
        QStringLiteral("select PKey,DateAct,AccountName,CurrencyName,EstAmount,Amount,EstCurrRate,"
                       "CurrRate,TaskName,DocumentName,AccountKey,TaskKey,DocumentKey from "
                       "MoneyTaskCompany where  Company=") +
            num(m_key) + QStringLiteral(" order by DateAct asc, PKey"));
    // On failure the grid keeps its old setup, so loaded() may stay false and tabShown retries on
    // the next showing.
    if (!st) {
        showError(st.error());
        return;
    }
    MoneyGrid::setup(EditGrid4, moneyColumns(),
                     {0, 1100, 2000, 500, 1200, 1200, 900, 900, 2000, 1600},
                     MoneyGrid::headings(moneyColumns()), 3600, 1200, QStringLiteral("Total $ :"));
}

// --- material

void CompanyEditor::loadMaterial()
{
    // Only the company's own receipts and shipments: rows of tasks belong to the task editor.
    m_materialsBase = DetailBaseline::forOwner(m_key, CompanySave::materialRowsSql(m_key));
    const Status st = EditorSupport::loadGrid(
        EditGrid5, QStringLiteral("select PKey,DateAct,MaterialName,MUnit,EstQuantity,Quantity,"
                                  "EstPrice,Price,DocumentName,MaterialKey,DocumentKey from "
                                  "MaterialActionCompany where TaskKey=0 and Company=") +
                       num(m_key) + QStringLiteral(" order by DateAct, PKey"));
    if (!st) {
        showError(st.error());
        return;
    }
    // The width list covers columns 0–8. Column 0 gets zero width to hide the key; material and
    // document keys sit in columns 9 and 10.
    EditorSupport::setupColumns(EditGrid5, {0, 1100, 2300, 1000, 1200, 1200, 1100, 1100, 2000},
                                {{TDate, QStringLiteral("Date")},
                                 {TName, QStringLiteral("Material Name")},
                                 {TUnit, QStringLiteral("Unit")},
                                 {TEstimate, QStringLiteral("Estimate")},
                                 {TActual, QStringLiteral("Actual")},
                                 {TEstPrice, QStringLiteral("Est.Price")},
                                 {TActPrice, QStringLiteral("Act.Price")},
                                 {TDocument, QStringLiteral("Document")}},
                                {{TDate, kDateColumn},
                                 {TName, kChooserColumn},
                                 {TEstimate, kNumberColumn},
                                 {TActual, kNumberColumn},
                                 {TEstPrice, kNumberColumn},
                                 {TActPrice, kNumberColumn}});
    // Only negative numbers get a colour; the estimate columns are drawn in kBlue.
    EditGrid5->setPositiveColor(0);
    EditGrid5->setNegativeColor(kRed);
    EditGrid5->setColForeColor(TEstimate, kBlue);
    EditGrid5->setColForeColor(TEstPrice, kBlue);
    EditorSupport::recolour(EditGrid5);
    // Marks the estimate and actual quantity and price columns that CalcJob reads for the total at
    // TotalPos.
    EditGrid5->setEstNumber(TEstimate);
    EditGrid5->setEstRateNumber(TEstPrice);
    EditGrid5->setActNumber(TActual);
    EditGrid5->setActRateNumber(TActPrice);
    EditGrid5->TotalPos(4400, 1200, 1200, QStringLiteral("Total cost "));
    EditorSupport::keepTrailingRow(EditGrid5, TKey);
    EditGrid5->CalcJob();
}

void CompanyEditor::materialChosen(int row)
{
    // Document rows keep their material; the picker starts at the row's current material key.
    if (EditorSupport::refuseDocumentRow(fromDocument(EditGrid5, row), this)) return;
    const long key = Navigator::current().pickRecord(QStringLiteral("Material"),
                                                     ToLong(EditGrid5->TextMatrix(row, TMaterial)),
                                                     EditGrid5->chooserButton());
    if (key <= 0) return;
    Recordset rs;
    if (Status st = OpenRecordset(rs, QStringLiteral("select MaterialName,MUnit,Cost,SalesPrice "
                                                     "from Material where PKey=") +
                                          num(key));
        !st) {
        showError(st.error());
        return;
    }
    // A missing material or one with a blank name leaves the row unchanged.
    if (rs.eof() || NullToEmpty(rs.value(0)).trimmed().isEmpty()) return;
    const double cost = ToDouble(rs.value(2));
    // Quantities and a date the user typed stay; the material brings its unit and cost.
    if (!EditGrid5->model()->date(row - 1, TDate).isValid())
        EditGrid5->setCellValue(row, TDate, QDate::currentDate());
    EditGrid5->setTextMatrix(row, TName, NullToEmpty(rs.value(0)));
    EditGrid5->setTextMatrix(row, TUnit, NullToEmpty(rs.value(1)));
    EditGrid5->setTextMatrix(row, TMaterial, num(key));
    // Typed quantities stay, and blank ones become 0. Both prices are overwritten with the
    // material's Cost.
    for (int c : {TEstimate, TActual})
        if (EditGrid5->TextMatrix(row, c).isEmpty()) EditGrid5->setCellValue(row, c, 0.0);
    EditGrid5->setCellValue(row, TEstPrice, cost);
    EditGrid5->setCellValue(row, TActPrice, cost);
    if (!EditorSupport::holdsRecord(EditGrid5, row, TKey))
        EditGrid5->setTextMatrix(row, TKey, kNewRow);
    EditorSupport::keepTrailingRow(EditGrid5, TKey);
    EditGrid5->CalcJob();
    m_materialChanged = true;
    changed();
}

// Row 0 holds the headings, so data starts at grid row 1 (model row row - 1); rows that
// holdsRecord rejects, such as the blank trailing row, are skipped.
QVector<CompanyMaterialEntry> CompanyEditor::materialEntries() const
{
    QVector<CompanyMaterialEntry> out;
    const EditGridModel *m = EditGrid5->model();
    for (int row = 1; row < EditGrid5->Rows(); ++row) {
        if (!EditorSupport::holdsRecord(EditGrid5, row, TKey)) continue;
        CompanyMaterialEntry e;
        e.key = ToLong(EditGrid5->TextMatrix(row, TKey));
        e.date = m->date(row - 1, TDate);
        e.material = ToLong(EditGrid5->TextMatrix(row, TMaterial));
        e.estimate = m->number(row - 1, TEstimate);
        e.actual = m->number(row - 1, TActual);
        e.estimatePrice = m->number(row - 1, TEstPrice);
        e.actualPrice = m->number(row - 1, TActPrice);
        e.document = ToLong(EditGrid5->TextMatrix(row, TDocumentKey));
        out.append(e);
    }
    return out;
}

} // namespace velmora
