/*
 * Builds the login window in code, fills it from the settings file's PlanMain section, and checks
 * the entered pair through a replaceable logon function. On success it rewrites the remembered
 * user name and enciphered password. ask() is the usual entry: it sets pbEmptyPsw before load(),
 * because load() reads that flag to decide whether to restore the password. It then runs the
 * dialog modally and returns LoginSucceeded. Cancel clears that flag; ok() sets it only after the
 * logon function reports a match.
 */
#include "shell/logindialog.h"

#include "core/cipher.h"
#include "core/inifile.h"
#include "core/programfolder.h"
#include "core/session.h"
#include "core/userauth.h"
#include "shell/dialogs.h"
#include "shell/fontsettings.h"
#include "shell/winunits.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {
namespace {
const QString kSection = QStringLiteral("PlanMain");
}

LoginDialog::LoginDialog(QWidget *parent, LogonFunction logon)
    : QDialog(parent)
    , m_logon(logon ? std::move(logon) : LogonFunction(&Logon))
{
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("Login"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    txtUserName = new QLineEdit(this);
    txtUserName->setObjectName(QStringLiteral("txtUserName"));
    txtPassword = new QLineEdit(this);
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    txtPassword->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("&User Name:"), txtUserName);
    form->addRow(QStringLiteral("&Password:"), txtPassword);
    layout->addLayout(form);
    Check1 = new QCheckBox(QStringLiteral("Save"), this);
    Check1->setObjectName(QStringLiteral("Check1"));
    layout->addWidget(Check1);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *okButton = buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    okButton->setObjectName(QStringLiteral("cmdOK"));
    okButton->setDefault(true);
    QPushButton *cancel =
        buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    layout->addWidget(buttons);
    connect(okButton, &QPushButton::clicked, this, &LoginDialog::ok);
    connect(cancel, &QPushButton::clicked, this, [this] {
        LoginSucceeded = false;
        reject();
    });
    // The width is fixed at 4000 twips, converted with the dialog's DPI, or 96 when that is not
    // positive.
    setFixedWidth(twipsToPixels(4000, logicalDpiX() > 0 ? logicalDpiX() : 96.0));
}

void LoginDialog::load()
{
    const QString ini = settingsFile();
    txtPassword->clear();
    Check1->setChecked(false);
    // With pbEmptyPsw the stored password is neither read nor shown, and Save stays unchecked as
    // set above.
    if (!pbEmptyPsw) {
        const QString stored = ReadIni(ini, kSection, QStringLiteral("PWD"), QString());
        if (!stored.isEmpty()) {
            txtPassword->setText(DecryptText(stored, kLoginCipherKey));
            // Save is checked only when the decrypted password has some non-blank text.
            Check1->setChecked(!txtPassword->text().trimmed().isEmpty());
        }
    }
    // A missing USN key fills in "admin". Focus then goes to the password box unless the name is
    // empty.
    txtUserName->setText(ReadIni(ini, kSection, QStringLiteral("USN"), QStringLiteral("admin")));
    ApplyFont(this);
    if (txtUserName->text().isEmpty())
        txtUserName->setFocus();
    else
        txtPassword->setFocus();
}

void LoginDialog::ok()
{
    Prompter &prompter = Session::current().prompter();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The logon call runs under a wait cursor. An error result is shown as a critical message and
    // a false result as a wrong password; both keep the dialog open.
    const Result<bool> result = m_logon(txtUserName->text(), txtPassword->text());
    QApplication::restoreOverrideCursor();
    if (!result) {
        prompter.message(result.error(), QStringLiteral("Login"), Prompter::Icon::Critical);
        return;
    }
    if (!result.value()) {
        prompter.message(QStringLiteral("Invalid Password, try again!"), QStringLiteral("Login"),
                         Prompter::Icon::Warning);
        txtPassword->setFocus();
        txtPassword->selectAll();
        return;
    }
    LoginSucceeded = true;
    if (!pbEmptyPsw) {
        const QString ini = settingsFile();
        const QString password = txtPassword->text();
        // Both keys start empty, so logging in with Save unchecked erases any remembered name and
        // password.
        QVector<IniKey> remembered = {{QStringLiteral("USN"), QString()},
                                      {QStringLiteral("PWD"), QString()}};
        if (Check1->isChecked()) {
            QString cipher;
            if (!password.isEmpty()) {
                // A password that CanRememberPassword rejects is stored as an empty PWD, while the
                // user name is still kept.
                if (CanRememberPassword(password, kLoginCipherKey))
                    cipher = EncryptText(password, kLoginCipherKey);
                else
                    prompter.message(tr("This password cannot be remembered; you will be asked "
                                        "for it at the next start."),
                                     QStringLiteral("Login"), Prompter::Icon::Information);
            }
            remembered = {{QStringLiteral("USN"), txtUserName->text()},
                          {QStringLiteral("PWD"), cipher}};
        }
        // The login holds either way; a settings file that cannot be written is told once.
        reportFileWrite(writeIniKeys(ini, kSection, remembered));
    }
    accept();
}

bool LoginDialog::ask(QWidget *parent, bool emptyPassword)
{
    LoginDialog dialog(parent);
    dialog.pbEmptyPsw = emptyPassword;
    dialog.load();
    dialog.exec();
    return dialog.LoginSucceeded;
}

} // namespace velmora
