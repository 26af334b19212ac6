/*
 * A dialog that edits the SMTP account in the settings file: the constructor builds the form,
 * load() fills it from the stored account, and save(), wired to OK, writes it back and sets pbOk
 * before accepting; Cancel only rejects, leaving the file and pbOk untouched.
 */
#include "mail/smtpoptions.h"

#include "core/cipher.h"
#include "core/programfolder.h"
#include "core/session.h"
#include "mail/sendsettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace velmora {

namespace {
const QString kCaption = QStringLiteral("SMTP options");
}

SmtpOptions::SmtpOptions(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(kCaption);
    txtServer = new QLineEdit;
    spnPort = new QSpinBox;
    // Matches the port range that loadSendSettings yields, so a stored port always fits.
    spnPort->setRange(1, 65535);
    cmbSecurity = new QComboBox;
    // Each entry carries the settings key as its data, which load() looks up and save() turns back
    // into MailSecurity.
    cmbSecurity->addItem(tr("STARTTLS"), mailSecurityKey(MailSecurity::StartTls));
    cmbSecurity->addItem(tr("SSL/TLS"), mailSecurityKey(MailSecurity::Tls));
    cmbSecurity->addItem(tr("None (plain text)"), mailSecurityKey(MailSecurity::Plain));
    txtCaFile = new QLineEdit;
    txtCaFile->setPlaceholderText(tr("system certificates only"));
    chkAuthentication = new QCheckBox(QStringLiteral("Use Authentication"));
    txtUserName = new QLineEdit;
    txtPassword = new QLineEdit;
    txtPassword->setEchoMode(QLineEdit::Password);
    chkPop3 = new QCheckBox(QStringLiteral("Use Pop3 Authentication"));
    txtPop3 = new QLineEdit;
    OKButton = new QPushButton(QStringLiteral("OK"));
    CancelButton = new QPushButton(QStringLiteral("Cancel"));
    OKButton->setDefault(true);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("SMTP server"), txtServer);
    form->addRow(QStringLiteral("Port"), spnPort);
    form->addRow(tr("Security"), cmbSecurity);
    form->addRow(tr("CA file"), txtCaFile);
    form->addRow(chkAuthentication);
    form->addRow(QStringLiteral("User Name"), txtUserName);
    form->addRow(QStringLiteral("Password"), txtPassword);
    form->addRow(chkPop3);
    form->addRow(QStringLiteral("POP3 Server"), txtPop3);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    auto *main = new QVBoxLayout(this);
    main->addLayout(form);
    main->addLayout(buttons);

    connect(chkAuthentication, &QCheckBox::toggled, this, [this] { updateEnabled(); });
    connect(chkPop3, &QCheckBox::toggled, this, [this] { updateEnabled(); });
    connect(OKButton, &QPushButton::clicked, this, &SmtpOptions::save);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // Sets the initial enabled state, since toggled fires only when a check box actually changes.
    updateEnabled();
}

void SmtpOptions::load()
{
    const SmtpAccount a = loadSendSettings(settingsFile()).smtp;
    txtServer->setText(a.host);
    spnPort->setValue(a.port);
    cmbSecurity->setCurrentIndex(cmbSecurity->findData(mailSecurityKey(a.security)));
    txtCaFile->setText(a.caFile);
    chkAuthentication->setChecked(a.authenticate);
    txtUserName->setText(a.user);
    txtPassword->setText(a.password);
    chkPop3->setChecked(a.popBeforeSmtp);
    txtPop3->setText(a.pop3Host);
    // Needed here too: setChecked with the value a box already has emits no toggled signal.
    updateEnabled();
}

void SmtpOptions::updateEnabled()
{
    txtUserName->setEnabled(chkAuthentication->isChecked());
    txtPassword->setEnabled(chkAuthentication->isChecked());
    txtPop3->setEnabled(chkPop3->isChecked());
}

void SmtpOptions::save()
{
    const QString password = txtPassword->text();
    // An empty password needs no check; otherwise a password the cipher cannot keep stops the save
    // and returns focus to the field, leaving the dialog open.
    if (!password.isEmpty() && !CanRememberPassword(password, kLoginCipherKey)) {
        Session::current().prompter().message(
            tr("This password cannot be kept in the settings file (it is too long or holds "
               "characters the cipher cannot keep)."),
            kCaption, Prompter::Icon::Warning);
        txtPassword->setFocus();
        return;
    }
    // Starts from the stored account so that fields without a control, such as the POP3 security,
    // are written back unchanged.
    SmtpAccount a = loadSendSettings(settingsFile()).smtp;
    a.host = txtServer->text().trimmed();
    // The spin box range keeps this cast to quint16 lossless.
    a.port = quint16(spnPort->value());
    a.security = mailSecurityFromKey(cmbSecurity->currentData().toString());
    a.caFile = txtCaFile->text().trimmed();
    a.authenticate = chkAuthentication->isChecked();
    a.user = txtUserName->text();
    a.password = password;
    a.popBeforeSmtp = chkPop3->isChecked();
    a.pop3Host = txtPop3->text().trimmed();
    if (Status st = saveSmtpSettings(settingsFile(), a); !st) {
        // A failed write keeps the dialog open with pbOk still false.
        Session::current().prompter().message(st.error(), kCaption, Prompter::Icon::Critical);
        return;
    }
    pbOk = true;
    accept();
}

} // namespace velmora
