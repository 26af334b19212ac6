#pragma once

#include <QString>

class QTableView;

namespace velmora {

// Column widths and the first row's height of a grid, in twips, in "ProjectGr.ini" under the
// section grid name + "GridColumn". Model column i is "Column" + i; column 0 holds the record
// key and is never stored.
void LoadGridLayout(QTableView *grid, const QString &gridName);
// A file that cannot be written is left as it was, and the reason is shown (once).
void SaveGridLayout(QTableView *grid, const QString &gridName);

} // namespace velmora
