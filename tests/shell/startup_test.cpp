/*
 * Tests for start-up helpers, each run against a temporary program folder from test::TempHome.
 * They cover copying the delivered database, resolving program and settings file paths, reading
 * font settings from the ini file, mapping locales to charsets, applying font settings to a form's
 * widgets, and saving and restoring grid column widths. Each test builds its own TempHome, so
 * files written by one test never reach another. The grid test writes ini values with WriteIni
 * first, then checks how SaveGridLayout merges its widths into them and how LoadGridLayout reads
 * them back.
 */
#include "core/inifile.h"
#include "core/programfolder.h"
#include "shell/fontsettings.h"
#include "shell/gridlayout.h"
#include "shell/startup.h"
#include "shell/winunits.h"
#include "tests/support/testsupport.h"

#include <QDateTime>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QWidget>

#include <gtest/gtest.h>

using namespace velmora;

namespace {

// Returns an empty array when the file cannot be opened, so a missing file compares unequal to any
// non-empty expected content.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ASSERT_TRUE inside a void helper only returns from this helper, so a failed open marks the test
// failed but the caller keeps running.
void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

// The result's value reports whether a copy was made. It is true on the first call, when only the
// delivered .ddb exists. It is false on the second call, because an existing .mdb is kept even
// after the delivered file has changed.
TEST(Startup, BootstrapCopiesTheDeliveredFileOnlyWhenTheWorkingFileIsMissing)
{
    test::TempHome home;
    writeAll(home.file("plandb.ddb"), "delivered");
    auto made = BootstrapDatabase(programFolder());
    ASSERT_TRUE(made.ok()) << made.error().toStdString();
    EXPECT_TRUE(made.value());
    EXPECT_EQ(readAll(home.file("plandb.mdb")), "delivered");

    writeAll(home.file("plandb.mdb"), "working");
    writeAll(home.file("plandb.ddb"), "newer delivered");
    made = BootstrapDatabase(programFolder());
    ASSERT_TRUE(made.ok());
    EXPECT_FALSE(made.value());
    EXPECT_EQ(readAll(home.file("plandb.mdb")), "working");
}

// With no delivered file, bootstrapping still succeeds, but it reports that nothing was made and
// creates no working file.
TEST(Startup, NoDeliveredFileLeavesTheFolderWithoutDatabase)
{
    test::TempHome home;
    auto made = BootstrapDatabase(programFolder());
    ASSERT_TRUE(made.ok());
    EXPECT_FALSE(made.value());
    EXPECT_FALSE(QFile::exists(home.file("plandb.mdb")));
}

// A leading backslash in the name is accepted, so "\\Planora.ini" resolves to the same path as
// settingsFile().
TEST(Startup, ProgramFilesLiveInTheProgramFolder)
{
    test::TempHome home;
    EXPECT_EQ(programFile("\\Planora.ini"), home.file("Planora.ini"));
    EXPECT_EQ(settingsFile(), home.file("Planora.ini"));
}

TEST(Startup, FontSettingsDefaultsAndBadNumbers)
{
    test::TempHome home;
    // With no ini file present the defaults apply: size 8, charset 1, colour 0, an empty name, and
    // neither bold nor italic.
    FontSettings f = ReadFontSettings(settingsFile());
    EXPECT_EQ(f.FontName, "");
    EXPECT_DOUBLE_EQ(f.FontSize, 8);
    EXPECT_EQ(f.FontCharset, 1);
    EXPECT_EQ(f.FontForeColor, 0);
    EXPECT_FALSE(f.FontBold);
    EXPECT_FALSE(f.FontItalic);
    // A non-numeric size falls back to the default 8, while the text "True" is read as bold.
    WriteIni(settingsFile(), "Main_Font", "FontSize", "abc");
    WriteIni(settingsFile(), "Main_Font", "FontBold", "True");
    f = ReadFontSettings(settingsFile());
    EXPECT_DOUBLE_EQ(f.FontSize, 8);
    EXPECT_TRUE(f.FontBold);
}

TEST(Startup, CharsetForLocaleTable)
{
    struct Case
    {
        QLocale locale;
        long charset;
        int codePage;
        bool setsFont;
    };
    // Each row pairs a locale with the charset, code page and setsFont flag that CharsetForLocale
    // must return; only the four East Asian rows set a font.
    const Case cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), 0, 1252, false},
        {QLocale(QLocale::English, QLocale::UnitedKingdom), 0, 1252, false},
        {QLocale(QLocale::Japanese, QLocale::Japan), 128, 932, true},
        {QLocale(QLocale::Chinese, QLocale::China), 134, 936, true},
        {QLocale(QLocale::Korean, QLocale::SouthKorea), 129, 949, true},
        {QLocale(QLocale::Chinese, QLocale::Taiwan), 136, 950, true},
        {QLocale(QLocale::Polish, QLocale::Poland), 238, 1250, false},
        {QLocale(QLocale::Russian, QLocale::Russia), 204, 1251, false},
        {QLocale(QLocale::German, QLocale::Germany), 0, 1252, false},
        {QLocale(QLocale::Greek, QLocale::Greece), 161, 1253, false},
        {QLocale(QLocale::Turkish, QLocale::Turkey), 162, 1254, false},
        {QLocale(QLocale::Hebrew, QLocale::Israel), 177, 1255, false},
        {QLocale(QLocale::Arabic, QLocale::SaudiArabia), 178, 1256, false},
        {QLocale(QLocale::Lithuanian, QLocale::Lithuania), 186, 1257, false},
        {QLocale(QLocale::Vietnamese, QLocale::Vietnam), 1, 1258, false},
        {QLocale(QLocale::Hindi, QLocale::India), 1, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        const LocaleCharset r = CharsetForLocale(c.locale);
        EXPECT_EQ(r.charset, c.charset);
        EXPECT_EQ(r.codePage, c.codePage);
        EXPECT_EQ(r.setsFont, c.setsFont);
    }
    EXPECT_EQ(CharsetForLocale(QLocale(QLocale::English, QLocale::UnitedStates)).lcid, 1033);

    // The two-argument form returns the charset. For a locale that sets a font, it fills an empty
    // FontName and sets size 9; a name already present, as in the Russian case, is left unchanged.
    FontSettings jp;
    EXPECT_EQ(CharsetForLocale(jp, QLocale(QLocale::Japanese, QLocale::Japan)), 128);
    EXPECT_EQ(jp.FontName, QString::fromUtf16(u"\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF"));
    EXPECT_DOUBLE_EQ(jp.FontSize, 9);
    FontSettings ru;
    ru.FontName = "Designed";
    EXPECT_EQ(CharsetForLocale(ru, QLocale(QLocale::Russian, QLocale::Russia)), 204);
    EXPECT_EQ(ru.FontName, "Designed");
}

