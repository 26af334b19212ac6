/*
 * Builds and drives the project edit window. It has a header with the name and parent project, a
 * General tab of dates, duration, budget, percent, lookups and comments, and seven grid tabs.
 * loadRecord opens the project row, adding a defaulted new row when the key finds none, then fills
 * the combos and controls. User edits report changed, while the date, duration and spin handlers
 * keep start, end and duration in step. For saving, prepareSave adopts date changes other windows
 * made to the row, builds a ProjectSaveRequest from the controls and asks the date questions;
 * writeRecord passes that request to ProjectSave::save.
 */
#include "edit/projecteditor.h"
#include "report/recordreport.h"

#include "browse/listwindow.h"
#include "core/conversions.h"
#include "core/dataaccess.h"
#include "core/lookups.h"
#include "core/session.h"
#include "core/writerights.h"
#include "edit/editgrid.h"
#include "edit/editorsupport.h"
#include "edit/newrecord.h"
#include "edit/projectname.h"
#include "edit/projectrollup.h"
#include "edit/spinbuttons.h"
#include "edit/taskschedule.h"
#include "shell/combos.h"
#include "shell/dialogs.h"
#include "shell/fontsettings.h"
#include "shell/formregistry.h"
#include "shell/help.h"
#include "shell/hintlist.h"
#include "shell/navigator.h"
#include "shell/winunits.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora {

namespace {

using EditorSupport::lockedBox;
using EditorSupport::setTag;
using EditorSupport::tagOf;

QWidget *row(QWidget *parent, std::initializer_list<QWidget *> widgets, bool stretchFirst = true)
{
    return EditorSupport::inRow(parent, widgets, stretchFirst);
}

QPushButton *chooser(QWidget *parent)
{
    return EditorSupport::chooserButton(parent);
}

// Back colors are kept as Windows-style long values. applyParentState converts m_backColor with
// colorFromWinRgb, and open switches to the second color for subprojects.
constexpr long kBackColor = 0xFFC0C0;           // &H00FFC0C0
constexpr long kSubprojectBackColor = 0xFFFFC0; // &H00FFFFC0
// The department hint list is loaded from this file in loadRecord and saved to it after a save and
// on closing.
const char kDepartmentFile[] = "afdepartment.dat";

// The budget as the "Standard" number format writes it: groups and two decimals.
QString standard(double value)
{
    // Uses the default locale, so group and decimal separators follow it; in an English locale
    // 1234.5 becomes 1,234.50.
    return QLocale().toString(value, 'f', 2);
}

} // namespace

ProjectEditor::ProjectEditor(QWidget *parent)
    : EditorFrame({QStringLiteral("Project"), QStringLiteral("ProjectEdit"),
                   QStringLiteral("project"), 1008, kBackColor},
                  parent)
{
    // Kept in a member so applyParentState can paint the disabled parent box in whichever back
    // color this window uses.
    m_backColor = kBackColor;
    buildControls();
}

ProjectEditor::~ProjectEditor() = default;

void ProjectEditor::buildControls()
{
    txtProjectName = new QLineEdit(this);
    txtProjectName->setMaxLength(60);
    chkParent = new QCheckBox(QStringLiteral("Parent Project"), this);
    txtParent = lockedBox(this);
    cmdParent = chooser(this);
    cmdParent->setToolTip(tr("Choose the parent project"));

    // The General page is built first; the grids follow, each added under a tab caption and a
    // short key passed to addPage.
    addPage(buildGeneralTab(), QStringLiteral("General"), "general");
    buildGrids();
    addPage(EditGrid1, QStringLiteral("Subprojects"), "subproject");
    addPage(EditGrid2, QStringLiteral("Tasks"), "task");
    addPage(EditGrid3, QStringLiteral("Documents"), "document");
    addPage(EditGrid4, QStringLiteral("Job Staff"), "staff");
    addPage(EditGrid5, QStringLiteral("Used Material "), "material");
    addPage(EditGrid6, QStringLiteral("Company payments"), "moneycomp");
    addPage(EditGrid7, QStringLiteral("Person payments"), "moneypers");

    auto *head = new QGridLayout;
    head->setHorizontalSpacing(8);
    head->addWidget(new QLabel(tr("Project Name:"), this), 0, 0);
    head->addWidget(txtProjectName, 0, 1, 1, 2);
    head->addWidget(chkParent, 1, 0);
    head->addWidget(txtParent, 1, 1);
    head->addWidget(cmdParent, 1, 2);
    head->setColumnStretch(1, 1);
    headLayout()->addLayout(head);
    resize(880, 500);
    // Runs last because it connects signals from every control created above.
    wireChanges();
}

