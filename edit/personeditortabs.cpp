// The tabs of the person editor: job in projects, documents, payments, assignments, marketing.

#include "core/conversions.h"
#include "core/dataaccess.h"
#include "core/session.h"
#include "edit/actualworkdialog.h"
#include "edit/dropdownlist.h"
#include "edit/editgrid.h"
#include "edit/editorrecord.h"
#include "edit/editorsupport.h"
#include "edit/personeditor.h"
#include "shell/navigator.h"

#include <QLocale>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora {

namespace {

// Used for the foreground of both estimate columns in the job grid: estimate hours and estimated
// rate.
constexpr long kBlue = 0xFF0000; // Windows RGB of the estimate columns

// Page indexes as tabShown receives them. They must follow the order in which buildGrids calls
// addPage after the general page, or the wrong loader runs for a tab.
enum Tab { General, Jobs, Documents, Payments, Assignments, Marketing };
// Job grid columns.
enum JobColumn { JTask = 0, JName = 1, JEstimate = 2, JActual = 3, JEstRate = 4, JActRate = 5 };
// Assignment grid columns.
enum AssignColumn {
    ADocument = 0,
    AName = 1,
    AStart = 2,
    AEnd = 3,
    AResolution = 4,
    ANotes = 5,
    AStatus = 6,
    AStatusKey = 7,
    AKey = 8
};
// Marketing grid columns.
enum MarketingColumn { MDocument = 0, MName = 1, MDate = 2, MType = 3, MNotes = 4, MKey = 5 };

// Formats keys for the SQL text and for grid cells, which hold keys as text.
QString num(long value)
{
    return QString::number(value);
}

// A frame around a grid, as the assignment and marketing tabs have.
QWidget *framed(QWidget *parent, EditGrid *grid, const char *name)
{
    auto *frame = new QWidget(parent);
    frame->setObjectName(QLatin1String(name));
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(grid);
    return frame;
}

} // namespace

// Treats a grid with more than three columns as already loaded. Every loader here sets up six or
// more columns, so tabShown runs each loader only once.
bool PersonEditor::loaded(const EditGrid *grid)
{
    return grid->Cols() > 3;
}

// Positions of the document, party and account keys within the MoneyPerson row. Both
// MoneyGrid::wire and MoneyGrid::setup take this set, so wiring and layout agree on it.
MoneyGridColumns PersonEditor::paymentColumns()
{
    MoneyGridColumns c;
    c.documentKey = 11;
    c.partyKey = 12;
    c.accountKey = 13;
    return c;
}

