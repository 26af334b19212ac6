/*
 * Tests the settings-file layer: ReadIni and WriteIni for single keys, writeIniKeys for several
 * keys at once, and updateFile beneath them. updateFile reads the current content, passes it to a
 * callback and replaces the file with what comes back, while holding a lock file beside it. The
 * tests cover defaults, case-insensitive names, quotes, the 199-character limit, private
 * permissions, damaged and Windows-1252 files, full disks, concurrent writers and symbolic links.
 * TinyDisk mounts a small tmpfs, where permitted, so real out-of-space failures can occur.
 */
#include "core/cipher.h"
#include "core/inifile.h"
#include "core/safefile.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

using namespace velmora;

namespace {

void writeRaw(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray readRaw(const QString &path)
{
    QFile f(path);
    // A fixed marker instead of empty bytes, so a missing file never compares equal to an empty
    // one.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// True only when the mode bits are exactly owner read and write (0600), with nothing for group or
// others.
bool isPrivate(const QString &path)
{
    const auto perms = std::filesystem::status(path.toStdString()).permissions();
    return (perms & std::filesystem::perms::all) ==
           (std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

// A small file system of its own, mounted where the test may (root); else not mounted.
class TinyDisk
{
public:
    explicit TinyDisk(const QString &folder)
        : m_folder(QFile::encodeName(folder))
    {
        QDir().mkpath(folder);
        // mount needs privileges; if it fails, the object stays unmounted and the tmpfs cases are
        // skipped. 256k is 64 pages of 4096 bytes.
        m_mounted = ::mount("tmpfs", m_folder.constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                            "size=256k,mode=0700") == 0;
    }
    ~TinyDisk()
    {
        // MNT_DETACH unmounts even if something still holds the folder open.
        if (m_mounted) ::umount2(m_folder.constData(), MNT_DETACH);
    }
    bool mounted() const { return m_mounted; }

    // Fills the disk with one file, then gives back about `spare` bytes of it.
    void fill(const QString &filler, qint64 spare)
    {
        // Writes 4096-byte chunks until write returns nothing or fails, which on a full tmpfs
        // leaves errno at ENOSPC. The file is then shrunk by spare bytes: 8192 frees two pages.
        const int fd = ::open(QFile::encodeName(filler).constData(), O_WRONLY | O_CREAT, 0600);
        ASSERT_GE(fd, 0);
        const QByteArray chunk(4096, 'f');
        qint64 size = 0;
        for (;;) {
            const ssize_t n = ::write(fd, chunk.constData(), size_t(chunk.size()));
            if (n <= 0) break;
            size += n;
        }
        ASSERT_EQ(errno, ENOSPC);
        // qMax keeps the length from going negative if the disk took less than spare.
        ASSERT_EQ(::ftruncate(fd, qMax<qint64>(0, size - spare)), 0);
        ::close(fd);
    }

private:
    QByteArray m_folder;
    bool m_mounted = false;
};

// The settings a user has gathered: large enough that a nearly full disk cannot take a copy.
QVector<IniKey> manyKeys()
{
    // 400 keys of this length make a file larger than 8192 bytes, so two free pages cannot hold a
    // copy of it.
    QVector<IniKey> keys;
    for (int i = 0; i < 400; ++i)
        keys.append({QStringLiteral("Key%1").arg(i), QStringLiteral("value number %1").arg(i)});
    return keys;
}

} // namespace

TEST(IniFile, AbsentFileSectionOrKeyGivesTheDefault)
{
    test::TempHome home;
    const QString file = home.file("Planora.ini");
    // No file exists yet, so the default comes back.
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
    // Section and key match whatever their case, so this replaces the first value and adds no
    // second [PlanMain] header.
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
    // An empty value counts as present and wins over the default. Matching quotes around a value
    // are removed on reading, but a lone quote is kept.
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
    // 250 characters are written and only the first 199 are read back.
    EXPECT_EQ(ReadIni(file, "S", "K", ""), longValue.left(199));
}

TEST(IniFile, FileIsPrivateAndNumbersFallBackToTheirDefault)
{
    test::TempHome home;
    const QString file = home.file("a.ini");
    ASSERT_TRUE(WriteIni(file, "Main_Font", "FontSize", "abc"));
    const auto perms = std::filesystem::status(file.toStdString()).permissions();
    // The file is created with mode 0600.
    EXPECT_EQ(perms & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // A value that is not a number gives the default 8.
    EXPECT_DOUBLE_EQ(ReadIniNumber(file, "Main_Font", "FontSize", 8), 8);
    ASSERT_TRUE(WriteIni(file, "Main_Font", "FontSize", "10"));
    EXPECT_DOUBLE_EQ(ReadIniNumber(file, "Main_Font", "FontSize", 8), 10);
}

TEST(IniFile, DamagedFileReadsAsFarAsItMakesSense)
{
    test::TempHome home;
    const QString file = home.file("bad.ini");
    // Lines without '=', a section header without its closing bracket and an empty key name, mixed
    // with control bytes.
    static const char kJunk[] =
        "\x00\xff\xfe garbage\n[Good]\nno equals sign here\nKey=Value\n[Broken\nB=2\n=nokey\n";
    QByteArray junk(kJunk, sizeof kJunk - 1); // the leading NUL is part of the damage
    junk.append(QByteArray(300, '\x01'));
    writeRaw(file, junk);
    EXPECT_EQ(ReadIni(file, "Good", "Key", ""), "Value");
    // The header without a closing bracket still opens section Broken.
    EXPECT_EQ(ReadIni(file, "Broken", "B", ""), "2");
    EXPECT_EQ(ReadIni(file, "Good", "no equals sign here", "d"), "d");
    // Writing into the damaged file replaces Good's key and keeps the other readable key.
    ASSERT_TRUE(WriteIni(file, "Good", "Key", "New"));
    EXPECT_EQ(ReadIni(file, "Good", "Key", ""), "New");
    EXPECT_EQ(ReadIni(file, "Broken", "B", ""), "2");
}

TEST(IniFile, CipherCharactersSurviveWriteAndRead)
{
    test::TempHome home;
    const QString file = home.file("Planora.ini");
    QString all;
    // Characters for codes 100 to 199 from cp1252Char must come back unchanged.
    for (int code = 100; code <= 199; ++code)
        all.append(cp1252Char(code));
    ASSERT_TRUE(WriteIni(file, "PlanMain", "PWD", all));
    EXPECT_EQ(ReadIni(file, "PlanMain", "PWD", ""), all);
}

TEST(IniFile, WriteToAnUnwritablePlaceFails)
{
    // No file can be created under /proc, so WriteIni returns false.
    EXPECT_FALSE(WriteIni("/proc/velmora/none.ini", "S", "K", "V"));
}

// A disk that fills up keeps the old file byte for byte and the write says so, whether the lock
// file, the temporary copy or its last bytes are what does not fit; nothing is left behind.
TEST(IniFile, AFullDiskKeepsTheOldFileAndReportsTheFailure)
{
    // Injected uses setWriteLimitForTesting and runs everywhere; the two tmpfs cases need the
    // mount.
    enum class Fill { Injected, Full, NearlyFull };
    const struct
    {
        const char *name;
        Fill fill;
    } cases[] = {{"injected write failure", Fill::Injected},
                 {"tmpfs without a free page", Fill::Full},
                 {"tmpfs with two free pages", Fill::NearlyFull}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        test::TempHome home;
        const QString folder = home.file("disk");
        TinyDisk disk(folder);
        if (c.fill != Fill::Injected && !disk.mounted()) {
            std::cout << "[ note ] " << c.name << ": cannot mount here, case skipped\n";
            continue;
        }
        const QString file = folder + "/Planora.ini";
        // A large file first, so the failing write has to copy more than the free space can hold.
        ASSERT_TRUE(writeIniKeys(file, "PlanMain", manyKeys()).ok());
        const QByteArray before = readRaw(file);
        ASSERT_GT(before.size(), 8192);

        // The limit is set to 100 here and removed with -1 right after both writes, before any
        // check, so a failed check cannot leave it in place.
        if (c.fill == Fill::Injected)
            setWriteLimitForTesting(100);
        else
            disk.fill(folder + "/filler", c.fill == Fill::Full ? 0 : 8192);
        const Status st = writeIniKeys(file, "PlanMain", {{"USN", "bob"}, {"PWD", ""}});
        const bool single = WriteIni(file, "PlanMain", "Other", "x");
        setWriteLimitForTesting(-1);

        EXPECT_FALSE(st.ok());
        EXPECT_TRUE(st.error().contains(QDir::toNativeSeparators(file)))
            << st.error().toStdString();
        EXPECT_FALSE(single);
        // The old content byte for byte, still 0600, and no lock or temporary file left in the
        // folder.
        EXPECT_EQ(readRaw(file), before);
        EXPECT_TRUE(isPrivate(file));
        QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        left.removeAll("filler");
        EXPECT_EQ(left, QStringList{"Planora.ini"});

        QFile::remove(folder + "/filler"); // room again: the same write lands
        ASSERT_TRUE(writeIniKeys(file, "PlanMain", {{"USN", "bob"}}).ok());
        EXPECT_EQ(ReadIni(file, "PlanMain", "USN", ""), "bob");
        // Key399 shows that the earlier keys survived the rewrite that succeeded.
        EXPECT_EQ(ReadIni(file, "PlanMain", "Key399", ""), "value number 399");
    }
}

// Two copies writing one file at once: each read-change-replace waits for the other's, so every
// key of both arrives.
TEST(IniFile, TwoProcessesWritingAtOnceKeepEveryKey)
{
    test::TempHome home;
    const QString file = home.file("Planora.ini");
    constexpr int kEach = 500;
    QProcess first, second;
    // Each helper process writes kEach keys, named by its tag and a number with that number as
    // value, into section Keys.
    first.start(VELMORA_INIWRITER, {file, "A", QString::number(kEach)});
    second.start(VELMORA_INIWRITER, {file, "B", QString::number(kEach)});
    for (QProcess *p : {&first, &second}) {
        // Four minutes per process leaves room for 500 locked rewrites each.
        ASSERT_TRUE(p->waitForFinished(240000));
        EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
    }
    int missing = 0;
    for (const char *tag : {"A", "B"})
        for (int i = 0; i < kEach; ++i)
            if (ReadIni(file, "Keys", tag + QString::number(i), "") != QString::number(i))
                ++missing;
    EXPECT_EQ(missing, 0);
    EXPECT_TRUE(isPrivate(file));
    // The lock file is gone once both processes have finished.
    EXPECT_FALSE(QFileInfo::exists(file + ".lock"));
}

// The lock beside the file is private too, and is there only while a write runs.
TEST(IniFile, LockFileIsPrivateAndHeldOnlyForTheWrite)
{
    test::TempHome home;
    const QString file = home.file("List.ini");
    bool checked = false;
    // The callback runs while the lock exists, so it sees the lock at 0600; the bytes it returns
    // become the file.
    const Status st = updateFile(file, [&](const FileContent &current) -> Result<QByteArray> {
        EXPECT_FALSE(current.exists);
        EXPECT_TRUE(QFileInfo::exists(file + ".lock"));
        EXPECT_TRUE(isPrivate(file + ".lock"));
        checked = true;
        return QByteArray("1\n");
    });
    ASSERT_TRUE(st.ok()) << st.error().toStdString();
    EXPECT_TRUE(checked);
    EXPECT_FALSE(QFileInfo::exists(file + ".lock"));
    EXPECT_TRUE(isPrivate(file));
    EXPECT_EQ(readRaw(file), "1\n");
}

// A settings file that is a symbolic link (to a copy kept elsewhere) stays one: the file it names
// gets the new content, and nothing is left beside the link or the file.
TEST(IniFile, ASymbolicLinkIsWrittenThrough)
{
    test::TempHome home;
    ASSERT_TRUE(QDir().mkpath(home.file("kept")));
    const QString real = home.file("kept/Planora.ini");
    writeRaw(real, "[PlanMain]\nUSN=ann\n");
    const QString link = home.file("Planora.ini");
    // A relative link target, which must stay the same after writing.
    std::filesystem::create_symlink("kept/Planora.ini", link.toStdString());
    const QStringList before = QDir(home.path()).entryList(QDir::AllEntries | QDir::Hidden |
                                                           QDir::NoDotAndDotDot);

    ASSERT_TRUE(writeIniKeys(link, "PlanMain", {{"PWD", "x"}, {"USN", "bob"}}).ok());
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(std::filesystem::read_symlink(link.toStdString()), "kept/Planora.ini");
    // The existing key is replaced in place and the new key appended, in the real file.
    EXPECT_EQ(readRaw(real), "[PlanMain]\nUSN=bob\nPWD=x\n");
    EXPECT_TRUE(isPrivate(real));
    // No temporary or lock file is left beside the link or beside its target.
    EXPECT_EQ(QDir(home.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              before);
    EXPECT_EQ(QDir(home.file("kept")).entryList(QDir::AllEntries | QDir::Hidden |
                                                QDir::NoDotAndDotDot),
              QStringList{"Planora.ini"});
    ASSERT_TRUE(WriteIni(link, "PlanMain", "Other", "y"));
    EXPECT_EQ(ReadIni(real, "PlanMain", "Other", ""), "y");
    EXPECT_TRUE(QFileInfo(link).isSymLink());
}

// A file an older version wrote in Windows-1252 keeps its text when any key is written: it is
// read as Windows-1252 and written back as UTF-8.
TEST(IniFile, ALatin1FileKeepsItsText)
{
    test::TempHome home;
    const QString file = home.file("Planora.ini");
    // Some lines are in Windows-1252 and one is already in UTF-8.
    writeRaw(file, "[SendEmail]\r\nSignature=Gr\xfc\xdf"
                   "e\r\nFromName=J\xf6rg \x80 5\r\nSalut1=Gr\xc3\xbc\xc3\x9f Gott\r\n");
    // Reading decodes the Windows-1252 lines even before any write.
    EXPECT_EQ(ReadIni(file, "SendEmail", "Signature", ""), QString::fromUtf8("Grüße"));
    ASSERT_TRUE(WriteIni(file, "PlanMain", "USN", "bob"));
    EXPECT_EQ(ReadIni(file, "SendEmail", "Signature", ""), QString::fromUtf8("Grüße"));
    EXPECT_EQ(ReadIni(file, "SendEmail", "FromName", ""), QString::fromUtf8("Jörg € 5"));
    EXPECT_EQ(ReadIni(file, "SendEmail", "Salut1", ""), QString::fromUtf8("Grüß Gott"))
        << "a line already in UTF-8 beside them stays as it is";
    EXPECT_EQ(ReadIni(file, "PlanMain", "USN", ""), "bob");
    EXPECT_TRUE(readRaw(file).contains("Signature=Gr\xc3\xbc\xc3\x9f"
                                       "e"))
        << "now UTF-8";
}