QWidget *ProjectEditor::buildGeneralTab()
{
    auto *page = new QWidget(this);
    dtStartDate = new QDateEdit(page);
    dtDeliveryDate = new QDateEdit(page);
    for (QDateEdit *d : {dtStartDate, dtDeliveryDate}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd-MMM-yyyy"));
    }
    // Duration starts at 0. The validators limit typed duration to whole numbers up to 99999 and
    // percent to 0..100.
    txtDuration = new QLineEdit(QStringLiteral("0"), page);
    txtDuration->setValidator(new QIntValidator(0, 99999, txtDuration));
    txtDuration->setFixedWidth(70);
    UpDown1 = new SpinButtons(page);
    txtEstimateCost = new QLineEdit(page);
    txtEstimateCost->setAlignment(Qt::AlignRight);
    UpDown3 = new SpinButtons(page);
    txtPercent = new QLineEdit(page);
    txtPercent->setValidator(new QIntValidator(0, 100, txtPercent));
    txtPercent->setFixedWidth(70);
    UpDown2 = new SpinButtons(page);
    cmbPriority = new QComboBox(page);
    cmbStatus = new QComboBox(page);
    txtClient = lockedBox(page);
    cmdClient = chooser(page);
    cmbCategory = new QComboBox(page);
    cmbType = new QComboBox(page);
    txtDepartment = new QLineEdit(page);
    lstDepartment = new QListWidget(page);
    // The hidden list holds the department hints behind the autocomplete on txtDepartment.
    lstDepartment->hide();
    txtManager = lockedBox(page);
    cmdPerson = chooser(page);
    txtComments = new QPlainTextEdit(page);
    txtEstExp = lockedBox(page);
    txtActExp = lockedBox(page);
    for (QLineEdit *t : {txtEstExp, txtActExp})
        t->setAlignment(Qt::AlignRight);
    cmdClient->setToolTip(tr("Choose the client"));
    cmdPerson->setToolTip(tr("Choose the manager"));

    auto *grid = new QGridLayout(page);
    grid->setContentsMargins(12, 12, 12, 12);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    auto label = [page](const QString &text) { return new QLabel(text, page); };
    // The labels the project report prints read the same table as the report.
    const RecordForm &form = *recordForm(QStringLiteral("Project"));
    // Each label text is looked up by field name in the Project form, so it matches the caption
    // the report uses.
    auto caption = [&form](const char *field) { return form.caption(QLatin1String(field)); };
    grid->addWidget(label(caption("StartDate")), 0, 0);
    grid->addWidget(dtStartDate, 0, 1);
    grid->addWidget(label(caption("Budget")), 0, 3);
    grid->addWidget(row(page, {txtEstimateCost, UpDown3}), 0, 4);
    grid->addWidget(label(caption("EndDate")), 1, 0);
    grid->addWidget(dtDeliveryDate, 1, 1);
    grid->addWidget(label(caption("EstimateExpenses")), 1, 3);
    grid->addWidget(txtEstExp, 1, 4);
    grid->addWidget(label(caption("Duration")), 2, 0);
    grid->addWidget(
        row(page,
            {txtDuration, UpDown1, new QLabel(QStringLiteral("days"), page), new QWidget(page)},
            false),
        2, 1);
    grid->addWidget(label(caption("ActualExpenses")), 2, 3);
    grid->addWidget(txtActExp, 2, 4);
    grid->addWidget(label(caption("Percent")), 3, 0);
    grid->addWidget(row(page, {txtPercent, UpDown2, new QWidget(page)}, false), 3, 1);
    grid->addWidget(label(caption("Client")), 3, 3);
    grid->addWidget(row(page, {txtClient, cmdClient}), 3, 4);
    grid->addWidget(label(tr("Priority:")), 4, 0);
    grid->addWidget(cmbPriority, 4, 1);
    grid->addWidget(label(tr("Status:")), 4, 3);
    grid->addWidget(cmbStatus, 4, 4);
    grid->addWidget(label(tr("Category:")), 5, 0);
    grid->addWidget(cmbCategory, 5, 1);
    grid->addWidget(label(tr("Type:")), 5, 3);
    grid->addWidget(cmbType, 5, 4);
    grid->addWidget(label(caption("Department")), 6, 0);
    grid->addWidget(txtDepartment, 6, 1);
    grid->addWidget(label(caption("Manager")), 6, 3);
    grid->addWidget(row(page, {txtManager, cmdPerson}), 6, 4);
    // The comments label uses the form's closing caption rather than a field caption, and is
    // top-aligned beside the multi-line box.
    grid->addWidget(label(form.closingCaption), 7, 0, Qt::AlignTop);
    grid->addWidget(txtComments, 7, 1, 1, 4);
    grid->setColumnStretch(1, 1);
    grid->setColumnMinimumWidth(2, 16);
    grid->setColumnStretch(4, 1);
    grid->setRowStretch(7, 1);
    return page;
}

