/*
 * An editor window for one task row, built on EditorFrame. It sets up a General tab and detail
 * grids and loads the row from the task table, or defaults for a new one. Start and delivery live
 * in m_start and m_delivery. The date pickers, the 15-minute time spinners, the duration field and
 * its spinners all change these values and then redraw through showDates. prepareSave assembles
 * m_request, and writeRecord then passes it to TaskSave::save. A static list of open editors lets
 * unsavedLinks collect the predecessor keys of every open, stored task.
 */
#include "edit/taskeditor.h"

#include "browse/listwindow.h"
#include "core/conversions.h"
#include "core/dataaccess.h"
#include "core/lookups.h"
#include "core/session.h"
#include "edit/editgrid.h"
#include "edit/editorsupport.h"
#include "edit/newrecord.h"
#include "edit/projectname.h"
#include "edit/spinbuttons.h"
#include "edit/taskschedule.h"
#include "report/recordreport.h"
#include "shell/combos.h"
#include "shell/dialogs.h"
#include "shell/fontsettings.h"
#include "shell/formregistry.h"
#include "shell/help.h"
#include "shell/hintlist.h"
#include "shell/navigator.h"

#include <functional>

#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora {

namespace {

using EditorSupport::lockedBox;
using EditorSupport::setTag;
using EditorSupport::tagOf;

// A thin wrapper around EditorSupport::inRow.
QWidget *row(QWidget *parent, std::initializer_list<QWidget *> widgets, bool stretchFirst = true)
{
    return EditorSupport::inRow(parent, widgets, stretchFirst);
}

// A thin wrapper around EditorSupport::chooserButton.
QPushButton *chooser(QWidget *parent)
{
    return EditorSupport::chooserButton(parent);
}

constexpr long kBackColor = 0xE3EDD8; // &H00E3EDD8
// The file that the department hint list is loaded from and saved to.
const char kDepartmentFile[] = "afdepartment.dat";

// A function-local static. Its QPointer entries turn null if an editor is destroyed without
// reaching its destructor's removal.
QList<QPointer<TaskEditor>> &openEditors()
{
    static QList<QPointer<TaskEditor>> editors;
    return editors;
}

// Shows times as 24-hour hh:mm.
QString timeText(const QDateTime &moment)
{
    return moment.toString(QStringLiteral("hh:mm"));
}

} // namespace

// Registers the editor so that unsavedLinks can find it.
TaskEditor::TaskEditor(QWidget *parent)
    : EditorFrame({QStringLiteral("Task"), QStringLiteral("TaskEdit"), QStringLiteral("task"), 1013,
                   kBackColor},
                  parent)
{
    buildControls();
    openEditors().append(this);
}

TaskEditor::~TaskEditor()
{
    openEditors().removeAll(this);
}

// buildGrids must run before the grid pages are added, because it creates those widgets.
// wireChanges comes last because it connects txtComments, which is made just above it.
void TaskEditor::buildControls()
{
    addPage(buildGeneralTab(), QStringLiteral("General"), "general");
    buildGrids();
    addPage(DataGridPred, QStringLiteral("Predecessors"), "pred");
    addPage(EditGrid1, QStringLiteral("Job"), "staff");
    addPage(EditGrid2, QStringLiteral("Materials"), "material");
    addPage(EditGrid4, QStringLiteral("Company transactions"), "moneycomp");
    addPage(EditGrid5, QStringLiteral("Person payments"), "moneypers");
    addPage(EditGrid3, QStringLiteral("Documents"), "document");
    txtComments = new QPlainTextEdit(this);
    addPage(txtComments, QStringLiteral("Notes"), "notes");
    resize(760, 470);
    wireChanges();
}

