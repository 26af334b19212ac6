#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;

namespace velmora {

// "Web service": the address of the remote web database. OK keeps the address as the settings
// store it (normalizeWebAddress); Cancel changes nothing.
class WebServiceDialog : public QDialog
{
    Q_OBJECT

public:
    explicit WebServiceDialog(QWidget *parent = nullptr);

    bool pbOk = false;
    QString pbAddress;

    QLineEdit *txtAddress = nullptr;

    // The OK button's work; public so that tests drive it as a click would.
    void ok();

    // Shows the dialog with `stored` in the box; the address to keep, or "" when cancelled.
    static QString ask(QWidget *parent, const QString &stored);

private:
    QLabel *m_scheme = nullptr;
};

} // namespace velmora
