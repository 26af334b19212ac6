/*
 * A dialog editor for one Document record, built on EditorFrame. The constructor lays out a header
 * with the name and creation date, then General, Notes, the pages buildGrids adds and History, and
 * wires the controls to changed. loadRecord reads the row with defaults taken from the pb fields
 * that open fills in, fills the controls, and keeps each linked record's key as a tag on its line
 * edit, with showLinkedNames filling in the names. The choosers set key and name in those boxes.
 * checkFields and setFields turn the controls back into a row for writeRecord, which then writes
 * the details; saveEarly and giveUpEarlySave handle a row stored only to give the tabs a key.
 * Three static hooks handle sending e-mail, choosing files and opening them, and each can be
 * replaced.
 */
#include "edit/documenteditor.h"

#include "core/conversions.h"
#include "core/dataaccess.h"
#include "core/lookups.h"
#include "core/session.h"
#include "edit/documentfiles.h"
#include "edit/editgrid.h"
#include "edit/editorrecord.h"
#include "edit/editorsupport.h"
#include "edit/optionaldateedit.h"
#include "report/recordvalues.h"
#include "shell/combos.h"
#include "shell/dialogs.h"
#include "shell/navigator.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

namespace velmora {

namespace {

constexpr long kBackColor = 0xF0E8E0;

QString num(long value)
{
    return QString::number(value);
}

// The labels the document report prints read the same table as the report.
QString formCaption(const char *field)
{
    return recordForm(QStringLiteral("Document"))->caption(QLatin1String(field));
}

using EditorSupport::setTag;
using EditorSupport::tagOf;

QWidget *boxWithChooser(QWidget *parent, QLineEdit *box, QPushButton *button)
{
    return EditorSupport::inRow(parent, {box, button});
}

// An empty optional stores Null; a chosen day is stored at midnight.
QVariant dateValue(const std::optional<QDate> &date)
{
    return date ? QVariant(QDateTime(*date, QTime(0, 0))) : QVariant();
}

// Null, and values that give no valid day, become an empty optional, so the edit shows no date.
std::optional<QDate> storedDate(const QVariant &v)
{
    if (isNull(v)) return std::nullopt;
    const QDate d = ToDateOrToday(v).date();
    return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
}

} // namespace

// Empty unless something assigns it, and the Send email button stays hidden while it is. A sender
// returns the text to add to History, empty when nothing was sent.
std::function<QString(DocumentEditor *)> &DocumentEditor::emailSender()
{
    // A function-local static: one sender for every DocumentEditor, set once for the whole
    // program.
    static std::function<QString(DocumentEditor *)> sender;
    return sender;
}

std::function<QString(QWidget *, const QString &)> &DocumentEditor::fileChooser()
{
    // The default chooser is a plain open-file dialog that starts at `start` and offers every
    // file; assigning another function replaces it for every editor.
    static std::function<QString(QWidget *, const QString &)> chooser = [](QWidget *parent,
                                                                           const QString &start) {
        return QFileDialog::getOpenFileName(parent, QStringLiteral("Open"), start,
                                            QStringLiteral("All Files (*)"));
    };
    return chooser;
}

std::function<bool(const QUrl &)> &DocumentEditor::fileOpener()
{
    // The default opener hands the URL to the desktop; its bool result is what openFile reports
    // on.
    static std::function<bool(const QUrl &)> opener = [](const QUrl &url) {
        return QDesktopServices::openUrl(url);
    };
    return opener;
}

DocumentEditor::DocumentEditor(QWidget *parent)
    : EditorFrame({QStringLiteral("Document"), QStringLiteral("DocumentEdit"),
                   QStringLiteral("Document"), 2800, kBackColor},
                  parent)
{
    txtDocumentName = new QLineEdit(this);
    dtDateCreate = new QDateEdit(this);
    dtDateCreate->setCalendarPopup(true);
    dtDateCreate->setDisplayFormat(QStringLiteral("dd-MMM-yyyy"));
    auto *head = new QGridLayout;
    head->setHorizontalSpacing(8);
    head->addWidget(new QLabel(QStringLiteral("Document Name"), this), 0, 0);
    head->addWidget(txtDocumentName, 0, 1);
    head->addWidget(new QLabel(formCaption("DateCreate"), this), 0, 2);
    head->addWidget(dtDateCreate, 0, 3);
    head->setColumnStretch(1, 1);
    headLayout()->addLayout(head);

    // Pages come in the order of these calls: General, Notes, the pages buildGrids adds, then
    // History.
    addPage(buildGeneralTab(), QStringLiteral("General"), "general");
    txtNotes = new QPlainTextEdit(this);
    addPage(txtNotes, QStringLiteral("Notes"), "notes");
    buildGrids();
    txtHistory = new QPlainTextEdit(this);
    addPage(txtHistory, QStringLiteral("History"), "history");

    cmdEmail = new QPushButton(QStringLiteral("Send email"), this);
    // Inserted at position 0, so the button comes first in the frame's button row.
    buttonRow()->insertWidget(0, cmdEmail);
    connect(cmdEmail, &QPushButton::clicked, this, &DocumentEditor::sendEmail);
    resize(860, 560);
    // Run last, since it connects controls made by buildGeneralTab and the lines above.
    wireChanges();
}

DocumentEditor::~DocumentEditor() = default;

QWidget *DocumentEditor::buildGeneralTab()
{
    auto *page = new QWidget(this);
    // Each chooser button belongs to the General page it sits on.
    const auto chooser = [page] { return EditorSupport::chooserButton(page); };
    txtSubject = new QLineEdit(page);
    cmbCategory = new QComboBox(page);
    cmbType = new QComboBox(page);
    dtDateRec = new OptionalDateEdit(page);
    dtDateRepl = new OptionalDateEdit(page);
    cmbStatusRepl = new QComboBox(page);
    cmbPriority = new QComboBox(page);
    cmbStatus = new QComboBox(page);
    txtPersonFrom = new QLineEdit(page);
    txtCompanyFrom = new QLineEdit(page);
    txtPersonTo = new QLineEdit(page);
    txtCompanyTo = new QLineEdit(page);
    cmdPersonFrom = chooser();
    cmdCompanyFrom = chooser();
    cmdPersonTo = chooser();
    cmdCompanyTo = chooser();
    txtProject = new QLineEdit(page);
    cmdProject = chooser();
    txtTask = new QLineEdit(page);
    cmdTask = chooser();
    txtParentDocument = new QLineEdit(page);
    cmdDocument = chooser();
    txtEmailFrom = new QLineEdit(page);
    txtEmailTo = new QLineEdit(page);
    txtEmailReplyTo = new QLineEdit(page);

    auto *grid = new QGridLayout(page);
    grid->setContentsMargins(12, 12, 12, 12);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    auto label = [page](const QString &text) { return new QLabel(text, page); };
    grid->addWidget(label(tr("Subject:")), 0, 0);
    // The subject spans columns 1 to 4; column 2 is kept as a 16-pixel gap between the left and
    // right label columns.
    grid->addWidget(txtSubject, 0, 1, 1, 4);
    grid->addWidget(label(formCaption("FromPerson")), 1, 0);
    grid->addWidget(boxWithChooser(page, txtPersonFrom, cmdPersonFrom), 1, 1);
    grid->addWidget(label(formCaption("ToPerson")), 1, 3);
    grid->addWidget(boxWithChooser(page, txtPersonTo, cmdPersonTo), 1, 4);
    grid->addWidget(label(formCaption("FromCompany")), 2, 0);
    grid->addWidget(boxWithChooser(page, txtCompanyFrom, cmdCompanyFrom), 2, 1);
    grid->addWidget(label(formCaption("ToCompany")), 2, 3);
    grid->addWidget(boxWithChooser(page, txtCompanyTo, cmdCompanyTo), 2, 4);
    grid->addWidget(label(tr("Project:")), 3, 0);
    grid->addWidget(boxWithChooser(page, txtProject, cmdProject), 3, 1);
    grid->addWidget(label(tr("Task:")), 3, 3);
    grid->addWidget(boxWithChooser(page, txtTask, cmdTask), 3, 4);
    grid->addWidget(label(QStringLiteral("Parent document")), 4, 0);
    grid->addWidget(boxWithChooser(page, txtParentDocument, cmdDocument), 4, 1, 1, 4);
    grid->addWidget(label(formCaption("Category")), 5, 0);
    grid->addWidget(cmbCategory, 5, 1);
    grid->addWidget(label(formCaption("Type")), 5, 3);
    grid->addWidget(cmbType, 5, 4);
    grid->addWidget(label(formCaption("DateRecord")), 6, 0);
    grid->addWidget(dtDateRec, 6, 1);
    grid->addWidget(label(formCaption("Status")), 6, 3);
    grid->addWidget(cmbStatus, 6, 4);
    grid->addWidget(label(formCaption("DateReply")), 7, 0);
    grid->addWidget(dtDateRepl, 7, 1);
    grid->addWidget(label(QStringLiteral("Reply status")), 7, 3);
    grid->addWidget(cmbStatusRepl, 7, 4);
    grid->addWidget(label(formCaption("Priority")), 8, 0);
    grid->addWidget(cmbPriority, 8, 1);

    auto *mail = new QGroupBox(QStringLiteral("For  email"), page);
    auto *m = new QGridLayout(mail);
    m->addWidget(new QLabel(QStringLiteral("From:"), mail), 0, 0);
    m->addWidget(txtEmailFrom, 0, 1);
    m->addWidget(new QLabel(QStringLiteral("To:"), mail), 0, 2);
    m->addWidget(txtEmailTo, 0, 3);
    m->addWidget(new QLabel(QStringLiteral("Reply-To:"), mail), 1, 0);
    m->addWidget(txtEmailReplyTo, 1, 1);
    m->setColumnStretch(1, 1);
    m->setColumnStretch(3, 1);
    // The e-mail group spans all five columns below the fields.
    grid->addWidget(mail, 9, 0, 1, 5);
    grid->setColumnStretch(1, 1);
    grid->setColumnMinimumWidth(2, 16);
    grid->setColumnStretch(4, 1);
    // Row 10 takes the spare height, so the fields stay at the top of the page.
    grid->setRowStretch(10, 1);
    return page;
}

void DocumentEditor::wireChanges()
{
    // textEdited, not textChanged: text set by code, when loading or from a chooser, does not mark
    // the record changed.
    for (QLineEdit *e :
         {txtDocumentName, txtSubject, txtEmailFrom, txtEmailTo, txtEmailReplyTo, txtPersonFrom,
          txtCompanyFrom, txtPersonTo, txtCompanyTo, txtProject, txtTask, txtParentDocument})
        connect(e, &QLineEdit::textEdited, this, &DocumentEditor::changed);
    // The title follows every change of the name, from code or typing alike.
    connect(txtDocumentName, &QLineEdit::textChanged, this, &DocumentEditor::updateTitle);
    for (QPlainTextEdit *t : {txtNotes, txtHistory})
        connect(t, &QPlainTextEdit::textChanged, this, &DocumentEditor::changed);
    // activated comes only from a user's choice, so items selected by code during the load do not
    // count as changes.
    for (QComboBox *c : {cmbCategory, cmbType, cmbStatusRepl, cmbPriority, cmbStatus})
        connect(c, &QComboBox::activated, this, &DocumentEditor::changed);
    // dateChanged comes for dates set by code as well as for the user's changes.
    connect(dtDateCreate, &QDateEdit::dateChanged, this, &DocumentEditor::changed);
    for (OptionalDateEdit *d : {dtDateRec, dtDateRepl})
        connect(d, &QDateEdit::dateChanged, this, &DocumentEditor::changed);
    // A box emptied by hand lets go of its record.
    for (QLineEdit *e : {txtPersonFrom, txtCompanyFrom, txtPersonTo, txtCompanyTo, txtProject,
                         txtTask, txtParentDocument})
        connect(e, &QLineEdit::editingFinished, this, [e] {
            // Tag 0 means no record, so an emptied box clears the link that setFields writes.
            if (e->text().trimmed().isEmpty()) setTag(e, 0);
        });
    // Return in the From person box opens the same chooser as its button.
    connect(txtPersonFrom, &QLineEdit::returnPressed, this, [this] { pickPerson(true); });
    connect(cmdPersonFrom, &QPushButton::clicked, this, [this] { pickPerson(true); });
    connect(cmdPersonTo, &QPushButton::clicked, this, [this] { pickPerson(false); });
    connect(cmdCompanyFrom, &QPushButton::clicked, this, [this] { pickCompany(true); });
    connect(cmdCompanyTo, &QPushButton::clicked, this, [this] { pickCompany(false); });
    connect(cmdProject, &QPushButton::clicked, this, &DocumentEditor::pickProject);
    connect(cmdTask, &QPushButton::clicked, this, &DocumentEditor::pickTask);
    connect(cmdDocument, &QPushButton::clicked, this, &DocumentEditor::pickParent);
}

QString DocumentEditor::title() const
{
    return txtDocumentName->text() + QStringLiteral(" - Document");
}

bool DocumentEditor::loadRecord()
{
    const QString caption = tr("Document");
    // Defaults handed to readRecord: the sender company and person passed to open, Status 1, and
    // today at midnight as the creation date.
    QVector<QPair<QString, QVariant>> defaults = {
        {QStringLiteral("CompanyFrom"), qlonglong(pbCompanyFrom)},
        {QStringLiteral("PersonFrom"), qlonglong(pbPersonFrom)},
        {QStringLiteral("Status"), 1},
        {QStringLiteral("DateCreate"), QDateTime(QDate::currentDate(), QTime(0, 0))}};
    // Project and task are added only when open gave a key above 0.
    if (pbProject > 0) defaults.append({QStringLiteral("ProjectKey"), qlonglong(pbProject)});
    if (pbTask > 0) defaults.append({QStringLiteral("TaskKey"), qlonglong(pbTask)});
    if (!readRecord(defaults)) return false;
    const Recordset &r = m_record;
    const auto text = [&r](const char *field) {
        return NullToEmpty(r.value(QLatin1String(field)));
    };
    txtDocumentName->setText(text("DocumentName"));
    txtSubject->setText(text("subject"));
    txtNotes->setPlainText(text("Notes"));
    // History is kept in the Attachments column.
    txtHistory->setPlainText(text("Attachments"));
    dtDateCreate->setDate(ToDateOrToday(r.value(QStringLiteral("DateCreate"))).date());
    // A date nobody entered (not received, not replied yet) stays empty.
    dtDateRec->setValue(storedDate(r.value(QStringLiteral("DateRec"))));
    dtDateRepl->setValue(storedDate(r.value(QStringLiteral("DateRepl"))));
    txtEmailFrom->setText(text("EmailFrom"));
    txtEmailTo->setText(text("EmailTo"));
    txtEmailReplyTo->setText(text("EmailReplyTo"));
    // TypeMatOp and TypeMonOp have no control here; they are kept so that setFields writes them
    // back as loaded.
    m_typeMatOp = int(ToLong(r.value(QStringLiteral("TypeMatOp"))));
    m_typeMonOp = int(ToLong(r.value(QStringLiteral("TypeMonOp"))));
    // Keys go into the boxes' tags first; showLinkedNames then fills in the text from those tags.
    setTag(txtCompanyFrom, ToLong(r.value(QStringLiteral("CompanyFrom"))));
    setTag(txtCompanyTo, ToLong(r.value(QStringLiteral("CompanyTo"))));
    setTag(txtPersonFrom, ToLong(r.value(QStringLiteral("PersonFrom"))));
    setTag(txtPersonTo, ToLong(r.value(QStringLiteral("PersonTo"))));
    setTag(txtProject, ToLong(r.value(QStringLiteral("ProjectKey"))));
    setTag(txtTask, ToLong(r.value(QStringLiteral("TaskKey"))));
    setTag(txtParentDocument, ToLong(r.value(QStringLiteral("ParentD"))));
    showLinkedNames();

    if (!showClasses(cmbCategory, cmbType, QStringLiteral("Document"))) return false;
    // A failed fill of any of the three lists ends the load with one message.
    if (!FillStatus(cmbStatus) || !FillPriority(cmbPriority) || !FillReplyStatus(cmbStatusRepl)) {
        EditorSupport::showError(tr("The status and priority lists cannot be read."), caption);
        return false;
    }
    // Items are selected only after the lists are filled, so the stored keys can be found.
    SelectComboKey(cmbStatus, r.value(QStringLiteral("Status")));
    SelectComboKey(cmbStatusRepl, r.value(QStringLiteral("Replied")));
    SelectComboKey(cmbPriority, r.value(QStringLiteral("Priority")));
    // The button shows only when a sender has been assigned.
    cmdEmail->setVisible(bool(emailSender()));
    txtDocumentName->setFocus();
    return true;
}

void DocumentEditor::showLinkedNames()
{
    const auto show = [this](QLineEdit *box, const Result<QString> &name) {
        // A failed lookup reports its error and leaves the box empty, but its tag keeps the key.
        if (!name) showError(name.error());
        box->setText(name ? *name : QString());
    };
    show(txtCompanyFrom, EditorRecord::companyName(tagOf(txtCompanyFrom)));
    show(txtCompanyTo, EditorRecord::companyName(tagOf(txtCompanyTo)));
    show(txtPersonFrom, EditorRecord::personName(tagOf(txtPersonFrom), true));
    show(txtPersonTo, EditorRecord::personName(tagOf(txtPersonTo), true));
    show(txtProject, EditorRecord::projectName(tagOf(txtProject)));
    show(txtTask, EditorRecord::taskName(tagOf(txtTask), false));
    show(txtParentDocument, EditorRecord::documentTitle(tagOf(txtParentDocument)));
}

void DocumentEditor::lockControls()
{
    // Locking disables the chooser and e-mail buttons and makes both text areas read-only.
    for (QPushButton *b : {cmdPersonFrom, cmdCompanyFrom, cmdPersonTo, cmdCompanyTo, cmdProject,
                           cmdTask, cmdDocument, cmdEmail})
        b->setEnabled(false);
    for (QPlainTextEdit *t : {txtNotes, txtHistory})
        t->setReadOnly(true);
    for (QComboBox *c : {Combo1, Combo2})
        c->setEnabled(false);
}

// --- choosers

void DocumentEditor::pickPerson(bool from)
{
    // From and To share one path; the flag picks both the box and the button.
    pickInto(from ? txtPersonFrom : txtPersonTo, QStringLiteral("Person"),
             from ? cmdPersonFrom : cmdPersonTo,
             [](long key) { return EditorRecord::personName(key, false); });
}

void DocumentEditor::pickCompany(bool from)
{
    pickInto(from ? txtCompanyFrom : txtCompanyTo, QStringLiteral("Company"),
             from ? cmdCompanyFrom : cmdCompanyTo, EditorRecord::companyName);
}

void DocumentEditor::pickProject()
{
    // While a task is set, the project stays as that task gave it; emptying the task box by hand
    // clears its tag and allows a choice.
    if (tagOf(txtTask) > 0) return; // the task decides the project
    pickInto(txtProject, QStringLiteral("Project"), cmdProject, EditorRecord::projectName);
}

void DocumentEditor::pickTask()
{
    const long key =
        Navigator::current().pickRecord(QStringLiteral("Task"), tagOf(txtTask), cmdTask);
    // A key of 0 or below means nothing was chosen, and the boxes stay as they were.
    if (key <= 0) return;
    Recordset rs;
    if (Status st = OpenRecordset(
            rs, QStringLiteral("select ProjectName,TskName,Project from TaskList where PKey=") +
                    num(key));
        !st) {
        showError(st.error());
        return;
    }
    // A task deleted since it was listed leaves the boxes unchanged.
    if (rs.eof()) return;
    // Columns as selected: 0 the project name, 1 the task name, 2 the project key.
    txtTask->setText(NullToEmpty(rs.value(1)));
    setTag(txtTask, key);
    const long project = ToLong(rs.value(2));
    setTag(txtProject, project);
    const QString full = project > 0 ? GetProjectFullName(project) : QString();
    // The project's full name comes first; when it is blank, or the task has no project,
    // TaskList's ProjectName is shown.
    txtProject->setText(full.trimmed().isEmpty() ? NullToEmpty(rs.value(0)) : full);
    // Called by hand, because text set by code does not emit textEdited.
    changed();
}

void DocumentEditor::pickParent()
{
    // The lookup returns an empty name for the document's own key.
    pickInto(txtParentDocument, QStringLiteral("Document"), cmdDocument, [this](long key) {
        // A document is not its own parent.
        return key == m_key ? Result<QString>(QString()) : EditorRecord::documentTitle(key);
    });
}

// --- files

void DocumentEditor::openFile(int row)
{
    // Column 1 of the row holds the file as stored; storedPath turns it into a path, and an empty
    // result means there is nothing to open.
    const QString path = DocumentFiles::storedPath(EditGrid1->TextMatrix(row, 1));
    if (path.isEmpty()) return;
    // A path that is not an existing file only gets a warning.
    if (!QFileInfo(path).isFile()) {
        Session::current().prompter().message(
            tr("The file %1 is missing: it was moved or deleted.").arg(path), windowTitle(),
            Prompter::Icon::Warning);
        return;
    }
    // Only paths that mayRunCode flags need the user's yes before they are opened.
    if (DocumentFiles::mayRunCode(path) &&
        !AskYesNo(tr("%1 is a program or a script: opening it may run it. Open it anyway?")
                      .arg(DocumentFiles::displayName(path))))
        return;
    // Handed to fileOpener as a file URL on the absolute path; false means no program took the
    // file.
    if (!fileOpener()(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath())))
        showError(tr("No program on this desktop opens %1.").arg(path));
}

