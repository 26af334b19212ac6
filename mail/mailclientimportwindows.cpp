/*
 * Dialogs that run the mail-store imports, plus two functions that export contacts and calendar to
 * a file. MailImportWindow holds the shared flow: each subclass constructor builds its inputs and
 * calls finishLayout, and OK calls start. start collects the folders, then calls the subclass's
 * runImport, which gathers the options and passes the window itself as observer. The import runs
 * on the UI thread. itemDone pumps events, so Cancel and close are handled mid-run, and a state
 * field of Idle, Importing or StopRequested turns them into a stop request. ImportOutlookCalendar
 * runs a calendar import at once without waiting for OK.
 */
#include "mail/mailclientimportwindows.h"

#include "core/conversions.h"
#include "core/session.h"
#include "edit/editorsupport.h"
#include "edit/projectname.h"
#include "mail/calendarexport.h"
#include "mail/contactexport.h"
#include "mail/mailstore.h"
#include "shell/combos.h"
#include "shell/navigator.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {
namespace {

// The texts that name the mail client name ours.
const QString kContactsCaption = QStringLiteral("Import Contacts from Mail Client");
const QString kTasksCaption = QStringLiteral("Import Tasks from Mail Client");
const QString kCalendarCaption = QStringLiteral("Import Calendar from Mail Client");

// When the combo cannot be filled, the error is shown and the empty combo is still returned, so
// the window still opens.
QComboBox *classCombo(const QString &table, QWidget *parent)
{
    auto *combo = new QComboBox(parent);
    combo->setMinimumWidth(180);
    if (Status st = EditorSupport::fillClassCombo(combo, table); !st)
        EditorSupport::showError(st.error(), QStringLiteral("Velmora"));
    return combo;
}

// "Category" and "Type" side by side, as each group of the windows shows them.
QWidget *categoryAndType(QComboBox *category, QComboBox *type, QWidget *box)
{
    auto *form = new QFormLayout(box);
    form->addRow(QStringLiteral("Category"), category);
    form->addRow(QStringLiteral("Type"), type);
    return box;
}

} // namespace

// Application-modal with a fixed size; the controls are created later by finishLayout.
MailImportWindow::MailImportWindow(MailItemKind kind, QWidget *parent)
    : QDialog(parent)
    , m_kind(kind)
{
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setModal(true);
    setWindowModality(Qt::ApplicationModal);
}

// Each subclass must call this once from its constructor. It creates OKButton, the progress bar
// and the label that start, beginFolder and itemDone use. `inputs` may be null, as for the
// calendar window, while `current` must not be.
void MailImportWindow::finishLayout(QWidget *inputs, QLabel *current)
{
    m_inputs = inputs;
    m_current = current;
    auto *layout = new QVBoxLayout(this);
    // A fixed size constraint keeps the window at its layout's size hint.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    if (inputs) layout->addWidget(inputs);

    auto *progressRow = new QHBoxLayout;
    lblImport = new QLabel(QStringLiteral("import:"), this);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setMinimum(0);
    ProgressBar1->setMinimumWidth(300);
    progressRow->addWidget(lblImport);
    progressRow->addWidget(ProgressBar1, 1);
    layout->addLayout(progressRow);
    current->setMinimumWidth(360);
    current->setTextFormat(Qt::PlainText);
    layout->addWidget(current);
    // Hidden until the import runs; the space stays, so the window does not jump.
    auto keepSpace = [](QWidget *w) {
        QSizePolicy p = w->sizePolicy();
        p.setRetainSizeWhenHidden(true);
        w->setSizePolicy(p);
        w->hide();
    };
    keepSpace(lblImport);
    keepSpace(ProgressBar1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("&Cancel"), this);
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    layout->addLayout(buttons);
    // OK starts the import, and Cancel goes through the overridden reject, so a click during a run
    // becomes a stop request.
    connect(OKButton, &QPushButton::clicked, this, &MailImportWindow::start);
    connect(CancelButton, &QPushButton::clicked, this, &MailImportWindow::reject);
}

