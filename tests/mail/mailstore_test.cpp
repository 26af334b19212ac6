/*
 * Tests the mail store on disk. The root comes from the settings, listMailFolders walks the store
 * into a tree of Maildir and mbox folders with depths and entry ids, and the names are indented
 * for display. mbox files are split into messages and unquoted. Each test uses its own TempHome,
 * so the home folder and the settings file belong to that test.
 */
#include "mail/mailstore.h"

#include "core/inifile.h"
#include "core/programfolder.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

using namespace velmora;

namespace {

// A folder with cur, new and tmp is taken as a Maildir.
void makeMaildir(const QString &path)
{
    // Each ASSERT stops only this helper, not the test that called it.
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
    // With no setting the root is Mail in the home folder. A leading ~ is expanded, and an
    // absolute path is used as it is given.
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
    // Only the file that starts with an mbox From line is listed. The text file, the vCard, the
    // empty folder and the dot folder at the root are left out.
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
    // The dotted subfolders are shown by their last dot-separated name. Work has no mail of its
    // own but is shown because it holds Clients.
    EXPECT_EQ(shown,
              (QStringList{"archive", "Inbox", "  -Orders", "  -Shop", "Work", "  -Clients"}));

    ASSERT_EQ(folders.size(), 6);
    EXPECT_EQ(folders[0].kind, MailFolderKind::Mbox);
    EXPECT_EQ(folders[1].kind, MailFolderKind::Maildir);
    EXPECT_EQ(folders[1].path, root + "/Inbox");
    // entryId is the path below the root.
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
    // Depth 1 has two blanks and each further level adds four, so depth 3 gives 2 + 4 + 4 = 10
    // blanks before the dash.
    EXPECT_EQ(indentedFolderName(f), "          -Deep");
}

TEST(MailStore, MissingStoreGivesNoFolders)
{
    test::TempHome home;
    EXPECT_TRUE(listMailFolders(home.file("nowhere")).isEmpty());
    EXPECT_TRUE(listMailFolders("").isEmpty());
}

namespace {

// The body of every message of an mbox file, as the store reads it.
QStringList mboxBodies(const QString &path)
{
    QStringList out;
    auto stored = listStoredMessages(path, MailFolderKind::Mbox);
    EXPECT_TRUE(stored.ok()) << stored.error().toStdString();
    if (stored)
        for (const StoredMessage &m : stored.value())
            out << QString::fromUtf8(m.bytes.mid(m.bytes.indexOf("\n\n") + 2));
    return out;
}

} // namespace

TEST(MailStore, MboxLinesAreUnquotedOnlyWhereTheWriterQuotedThem)
{
    test::TempHome home;
    // An mbox as Python's mailbox module writes it (mboxo): "From " is quoted, ">From " is not.
    const QString python = home.file("python.mbox");
    QProcess p;
    // Needs python3 at /usr/bin. The script writes one message whose body has a '>From' line and a
    // '> From' line.
    p.start("/usr/bin/python3", {"-c",
                                 "import mailbox, sys, email.message\n"
                                 "box = mailbox.mbox(sys.argv[1])\n"
                                 "m = email.message.EmailMessage()\n"
                                 "m['From'] = 'ann@x.com'\n"
                                 "m['Subject'] = 'quoted'\n"
                                 "m.set_content('Hello\\n>From quoted\\n> From a reply\\n')\n"
                                 "box.add(m)\n"
                                 "box.flush()\n",
                                 python});
    ASSERT_TRUE(p.waitForFinished(30000) && p.exitCode() == 0) << p.readAllStandardError().data();
    // Both quoted lines come back exactly as written.
    EXPECT_EQ(mboxBodies(python), QStringList{"Hello\n>From quoted\n> From a reply\n"});

    // mboxrd quotes every ">*From " once more; one ">" comes off, and only there.
    const QString rd = home.file("rd.mbox");
    // Lines carry one to three '>' before From, beside '> From' and '>Fromage'. Only the From
    // lines lose one '>', including the one in the second message.
    writeFile(rd, "From ann@x.com Tue Mar 17 10:00:00 2009\nSubject: rd\n\n"
                  ">From the start\n>>From quoted\n>>>From twice\n> From a reply\n"
                  ">Fromage\n\n"
                  "From bob@x.com Tue Mar 17 11:00:00 2009\nSubject: two\n\n>From again\n");
    EXPECT_EQ(mboxBodies(rd), (QStringList{"From the start\n>From quoted\n>>From twice\n"
                                           "> From a reply\n>Fromage\n",
                                           "From again\n"}));
}