QStringList DocumentEditor::attachmentFiles() const
{
    QStringList paths;
    // With more than three columns, the paths come from rows 1 onwards of the grid; otherwise, for
    // a stored document, they are read from DocumentFiles, and a failed read gives none.
    if (EditGrid1->Cols() > 3) {
        for (int r = 1; r < EditGrid1->Rows(); ++r)
            paths << DocumentFiles::storedPath(EditGrid1->TextMatrix(r, 1));
    } else if (m_key > 0) {
        Recordset rs;
        if (OpenRecordset(rs, QStringLiteral("select FileLocation from DocumentFiles where "
                                             "DocumentKey=") +
                                  num(m_key)))
            for (rs.moveFirst(); !rs.eof(); rs.moveNext())
                paths << DocumentFiles::storedPath(NullToEmpty(rs.value(0)));
    }
    return DocumentFiles::existingFiles(paths);
}

void DocumentEditor::sendEmail()
{
    // Nothing happens without a sender, even if the button was pressed.
    if (!emailSender()) return;
    const QString logged = emailSender()(this);
    // An empty result means nothing was sent, so History is not touched.
    if (logged.isEmpty()) return;
    QString history = txtHistory->toPlainText();
    // A newline separates the old history from the logged text, unless the history is empty or
    // already ends with one.
    if (!history.isEmpty() && !history.endsWith(u'\n')) history += u'\n';
    txtHistory->setPlainText(history + logged);
    changed();
}