QWidget *TaskEditor::buildGeneralTab()
{
    auto *page = new QWidget(this);
    txtTaskName = new QLineEdit(page);
    txtProject = lockedBox(page);
    cmdProject = chooser(page);
    dtStartDate = new QDateEdit(page);
    dtDeliveryDate = new QDateEdit(page);
    for (QDateEdit *d : {dtStartDate, dtDeliveryDate}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd-MMM-yyyy"));
    }
    // The time boxes are read-only; their values change only through the spin buttons.
    txtStartTime = lockedBox(page);
    txtDeliveryTime = lockedBox(page);
    for (QLineEdit *t : {txtStartTime, txtDeliveryTime}) {
        t->setFixedWidth(52);
        t->setAlignment(Qt::AlignCenter);
    }
    UpdStartTime = new SpinButtons(page);
    UpdDeliveryDate = new SpinButtons(page);
    txtDuration = new QLineEdit(page);
    // The validators limit typing to 0–99999 days and 0–100 percent.
    txtDuration->setValidator(new QIntValidator(0, 99999, txtDuration));
    txtDuration->setFixedWidth(70);
    UpDown2 = new SpinButtons(page);
    txtEstimateCost = lockedBox(page);
    txtActualCost = lockedBox(page);
    for (QLineEdit *t : {txtEstimateCost, txtActualCost})
        t->setAlignment(Qt::AlignRight);
    txtPercent = new QLineEdit(page);
    txtPercent->setValidator(new QIntValidator(0, 100, txtPercent));
    txtPercent->setFixedWidth(70);
    UpDown1 = new SpinButtons(page);
    cmbPriority = new QComboBox(page);
    cmbStatus = new QComboBox(page);
    txtDepartment = new QLineEdit(page);
    // Hidden; installAutoComplete uses it for suggestions on the department field.
    lstDepartment = new QListWidget(page);
    lstDepartment->hide();
    txtManager = lockedBox(page);
    cmdPerson = chooser(page);
    cmbCategory = new QComboBox(page);
    cmbType = new QComboBox(page);
    cmbUnit = new QComboBox(page);
    cmbRestday = new QComboBox(page);
    cmbLabourHours = new QComboBox(page);
    for (QComboBox *c : {cmbUnit, cmbRestday, cmbLabourHours})
        c->hide(); // they carry stored values the editor writes back unchanged
    cmdProject->setToolTip(tr("Choose the project"));
    cmdPerson->setToolTip(tr("Choose the manager"));

    auto *grid = new QGridLayout(page);
    grid->setContentsMargins(12, 12, 12, 12);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    auto label = [page](const QString &text) { return new QLabel(text, page); };
    // The labels the task report prints read the same table as the report.
    const RecordForm &form = *recordForm(QStringLiteral("Task"));
    auto caption = [&form](const char *field) { return form.caption(QLatin1String(field)); };
    grid->addWidget(label(tr("Task Name:")), 0, 0);
    grid->addWidget(txtTaskName, 0, 1, 1, 4);
    grid->addWidget(label(tr("Project:")), 1, 0);
    grid->addWidget(row(page, {txtProject, cmdProject}), 1, 1, 1, 4);
    grid->addWidget(label(caption("StartDate")), 2, 0);
    grid->addWidget(row(page, {dtStartDate, txtStartTime, UpdStartTime}), 2, 1);
    grid->addWidget(label(caption("EstimateCost")), 2, 3);
    grid->addWidget(txtEstimateCost, 2, 4);
    grid->addWidget(label(caption("Finish")), 3, 0);
    grid->addWidget(row(page, {dtDeliveryDate, txtDeliveryTime, UpdDeliveryDate}), 3, 1);
    grid->addWidget(label(caption("ActualCost")), 3, 3);
    grid->addWidget(txtActualCost, 3, 4);
    grid->addWidget(label(caption("Duration")), 4, 0);
    auto *days = new QLabel(QStringLiteral("days"), page);
    grid->addWidget(row(page, {txtDuration, UpDown2, days, new QWidget(page)}, false), 4, 1);
    grid->addWidget(label(caption("Percent")), 4, 3);
    grid->addWidget(row(page, {txtPercent, UpDown1, new QWidget(page)}, false), 4, 4);
    grid->addWidget(label(tr("Priority:")), 5, 0);
    grid->addWidget(cmbPriority, 5, 1);
    grid->addWidget(label(caption("Status")), 5, 3);
    grid->addWidget(cmbStatus, 5, 4);
    grid->addWidget(label(caption("Category")), 6, 0);
    grid->addWidget(cmbCategory, 6, 1);
    grid->addWidget(label(tr("Type:")), 6, 3);
    grid->addWidget(cmbType, 6, 4);
    grid->addWidget(label(caption("Department")), 7, 0);
    grid->addWidget(txtDepartment, 7, 1);
    grid->addWidget(label(caption("Manager")), 7, 3);
    grid->addWidget(row(page, {txtManager, cmdPerson}), 7, 4);
    grid->setColumnStretch(1, 1);
    grid->setColumnMinimumWidth(2, 16);
    grid->setColumnStretch(4, 1);
    grid->setRowStretch(8, 1);
    return page;
}

