/*
 * Stores and restores a QTableView's column widths and first-row height, in twips, in an ini file
 * of the program folder under gridName + "GridColumn". Load reads each key with the grid's current
 * size as the default, so a missing key leaves that size as it is. Save collects all keys first
 * and writes them in one call. Both loops start at column 1, so column 0 is never read or written.
 */
#include "shell/gridlayout.h"

#include "core/inifile.h"
#include "core/programfolder.h"
#include "shell/dialogs.h"
#include "shell/winunits.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QTableView>

namespace velmora {
namespace {

QString layoutFile()
{
    return programFile(QStringLiteral("ProjectGr.ini"));
}

double dpiOf(const QTableView *grid)
{
    // A zero or negative logical DPI falls back to 96, so the twip conversions always get a
    // positive DPI.
    return grid->logicalDpiX() > 0 ? grid->logicalDpiX() : 96.0;
}

} // namespace

void LoadGridLayout(QTableView *grid, const QString &gridName)
{
    if (!grid || !grid->model()) return;
    const QString file = layoutFile();
    const QString section = gridName + QStringLiteral("GridColumn");
    const double dpi = dpiOf(grid);
    const int columns = grid->model()->columnCount();
    for (int c = 1; c < columns; ++c) {
        const double current = pixelsToTwips(grid->columnWidth(c), dpi);
        const double twips =
            ReadIniNumber(file, section, QStringLiteral("Column%1").arg(c), current);
        grid->setColumnWidth(c, twipsToPixels(twips, dpi));
    }
    // The height is read from row 0, so it is handled only when the model has a row. It becomes
    // the default section size and so applies to every row. A value that converts to 0 pixels or
    // less is ignored.
    if (grid->model()->rowCount() >= 1) {
        const double current = pixelsToTwips(grid->rowHeight(0), dpi);
        const double twips = ReadIniNumber(file, section, QStringLiteral("RowHeight"), current);
        const int px = twipsToPixels(twips, dpi);
        if (px > 0) grid->verticalHeader()->setDefaultSectionSize(px);
    }
}

void SaveGridLayout(QTableView *grid, const QString &gridName)
{
    if (!grid || !grid->model()) return;
    const double dpi = dpiOf(grid);
    const int columns = grid->model()->columnCount();
    QVector<IniKey> keys;
    for (int c = 1; c < columns; ++c) {
        if (grid->isColumnHidden(c) || grid->columnWidth(c) <= 0)
            continue; // a hidden column keeps its stored width
        keys.append({QStringLiteral("Column%1").arg(c),
                     iniNumber(pixelsToTwips(grid->columnWidth(c), dpi))});
    }
    if (grid->model()->rowCount() >= 1)
        keys.append(
            {QStringLiteral("RowHeight"), iniNumber(pixelsToTwips(grid->rowHeight(0), dpi))});
    // A grid with only hidden columns and no rows writes nothing, leaving the file untouched.
    if (keys.isEmpty()) return;
    // One replace of the file for the whole grid, and one message when it fails.
    reportFileWrite(writeIniKeys(layoutFile(), gridName + QStringLiteral("GridColumn"), keys));
}

} // namespace velmora
