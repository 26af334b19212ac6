#pragma once

#include <QColor>
#include <QImage>
#include <QPageLayout>
#include <QRect>
#include <QString>
#include <QVector>

class QPainter;

namespace velmora {

// A font as reports name it: the program font's face and size in points.
struct ReportFont
{
    QString family;
    double pointSize = 8;
    bool bold = false;
    bool italic = false;
    bool underline = false;

    bool operator==(const ReportFont &) const = default;
};

// Positions are twips on the page, from its top-left corner (margins included).
struct PageText
{
    QRect rect;
    QString text;
    ReportFont font;
    QColor color = Qt::black;
    Qt::Alignment alignment = Qt::AlignLeft;
    bool wrap = false; // several lines inside the rectangle (wrapLines), else one line that ends
                       // in "…" where it does not fit
    QColor back;       // invalid: none
};

struct PageLine
{
    QPoint from;
    QPoint to;
    int penWidth = 1; // in screen pixels at 100 % (15 twips each)
    QColor color = Qt::black;
};

struct PagePicture
{
    QRect rect;
    QImage image;
};

// A page a view painted itself (the charts), kept as PNG bytes so that long charts do not hold
// every page's pixels, and drawn into `rect`.
struct PageDrawing
{
    QRect rect;
    QByteArray png;
};

struct Page
{
    QVector<PageText> texts;
    QVector<PageLine> lines;
    QVector<PagePicture> pictures;
    QVector<PageDrawing> drawings;
};

// Finished pages and the paper they were laid out for.
struct PageSet
{
    int widthTwips = 11906; // A4 portrait
    int heightTwips = 16838;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QVector<Page> pages;
    QString title;

    int count() const { return int(pages.size()); }
};

constexpr int kTwipsPerInch = 1440;
constexpr int kTwipsPerPoint = 20;

// A font measured and drawn in twips: its pixel size is the point size in twips, so that
// layout and drawing agree at every resolution.
QFont twipFont(const ReportFont &font);

// One line of a wrapped text: where it starts in the text, how many characters it holds, and
// its height, ascent and drawn width in twips.
struct WrappedLine
{
    int start = 0;
    int length = 0;
    double height = 0;
    double ascent = 0;
    double width = 0;
};
// The lines of a text wrapped at `width` twips, as the layout measures and the page draws them:
// each "\n" starts a line, lines break at blanks, and a word wider than the width (an address, a
// number) breaks where it must rather than running out of its box.
QVector<WrappedLine> wrapLines(const QFont &font, const QString &text, int width);

// The twip size of a paper in an orientation.
QSize pageTwips(const QPageSize &size, QPageLayout::Orientation orientation);

// Draws one page on a painter whose unit is one twip.
void paintPage(QPainter &painter, const Page &page);

// Draws a page at `zoom` for a screen of `dpi` dots per inch (the preview and its JPEG export):
// the image is the page's twips divided by the screen's twips per pixel, times the zoom.
QImage renderPage(const PageSet &set, int index, double zoom, double dpi = 96);

} // namespace velmora
