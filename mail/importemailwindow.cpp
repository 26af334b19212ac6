/*
 * Builds the email import dialog and runs imports from four sources: a mail-store folder, a folder
 * of msg or eml files, a POP3 server and an IMAP server. loadSettings fills the widgets from the
 * stored settings. OK saves them back through collectSettings, and currentRules turns the widgets
 * into the ImportRules that runImport applies, one message at a time, through an EmailImporter
 * while m_tally counts the outcomes. File sources import at once. Server sources first fill the
 * FramePOP3 list from a receiver thread, and receiveChecked then imports the checked rows. POP3
 * and IMAP share one set of host fields, and the account not on screen waits in m_hiddenFields.
 */
#include "mail/importemailwindow.h"

#include "core/conversions.h"
#include "core/dataaccess.h"
#include "core/programfolder.h"
#include "core/recordset.h"
#include "core/session.h"
#include "mail/imapreceiver.h"
#include "mail/mailfoldercombo.h"
#include "mail/mailrecords.h"
#include "mail/ordertab.h"
#include "mail/pop3receiver.h"
#include "shell/combos.h"
#include "shell/help.h"
#include "shell/navigator.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace velmora {

namespace {

// One help topic used in two places: setHelpContext for the window and showHelp for the Help
// button.
constexpr int kHelpContext = 7100;
const QString kTitle = QStringLiteral("Import Emails from msg files to documents");

// Each item stores its choice's key as a qlonglong, so the key and not the shown text identifies
// the choice. The combo starts unselected, so only selectPosition picks an item, and an empty list
// leaves the combo empty.
void fillChoices(QComboBox *combo, const QVector<ListChoice> &choices)
{
    combo->clear();
    for (const ListChoice &c : choices)
        combo->addItem(c.text, qlonglong(c.key));
    combo->setCurrentIndex(-1);
}

// A stored position outside the list leaves it unselected.
void selectPosition(QComboBox *combo, int position)
{
    // With 3 items, a position of 3 or of -1 both give -1, which clears the selection instead of
    // clamping to the last item.
    combo->setCurrentIndex(position >= 0 && position < combo->count() ? position : -1);
}

// The object name is the only thing that tells the browse buttons apart. The caller connects the
// click.
QPushButton *browseButton(const QString &name)
{
    auto *b = new QPushButton(QStringLiteral("..."));
    b->setObjectName(name);
    b->setFixedWidth(32);
    return b;
}

// The mail-store list window "frmListEmail": the folder's messages with check boxes.
QVector<int> chooseMessages(QWidget *parent, const QString &caption,
                            const QVector<MailMessage> &messages)
{
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("frmListEmail"));
    dialog.setWindowTitle(caption);
    auto *list = new QTreeWidget;
    list->setHeaderLabels(
        {QStringLiteral("From"), QStringLiteral("Subject"), QStringLiteral("Date")});
    list->setRootIsDecorated(false);
    for (const MailMessage &m : messages) {
        // Rows are added in the order of messages, so a row index is also an index into messages.
        // When the date did not parse, the message's own date text is shown instead.
        auto *item = new QTreeWidgetItem(
            list,
            {m.from, m.subject,
             m.date.isValid() ? m.date.toString(QStringLiteral("dd.MM.yyyy hh:mm")) : m.dateText});
        item->setCheckState(0, Qt::Unchecked);
    }
    list->header()->resizeSection(0, 220);
    list->header()->resizeSection(1, 260);
    auto *selectAll = new QPushButton(QStringLiteral("Select all"));
    selectAll->setObjectName(QStringLiteral("cmdSelectAll"));
    auto *import = new QPushButton(QStringLiteral("Import"));
    import->setObjectName(QStringLiteral("cmdImport"));
    auto *cancel = new QPushButton(QStringLiteral("Cancel"));
    import->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(selectAll);
    buttons->addStretch();
    buttons->addWidget(import);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(list);
    layout->addLayout(buttons);
    QObject::connect(selectAll, &QPushButton::clicked, &dialog, [list] {
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            list->topLevelItem(i)->setCheckState(0, Qt::Checked);
    });
    QObject::connect(import, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    dialog.resize(700, 420);
    // Holds the indexes of the checked rows. It stays empty both on Cancel and when nothing was
    // checked, and the caller treats the two cases alike.
    QVector<int> chosen;
    if (dialog.exec() != QDialog::Accepted) return chosen;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        if (list->topLevelItem(i)->checkState(0) == Qt::Checked) chosen.append(i);
    }
    return chosen;
}

} // namespace

ImportEmailWindow::ImportEmailWindow(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmImportEmail"));
    setWindowTitle(kTitle);
    setHelpContext(this, kHelpContext);
    // Both receivers are children of the window and are deleted with it. ImapReceiver's destructor
    // cancels its job and joins its thread.
    m_receiver = new Pop3Receiver(this);
    m_imap = new ImapReceiver(this);

    m_tabs = new QTabWidget;
    auto *general = new QWidget;
    buildGeneralTab(general);
    m_order = new OrderOptionsTab;
    m_tabs->addTab(general, QStringLiteral("Import documents  from  emails "));
    m_tabs->addTab(m_order, QStringLiteral("Parse orders  from emails"));

    ProgressBar1 = new QProgressBar;
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setVisible(false);
    lblImport = new QLabel;
    lblImport->setObjectName(QStringLiteral("lblImport"));
    OKButton = new QPushButton(QStringLiteral("&OK"));
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("&Cancel"));
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    auto *help = new QPushButton(QStringLiteral("&Help"));
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(lblImport, 1);
    bottom->addWidget(OKButton);
    bottom->addWidget(CancelButton);
    bottom->addWidget(help);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addWidget(ProgressBar1);
    layout->addLayout(bottom);

    connect(OKButton, &QPushButton::clicked, this, &ImportEmailWindow::okClicked);
    connect(CancelButton, &QPushButton::clicked, this, &ImportEmailWindow::reject);
    connect(help, &QPushButton::clicked, this, [this] { showHelp(kHelpContext, this); });
    // Shared by both receivers. The maximum is set before the value so the value falls within
    // range. For example, progress(3, 10) shows "Received 3 from 10 messages".
    auto received = [this](int k, int n) {
        ProgressBar1->setMaximum(n);
        ProgressBar1->setValue(k);
        lblImport->setText(
            QStringLiteral("Received %1 from %2 %3")
                .arg(k)
                .arg(n)
                .arg(n == 1 ? QStringLiteral("message") : QStringLiteral("messages")));
    };
    connect(m_receiver, &Pop3Receiver::progress, this, received);
    connect(m_imap, &ImapReceiver::progress, this, received);
    connect(m_receiver, &Pop3Receiver::finished, this, &ImportEmailWindow::pop3Finished);
    connect(m_imap, &ImapReceiver::finished, this, &ImportEmailWindow::imapFinished);
    connect(m_imap, &ImapReceiver::foldersListed, this,
            [this](bool ok, const QString &error, const QStringList &folders) {
                // The finished thread is joined first, so isRunning() is false again before the
                // Folders button is enabled.
                m_imap->wait();
                ProgressBar1->setVisible(false);
                cmdImapFolders->setEnabled(true);
                if (!ok) {
                    lblImport->setText(error);
                    // An error equal to "Cancelled" goes only to the label. Any other error also
                    // gets a message box.
                    if (error != QStringLiteral("Cancelled"))
                        Session::current().prompter().message(error, kTitle,
                                                              Prompter::Icon::Critical);
                    return;
                }
                // Keeps what the user typed. If the server lists that folder, its entry is
                // selected. Otherwise the text is written back, because clear() emptied the
                // editable combo.
                const QString current = cmbImapFolder->currentText();
                cmbImapFolder->clear();
                cmbImapFolder->addItems(folders);
                const int at = cmbImapFolder->findText(current);
                if (at >= 0)
                    cmbImapFolder->setCurrentIndex(at);
                else
                    cmbImapFolder->setEditText(current);
                // %n with a count picks the singular or plural form through tr.
                lblImport->setText(tr("%n folder(s)", nullptr, int(folders.size())));
            });

    loadSettings();
}

