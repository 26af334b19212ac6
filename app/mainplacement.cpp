#include "app/mainplacement.h"

#include "core/inifile.h"
#include "shell/winunits.h"

#include <QSize>

namespace velmora {
namespace {
const QString kSection = QStringLiteral("PlanMain");
}

MainPlacement MainPlacement::read(const QString &file)
{
    MainPlacement p;
    p.top = ReadIniNumber(file, kSection, QStringLiteral("MainTop"), 0);
    p.left = ReadIniNumber(file, kSection, QStringLiteral("MainLeft"), 0);
    p.height = ReadIniNumber(file, kSection, QStringLiteral("MainHeight"), 7000);
    p.width = ReadIniNumber(file, kSection, QStringLiteral("MainWidth"), 10000);
    p.state = ReadIniInt(file, kSection, QStringLiteral("WindowState"), 0);
    if (p.state < 0 || p.state > 2) p.state = 0;
    return p;
}

void MainPlacement::write(const QString &file, int state, const QRect &g, double dpi)
{
    if (state == 1) return;
    WriteIni(file, kSection, QStringLiteral("WindowState"), QString::number(state));
    if (state != 0) return;
    WriteIni(file, kSection, QStringLiteral("MainTop"), iniNumber(pixelsToTwips(g.y(), dpi)));
    WriteIni(file, kSection, QStringLiteral("MainLeft"), iniNumber(pixelsToTwips(g.x(), dpi)));
    WriteIni(file, kSection, QStringLiteral("MainHeight"),
             iniNumber(pixelsToTwips(g.height(), dpi)));
    WriteIni(file, kSection, QStringLiteral("MainWidth"), iniNumber(pixelsToTwips(g.width(), dpi)));
}

QRect MainPlacement::geometryPx(double dpi) const
{
    return QRect(twipsToPixels(left, dpi), twipsToPixels(top, dpi),
                 qMax(200, twipsToPixels(width, dpi)), qMax(150, twipsToPixels(height, dpi)));
}

QRect listWindowGeometry(const QSize &inner, const QSize &current, double dpi)
{
    const int margin = twipsToPixels(100, dpi);
    const int offset = twipsToPixels(10, dpi);
    int w = current.width();
    int h = current.height();
    if (inner.width() > twipsToPixels(150, dpi)) w = inner.width() - margin;
    if (inner.height() > twipsToPixels(200, dpi)) h = inner.height() - margin;
    return QRect(offset, offset, w, h);
}

bool reminderDue(int minuteOfHour, int period)
{
    if (period < 1) period = 1;
    return minuteOfHour % period == 0;
}

} // namespace velmora
