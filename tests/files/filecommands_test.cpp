/*
 * Tests for the Backup, New and Restore commands of `DatabaseFileCommands`. File dialogs are
 * answered by a queued `ScriptedChooser` and messages by a `ScriptedPrompter`. Each test checks
 * what the dialogs proposed, which messages were shown, which files exist afterwards, and which
 * `PlanMain` entries the settings file holds. The fixture makes a 50-task database as the one in
 * use and an empty template, iplandb.ddb, that New copies from. The restore test plugs in the
 * `beforeReplacingInUse` and `afterReplacingInUse` callbacks to watch how a database in use is
 * released and taken back.
 */
#include "core/inifile.h"
#include "core/programfolder.h"
#include "files/filecommands.h"
#include "files/progress.h"
#include "tests/files/filesfixture.h"
#include "tests/support/scriptedprompter.h"

#include <QDate>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace velmora;
using namespace velmora::test;

namespace {

// Answers the file dialogs from a queue and remembers what each one proposed.
class ScriptedChooser final : public FileChooser
{
public:
    QStringList answers;
    // Each dialog's request is recorded even when no answer is left, so tests can inspect titles,
    // folders and proposed names.
    QVector<Request> asked;
    QString choose(const Request &request) override
    {
        asked.append(request);
        // Once the queue is used up, an empty string is returned. For example, the second backup
        // in the first test gets no path.
        return answers.isEmpty() ? QString() : answers.takeFirst();
    }
};

class FileCommands : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_db = m_home.file(QStringLiteral("plandb.mdb"));
        makeDatabase(m_db, 50);
        m_template = m_home.file(QStringLiteral("iplandb.ddb"));
        makeDatabase(m_template, 0);
        // Commands see plandb.mdb as the database in use unless a test writes a different
        // `Database` entry into the settings.
        m_commands.databaseInUse = m_db;
    }
    void TearDown() override { Database::closeAll(); }

    QString setting(const QString &key) const
    {
        // "<absent>" is returned when the key is missing, which lets tests check that nothing was
        // remembered.
        return ReadIni(settingsFile(), "PlanMain", key, "<absent>");
    }

    TempHome m_home;
    ScriptedPrompter m_prompter;
    ScriptedChooser m_chooser;
    NoProgress m_progress;
    // This member is declared after the chooser, prompter and progress it refers to, so those are
    // already built when it is constructed.
    DatabaseFileCommands m_commands{m_chooser, m_prompter, m_progress};
    QString m_db;
    QString m_template;
};

TEST_F(FileCommands, BackupProposesTheLastArchiveAndRemembersTheChosenOne)
{
    const QString zip = m_home.file(QStringLiteral("saved/mine.zip"));
    QDir().mkpath(m_home.file("saved"));
    m_chooser.answers << zip;
    m_commands.backup();
    ASSERT_EQ(m_chooser.asked.size(), 1);
    const FileChooser::Request &r = m_chooser.asked.first();
    EXPECT_TRUE(r.save);
    EXPECT_EQ(r.title, "Backup current database As");
    EXPECT_EQ(r.filter, "Zip Files (*.zip)");
    EXPECT_EQ(r.folder, programFolder());
    // With no remembered archive, the proposed name is "C_" plus the database's base name, and the
    // folder is the program folder.
    EXPECT_EQ(r.proposedName, "C_plandb.zip");
    EXPECT_EQ(r.defaultSuffix, "zip");
    EXPECT_TRUE(m_prompter.shown().isEmpty()) << m_prompter.texts().join('|').toStdString();
    EXPECT_TRUE(QFileInfo(zip).isFile());
    EXPECT_EQ(setting("DatabaseC"), zip);
    // The raw file shows that the path is stored wrapped in single quotes, while `ReadIni` returns
    // it without them.
    EXPECT_TRUE(readAll(settingsFile()).contains("DatabaseC='" + zip.toUtf8() + "'"));

    // The next backup starts where this one went.
    m_chooser.asked.clear();
    m_commands.backup();
    EXPECT_EQ(m_chooser.asked.first().folder, m_home.file("saved"));
    EXPECT_EQ(m_chooser.asked.first().proposedName, "mine.zip");
}

TEST_F(FileCommands, BackupOfAMissingDatabaseSaysSoAndWritesNothing)
{
    // A database that does not exist is named as current, so the command must stop before any
    // dialog appears.
    WriteIni(settingsFile(), "PlanMain", "Database", "'" + m_home.file("gone.mdb") + "'");
    m_chooser.answers << m_home.file("x.zip");
    m_commands.backup();
    EXPECT_EQ(m_prompter.texts(),
              QStringList{" Can not find a current database!Use Menu item 'Connect'"});
    EXPECT_TRUE(m_chooser.asked.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(m_home.file("x.zip")));
    EXPECT_EQ(setting("DatabaseC"), "<absent>");
}