ImportEmailWindow::~ImportEmailWindow() = default;

void ImportEmailWindow::buildGeneralTab(QWidget *tab)
{
    m_optStore = new QRadioButton(QStringLiteral("Import from Mail Client folder:"));
    m_optFolder = new QRadioButton(QStringLiteral("Import from msg or eml  files:"));
    m_optPop3 = new QRadioButton(QStringLiteral("Receive from POP3 server"));
    m_optStore->setObjectName(QStringLiteral("Option1_0"));
    m_optFolder->setObjectName(QStringLiteral("Option1_1"));
    m_optPop3->setObjectName(QStringLiteral("Option1_2"));
    m_optImap = new QRadioButton(tr("Receive from IMAP server"));
    m_optImap->setObjectName(QStringLiteral("Option1_3"));
    cmbImapFolder = new QComboBox;
    cmbImapFolder->setObjectName(QStringLiteral("cmbImapFolder"));
    cmbImapFolder->setEditable(true);
    cmdImapFolders = new QPushButton(tr("Folders"));
    cmdImapFolders->setObjectName(QStringLiteral("cmdImapFolders"));
    cmdImapFolders->setToolTip(tr("Ask the server for the folders of the account"));
    cmbOutlookFolder = new QComboBox;
    cmbOutlookFolder->setObjectName(QStringLiteral("cmbOutlookFolder"));
    txtFolder = new QLineEdit;
    txtFolder->setObjectName(QStringLiteral("txtFolder"));
    auto *cmdFolder = browseButton(QStringLiteral("cmdFolder"));
    txtHost = new QLineEdit;
    txtHost->setObjectName(QStringLiteral("txtHost"));
    txtUsername = new QLineEdit;
    txtUsername->setObjectName(QStringLiteral("txtUsername"));
    txtPass = new QLineEdit;
    txtPass->setObjectName(QStringLiteral("txtPass"));
    txtPass->setEchoMode(QLineEdit::Password);
    m_port = new QSpinBox;
    m_port->setObjectName(QStringLiteral("txtPort"));
    // Spans all valid TCP ports, 0 included.
    m_port->setRange(0, 65535);
    // The lowest value, 0, shows as "usual" instead of a number.
    m_port->setSpecialValueText(tr("usual"));
    m_security = new QComboBox;
    m_security->setObjectName(QStringLiteral("cmbSecurity"));
    // Each item carries its mailSecurityKey as data. showFields and shownFields convert through
    // findData and mailSecurityFromKey, so the order of these items does not affect stored
    // settings.
    m_security->addItem(tr("STARTTLS"), mailSecurityKey(MailSecurity::StartTls));
    m_security->addItem(tr("SSL/TLS"), mailSecurityKey(MailSecurity::Tls));
    m_security->addItem(tr("None (plain text)"), mailSecurityKey(MailSecurity::Plain));
    txtCaFile = new QLineEdit;
    txtCaFile->setObjectName(QStringLiteral("txtCaFile"));
    txtCaFile->setPlaceholderText(tr("the system's certificates"));
    auto *cmdCaFile = browseButton(QStringLiteral("cmdCaFile"));

    // Five columns. Row 2 holds the POP3 host and port, and row 3 the IMAP folder. The user,
    // password, security and CA file on rows 4 and 5 serve whichever server is chosen.
    auto *source = new QGridLayout;
    source->addWidget(m_optStore, 0, 0);
    source->addWidget(cmbOutlookFolder, 0, 1, 1, 4);
    source->addWidget(m_optFolder, 1, 0);
    source->addWidget(txtFolder, 1, 1, 1, 3);
    source->addWidget(cmdFolder, 1, 4);
    source->addWidget(m_optPop3, 2, 0);
    source->addWidget(txtHost, 2, 1);
    source->addWidget(new QLabel(tr("Port")), 2, 2);
    source->addWidget(m_port, 2, 3, 1, 2);
    source->addWidget(m_optImap, 3, 0);
    source->addWidget(new QLabel(tr("Folder")), 3, 2);
    source->addWidget(cmbImapFolder, 3, 3);
    source->addWidget(cmdImapFolders, 3, 4);
    source->addWidget(new QLabel(QStringLiteral("Username:")), 4, 0, Qt::AlignRight);
    source->addWidget(txtUsername, 4, 1);
    source->addWidget(new QLabel(tr("Security")), 4, 2);
    source->addWidget(m_security, 4, 3, 1, 2);
    source->addWidget(new QLabel(QStringLiteral("Password:")), 5, 0, Qt::AlignRight);
    source->addWidget(txtPass, 5, 1);
    source->addWidget(new QLabel(tr("CA file")), 5, 2);
    source->addWidget(txtCaFile, 5, 3);
    source->addWidget(cmdCaFile, 5, 4);
    source->setColumnStretch(1, 2);
    source->setColumnStretch(3, 1);

    chkUpdate = new QCheckBox(QStringLiteral("Update existing emails"));
    chkUpdate->setObjectName(QStringLiteral("chkUpdate"));
    txtProject = new QLineEdit;
    txtProject->setReadOnly(true);
    txtTask = new QLineEdit;
    txtTask->setReadOnly(true);
    auto *cmdProject = browseButton(QStringLiteral("cmdProject"));
    auto *cmdTask = browseButton(QStringLiteral("cmdTask"));
    cmbCategory = new QComboBox;
    cmbCategory->setObjectName(QStringLiteral("cmbCategory"));
    cmbType = new QComboBox;
    cmbStatus = new QComboBox;
    cmbPriority = new QComboBox;
    txtDocumentName = new QLineEdit;
    txtDocumentName->setObjectName(QStringLiteral("txtDocumentName"));
    txtSubject = new QLineEdit;
    txtNotes = new QLineEdit;
    cmbName = new QComboBox;
    cmbName->setObjectName(QStringLiteral("cmbName"));
    // The index of each item is what is stored (s.name, s.subject, s.notes), and currentRules adds
    // one to it. Reordering these items changes what saved settings mean.
    cmbName->addItems(
        {QStringLiteral("Subject:"), QStringLiteral("From:"), QStringLiteral("MSG file name:")});
    cmbSubject = new QComboBox;
    cmbSubject->addItems({QStringLiteral("Subject:"), QStringLiteral("From:"),
                          QStringLiteral("First row from body:")});
    cmbNotes = new QComboBox;
    cmbNotes->addItems({QStringLiteral("Body:"), QStringLiteral("From  + Body"),
                        QStringLiteral("From  +Subject + Body")});
    chkParseFrom = new QCheckBox(QStringLiteral("Parse field From and add new Person to Category"));
    chkParseFrom->setObjectName(QStringLiteral("chkParseFrom"));
    cmbCategoryP2 = new QComboBox;
    chkAddCompany = new QCheckBox(QStringLiteral("Add new Company to Category"));
    chkAddCompany->setObjectName(QStringLiteral("chkAddCompany"));
    cmbCategoryC2 = new QComboBox;
    chkAttachFolder = new QCheckBox(QStringLiteral("Save attachment files in the folder"));
    chkAttachFolder->setObjectName(QStringLiteral("chkAttachFolder"));
    txtAttachFolder = new QLineEdit;
    txtAttachFolder->setObjectName(QStringLiteral("txtAttachFolder"));
    cmdAttachFolder = browseButton(QStringLiteral("cmdAttachFolder"));

    // row counts the grid rows as they are filled. Project and Task share rows with Category and
    // Type, while Status and Priority sit alone in the right-hand columns.
    auto *rules = new QGridLayout;
    int row = 0;
    rules->addWidget(chkUpdate, row++, 0, 1, 4);
    rules->addWidget(new QLabel(QStringLiteral("Project")), row, 0);
    rules->addWidget(txtProject, row, 1);
    rules->addWidget(cmdProject, row, 2);
    rules->addWidget(new QLabel(QStringLiteral("Category")), row, 3);
    rules->addWidget(cmbCategory, row++, 4);
    rules->addWidget(new QLabel(QStringLiteral("Task")), row, 0);
    rules->addWidget(txtTask, row, 1);
    rules->addWidget(cmdTask, row, 2);
    rules->addWidget(new QLabel(QStringLiteral("Type")), row, 3);
    rules->addWidget(cmbType, row++, 4);
    rules->addWidget(new QLabel(QStringLiteral("Status")), row, 3);
    rules->addWidget(cmbStatus, row++, 4);
    rules->addWidget(new QLabel(QStringLiteral("Priority")), row, 3);
    rules->addWidget(cmbPriority, row++, 4);
    rules->addWidget(new QLabel(QStringLiteral("Document Name =")), row, 0);
    rules->addWidget(txtDocumentName, row, 1, 1, 2);
    rules->addWidget(cmbName, row++, 3, 1, 2);
    rules->addWidget(new QLabel(QStringLiteral("Document Subject =")), row, 0);
    rules->addWidget(txtSubject, row, 1, 1, 2);
    rules->addWidget(cmbSubject, row++, 3, 1, 2);
    rules->addWidget(new QLabel(QStringLiteral("Document Notes =")), row, 0);
    rules->addWidget(txtNotes, row, 1, 1, 2);
    rules->addWidget(cmbNotes, row++, 3, 1, 2);
    rules->addWidget(chkParseFrom, row, 0, 1, 3);
    rules->addWidget(cmbCategoryP2, row++, 3, 1, 2);
    rules->addWidget(chkAddCompany, row, 0, 1, 3);
    rules->addWidget(cmbCategoryC2, row++, 3, 1, 2);
    // The check box on a row of its own: beside its folder it would widen the labels' column.
    rules->addWidget(chkAttachFolder, row++, 0, 1, 5);
    rules->addWidget(txtAttachFolder, row, 0, 1, 4);
    rules->addWidget(cmdAttachFolder, row++, 4, Qt::AlignLeft);
    rules->setColumnStretch(1, 3);
    rules->setColumnStretch(4, 2);
    rules->setColumnStretch(1, 2);
    rules->setColumnStretch(4, 1);

    // The POP3 message list, shown over the rules while a mailbox is open.
    FramePOP3 = new QGroupBox(tr("Messages on the server"));
    FramePOP3->setObjectName(QStringLiteral("FramePOP3"));
    ListView1 = new QTreeWidget;
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setHeaderLabels(
        {QStringLiteral("From"), QStringLiteral("Subject"), QStringLiteral("Date")});
    ListView1->setRootIsDecorated(false);
    ListView1->header()->resizeSection(0, 200);
    ListView1->header()->resizeSection(1, 240);
    auto *cmdSelectAll = new QPushButton(QStringLiteral("Select all"));
    cmdSelectAll->setObjectName(QStringLiteral("cmdSelectAll"));
    auto *cmdReceive = new QPushButton(QStringLiteral("Receive"));
    cmdReceive->setObjectName(QStringLiteral("cmdReceive"));
    auto *cmdClose = new QPushButton(QStringLiteral("Close"));
    auto *popButtons = new QHBoxLayout;
    popButtons->addWidget(cmdSelectAll);
    popButtons->addStretch();
    popButtons->addWidget(cmdReceive);
    popButtons->addWidget(cmdClose);
    auto *popLayout = new QVBoxLayout(FramePOP3);
    popLayout->addWidget(ListView1);
    popLayout->addLayout(popButtons);
    // Hidden until showMessageList opens a mailbox. The Close button hides it again.
    FramePOP3->setVisible(false);
    // The object name "rules" is how showMessageList finds this box with findChild to hide it.
    auto *rulesBox = new QWidget;
    rulesBox->setObjectName(QStringLiteral("rules"));
    rulesBox->setLayout(rules);

    auto *layout = new QVBoxLayout(tab);
    layout->addLayout(source);
    layout->addWidget(rulesBox);
    layout->addWidget(FramePOP3, 1);

    // sourceChanged reads the buttons' current states and not the signal's argument. Running it
    // for both buttons of a switch therefore ends in the same state, and the second call finds the
    // accounts already swapped.
    for (QRadioButton *b : {m_optStore, m_optFolder, m_optPop3, m_optImap})
        connect(b, &QRadioButton::toggled, this, &ImportEmailWindow::sourceChanged);
    connect(cmdImapFolders, &QPushButton::clicked, this, &ImportEmailWindow::listImapFolders);
    connect(cmdFolder, &QPushButton::clicked, this, &ImportEmailWindow::pickFolder);
    connect(cmdCaFile, &QPushButton::clicked, this, &ImportEmailWindow::pickCaFile);
    connect(cmdProject, &QPushButton::clicked, this, &ImportEmailWindow::pickProject);
    connect(cmdTask, &QPushButton::clicked, this, &ImportEmailWindow::pickTask);
    connect(cmdAttachFolder, &QPushButton::clicked, this, &ImportEmailWindow::pickAttachFolder);
    // The folder field and its browse button follow the check box. loadSettings sets the same
    // state for the stored value.
    connect(chkAttachFolder, &QCheckBox::toggled, this, [this](bool on) {
        txtAttachFolder->setEnabled(on);
        cmdAttachFolder->setEnabled(on);
    });
    // Disabled rows are IMAP messages already imported, so Select all leaves them unchecked.
    connect(cmdSelectAll, &QPushButton::clicked, this, [this] {
        for (int i = 0; i < ListView1->topLevelItemCount(); ++i) {
            QTreeWidgetItem *item = ListView1->topLevelItem(i);
            if (!item->isDisabled()) item->setCheckState(0, Qt::Checked);
        }
    });
    connect(cmdReceive, &QPushButton::clicked, this, &ImportEmailWindow::receiveChecked);
    // cancel() only raises a flag. The receiver's finished signal still arrives later and joins
    // its thread. Showing the rules again and enabling OK returns the window to its import form.
    connect(cmdClose, &QPushButton::clicked, this, [this, rulesBox] {
        m_receiver->cancel();
        m_imap->cancel();
        FramePOP3->setVisible(false);
        rulesBox->setVisible(true);
        OKButton->setEnabled(true);
    });
    connect(FramePOP3, &QGroupBox::toggled, this, [] {});
    // An imported message opens its document.
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) {
        // value() gives 0 for a row outside the vector, and every row stays 0 until receiveChecked
        // stores the key of its document. Only rows that have been imported open an editor.
        const long key = m_pop3Keys.value(ListView1->indexOfTopLevelItem(item));
        if (key > 0) Navigator::current().openEditor(QStringLiteral("Document"), key, false, this);
    });
}

