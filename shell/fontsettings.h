#pragma once

#include "core/result.h"

#include <QLocale>
#include <QString>

class QWidget;

namespace velmora {

// The program-wide font, read once at start-up from section "Main_Font".
struct FontSettings
{
    QString FontName; // "" keeps each control's designed font
    double FontSize = 8;
    long FontCharset = 1;   // 1 = derive from the locale
    long FontForeColor = 0; // Windows RGB
    bool FontBold = false;
    bool FontItalic = false;
    long SystemLcid = 0;
};

FontSettings &programFont();

// Reads the six "Main_Font" keys; a value that does not convert keeps its default.
FontSettings ReadFontSettings(const QString &settingsFile);
// "Form Font" writes the choice back at once, all six keys or none.
Status WriteFontSettings(const QString &settingsFile, const FontSettings &font);

struct LocaleCharset
{
    long lcid = 0;    // the Windows locale id of the locale, 0 when unknown
    int codePage = 0; // its default ANSI code page, 0 when it has none
    long charset = 1;
    bool setsFont = false; // the East Asian code pages bring a font of their own
    QString fontName;
    double fontSize = 0;
};

// Pure mapping of a locale to the Windows locale id, ANSI code page and font charset.
LocaleCharset CharsetForLocale(const QLocale &locale);
// Applies the mapping to the program font (charset, and for East Asian code pages name and size).
long CharsetForLocale(FontSettings &font, const QLocale &locale = QLocale());

// Carries the program font into every control of a window; geometry stays as it was.
void ApplyFont(QWidget *form, FontSettings &font = programFont());

} // namespace velmora
