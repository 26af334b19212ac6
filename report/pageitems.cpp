#include "report/pageitems.h"

#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QTextLayout>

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

QVector<WrappedLine> wrapLines(const QFont &font, const QString &text, int width)
{
    const QFontMetricsF metrics(font);
    QVector<WrappedLine> lines;
    int start = 0;
    for (const QString &paragraph : text.split(QLatin1Char('\n'))) {
        QTextLayout layout(paragraph, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        bool any = false;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(std::max(1, width));
            lines.append({start + line.textStart(), line.textLength(), line.height(), line.ascent(),
                          line.naturalTextWidth()});
            any = true;
        }
        layout.endLayout();
        if (!any) lines.append({start, 0, metrics.lineSpacing(), metrics.ascent(), 0});
        start += int(paragraph.size()) + 1;
    }
    return lines;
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
    QString elided(const ReportFont &f, const QString &text, int width)
    {
        return entry(f).metrics.elidedText(text, Qt::ElideRight, width);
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
        const QFont &font = fonts.font(t.font);
        painter.setFont(font);
        painter.setPen(t.color);
        const Qt::Alignment horizontal = t.alignment & Qt::AlignHorizontal_Mask;
        if (t.wrap) {
            // Line by line as the layout measured them, so that the text takes the height the
            // band made room for and never more.
            double y = t.rect.top();
            for (const WrappedLine &l : wrapLines(font, t.text, t.rect.width())) {
                const QString part = t.text.mid(l.start, l.length);
                double x = t.rect.left();
                if (horizontal & Qt::AlignRight)
                    x = t.rect.left() + t.rect.width() - l.width;
                else if (horizontal & Qt::AlignHCenter)
                    x = t.rect.left() + (t.rect.width() - l.width) / 2;
                if (!part.trimmed().isEmpty()) painter.drawText(QPointF(x, y + l.ascent), part);
                y += l.height;
            }
            continue;
        }
        // One line: a text that does not fit its cell ends in "…" rather than being cut
        // without a mark or running into its neighbour.
        QString text = t.text.trimmed();
        if (fonts.advance(t.font, text) > t.rect.width())
            text = fonts.elided(t.font, text, t.rect.width());
        painter.drawText(t.rect, int(horizontal) | Qt::AlignTop | Qt::TextSingleLine, text);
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
