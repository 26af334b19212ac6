// The tabs of the project editor: read-only views of the project's subtree.

#include "core/conversions.h"
#include "core/dataaccess.h"
#include "core/session.h"
#include "edit/editgrid.h"
#include "edit/editorsupport.h"
#include "edit/projecteditor.h"
#include "edit/projectrollup.h"
#include "edit/taskeditor.h"
#include "shell/combos.h"
#include "shell/navigator.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

namespace velmora {

namespace {

constexpr long kBlue = 0xFF0000; // Windows RGB of the estimate columns
constexpr long kRed = 0x0000FF;  // negative numbers

// The values follow the order of the editor's tabs, because tabShown reads its index against them;
// moving a tab means moving its name here too.
enum Tab { General, Subprojects, Tasks, Documents, Staff, Material, CompanyMoney, PersonMoney };

QString num(long value)
{
    return QString::number(value);
}

// The cost columns of the Subprojects and Tasks tabs: 0 key, 1 name, 2 status, 3/4 dates,
// 5..10 costs, the rest hidden.
void setupCostColumns(EditGrid *grid, const QString &nameHeading)
{
    // Column 0 holds the key and gets width 0, so it stays hidden while openSubproject and
    // openTask can still read it.
    EditorSupport::setupColumns(grid,
                                {0, 1800, 900, 1100, 1100, 1100, 1100, 1300, 1300, 1200, 1200},
                                {{1, nameHeading},
                                 {2, QStringLiteral("Status")},
                                 {3, QStringLiteral("Start Date")},
                                 {4, QStringLiteral("End Date")},
                                 {5, QStringLiteral("Est.Job,$")},
                                 {6, QStringLiteral("Act.Job,$")},
                                 {7, QStringLiteral("Est.Material,$")},
                                 {8, QStringLiteral("Act.Materal,$")},
                                 {9, QStringLiteral("Est.Total,$")},
                                 {10, QStringLiteral("Act.Total,$")}});
    // Only the six cost columns get two decimals; the key, name, status and date columns keep
    // their text as the query returned it.
    EditorSupport::twoDecimals(grid, {5, 6, 7, 8, 9, 10}, 0);
    // The estimate columns (5, 7, 9) are coloured here, before recolour runs over the grid.
    for (int c : {5, 7, 9})
        grid->setColForeColor(c, kBlue);
    EditorSupport::recolour(grid);
    EditorSupport::keepTrailingRow(grid, 0);
}

} // namespace

// forgetTabs sets a grid to 2 columns, and every load sets up more than 3, so the column count
// alone tells whether a tab must be read again.
bool ProjectEditor::loaded(const EditGrid *grid)
{
    return grid->Cols() > 3;
}

// Makes the seven tab grids and connects their double clicks; the grid fields are null until this
// runs.
void ProjectEditor::buildGrids()
{
    EditGrid1 = new EditGrid(this);
    EditGrid2 = new EditGrid(this);
    EditGrid3 = new EditGrid(this);
    EditGrid4 = new EditGrid(this);
    EditGrid5 = new EditGrid(this);
    EditGrid6 = new EditGrid(this);
    EditGrid7 = new EditGrid(this);
    // The Subprojects, Tasks and Documents grids are lists to open records from, so they show no
    // total row.
    for (EditGrid *g : {EditGrid1, EditGrid2, EditGrid3}) {
        g->setTotalVisible(false);
        g->setSelectionMode(1);
    }
    // Every grid shows positive numbers in colour 0 and negative ones in kRed.
    for (EditGrid *g :
         {EditGrid1, EditGrid2, EditGrid3, EditGrid4, EditGrid5, EditGrid6, EditGrid7}) {
        g->setPositiveColor(0);
        g->setNegativeColor(kRed);
    }
    connect(EditGrid1, &EditGrid::DblClick, this, &ProjectEditor::openSubproject);
    connect(EditGrid2, &EditGrid::DblClick, this, &ProjectEditor::openTask);
    connect(EditGrid3, &EditGrid::DblClick, this, &ProjectEditor::openDocument);
    // A material row opens its own editor modally; a key of 0 or less is ignored, so no new
    // material is started from this tab.
    connect(EditGrid5, &EditGrid::DblClick, this, [this] {
        const long material = ToLong(EditGrid5->TextMatrix(EditGrid5->Row(), 0));
        if (material <= 0) return;
        EditorRequest request;
        request.kind = QStringLiteral("Material");
        request.key = material;
        request.modal = true;
        request.parent = this;
        Navigator::current().openEditorFor(request);
    });
}

// Each tab except Documents reads its grid only on first show or after forgetTabs; General
// recomputes the expenses on every show.
void ProjectEditor::tabShown(int index)
{
    switch (index) {
    case General:
        showExpenses();
        break;
    case Subprojects:
        if (!loaded(EditGrid1)) loadSubprojects();
        break;
    case Tasks:
        if (!loaded(EditGrid2)) loadTasks();
        break;
    // Documents loads again on every show, which is why forgetTabs leaves EditGrid3 alone.
    case Documents:
        loadDocuments();
        break;
    case Staff:
        if (!loaded(EditGrid4)) loadStaff();
        break;
    case Material:
        if (!loaded(EditGrid5)) loadMaterial();
        break;
    case CompanyMoney:
        if (!loaded(EditGrid6)) loadMoney(false);
        break;
    case PersonMoney:
        if (!loaded(EditGrid7)) loadMoney(true);
        break;
    default:
        break;
    }
}

// Writes the current fields as a pre-save through ProjectSave::save on m_record and returns the
// new key, or passes the save's failure on unchanged.
Result<long> ProjectEditor::saveEarly()
{
    ProjectSaveRequest request;
    request.fields = fields();
    request.preSave = true;
    auto saved = ProjectSave::save(m_record, request);
    if (!saved) return Result<long>::failure(saved.error());
    return saved->key;
}

void ProjectEditor::forgetTabs()
{
    // Another editor saved something of this subtree: every tab reads it afresh when shown.
    for (EditGrid *g : {EditGrid1, EditGrid2, EditGrid4, EditGrid5, EditGrid6, EditGrid7})
        g->setCols(2);
}

// A failed query shows the error under the window title and skips the column setup, so the grid
// stays unloaded and is tried again on the next show.
void ProjectEditor::loadSubprojects()
{
    if (Status st = EditorSupport::loadGrid(EditGrid1, ProjectRollup::subprojectsSql(m_key)); !st) {
        EditorSupport::showError(st.error(), windowTitle());
        return;
    }
    setupCostColumns(EditGrid1, QStringLiteral("Subprojects"));
}

// Reads TaskInfo for this project's key only; the rows then take the same cost layout as the
// subprojects.
void ProjectEditor::loadTasks()
{
    if (Status st = EditorSupport::loadGrid(
            EditGrid2, QStringLiteral("select * from TaskInfo where Project=") + num(m_key));
        !st) {
        EditorSupport::showError(st.error(), windowTitle());
        return;
    }
    setupCostColumns(EditGrid2, QStringLiteral("Tasks"));
}

// Documents come oldest first by creation date, and since they carry no costs they get no
// decimals, colours or totals.
void ProjectEditor::loadDocuments()
{
    if (Status st = EditorSupport::loadGrid(
            EditGrid3, QStringLiteral("select PKey,DocumentName,DateCreate,DateRepl,PersonFromN,"
                                      "PersonToN,StatusDesc from DocumentList where ProjectKey=") +
                           num(m_key) + QStringLiteral(" order by DateCreate"));
        !st) {
        EditorSupport::showError(st.error(), windowTitle());
        return;
    }
    EditorSupport::setupColumns(EditGrid3, {0, 2500, 1200, 1200, 2000, 2000, 1000},
                                {{1, QStringLiteral("Document")},
                                 {2, QStringLiteral("Date create")},
                                 {3, QStringLiteral("Date reply")},
                                 {4, QStringLiteral("From")},
                                 {5, QStringLiteral("To")},
                                 {6, QStringLiteral("Status")}});
    EditorSupport::keepTrailingRow(EditGrid3, 0);
}

// Hours sit in columns 2 and 3 and rates in 4 and 5; the estimate pair goes blue.
void ProjectEditor::loadStaff()
{
    if (Status st = EditorSupport::loadGrid(EditGrid4, ProjectRollup::staffSql(m_key)); !st) {
        EditorSupport::showError(st.error(), windowTitle());
        return;
    }
    EditorSupport::setupColumns(EditGrid4, {0, 4000, 1400, 1400, 1400, 1400},
                                {{1, QStringLiteral("Person Name")},
                                 {2, QStringLiteral("Estimate,hours")},
                                 {3, QStringLiteral("Actual,hours")},
                                 {4, QStringLiteral("Est.Rate,$/h")},
                                 {5, QStringLiteral("Act.Rate,$/h")}});
    EditorSupport::twoDecimals(EditGrid4, {4, 5}, 0);
    EditGrid4->setColForeColor(2, kBlue);
    EditGrid4->setColForeColor(4, kBlue);
    // The estimate and actual columns and their rates are set before TotalPos, the Total columns
    // and CalcJob, which comes last.
    EditGrid4->setEstNumber(2);
    EditGrid4->setEstRateNumber(4);
    EditGrid4->setActNumber(3);
    EditGrid4->setActRateNumber(5);
    EditGrid4->TotalPos(4000, 1400, 1400, QStringLiteral("Total cost of work"));
    // The Staff total sums the two hour columns, the same "2,3" that gridPrints gives this grid.
    EditGrid4->Total = QStringLiteral("2,3");
    EditorSupport::keepTrailingRow(EditGrid4, 0);
    EditGrid4->CalcJob();
}

// Same column layout as Staff, but with quantities and prices instead of hours and rates.
void ProjectEditor::loadMaterial()
{
    if (Status st = EditorSupport::loadGrid(EditGrid5, ProjectRollup::materialSql(m_key)); !st) {
        EditorSupport::showError(st.error(), windowTitle());
        return;
    }
    EditorSupport::setupColumns(EditGrid5, {0, 4000, 1400, 1400, 1400, 1400},
                                {{1, QStringLiteral("Material Name")},
                                 {2, QStringLiteral("Estimate")},
                                 {3, QStringLiteral("Actual")},
                                 {4, QStringLiteral("Est.Price")},
                                 {5, QStringLiteral("Act.Price")}});
    EditorSupport::twoDecimals(EditGrid5, {4, 5}, 0);
    EditGrid5->setColForeColor(2, kBlue);
    EditGrid5->setColForeColor(4, kBlue);
    EditorSupport::recolour(EditGrid5);
    EditGrid5->setEstNumber(2);
    EditGrid5->setEstRateNumber(4);
    EditGrid5->setActNumber(3);
    EditGrid5->setActRateNumber(5);
    EditGrid5->TotalPos(4000, 1400, 1400, QStringLiteral("Total cost "));
    EditorSupport::keepTrailingRow(EditGrid5, 0);
    EditGrid5->CalcJob();
}

// `persons` picks the person grid (EditGrid7) and its query, otherwise the company grid
// (EditGrid6); a currency column in 2 shifts estimate, actual and rates one place right of the
// Staff layout.
void ProjectEditor::loadMoney(bool persons)
{
    EditGrid *grid = persons ? EditGrid7 : EditGrid6;
    const QString sql =
        persons ? ProjectRollup::personMoneySql(m_key) : ProjectRollup::companyMoneySql(m_key);
    if (Status st = EditorSupport::loadGrid(grid, sql); !st) {
        EditorSupport::showError(st.error(), windowTitle());
        return;
    }
    // Only the first column's width and heading, and the total's position, differ between the two
    // money tabs.
    EditorSupport::setupColumns(
        grid, {0, persons ? 3000 : 3500, 1000, 1200, 1200, 1200, 1200},
        {{1, persons ? QStringLiteral("Person name") : QStringLiteral("Company")},
         {2, QStringLiteral("currency")},
         {3, QStringLiteral("Estimate")},
         {4, QStringLiteral("Actual")},
         {5, QStringLiteral("Est.Rate")},
         {6, QStringLiteral("Act.Rate")}});
    EditorSupport::twoDecimals(grid, {5, 6}, 0);
    grid->setColForeColor(3, kBlue);
    grid->setColForeColor(5, kBlue);
    EditorSupport::recolour(grid);
    grid->setEstNumber(3);
    grid->setEstRateNumber(5);
    grid->setActNumber(4);
    grid->setActRateNumber(6);
    grid->TotalPos(persons ? 4000 : 4500, 1200, 1200, QStringLiteral("Total: "));
    EditorSupport::keepTrailingRow(grid, 0);
    grid->CalcJob();
}

// --- double clicks

void ProjectEditor::openSubproject()
{
    // A project without a key yet has no subprojects, and an unloaded grid has no key column to
    // read.
    if (m_key <= 0 || !loaded(EditGrid1)) return;
    EditorRequest request;
    request.kind = QStringLiteral("Project");
    // The key comes from column 0 of the current row.
    request.key = ToLong(EditGrid1->TextMatrix(EditGrid1->Row(), 0));
    request.modal = true;
    request.parent = this;
    request.parentProject = m_key;
    // Category, type and client as they stand on this form go along for the subproject to use.
    request.category = ComboKey(cmbCategory);
    request.type = ComboKey(cmbType);
    request.client = ToLong(txtClient->property("Tag"));
    // Collects what the subproject window created and merges it into m_created even when that
    // window was cancelled.
    ProjectSave::CreatedRecords created;
    const long saved = ProjectEditor::open(request, {}, true, &created);
    m_created.add(created);
    takeChildDates(); // the window's own child windows may have saved even when it did not
    if (saved <= 0) return;
    // A subproject save changes the rolled-up totals on every tab, so all of them are marked for a
    // fresh read, and Subprojects is read again at once since it is showing.
    forgetTabs();
    loadSubprojects();
    changed();
    // Puts the saved subproject's row at the top of the grid.
    EditorSupport::selectRowAtTop(EditGrid1, EditorSupport::rowOfKey(EditGrid1, 0, saved));
}

void ProjectEditor::openTask()
{
    if (m_key <= 0 || !loaded(EditGrid2)) return;
    EditorRequest request;
    request.kind = QStringLiteral("Task");
    request.key = ToLong(EditGrid2->TextMatrix(EditGrid2->Row(), 0));
    request.modal = true;
    request.parent = this;
    request.project = m_key;
    const long saved = TaskEditor::open(request);
    if (saved <= 0) return;
    if (request.key <= 0) m_created.tasks.append(saved);
    // A task save can widen this project's dates, so those are taken before the tabs are read
    // again.
    takeChildDates();
    forgetTabs();
    loadTasks();
    changed();
    EditorSupport::selectRowAtTop(EditGrid2, EditorSupport::rowOfKey(EditGrid2, 0, saved));
}

void ProjectEditor::openDocument()
{
    // Unlike tasks, the key is read without checking the grid was loaded, since Documents loads
    // each time the tab is shown.
    if (m_key <= 0) return;
    EditorRequest request;
    request.kind = QStringLiteral("Document");
    request.key = ToLong(EditGrid3->TextMatrix(EditGrid3->Row(), 0));
    request.modal = true;
    request.parent = this;
    request.project = m_key;
    // Only Documents is read again afterwards; a document save touches no cost totals on the other
    // tabs.
    const long saved = Navigator::current().openEditorFor(request);
    if (saved <= 0) return;
    loadDocuments();
    changed();
    EditorSupport::selectRowAtTop(EditGrid3, EditorSupport::rowOfKey(EditGrid3, 0, saved));
}

} // namespace velmora