// --- saving

bool DocumentEditor::checkFields()
{
    const QString name = txtDocumentName->text().trimmed();
    if (name.isEmpty()) {
        refuse(QStringLiteral("Document Name is empty!"), txtDocumentName);
        return false;
    }
    // Only a document being created must have a name of its own; stored ones keep theirs
    // (the e-mail import names documents after their subjects).
    if (m_key <= 0 || savedEarly()) {
        Recordset rs;
        if (Status st =
                OpenRecordset(rs, QStringLiteral("select PKey from Document where "
                                                 "DocumentName='") +
                                      QuoteSql(name) + QStringLiteral("' and PKey<>") + num(m_key));
            !st) {
            showError(st.error());
            return false;
        }
        if (!rs.eof()) {
            refuse(QStringLiteral("You have this Documant Name already. Use another name"),
                   txtDocumentName);
            return false;
        }
    }
    return true;
}

void DocumentEditor::setFields(Recordset &rs) const
{
    rs.setValue(QStringLiteral("DocumentName"), txtDocumentName->text());
    rs.setValue(QStringLiteral("subject"), txtSubject->text());
    rs.setValue(QStringLiteral("CompanyFrom"), qlonglong(tagOf(txtCompanyFrom)));
    rs.setValue(QStringLiteral("CompanyTo"), qlonglong(tagOf(txtCompanyTo)));
    rs.setValue(QStringLiteral("PersonFrom"), qlonglong(tagOf(txtPersonFrom)));
    rs.setValue(QStringLiteral("PersonTo"), qlonglong(tagOf(txtPersonTo)));
    // The picker shows the day only: a stored time of that day stays.
    const QVariant created = m_record.value(QStringLiteral("DateCreate"));
    // Example: a document stored at 14:30 on some day keeps 14:30 while the picker stays on that
    // day, and moving it to the next day stores midnight.
    const QDateTime stored = isNull(created) ? QDateTime() : created.toDateTime();
    rs.setValue(QStringLiteral("DateCreate"),
                QDateTime(dtDateCreate->date(),
                          stored.isValid() && stored.date() == dtDateCreate->date() ? stored.time()
                                                                                    : QTime(0, 0)));
    // An empty date edit stores Null through dateValue.
    rs.setValue(QStringLiteral("DateRec"), dateValue(dtDateRec->value()));
    rs.setValue(QStringLiteral("DateRepl"), dateValue(dtDateRepl->value()));
    rs.setValue(QStringLiteral("cType"), qlonglong(ComboKey(cmbType)));
    rs.setValue(QStringLiteral("Categories"), qlonglong(ComboKey(cmbCategory)));
    rs.setValue(QStringLiteral("ProjectKey"), qlonglong(tagOf(txtProject)));
    rs.setValue(QStringLiteral("ParentD"), qlonglong(tagOf(txtParentDocument)));
    rs.setValue(QStringLiteral("TaskKey"), qlonglong(tagOf(txtTask)));
    rs.setValue(QStringLiteral("Notes"), txtNotes->toPlainText());
    rs.setValue(QStringLiteral("Attachments"), txtHistory->toPlainText());
    rs.setValue(QStringLiteral("EmailFrom"), txtEmailFrom->text());
    rs.setValue(QStringLiteral("EmailTo"), txtEmailTo->text());
    rs.setValue(QStringLiteral("EmailReplyTo"), txtEmailReplyTo->text());
    rs.setValue(QStringLiteral("Status"), qlonglong(ComboKey(cmbStatus)));
    rs.setValue(QStringLiteral("Replied"), qlonglong(ComboKey(cmbStatusRepl)));
    rs.setValue(QStringLiteral("Priority"), qlonglong(ComboKey(cmbPriority)));
    // Written back unchanged, as loadRecord read them.
    rs.setValue(QStringLiteral("TypeMatOp"), qlonglong(m_typeMatOp));
    rs.setValue(QStringLiteral("TypeMonOp"), qlonglong(m_typeMonOp));
}

