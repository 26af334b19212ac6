#pragma once

#include <QVariant>
#include <Qt>

class QComboBox;

namespace velmora {

// Combo boxes carry the record key of each item in its item data (Qt::UserRole).

// The plain name of a department item (its display text is indented by tree depth).
constexpr int kPlainTextRole = Qt::UserRole + 1;

// The item data of the selected item; 0 when nothing is selected.
long ComboKey(const QComboBox *combo);
// Selects the item whose item data equals the key (a key that is not a number counts as 0) and
// returns its index; when none matches, the selection is cleared and -1 returned.
int SelectComboKey(QComboBox *combo, const QVariant &key);

// Each clears the combo and adds one item per row of its table, in the order the rows come:
// false when the table could not be read (the combo is then empty).
bool FillStatus(QComboBox *combo);      // "select * from Statusn": StatusDesc, pKey
bool FillStatusList(QComboBox *combo);  // the same, for the person and document editors
bool FillPriority(QComboBox *combo);    // "select * from Priority": PriorityDesc, pKey
bool FillReplyStatus(QComboBox *combo); // "select * from StatusRepl": ReplDesc, pKey
// The departments in tree order, indented by depth; the plain name in kPlainTextRole.
bool FillDepartments(QComboBox *combo);

} // namespace velmora