void ProjectEditor::wireChanges()
{
    // textEdited fires only on user typing. The setText calls in loadRecord, formatBudget and the
    // step handlers therefore do not mark the window changed; the step handlers call changed
    // themselves.
    for (QLineEdit *e : {txtProjectName, txtDuration, txtPercent, txtDepartment, txtEstimateCost})
        connect(e, &QLineEdit::textEdited, this, &ProjectEditor::changed);
    // textChanged also fires on setText, so the window title follows the name from the moment it
    // is loaded.
    connect(txtProjectName, &QLineEdit::textChanged, this, [this] { setWindowTitle(title()); });
    // activated is emitted only for a user's choice, not for index changes made in code, so
    // selecting stored keys during load is not a change.
    for (QComboBox *c : {cmbPriority, cmbStatus, cmbCategory, cmbType})
        connect(c, &QComboBox::activated, this, &ProjectEditor::changed);
    connect(txtComments, &QPlainTextEdit::textChanged, this, &ProjectEditor::changed);
    // Ticking or clearing the parent box enables or greys the parent chooser before the change is
    // reported.
    connect(chkParent, &QCheckBox::toggled, this, [this] {
        applyParentState();
        changed();
    });
    // dateChanged fires on any setDate, which is why loadRecord and durationTyped block these
    // signals while setting dates.
    connect(dtStartDate, &QDateEdit::dateChanged, this, &ProjectEditor::datesPicked);
    connect(dtDeliveryDate, &QDateEdit::dateChanged, this, &ProjectEditor::datesPicked);
    connect(txtDuration, &QLineEdit::textEdited, this, &ProjectEditor::durationTyped);
    // The duration buttons step by one day, the percent buttons by 5, and the budget buttons up by
    // 100 or down by 50.
    connect(UpDown1, &SpinButtons::up, this, [this] { stepDuration(1); });
    connect(UpDown1, &SpinButtons::down, this, [this] { stepDuration(-1); });
    connect(UpDown2, &SpinButtons::up, this, [this] { stepPercent(5); });
    connect(UpDown2, &SpinButtons::down, this, [this] { stepPercent(-5); });
    connect(UpDown3, &SpinButtons::up, this, [this] { stepBudget(true); });
    connect(UpDown3, &SpinButtons::down, this, [this] { stepBudget(false); });
    // Reformats the budget when focus leaves the box; the typing that preceded it has already
    // reported the change.
    connect(txtEstimateCost, &QLineEdit::editingFinished, this, &ProjectEditor::formatBudget);
    connect(cmdParent, &QPushButton::clicked, this, &ProjectEditor::pickParent);
    connect(cmdClient, &QPushButton::clicked, this, &ProjectEditor::pickClient);
    connect(cmdPerson, &QPushButton::clicked, this, &ProjectEditor::pickManager);
    installAutoComplete(txtDepartment, lstDepartment);
}

