/*
 * Runs the dialog that mails a document to one person or to a list of persons. sendDocument sets
 * the inputs, load() fills the controls from the settings file and the database, and exec() shows
 * the window. Pressing Send has prepare() check the fields and build one OutgoingMail per
 * recipient. A SendJob then mails them and reports through signals that move the progress bar,
 * fill the status list, record each list mailing and collect failures. onFinished() writes the
 * history line, sets pbOk and closes the window; a close asked for during a send cancels the job
 * and waits for it to end.
 */
#include "mail/emailsender.h"

#include "core/inifile.h"
#include "core/programfolder.h"
#include "core/session.h"
#include "edit/editorsupport.h"
#include "mail/mailrecords.h"
#include "mail/mailtext.h"
#include "mail/sendjob.h"
#include "mail/sendsettings.h"
#include "mail/smtpoptions.h"
#include "shell/combos.h"
#include "shell/navigator.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

namespace velmora {

namespace {

const QString kCaption = QStringLiteral("Send Document via  Email");

// Shows a message under the window's caption through the session's prompter, with the information
// icon unless another is given.
void tell(const QString &text, Prompter::Icon icon = Prompter::Icon::Information)
{
    Session::current().prompter().message(text, kCaption, icon);
}

QLabel *label(const QString &text, QWidget *buddy)
{
    auto *l = new QLabel(text);
    l->setBuddy(buddy);
    return l;
}

} // namespace

// Builds the controls and layouts; the widgets are made without a parent and belong to the dialog
// once the layouts put them in it.
EmailSender::EmailSender(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(kCaption);
    txtFromName = new QLineEdit;
    txtFromEmail = new QLineEdit;
    optPerson = new QRadioButton(QStringLiteral("Send to Person"));
    optCategory = new QRadioButton(QStringLiteral("To persons from Category"));
    optType = new QRadioButton(QStringLiteral("To persons with Type"));
    optCompany = new QRadioButton(QStringLiteral("To persons from company"));
    optAssigned = new QRadioButton(QStringLiteral("To assigned persons "));
    txtPersonTo = new QLineEdit;
    txtPersonToEmail = new QLineEdit;
    txtCompany = new QLineEdit;
    cmdPersonTo = new QPushButton(QStringLiteral("..."));
    cmdCompany = new QPushButton(QStringLiteral("..."));
    // The pick buttons are not auto-default, so Enter presses Send even when a picker has the
    // focus.
    for (QPushButton *b : {cmdPersonTo, cmdCompany}) {
        b->setFixedWidth(32);
        b->setAutoDefault(false);
    }
    cmdPersonTo->setToolTip(tr("Choose a person"));
    cmdCompany->setToolTip(tr("Choose a company"));
    cmbCategory = new QComboBox;
    cmbType = new QComboBox;
    chkName = new QCheckBox(QStringLiteral("To persons with last name from"));
    txtFrom = new QLineEdit;
    txtTo = new QLineEdit;
    txtSalut1 = new QLineEdit;
    cmbSalut = new QComboBox;
    txtSalut2 = new QLineEdit;
    txtSubject = new QLineEdit;
    txtMsg = new QPlainTextEdit;
    txtSignature = new QPlainTextEdit;
    txtAttach = new QLineEdit;
    cmdSend = new QPushButton(QStringLiteral("&Send"));
    Command1 = new QPushButton(QStringLiteral("&Options"));
    CancelButton = new QPushButton(QStringLiteral("&Close"));
    lblProgress = new QLabel;
    lblTime = new QLabel;
    barProgress = new QProgressBar;
    lstStatus = new QListWidget;
    txtPersonToEmail->setPlaceholderText(tr("address"));
    txtPersonTo->setPlaceholderText(tr("name"));
    txtMsg->setTabChangesFocus(true);
    txtSignature->setTabChangesFocus(true);
    // The signature box is capped near three lines and the status list near five; the added pixels
    // leave room for the frame.
    txtSignature->setMaximumHeight(txtSignature->fontMetrics().lineSpacing() * 3 + 12);
    lstStatus->setMaximumHeight(lstStatus->fontMetrics().lineSpacing() * 5 + 8);
    barProgress->setTextVisible(false);
    barProgress->setMaximumHeight(12);

    // The group ids are the Option values, so ToCompany is 4 and id 3 is not used; the group is
    // exclusive, so checking one option unchecks the others.
    auto *options = new QButtonGroup(this);
    options->addButton(optPerson, ToPerson);
    options->addButton(optCategory, ToCategory);
    options->addButton(optType, ToType);
    options->addButton(optCompany, ToCompany);
    options->addButton(optAssigned, ToAssigned);

    auto *sender = new QGridLayout;
    sender->addWidget(label(QStringLiteral("Sender Name"), txtFromName), 0, 0);
    sender->addWidget(txtFromName, 0, 1);
    sender->addWidget(label(QStringLiteral("Sender Email"), txtFromEmail), 0, 2);
    sender->addWidget(txtFromEmail, 0, 3);

    auto *who = new QGroupBox(tr("Recipients"));
    auto *g = new QGridLayout(who);
    g->addWidget(optPerson, 0, 0);
    g->addWidget(txtPersonTo, 0, 1);
    g->addWidget(txtPersonToEmail, 0, 2);
    g->addWidget(cmdPersonTo, 0, 3);
    g->addWidget(optCategory, 1, 0);
    g->addWidget(cmbCategory, 1, 1, 1, 2);
    g->addWidget(optType, 2, 0);
    g->addWidget(cmbType, 2, 1, 1, 2);
    g->addWidget(optCompany, 3, 0);
    g->addWidget(txtCompany, 3, 1, 1, 2);
    g->addWidget(cmdCompany, 3, 3);
    g->addWidget(optAssigned, 4, 0);
    auto *range = new QHBoxLayout;
    range->addWidget(txtFrom);
    range->addWidget(label(QStringLiteral("to"), txtTo));
    range->addWidget(txtTo);
    g->addWidget(chkName, 5, 0);
    g->addLayout(range, 5, 1, 1, 2);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(2, 1);

    auto *body = new QGridLayout;
    auto *salut = new QHBoxLayout;
    salut->addWidget(txtSalut1);
    salut->addWidget(cmbSalut, 1);
    salut->addWidget(txtSalut2);
    body->addWidget(label(QStringLiteral("Salutation"), txtSalut1), 0, 0);
    body->addLayout(salut, 0, 1);
    body->addWidget(label(QStringLiteral("Subject"), txtSubject), 1, 0);
    body->addWidget(txtSubject, 1, 1);
    body->addWidget(label(QStringLiteral("Message"), txtMsg), 2, 0, Qt::AlignTop);
    body->addWidget(txtMsg, 2, 1);
    body->addWidget(label(QStringLiteral("Signature"), txtSignature), 3, 0, Qt::AlignTop);
    body->addWidget(txtSignature, 3, 1);
    body->addWidget(label(QStringLiteral("Attachment"), txtAttach), 4, 0);
    body->addWidget(txtAttach, 4, 1);
    body->setRowStretch(2, 1);

    auto *progress = new QHBoxLayout;
    progress->addWidget(lblProgress);
    progress->addWidget(barProgress, 1);
    progress->addWidget(lblTime, 2);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton *b : {cmdSend, Command1, CancelButton}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    cmdSend->setDefault(true);

    auto *main = new QVBoxLayout(this);
    main->addLayout(sender);
    main->addWidget(who);
    main->addLayout(body, 1);
    main->addLayout(progress);
    main->addWidget(lstStatus);
    main->addLayout(buttons);
    resize(660, 640);

    // Each item's data is its SalutationForm number, which load() passes to SelectComboKey and
    // prepare() and done() read back through currentData().
    cmbSalut->addItem(QString(), SalutNone);
    cmbSalut->addItem(QStringLiteral("First Name"), SalutFirstName);
    cmbSalut->addItem(QStringLiteral("First,Middle and Last Name"), SalutFullName);
    cmbSalut->addItem(QStringLiteral("Last Name"), SalutLastName);
    cmbSalut->addItem(QStringLiteral("Title and Last Name"), SalutTitleLastName);

    // idClicked comes only from clicks, so setOption() calls updateEnabled() itself after checking
    // a button in code.
    connect(options, &QButtonGroup::idClicked, this, [this] { updateEnabled(); });
    connect(chkName, &QCheckBox::toggled, this, [this] { updateEnabled(); });
    connect(cmdSend, &QPushButton::clicked, this, &EmailSender::send);
    connect(Command1, &QPushButton::clicked, this, &EmailSender::options);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // The pickers open on the current key, and a zero result leaves the boxes as they are.
    connect(cmdPersonTo, &QPushButton::clicked, this, [this] {
        if (long key =
                Navigator::current().pickRecord(QStringLiteral("Person"), m_personKey, cmdPersonTo))
            choosePerson(key);
    });
    connect(cmdCompany, &QPushButton::clicked, this, [this] {
        if (long key = Navigator::current().pickRecord(QStringLiteral("Company"), m_companyKey,
                                                       cmdCompany))
            chooseCompany(key);
    });
    // A typed name is no longer the chosen record.
    connect(txtPersonTo, &QLineEdit::textEdited, this, [this] { m_personKey = 0; });
    // textEdited is not sent by setText, so the boxes that choosePerson() and chooseCompany() fill
    // keep their keys.
    connect(txtCompany, &QLineEdit::textEdited, this, [this] { m_companyKey = 0; });
    setOption(ToPerson);
}

EmailSender::~EmailSender() = default;

// A failed combo fill or company lookup shows a critical message and returns false, and
// sendDocument() then returns "" without showing the window.
bool EmailSender::load()
{
    const SendSettings s = loadSendSettings(settingsFile());
    txtFromName->setText(s.fromName);
    txtFromEmail->setText(s.fromEmail);
    txtSalut1->setText(s.salut1);
    txtSalut2->setText(s.salut2);
    SelectComboKey(cmbSalut, s.salutName);
    txtSignature->setPlainText(s.signature);
    for (const auto &[combo, table] :
         {std::pair{cmbCategory, "PersonGroup"}, {cmbType, "PersonType"}}) {
        if (Status st = EditorSupport::fillClassCombo(combo, QLatin1String(table)); !st) {
            tell(st.error(), Prompter::Icon::Critical);
            return false;
        }
    }
    txtSubject->setText(EmailSubject);
    txtMsg->setPlainText(EmailBody);
    txtAttach->setText(EmailAttachment.trimmed());
    // A given person fills the name, the address and the person key. A company is used only when
    // no person is given: it fills just the address box with the company's Email and leaves
    // m_companyKey at 0.
    if (PersonTo > 0) {
        choosePerson(PersonTo);
    } else if (CompanyTo > 0) {
        auto rows = findRows(QStringLiteral("select CompanyName,Email from Company where PKey=?"),
                             {qlonglong(CompanyTo)});
        if (!rows) {
            tell(rows.error(), Prompter::Icon::Critical);
            return false;
        }
        if (!rows->isEmpty()) txtPersonToEmail->setText(rows->first().value(1).toString());
    }
    // The assigned option needs a document key, because its query finds persons through that
    // document.
    optAssigned->setVisible(pbDocumentKey > 0);
    // Whatever load filled, the window opens on Send to Person.
    setOption(ToPerson);
    return true;
}

// Shows the window modally on the stack. The result is pbHistory only when onFinished() set pbOk
// and the line is not blank, so a window closed without sending returns "".
QString EmailSender::sendDocument(QWidget *parent, long documentKey, const QString &subject,
                                  const QString &body, const QStringList &files, long personTo,
                                  long companyTo)
{
    EmailSender sender(parent);
    sender.pbDocumentKey = documentKey;
    sender.EmailSubject = subject;
    sender.EmailBody = body;
    // The files go in as one ";"-joined text, which prepare() splits again with splitAttachments.
    sender.EmailAttachment = files.join(u';');
    sender.PersonTo = personTo;
    sender.CompanyTo = companyTo;
    if (!sender.load()) return QString();
    sender.exec();
    return sender.pbOk && !sender.pbHistory.trimmed().isEmpty() ? sender.pbHistory : QString();
}

// On a lookup error the boxes and the key keep their old values; on success the key comes from the
// found record.
void EmailSender::choosePerson(long key)
{
    Result<Recipient> r = personRecipient(key);
    if (!r) {
        tell(r.error(), Prompter::Icon::Critical);
        return;
    }
    m_personKey = r->personKey;
    txtPersonTo->setText(r->name.fullName());
    txtPersonToEmail->setText(r->address);
}

// A key with no Company row clears both the key and the box, so prepare() then asks for a company.
void EmailSender::chooseCompany(long key)
{
    auto rows =
        findRows(QStringLiteral("select CompanyName from Company where PKey=?"), {qlonglong(key)});
    if (!rows) {
        tell(rows.error(), Prompter::Icon::Critical);
        return;
    }
    m_companyKey = rows->isEmpty() ? 0 : key;
    txtCompany->setText(rows->isEmpty() ? QString() : rows->first().value(0).toString());
}

// The array is indexed by the Option value, so slot 3 is null to fill the gap between ToType (2)
// and ToCompany (4); setOption(ToCompany) checks buttons[4], which is optCompany.
void EmailSender::setOption(Option option)
{
    QRadioButton *buttons[] = {optPerson, optCategory, optType, nullptr, optCompany, optAssigned};
    if (buttons[option]) buttons[option]->setChecked(true);
    updateEnabled();
}

// Only the controls of the checked option stay usable. The last-name range is offered for
// category, type and company sends; for a single person or assigned persons the check box is
// disabled, and prepare() does not read it in those cases.
void EmailSender::updateEnabled()
{
    const bool person = optPerson->isChecked();
    txtPersonTo->setEnabled(person);
    txtPersonToEmail->setEnabled(person);
    cmdPersonTo->setEnabled(person);
    cmbCategory->setEnabled(optCategory->isChecked());
    cmbType->setEnabled(optType->isChecked());
    txtCompany->setEnabled(optCompany->isChecked());
    cmdCompany->setEnabled(optCompany->isChecked());
    const bool ranged = optCategory->isChecked() || optType->isChecked() || optCompany->isChecked();
    chkName->setEnabled(ranged);
    txtFrom->setEnabled(ranged && chkName->isChecked());
    txtTo->setEnabled(ranged && chkName->isChecked());
}

// m_job stays set after a send ends, so the running check is what tells a live job from a finished
// one.
bool EmailSender::isSending() const
{
    return m_job && m_job->isRunning();
}

// send() reads the SMTP part of the settings file at each send, not at load().
void EmailSender::options()
{
    SmtpOptions dialog(this);
    dialog.load();
    dialog.exec();
}

// Ends a send before any job starts: warns, enables Send again (send() disabled it) and puts the
// focus on the field that needs fixing.
void EmailSender::stopSending(const QString &message, QWidget *focus)
{
    tell(message, Prompter::Icon::Warning);
    cmdSend->setEnabled(true);
    if (focus) focus->setFocus();
}

// Appends one mail per recipient to mails, fills m_recipients in the same order and sets m_list
// and m_historyPart; returns false after a warning when something is missing. Each mail is a copy
// of base with its own address, display name and text.
bool EmailSender::prepare(QVector<OutgoingMail> &mails)
{
    OutgoingMail base;
    base.fromName = txtFromName->text();
    base.fromAddress = txtFromEmail->text().trimmed();
    base.subject = txtSubject->text();
    // Each attachment must be an existing file; the first one that is not stops the send and its
    // path is shown.
    base.attachments = splitAttachments(txtAttach->text());
    for (const QString &path : base.attachments) {
        if (!QFileInfo(path).isFile()) {
            stopSending(QStringLiteral("The file you tried to attach does not exist") +
                            QStringLiteral("\r\n") + path,
                        txtAttach);
            return false;
        }
    }
    if (!isSendableAddress(base.fromAddress)) {
        stopSending(tr("Enter the sender's e-mail address."), txtFromEmail);
        return false;
    }
    const int form = cmbSalut->currentData().toInt();
    // The salutation uses each recipient's own title and names, so every list mail greets its own
    // person; with "Dear", form 3 and the last name Brown, the line is "Dear Brown".
    const auto compose = [&](const Recipient &r, const QString &displayName) {
        OutgoingMail m = base;
        m.toAddress = r.address;
        m.toName = displayName;
        m.text = messageText(salutationLine(txtSalut1->text(), form, txtSalut2->text(), r.name),
                             txtMsg->toPlainText(), txtSignature->toPlainText());
        return m;
    };

    m_recipients.clear();
    if (optPerson->isChecked()) {
        m_list = false;
        // The address box comes first; when it yields nothing the name box is tried, so a name box
        // that holds only an address still works.
        QString address = CleanEmailAddress(txtPersonToEmail->text());
        if (address.isEmpty()) address = CleanEmailAddress(txtPersonTo->text());
        if (address.isEmpty()) {
            stopSending(QStringLiteral("You should enter the person email address"),
                        txtPersonToEmail);
            return false;
        }
        Recipient r;
        // A picked person's stored names feed the salutation, but the address sent to is always
        // the one from the boxes, set below.
        if (m_personKey > 0) {
            Result<Recipient> found = personRecipient(m_personKey);
            if (!found) {
                stopSending(found.error());
                return false;
            }
            r = *found;
        } else {
            // A typed name is split into first, middle and last with no title, so form 4 greets by
            // the last name alone.
            const PersonName split = SplitPersonName(txtPersonTo->text());
            r.name = {QString(), split.first, split.middle, split.last};
        }
        r.address = address;
        m_recipients << r;
        mails << compose(r, txtPersonTo->text());
        // The history names the name box and the address, e.g. "Ann Lee: " followed by the
        // address.
        m_historyPart = txtPersonTo->text() + QStringLiteral(": ") + address;
        return true;
    }

    m_list = true;
    RecipientQuery query;
    QString caption, chosen;
    if (optAssigned->isChecked()) {
        query.kind = RecipientQuery::Assigned;
        query.key = pbDocumentKey;
        caption = optAssigned->text();
    } else {
        // combo is read only for category and type sends; a company send takes m_companyKey and
        // the company box instead.
        QComboBox *combo = optCategory->isChecked() ? cmbCategory : cmbType;
        query.kind = optCategory->isChecked() ? RecipientQuery::Category
                     : optType->isChecked()   ? RecipientQuery::Type
                                              : RecipientQuery::Company;
        query.key = query.kind == RecipientQuery::Company ? m_companyKey : ComboKey(combo);
        caption = query.kind == RecipientQuery::Category ? optCategory->text()
                  : query.kind == RecipientQuery::Type   ? optType->text()
                                                         : optCompany->text();
        chosen = query.kind == RecipientQuery::Company ? txtCompany->text()
                                                       : combo->currentText().trimmed();
        // A zero key means no list entry was chosen, or no company was picked, or a company name
        // was typed after the pick, which resets m_companyKey.
        if (query.key <= 0) {
            stopSending(query.kind == RecipientQuery::Company ? tr("Choose the company first.")
                                                              : tr("Choose from the list first."),
                        query.kind == RecipientQuery::Company ? cmdCompany
                                                              : static_cast<QWidget *>(combo));
            return false;
        }
        query.byLastName = chkName->isChecked();
        query.from = txtFrom->text();
        query.to = txtTo->text();
    }
    // An empty result is no error: prepare() succeeds and the send goes ahead with no mails.
    Result<QVector<Recipient>> found = findRecipients(query);
    if (!found) {
        stopSending(found.error());
        return false;
    }
    // m_recipients keeps the query order, so onAccepted() can match a mail index to its person.
    m_recipients = *found;
    for (const Recipient &r : m_recipients)
        mails << compose(r, r.name.fullName());
    // The history text prefers the range condition, then the option caption with the chosen entry,
    // e.g. "To persons with Type: Supplier"; an assigned send gives the caption alone.
    const QString range = rangeHistoryText(query);
    m_historyPart = !range.isEmpty()   ? range
                    : chosen.isEmpty() ? caption
                                       : caption + QStringLiteral(": ") + chosen;
    return true;
}

// A second press while a job runs does nothing. Send stays disabled until stopSending() or
// onFinished() enables it again, and the old status lines and failures are cleared first.
void EmailSender::send()
{
    if (isSending()) return;
    cmdSend->setEnabled(false);
    lstStatus->clear();
    lblTime->clear();
    lblProgress->clear();
    m_failures.clear();
    QVector<OutgoingMail> mails;
    if (!prepare(mails)) return;

    // m_mails is kept so that onFailed() can name the address of a failed index.
    m_mails = mails;
    // The bar counts messages: 3 mails give the range 0..3; sending sets it to the index of the
    // message and acceptance to index + 1.
    barProgress->setRange(0, int(mails.size()));
    barProgress->setValue(0);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_timer.start();
    // Assigning m_job destroys the job of the previous send; the SMTP settings are read again
    // here, so changes made under Options take effect.
    m_job = std::make_unique<SendJob>(loadSendSettings(settingsFile()).smtp, mails);
    SendJob *job = m_job.get();
    // A single send shows "Sending message " with no number; list sends count from 1.
    connect(job, &SendJob::sending, this, [this](int index) {
        lblTime->setText(QStringLiteral("Sending message ") +
                         (m_list ? QString::number(index + 1) : QString()));
        barProgress->setValue(index);
    });
    connect(job, &SendJob::progress, this, [this](int percent) {
        lblProgress->setText(QString::number(percent) + QStringLiteral("% complete"));
    });
    connect(job, &SendJob::status, this, [this](const QString &line) {
        lstStatus->addItem(line);
        lstStatus->scrollToBottom();
    });
    connect(job, &SendJob::accepted, this, &EmailSender::onAccepted);
    connect(job, &SendJob::failed, this, &EmailSender::onFailed);
    connect(job, &SendJob::finished, this, [this](int sent, int) { onFinished(sent); });
    job->start();
}

// Only list sends are recorded, as a marketing row for the document and the recipient at the same
// index. A failed record goes into the failures, but the message still counts as sent; value()
// gives an empty Recipient, key 0, for an index outside the list.
void EmailSender::onAccepted(int index)
{
    barProgress->setValue(index + 1);
    if (m_list) {
        const Recipient &r = m_recipients.value(index);
        if (Status st = addMarketingRow(pbDocumentKey, r.personKey); !st)
            m_failures << r.address + QStringLiteral(": the mailing could not be recorded: ") +
                              st.error();
    }
    Q_EMIT messageAccepted(index);
}

// A failure with an index outside the mails is listed by its reason alone; any other as the
// address, ": " and the reason.
void EmailSender::onFailed(int index, const QString &reason)
{
    const QString line = index >= 0 && index < m_mails.size()
                             ? m_mails[index].toAddress + QStringLiteral(": ") + reason
                             : reason;
    m_failures << line;
    lstStatus->addItem(line);
    lstStatus->scrollToBottom();
}

// pbOk becomes true even when some messages failed, and the history line then counts only those
// that went.
void EmailSender::onFinished(int sent)
{
    const double seconds = m_timer.elapsed() / 1000.0;
    QApplication::restoreOverrideCursor();
    // The job is waited for before accept(), because done() treats a running job as a reason not
    // to close.
    m_job->wait();
    if (m_failures.isEmpty()) {
        // "Send Successful!" appears only when something went; a send with no mails still gets the
        // timing line.
        if (sent > 0) lblProgress->setText(QStringLiteral("Send Successful!"));
        lblTime->setText(timingMessage(sent, seconds));
    } else {
        lblTime->clear();
        // When a close was asked for during the send, no message box is shown and the window just
        // closes.
        if (!m_closeWhenDone)
            tell(QStringLiteral("You have not sent the mail for the following reasons: ") +
                     QStringLiteral("\r\n") + m_failures.join(QStringLiteral("\r\n")),
                 Prompter::Icon::Warning);
    }
    pbHistory = historyLine(QDateTime::currentDateTime(), sent, m_historyPart);
    pbOk = true;
    cmdSend->setEnabled(true);
    // The timing text is also shown as a message, unless failures cleared it or a close is
    // pending.
    if (!lblTime->text().trimmed().isEmpty() && !m_closeWhenDone) tell(lblTime->text());
    accept();
}

// A close during a send cancels the job and ignores the event; onFinished() later closes the
// window because m_closeWhenDone is set.
void EmailSender::closeEvent(QCloseEvent *event)
{
    if (isSending()) {
        m_closeWhenDone = true;
        m_job->cancel();
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// Accept, reject and the Close button all end here. With no job running, it saves the sender
// fields, the salutation form and the signature to the settings file before closing.
void EmailSender::done(int result)
{
    if (isSending()) {
        // The window closes when the worker has stopped; what went is still recorded.
        m_closeWhenDone = true;
        m_job->cancel();
        return;
    }
    SendSettings s;
    s.fromName = txtFromName->text();
    s.fromEmail = txtFromEmail->text();
    s.salut1 = txtSalut1->text();
    s.salut2 = txtSalut2->text();
    s.salutName = cmbSalut->currentData().toInt();
    s.signature = txtSignature->toPlainText();
    (void)saveSenderSettings(settingsFile(), s); // closing never fails on the settings file
    QDialog::done(result);
}

} // namespace velmora
