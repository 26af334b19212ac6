#include "shell/webservicedialog.h"

#include "core/webaddress.h"
#include "shell/dialogs.h"
#include "shell/fontsettings.h"
#include "shell/winunits.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace velmora {

WebServiceDialog::WebServiceDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgWebService"));
    setWindowTitle(QStringLiteral("Web service"));
    // Fixed-size dialog with a title and close button only, so the width set below cannot be
    // changed by the user.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    auto *layout = new QVBoxLayout(this);
    auto *prompt = new QLabel(QStringLiteral("Enter web address of the database"), this);
    layout->addWidget(prompt);
    auto *row = new QHBoxLayout;
    m_scheme = new QLabel(QStringLiteral("http://"), this);
    txtAddress = new QLineEdit(this);
    txtAddress->setObjectName(QStringLiteral("txtAddress"));
    txtAddress->setToolTip(tr("Host and path of the server pages, for example "
                              "velmora.example.org:8080/ ; start with https:// for an encrypted "
                              "connection."));
    prompt->setBuddy(txtAddress);
    row->addWidget(m_scheme);
    row->addWidget(txtAddress, 1);
    layout->addLayout(row);
    addOkCancelRow(
        this, layout, [this] { ok(); }, &pbOk);
    // An address with its own scheme needs no "http://" in front.
    connect(txtAddress, &QLineEdit::textChanged, this, [this](const QString &text) {
        const QString t = text.trimmed();
        m_scheme->setVisible(!t.startsWith(QLatin1String("https://"), Qt::CaseInsensitive) &&
                             !t.startsWith(QLatin1String("http://"), Qt::CaseInsensitive));
    });
    // A DPI of zero or less falls back to 96. At 96 dpi, 6756 twips give 6756*96/1440 = 450.4,
    // rounded to 450 px; at 144 dpi they give 676 px.
    const double dpi = logicalDpiX() > 0 ? logicalDpiX() : 96.0;
    setFixedWidth(twipsToPixels(6756, dpi));
}

void WebServiceDialog::ok()
{
    pbOk = true;
    // The raw text, spaces included, is passed on, and any cleanup is left to normalizeWebAddress.
    pbAddress = normalizeWebAddress(txtAddress->text());
    accept();
}

QString WebServiceDialog::ask(QWidget *parent, const QString &stored)
{
    WebServiceDialog dialog(parent);
    dialog.txtAddress->setText(stored);
    ApplyFont(&dialog);
    // Selecting after setText makes the first keystroke replace the stored address.
    dialog.txtAddress->selectAll();
    if (dialog.exec() != QDialog::Accepted || !dialog.pbOk) return QString();
    return dialog.pbAddress;
}

} // namespace velmora