void MailImportWindow::start()
{
    // Guards against re-entry: OK can be clicked again while processEvents runs inside the import.
    if (m_state != Idle) return;
    Prompter &prompter = Session::current().prompter();
    // An empty sourcePath means the default mail-store root.
    const QString from = sourcePath.isEmpty() ? mailStoreRoot() : sourcePath;
    const auto folders = collectMailClientFolders(from, m_kind);
    if (!folders) {
        // A missing or unreadable path leaves the window open and idle, so the user can retry.
        prompter.message(folders.error(), windowTitle(), Prompter::Icon::Critical);
        return;
    }
    // Inputs and OK are disabled for the run, while Cancel stays enabled as the way to stop it.
    m_state = Importing;
    if (m_inputs) m_inputs->setEnabled(false);
    OKButton->setEnabled(false);
    lblImport->show();
    ProgressBar1->show();
    QApplication::setOverrideCursor(Qt::BusyCursor);
    // Blocks until the import ends; user input reaches the window only through processEvents in
    // itemDone.
    const Result<ImportSummary> result = runImport(folders.value());
    QApplication::restoreOverrideCursor();
    // Read before the state is reset to Idle. A stopped run shows no message, just as an observer
    // refusal does.
    const bool stopped = m_state == StopRequested;
    m_state = Idle;
    if (!result)
        prompter.message(result.error() + QStringLiteral(" Import unimpossible"), windowTitle(),
                         Prompter::Icon::Critical);
    else if (!result->cancelled && !stopped)
        prompter.message(importSummaryText(m_kind, result.value()), windowTitle(),
                         result->unreadable.isEmpty() ? Prompter::Icon::Information
                                                      : Prompter::Icon::Warning);
    // Accepted only when the import ran to its commit; failure and cancel both reject.
    done(result && !result->cancelled ? QDialog::Accepted : QDialog::Rejected);
}

void MailImportWindow::reject()
{
    if (m_state == Importing) {
        m_state = StopRequested; // the import stops at its next item and keeps nothing
        CancelButton->setEnabled(false);
        return;
    }
    // In StopRequested the click is ignored, since start will close the window once the import
    // returns.
    if (m_state == Idle) QDialog::reject();
}

