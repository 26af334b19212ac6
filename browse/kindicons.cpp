/*
 * Draws the small pictures of the list windows' image list and hands them out as icons. kindIcon
 * accepts only the ten known keys. It paints each one at 16 and 32 pixels into transparent pixmaps
 * through paint(), which picks the drawing by key and uses head() and box() for the shapes two
 * keys share. The finished icon is kept in a static hash, so each key is painted once per run.
 * Every shape is laid out as fractions of the rectangle it gets, so the same code serves both
 * sizes.
 */
#include "browse/kindicons.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace velmora {
namespace {

// Outline colour of the page picture and fill of the arrow.
const QColor kInk(0x2f, 0x5d, 0x8a);

void head(QPainter &p, const QRectF &r, const QColor &c)
{
    p.setBrush(c);
    p.drawEllipse(
        QRectF(r.center().x() - r.width() * 0.17, r.top(), r.width() * 0.34, r.height() * 0.36));
    // Qt angles are in sixteenths of a degree counted counterclockwise from three o'clock, so 0 to
    // 180*16 keeps the upper half of an ellipse that starts at 0.42 of the height. The flat edge
    // of that half lies at 0.87 of the height.
    p.drawChord(QRectF(r.left() + r.width() * 0.14, r.top() + r.height() * 0.42, r.width() * 0.72,
                       r.height() * 0.9),
                0, 180 * 16);
}

void box(QPainter &p, const QRectF &r, const QColor &front, const QColor &lid)
{
    p.setBrush(front);
    p.drawRect(QRectF(r.left() + 2, r.top() + r.height() * 0.3, r.width() - 4, r.height() * 0.7));
    p.setBrush(lid);
    p.drawRect(QRectF(r.left(), r.top() + r.height() * 0.18, r.width(), r.height() * 0.18));
}

void paint(QPainter &p, const QString &key, const QRectF &r)
{
    // Shapes are filled without an outline unless a branch sets its own pen.
    p.setPen(Qt::NoPen);
    if (key == u"const") { // tasks: bars of a schedule
        const QColor bars[] = {QColor(0x5b, 0x9b, 0xd5), QColor(0x8f, 0xd1, 0x8b),
                               QColor(0xf2, 0x8b, 0x66)};
        // Each bar moves right by 0.2 of the width and down by 0.32 of the height. Their tops are
        // at 0.08, 0.40 and 0.72, and the last bar ends at 0.94.
        for (int i = 0; i < 3; ++i) {
            p.setBrush(bars[i]);
            p.drawRoundedRect(QRectF(r.left() + i * r.width() * 0.2,
                                     r.top() + r.height() * (0.08 + i * 0.32), r.width() * 0.6,
                                     r.height() * 0.22),
                              2, 2);
        }
    } else if (key == u"user") {
        head(p, r, QColor(0x7e, 0x57, 0xc2));
        p.setBrush(QColor(0xf4, 0xc5, 0x42));
        p.drawEllipse(QRectF(r.right() - r.width() * 0.34, r.bottom() - r.height() * 0.34,
                             r.width() * 0.34, r.height() * 0.34));
    } else if (key == u"person") {
        head(p, r, QColor(0xc0, 0x6c, 0x84));
    } else if (key == u"dollar") {
        p.setBrush(QColor(0x4c, 0xa5, 0x5a));
        p.drawEllipse(r);
        // The pen set here only colours the glyph; the circle was already drawn without an
        // outline.
        p.setPen(Qt::white);
        QFont f;
        f.setBold(true);
        // The glyph takes 0.7 of the height: 9 pixels in the 16-pixel icon's 14-pixel rectangle,
        // and 19 in the 32-pixel icon's 28-pixel rectangle.
        f.setPixelSize(int(r.height() * 0.7));
        p.setFont(f);
        p.drawText(r, Qt::AlignCenter, QStringLiteral("$"));
    } else if (key == u"enum") { // projects: a folder
        p.setBrush(QColor(0xf4, 0xc5, 0x42));
        p.drawRoundedRect(
            QRectF(r.left(), r.top() + r.height() * 0.22, r.width(), r.height() * 0.72), 2, 2);
        p.drawRoundedRect(
            QRectF(r.left(), r.top() + r.height() * 0.08, r.width() * 0.45, r.height() * 0.25), 2,
            2);
    } else if (key == u"product") {
        box(p, r, QColor(0xc8, 0x9b, 0x5e), QColor(0xa8, 0x7b, 0x3e));
    } else if (key == u"product2") {
        box(p, r, QColor(0x9b, 0xb8, 0xd3), QColor(0x6f, 0x92, 0xb4));
    } else if (key == u"project") { // documents: a page
        QPainterPath page;
        // A page whose top-right corner is cut off diagonally, filled white and outlined in kInk.
        page.moveTo(r.left() + r.width() * 0.15, r.top());
        page.lineTo(r.right() - r.width() * 0.3, r.top());
        page.lineTo(r.right() - r.width() * 0.1, r.top() + r.height() * 0.2);
        page.lineTo(r.right() - r.width() * 0.1, r.bottom());
        page.lineTo(r.left() + r.width() * 0.15, r.bottom());
        page.closeSubpath();
        p.setBrush(Qt::white);
        p.setPen(QPen(kInk, 1.5));
        p.drawPath(page);
        // Three text lines at 0.22, 0.44 and 0.66 of the height, each 2 pixels lower than that.
        for (int i = 1; i <= 3; ++i)
            p.drawLine(QPointF(r.left() + r.width() * 0.3, r.top() + r.height() * 0.22 * i + 2),
                       QPointF(r.right() - r.width() * 0.25, r.top() + r.height() * 0.22 * i + 2));
    } else if (key == u"company") {
        p.setBrush(QColor(0x7a, 0x8c, 0xa0));
        p.drawRect(QRectF(r.left() + r.width() * 0.1, r.top(), r.width() * 0.5, r.height()));
        p.drawRect(QRectF(r.center().x(), r.top() + r.height() * 0.35, r.width() * 0.4,
                          r.height() * 0.65));
        p.setBrush(QColor(0xf4, 0xe8, 0x9a));
        // Windows in two columns and three rows on the taller block.
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 2; ++x)
                p.drawRect(QRectF(r.left() + r.width() * (0.18 + x * 0.2),
                                  r.top() + r.height() * (0.12 + y * 0.25), r.width() * 0.1,
                                  r.height() * 0.1));
    } else if (key == u"lt") { // an arrow to the left
        // The point sits at the left middle, and the shaft spans the middle 0.4 of the height.
        QPainterPath arrow;
        arrow.moveTo(r.left(), r.center().y());
        arrow.lineTo(r.center().x(), r.top());
        arrow.lineTo(r.center().x(), r.top() + r.height() * 0.3);
        arrow.lineTo(r.right(), r.top() + r.height() * 0.3);
        arrow.lineTo(r.right(), r.bottom() - r.height() * 0.3);
        arrow.lineTo(r.center().x(), r.bottom() - r.height() * 0.3);
        arrow.lineTo(r.center().x(), r.bottom());
        arrow.closeSubpath();
        p.setBrush(kInk);
        p.drawPath(arrow);
    }
}

} // namespace

QIcon kindIcon(const QString &key)
{
    static const QStringList keys = {QStringLiteral("const"),    QStringLiteral("user"),
                                     QStringLiteral("dollar"),   QStringLiteral("enum"),
                                     QStringLiteral("product2"), QStringLiteral("person"),
                                     QStringLiteral("product"),  QStringLiteral("project"),
                                     QStringLiteral("company"),  QStringLiteral("lt")};
    // An unknown key returns at once and is never added to the cache.
    if (!keys.contains(key)) return QIcon();
    static QHash<QString, QIcon> made;
    if (const auto it = made.constFind(key); it != made.cend()) return *it;
    QIcon icon;
    for (int size : {16, 32}) {
        QPixmap pm(size, size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        // The margin is one sixteenth of the size: the 16-pixel icon paints into (1, 1, 14, 14)
        // and the 32-pixel one into (2, 2, 28, 28).
        const qreal m = size / 16.0;
        paint(p, key, QRectF(m, m, size - 2 * m, size - 2 * m));
        // The painter is ended before the pixmap is handed to the icon, so that no active painter
        // still holds it.
        p.end();
        icon.addPixmap(pm);
    }
    made.insert(key, icon);
    return icon;
}

} // namespace velmora