void TaskEditor::wireChanges()
{
    // textEdited fires only on user input, so setText during loadRecord does not count as a
    // change. The title, by contrast, follows textChanged and so also updates on load.
    for (QLineEdit *e : {txtTaskName, txtDuration, txtPercent, txtDepartment})
        connect(e, &QLineEdit::textEdited, this, &TaskEditor::changed);
    connect(txtTaskName, &QLineEdit::textChanged, this, [this] { setWindowTitle(title()); });
    // activated fires only on a choice the user makes.
    for (QComboBox *c : {cmbPriority, cmbStatus, cmbCategory, cmbType})
        connect(c, &QComboBox::activated, this, &TaskEditor::changed);
    connect(txtComments, &QPlainTextEdit::textChanged, this, &TaskEditor::changed);
    // dateChanged also fires on setDate from code, which is why showDates blocks these signals.
    connect(dtStartDate, &QDateEdit::dateChanged, this, &TaskEditor::startPicked);
    connect(dtDeliveryDate, &QDateEdit::dateChanged, this, &TaskEditor::deliveryPicked);
    connect(txtDuration, &QLineEdit::textEdited, this, &TaskEditor::durationTyped);
    // Each press moves the time by 15 minutes.
    connect(UpdStartTime, &SpinButtons::up, this, [this] { moveStart(15); });
    connect(UpdStartTime, &SpinButtons::down, this, [this] { moveStart(-15); });
    connect(UpdDeliveryDate, &SpinButtons::up, this, [this] { moveDelivery(15); });
    connect(UpdDeliveryDate, &SpinButtons::down, this, [this] { moveDelivery(-15); });
    connect(UpDown2, &SpinButtons::up, this, [this] { stepDuration(1); });
    connect(UpDown2, &SpinButtons::down, this, [this] { stepDuration(-1); });
    connect(UpDown1, &SpinButtons::up, this, [this] { stepPercent(5); });
    connect(UpDown1, &SpinButtons::down, this, [this] { stepPercent(-5); });
    connect(cmdProject, &QPushButton::clicked, this, &TaskEditor::pickProject);
    connect(cmdPerson, &QPushButton::clicked, this, &TaskEditor::pickManager);
    installAutoComplete(txtDepartment, lstDepartment);
}

QString TaskEditor::title() const
{
    const QString name = txtTaskName->text();
    return (name.isEmpty() ? QStringLiteral("New") : name) + QStringLiteral(" - Task");
}

