#pragma once

#include <QDialog>
#include <QMap>

class QLabel;
class QLineEdit;

namespace velmora {

// "PostgreSQL database": where the direct connection goes (server, port, database, user and an
// optional password). OK keeps the connection text in pbConninfo; Cancel changes nothing.
class PgConnectionDialog : public QDialog
{
    Q_OBJECT

public:
    explicit PgConnectionDialog(QWidget *parent = nullptr);

    bool pbOk = false;
    QString pbConninfo; // libpq's keyword=value text, the password as typed

    QLineEdit *txtHost = nullptr;
    QLineEdit *txtPort = nullptr;
    QLineEdit *txtDatabase = nullptr;
    QLineEdit *txtUser = nullptr;
    QLineEdit *txtPassword = nullptr;

    // Fills the boxes from a connection text; keywords without a box are kept as they are.
    void setConninfo(const QString &conninfo);
    // The OK button's work; public so that tests drive it as a click would.
    void ok();

    // Shows the dialog on `current`; the connection to use, or "" when cancelled.
    static QString ask(QWidget *parent, const QString &current);

private:
    QMap<QString, QString> m_other; // sslmode, connect_timeout, ... as they came
    QLabel *m_error = nullptr;
};

} // namespace velmora
