/*
 * Reads and writes the program-wide font in the "Main_Font" settings section, maps a locale to a
 * Windows locale id, ANSI code page and font charset, and carries the font into the controls of a
 * window. ReadFontSettings and WriteFontSettings move a FontSettings value to and from the file.
 * CharsetForLocale derives the charset, and for East Asian code pages a font name and size that
 * its overload copies into a FontSettings. ApplyFont then walks a window's child widgets, and by
 * default it uses the single shared instance held by programFont.
 */
#include "shell/fontsettings.h"

#include "core/inifile.h"
#include "shell/winunits.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTableView>
#include <QTextEdit>
#include <QTreeView>
#include <QWidget>

namespace velmora {
namespace {

// Shared by read and write, so both use the same section.
const QString kSection = QStringLiteral("Main_Font");

// One locale id for a language and territory pair; a lookup must match both.
struct LcidEntry
{
    QLocale::Language language;
    QLocale::Territory territory;
    long lcid;
};

// Windows locale ids of the locales the program distinguishes; the English ones decide the
// Western shortcut, the others only fill SystemLcid.
constexpr LcidEntry kLcids[] = {
    {QLocale::English, QLocale::UnitedStates, 1033},
    {QLocale::English, QLocale::UnitedKingdom, 2057},
    {QLocale::English, QLocale::Australia, 3081},
    {QLocale::English, QLocale::Canada, 4105},
    {QLocale::English, QLocale::NewZealand, 5129},
    {QLocale::English, QLocale::Ireland, 6153},
    {QLocale::English, QLocale::SouthAfrica, 7177},
    {QLocale::English, QLocale::Jamaica, 8201},
    {QLocale::English, QLocale::Belize, 10249},
    {QLocale::English, QLocale::TrinidadAndTobago, 11273},
    {QLocale::English, QLocale::Zimbabwe, 12297},
    {QLocale::English, QLocale::Philippines, 13321},
    {QLocale::English, QLocale::India, 16393},
    {QLocale::Japanese, QLocale::Japan, 1041},
    {QLocale::Chinese, QLocale::China, 2052},
    {QLocale::Chinese, QLocale::Singapore, 4100},
    {QLocale::Chinese, QLocale::Taiwan, 1028},
    {QLocale::Chinese, QLocale::HongKong, 3076},
    {QLocale::Chinese, QLocale::Macao, 5124},
    {QLocale::Korean, QLocale::SouthKorea, 1042},
    {QLocale::Russian, QLocale::Russia, 1049},
    {QLocale::Ukrainian, QLocale::Ukraine, 1058},
    {QLocale::Bulgarian, QLocale::Bulgaria, 1026},
    {QLocale::German, QLocale::Germany, 1031},
    {QLocale::German, QLocale::Austria, 3079},
    {QLocale::German, QLocale::Switzerland, 2055},
    {QLocale::French, QLocale::France, 1036},
    {QLocale::French, QLocale::Canada, 3084},
    {QLocale::Spanish, QLocale::Spain, 3082},
    {QLocale::Spanish, QLocale::Mexico, 2058},
    {QLocale::Italian, QLocale::Italy, 1040},
    {QLocale::Dutch, QLocale::Netherlands, 1043},
    {QLocale::Portuguese, QLocale::Brazil, 1046},
    {QLocale::Portuguese, QLocale::Portugal, 2070},
    {QLocale::Swedish, QLocale::Sweden, 1053},
    {QLocale::Danish, QLocale::Denmark, 1030},
    {QLocale::NorwegianBokmal, QLocale::Norway, 1044},
    {QLocale::Finnish, QLocale::Finland, 1035},
    {QLocale::Polish, QLocale::Poland, 1045},
    {QLocale::Czech, QLocale::CzechRepublic, 1029},
    {QLocale::Slovak, QLocale::Slovakia, 1051},
    {QLocale::Hungarian, QLocale::Hungary, 1038},
    {QLocale::Romanian, QLocale::Romania, 1048},
    {QLocale::Croatian, QLocale::Croatia, 1050},
    {QLocale::Slovenian, QLocale::Slovenia, 1060},
    {QLocale::Greek, QLocale::Greece, 1032},
    {QLocale::Turkish, QLocale::Turkey, 1055},
    {QLocale::Hebrew, QLocale::Israel, 1037},
    {QLocale::Arabic, QLocale::SaudiArabia, 1025},
    {QLocale::Arabic, QLocale::Egypt, 3073},
    {QLocale::Persian, QLocale::Iran, 1065},
    {QLocale::Estonian, QLocale::Estonia, 1061},
    {QLocale::Latvian, QLocale::Latvia, 1062},
    {QLocale::Lithuanian, QLocale::Lithuania, 1063},
    {QLocale::Vietnamese, QLocale::Vietnam, 1066},
    {QLocale::Thai, QLocale::Thailand, 1054},
};

// Exact match on language and territory, with the script ignored. English/Canada gives 4105, and a
// pair that is not in the table gives 0.
long lcidOf(const QLocale &locale)
{
    for (const LcidEntry &e : kLcids)
        if (e.language == locale.language() && e.territory == locale.territory()) return e.lcid;
    return 0;
}

// The language alone decides, except for Chinese and Serbian. Chinese in Taiwan, Hong Kong or
// Macao, or in Traditional script, gives 950, and other Chinese gives 936. Latin-script Serbian
// gives 1250 and other Serbian gives 1251. Languages that are not listed give 0.
int codePageOf(const QLocale &locale)
{
    switch (locale.language()) {
    case QLocale::Japanese:
        return 932;
    case QLocale::Korean:
        return 949;
    case QLocale::Chinese: {
        const auto t = locale.territory();
        const bool traditional = locale.script() == QLocale::TraditionalChineseScript ||
                                 t == QLocale::Taiwan || t == QLocale::HongKong ||
                                 t == QLocale::Macao;
        return traditional ? 950 : 936;
    }
    case QLocale::Czech:
    case QLocale::Polish:
    case QLocale::Hungarian:
    case QLocale::Slovak:
    case QLocale::Slovenian:
    case QLocale::Croatian:
    case QLocale::Romanian:
    case QLocale::Albanian:
    case QLocale::Bosnian:
        return 1250;
    case QLocale::Russian:
    case QLocale::Ukrainian:
    case QLocale::Belarusian:
    case QLocale::Bulgarian:
    case QLocale::Macedonian:
    case QLocale::Kazakh:
    case QLocale::Kyrgyz:
    case QLocale::Mongolian:
    case QLocale::Tatar:
        return 1251;
    case QLocale::Serbian:
        return locale.script() == QLocale::LatinScript ? 1250 : 1251;
    case QLocale::Greek:
        return 1253;
    case QLocale::Turkish:
    case QLocale::Azerbaijani:
    case QLocale::Uzbek:
        return 1254;
    case QLocale::Hebrew:
        return 1255;
    case QLocale::Arabic:
    case QLocale::Persian:
    case QLocale::Urdu:
        return 1256;
    case QLocale::Estonian:
    case QLocale::Latvian:
    case QLocale::Lithuanian:
        return 1257;
    case QLocale::Vietnamese:
        return 1258;
    case QLocale::Thai:
        return 874;
    case QLocale::English:
    case QLocale::German:
    case QLocale::French:
    case QLocale::Spanish:
    case QLocale::Italian:
    case QLocale::Portuguese:
    case QLocale::Dutch:
    case QLocale::Danish:
    case QLocale::Swedish:
    case QLocale::NorwegianBokmal:
    case QLocale::NorwegianNynorsk:
    case QLocale::Finnish:
    case QLocale::Icelandic:
    case QLocale::Irish:
    case QLocale::Catalan:
    case QLocale::Basque:
    case QLocale::Galician:
    case QLocale::Afrikaans:
    case QLocale::Indonesian:
    case QLocale::Malay:
    case QLocale::Swahili:
    case QLocale::Faroese:
    case QLocale::Luxembourgish:
    case QLocale::C:
        return 1252;
    default:
        return 0; // Unicode-only locales have no ANSI code page
    }
}

// An id in this list makes CharsetForLocale return charset 0 before the code page is considered.
bool isEnglishLcid(long lcid)
{
    switch (lcid) {
    case 1033:
    case 2057:
    case 3081:
    case 4105:
    case 5129:
    case 6153:
    case 7177:
    case 8201:
    case 9225:
    case 10249:
    case 11273:
    case 12297:
    case 13321:
        return true;
    default:
        return false;
    }
}

// Strict bounds: 7.5 and the default 8 apply, while 7 and 30 leave each control's own size.
bool sizeApplies(double size)
{
    return size > 7 && size < 30;
}

// Qt's own child widgets (object names starting "qt_"), header views and scroll bars are skipped
// by ApplyFont. The table headers are styled separately through their grid.
bool isInternal(const QWidget *w)
{
    return w->objectName().startsWith(QLatin1String("qt_")) ||
           qobject_cast<const QHeaderView *>(w) || qobject_cast<const QScrollBar *>(w);
}

// Both roles are set, so editable text and label-style text take the same colour.
void setTextColor(QWidget *w, const QColor &color)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Text, color);
    p.setColor(QPalette::WindowText, color);
    w->setPalette(p);
}

} // namespace

