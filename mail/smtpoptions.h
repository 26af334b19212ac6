#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace velmora {

// "SMTP options": the server that sending uses, its security and logins.
class SmtpOptions : public QDialog
{
    Q_OBJECT
public:
    explicit SmtpOptions(QWidget *parent = nullptr);

    void load();
    bool pbOk = false;

    QLineEdit *txtServer, *txtUserName, *txtPassword, *txtPop3, *txtCaFile;
    QSpinBox *spnPort;
    QComboBox *cmbSecurity;
    QCheckBox *chkAuthentication, *chkPop3;
    QPushButton *OKButton, *CancelButton;

public Q_SLOTS:
    void save();

private:
    void updateEnabled();
};

} // namespace velmora