void ImportEmailWindow::loadSettings()
{
    const ImportSettings s = ImportSettings::load(settingsFile());
    QStringList problems;
    // A failed lookup adds its error and does not stop the loading. The window still opens with
    // the lists that did load, and one warning names every failure.
    auto load = [&problems](QVector<ListChoice> &out, const Result<QVector<ListChoice>> &got) {
        if (got.ok())
            out = got.value();
        else
            problems << got.error();
    };
    load(m_documents, classChoices(QStringLiteral("DocumentGroup")));
    load(m_types, classChoices(QStringLiteral("DocumentType")));
    load(m_persons, classChoices(QStringLiteral("PersonGroup")));
    load(m_companies, classChoices(QStringLiteral("CompanyGroup")));
    load(m_materials, classChoices(QStringLiteral("MaterialGroup")));
    // Kept local because only their combos need them. The group lists are members, because
    // currentRules maps the order tab's positions through them.
    QVector<ListChoice> statuses, priorities;
    load(statuses, statusChoices());
    load(priorities, priorityChoices());
    fillChoices(cmbCategory, m_documents);
    fillChoices(cmbType, m_types);
    fillChoices(cmbStatus, statuses);
    fillChoices(cmbPriority, priorities);
    fillChoices(cmbCategoryP2, m_persons);
    fillChoices(cmbCategoryC2, m_companies);
    // The order tab gets the same lists, so its positions index these vectors.
    m_order->load(m_documents, m_companies, m_persons, m_materials);
    if (!problems.isEmpty())
        Session::current().prompter().message(problems.join(u'\n'), kTitle,
                                              Prompter::Icon::Warning);

    txtFolder->setText(s.emailDir);
    txtDocumentName->setText(s.txtName);
    txtSubject->setText(s.txtSubject);
    txtNotes->setText(s.txtNotes);
    selectPosition(cmbName, s.name);
    selectPosition(cmbSubject, s.subject);
    selectPosition(cmbNotes, s.notes);
    chkUpdate->setChecked(s.update);
    m_project = s.project;
    m_task = s.task;
    // Stored keys of 0 or less mean no project or task, and the text fields stay empty. PrFullName
    // is shown when it is set, and ProjectName otherwise.
    if (m_project > 0) {
        Recordset rs;
        if (OpenRecordset(rs, QStringLiteral("select PKey, ProjectName,PrFullName from Project "
                                             "where PKey=%1")
                                  .arg(m_project))
                .ok() &&
            !rs.eof()) {
            const QString full = NullToEmpty(rs.value(QStringLiteral("PrFullName")));
            txtProject->setText(
                full.isEmpty() ? NullToEmpty(rs.value(QStringLiteral("ProjectName"))) : full);
        }
    }
    if (m_task > 0) {
        Recordset rs;
        if (OpenRecordset(
                rs, QStringLiteral("select PKey, TskName from Task where PKey=%1").arg(m_task))
                .ok() &&
            !rs.eof())
            txtTask->setText(NullToEmpty(rs.value(QStringLiteral("TskName"))));
    }
    chkAttachFolder->setChecked(s.saveAttachment);
    txtAttachFolder->setText(s.attachmentFolder);
    txtAttachFolder->setEnabled(s.saveAttachment);
    cmdAttachFolder->setEnabled(s.saveAttachment);
    chkParseFrom->setChecked(s.parseFrom);
    chkAddCompany->setChecked(s.addCompany);
    // The stored POP3 account goes on screen and the IMAP account into m_hiddenFields.
    // m_fieldsAreImap records that, so sourceChanged swaps them the first time IMAP is chosen.
    showFields({s.pop3, s.userName, s.password, s.caFile, s.port, s.security});
    m_hiddenFields = {s.imap,       s.imapUserName, s.imapPassword,
                      s.imapCaFile, s.imapPort,     s.imapSecurity};
    m_fieldsAreImap = false;
    cmbImapFolder->setEditText(s.imapFolder);
    selectPosition(cmbCategory, s.category);
    selectPosition(cmbType, s.type);
    selectPosition(cmbStatus, s.status);
    selectPosition(cmbPriority, s.priority);
    selectPosition(cmbCategoryP2, s.categoryP2);
    selectPosition(cmbCategoryC2, s.categoryC2);
    m_order->setPositions(s.categoryC, s.categoryP, s.categoryM);

    // fillMailFolderCombo's result decides below whether the mail-store source can be offered.
    m_folders = listMailFolders(mailStoreRoot());
    const bool store = fillMailFolderCombo(cmbOutlookFolder, m_folders);
    selectPosition(cmbOutlookFolder, s.olFolder);
    // Without a mail store the first source is simply unavailable.
    m_optStore->setEnabled(store);
    // A stored regim of 0 selects the mail store only when a store was found. Any other value, or
    // no store, selects the file folder. A server source is never restored here.
    cmbOutlookFolder->setEnabled(store);
    (s.regim == 0 && store ? m_optStore : m_optFolder)->setChecked(true);
    sourceChanged();
    m_tabs->setCurrentIndex(0);
}