// A function-local static, built on first call and shared for the rest of the run, so the returned
// reference stays valid.
FontSettings &programFont()
{
    static FontSettings font;
    return font;
}

// Each key falls back to the default given here. FontCharset 1 means the charset is derived from
// the locale, and the file key "ForeColor" fills FontForeColor.
FontSettings ReadFontSettings(const QString &file)
{
    FontSettings f;
    f.FontName = ReadIni(file, kSection, QStringLiteral("FontName"), QString());
    f.FontSize = ReadIniNumber(file, kSection, QStringLiteral("FontSize"), 8);
    f.FontCharset = ReadIniInt(file, kSection, QStringLiteral("FontCharset"), 1);
    f.FontForeColor = ReadIniInt(file, kSection, QStringLiteral("ForeColor"), 0);
    f.FontBold = ReadIniBool(file, kSection, QStringLiteral("FontBold"), false);
    f.FontItalic = ReadIniBool(file, kSection, QStringLiteral("FontItalic"), false);
    return f;
}

// Values are written in the iniNumber and iniBool forms that the ReadIni calls in ReadFontSettings
// parse back.
Status WriteFontSettings(const QString &file, const FontSettings &f)
{
    return writeIniKeys(file, kSection,
                        {{QStringLiteral("FontName"), f.FontName},
                         {QStringLiteral("FontSize"), iniNumber(f.FontSize)},
                         {QStringLiteral("FontCharset"), iniNumber(f.FontCharset)},
                         {QStringLiteral("ForeColor"), iniNumber(f.FontForeColor)},
                         {QStringLiteral("FontBold"), iniBool(f.FontBold)},
                         {QStringLiteral("FontItalic"), iniBool(f.FontItalic)}});
}

