#include "shell/dialogs.h"

#include "core/session.h"

namespace velmora {

bool ConfirmDelete()
{
    return Session::current().prompter().askYesNo(
        QStringLiteral("Are you sure you want to delete this record?"),
        QStringLiteral("Close without save "), false, 0);
}

bool AskSaveChanges()
{
    return AskYesNo(QStringLiteral("Save or don't save?"));
}

bool AskYesNo(const QString &prompt)
{
    return Session::current().prompter().askYesNo(prompt, QStringLiteral("Save or not "), false,
                                                  1000);
}

void reportFileWrite(const Status &written)
{
    static QString shown;
    if (written) {
        shown.clear();
    } else if (written.error() != shown) {
        shown = written.error();
        Session::current().prompter().message(written.error(), QStringLiteral("Error Message"),
                                              Prompter::Icon::Critical);
    }
}

} // namespace velmora