ImportSettings ImportEmailWindow::collectSettings() const
{
    // Starts from the stored settings, so a field this window does not set keeps its stored value.
    // For example, regim keeps its value while a server is chosen.
    ImportSettings s = ImportSettings::load(settingsFile());
    s.emailDir = txtFolder->text().trimmed();
    s.txtName = txtDocumentName->text();
    s.txtSubject = txtSubject->text();
    s.txtNotes = txtNotes->text();
    s.name = cmbName->currentIndex();
    s.subject = cmbSubject->currentIndex();
    s.notes = cmbNotes->currentIndex();
    s.update = chkUpdate->isChecked();
    s.project = m_project;
    s.task = m_task;
    if (!m_optPop3->isChecked() && !m_optImap->isChecked()) // a server choice is not stored
        s.regim = m_optStore->isChecked() ? 0 : 1;
    s.saveAttachment = chkAttachFolder->isChecked();
    s.attachmentFolder = txtAttachFolder->text().trimmed();
    s.parseFrom = chkParseFrom->isChecked();
    s.addCompany = chkAddCompany->isChecked();
    // The account on screen is read from the widgets and the other one from m_hiddenFields. With
    // IMAP shown, for example, the POP3 host comes from m_hiddenFields.
    const ServerFields pop3 = m_fieldsAreImap ? m_hiddenFields : shownFields();
    const ServerFields imap = m_fieldsAreImap ? shownFields() : m_hiddenFields;
    s.pop3 = pop3.host;
    s.userName = pop3.user;
    s.password = pop3.password;
    s.port = pop3.port;
    s.security = pop3.security;
    s.caFile = pop3.caFile;
    s.imap = imap.host;
    s.imapUserName = imap.user;
    s.imapPassword = imap.password;
    s.imapPort = imap.port;
    s.imapSecurity = imap.security;
    s.imapCaFile = imap.caFile;
    // The folder is stored as typed, even when it was never listed by the server.
    s.imapFolder = cmbImapFolder->currentText().trimmed();
    s.category = cmbCategory->currentIndex();
    s.type = cmbType->currentIndex();
    s.status = cmbStatus->currentIndex();
    s.priority = cmbPriority->currentIndex();
    s.categoryP2 = cmbCategoryP2->currentIndex();
    s.categoryC2 = cmbCategoryC2->currentIndex();
    s.categoryC = m_order->companyPosition();
    s.categoryP = m_order->personPosition();
    s.categoryM = m_order->materialPosition();
    s.olFolder = cmbOutlookFolder->currentIndex();
    return s;
}