// The result is built in order: locale id, then code page, then charset. Japanese/Japan gives
// 1041, code page 932, charset 128, a font name and size 9. English/Nigeria is not in the locale
// table and gets lcid 0, but code page 1252 still gives charset 0 through the switch.
LocaleCharset CharsetForLocale(const QLocale &locale)
{
    LocaleCharset r;
    r.lcid = lcidOf(locale);
    r.codePage = codePageOf(locale);
    // English locale ids short-circuit to charset 0 and bring no font.
    if (isEnglishLcid(r.lcid)) {
        r.charset = 0;
        return r;
    }
    switch (r.codePage) {
    case 932:
        r.charset = 128;
        r.setsFont = true;
        // The East Asian cases give the font name as UTF-16 escapes together with size 9, and they
        // set setsFont so the overload copies both.
        r.fontName = QString::fromUtf16(u"\uFF2D\uFF33\u0020\uFF30\u30B4\u30B7\u30C3\u30AF");
        r.fontSize = 9;
        break;
    case 936:
        r.charset = 134;
        r.setsFont = true;
        r.fontName = QString::fromUtf16(u"\u5B8B\u4F53");
        r.fontSize = 9;
        break;
    case 949:
        r.charset = 129;
        r.setsFont = true;
        r.fontName = QString::fromUtf16(u"\uAD74\uB9BC");
        r.fontSize = 9;
        break;
    case 950:
        r.charset = 136;
        r.setsFont = true;
        r.fontName = QString::fromUtf16(u"\u65B0\u7D30\u660E\u9AD4");
        r.fontSize = 9;
        break;
    case 1250:
        r.charset = 238;
        break;
    case 1251:
        r.charset = 204;
        break;
    case 1252:
        r.charset = 0;
        break;
    case 1253:
        r.charset = 161;
        break;
    case 1254:
        r.charset = 162;
        break;
    case 1255:
        r.charset = 177;
        break;
    case 1256:
        r.charset = 178;
        break;
    case 1257:
        r.charset = 186;
        break;
    // Code page 0 and any code page not listed, such as 874 or 1258, give charset 1.
    default:
        r.charset = 1;
        break;
    }
    return r;
}