TEST_F(FileCommands, BackupStopsQuietlyForANonMdbDatabaseAndRefusesUnkeepablePaths)
{
    const QString other = m_home.file("other.db");
    ASSERT_TRUE(QFile::copy(m_db, other));
    // The copy has a ".db" suffix, and the backup ends without a dialog or a message.
    WriteIni(settingsFile(), "PlanMain", "Database", "'" + other + "'");
    m_chooser.answers << m_home.file("x.zip");
    m_commands.backup();
    EXPECT_TRUE(m_chooser.asked.isEmpty());
    EXPECT_TRUE(m_prompter.shown().isEmpty());

    // A path the settings file would cut short is refused before anything is written.
    WriteIni(settingsFile(), "PlanMain", "Database", "'" + m_db + "'");
    // The folder of 120 'd' characters plus the name of 120 'z' characters makes the path too long
    // to keep in the settings file.
    const QString deep = m_home.file(QString(120, 'd') + "/" + QString(120, 'z') + ".zip");
    QDir().mkpath(QFileInfo(deep).path());
    m_chooser.answers.clear();
    m_chooser.answers << deep;
    m_commands.backup();
    ASSERT_EQ(m_prompter.texts().size(), 1);
    EXPECT_TRUE(m_prompter.texts().first().contains("too long"));
    EXPECT_FALSE(QFileInfo::exists(deep));
    EXPECT_EQ(setting("DatabaseC"), "<absent>");
}

TEST_F(FileCommands, BackupOntoTheDatabaseIsRefusedAndNotRemembered)
{
    const QByteArray before = readAll(m_db);
    m_chooser.answers << m_db;
    m_commands.backup();
    ASSERT_EQ(m_prompter.shown().size(), 1);
    EXPECT_FALSE(m_prompter.shown().first().question);
    EXPECT_TRUE(m_prompter.texts().first().contains("itself"));
    EXPECT_EQ(readAll(m_db), before);
    EXPECT_EQ(setting("DatabaseC"), "<absent>");
}

TEST_F(FileCommands, ReplacingAnArchiveAsksAndNoKeepsIt)
{
    const QString zip = m_home.file("C_plandb.zip");
    writeZip(zip, {{"old.mdb", "old"}});
    const QByteArray old = readAll(zip);
    // Answering No to the replace question must leave the old archive's bytes and the settings
    // unchanged.
    m_prompter.answer(false);
    m_chooser.answers << zip;
    m_commands.backup();
    ASSERT_EQ(m_prompter.shown().size(), 1);
    const auto &q = m_prompter.shown().first();
    EXPECT_EQ(q.text, "Are you sure you want to replace existing file?");
    EXPECT_EQ(q.title, "Save");
    EXPECT_FALSE(q.defaultYes);
    // The question defaults to No and carries help context 1000.
    EXPECT_EQ(q.helpContext, 1000);
    EXPECT_EQ(readAll(zip), old);
    EXPECT_EQ(setting("DatabaseC"), "<absent>");
}

TEST_F(FileCommands, NewAsksBeforeReplacingAndNoChangesNothing)
{
    const QString other = m_home.file("other.mdb");
    makeDatabase(other, 7);
    const QByteArray before = readAll(other);
    // The first round answers No, so the other database keeps its 7 rows. The second round answers
    // Yes and gets the template's empty copy.
    m_prompter.answer(false);
    m_chooser.answers << other;
    m_commands.newDatabase();
    ASSERT_EQ(m_chooser.asked.size(), 1);
    const FileChooser::Request &r = m_chooser.asked.first();
    EXPECT_EQ(r.title, "Create new database");
    EXPECT_EQ(r.filter, "Database Files (*.mdb)");
    EXPECT_EQ(r.proposedName, DatabaseFileCommands::proposedNewName(QDate::currentDate()));
    EXPECT_EQ(r.defaultSuffix, "mdb");
    EXPECT_EQ(m_prompter.texts(), QStringList{"Are you sure you want to replace existing file?"});
    EXPECT_EQ(readAll(other), before);
    EXPECT_EQ(setting("Database"), "<absent>");

    m_prompter.answer(true);
    m_chooser.answers << other;
    m_commands.newDatabase();
    EXPECT_EQ(queryText(other, "select count(*) from Task"), "0");
    EXPECT_EQ(setting("Database"), other);
}

TEST_F(FileCommands, NewWithoutTheTemplateDoesNothing)
{
    QFile::remove(m_template);
    m_chooser.answers << m_home.file("n.mdb");
    m_commands.newDatabase();
    EXPECT_TRUE(m_chooser.asked.isEmpty());
    EXPECT_TRUE(m_prompter.shown().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(m_home.file("n.mdb")));
    EXPECT_EQ(setting("Database"), "<absent>");
}