ImportRules ImportEmailWindow::currentRules() const
{
    ImportRules r;
    r.update = chkUpdate->isChecked();
    r.projectKey = m_project;
    r.taskKey = m_task;
    // The four combos give the key of the chosen item, not its position.
    r.category = ComboKey(cmbCategory);
    r.type = ComboKey(cmbType);
    r.status = ComboKey(cmbStatus);
    r.priority = ComboKey(cmbPriority);
    r.txtName = txtDocumentName->text();
    r.txtSubject = txtSubject->text();
    r.txtNotes = txtNotes->text();
    // The choices become 1-based numbers, and an unselected combo (-1) counts as the first item.
    // Index -1 or 0 gives 1, and index 2 gives 3.
    r.nameChoice = qMax(0, cmbName->currentIndex()) + 1;
    r.subjectChoice = qMax(0, cmbSubject->currentIndex()) + 1;
    r.notesChoice = qMax(0, cmbNotes->currentIndex()) + 1;
    r.parseFrom = chkParseFrom->isChecked();
    r.personCategory = ComboKey(cmbCategoryP2);
    r.addCompany = chkAddCompany->isChecked();
    r.companyCategory = ComboKey(cmbCategoryC2);
    r.saveAttachments = chkAttachFolder->isChecked();
    r.attachFolder = txtAttachFolder->text().trimmed();
    r.orderAddresses = m_order->addresses();
    // The order tab's positions index the same lists it was loaded with. A position of -1 or past
    // the end maps to key 0.
    auto keyAt = [](const QVector<ListChoice> &list, int i) {
        return i >= 0 && i < list.size() ? list[i].key : 0L;
    };
    r.orderCompanyCategory = keyAt(m_companies, m_order->companyPosition());
    r.orderPersonCategory = keyAt(m_persons, m_order->personPosition());
    r.materialCategory = keyAt(m_materials, m_order->materialPosition());
    return r;
}

ImportEmailWindow::ServerFields ImportEmailWindow::shownFields() const
{
    // Host, user and CA file are trimmed, but the password is kept exactly as typed.
    return {txtHost->text().trimmed(), txtUsername->text().trimmed(),
            txtPass->text(),           txtCaFile->text().trimmed(),
            m_port->value(),           mailSecurityFromKey(m_security->currentData().toString())};
}

void ImportEmailWindow::showFields(const ServerFields &f)
{
    txtHost->setText(f.host);
    txtUsername->setText(f.user);
    txtPass->setText(f.password);
    m_port->setValue(f.port);
    // A key that no item holds gives findData -1, which leaves the security combo unselected.
    m_security->setCurrentIndex(m_security->findData(mailSecurityKey(f.security)));
    txtCaFile->setText(f.caFile);
}