Result<long> DocumentEditor::saveEarly()
{
    Recordset rs = m_record;
    setFields(rs);
    // Key 0 and the early flag: the row is stored as new and marked, and unlike writeRecord no
    // details are written.
    return EditorRecord::save(rs, QStringLiteral("Document"), 0, true);
}

Status DocumentEditor::giveUpEarlySave()
{
    // Saved only for its tabs and then given up: it goes unless something names it meanwhile.
    auto gone = EditorRecord::discardEarly(QStringLiteral("Document"), m_key);
    if (!gone) return Status::failure(gone.error());
    // When something names the row it stays and the frame's own give-up runs; only a discarded row
    // resets m_key to 0, so the editor treats the record as new again.
    if (!*gone) return EditorFrame::giveUpEarlySave();
    m_key = 0;
    return {};
}

Result<long> DocumentEditor::writeRecord()
{
    Recordset rs = m_record;
    setFields(rs);
    auto key = EditorRecord::save(rs, QStringLiteral("Document"), m_key, false);
    if (!key) return key;
    // Details are written only after the row's key is known, so a new document's grid rows can
    // point to it.
    if (Status st = writeDetails(*key); !st) return Result<long>::failure(st.error());
    return key;
}

void DocumentEditor::recordWritten()
{
    // After a successful write, the chosen category and type are kept in pbCategory and pbType,
    // and the grid change flags are cleared.
    pbCategory = ComboKey(cmbCategory);
    pbType = ComboKey(cmbType);
    m_filesChanged = m_assignChanged = m_materialChanged = m_moneyChanged = false;
}