// Name and size are copied only when the mapping brings a font. The charset is returned to the
// caller and is not stored in font.FontCharset.
long CharsetForLocale(FontSettings &font, const QLocale &locale)
{
    const LocaleCharset r = CharsetForLocale(locale);
    if (r.setsFont) {
        font.FontName = r.fontName;
        font.FontSize = r.fontSize;
    }
    return r.charset;
}

// SystemLcid is refreshed on each call. A size above 30 is reset to 8 in the caller's settings,
// which are passed by reference. For example, 45 becomes 8, while 30 stays 30 and is then not
// applied by sizeApplies.
void ApplyFont(QWidget *form, FontSettings &font)
{
    if (!form) return;
    font.SystemLcid = lcidOf(QLocale::system());
    if (font.FontSize > 30) font.FontSize = 8;
    const bool withSize = sizeApplies(font.FontSize);
    const QColor color = colorFromWinRgb(font.FontForeColor);

    // findChildren searches all descendants by default, not only direct children. The form itself
    // is not included.
    const auto widgets = form->findChildren<QWidget *>();
    for (QWidget *w : widgets) {
        if (isInternal(w)) continue;
        // The geometry is taken before the font changes, so it can be restored afterwards.
        const QRect before = w->geometry();
        QFont f = w->font();
        if (!font.FontName.isEmpty()) f.setFamily(font.FontName);
        if (withSize) f.setPointSizeF(font.FontSize);

        // Only these text-entry kinds take the colour, bold and italic. Other controls, such as
        // labels and buttons, get only the family and size.
        const bool textBox = qobject_cast<QLineEdit *>(w) || qobject_cast<QTextEdit *>(w) ||
                             qobject_cast<QPlainTextEdit *>(w) || qobject_cast<QComboBox *>(w) ||
                             (qobject_cast<QListView *>(w) != nullptr);
        if (textBox) {
            setTextColor(w, color);
            f.setBold(font.FontBold);
            f.setItalic(font.FontItalic);
        }
        w->setFont(f);

        // A table view is not in the text-box list, so it gets its colour here. Its headers were
        // skipped by isInternal, so they are styled through the grid: the top header is bold and
        // the side header uses the grid's own font.
        if (auto *grid = qobject_cast<QTableView *>(w)) {
            setTextColor(grid, color);
            QFont head = grid->horizontalHeader()->font();
            if (!font.FontName.isEmpty()) head.setFamily(font.FontName);
            if (withSize) head.setPointSizeF(font.FontSize);
            head.setBold(true);
            grid->horizontalHeader()->setFont(head);
            grid->verticalHeader()->setFont(f);
        }
        // A font change never moves or resizes a control that the window placed itself.
        if (!w->parentWidget() || !w->parentWidget()->layout())
            w->setGeometry(before.x(), w->geometry().y(), before.width(), w->geometry().height());
    }
}

} // namespace velmora