QString ProjectEditor::title() const
{
    const QString name = txtProjectName->text();
    // An empty name gives "New - Project".
    return (name.isEmpty() ? QStringLiteral("New") : name) + QStringLiteral(" - Project");
}

bool ProjectEditor::loadRecord()
{
    const QString caption = tr("Project");
    if (Status st = OpenRecordset(m_record, QStringLiteral("select * from project where PKey=") +
                                                QString::number(m_key));
        !st) {
        EditorSupport::showError(st.error(), caption);
        return false;
    }
    // A key of 0 or below, or one whose row is not found, is handled as a new project. The key is
    // reset to 0 and a new row gets defaults: start today and delivery five days later, so the
    // duration shows 5.
    const bool isNew = m_key <= 0 || m_record.eof();
    if (isNew) {
        m_key = 0;
        m_record.addNew();
        m_record.setValue(QStringLiteral("Parent"), qlonglong(pbParentProject));
        m_record.setValue(QStringLiteral("Client"), qlonglong(pbClient));
        m_record.setValue(QStringLiteral("StartDate"),
                          QDateTime(QDate::currentDate(), QTime(0, 0)));
        m_record.setValue(QStringLiteral("DeliveryDate"),
                          QDateTime(QDate::currentDate().addDays(5), QTime(0, 0)));
        // Category and type default to pbCategory and pbType, which recordWritten sets after each
        // save from this window.
        m_record.setValue(QStringLiteral("Categories"), qlonglong(pbCategory));
        m_record.setValue(QStringLiteral("cType"), qlonglong(pbType));
        m_record.setValue(QStringLiteral("Status"), 1);
    }
    // The combos are filled before SelectComboKey below picks the stored keys. Failing to fill a
    // class combo shows the error and aborts the load.
    FillStatus(cmbStatus);
    FillPriority(cmbPriority);
    for (const auto &[combo, table] :
         {std::pair{cmbCategory, "ProjectGroup"}, {cmbType, "ProjectType"}}) {
        if (Status s = EditorSupport::fillClassCombo(combo, QLatin1String(table)); !s) {
            EditorSupport::showError(s.error(), caption);
            return false;
        }
    }

    const Recordset &r = m_record;
    txtProjectName->setText(NullToEmpty(r.value(QStringLiteral("ProjectName"))));
    {
        // Signals are blocked so loading the stored dates neither runs datesPicked nor marks the
        // window changed; showDuration is called later instead.
        const QSignalBlocker a(dtStartDate);
        const QSignalBlocker b(dtDeliveryDate);
        dtStartDate->setDate(ToDateOrToday(r.value(QStringLiteral("StartDate"))).date());
        dtDeliveryDate->setDate(ToDateOrToday(r.value(QStringLiteral("DeliveryDate"))).date());
    }
    txtEstimateCost->setText(standard(ToDouble(r.value(QStringLiteral("EstimateCost")))));
    txtPercent->setText(QString::number(ToLong(r.value(QStringLiteral("Percent")))));
    txtDepartment->setText(NullToEmpty(r.value(QStringLiteral("Department"))));
    txtComments->setPlainText(NullToEmpty(r.value(QStringLiteral("Comments"))));
    // The client box shows the company's FullName, or CompanyName when FullName is blank. A failed
    // or empty lookup leaves the box empty and untagged.
    if (const long client = ToLong(r.value(QStringLiteral("Client"))); client > 0) {
        Recordset c;
        if (OpenRecordset(c,
                          QStringLiteral("select CompanyName,FullName from Company where PKey=") +
                              QString::number(client)) &&
            !c.eof()) {
            const QString full = NullToEmpty(c.value(1));
            txtClient->setText(full.trimmed().isEmpty() ? NullToEmpty(c.value(0)) : full);
            setTag(txtClient, client);
        }
    }
    if (const long manager = ToLong(r.value(QStringLiteral("Manager"))); manager > 0) {
        txtManager->setText(GetPersonName(manager));
        setTag(txtManager, manager);
    }
    const long parent = ToLong(r.value(QStringLiteral("Parent")));
    chkParent->setChecked(parent > 0);
    // The parent name is shown only when it can be read and is not empty; otherwise the box stays
    // empty while the check box stays ticked.
    if (parent > 0) {
        auto name = ProjectName::storedFullName(parent);
        if (name && !name->isEmpty()) {
            txtParent->setText(*name);
            setTag(txtParent, parent);
        }
    }
    SelectComboKey(cmbCategory, r.value(QStringLiteral("Categories")));
    SelectComboKey(cmbType, r.value(QStringLiteral("cType")));
    SelectComboKey(cmbStatus, r.value(QStringLiteral("Status")));
    SelectComboKey(cmbPriority, r.value(QStringLiteral("Priority")));
    // Duration is derived from the dates just set: a start on day 1 and delivery on day 6 show 5.
    showDuration();
    LoadHintList(lstDepartment, QLatin1String(kDepartmentFile));
    // Expenses are rolled up only for a stored project; a new one keeps the default CostSums.
    showExpenses();
    // Called after the check box is set, so the parent controls reflect both its state and the
    // read-only state.
    applyParentState();
    txtProjectName->setFocus();
    return true;
}

