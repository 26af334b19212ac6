#pragma once

#include "mail/mailstore.h"

class QComboBox;

namespace velmora {

// Fills a combo with the mail store's folders, indented by depth; each item keeps its folder's
// entry id as data. Groups without mail of their own are shown but cannot be chosen.
// False (and the combo left empty) when the store holds no mail folder.
bool fillMailFolderCombo(QComboBox *combo, const QVector<MailFolder> &folders);

// The folder an item of such a combo stands for, or nullptr for none or a group.
const MailFolder *comboMailFolder(const QComboBox *combo, const QVector<MailFolder> &folders);

} // namespace velmora
