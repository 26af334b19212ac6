#pragma once

#include "core/result.h"
#include "report/pageitems.h"

#include <optional>
#include <utility>

namespace velmora {

// One cell of a grid to print: what the screen shows in it.
struct PrintCell
{
    QString text;
    ReportFont font;
    QColor color = Qt::black;
    QImage picture;
};

// A grid as the preview pages it: rows 0 and 1 are the two header rows, column 0 is never
// printed, a column 1 twip wide or less is skipped.
struct PrintGrid
{
    QVector<int> columnWidths;         // twips
    QVector<int> rowHeights;           // twips
    QVector<QVector<PrintCell>> cells; // [row][column]

    int rows() const { return int(rowHeights.size()); }
    int columns() const { return int(columnWidths.size()); }
};

// The "Printer" keys of the settings file, in twips.
struct PreviewSettings
{
    int topMargin = 700;
    int leftMargin = 700;
    int bottomMargin = 700;
    bool wholeDoc = false;
    int orientation = 1; // 1 portrait, 2 landscape
};
PreviewSettings readPreviewSettings(const QString &settingsFile);
Status writePreviewSettings(const QString &settingsFile, const PreviewSettings &settings);

// A margin typed in millimetres: below 2 mm counts as 2 (113 twips).
int marginTwips(double millimetres);
// The twips of a margin as the options show it in millimetres ("#0").
QString marginMillimetres(int twips);

// Pages of a grid: vertical strips left to right, page blocks top to bottom, the header rows at
// the top of every block. Columns stop at the right margin (the left one mirrored) and rows at
// the bottom margin; a single column wider than the page is cut to it.
PageSet buildGridPages(const PrintGrid &grid, const PreviewSettings &settings,
                       const QPageSize &paper = QPageSize(QPageSize::A4));

// A zoom typed into the box: 10 .. 200 per cent; nothing when the text is not a number.
std::optional<int> typedZoom(const QString &text);

// Pages to print: all of them, or a range in either order cut to the last page. Empty (first >
// last) when there is nothing to print.
std::pair<int, int> printRange(bool all, int from, int to, int pageCount);

// "21.00cm x 29.70cm"
QString pageSizeText(int widthTwips, int heightTwips);

} // namespace velmora