void ProjectEditor::lockControls()
{
    for (SpinButtons *s : {UpDown1, UpDown2, UpDown3})
        s->setEnabled(false);
    for (QWidget *w : {static_cast<QWidget *>(cmdParent), static_cast<QWidget *>(cmdClient),
                       static_cast<QWidget *>(cmdPerson), static_cast<QWidget *>(chkParent)})
        w->setEnabled(false);
    txtComments->setReadOnly(true);
}

void ProjectEditor::applyParentState()
{
    // The parent chooser is usable only when the box is ticked and the window is editable.
    // Otherwise the parent text is painted in the window's back color instead of white.
    const bool on = chkParent->isChecked() && !isReadOnly();
    cmdParent->setEnabled(on);
    txtParent->setEnabled(on);
    QPalette p = txtParent->palette();
    p.setColor(QPalette::Base, on ? QColor(Qt::white) : colorFromWinRgb(m_backColor));
    txtParent->setPalette(p);
}

// --- fields

void ProjectEditor::showDuration()
{
    // daysTo counts calendar days and is negative when delivery precedes start.
    txtDuration->setText(QString::number(dtStartDate->date().daysTo(dtDeliveryDate->date())));
}

void ProjectEditor::datesPicked()
{
    showDuration();
    changed();
}

void ProjectEditor::durationTyped()
{
    bool ok = false;
    const int days = txtDuration->text().toInt(&ok);
    // Text that is not an integer is ignored. Otherwise delivery becomes start plus the days, with
    // its signal blocked so datesPicked does not rewrite the duration just typed.
    if (!ok) return;
    const QSignalBlocker b(dtDeliveryDate);
    dtDeliveryDate->setDate(dtStartDate->date().addDays(days));
    changed();
}

void ProjectEditor::stepDuration(int step)
{
    // Steps from the current value and never goes below 0 (0 minus 1 stays 0). durationTyped is
    // called directly because setText does not emit textEdited.
    txtDuration->setText(QString::number(qMax(0, int(ToLong(txtDuration->text())) + step)));
    durationTyped();
}

void ProjectEditor::stepPercent(int step)
{
    const long percent = ToLong(txtPercent->text()) + step;
    // A step that would leave 0..100 is dropped; for example, 100 plus 5 leaves the box unchanged.
    if (percent < 0 || percent > 100) return;
    txtPercent->setText(QString::number(percent));
    changed();
}

void ProjectEditor::stepBudget(bool up)
{
    const double budget = ToDouble(txtEstimateCost->text()) + (up ? 100 : -50);
    // A result below 0 is dropped, so 30 minus 50 does nothing.
    if (budget < 0) return;
    txtEstimateCost->setText(standard(budget));
    changed();
}

void ProjectEditor::formatBudget()
{
    txtEstimateCost->setText(standard(ToDouble(txtEstimateCost->text())));
}