void ImportEmailWindow::sourceChanged()
{
    const bool imap = m_optImap->isChecked();
    const bool server = m_optPop3->isChecked() || imap;
    // Switching between the two servers shows the other account's fields.
    if (server && imap != m_fieldsAreImap) {
        // The on-screen account goes to m_hiddenFields and the hidden one comes back. This happens
        // only when a server is chosen, so a file source keeps whichever account was last shown.
        const ServerFields shown = shownFields();
        showFields(m_hiddenFields);
        m_hiddenFields = shown;
        m_fieldsAreImap = imap;
    }
    // The server fields are editable only for POP3 or IMAP, but their contents stay in place for
    // the other sources.
    for (QWidget *w : {static_cast<QWidget *>(txtHost), static_cast<QWidget *>(txtUsername),
                       static_cast<QWidget *>(txtPass), static_cast<QWidget *>(m_port),
                       static_cast<QWidget *>(m_security), static_cast<QWidget *>(txtCaFile)})
        w->setEnabled(server);
    cmbImapFolder->setEnabled(imap);
    // The Folders button is also disabled while an IMAP job runs. The foldersListed and finished
    // handlers enable it again.
    cmdImapFolders->setEnabled(imap && !m_imap->isRunning());
    txtFolder->setEnabled(m_optFolder->isChecked());
}

void ImportEmailWindow::pickProject()
{
    // A key of 0 or less means nothing was picked, and the current project stays.
    const long key =
        Navigator::current().pickRecord(QStringLiteral("Project"), m_project, txtProject);
    if (key <= 0) return;
    m_project = key;
    Recordset rs;
    if (OpenRecordset(
            rs, QStringLiteral("select PKey, ProjectName,PrFullName from Project where PKey=%1")
                    .arg(key))
            .ok() &&
        !rs.eof()) {
        const QString full = NullToEmpty(rs.value(QStringLiteral("PrFullName")));
        txtProject->setText(full.isEmpty() ? NullToEmpty(rs.value(QStringLiteral("ProjectName")))
                                           : full);
    }
}

void ImportEmailWindow::pickTask()
{
    // The task is taken only when its TaskList row is found. It then replaces the project with the
    // task's own, overwriting a project picked before.
    const long key = Navigator::current().pickRecord(QStringLiteral("Task"), m_task, txtTask);
    if (key <= 0) return;
    Recordset rs;
    if (!OpenRecordset(
             rs, QStringLiteral("select ProjectName,TskName,Project from TaskList where PKey=%1")
                     .arg(key))
             .ok() ||
        rs.eof())
        return;
    m_task = key;
    txtTask->setText(NullToEmpty(rs.value(QStringLiteral("TskName"))));
    m_project = ToLong(rs.value(QStringLiteral("Project")));
    txtProject->setText(NullToEmpty(rs.value(QStringLiteral("ProjectName"))));
}

void ImportEmailWindow::pickFolder()
{
    // A mail file is opened only to point at a folder. txtFolder keeps that file's directory,
    // which importFolder reads.
    const QString file =
        QFileDialog::getOpenFileName(this, QStringLiteral("Open"), txtFolder->text(),
                                     QStringLiteral("Mail Files (*.msg *.eml)"));
    if (!file.isEmpty()) txtFolder->setText(QFileInfo(file).absolutePath());
}

void ImportEmailWindow::pickAttachFolder()
{
    const QString folder =
        QFileDialog::getExistingDirectory(this, QStringLiteral("Folders"), txtAttachFolder->text());
    if (!folder.isEmpty()) txtAttachFolder->setText(folder);
}

void ImportEmailWindow::pickCaFile()
{
    const QString file = QFileDialog::getOpenFileName(
        this, tr("CA file"), txtCaFile->text(), tr("Certificates (*.pem *.crt);;All files (*)"));
    if (!file.isEmpty()) txtCaFile->setText(file);
}

void ImportEmailWindow::okClicked()
{
    // While runImport is working, OK does nothing. Cancel is the only way to act on the run.
    if (m_busy) return;
    Prompter &prompter = Session::current().prompter();
    // The settings are kept even when the import then fails.
    if (Status st = m_order->save(); !st)
        prompter.message(st.error(), kTitle, Prompter::Icon::Warning);
    // Saved before the checks below, so even a refused or failed import keeps what was entered.
    if (Status st = collectSettings().save(settingsFile()); !st)
        prompter.message(st.error(), kTitle, Prompter::Icon::Warning);
    // Each OK starts a new count, so the summary covers this run only.
    m_tally = ImportTally();
    const ImportRules rules = currentRules();
    // Checked before any source is read, so no message is imported without a folder for its
    // attachments.
    if (rules.saveAttachments && rules.attachFolder.isEmpty()) {
        prompter.message(tr("Choose the folder for the attachment files."), kTitle,
                         Prompter::Icon::Warning);
        return;
    }
    // Both server sources only start a receiver and return. The dialog stays open on the message
    // list, and receiveChecked does the import later.
    if (m_optPop3->isChecked()) {
        startPop3();
        return;
    }
    if (m_optImap->isChecked()) {
        startImap();
        return;
    }
    // False means nothing was imported: no folder, a read error or an empty choice. The dialog
    // then stays open without a summary. After a run, the dialog closes unless Cancel was pressed
    // during it.
    if (!(m_optStore->isChecked() ? importStoreFolder(rules) : importFolder(rules))) return;
    showSummary();
    if (!m_cancelRequested) accept();
}

bool ImportEmailWindow::importStoreFolder(const ImportRules &rules)
{
    const MailFolder *folder = comboMailFolder(cmbOutlookFolder, m_folders);
    if (!folder) {
        Session::current().prompter().message(tr("Choose a mail folder."), kTitle,
                                              Prompter::Icon::Warning);
        return false;
    }
    // Problems with single messages are added to m_tally.problems and do not fail the whole read.
    auto messages = storeMessages(folder->path, folder->kind, &m_tally.problems);
    if (!messages) {
        Session::current().prompter().message(messages.error(), kTitle, Prompter::Icon::Critical);
        return false;
    }
    QVector<MailMessage> shown;
    // A message that does not parse still gets a row, from an empty MailMessage, so row i stays
    // message i.
    for (const IncomingMessage &in : messages.value())
        shown.append(readMimeMessage(in.raw).valueOr(MailMessage()));
    const QVector<int> chosen = chooseMessages(this, folder->name, shown);
    // Covers both a cancelled list and one with nothing checked.
    if (chosen.isEmpty()) return false;
    QVector<IncomingMessage> picked;
    // chosen holds indexes into shown, which has the same order and length as messages.
    for (int i : chosen)
        picked.append(messages->at(i));
    runImport(rules, picked);
    return true;
}

bool ImportEmailWindow::importFolder(const ImportRules &rules)
{
    const QString folder = txtFolder->text().trimmed();
    auto messages = folderMessages(folder);
    if (!messages) {
        Session::current().prompter().message(messages.error(), kTitle, Prompter::Icon::Critical);
        return false;
    }
    // An empty folder is not an error. The run imports nothing, and the summary reports the
    // problem.
    if (messages->isEmpty())
        m_tally.problems << tr("The folder %1 holds no .msg or .eml file.").arg(folder);
    runImport(rules, messages.value());
    return true;
}