TEST(ApplyFont, SizeRulesAndGeometry)
{
    struct Case
    {
        double size;
        double expectedSetting;
        bool applied;
    };
    // Traced: size 31 is reset to 8 in the settings and 8 is applied. Sizes 30 and 7 stay in the
    // settings, but the edit keeps its designed 11 points. Size 12 is kept and applied.
    const Case cases[] = {{31, 8, true}, {30, 30, false}, {7, 7, false}, {12, 12, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.size);
        QWidget form;
        auto *edit = new QLineEdit(&form);
        edit->setGeometry(10, 20, 150, 24);
        QFont designed = edit->font();
        designed.setPointSizeF(11);
        edit->setFont(designed);
        FontSettings font;
        font.FontSize = c.size;
        font.FontBold = true;
        font.FontForeColor = 0x0000FF; // red in the low byte
        // Bold and colour are applied whatever the size, and the edit keeps its designed position
        // and width.
        ApplyFont(&form, font);
        EXPECT_DOUBLE_EQ(font.FontSize, c.expectedSetting);
        EXPECT_DOUBLE_EQ(edit->font().pointSizeF(), c.applied ? c.expectedSetting : 11.0);
        EXPECT_TRUE(edit->font().bold());
        EXPECT_EQ(edit->palette().color(QPalette::Text), QColor(255, 0, 0));
        EXPECT_EQ(edit->geometry().x(), 10);
        EXPECT_EQ(edit->geometry().width(), 150);
    }
}