void ProjectEditor::showExpenses()
{
    CostSums sums;
    if (m_key > 0) {
        // Sums cover the project's subtree. A failing lookup is reported, and the boxes then show
        // the default sums.
        auto found = ProjectRollup::subtreeSums(m_key);
        if (!found)
            EditorSupport::showError(found.error(), windowTitle());
        else
            sums = *found;
    }
    txtEstExp->setText(QString::number(sums.estimateTotal, 'f', 2));
    txtActExp->setText(QString::number(sums.actualTotal, 'f', 2));
}

void ProjectEditor::pickParent()
{
    // The picker starts from the current parent's tag. Choosing nothing, a key of 0 or below, or
    // this project itself is ignored.
    const long key =
        Navigator::current().pickRecord(QStringLiteral("Project"), tagOf(txtParent), cmdParent);
    if (key <= 0 || key == m_key) return;
    auto name = ProjectName::storedFullName(key);
    if (!name) {
        EditorSupport::showError(name.error(), windowTitle());
        return;
    }
    // A candidate whose stored name is blank is ignored without a message.
    if (name->trimmed().isEmpty()) return;
    // canBeParent refuses this project's own subprojects; a lookup error and a refusal each get
    // their own message.
    auto allowed = ProjectName::canBeParent(m_key, key);
    if (!allowed) {
        EditorSupport::showError(allowed.error(), windowTitle());
        return;
    }
    if (!*allowed) {
        Session::current().prompter().message(
            tr("A project cannot be a subproject of itself or of one of its own subprojects."),
            windowTitle(), Prompter::Icon::Warning);
        return;
    }
    txtParent->setText(*name);
    setTag(txtParent, key);
    changed();
}

void ProjectEditor::pickClient()
{
    const long key =
        Navigator::current().pickRecord(QStringLiteral("Company"), tagOf(txtClient), cmdClient);
    if (key <= 0) return;
    Recordset c;
    if (Status st = OpenRecordset(c, QStringLiteral("select CompanyName,FullName from Company "
                                                    "where PKey=") +
                                         QString::number(key));
        !st) {
        EditorSupport::showError(st.error(), windowTitle());
        return;
    }
    // A company key with no row leaves the client box as it was.
    if (c.eof()) return;
    const QString full = NullToEmpty(c.value(1));
    txtClient->setText(full.trimmed().isEmpty() ? NullToEmpty(c.value(0)) : full);
    setTag(txtClient, key);
    changed();
}

void ProjectEditor::pickManager()
{
    const long key =
        Navigator::current().pickRecord(QStringLiteral("Person"), tagOf(txtManager), cmdPerson);
    if (key <= 0) return;
    const QString name = GetPersonName(key);
    // A person with a blank name is not taken.
    if (name.trimmed().isEmpty()) return;
    txtManager->setText(name);
    setTag(txtManager, key);
    changed();
}

// --- saving and closing

ProjectFields ProjectEditor::fields() const
{
    ProjectFields f;
    f.name = txtProjectName->text().trimmed();
    // The parent counts only when the box is ticked and a parent name is shown; a ticked box with
    // an empty name gives 0.
    f.parent =
        chkParent->isChecked() && !txtParent->text().trimmed().isEmpty() ? tagOf(txtParent) : 0;
    // Dates go through storedMoment so the stored time of day survives editing.
    f.start = storedMoment(QStringLiteral("StartDate"), dtStartDate->date());
    f.delivery = storedMoment(QStringLiteral("DeliveryDate"), dtDeliveryDate->date());
    f.budget = ToDouble(txtEstimateCost->text());
    f.percent = ToLong(txtPercent->text());
    f.client = tagOf(txtClient);
    f.manager = tagOf(txtManager);
    f.type = ComboKey(cmbType);
    f.category = ComboKey(cmbCategory);
    f.status = ComboKey(cmbStatus);
    f.priority = ComboKey(cmbPriority);
    f.department = txtDepartment->text();
    f.comments = txtComments->toPlainText();
    return f;
}