// A positive key with no matching row is treated as new, and m_key is reset to 0. By the tables
// below, a new task's defaults mean a unit of days (3), 8 hours of labour (1) and Saturday and
// Sunday as rest days (2). It starts today at 08:00 and is delivered a day later.
bool TaskEditor::loadRecord()
{
    const QString caption = tr("Task");
    Status st = OpenRecordset(m_record, QStringLiteral("select * from task where PKey=") +
                                            QString::number(m_key));
    if (!st) {
        EditorSupport::showError(st.error(), caption);
        return false;
    }
    const bool isNew = m_key <= 0 || m_record.eof();
    if (isNew) {
        m_key = 0;
        m_record.addNew();
        const QDateTime start(QDate::currentDate(), QTime(8, 0));
        m_record.setValue(QStringLiteral("StartDate"), start);
        m_record.setValue(QStringLiteral("DeliveryDate"), start.addDays(1));
        m_record.setValue(QStringLiteral("UnitDuration"), 3);
        m_record.setValue(QStringLiteral("LabourHours"), 1);
        m_record.setValue(QStringLiteral("restDay"), 2);
        // Category and type come from recordWritten's last save in this editor, and the project
        // comes from the open request.
        m_record.setValue(QStringLiteral("Categories"), qlonglong(pbCategory));
        m_record.setValue(QStringLiteral("Project"), qlonglong(pbProject));
        m_record.setValue(QStringLiteral("cType"), qlonglong(pbType));
        m_record.setValue(QStringLiteral("Status"), 1);
    }

    FillStatus(cmbStatus);
    FillPriority(cmbPriority);
    const std::pair<const char *, int> units[] = {{"minutes", 1}, {"hours", 2},   {"days", 3},
                                                  {"weeks", 4},   {"monthes", 5}, {"quarter", 6},
                                                  {"years", 7}};
    for (const auto &[text, key] : units)
        cmbUnit->addItem(QLatin1String(text), key);
    const std::pair<const char *, int> labour[] = {{"4 hours", 0},  {"8 hours", 1},
                                                   {"12 hours", 2}, {"16 hours", 3},
                                                   {"20 hours", 4}, {"24 hours", 5}};
    for (const auto &[text, key] : labour)
        cmbLabourHours->addItem(QLatin1String(text), key);
    const std::pair<const char *, int> rest[] = {
        {"Saturday,Sunday", 2}, {"Sunday", 1}, {"None", 0}};
    for (const auto &[text, key] : rest)
        cmbRestday->addItem(QLatin1String(text), key);
    for (const auto &[combo, table] :
         {std::pair{cmbCategory, "TaskGroup"}, {cmbType, "TaskType"}}) {
        // A lookup that cannot be filled stops the load, so the editor does not open half-filled.
        if (Status s = EditorSupport::fillClassCombo(combo, QLatin1String(table)); !s) {
            EditorSupport::showError(s.error(), caption);
            return false;
        }
    }

    const Recordset &r = m_record;
    txtTaskName->setText(NullToEmpty(r.value(QStringLiteral("TskName"))));
    m_start = ToDateOrToday(r.value(QStringLiteral("StartDate")));
    m_delivery = ToDateOrToday(r.value(QStringLiteral("DeliveryDate")));
    // Only a stored NULL gets these fallbacks: 08:00 today for the start, and start plus one day
    // for the delivery.
    if (isNull(r.value(QStringLiteral("StartDate")))) m_start.setTime(QTime(8, 0));
    if (isNull(r.value(QStringLiteral("DeliveryDate")))) m_delivery = m_start.addDays(1);
    txtEstimateCost->setText(
        QString::number(ToDouble(r.value(QStringLiteral("EstimateCost"))), 'f', 2));
    txtActualCost->setText(
        QString::number(ToDouble(r.value(QStringLiteral("ActualCost"))), 'f', 2));
    txtPercent->setText(QString::number(ToLong(r.value(QStringLiteral("PercentComplete")))));
    txtDepartment->setText(NullToEmpty(r.value(QStringLiteral("Department"))));
    txtComments->setPlainText(NullToEmpty(r.value(QStringLiteral("Notes"))));
    const long project = ToLong(r.value(QStringLiteral("Project")));
    // The project is shown and tagged only when its stored full name is not empty; otherwise the
    // tag is not set here.
    if (project > 0) {
        auto name = ProjectName::storedFullName(project);
        if (name && !name->isEmpty()) {
            txtProject->setText(*name);
            setTag(txtProject, project);
        }
    }
    const long manager = ToLong(r.value(QStringLiteral("Manager")));
    if (manager > 0) {
        txtManager->setText(GetPersonName(manager));
        setTag(txtManager, manager);
    }
    SelectComboKey(cmbCategory, r.value(QStringLiteral("Categories")));
    SelectComboKey(cmbType, r.value(QStringLiteral("cType")));
    SelectComboKey(cmbStatus, r.value(QStringLiteral("Status")));
    SelectComboKey(cmbPriority, r.value(QStringLiteral("Priority")));
    SelectComboKey(cmbUnit, NullToZero(r.value(QStringLiteral("UnitDuration"))));
    SelectComboKey(cmbRestday, NullToZero(r.value(QStringLiteral("restDay"))));
    SelectComboKey(cmbLabourHours, NullToZero(r.value(QStringLiteral("LabourHours"))));
    showDates();
    LoadHintList(lstDepartment, QLatin1String(kDepartmentFile));
    loadPredecessors();
    // Cleared after the grids load, so loading itself leaves nothing pending.
    m_pending.clear();
    // This replaces the stored cost fields with the live sums from TaskInfo.
    showCosts();
    txtTaskName->setFocus();
    return true;
}

