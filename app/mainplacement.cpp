/*
 * Converts the main window's stored placement between the settings file's twips values and pixels,
 * moves a restored window back onto a screen that is present, and holds small geometry and timing
 * helpers for the main window. read and geometryPx are used together when the window opens, and
 * write when it closes.
 */
#include "app/mainplacement.h"

#include "core/inifile.h"
#include "shell/dialogs.h"
#include "shell/winunits.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSize>

#include <algorithm>

namespace velmora {
namespace {
// Must name the same section as the main window's own settings keys, since both read and write
// that one section.
const QString kSection = QStringLiteral("PlanMain");
constexpr double kTwipsLimit = 1e8;
} // namespace

MainPlacement MainPlacement::read(const QString &file)
{
    MainPlacement p;
    p.top = ReadIniNumber(file, kSection, QStringLiteral("MainTop"), 0);
    p.left = ReadIniNumber(file, kSection, QStringLiteral("MainLeft"), 0);
    p.height = ReadIniNumber(file, kSection, QStringLiteral("MainHeight"), 7000);
    p.width = ReadIniNumber(file, kSection, QStringLiteral("MainWidth"), 10000);
    // Only a missing or empty value counts. A stored MainWidth of 0 is not empty, so it is not a
    // first start and goes through the 200-pixel minimum in geometryPx instead.
    p.firstStart = ReadIni(file, kSection, QStringLiteral("MainWidth"), QString()).isEmpty() &&
                   ReadIni(file, kSection, QStringLiteral("MainHeight"), QString()).isEmpty();
    p.state = ReadIniInt(file, kSection, QStringLiteral("WindowState"), 0);
    // Any stored number outside 0 to 2, for example 5 or -1, is read as a normal window.
    if (p.state < 0 || p.state > 2) p.state = 0;
    return p;
}

void MainPlacement::write(const QString &file, int state, const QRect &g, double dpi)
{
    // A minimised close writes nothing at all, so even WindowState keeps the value stored before.
    if (state == 1) return;
    QVector<IniKey> keys = {{QStringLiteral("WindowState"), QString::number(state)}};
    // For state 2 only WindowState is written, so MainTop and the other size keys keep the last
    // normal values.
    if (state == 0)
        keys += {{QStringLiteral("MainTop"), iniNumber(pixelsToTwips(g.y(), dpi))},
                 {QStringLiteral("MainLeft"), iniNumber(pixelsToTwips(g.x(), dpi))},
                 {QStringLiteral("MainHeight"), iniNumber(pixelsToTwips(g.height(), dpi))},
                 {QStringLiteral("MainWidth"), iniNumber(pixelsToTwips(g.width(), dpi))}};
    reportFileWrite(writeIniKeys(file, kSection, keys));
}

QRect MainPlacement::geometryPx(double dpi) const
{
    // Values far beyond any screen would overflow the pixel numbers; they are off-screen anyway.
    const auto px = [dpi](double twips) {
        return twipsToPixels(std::clamp(twips, -kTwipsLimit, kTwipsLimit), dpi);
    };
    // The 200 x 150 pixel minimum keeps a tiny or zero stored size usable. Position is not limited
    // here; placeOnScreens deals with it.
    const QRect wanted(px(left), px(top), qMax(200, px(width)), qMax(150, px(height)));
    QVector<QRect> available;
    const auto screens = QGuiApplication::screens();
    for (const QScreen *screen : screens)
        available.append(screen->availableGeometry());
    const QScreen *primary = QGuiApplication::primaryScreen();
    // A first start ignores the stored twips entirely. Without a primary screen it falls through
    // to the stored place.
    if (firstStart && primary) return firstStartGeometry(primary->availableGeometry());
    return placeOnScreens(wanted, available, primary ? primary->availableGeometry() : QRect());
}

QRect firstStartGeometry(const QRect &available)
{
    // With no usable area there is nothing to centre on, so a fixed size at the origin is
    // returned.
    if (available.isEmpty()) return QRect(0, 0, 1000, 700);
    // Each side is 85% of the area but at least 800 x 600 where the area allows. For 1920 x 1040:
    // width max(800, 1632) = 1632, height max(600, 884) = 884. For 700 x 500: width max(700, 595)
    // = 700, height max(500, 425) = 500, which is the whole area.
    const QSize size(std::max(std::min(available.width(), 800), available.width() * 85 / 100),
                     std::max(std::min(available.height(), 600), available.height() * 85 / 100));
    QRect r(QPoint(0, 0), size.boundedTo(available.size()));
    r.moveCenter(available.center());
    return r;
}

QRect placeOnScreens(const QRect &wanted, const QVector<QRect> &available, const QRect &primary)
{
    // Without a primary area there is nowhere to move to, so the wanted place stands.
    if (primary.isEmpty()) return wanted;
    for (const QRect &screen : available)
        if (screen.intersects(wanted)) return wanted;
    // For example, a 1200 x 800 place at x 3000 with only a 1920-wide screen moves to the
    // primary's top left. On a 1024 x 768 primary it also shrinks to 1024 x 768.
    return QRect(primary.topLeft(), wanted.size().boundedTo(primary.size()));
}

QRect listWindowGeometry(const QSize &inner, const QSize &current, double dpi)
{
    const int margin = twipsToPixels(100, dpi);
    const int offset = twipsToPixels(10, dpi);
    int w = current.width();
    int h = current.height();
    // The frame's inner size replaces the current one only past a threshold (150 twips wide, 200
    // tall), so a very small frame leaves the list at its current size rather than making it near
    // zero or negative.
    if (inner.width() > twipsToPixels(150, dpi)) w = inner.width() - margin;
    if (inner.height() > twipsToPixels(200, dpi)) h = inner.height() - margin;
    // The small offset keeps the list just inside the frame's top left corner.
    return QRect(offset, offset, w, h);
}

bool reminderDue(int minuteOfHour, int period)
{
    // A period of 5 is due at minutes 0, 5 … 55. A period of 7 is due at 0, 7 … 56 and then 0
    // again, only four minutes later.
    if (period < 1) period = 1;
    return minuteOfHour % period == 0;
}

} // namespace velmora