double ProjectEditor::storedMoment(const QString &field, const QDate &date) const
{
    // The pickers show the day only: the time of day stored with it stays, so a project widened
    // to a task's 17:00 finish still holds that task.
    const QVariant stored = m_record.value(field);
    const QDateTime moment = isNull(stored) ? QDateTime() : stored.toDateTime();
    // If the stored value is day 3 at 17:00 and the picker shows day 5, the result is day 5 at
    // 17:00. A null stored value gives midnight.
    return serialFromDateTime(QDateTime(date, moment.isValid() ? moment.time() : QTime(0, 0)));
}

void ProjectEditor::takeChildDates()
{
    // Runs only for a stored, open row with a non-negative bookmark; a new project has nothing to
    // reread.
    if (m_key <= 0 || !m_record.isOpen() || m_record.bookmark() < 0) return;
    Recordset fresh;
    if (Status st = OpenRecordset(fresh, QStringLiteral("select * from project where PKey=") +
                                             QString::number(m_key));
        !st || fresh.eof())
        return;
    // Only the dates and stamps may differ from the row as this window read it, and the stamp
    // must be the one this program's own parent-date change left; anything else is someone
    // else's change, which the OK then reports.
    bool differs = false;
    for (int f = 0; f < fresh.fieldCount(); ++f) {
        const QString name = fresh.field(f).name.toLower();
        const int mine = m_record.fieldIndex(name);
        // A column the window's row lacks ends the check without adopting anything.
        if (mine < 0) return;
        if (sameStoredValue(fresh.value(f), m_record.originalValue(mine))) continue;
        if (name != u"startdate" && name != u"deliverydate" && name != u"userrecord" &&
            name != u"timerecord")
            return;
        differs = true;
    }
    // The fresh TimeRecord must equal the stamp recorded for this key's parent-date change, and at
    // least one of the four columns must differ.
    const QVariant stamp = parentDatesStamp(m_key);
    if (!differs || isNull(stamp) ||
        !sameStoredValue(stamp, fresh.value(QStringLiteral("TimeRecord"))))
        return;
    // Pairs each stored date with its picker and with the slot that records a widening the user's
    // own edit overrode.
    struct DateField
    {
        const char *name;
        QDateEdit *picker;
        std::optional<double> *widened;
    };
    for (const DateField &d : {DateField{"StartDate", dtStartDate, &m_widenedStart},
                               DateField{"DeliveryDate", dtDeliveryDate, &m_widenedDelivery}}) {
        const QString name = QLatin1String(d.name);
        const QVariant before = m_record.originalValue(m_record.fieldIndex(name));
        const QVariant now = fresh.value(name);
        if (sameStoredValue(before, now)) continue;
        const QDate shownBefore = ToDateOrToday(before).date();
        // If the picker still shows the day first read, the user has not touched it and it simply
        // takes the new date. Otherwise the new raw value waits in the widened slot for
        // askWidenedDates.
        if (d.picker->date() == shownBefore) {
            d.picker->setDate(ToDateOrToday(now).date());
        } else {
            *d.widened =
                ToDouble(fresh.rawValue(fresh.fieldIndex(name))); // the user's date wins for now
        }
    }
    // The window's row becomes the reread one, so storedMoment and later comparisons use the
    // values now stored.
    m_record = fresh;
}

void ProjectEditor::askWidenedDates(ProjectFields &f)
{
    const QLocale locale;
    // Asked only when the user's start is later than the recorded widening. Yes takes the widening
    // and no keeps the user's date. Values compare as serial numbers, so a later time on the same
    // day also counts.
    if (m_widenedStart && f.start > *m_widenedStart &&
        askParentDateQuestion(
            tr("A task or subproject saved from this window begins on %1, before this project. "
               "Do you want to change Start Date of this project?")
                .arg(locale.toString(dateTimeFromSerial(*m_widenedStart), QLocale::ShortFormat))))
        f.start = *m_widenedStart;
    // Likewise for the end, when the user's delivery is earlier than the widening.
    if (m_widenedDelivery && f.delivery < *m_widenedDelivery &&
        askParentDateQuestion(
            tr("A task or subproject saved from this window finishes on %1, after this project. "
               "Do you want to change End Date of this project?")
                .arg(
                    locale.toString(dateTimeFromSerial(*m_widenedDelivery), QLocale::ShortFormat))))
        f.delivery = *m_widenedDelivery;
}

