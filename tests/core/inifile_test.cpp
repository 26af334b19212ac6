#include "core/cipher.h"
#include "core/inifile.h"
#include "tests/support/testsupport.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <filesystem>

using namespace velmora;

namespace {

void writeRaw(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

TEST(IniFile, AbsentFileSectionOrKeyGivesTheDefault)
{
    test::TempHome home;
    const QString file = home.file("Planora.ini");
    EXPECT_EQ(ReadIni(file, "PlanMain", "USN", "admin"), "admin");
    ASSERT_TRUE(WriteIni(file, "PlanMain", "USN", "bob"));
    EXPECT_EQ(ReadIni(file, "Other", "USN", "d"), "d");
    EXPECT_EQ(ReadIni(file, "PlanMain", "PWD", "d"), "d");
}

TEST(IniFile, SectionsAndKeysIgnoreCaseAndWritesReplaceInPlace)
{
    test::TempHome home;
    const QString file = home.file("Planora.ini");
    ASSERT_TRUE(WriteIni(file, "PlanMain", "MHeight", "6000"));
    ASSERT_TRUE(WriteIni(file, "planmain", "Mheight", "7000"));
    ASSERT_TRUE(WriteIni(file, "PLANMAIN", "Other", "x"));
    EXPECT_EQ(ReadIni(file, "PlanMain", "MHEIGHT", ""), "7000");
    EXPECT_EQ(ReadIni(file, "planmain", "other", ""), "x");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    EXPECT_EQ(text.count("[PlanMain]"), 1);
    EXPECT_EQ(text.toLower().count("mheight="), 1);
}

TEST(IniFile, EmptyValueIsPresentAndQuotesAreStripped)
{
    test::TempHome home;
    const QString file = home.file("a.ini");
    ASSERT_TRUE(WriteIni(file, "S", "Empty", ""));
    ASSERT_TRUE(WriteIni(file, "S", "Double", "\"/tmp/my file.mdb\""));
    ASSERT_TRUE(WriteIni(file, "S", "Single", "'x y'"));
    ASSERT_TRUE(WriteIni(file, "S", "Lonely", "\"open"));
    EXPECT_EQ(ReadIni(file, "S", "Empty", "default"), "");
    EXPECT_EQ(ReadIni(file, "S", "Double", ""), "/tmp/my file.mdb");
    EXPECT_EQ(ReadIni(file, "S", "Single", ""), "x y");
    EXPECT_EQ(ReadIni(file, "S", "Lonely", ""), "\"open");
}

TEST(IniFile, ValuesAreCutAt199Characters)
{
    test::TempHome home;
    const QString file = home.file("a.ini");
    const QString longValue(250, QChar('v'));
    ASSERT_TRUE(WriteIni(file, "S", "K", longValue));
    EXPECT_EQ(ReadIni(file, "S", "K", ""), longValue.left(199));
}

TEST(IniFile, FileIsPrivateAndNumbersFallBackToTheirDefault)
{
    test::TempHome home;
    const QString file = home.file("a.ini");
    ASSERT_TRUE(WriteIni(file, "Main_Font", "FontSize", "abc"));
    const auto perms = std::filesystem::status(file.toStdString()).permissions();
    EXPECT_EQ(perms & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_DOUBLE_EQ(ReadIniNumber(file, "Main_Font", "FontSize", 8), 8);
    ASSERT_TRUE(WriteIni(file, "Main_Font", "FontSize", "10"));
    EXPECT_DOUBLE_EQ(ReadIniNumber(file, "Main_Font", "FontSize", 8), 10);
}

TEST(IniFile, DamagedFileReadsAsFarAsItMakesSense)
{
    test::TempHome home;
    const QString file = home.file("bad.ini");
    QByteArray junk(
        "\x00\xff\xfe garbage\n[Good]\nno equals sign here\nKey=Value\n[Broken\nB=2\n=nokey\n", 82);
    junk.append(QByteArray(300, '\x01'));
    writeRaw(file, junk);
    EXPECT_EQ(ReadIni(file, "Good", "Key", ""), "Value");
    EXPECT_EQ(ReadIni(file, "Broken", "B", ""), "2");
    EXPECT_EQ(ReadIni(file, "Good", "no equals sign here", "d"), "d");
    ASSERT_TRUE(WriteIni(file, "Good", "Key", "New"));
    EXPECT_EQ(ReadIni(file, "Good", "Key", ""), "New");
    EXPECT_EQ(ReadIni(file, "Broken", "B", ""), "2");
}

TEST(IniFile, CipherCharactersSurviveWriteAndRead)
{
    test::TempHome home;
    const QString file = home.file("Planora.ini");
    QString all;
    for (int code = 100; code <= 199; ++code)
        all.append(cp1252Char(code));
    ASSERT_TRUE(WriteIni(file, "PlanMain", "PWD", all));
    EXPECT_EQ(ReadIni(file, "PlanMain", "PWD", ""), all);
}

TEST(IniFile, WriteToAnUnwritablePlaceFails)
{
    EXPECT_FALSE(WriteIni("/proc/velmora/none.ini", "S", "K", "V"));
}