TEST_F(FileCommands, ProposedNewNameCarriesMonthAndYear)
{
    // The name uses the month and the last two digits of the year: June 2024 gives "0624" and
    // December 2031 gives "1231".
    EXPECT_EQ(DatabaseFileCommands::proposedNewName(QDate(2024, 6, 3)), "plandb0624.mdb");
    EXPECT_EQ(DatabaseFileCommands::proposedNewName(QDate(2031, 12, 31)), "plandb1231.mdb");
}

TEST_F(FileCommands, RestoreOverTheDatabaseInUseReleasesItFirstAndLogsInAfter)
{
    const QString zip = m_home.file("C_plandb.zip");
    // A backup of a bigger database to come back to.
    const QString bigger = m_home.file("bigger.mdb");
    makeDatabase(bigger, 300);
    WriteIni(settingsFile(), "PlanMain", "Database", "'" + bigger + "'");
    m_chooser.answers << zip;
    m_commands.backup();
    ASSERT_TRUE(QFileInfo(zip).isFile()) << m_prompter.texts().join('|').toStdString();
    WriteIni(settingsFile(), "PlanMain", "Database", "'" + m_db + "'");

    int before = 0, after = 0;
    bool allow = false;
    // The callback counts its calls, and returning false stands for an editor that refuses to give
    // up the database.
    m_commands.beforeReplacingInUse = [&] {
        ++before;
        return allow;
    };
    m_commands.afterReplacingInUse = [&] { ++after; };

    // An editor keeps unsaved work: nothing happens.
    m_prompter.answer(true);
    // The restore uses two dialogs: the archive to open, then the target to save as. `asked[0]` is
    // the earlier backup's dialog, so the restore dialogs are at indexes 1 and 2.
    m_chooser.answers << zip << m_db;
    m_commands.restore();
    EXPECT_EQ(before, 1);
    // `beforeReplacingInUse` is asked only after the user answers Yes, and a refusal skips both
    // the restore and `afterReplacingInUse`.
    EXPECT_EQ(after, 0);
    EXPECT_EQ(queryText(m_db, "select count(*) from Task"), "50");
    const FileChooser::Request &open = m_chooser.asked.at(1);
    EXPECT_FALSE(open.save);
    EXPECT_EQ(open.title, "Restore  database from backup file");
    const FileChooser::Request &save = m_chooser.asked.at(2);
    EXPECT_EQ(save.title, "Restore database As");
    EXPECT_EQ(save.proposedName, "bigger.mdb");
    EXPECT_EQ(save.folder, programFolder());
    EXPECT_EQ(m_prompter.texts(),
              QStringList{"Are you sure you want to replace current database?"});

    allow = true;
    m_prompter.clear();
    m_prompter.answer(true);
    m_chooser.answers << zip << m_db;
    m_commands.restore();
    EXPECT_EQ(before, 2);
    EXPECT_EQ(after, 1);
    EXPECT_EQ(queryText(m_db, "select count(*) from Task"), "300");
    EXPECT_EQ(m_prompter.texts().last(), zip + " Restored Successfully to " + m_db);
    // The target was already the current database, so the `Database` entry keeps the value that
    // was written before the restore.
    EXPECT_EQ(setting("Database"), m_db) << "restore leaves the settings alone";
}

TEST_F(FileCommands, RestoreOfAnArchiveWithoutADatabaseSaysItIsEmpty)
{
    const QString zip = m_home.file("notes.zip");
    writeZip(zip, {{"notes.txt", "hello"}});
    m_chooser.answers << zip << m_home.file("target.mdb");
    m_commands.restore();
    EXPECT_EQ(m_prompter.texts(), QStringList{"Backup file is empty!"});
    // Only the open dialog was shown, because an archive without an .mdb entry stops the command
    // before a target is asked for.
    EXPECT_EQ(m_chooser.asked.size(), 1) << "no save dialog follows";
    EXPECT_FALSE(QFileInfo::exists(m_home.file("target.mdb")));
}

TEST_F(FileCommands, AFailedRestoreSaysNotSuccessfulWithTheReason)
{
    const QString zip = m_home.file("bad.zip");
    writeZip(zip, {{"plandb.mdb", "not a database"}});
    m_chooser.answers << zip << m_home.file("target.mdb");
    m_commands.restore();
    ASSERT_EQ(m_prompter.texts().size(), 1);
    // The message starts with the archive path and continues with the reason that
    // `restoreDatabase` gave.
    EXPECT_TRUE(m_prompter.texts().first().startsWith(zip + " Restored Not Successfull "));
    EXPECT_TRUE(m_prompter.texts().first().contains("not a Velmora database"));
    EXPECT_FALSE(QFileInfo::exists(m_home.file("target.mdb")));
}

} // namespace
