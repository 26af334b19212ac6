/*
 * Converts between twips and pixels at a given DPI, and between QColor and Windows RGB longs.
 */
#include "shell/winunits.h"

#include <cmath>

namespace velmora {

int twipsToPixels(double twips, double dpi)
{
    // lround rounds halves away from zero: 15 twips at 96 dpi give 1 px.
    return static_cast<int>(std::lround(twips * dpi / 1440.0));
}

double pixelsToTwips(int pixels, double dpi)
{
    // Rounded to whole twips, so a round trip can drift: 450 px at 96 dpi gives 6750, not 6756.
    return std::round(pixels * 1440.0 / dpi);
}

QColor colorFromWinRgb(long rgb)
{
    // The mask keeps three bytes and ignores higher bits: 0x00804020 gives red 0x20, green 0x40,
    // blue 0x80.
    return QColor(static_cast<int>(rgb & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
                  static_cast<int>((rgb >> 16) & 0xFF));
}

long winRgbFromColor(const QColor &color)
{
    // Alpha is dropped; the result fits in 24 bits.
    return static_cast<long>(color.red()) | (static_cast<long>(color.green()) << 8) |
           (static_cast<long>(color.blue()) << 16);
}

} // namespace velmora