// Closing during a run counts as a stop request and keeps the window open until start finishes.
void MailImportWindow::closeEvent(QCloseEvent *event)
{
    if (m_state != Idle) {
        reject();
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void MailImportWindow::beginFolder(const QString &, int items)
{
    // A folder with no items still gets a maximum of 1, since a bar whose maximum equals its
    // minimum of 0 shows a busy indicator instead of progress.
    ProgressBar1->setMaximum(qMax(items, 1));
    ProgressBar1->setValue(0);
}

bool MailImportWindow::itemDone(int index, const QString &added)
{
    // The value is clamped to the folder's maximum.
    ProgressBar1->setValue(qMin(index, ProgressBar1->maximum()));
    // Items that added nothing leave the last added name on screen.
    if (!added.isEmpty()) m_current->setText(added);
    QApplication::processEvents();
    // Returns false once Cancel or close has changed the state during processEvents, which makes
    // the import stop and roll back.
    return m_state == Importing;
}

// Two groups, one for new persons and one for new companies, each with its own category and type
// combo.
ImportContacts::ImportContacts(QWidget *parent)
    : MailImportWindow(MailItemKind::Contact, parent)
{
    setObjectName(QStringLiteral("ImportContacts"));
    setWindowTitle(kContactsCaption);
    auto *inputs = new QWidget(this);
    auto *column = new QVBoxLayout(inputs);
    column->setContentsMargins(0, 0, 0, 0);
    auto *persons = new QGroupBox(QStringLiteral("Import Persons into:"), inputs);
    cmbCategoryP = classCombo(QStringLiteral("PersonGroup"), persons);
    cmbTypeP = classCombo(QStringLiteral("PersonType"), persons);
    column->addWidget(categoryAndType(cmbCategoryP, cmbTypeP, persons));
    auto *companies = new QGroupBox(QStringLiteral("Import Companies into:"), inputs);
    cmbCategoryC = classCombo(QStringLiteral("CompanyGroup"), companies);
    cmbTypeC = classCombo(QStringLiteral("CompanyType"), companies);
    column->addWidget(categoryAndType(cmbCategoryC, cmbTypeC, companies));
    Label6 = new QLabel(this);
    finishLayout(inputs, Label6);
}

// Keys are read from the combos when the run starts, so changes before OK are used.
Result<ImportSummary> ImportContacts::runImport(const QVector<MailClientFolder> &folders)
{
    ContactImportOptions o;
    o.personCategory = ComboKey(cmbCategoryP);
    o.personType = ComboKey(cmbTypeP);
    o.companyCategory = ComboKey(cmbCategoryC);
    o.companyType = ComboKey(cmbTypeC);
    return importContacts(folders, o, *this);
}

ImportTasks::ImportTasks(QWidget *parent)
    : MailImportWindow(MailItemKind::Task, parent)
{
    setObjectName(QStringLiteral("ImportTasks"));
    setWindowTitle(kTasksCaption);
    auto *box = new QGroupBox(QStringLiteral("Import Tasks into:"), this);
    auto *form = new QFormLayout(box);
    auto *projectRow = new QHBoxLayout;
    txtProject = new QLineEdit(box);
    txtProject->setReadOnly(true);
    // The "Tag" property holds the chosen project key, 0 until one is picked, and runImport passes
    // it as the tasks' project.
    txtProject->setProperty("Tag", qlonglong(0));
    cmdProject = new QPushButton(QStringLiteral("..."), box);
    cmdProject->setFixedWidth(30);
    cmdProject->setAutoDefault(false);
    projectRow->addWidget(txtProject, 1);
    projectRow->addWidget(cmdProject);
    form->addRow(QStringLiteral("Project"), projectRow);
    cmbCategory = classCombo(QStringLiteral("TaskGroup"), box);
    cmbType = classCombo(QStringLiteral("TaskType"), box);
    form->addRow(QStringLiteral("Category"), cmbCategory);
    form->addRow(QStringLiteral("Type"), cmbType);
    connect(cmdProject, &QPushButton::clicked, this, &ImportTasks::pickProject);
    Label1 = new QLabel(this);
    finishLayout(box, Label1);
}

void ImportTasks::pickProject()
{
    const long key = Navigator::current().pickRecord(
        QStringLiteral("Project"), ToLong(txtProject->property("Tag")), cmdProject);
    // A key of 0 or below means nothing was picked, and the previous choice stays.
    if (key <= 0) return;
    const auto name = ProjectName::storedFullName(key);
    if (!name) {
        EditorSupport::showError(name.error(), windowTitle());
        return;
    }
    // A project whose stored name is blank is not taken, so the text and Tag keep their previous
    // values.
    if (name->trimmed().isEmpty()) return;
    txtProject->setText(*name);
    txtProject->setProperty("Tag", qlonglong(key));
}

Result<ImportSummary> ImportTasks::runImport(const QVector<MailClientFolder> &folders)
{
    TaskImportOptions o;
    o.category = ComboKey(cmbCategory);
    o.type = ComboKey(cmbType);
    o.project = ToLong(txtProject->property("Tag"));
    return importTasks(folders, o, *this);
}

// The calendar window has no inputs, and its OK button is hidden, so it only runs when start is
// called directly.
ImportCalendar::ImportCalendar(QWidget *parent)
    : MailImportWindow(MailItemKind::Calendar, parent)
{
    setObjectName(QStringLiteral("ImportCalendar"));
    setWindowTitle(kCalendarCaption);
    lblSubject = new QLabel(this);
    finishLayout(nullptr, lblSubject);
    OKButton->hide();
}

Result<ImportSummary> ImportCalendar::runImport(const QVector<MailClientFolder> &folders)
{
    return importCalendar(folders, *this);
}

// The window is local and lives only for this call. show then start runs the import synchronously,
// and `tint` is called with true before and false after, when given.
void ImportOutlookCalendar(QWidget *parent, const std::function<void(bool)> &tint,
                           const QString &sourcePath)
{
    ImportCalendar window(parent);
    window.sourcePath = sourcePath;
    if (tint) tint(true);
    window.show();
    window.start();
    if (tint) tint(false);
}

namespace {

// A supplied picker replaces the save dialog and gets the default name in the home directory. An
// empty result from either one cancels the export.
QString pickExportFile(QWidget *parent, const ExportFilePicker &pickFile, const QString &name,
                       const QString &filter)
{
    const QString suggested = QDir::home().filePath(name);
    if (pickFile) return pickFile(parent, suggested);
    return QFileDialog::getSaveFileName(parent, QObject::tr("Export"), suggested, filter);
}

void tellExport(const Status &written, const QString &done)
{
    Prompter &prompter = Session::current().prompter();
    if (!written)
        prompter.message(written.error(), QStringLiteral("Velmora"), Prompter::Icon::Critical);
    else
        prompter.message(done, QStringLiteral("Velmora"), Prompter::Icon::Information);
}

} // namespace

// Exports with default options, and the counts filled in by exportContacts fill the success
// message. An export or write failure shows the error instead.
void ExportContactsToFile(QWidget *parent, const ExportFilePicker &pickFile)
{
    const QString path = pickExportFile(parent, pickFile, QStringLiteral("contacts.vcf"),
                                        QObject::tr("vCard files (*.vcf)"));
    if (path.isEmpty()) return;
    ContactExportCount count;
    auto vcf = exportContacts({}, &count);
    const Status written = vcf ? writeExportFile(path, vcf.value()) : Status::failure(vcf.error());
    tellExport(written, QObject::tr("%1 persons and %2 companies written to %3.")
                            .arg(count.persons)
                            .arg(count.companies)
                            .arg(path));
}

void ExportCalendarToFile(QWidget *parent, const ExportFilePicker &pickFile)
{
    const QString path = pickExportFile(parent, pickFile, QStringLiteral("calendar.ics"),
                                        QObject::tr("iCalendar files (*.ics)"));
    if (path.isEmpty()) return;
    const Session &s = Session::current();
    CalendarExportOptions o;
    // Non-administrators export only their own user's entries; for administrators the user key
    // keeps its default.
    if (!s.isAdministrator()) o.userKey = s.CurrentUserKey;
    CalendarExportCount count;
    auto ics = exportCalendar(o, &count);
    const Status written = ics ? writeExportFile(path, ics.value()) : Status::failure(ics.error());
    tellExport(written, QObject::tr("%1 events and %2 tasks written to %3.")
                            .arg(count.events)
                            .arg(count.tasks)
                            .arg(path));
}

} // namespace velmora