// An empty FontName keeps each widget's designed family while the size is still applied, and a
// table view's horizontal header is made bold.
TEST(ApplyFont, GridHeadersAreBoldAndEmptyNameKeepsDesignedFont)
{
    QWidget form;
    auto *label = new QLabel("Name", &form);
    QFont designed("DejaVu Serif");
    label->setFont(designed);
    auto *grid = new QTableView(&form);
    FontSettings font;
    font.FontSize = 10;
    ApplyFont(&form, font);
    EXPECT_EQ(label->font().family(), "DejaVu Serif");
    EXPECT_DOUBLE_EQ(label->font().pointSizeF(), 10);
    EXPECT_TRUE(grid->horizontalHeader()->font().bold());
    EXPECT_DOUBLE_EQ(grid->font().pointSizeF(), 10);
}

TEST(GridLayout, ColumnNumbersStartAtTheFirstVisibleColumn)
{
    test::TempHome home;
    // Column 0 is the record key, never stored; "Column1" is the first visible column.
    QStandardItemModel model(1, 4);
    QTableView grid;
    grid.setModel(&model);
    grid.setColumnWidth(0, 30);
    grid.setColumnWidth(1, 100);
    grid.setColumnWidth(2, 50);
    grid.setColumnWidth(3, 80);
    // programFile also accepts a name without a leading backslash.
    const QString file = programFile("ProjectGr.ini");
    // A width stored ahead of time for the column about to be hidden, so the test can show that
    // saving leaves a hidden column's entry alone.
    WriteIni(file, "TaskListGridColumn", "Column2", "999");
    grid.setColumnHidden(2, true);
    SaveGridLayout(&grid, "TaskList");
    EXPECT_EQ(ReadIni(file, "TaskListGridColumn", "Column0", "absent"), "absent");
    // Widths are stored in twips at 15 per pixel here: 100 pixels is saved as "1500" and 80 as
    // "1200". Keys number the model's columns directly, so a four-column model never writes
    // Column4.
    EXPECT_EQ(ReadIni(file, "TaskListGridColumn", "Column1", ""), "1500");
    EXPECT_EQ(ReadIni(file, "TaskListGridColumn", "Column2", ""), "999"); // hidden: kept
    EXPECT_EQ(ReadIni(file, "TaskListGridColumn", "Column3", ""), "1200");
    EXPECT_EQ(ReadIni(file, "TaskListGridColumn", "Column4", "absent"), "absent");

    QStandardItemModel other(1, 4);
    QTableView reloaded;
    reloaded.setModel(&other);
    reloaded.setColumnWidth(0, 30);
    // Loading converts twips back to pixels, so columns 1 and 3 return to 100 and 80 and column 2
    // takes the converted 999. Column 0 has no entry and keeps the 30 set before loading.
    LoadGridLayout(&reloaded, "TaskList");
    EXPECT_EQ(reloaded.columnWidth(0), 30);
    EXPECT_EQ(reloaded.columnWidth(1), 100);
    EXPECT_EQ(reloaded.columnWidth(2), twipsToPixels(999));
    EXPECT_EQ(reloaded.columnWidth(3), 80);

    // A grid whose model has no rows ignores a stored RowHeight, so the default row size stays
    // unchanged.
    QStandardItemModel empty(0, 1);
    QTableView none;
    none.setModel(&empty);
    const int before = none.verticalHeader()->defaultSectionSize();
    WriteIni(file, "EmptyGridColumn", "RowHeight", "900");
    LoadGridLayout(&none, "Empty");
    EXPECT_EQ(none.verticalHeader()->defaultSectionSize(), before);
}