// Creates all five grids and both drop-down lists and connects their signals. No data is loaded
// here; each grid fills on its first showing in tabShown.
void PersonEditor::buildGrids()
{
    EditGrid1 = new EditGrid(this);
    EditGrid2 = new EditGrid(this);
    EditGrid3 = new EditGrid(this);
    EditGrid4 = new EditGrid(this);
    EditGrid5 = new EditGrid(this);
    // Only the job and payment grids keep a totals row. The other three are plain lists.
    for (EditGrid *g : {EditGrid2, EditGrid4, EditGrid5})
        g->setTotalVisible(false);
    addPage(EditGrid1, QStringLiteral("Job  in projects"), "job");
    addPage(EditGrid2, QStringLiteral("Documents from and to"), "document");
    addPage(EditGrid3, QStringLiteral("Payments"), "money");
    addPage(framed(this, EditGrid4, "FrameAssign"), QStringLiteral("Assign documents"), "assign");
    addPage(framed(this, EditGrid5, "FrameMarketing"), QStringLiteral("Sent marketing documents"),
            "marketing");
    List1 = new DropDownList(this);
    List2 = new DropDownList(this);

    // On the job grid, AddClick is the task chooser in the name column, and ActionClick comes from
    // the estimate and actual columns.
    connect(EditGrid1, &EditGrid::AddClick, this,
            [this](int, int row, int, int) { jobTaskChosen(row); });
    connect(EditGrid1, &EditGrid::ActionClick, this,
            [this](int column, int row, int, int) { jobAction(column, row); });
    connect(EditGrid1, &EditGrid::DeleteClick, this,
            [this](int, int row, int, int) { jobCleared(row); });
    // Any edit sets the jobs flag, so the save includes the job grid, and marks the whole editor
    // as changed.
    connect(EditGrid1, &EditGrid::CellChanged, this, [this] {
        m_jobsChanged = true;
        changed();
    });
    connect(EditGrid1, &EditGrid::DblClick, this, &PersonEditor::openTask);

    // The documents grid is read-only, so it passes no change flag. Its list is always reloaded
    // after the document editor saves.
    connect(EditGrid2, &EditGrid::DblClick, this, [this] { openDocument(EditGrid2, 0, nullptr); });

    // MoneyGrid handles the payment grid's own events and calls back here on every change.
    MoneyGrid::wire(EditGrid3, paymentColumns(), this, [this] {
        m_paymentsChanged = true;
        changed();
    });

    // Only the name column's chooser picks a document. Clicks in other columns are ignored.
    connect(EditGrid4, &EditGrid::AddClick, this, [this](int column, int row, int, int) {
        if (column == AName) documentChosen(EditGrid4, row, true);
    });
    connect(EditGrid4, &EditGrid::ActionClick, this, [this](int column, int row, int, int) {
        if (column == AStatus) dropDown(EditGrid4, List2, column, row);
    });
    connect(EditGrid4, &EditGrid::CellChanged, this, [this] {
        m_assignmentsChanged = true;
        changed();
    });
    connect(EditGrid4, &EditGrid::DblClick, this,
            [this] { openDocument(EditGrid4, ADocument, &m_assignmentsChanged); });
    // The status text goes to the visible column and its key to the hidden AStatusKey column,
    // which assignmentEntries saves. The row comes from m_dropRow, since the signal carries none.
    connect(List2, &DropDownList::chosen, this, [this](const QString &text, const QVariant &key) {
        EditGrid4->setTextMatrix(m_dropRow, AStatus, text);
        EditGrid4->setTextMatrix(m_dropRow, AStatusKey, num(ToLong(key)));
        m_assignmentsChanged = true;
        changed();
    });

    connect(EditGrid5, &EditGrid::AddClick, this, [this](int column, int row, int, int) {
        if (column == MName) documentChosen(EditGrid5, row, false);
    });
    connect(EditGrid5, &EditGrid::ActionClick, this, [this](int column, int row, int, int) {
        if (column == MType) dropDown(EditGrid5, List1, column, row);
    });
    connect(EditGrid5, &EditGrid::CellChanged, this, [this] {
        m_marketingChanged = true;
        changed();
    });
    // Unlike the assignment grid, a marketing row without a document key does not open the
    // document editor.
    connect(EditGrid5, &EditGrid::DblClick, this, [this] {
        if (ToLong(EditGrid5->TextMatrix(EditGrid5->Row(), MDocument)) > 0)
            openDocument(EditGrid5, MDocument, &m_marketingChanged);
    });
    // Only the text of the chosen message type is kept. marketingEntries saves sendType as that
    // text, so the key is not needed.
    connect(List1, &DropDownList::chosen, this, [this](const QString &text, const QVariant &) {
        EditGrid5->setTextMatrix(m_dropRow, MType, text);
        m_marketingChanged = true;
        changed();
    });
}

// Each tab loads its grid the first time it is shown, so a person with long histories opens
// quickly.
void PersonEditor::tabShown(int index)
{
    switch (index) {
    case Jobs:
        if (!loaded(EditGrid1)) loadJobs();
        break;
    case Documents:
        if (!loaded(EditGrid2)) loadDocuments();
        break;
    case Payments:
        if (!loaded(EditGrid3)) loadPayments();
        break;
    case Assignments:
        if (!loaded(EditGrid4)) loadAssignments();
        break;
    case Marketing:
        if (!loaded(EditGrid5)) loadMarketing();
        break;
    default:
        break;
    }
}

// --- job in projects