bool ProjectEditor::checkFields()
{
    // A blank or all-space name is refused, with the name box passed to refuse.
    if (!txtProjectName->text().trimmed().isEmpty()) return true;
    refuse(QStringLiteral("You should enter Project Name"), txtProjectName);
    return false;
}

bool ProjectEditor::prepareSave()
{
    // Another window of this program may have widened the dates since the last child returned.
    takeChildDates();
    // Rebuilt on every attempt, so nothing from an earlier failed attempt carries over.
    m_request = ProjectSaveRequest();
    m_request.key = m_key;
    m_request.fields = fields();
    // The widening questions come before the parent check and the parent-date questions.
    askWidenedDates(m_request.fields);
    if (m_request.fields.parent > 0) {
        // Refused before the questions about the parent's dates are asked.
        auto allowed = ProjectName::canBeParent(m_key, m_request.fields.parent);
        if (!allowed || !*allowed) {
            // A lookup failure shows its own error and a refusal shows the cycle message; either
            // way the save stops.
            showError(allowed ? tr("A project cannot be a subproject of itself or of one of its "
                                   "own subprojects.")
                              : allowed.error());
            return false;
        }
    }
    // askParentDates compares this project's dates with the parent's, fills parentDates in the
    // request, and its answer decides whether the save goes on.
    return askParentDates(m_request.fields.parent, m_request.fields.start,
                          m_request.fields.delivery, QStringLiteral(" subproject "),
                          &m_request.parentDates);
}

Result<long> ProjectEditor::writeRecord()
{
    // The save receives the window's row and the request from prepareSave; only the key of its
    // result reaches the frame.
    auto saved = ProjectSave::save(m_record, m_request);
    if (!saved) return Result<long>::failure(saved.error());
    return saved->key;
}

void ProjectEditor::recordWritten()
{
    // Remembered so the next new project from this window starts with the same category and type.
    pbCategory = m_request.fields.category;
    pbType = m_request.fields.type;
    (void)SaveHintList(lstDepartment, txtDepartment, QLatin1String(kDepartmentFile));
    // Cleared once written, so the same widenings are not asked about again.
    m_widenedStart.reset();
    m_widenedDelivery.reset();
}

Status ProjectEditor::giveUpEarlySave()
{
    // A project saved only for its tabs goes again, with what was made under it.
    if (Status st = ProjectSave::discardNew(m_key, m_created); !st) return st;
    m_key = 0;
    return {};
}

void ProjectEditor::closing()
{
    (void)SaveHintList(lstDepartment, txtDepartment, QLatin1String(kDepartmentFile));
}

long ProjectEditor::open(const EditorRequest &request, const std::function<void(QDialog *)> &host,
                         bool subproject, ProjectSave::CreatedRecords *created)
{
    return EditorFrame::open(
        QStringLiteral("ProjectEdit"), request,
        [&request, subproject](QWidget *parent) {
            auto *editor = new ProjectEditor(parent);
            editor->pbParentProject = request.parentProject;
            editor->pbClient = request.client;
            // A subproject gets the second back color, both in m_backColor for the parent box and
            // on the widget itself.
            if (subproject) {
                editor->m_backColor = kSubprojectBackColor;
                EditorSupport::setBackColor(editor, kSubprojectBackColor);
            }
            return editor;
        },
        host,
        [&request, created](EditorFrame *frame) {
            // Without a created list there is nothing to hand back.
            if (!created) return;
            auto *editor = static_cast<ProjectEditor *>(frame);
            // Kept even when the window was cancelled: what its own child windows saved stays.
            *created = editor->m_created;
            // Only a window closed with OK and holding a positive key counts, and that key is
            // appended only when the window opened as new (request key 0 or below).
            const long saved = editor->pbOk ? editor->pbTekKey : 0;
            if (saved > 0 && request.key <= 0) created->projects.append(saved);
        });
}

} // namespace velmora
