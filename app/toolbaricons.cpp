/*
 * Paints the toolbar pictures with QPainter onto 48-pixel transparent pixmaps, one shape chosen
 * per button name. drawPerson is the shared figure that the people and user icons reuse.
 */
#include "app/toolbaricons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace velmora {
namespace {

// Draws a head and shoulders in `r`. The head is a circle 32% of the width across, centred, with
// its top at 12% of the height. The shoulders are the upper half of an ellipse: start 0 and span
// 180*16 in Qt's sixteenths of a degree. That ellipse begins at 50% of the height and is 70% high,
// so the half drawn reaches down to 85%.
void drawPerson(QPainter &p, const QRectF &r, const QColor &c)
{
    p.setBrush(c);
    p.drawEllipse(QRectF(r.center().x() - r.width() * 0.16, r.top() + r.height() * 0.12,
                         r.width() * 0.32, r.height() * 0.32));
    p.drawChord(QRectF(r.left() + r.width() * 0.18, r.top() + r.height() * 0.5, r.width() * 0.64,
                       r.height() * 0.7),
                0, 180 * 16);
}

} // namespace

QIcon toolbarIcon(const QString &name)
{
    const int size = 48;
    // Every name not matched below leaves this pixmap fully transparent, so an unknown name still
    // yields a valid, empty icon.
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // A 40 by 40 drawing area inset 4 pixels on every side; the offsets below are measured from
    // it.
    const QRectF r(4, 4, size - 8, size - 8);
    p.setPen(Qt::NoPen);
    const QColor ink(0x2f, 0x5d, 0x8a);
    if (name == u"cmdProjects") {
        p.setBrush(QColor(0xf4, 0xc5, 0x42));
        p.drawRoundedRect(QRectF(r.left(), r.top() + 8, r.width(), r.height() - 10), 4, 4);
        p.drawRoundedRect(QRectF(r.left(), r.top() + 3, r.width() * 0.45, 10), 3, 3);
    } else if (name == u"cmdTask") {
        const QColor bars[] = {QColor(0x5b, 0x9b, 0xd5), QColor(0x8f, 0xd1, 0x8b),
                               QColor(0xf2, 0x8b, 0x66)};
        for (int i = 0; i < 3; ++i) {
            p.setBrush(bars[i]);
            p.drawRoundedRect(QRectF(r.left() + i * 8, r.top() + 4 + i * 12, r.width() * 0.55, 8),
                              2, 2);
        }
    } else if (name == u"cmdCompany") {
        p.setBrush(QColor(0x7a, 0x8c, 0xa0));
        p.drawRect(QRectF(r.left() + 6, r.top() + 2, r.width() * 0.5, r.height() - 2));
        p.drawRect(QRectF(r.center().x(), r.top() + 14, r.width() * 0.4, r.height() - 14));
        p.setBrush(QColor(0xf4, 0xe8, 0x9a));
        // Window panes in 4 rows and 2 columns on an 8-pixel pitch, on the taller building only.
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 2; ++x)
                p.drawRect(QRectF(r.left() + 10 + x * 8, r.top() + 7 + y * 8, 4, 4));
    } else if (name == u"cmdPersons") {
        // The same figure drawn twice, shifted 6 pixels left and 6 right (and 2 down), so the two
        // overlap.
        drawPerson(p, r.translated(-6, 0), QColor(0xc0, 0x6c, 0x84));
        drawPerson(p, r.translated(6, 2), ink);
    } else if (name == u"cmdMaterial") {
        p.setBrush(QColor(0xc8, 0x9b, 0x5e));
        p.drawRect(QRectF(r.left() + 4, r.top() + 10, r.width() - 8, r.height() - 12));
        p.setBrush(QColor(0xa8, 0x7b, 0x3e));
        p.drawRect(QRectF(r.left() + 2, r.top() + 6, r.width() - 4, 8));
    } else if (name == u"cmdMoney") {
        p.setBrush(QColor(0x4c, 0xa5, 0x5a));
        p.drawEllipse(r);
        // The pen, not the brush, colours the text, so it is set before drawText.
        p.setPen(QPen(Qt::white, 3));
        QFont f;
        f.setBold(true);
        f.setPixelSize(26);
        p.setFont(f);
        p.drawText(r, Qt::AlignCenter, QStringLiteral("$"));
    } else if (name == u"cmdDocument") {
        QPainterPath page;
        page.moveTo(r.left() + 8, r.top());
        // The right edge is cut diagonally, 10 pixels across and 10 down, to give the page a
        // folded corner.
        page.lineTo(r.right() - 14, r.top());
        page.lineTo(r.right() - 4, r.top() + 10);
        page.lineTo(r.right() - 4, r.bottom());
        page.lineTo(r.left() + 8, r.bottom());
        page.closeSubpath();
        p.setBrush(Qt::white);
        p.setPen(QPen(ink, 2));
        p.drawPath(page);
        for (int i = 0; i < 4; ++i)
            p.drawLine(QPointF(r.left() + 14, r.top() + 14 + i * 6),
                       QPointF(r.right() - 10, r.top() + 14 + i * 6));
    } else if (name == u"cmdCalendar") {
        p.setBrush(Qt::white);
        p.setPen(QPen(ink, 2));
        p.drawRoundedRect(r.adjusted(2, 4, -2, 0), 3, 3);
        p.setBrush(QColor(0xd9, 0x4f, 0x4f));
        p.setPen(Qt::NoPen);
        p.drawRect(QRectF(r.left() + 3, r.top() + 5, r.width() - 6, 9));
        p.setPen(QPen(ink, 1.5));
        // Day dots in 3 rows and 4 columns, 7 pixels apart across and 6 down.
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x)
                p.drawPoint(QPointF(r.left() + 9 + x * 7, r.top() + 20 + y * 6));
    } else if (name == u"cmdUser") {
        drawPerson(p, r, QColor(0x7e, 0x57, 0xc2));
        p.setBrush(QColor(0xf4, 0xc5, 0x42));
        p.drawEllipse(QRectF(r.right() - 14, r.bottom() - 14, 12, 12));
    }
    // Painting is finished before the pixmap becomes the icon.
    p.end();
    return QIcon(pm);
}

} // namespace velmora