void PersonEditor::loadJobs()
{
    // Job totals per task for this person. The trailing PersonKey lands in column 6.
    const Status st = EditorSupport::loadGrid(
        EditGrid1, QStringLiteral("select TaskKey,TaskName,Estimate,Actual,AvEstRate,AvActRate,"
                                  "PersonKey from JobSumTask where PersonKey=") +
                       num(m_key));
    if (!st) {
        showError(st.error());
        return;
    }
    // Zero widths hide TaskKey and PersonKey. The estimate and actual columns are action cells
    // that open ActualWorkDialog through jobAction.
    EditorSupport::setupColumns(
        EditGrid1, {0, 5000, 1350, 1350, 1300, 1300, 0},
        {{JName, QStringLiteral("Project:Task")},
         {JEstimate, QStringLiteral("Estimate,hours")},
         {JActual, QStringLiteral("Actual,hours")},
         {JEstRate, QStringLiteral("Est.Rate,$/h")},
         {JActRate, QStringLiteral("Act.Rate,$/h")}},
        {{JName, kChooserColumn}, {JEstimate, kActionColumn}, {JActual, kActionColumn}});
    EditGrid1->setColForeColor(JEstimate, kBlue);
    EditGrid1->setColForeColor(JEstRate, kBlue);
    EditorSupport::twoDecimals(EditGrid1, {JEstRate, JActRate}, JTask);
    // Tells the grid which columns hold hours and rates. CalcJob uses these columns to compute the
    // total cost.
    EditGrid1->setEstNumber(JEstimate);
    EditGrid1->setEstRateNumber(JEstRate);
    EditGrid1->setActNumber(JActual);
    EditGrid1->setActRateNumber(JActRate);
    // The width arguments match the name, estimate and actual columns set above, so the total
    // lines up under them.
    EditGrid1->TotalPos(5000, 1350, 1350, QStringLiteral("Total cost of work"));
    // Keeps an empty row with no task key at the bottom as the place to add a task.
    EditorSupport::keepTrailingRow(EditGrid1, JTask);
    EditGrid1->CalcJob();
}

void PersonEditor::jobTaskChosen(int row)
{
    // A person without a key (m_key zero or less) cannot take tasks, because the pending job lines
    // need the person's key.
    if (m_key <= 0) return;
    const long current = ToLong(EditGrid1->TextMatrix(row, JTask));
    const long task = Navigator::current().pickRecord(QStringLiteral("Task"), current,
                                                      EditGrid1->chooserButton());
    if (task <= 0 || task == current) return;
    // Row 0 is the header, so a match on row 1 or later means a duplicate. For example, if task 42
    // already sits on row 3, the cursor moves there, a message is shown and nothing changes.
    if (const int other = EditorSupport::rowOfKey(EditGrid1, JTask, task); other > 0) {
        EditGrid1->setRow(other);
        EditGrid1->setCol(JName);
        Session::current().prompter().message(QStringLiteral("This task is present already"),
                                              windowTitle(), Prompter::Icon::Information);
        return;
    }
    Recordset rs;
    if (Status st = OpenRecordset(rs, QStringLiteral("select PKey,TskName,ProjectName,StartDate,"
                                                     "DeliveryDate,Status from TaskList where "
                                                     "PKey=") +
                                          num(task));
        !st) {
        showError(st.error());
        return;
    }
    // A task key with no TaskList row is ignored silently.
    if (rs.eof()) return;
    // When a filled row is switched to another task, the pending estimate and actual lines of the
    // old task for this person are reset.
    if (current > 0) {
        // The row's earlier task loses this person's lines.
        m_pending.ResetPersonJobActual(current, m_key);
        m_pending.ResetPersonJobEstimate(current, m_key);
    }
    // Builds "Project:Task" from ProjectName (field 2) and TskName (field 1), matching the column
    // heading.
    EditGrid1->setTextMatrix(
        row, JName, NullToEmpty(rs.value(2)) + QLatin1Char(':') + NullToEmpty(rs.value(1)));
    EditGrid1->setTextMatrix(row, JTask, num(task));
    // A newly chosen task starts with zero hours and rates until the dialog records work.
    for (int c : {JEstimate, JActual, JEstRate, JActRate})
        EditGrid1->setCellValue(row, c, 0.0);
    // Column 6 is the hidden PersonKey column from the load query.
    EditGrid1->setTextMatrix(row, 6, num(m_key));
    EditGrid1->CalcJob();
    EditorSupport::appendRowAfter(EditGrid1, row);
    m_jobsChanged = true;
    changed();
}