void TaskEditor::lockControls()
{
    // The time spinners, pickers and notes stop responding, while the fields that are shown stay
    // visible.
    for (SpinButtons *s : {UpdStartTime, UpdDeliveryDate, UpDown2, UpDown1})
        s->setEnabled(false);
    for (QPushButton *b : {cmdProject, cmdPerson})
        b->setEnabled(false);
    txtComments->setReadOnly(true);
}

// --- General tab

void TaskEditor::showDates()
{
    // Without the blockers, setDate would call startPicked or deliveryPicked, which call back into
    // here and mark the record changed.
    const QSignalBlocker a(dtStartDate);
    const QSignalBlocker b(dtDeliveryDate);
    dtStartDate->setDate(m_start.date());
    dtDeliveryDate->setDate(m_delivery.date());
    txtStartTime->setText(timeText(m_start));
    txtDeliveryTime->setText(timeText(m_delivery));
    // The duration is always recomputed from the two moments, never taken from the text that was
    // typed.
    txtDuration->setText(
        QString::number(wholeDays(serialFromDateTime(m_start), serialFromDateTime(m_delivery))));
}

void TaskEditor::startPicked()
{
    // Keeps the time of day and changes only the date.
    m_start = QDateTime(dtStartDate->date(), m_start.time());
    showDates();
    changed();
}

void TaskEditor::deliveryPicked()
{
    m_delivery = QDateTime(dtDeliveryDate->date(), m_delivery.time());
    showDates();
    changed();
}

// Text that is not a number is ignored. The delivery becomes start plus days and takes the start's
// time. For example, a start on day 1 at 08:00 with 3 typed gives a delivery on day 4 at 08:00,
// replacing any earlier delivery time. The duration text is left as typed.
void TaskEditor::durationTyped()
{
    bool ok = false;
    const int days = txtDuration->text().toInt(&ok);
    if (!ok) return;
    m_delivery = m_start.addDays(days);
    const QSignalBlocker b(dtDeliveryDate);
    dtDeliveryDate->setDate(m_delivery.date());
    txtDeliveryTime->setText(timeText(m_delivery));
    changed();
}

void TaskEditor::moveStart(int minutes)
{
    // addSecs crosses midnight; for example, 23:50 plus 15 minutes gives 00:05 the next day.
    // showDates then recomputes the duration.
    m_start = m_start.addSecs(minutes * 60);
    showDates();
    changed();
}