bool ImportEmailWindow::runImport(const ImportRules &rules,
                                  const QVector<IncomingMessage> &messages, QVector<long> *keys)
{
    EmailImporter importer(rules);
    // The prompt is set only when the order tab asks for product names.
    if (m_order->askProductNames()) {
        // m_prompt, when it is set, is used in place of the input dialog.
        importer.setProductNamePrompt(
            m_prompt ? m_prompt : [this](const QString &name) -> std::optional<QString> {
                bool ok = false;
                const QString answer = QInputDialog::getText(
                    this, kTitle, QStringLiteral("Enter Product Name for Order:") + name,
                    QLineEdit::Normal, QString(), &ok);
                return ok ? answer : QString();
            });
    }
    setBusy(true);
    // With no messages the maximum is 1 and not 0, because a maximum of 0 turns the bar into a
    // busy indicator.
    ProgressBar1->setMaximum(qMax(1, int(messages.size())));
    ProgressBar1->setValue(0);
    for (int i = 0; i < messages.size(); ++i) {
        if (m_cancelRequested) break;
        const IncomingMessage &in = messages[i];
        lblImport->setText(QStringLiteral("%1 -%2").arg(i + 1).arg(incomingName(in)));
        // Only paint and timer events are handled here, so the label shows the message before the
        // import blocks, and no click runs in the middle of a message.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        const auto done = importIncoming(importer, in);
        m_tally.record(in, done);
        // One key for each message tried, 0 for a message that failed. After a cancel, keys is
        // shorter than messages.
        if (keys) keys->append(done ? done->documentKey : 0);
        ProgressBar1->setValue(i + 1);
        // Cancel is read between messages: a message is imported whole or not at all.
        QApplication::processEvents();
    }
    setBusy(false);
    // The navigator is told only when a document was saved. The zero key and empty name stand for
    // the whole Document table.
    if (m_tally.added + m_tally.updated > 0)
        Navigator::current().recordSaved(QStringLiteral("Document"), 0, QString(), 0);
    // False tells the caller that Cancel stopped the run before its end.
    return !m_cancelRequested;
}

void ImportEmailWindow::setBusy(bool busy)
{
    m_busy = busy;
    // A new run clears the cancel flag, so a Cancel pressed earlier cannot stop it.
    if (busy) m_cancelRequested = false;
    // After an import the bar stays visible while a receiver still runs.
    ProgressBar1->setVisible(busy || m_receiver->isRunning() || m_imap->isRunning());
    m_tabs->setEnabled(!busy);
    // OK stays disabled while the message list covers the rules, because the list has its own
    // Receive button.
    OKButton->setEnabled(!busy && !FramePOP3->isVisible());
    if (busy && !isModal()) {
        // Shown without exec(): modal for the import's length, so that no other window's save
        // joins its transactions. Modality takes effect only when the window is shown again.
        const bool shown = isVisible();
        setVisible(false);
        setWindowModality(Qt::ApplicationModal);
        setVisible(shown);
    }
}

void ImportEmailWindow::showSummary()
{
    // The box gets the full text, while the label keeps a short count of added and updated
    // documents.
    QString text = m_tally.counts();
    if (m_cancelRequested) text = tr("Cancelled. ") + text;
    if (!m_tally.pending.isEmpty())
        text +=
            u'\n' + tr("Orders whose product needs a name:") + u'\n' + m_tally.pending.join(u'\n');
    if (!m_tally.problems.isEmpty())
        text += u'\n' + tr("Not imported or imported with a warning:") + u'\n' +
                m_tally.problems.join(u'\n');
    lblImport->setText(
        (m_cancelRequested ? tr("Cancelled. ") : QString()) +
        QStringLiteral("%1 added, %2 updated").arg(m_tally.added).arg(m_tally.updated));
    // The warning icon appears only when some message had a problem.
    Session::current().prompter().message(text, kTitle,
                                          m_tally.problems.isEmpty() ? Prompter::Icon::Information
                                                                     : Prompter::Icon::Warning);
}

void ImportEmailWindow::startPop3()
{
    Pop3Account a;
    a.host = txtHost->text().trimmed();
    a.port = quint16(m_port->value());
    a.security = mailSecurityFromKey(m_security->currentData().toString());
    a.caFile = txtCaFile->text().trimmed();
    a.user = txtUsername->text().trimmed();
    a.password = txtPass->text();
    if (a.host.isEmpty()) {
        Session::current().prompter().message(tr("Enter the POP3 server."), kTitle,
                                              Prompter::Icon::Warning);
        return;
    }
    // The list is cleared before the receiver starts, so no progress or result of this session
    // meets rows from a previous one.
    showMessageList(a.host);
    // Tells receiveChecked to read m_pop3Messages and not m_imapMessages.
    m_listIsImap = false;
    m_receiver->start(a);
}

void ImportEmailWindow::showMessageList(const QString &host)
{
    ListView1->clear();
    // Both servers' messages and the row keys are cleared, so rows never mix with an earlier
    // server's list.
    m_pop3Messages.clear();
    m_pop3Keys.clear();
    m_imapMessages.clear();
    FramePOP3->setVisible(true);
    if (QWidget *rules = findChild<QWidget *>(QStringLiteral("rules"))) rules->setVisible(false);
    OKButton->setEnabled(false);
    ProgressBar1->setVisible(true);
    ProgressBar1->setMaximum(0); // busy until the server says how many
    lblImport->setText(tr("Connecting to %1 ...").arg(host));
}

ImapAccount ImportEmailWindow::imapAccount() const
{
    ImapAccount a;
    a.host = txtHost->text().trimmed();
    a.port = quint16(m_port->value());
    a.security = mailSecurityFromKey(m_security->currentData().toString());
    a.caFile = txtCaFile->text().trimmed();
    a.user = txtUsername->text().trimmed();
    a.password = txtPass->text();
    const QString folder = cmbImapFolder->currentText().trimmed();
    // An empty folder leaves a.folder at the default that ImapAccount gives it.
    if (!folder.isEmpty()) a.folder = folder;
    return a;
}

void ImportEmailWindow::listImapFolders()
{
    const ImapAccount a = imapAccount();
    // Both an empty host and a running job refuse the request, but only the empty host gets a
    // message. A second click while a job runs is ignored.
    if (a.host.isEmpty() || m_imap->isRunning()) {
        if (a.host.isEmpty())
            Session::current().prompter().message(tr("Enter the IMAP server."), kTitle,
                                                  Prompter::Icon::Warning);
        return;
    }
    cmdImapFolders->setEnabled(false);
    ProgressBar1->setVisible(true);
    ProgressBar1->setMaximum(0);
    lblImport->setText(tr("Connecting to %1 ...").arg(a.host));
    m_imap->listFolders(a);
}