void PersonEditor::jobAction(int column, int row)
{
    const long task = ToLong(EditGrid1->TextMatrix(row, JTask));
    // Only the estimate and actual cells of a row with a task react, and only for a person with a
    // key.
    if (m_key <= 0 || task <= 0 || (column != JEstimate && column != JActual)) return;
    const bool actual = column == JActual;
    ActualWorkDialog dialog(m_pending, this);
    // Actual work uses the Staff mode and estimates use StaffEst. The same dialog serves both.
    dialog.pbRegim = regimOf(actual ? WorkMode::Staff : WorkMode::StaffEst);
    dialog.pbCaption =
        (actual ? QStringLiteral("Actual job for ") : QStringLiteral("Estimate job for ")) +
        EditGrid1->TextMatrix(row, JName);
    dialog.pbTekKey = task;
    dialog.pbMaterialKey = m_key;
    // Today is the default date range. It is replaced by the task's start and delivery dates only
    // when that query succeeds and returns a row; otherwise today stays without an error.
    dialog.pbStartDate = dialog.pbEndDate = QDate::currentDate();
    Recordset dates;
    if (Status st = OpenRecordset(
            dates,
            QStringLiteral("select StartDate,DeliveryDate from Task where PKey=") + num(task));
        st && !dates.eof()) {
        // A null task date also falls back to today.
        dialog.pbStartDate = ToDateOrToday(dates.value(0)).date();
        dialog.pbEndDate = ToDateOrToday(dates.value(1)).date();
    }
    if (Status st = dialog.prepare(); !st) {
        showError(st.error());
        return;
    }
    dialog.placeNear(EditGrid1->actionButton());
    dialog.exec();
    // Cancelling the dialog leaves the row and the change flags untouched.
    if (!dialog.pbOk) return;
    // The dialog's quantity fills the hours cell, and its exact cost fills the matching rate
    // column.
    EditGrid1->setCellValue(row, actual ? JActual : JEstimate, dialog.pbQuantity);
    // The cell keeps the exact average; only its display is rounded.
    EditorSupport::showTwoDecimals(EditGrid1, row, actual ? JActRate : JEstRate, dialog.exactCost);
    EditGrid1->CalcJob();
    EditorSupport::appendRowAfter(EditGrid1, row);
    m_jobsChanged = true;
    changed();
}

void PersonEditor::jobCleared(int row)
{
    // Clearing a row also resets that task's pending lines for this person, so a save does not
    // write work for a removed task.
    const long task = ToLong(EditGrid1->TextMatrix(row, JTask));
    if (task > 0 && m_key > 0) {
        m_pending.ResetPersonJobActual(task, m_key);
        m_pending.ResetPersonJobEstimate(task, m_key);
    }
    EditorSupport::clearRow(EditGrid1, row);
    EditGrid1->CalcJob();
    m_jobsChanged = true;
    changed();
}

void PersonEditor::openTask()
{
    // Opens the task of the current row. Empty and trailing rows have key 0 and are ignored.
    const long task = ToLong(EditGrid1->TextMatrix(EditGrid1->Row(), JTask));
    if (task <= 0) return;
    Navigator::current().openEditorFor(
        EditorSupport::editorRequest(QStringLiteral("Task"), task, this));
}

// --- documents

void PersonEditor::loadDocuments()
{
    // Lists documents where this person is either sender or receiver, oldest first.
    const Status st = EditorSupport::loadGrid(
        EditGrid2, QStringLiteral("select PKey,DocumentName,DateCreate,DateRepl,PersonFromN,"
                                  "PersonToN,StatusDesc from DocumentList where PersonTo=") +
                       num(m_key) + QStringLiteral(" or PersonFrom=") + num(m_key) +
                       QStringLiteral(" order by DateCreate"));
    if (!st) {
        showError(st.error());
        return;
    }
    EditorSupport::setupColumns(EditGrid2, {0, 3000, 1200, 1200, 1800, 1800, 1000},
                                {{1, QStringLiteral("Document")},
                                 {2, QStringLiteral("Date create")},
                                 {3, QStringLiteral("Date reply")},
                                 {4, QStringLiteral("From")},
                                 {5, QStringLiteral("To")},
                                 {6, QStringLiteral("Status")}});
    // Locks the cells, so the grid is view-only. dropDown also checks this lock.
    EditGrid2->setCellLocked(true);
    EditorSupport::keepTrailingRow(EditGrid2, 0);
}

