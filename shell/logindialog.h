#pragma once

#include "core/result.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QLineEdit;

namespace velmora {

// The login window: user name and password, optionally remembered (enciphered) in the settings.
class LoginDialog : public QDialog
{
    Q_OBJECT

public:
    // `logon` checks a pair; the program passes Logon, tests a stub.
    using LogonFunction = std::function<Result<bool>(const QString &, const QString &)>;

    explicit LoginDialog(QWidget *parent = nullptr, LogonFunction logon = {});

    bool pbEmptyPsw = false; // set before load(): ask for the password, remember nothing
    bool LoginSucceeded = false;

    // Fills the boxes from the settings (the remembered name and password).
    void load();

    QLineEdit *txtUserName = nullptr;
    QLineEdit *txtPassword = nullptr;
    QCheckBox *Check1 = nullptr;

    // The OK button's work; public so that tests drive it as a click would.
    void ok();

    // Shows the dialog modally and returns LoginSucceeded.
    static bool ask(QWidget *parent, bool emptyPassword);

private:
    LogonFunction m_logon;
};

} // namespace velmora
