/*
 * Asks the editors' yes/no questions and reports file-write failures through the session's
 * prompter, and builds the OK/Cancel button row of small dialogs.
 */
#include "shell/dialogs.h"

#include "core/session.h"

#include <QBoxLayout>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>

namespace velmora {

bool ConfirmDelete()
{
    return Session::current().prompter().askYesNo(
        QStringLiteral("Are you sure you want to delete this record?"),
        QStringLiteral("Close without save "), false, 0);
}

bool AskSaveChanges()
{
    // This goes through AskYesNo, so both questions share the same title and help context 1000.
    return AskYesNo(QStringLiteral("Save or don't save?"));
}

bool AskYesNo(const QString &prompt)
{
    return Session::current().prompter().askYesNo(prompt, QStringLiteral("Save or not "), false,
                                                  1000);
}

void reportFileWrite(const Status &written)
{
    // The static keeps the last error shown for the whole program run. A success clears it, so two
    // identical failures give one message, while a failure, then a success, then the same failure
    // give two.
    static QString shown;
    if (written) {
        shown.clear();
    } else if (written.error() != shown) {
        shown = written.error();
        Session::current().prompter().message(written.error(), QStringLiteral("Error Message"),
                                              Prompter::Icon::Critical);
    }
}

// OK is connected with the dialog as its context, so that connection goes away with the dialog,
// and onOk must accept the dialog itself. The Cancel lambda writes through `accepted` when
// clicked, so that flag must outlive the dialog.
void addOkCancelRow(QDialog *dialog, QBoxLayout *layout, std::function<void()> onOk, bool *accepted)
{
    auto *buttons = new QDialogButtonBox(dialog);
    QPushButton *ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("OKButton"));
    ok->setDefault(true);
    QPushButton *cancel =
        buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    layout->addWidget(buttons);
    QObject::connect(ok, &QPushButton::clicked, dialog, std::move(onOk));
    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog, accepted] {
        *accepted = false;
        dialog->reject();
    });
}

} // namespace velmora
