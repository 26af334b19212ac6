#include "mail/mailstore.h"

#include "core/inifile.h"
#include "core/programfolder.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace velmora;

namespace {

void makeMaildir(const QString &path)
{
    for (const char *sub : {"cur", "new", "tmp"})
        ASSERT_TRUE(QDir().mkpath(path + "/" + sub));
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

TEST(MailStore, RootComesFromTheSettingsWithTheHomeFolderExpanded)
{
    test::TempHome home;
    EXPECT_EQ(mailStoreRoot(), QDir::homePath() + "/Mail");
    ASSERT_TRUE(WriteIni(settingsFile(), "PlanMain", "MailStore", "~/Post box"));
    EXPECT_EQ(mailStoreRoot(), QDir::homePath() + "/Post box");
    ASSERT_TRUE(WriteIni(settingsFile(), "PlanMain", "MailStore", home.file("store")));
    EXPECT_EQ(mailStoreRoot(), home.file("store"));
}

TEST(MailStore, ListsMaildirsMboxFilesAndTheirSubFoldersInTreeOrder)
{
    test::TempHome home;
    const QString root = home.file("store");
    makeMaildir(root + "/Inbox");
    makeMaildir(root + "/Inbox/.Orders");
    makeMaildir(root + "/Inbox/.Orders.Shop");
    writeFile(root + "/archive", "From a@x Mon Jan  1 00:00:00 2024\nSubject: a\n\nbody\n");
    writeFile(root + "/notes.txt", "not mail\n");
    writeFile(root + "/contacts.vcf", "BEGIN:VCARD\n");
    ASSERT_TRUE(QDir().mkpath(root + "/empty"));
    ASSERT_TRUE(QDir().mkpath(root + "/Work"));
    makeMaildir(root + "/Work/Clients");
    makeMaildir(root + "/.hidden");

    const QVector<MailFolder> folders = listMailFolders(root);
    QStringList shown;
    for (const MailFolder &f : folders)
        shown << indentedFolderName(f);
    EXPECT_EQ(shown,
              (QStringList{"archive", "Inbox", "  -Orders", "  -Shop", "Work", "  -Clients"}));

    ASSERT_EQ(folders.size(), 6);
    EXPECT_EQ(folders[0].kind, MailFolderKind::Mbox);
    EXPECT_EQ(folders[1].kind, MailFolderKind::Maildir);
    EXPECT_EQ(folders[1].path, root + "/Inbox");
    EXPECT_EQ(folders[2].entryId, "Inbox/.Orders");
    // A plain directory that only groups folders cannot be imported from.
    EXPECT_TRUE(folders[4].path.isEmpty());
    EXPECT_EQ(folders[5].entryId, "Work/Clients");
    EXPECT_EQ(folders[5].depth, 1);
}

TEST(MailStore, DeepFoldersAreIndentedByFourBlanksPerLevel)
{
    MailFolder f;
    f.name = "Deep";
    f.depth = 3;
    EXPECT_EQ(indentedFolderName(f), "          -Deep");
}

TEST(MailStore, MissingStoreGivesNoFolders)
{
    test::TempHome home;
    EXPECT_TRUE(listMailFolders(home.file("nowhere")).isEmpty());
    EXPECT_TRUE(listMailFolders("").isEmpty());
}
