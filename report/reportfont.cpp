/*
 * Builds the report font from the program's font settings, falling back to 8 points when the
 * stored size is not positive.
 */
#include "report/reportfont.h"

#include "shell/fontsettings.h"

namespace velmora {

ReportFont programReportFont()
{
    const FontSettings &p = programFont();
    ReportFont f;
    f.family = p.FontName;
    f.pointSize = p.FontSize > 0 ? p.FontSize : 8;
    f.italic = p.FontItalic;
    return f;
}

} // namespace velmora