void ImportEmailWindow::startImap()
{
    const ImapAccount a = imapAccount();
    if (a.host.isEmpty()) {
        Session::current().prompter().message(tr("Enter the IMAP server."), kTitle,
                                              Prompter::Icon::Warning);
        return;
    }
    // A job already running, whether a listing or an import, is left alone without a message.
    if (m_imap->isRunning()) return;
    // Messages imported before are only listed, their bodies left on the server; with "Update
    // existing emails" every one is fetched.
    QSet<QString> known;
    if (!chkUpdate->isChecked()) {
        // On failure nothing is received, because without the known IDs every message would be
        // fetched whole.
        auto ids = importedMessageIds();
        if (!ids) {
            Session::current().prompter().message(ids.error(), kTitle, Prompter::Icon::Critical);
            return;
        }
        known = ids.value();
    }
    showMessageList(a.host);
    m_listIsImap = true;
    m_imap->start(a, known);
}

void ImportEmailWindow::imapFinished(bool ok, const QString &error,
                                     const QVector<ImapMessage> &messages)
{
    // The thread is joined first, so isRunning() is false for the next request.
    m_imap->wait();
    ProgressBar1->setVisible(false);
    // Enabled again only if IMAP is still the chosen source.
    cmdImapFolders->setEnabled(m_optImap->isChecked());
    if (!ok) {
        lblImport->setText(error);
        if (error != QStringLiteral("Cancelled"))
            Session::current().prompter().message(error, kTitle, Prompter::Icon::Critical);
        return;
    }
    m_imapMessages = messages;
    // One key per row, 0 until imported. IMAP rows use the same vector as POP3 rows.
    m_pop3Keys = QVector<long>(messages.size(), 0);
    int known = 0;
    for (const ImapMessage &im : messages) {
        // A known message came with its header only, so the header is what gets parsed for the
        // row.
        const MailMessage m = readMimeMessage(im.known ? im.header : im.raw).valueOr(MailMessage());
        auto *item = new QTreeWidgetItem(
            ListView1,
            {m.from, m.subject,
             m.date.isValid() ? m.date.toString(QStringLiteral("dd.MM.yyyy hh:mm")) : m.dateText});
        if (im.known) {
            // Already a document: nothing to receive, so nothing to check.
            ++known;
            // No check box at all, so Select all and receiveChecked both pass over the row.
            item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
            item->setDisabled(true);
            item->setToolTip(0, tr("Already imported"));
        } else {
            item->setCheckState(0, Qt::Unchecked);
        }
    }
    const int n = int(messages.size());
    QString text = QStringLiteral("All %1 %2")
                       .arg(n)
                       .arg(n == 1 ? QStringLiteral("message") : QStringLiteral("messages"));
    // For example, 12 messages with 5 known give "All 12 messages, 5 already imported".
    if (known > 0) text += tr(", %1 already imported").arg(known);
    lblImport->setText(text);
}

void ImportEmailWindow::pop3Finished(bool ok, const QString &error,
                                     const QVector<QByteArray> &messages)
{
    // The receiver is joined before its results are used, so receiveChecked and Close see it as
    // stopped.
    m_receiver->wait();
    ProgressBar1->setVisible(false);
    if (!ok) {
        lblImport->setText(error);
        if (error != QStringLiteral("Cancelled"))
            Session::current().prompter().message(error, kTitle, Prompter::Icon::Critical);
        return;
    }
    m_pop3Messages = messages;
    // One key per row, 0 until imported, used by the double-click handler.
    m_pop3Keys = QVector<long>(messages.size(), 0);
    for (const QByteArray &raw : messages) {
        const MailMessage m = readMimeMessage(raw).valueOr(MailMessage());
        auto *item = new QTreeWidgetItem(
            ListView1,
            {m.from, m.subject,
             m.date.isValid() ? m.date.toString(QStringLiteral("dd.MM.yyyy hh:mm")) : m.dateText});
        item->setCheckState(0, Qt::Unchecked);
    }
    const int n = int(messages.size());
    lblImport->setText(QStringLiteral("All %1 %2")
                           .arg(n)
                           .arg(n == 1 ? QStringLiteral("message") : QStringLiteral("messages")));
}

void ImportEmailWindow::receiveChecked()
{
    // Refused while an import runs or while either receiver is still working, because the lists
    // may still change.
    if (m_busy || m_receiver->isRunning() || m_imap->isRunning()) return;
    QVector<IncomingMessage> picked;
    QVector<int> rows;
    // Row i is used only while i is below the count of stored messages, so every index used below
    // is valid.
    const int listed = int(m_listIsImap ? m_imapMessages.size() : m_pop3Messages.size());
    for (int i = 0; i < ListView1->topLevelItemCount() && i < listed; ++i) {
        QTreeWidgetItem *item = ListView1->topLevelItem(i);
        if (item->isDisabled() || item->checkState(0) != Qt::Checked) continue;
        // Host, user and folder are read from the widgets as they are now.
        if (m_listIsImap)
            picked.append(imapMessage(m_imapMessages[i].raw, txtHost->text().trimmed(),
                                      txtUsername->text().trimmed(),
                                      cmbImapFolder->currentText().trimmed()));
        else
            picked.append(pop3Message(m_pop3Messages[i], txtHost->text().trimmed(),
                                      txtUsername->text().trimmed()));
        // rows[j] is the list row of picked[j], so keys[j] from runImport can be put back on its
        // row.
        rows.append(i);
    }
    // Nothing checked means no import and no summary.
    if (picked.isEmpty()) return;
    m_tally = ImportTally();
    QVector<long> keys;
    runImport(currentRules(), picked, &keys);
    // After a cancel, keys is shorter than rows, so only the rows actually tried get a key.
    for (int i = 0; i < keys.size(); ++i)
        m_pop3Keys[rows[i]] = keys[i];
    showSummary();
}

void ImportEmailWindow::reject()
{
    // A first Cancel during an import only asks to stop, and the dialog stays open.
    if (m_busy) {
        m_cancelRequested = true; // stops after the message being imported
        return;
    }
    // While a receiver works, Cancel stops it and keeps the dialog open. Only a Cancel with
    // nothing running closes the dialog.
    if (m_receiver->isRunning() || m_imap->isRunning()) {
        m_receiver->cancel();
        m_imap->cancel();
        return;
    }
    QDialog::reject();
}

void ImportEmailWindow::closeEvent(QCloseEvent *event)
{
    // Closing the window goes through reject, so work in progress is cancelled and the close is
    // ignored until it ends.
    if (m_busy || m_receiver->isRunning() || m_imap->isRunning()) {
        reject();
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

} // namespace velmora
