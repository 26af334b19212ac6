/*
 * Lists mail store folders in a combo and maps the choice back to a folder. The entry id kept as
 * item data ties the two, and a folder with an empty path is a group.
 */
#include "mail/mailfoldercombo.h"

#include <QComboBox>
#include <QStandardItemModel>

namespace velmora {

bool fillMailFolderCombo(QComboBox *combo, const QVector<MailFolder> &folders)
{
    combo->clear();
    bool any = false;
    for (const MailFolder &f : folders) {
        combo->addItem(indentedFolderName(f), f.entryId);
        if (f.path.isEmpty()) {
            if (auto *model = qobject_cast<QStandardItemModel *>(combo->model()))
                model->item(combo->count() - 1)->setEnabled(false);
        } else {
            any = true;
        }
    }
    if (!any) combo->clear();
    return any;
}

const MailFolder *comboMailFolder(const QComboBox *combo, const QVector<MailFolder> &folders)
{
    const QString id = combo->currentData().toString();
    for (const MailFolder &f : folders) {
        // Requiring a path means a group still yields nullptr, even when its id matches.
        if (f.entryId == id && !f.path.isEmpty()) return &f;
    }
    return nullptr;
}

} // namespace velmora