long DocumentEditor::open(const EditorRequest &request, const std::function<void(QDialog *)> &host)
{
    // The factory copies the request's project, task and sender keys into the pb fields, which
    // loadRecord uses as the new row's defaults.
    return EditorFrame::open(
        QStringLiteral("DocumentEdit"), request,
        [&request](QWidget *parent) {
            auto *editor = new DocumentEditor(parent);
            editor->pbProject = request.project;
            editor->pbTask = request.task;
            editor->pbPersonFrom = request.personFrom;
            editor->pbCompanyFrom = request.companyFrom;
            return editor;
        },
        host);
}

// --- printing

RecordValues DocumentEditor::printValues() const
{
    RecordValues v;
    v.title = txtDocumentName->text();
    v.subtitle = txtSubject->text();
    v.values[QStringLiteral("DateCreate")] = reportDate(dtDateCreate->date());
    // An empty date is printed from an invalid QDate.
    v.values[QStringLiteral("DateRecord")] = reportDate(dtDateRec->value().value_or(QDate()));
    v.values[QStringLiteral("DateReply")] = reportDate(dtDateRepl->value().value_or(QDate()));
    v.values[QStringLiteral("Status")] = comboCaption(cmbStatus->currentText());
    v.values[QStringLiteral("Type")] = comboCaption(cmbType->currentText());
    v.values[QStringLiteral("Category")] = comboCaption(cmbCategory->currentText());
    v.values[QStringLiteral("Priority")] = comboCaption(cmbPriority->currentText());
    v.values[QStringLiteral("FromPerson")] = txtPersonFrom->text();
    v.values[QStringLiteral("FromCompany")] = txtCompanyFrom->text();
    v.values[QStringLiteral("ToPerson")] = txtPersonTo->text();
    v.values[QStringLiteral("ToCompany")] = txtCompanyTo->text();
    v.closingText = txtNotes->toPlainText();
    return v;
}

QVector<EditorFrame::GridPrint> DocumentEditor::gridPrints() const
{
    const QString name = txtDocumentName->text();
    // The orders print under the document's date and its parties, one a line.
    QString parties =
        QStringLiteral("                             Date     ") + reportDate(dtDateCreate->date());
    const std::pair<const char *, const QLineEdit *> lines[] = {{" From - ", txtCompanyFrom},
                                                                {" From person - ", txtPersonFrom},
                                                                {" To - ", txtCompanyTo},
                                                                {" To person - ", txtPersonTo}};
    // Only parties with a name get a line, each on its own line under the date.
    for (const auto &[prefix, box] : lines)
        if (!box->text().trimmed().isEmpty())
            parties += QLatin1Char('\n') + QLatin1String(prefix) + box->text();
    // The third and fourth grids print under the document's name with the parties as extra text;
    // "4,5" is passed only for the third.
    return {{EditGrid1, QStringLiteral("Files for document ") + name},
            {EditGrid2, QStringLiteral("Persons assign to document ") + name},
            {EditGrid3, name, QStringLiteral("4,5"), parties},
            {EditGrid4, name, QString(), parties},
            {EditGrid5, QStringLiteral("Child documents of the ") + name}};
}

} // namespace velmora