void TaskEditor::moveDelivery(int minutes)
{
    m_delivery = m_delivery.addSecs(minutes * 60);
    showDates();
    changed();
}

void TaskEditor::stepDuration(int step)
{
    // Never goes below 0; the new value is then applied as if it had been typed.
    const int days = qMax(0, int(ToLong(txtDuration->text())) + step);
    txtDuration->setText(QString::number(days));
    durationTyped();
}

void TaskEditor::stepPercent(int step)
{
    // A step that would leave 0–100 is dropped, not clamped. For example, 98 plus 5 would be 103,
    // so the field stays at 98.
    const long percent = ToLong(txtPercent->text()) + step;
    if (percent < 0 || percent > 100) return;
    txtPercent->setText(QString::number(percent));
    changed();
}

// Only a stored task has sums; a new one shows 0.00. If the query fails, the error is shown and
// zeros are displayed.
void TaskEditor::showCosts()
{
    double estimate = 0;
    double actual = 0;
    if (m_key > 0) {
        Recordset rs;
        const Status st = OpenRecordset(
            rs, QStringLiteral("select sum( EstimateExpenses) as sumEst,sum(ActualExpenses) as "
                               "sumAct from TaskInfo where PKey=") +
                    QString::number(m_key));
        if (!st) {
            EditorSupport::showError(st.error(), windowTitle());
        } else if (!rs.eof()) {
            estimate = ToDouble(rs.value(0));
            actual = ToDouble(rs.value(1));
        }
    }
    txtEstimateCost->setText(QString::number(estimate, 'f', 2));
    txtActualCost->setText(QString::number(actual, 'f', 2));
}

void TaskEditor::pickProject()
{
    const long key =
        Navigator::current().pickRecord(QStringLiteral("Project"), tagOf(txtProject), cmdProject);
    // Cancelling the pick, or picking a project whose full name is empty, keeps the current
    // project.
    if (key <= 0) return;
    auto name = ProjectName::storedFullName(key);
    if (!name) {
        EditorSupport::showError(name.error(), windowTitle());
        return;
    }
    if (name->trimmed().isEmpty()) return;
    txtProject->setText(*name);
    setTag(txtProject, key);
    changed();
}

void TaskEditor::pickManager()
{
    const long key =
        Navigator::current().pickRecord(QStringLiteral("Person"), tagOf(txtManager), cmdPerson);
    if (key <= 0) return;
    const QString name = GetPersonName(key);
    if (name.trimmed().isEmpty()) return;
    txtManager->setText(name);
    setTag(txtManager, key);
    changed();
}

// --- saving and closing

TaskFields TaskEditor::fields() const
{
    TaskFields f;
    f.name = txtTaskName->text().trimmed();
    // The key comes from the box's tag, not its text, so a project whose name was never shown
    // gives whatever tag the box holds.
    f.project = tagOf(txtProject);
    f.manager = tagOf(txtManager);
    f.start = serialFromDateTime(m_start);
    f.delivery = serialFromDateTime(m_delivery);
    f.duration = ToLong(txtDuration->text());
    // The costs are read back from the shown text, which is rounded to two decimals.
    f.estimateCost = ToDouble(txtEstimateCost->text());
    f.actualCost = ToDouble(txtActualCost->text());
    f.percent = ToLong(txtPercent->text());
    f.status = ComboKey(cmbStatus);
    f.priority = ComboKey(cmbPriority);
    f.category = ComboKey(cmbCategory);
    f.type = ComboKey(cmbType);
    // Written back exactly as loaded, even a value none of the hidden lists knows.
    f.unit = ToLong(m_record.value(QStringLiteral("UnitDuration")));
    f.restDay = ToLong(m_record.value(QStringLiteral("restDay")));
    f.labourHours = ToLong(m_record.value(QStringLiteral("LabourHours")));
    f.department = txtDepartment->text();
    f.notes = txtComments->toPlainText();
    return f;
}

