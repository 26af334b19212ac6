/*
 * Edits a PostgreSQL connection text through five boxes and gives the result back only after OK.
 * setConninfo parses the text and moves the five known keywords into the boxes, keeping every
 * other keyword in m_other. ok() merges m_other with the box values, rebuilds the text and checks
 * that it can be stored before it accepts. ask() runs the whole cycle and reads pbOk and
 * pbConninfo after exec().
 */
#include "shell/pgconnectiondialog.h"

#include "core/pgsettings.h"
#include "shell/dialogs.h"
#include "shell/fontsettings.h"

#include <QFormLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace velmora {
namespace {

// The order must match the edits arrays in setConninfo and ok(). Index 4 is the password, which
// ok() stores without trimming.
const char *const kBoxes[] = {"host", "port", "dbname", "user", "password"};

} // namespace

PgConnectionDialog::PgConnectionDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgPgConnection"));
    setWindowTitle(tr("PostgreSQL database"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Connect directly to a Velmora database on a PostgreSQL "
                                    "server."),
                                 this));
    auto *form = new QFormLayout;
    // Each edit is owned by the dialog, and its pointer is written through the reference into the
    // matching member. The "&" in a caption marks the keyboard mnemonic of its row.
    auto box = [&](QLineEdit *&edit, const char *name, const QString &caption) {
        edit = new QLineEdit(this);
        edit->setObjectName(QLatin1String(name));
        form->addRow(caption, edit);
    };
    box(txtHost, "txtHost", tr("&Server:"));
    box(txtPort, "txtPort", tr("P&ort:"));
    box(txtDatabase, "txtDatabase", tr("&Database:"));
    box(txtUser, "txtUser", tr("&User:"));
    box(txtPassword, "txtPassword", tr("&Password:"));
    txtHost->setPlaceholderText(QStringLiteral("db.example.org"));
    txtPort->setPlaceholderText(QStringLiteral("5432"));
    // Only whole numbers from 1 to 65535 are accepted as port input, so letters cannot be typed
    // into the box.
    txtPort->setValidator(new QIntValidator(1, 65535, txtPort));
    txtPassword->setEchoMode(QLineEdit::Password);
    txtPassword->setToolTip(tr("Kept enciphered in the settings file. Leave it empty to use "
                               "the PostgreSQL password file (~/.pgpass) instead."));
    layout->addLayout(form);
    // Stays hidden until ok() finds a problem; each later failure replaces its text.
    m_error = new QLabel(this);
    m_error->setWordWrap(true);
    m_error->setStyleSheet(QStringLiteral("color: #b00020;"));
    m_error->hide();
    layout->addWidget(m_error);
    addOkCancelRow(
        this, layout, [this] { ok(); }, &pbOk);
    setMinimumWidth(420);
}

void PgConnectionDialog::setConninfo(const QString &conninfo)
{
    // QMap::take removes each boxed keyword, so m_other keeps only the rest, and a missing keyword
    // gives an empty box. Example: "host=a port=5 sslmode=require" fills host "a" and port "5" and
    // leaves {sslmode: require} in m_other.
    m_other = parsePgConninfo(conninfo);
    QLineEdit *edits[] = {txtHost, txtPort, txtDatabase, txtUser, txtPassword};
    for (int i = 0; i < 5; ++i)
        edits[i]->setText(m_other.take(QLatin1String(kBoxes[i])));
}

void PgConnectionDialog::ok()
{
    // The database name is the only box that must be filled.
    if (txtDatabase->text().trimmed().isEmpty()) {
        m_error->setText(tr("Enter the name of the database."));
        m_error->show();
        txtDatabase->setFocus();
        return;
    }
    // Starting from m_other carries keywords that have no box through to the new text unchanged.
    QMap<QString, QString> values = m_other;
    const QLineEdit *edits[] = {txtHost, txtPort, txtDatabase, txtUser, txtPassword};
    for (int i = 0; i < 5; ++i) {
        // The password is taken as typed; blanks around the other values are slips.
        const QString v = i == 4 ? edits[i]->text() : edits[i]->text().trimmed();
        values.insert(QLatin1String(kBoxes[i]), v);
    }
    const QString conninfo = buildPgConninfo(values);
    // What cannot be kept in the settings file is said now, while the boxes are still there.
    const Result<QString> stored = encodePgConnection(conninfo);
    if (!stored) {
        m_error->setText(stored.error());
        m_error->show();
        return;
    }
    // Set before accept() because ask() reads both fields after exec() returns.
    pbOk = true;
    pbConninfo = conninfo;
    accept();
}

QString PgConnectionDialog::ask(QWidget *parent, const QString &current)
{
    PgConnectionDialog dialog(parent);
    dialog.setConninfo(current);
    ApplyFont(&dialog);
    // Cancel, closing the window, or an accept without ok() all give an empty string.
    if (dialog.exec() != QDialog::Accepted || !dialog.pbOk) return QString();
    return dialog.pbConninfo;
}

} // namespace velmora
