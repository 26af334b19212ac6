#pragma once

#include <QColor>

namespace velmora {

// Settings and layout constants keep the units of the original design: twips (1440 per inch,
// 15 per pixel at 96 dpi) and Windows RGB longs (red in the low byte).

int twipsToPixels(double twips, double dpi = 96.0);
double pixelsToTwips(int pixels, double dpi = 96.0);
QColor colorFromWinRgb(long rgb);
long winRgbFromColor(const QColor &color);

} // namespace velmora