// Opens the document editor with this person preset as sender. A positive return value is taken as
// the key of the saved document.
void PersonEditor::openDocument(EditGrid *grid, int keyColumn, bool *changedFlag)
{
    EditorRequest request = EditorSupport::editorRequest(
        QStringLiteral("Document"), ToLong(grid->TextMatrix(grid->Row(), keyColumn)), this);
    request.personFrom = m_key;
    const long saved = Navigator::current().openEditorFor(request);
    // A grid with changes of its own keeps them; the others show the document as saved.
    if (saved <= 0 || (changedFlag && *changedFlag)) return;
    // Reloads only the grid the document was opened from. A grid with unsaved edits was already
    // skipped above, so its edits are not overwritten.
    if (grid == EditGrid2)
        loadDocuments();
    else if (grid == EditGrid4)
        loadAssignments();
    else
        loadMarketing();
    // After the reload, brings the saved document's row to the top of the grid.
    EditorSupport::selectRowAtTop(grid, EditorSupport::rowOfKey(grid, keyColumn, saved));
}

// --- payments

void PersonEditor::loadPayments()
{
    // Takes the stored rows through PersonSave's own query before the grid loads, so the save
    // compares against what was on disk when the tab opened.
    m_paymentsBase = DetailBaseline::forOwner(m_key, PersonSave::paymentRowsSql(m_key));
    // "select *" means the column positions follow the MoneyPerson column order, which the indexes
    // 11 to 13 in paymentColumns depend on.
    const Status st = EditorSupport::loadGrid(
        EditGrid3, QStringLiteral("select * from MoneyPerson where  Person=") + num(m_key) +
                       QStringLiteral(" order by DateAct asc, PKey"));
    if (!st) {
        showError(st.error());
        return;
    }
    MoneyGrid::setup(EditGrid3, paymentColumns(),
                     {0, 1100, 1900, 500, 1200, 1200, 1000, 1000, 1800, 1800},
                     MoneyGrid::headings(paymentColumns()), 3500, 1200, QStringLiteral("Total :"));
}

// --- assignments and marketing

void PersonEditor::loadAssignments()
{
    // The same baseline step as for payments, using the assignment query.
    m_assignmentsBase = DetailBaseline::forOwner(m_key, PersonSave::assignmentRowsSql(m_key));
    // The LEFT JOIN keeps assignments whose document row is gone. Such rows show an empty name,
    // and assignmentEntries skips them.
    const Status st = EditorSupport::loadGrid(
        EditGrid4,
        QStringLiteral(
            "SELECT Document.PKey, Document.DocumentName, DocumentAssignList.DateAssign, "
            "DocumentAssignList.DateEnd, DocumentAssignList.Resolution, "
            "DocumentAssignList.Notes, DocumentAssignList.StatusDesc,"
            "DocumentAssignList.Status, DocumentAssignList.PKey AS AssignKey FROM "
            "DocumentAssignList LEFT JOIN Document ON DocumentAssignList.DocumentKey = "
            "Document.PKey where PersonKey=") +
            num(m_key));
    if (!st) {
        showError(st.error());
        return;
    }
    // Zero widths hide the document key, the status key and the assignment key (AssignKey).
    EditorSupport::setupColumns(EditGrid4, {0, 2700, 1250, 1250, 2200, 2000, 1700, 0, 0},
                                {{AName, QStringLiteral("Assign Document")},
                                 {AStart, QStringLiteral("Date Assign")},
                                 {AEnd, QStringLiteral("Date End")},
                                 {AResolution, QStringLiteral("Resolution")},
                                 {ANotes, QStringLiteral("Notes")},
                                 {AStatus, QStringLiteral("Execution Status")}},
                                {{AName, kChooserColumn},
                                 {AStart, kDateColumn},
                                 {AEnd, kDateColumn},
                                 {AResolution, kMemoColumn},
                                 {ANotes, kMemoColumn},
                                 {AStatus, kActionRightColumn}});
    EditorSupport::keepTrailingRow(EditGrid4, ADocument);
}

void PersonEditor::loadMarketing()
{
    // The same baseline step, using the marketing query.
    m_marketingBase = DetailBaseline::forOwner(m_key, PersonSave::marketingRowsSql(m_key));
    const Status st = EditorSupport::loadGrid(
        EditGrid5,
        QStringLiteral("SELECT DocumentKey, DocumentName, DateSent, SendType, Notes, PKey "
                       "FROM MarketingList where PersonKey=") +
            num(m_key));
    if (!st) {
        showError(st.error());
        return;
    }
    // The zero widths hide the document key in column 0 and the MarketingList key in column 5.
    EditorSupport::setupColumns(EditGrid5, {0, 4000, 1600, 1600, 3000, 0},
                                {{MName, QStringLiteral("Document")},
                                 {MDate, QStringLiteral("Date of sending")},
                                 {MType, QStringLiteral("Type of message")},
                                 {MNotes, QStringLiteral("Notes")}},
                                {{MName, kChooserColumn},
                                 {MDate, kDateColumn},
                                 {MType, kActionRightColumn},
                                 {MNotes, kTextColumn}});
    EditorSupport::keepTrailingRow(EditGrid5, MDocument);
}

