#pragma once

#include <QString>

namespace velmora {

class Recordset;

// Puts a tree-shaped record set (a category, type or department table) in tree order for
// display, in memory only: every row's order field gets its path of six-digit name positions
// ("000001", a child of it "000001.000003"), each child's name is indented (a blank per six
// characters of its order value, then "-"), and the rows are sorted by that order: every child
// under its parent, siblings by name. A row whose parent cannot be found (or that sits in a
// circle of parents) keeps its own order and name and sorts as a root. False when one of the
// named fields is missing; the record set is then unchanged.
bool IndentHierarchy(Recordset &rs, const QString &keyField, const QString &nameField,
                     const QString &parentField, const QString &orderField);

} // namespace velmora