bool TaskEditor::checkFields()
{
    // A name of only spaces is refused as well.
    if (!txtTaskName->text().trimmed().isEmpty()) return true;
    refuse(QStringLiteral("You should enter Task Name"), txtTaskName);
    return false;
}

bool TaskEditor::prepareSave()
{
    // The request is rebuilt on every save. It holds pointers into this editor's members, so the
    // editor must outlive writeRecord.
    m_request = TaskSaveRequest();
    m_request.key = m_key;
    m_request.fields = fields();
    m_request.predecessors = predecessorEntries();
    m_request.pending = &m_pending;
    m_companyMoney = moneyEntries(EditGrid4);
    m_personMoney = moneyEntries(EditGrid5);
    // A money list is passed only when its grid was loaded; otherwise that pointer stays null.
    if (loaded(EditGrid4)) m_request.companyMoney = &m_companyMoney;
    if (loaded(EditGrid5)) m_request.personMoney = &m_personMoney;
    m_request.predecessorBase = &m_predecessorBase;
    m_request.companyMoneyBase = &m_companyMoneyBase;
    m_request.personMoneyBase = &m_personMoneyBase;

    // The scheduled dates take the predecessors into account. They are worked out here so that the
    // parent-date question can be asked before anything is written.
    auto dates = TaskSave::scheduledDates(m_request.fields, m_request.predecessors);
    if (!dates) {
        showError(dates.error());
        return false;
    }
    // Returns false when the user declines, which stops the save. The accepted changes are
    // collected in m_request.parentDates.
    return askParentDates(m_request.fields.project, dates->start, dates->finish,
                          QStringLiteral(" task "), &m_request.parentDates);
}

Result<long> TaskEditor::writeRecord()
{
    auto saved = TaskSave::save(m_record, m_request);
    if (!saved) return Result<long>::failure(saved.error());
    return saved->key;
}

void TaskEditor::recordWritten()
{
    // These are remembered as the defaults that loadRecord gives the next new task in this editor.
    pbCategory = m_request.fields.category;
    pbType = m_request.fields.type;
    (void)SaveHintList(lstDepartment, txtDepartment, QLatin1String(kDepartmentFile));
    // The project list is refreshed only when parent dates changed.
    if (!m_request.parentDates.isEmpty())
        if (ListWindow *projects = ListWindow::listOf(QStringLiteral("Project")))
            projects->RefereshGrid();
}

Status TaskEditor::giveUpEarlySave()
{
    // A task saved only for its detail tabs goes again when the user gives it up.
    if (Status st = TaskSave::discardNew(m_key); !st) return st;
    // A zero key makes the editor treat the task as unsaved.
    m_key = 0;
    return {};
}

// The department hint list is also kept when the editor closes without saving.
void TaskEditor::closing()
{
    (void)SaveHintList(lstDepartment, txtDepartment, QLatin1String(kDepartmentFile));
}

// --- opening

long TaskEditor::open(const EditorRequest &request, const std::function<void(QDialog *)> &host)
{
    // The factory captures request by reference, which is valid only while this call runs.
    return EditorFrame::open(
        QStringLiteral("TaskEdit"), request,
        [&request](QWidget *parent) {
            auto *editor = new TaskEditor(parent);
            editor->pbProject = request.project;
            return editor;
        },
        host);
}

// Skips editors that are gone (null pointers) and tasks that have not been stored yet. The result
// maps each task key to its editor's current predecessor keys.
QHash<long, QVector<long>> TaskEditor::unsavedLinks()
{
    QHash<long, QVector<long>> links;
    for (const QPointer<TaskEditor> &e : openEditors())
        if (e && e->m_key > 0) links[e->m_key] = e->predecessorKeys();
    return links;
}

} // namespace velmora
