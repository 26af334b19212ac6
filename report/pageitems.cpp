#include "report/pageitems.h"

#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace velmora {

QFont twipFont(const ReportFont &font)
{
    QFont f(font.family.isEmpty() ? QStringLiteral("DejaVu Sans") : font.family);
    f.setPixelSize(std::max(1, int(std::lround(font.pointSize * kTwipsPerPoint))));
    f.setBold(font.bold);
    f.setItalic(font.italic);
    f.setUnderline(font.underline);
    // Hinting snaps glyphs to the device grid of the measuring device; twip units would then
    // measure differently from the page they are drawn on.
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

QSize pageTwips(const QPageSize &size, QPageLayout::Orientation orientation)
{
    // Millimetres, not points: Qt rounds a paper's points to whole numbers (A4 is 595 wide).
    const QSizeF mm = size.size(QPageSize::Millimeter);
    QSize twips(int(std::lround(mm.width() / 25.4 * kTwipsPerInch)),
                int(std::lround(mm.height() / 25.4 * kTwipsPerInch)));
    if (orientation == QPageLayout::Landscape) twips.transpose();
    return twips;
}

namespace {

// The fonts of a page, made once each: a page uses two or three, on hundreds of texts.
class PageFonts
{
public:
    const QFont &font(const ReportFont &f) { return entry(f).font; }
    double advance(const ReportFont &f, const QString &text)
    {
        return entry(f).metrics.horizontalAdvance(text);
    }

private:
    struct Entry
    {
        ReportFont key;
        QFont font;
        QFontMetricsF metrics;
    };
    const Entry &entry(const ReportFont &f)
    {
        for (const Entry &e : m_entries)
            if (e.key == f) return e;
        const QFont font = twipFont(f);
        m_entries.push_back({f, font, QFontMetricsF(font)});
        return m_entries.back();
    }
    std::vector<Entry> m_entries;
};

} // namespace

void paintPage(QPainter &painter, const Page &page)
{
    PageFonts fonts;
    for (const PageText &t : page.texts) {
        if (t.back.isValid() && t.back != Qt::white) painter.fillRect(t.rect, t.back);
        const QString text = t.text.trimmed();
        painter.setFont(fonts.font(t.font));
        painter.setPen(t.color);
        int flags = int(t.alignment & Qt::AlignHorizontal_Mask) | Qt::AlignTop;
        flags |= t.wrap ? Qt::TextWordWrap : Qt::TextSingleLine;
        // A text never runs into its right neighbour; a wrapped text may grow downwards. Most
        // texts fit their cell, and a clip costs (in a PDF each one is written out), so only
        // those that do not are clipped.
        if (!t.wrap && fonts.advance(t.font, text) <= t.rect.width()) {
            painter.drawText(t.rect, flags, text);
            continue;
        }
        painter.save();
        QRect clip = t.rect;
        if (t.wrap) clip.setHeight(1 << 24);
        painter.setClipRect(clip, Qt::IntersectClip);
        painter.drawText(t.wrap ? clip : t.rect, flags, text);
        painter.restore();
    }
    for (const PageLine &l : page.lines) {
        QPen pen(l.color.isValid() ? l.color : QColor(Qt::black));
        pen.setWidthF(std::max(1, l.penWidth) * 15.0);
        pen.setCapStyle(Qt::FlatCap);
        painter.setPen(pen);
        painter.drawLine(l.from, l.to);
    }
    for (const PagePicture &p : page.pictures) {
        if (!p.image.isNull()) painter.drawImage(p.rect, p.image);
    }
    for (const PageDrawing &d : page.drawings) {
        const QImage image = QImage::fromData(d.png, "PNG");
        if (!image.isNull()) painter.drawImage(d.rect, image);
    }
}

QImage renderPage(const PageSet &set, int index, double zoom, double dpi)
{
    const double scale = zoom * dpi / kTwipsPerInch;
    const QSize size(std::max(1, int(std::lround(set.widthTwips * scale))),
                     std::max(1, int(std::lround(set.heightTwips * scale))));
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    if (index < 0 || index >= set.count()) return image;
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.scale(scale, scale);
    paintPage(painter, set.pages[index]);
    return image;
}

} // namespace velmora