// Serves both the assignment and marketing grids. Their columns 0, 1 and 2 are key, name and date
// in both, so fixed indexes work.
void PersonEditor::documentChosen(EditGrid *grid, int row, bool assignment)
{
    const long current = ToLong(grid->TextMatrix(row, 0));
    const long key =
        Navigator::current().pickRecord(QStringLiteral("Document"), current, grid->chooserButton());
    if (key <= 0 || key == current) return;
    const auto title = EditorRecord::documentTitle(key);
    if (!title) {
        showError(title.error());
        return;
    }
    // A document with an empty title is not placed in the grid.
    if (title->isEmpty()) return;
    grid->setTextMatrix(row, 1, *title);
    grid->setTextMatrix(row, 0, num(key));
    const QDate today = QDate::currentDate();
    // Model rows start one below grid rows because grid row 0 is the header. An existing date is
    // kept, while an empty one gets today, and an assignment's empty end date gets tomorrow.
    if (!grid->model()->date(row - 1, 2).isValid()) grid->setCellValue(row, 2, today);
    if (assignment && !grid->model()->date(row - 1, AEnd).isValid())
        grid->setCellValue(row, AEnd, today.addDays(1));
    // Adds space below for the next document, as on the job grid.
    EditorSupport::appendRowAfter(grid, row);
    (assignment ? m_assignmentsChanged : m_marketingChanged) = true;
    changed();
}

void PersonEditor::dropDown(EditGrid *grid, DropDownList *list, int column, int row)
{
    // A locked grid opens no list.
    if (grid->CellLocked()) return;
    // Stores the row, because the chosen handlers in buildGrids write into m_dropRow.
    m_dropRow = row;
    list->dropDown(grid, column, row, this);
}

// Collects the marketing rows for PersonSave. Rows without a document key, such as the trailing
// empty row, are left out.
QVector<MarketingEntry> PersonEditor::marketingEntries() const
{
    QVector<MarketingEntry> out;
    const EditGridModel *m = EditGrid5->model();
    for (int row = 1; row < EditGrid5->Rows(); ++row) {
        MarketingEntry e;
        e.document = ToLong(EditGrid5->TextMatrix(row, MDocument));
        if (e.document == 0) continue;
        // Rows added in this session have no MarketingList key in column 5, so they pass the value
        // ToLong makes of that empty text.
        e.key = ToLong(EditGrid5->TextMatrix(row, MKey));
        e.date = m->date(row - 1, MDate);
        e.sendType = EditGrid5->TextMatrix(row, MType);
        e.notes = EditGrid5->TextMatrix(row, MNotes);
        out.append(e);
    }
    return out;
}

// Collects the assignment rows for PersonSave.
QVector<AssignmentEntry> PersonEditor::assignmentEntries() const
{
    QVector<AssignmentEntry> out;
    const EditGridModel *m = EditGrid4->model();
    for (int row = 1; row < EditGrid4->Rows(); ++row) {
        // Unlike marketingEntries, this filters on the visible name rather than the key. A row
        // whose joined document is missing is therefore dropped.
        if (EditGrid4->TextMatrix(row, AName).trimmed().isEmpty()) continue;
        AssignmentEntry e;
        e.document = ToLong(EditGrid4->TextMatrix(row, ADocument));
        e.key = ToLong(EditGrid4->TextMatrix(row, AKey));
        e.assigned = m->date(row - 1, AStart);
        e.end = m->date(row - 1, AEnd);
        e.resolution = EditGrid4->TextMatrix(row, AResolution);
        e.notes = EditGrid4->TextMatrix(row, ANotes);
        // The status is taken from the hidden key column that the List2 handler fills, not from
        // the shown text.
        e.status = ToLong(EditGrid4->TextMatrix(row, AStatusKey));
        out.append(e);
    }
    return out;
}

} // namespace velmora
