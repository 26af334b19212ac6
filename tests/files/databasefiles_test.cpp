/*
 * Tests for backing up, restoring, extracting and creating Velmora database files, run against
 * real files in a temporary home. Each test gets a fresh 2000-task database and an empty output
 * folder from the fixture, and `Database::closeAll` runs after each test. Results are checked with
 * outside zip tools, direct SQLite queries, raw file bytes and folder listings. Two `Progress`
 * subclasses steer the work: one cancels within a chosen stage and one records how far extraction
 * got. `claimSize` edits a written archive so that its entry claims a size it does not have.
 */
#include "core/database.h"
#include "core/schemaversion.h"
#include "files/archive.h"
#include "files/databasefiles.h"
#include "files/progress.h"
#include "tests/files/filesfixture.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace velmora;
using namespace velmora::test;

namespace {

// Says stop after a given number of reports within one stage.
class StoppingProgress final : public Progress
{
public:
    // `stage` is matched as a prefix of the label that `begin` receives, and `after` is how many
    // updates in that stage are let through before the stop.
    StoppingProgress(QString stage, int after)
        : m_stage(std::move(stage))
        , m_after(after)
    {}
    void begin(const QString &label) override
    {
        // A label outside the stage switches counting off, so updates in other stages always
        // return true.
        m_inStage = label.startsWith(m_stage);
        m_count = 0;
    }
    // With `after` 0, the first update in the matching stage gives 1 > 0 and returns false, so the
    // work stops at its first report there.
    bool update(qint64, qint64) override { return !(m_inStage && ++m_count > m_after); }

private:
    QString m_stage;
    int m_after;
    bool m_inStage = false;
    int m_count = 0;
};

class DatabaseFiles : public ::testing::Test
{
protected:
    // The output folder holds only the archives, so a test can compare its listing exactly and
    // find any leftover snapshot or part file.
    void SetUp() override
    {
        m_db = m_home.file(QStringLiteral("plandb.mdb"));
        makeDatabase(m_db, 2000);
        m_out = m_home.file(QStringLiteral("out"));
        ASSERT_TRUE(QDir().mkpath(m_out));
    }
    void TearDown() override { Database::closeAll(); }

    // "C_plandb.zip" is the same name that the backup command proposes for plandb.mdb in the
    // command tests.
    QString zipPath(const QString &name = QStringLiteral("C_plandb.zip")) const
    {
        return QDir(m_out).filePath(name);
    }

    TempHome m_home;
    QString m_db;
    QString m_out;
    NoProgress m_progress;
};

TEST_F(DatabaseFiles, BackupIsOneDeflatedEntryThatZipToolsRead)
{
    const QString zip = zipPath();
    const Status st = backupDatabase(m_db, zip, m_progress);
    ASSERT_TRUE(st.ok()) << st.error().toStdString();
    EXPECT_EQ(filesIn(m_out), QStringList{"C_plandb.zip"}) << "no snapshot or part left over";

    QByteArray listing;
    // `unzip -Z1` prints one entry name per line, so the expected output shows a single entry with
    // no folder part.
    ASSERT_EQ(runTool("unzip", {"-Z1", zip}, &listing), 0);
    EXPECT_EQ(listing, "plandb.mdb\n") << "exactly the database's name, no folder";
    QByteArray verbose;
    ASSERT_EQ(runTool("unzip", {"-v", zip}, &verbose), 0);
    EXPECT_TRUE(verbose.contains("Defl:N")) << verbose.toStdString(); // deflated, level 6
    QByteArray tested;
    // `unzip -t` checks each entry's CRC, so a damaged deflate stream fails here even if the
    // listing looked right.
    EXPECT_EQ(runTool("unzip", {"-t", zip}, &tested), 0) << tested.toStdString();

    QByteArray content;
    ASSERT_EQ(runTool("unzip", {"-p", zip, "plandb.mdb"}, &content), 0);
    const QString copy = m_home.file(QStringLiteral("copy.mdb"));
    QFile f(copy);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
    f.close();
    // The extracted bytes are written to a file of their own so the queries do not touch the
    // source database.
    EXPECT_EQ(queryText(copy, "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(queryText(copy, "PRAGMA application_id").toInt(), kVelmoraApplicationId);
    EXPECT_EQ(queryText(copy, "select count(*) from Task"), "2000");
    // Comparing the joined names, costs and random hex notes of all rows catches any row that
    // changed, not only the row count.
    EXPECT_EQ(queryText(copy, "select group_concat(TskName||EstimateCost||Notes) from Task"),
              queryText(m_db, "select group_concat(TskName||EstimateCost||Notes) from Task"));
}

TEST_F(DatabaseFiles, BackupOverTheDatabaseOrItsSideFilesIsRefused)
{
    // WAL mode makes the "-wal" side file exist, so it can serve as a real target below.
    execOn(m_db, "PRAGMA journal_mode=WAL");
    const QByteArray before = readAll(m_db);
    // The targets are the database path, the same file reached through "./", and its write-ahead
    // log. All three must be recognised as the database itself.
    for (const QString &target : {m_db, m_home.file("./plandb.mdb"), m_db + "-wal"}) {
        SCOPED_TRACE(target.toStdString());
        const Status st = backupDatabase(m_db, target, m_progress);
        EXPECT_FALSE(st.ok());
        EXPECT_TRUE(st.error().contains("itself")) << st.error().toStdString();
    }
    // No refused attempt may have truncated or rewritten the database.
    EXPECT_EQ(readAll(m_db), before);
    EXPECT_EQ(queryText(m_db, "select count(*) from Task"), "2000");
}

TEST_F(DatabaseFiles, CancelledBackupLeavesTheOldArchiveAndNoTemporaryFiles)
{
    const QString zip = zipPath();
    // The old archive's content differs from any backup, so a byte comparison shows that it was
    // left untouched.
    writeZip(zip, {{"old.mdb", "the previous backup"}});
    const QByteArray old = readAll(zip);
    // One round cancels during copying and one during writing. Each must keep the old archive and
    // leave only that file in the folder.
    for (const char *stage : {"Copying", "Writing"}) {
        SCOPED_TRACE(stage);
        StoppingProgress stop(QLatin1String(stage), 0);
        const Status st = backupDatabase(m_db, zip, stop);
        EXPECT_FALSE(st.ok());
        EXPECT_EQ(st.error(), cancelledMessage());
        EXPECT_EQ(readAll(zip), old);
        EXPECT_EQ(filesIn(m_out), QStringList{"C_plandb.zip"});
    }
}

// Another copy of the program saves tasks one after another while backups are taken: every
// backup restores to a sound database that holds the first n of the writer's commits exactly.
TEST_F(DatabaseFiles, BackupWhileAnotherProcessWritesHoldsAPrefixOfItsCommits)
{
    // The database starts empty in WAL mode, so the writer's commits are the only rows it holds.
    const QString live = m_home.file(QStringLiteral("live.mdb"));
    makeDatabase(live, 0);
    execOn(live, "PRAGMA journal_mode=WAL");
    QProcess writer;
    writer.start(VELMORA_DBWRITER, {live, "400", "W", "3"});
    ASSERT_TRUE(writer.waitForStarted());
    int taken = 0, midway = 0;
    // The loop runs at least once, even if the writer is already done, and keeps taking backups
    // until the writer exits.
    while (writer.state() != QProcess::NotRunning || taken == 0) {
        const QString zip = zipPath(QStringLiteral("b%1.zip").arg(taken));
        const Status st = backupDatabase(live, zip, m_progress);
        ASSERT_TRUE(st.ok()) << st.error().toStdString();
        const QString restored = m_home.file(QStringLiteral("r%1.mdb").arg(taken));
        // Every backup is restored through the scratch folder "TMP" into its own file, so later
        // backups never overwrite earlier restores.
        const Status back = restoreDatabase(zip, restored, m_home.file("TMP"), m_progress);
        ASSERT_TRUE(back.ok()) << back.error().toStdString();
        ++taken;
        EXPECT_EQ(queryText(restored, "PRAGMA integrity_check"), "ok");
        const int n = queryText(restored, "select count(*) from Task").toInt();
        // A backup with between 1 and 399 rows was taken in the middle of the writer's run. The
        // last check requires at least one such backup.
        if (n > 0 && n < 400) ++midway;
        // Names W-0 .. W-(n-1), each saved and then updated in a transaction of its own: all
        // but the newest carry their update.
        EXPECT_EQ(queryText(restored, "select count(*) from Task where TskName = 'W-' || "
                                      "(select count(*) from Task t where t.PKey < Task.PKey)")
                      .toInt(),
                  n);
        // Only the newest row may still lack its update, so at least n-1 rows have a cost equal to
        // the number in their name. For example "W-7" must have cost 7.
        EXPECT_GE(queryText(restored, "select count(*) from Task where EstimateCost = "
                                      "cast(substr(TskName, 3) as integer)")
                      .toInt(),
                  n - 1);
        // This short wait lets `state()` notice that the writer has exited, without stalling the
        // backups.
        writer.waitForFinished(20);
    }
    EXPECT_EQ(writer.exitCode(), 0) << writer.readAllStandardError().toStdString();
    EXPECT_GT(midway, 0) << "no backup was taken while the writer was at work";
}

TEST_F(DatabaseFiles, RestoreWritesIntoAnOpenDatabaseSoItsReaderSeesOldOrNew)
{
    const QString zip = zipPath();
    ASSERT_TRUE(backupDatabase(m_db, zip, m_progress).ok());
    const QString target = m_home.file(QStringLiteral("target.mdb"));
    // A 5-row "OLD" database makes the old and new contents easy to tell apart by count: 5 against
    // 2000.
    makeDatabase(target, 5, "OLD");
    execOn(target, "PRAGMA journal_mode=WAL");

    // Another copy of the program is in the middle of reading the target.
    sqlite3 *reader = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(target).constData(), &reader), SQLITE_OK);
    // The open transaction with a read pins the reader to a WAL snapshot, so the restore must
    // write while the reader holds it.
    ASSERT_EQ(sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM Task;", nullptr, nullptr, nullptr),
              SQLITE_OK);
    const Status st = restoreDatabase(zip, target, m_home.file("TMP"), m_progress);
    ASSERT_TRUE(st.ok()) << st.error().toStdString();
    // The result codes of prepare and step go unchecked, so the count alone carries the test.
    auto count = [&] {
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(reader, "select count(*) from Task", -1, &stmt, nullptr);
        sqlite3_step(stmt);
        const int n = sqlite3_column_int(stmt, 0);
        sqlite3_finalize(stmt);
        return n;
    };
    EXPECT_EQ(count(), 5) << "its snapshot stays the old database";
    // Ending the read transaction lets the reader's next statement take a new snapshot.
    sqlite3_exec(reader, "COMMIT", nullptr, nullptr, nullptr);
    EXPECT_EQ(count(), 2000) << "its next read sees the new one";
    sqlite3_close(reader);
    EXPECT_EQ(queryText(target, "PRAGMA integrity_check"), "ok");
    // The restore works through a scratch copy in "TMP" and must remove it on success.
    EXPECT_TRUE(filesIn(m_home.file("TMP")).isEmpty()) << "the scratch copy is gone";
}

TEST_F(DatabaseFiles, RestoreToANewFileIgnoresSideFilesLeftWithoutTheirDatabase)
{
    const QString zip = zipPath();
    ASSERT_TRUE(backupDatabase(m_db, zip, m_progress).ok());
    // A write-ahead log of another database that once had this name.
    const QString other = m_home.file(QStringLiteral("other.mdb"));
    makeDatabase(other, 3, "STALE");
    sqlite3 *keep = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(other).constData(), &keep), SQLITE_OK);
    // Autocheckpoint 0 keeps the deleted rows and the 'STALE' row in the log only, never in the
    // database file.
    sqlite3_exec(keep,
                 "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0; "
                 "DELETE FROM Task; INSERT INTO Task (TskName) VALUES ('STALE');",
                 nullptr, nullptr, nullptr);
    const QString target = m_home.file(QStringLiteral("fresh.mdb"));
    // The log is copied while `keep` is still open, because closing the last connection would
    // checkpoint and remove it.
    ASSERT_TRUE(QFile::copy(other + "-wal", target + "-wal"));
    sqlite3_close(keep);

    const Status st = restoreDatabase(zip, target, m_home.file("TMP"), m_progress);
    ASSERT_TRUE(st.ok()) << st.error().toStdString();
    EXPECT_EQ(queryText(target, "PRAGMA integrity_check"), "ok");
    // If the orphan log had been applied to the restored file, the count would be 1 instead of the
    // backup's 2000.
    EXPECT_EQ(queryText(target, "select count(*) from Task"), "2000");
}

// Archives that are not backups of ours: each is refused with its message, and nothing is
// written into the target, beside the archive or outside the scratch folder.
TEST_F(DatabaseFiles, RestoreRefusesArchivesThatHoldNoSafeDatabase)
{
    const QByteArray database = readAll(m_db);
    // An SQLite database without our application id.
    const QString foreign = m_home.file("foreign.db");
    // `execOn` creates the file, which then holds a plain SQLite table without the Velmora
    // application id.
    execOn(foreign, "CREATE TABLE t(x); INSERT INTO t VALUES (1);");
    const QByteArray foreignBytes = readAll(foreign);
    // Only the bytes are kept. Removing the file keeps the home folder's listing the same as
    // before the cases run.
    QFile::remove(foreign);
    struct Case
    {
        const char *name;
        std::vector<std::pair<QString, QByteArray>> entries;
        const char *message; // part of the message
    };
    // Each case's archive holds a single .mdb entry only where the message says it should. The
    // cases compare an entry that is not first, a parent step with and without a database name, a
    // subfolder, an absolute path, a backslash path, and database names whose content is not ours.
    const Case cases[] = {
        {"no entries", {}, "Backup file is empty!"},
        {"first entry no .mdb",
         {{"notes.txt", "x"}, {"plandb.mdb", database}},
         "Backup file is empty!"},
        {"climbs out", {{"../x", database}}, "Backup file is empty!"},
        {"climbs out with a database name", {{"../plandb.mdb", database}}, "names a folder"},
        {"in a folder", {{"sub/plandb.mdb", database}}, "names a folder"},
        {"absolute", {{"/tmp/plandb.mdb", database}}, "names a folder"},
        {"backslash path", {{"..\\plandb.mdb", database}}, "names a folder"},
        {"not a database",
         {{"plandb.mdb", "just some text, not a database"}},
         "not a Velmora database"},
        {"another SQLite file", {{"plandb.mdb", foreignBytes}}, "not a Velmora database"},
    };
    const QString target = m_home.file(QStringLiteral("target.mdb"));
    makeDatabase(target, 5, "KEEP");
    const QByteArray targetBefore = readAll(target);
    // Cases may create the scratch folder "TMP", so it is removed from the listing before
    // comparing.
    const QStringList homeBefore = filesIn(m_home.path());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString zip = zipPath(QStringLiteral("case.zip"));
        writeZip(zip, c.entries);
        const Status st = restoreDatabase(zip, target, m_home.file("TMP"), m_progress);
        EXPECT_FALSE(st.ok());
        EXPECT_TRUE(st.error().contains(QLatin1String(c.message))) << st.error().toStdString();
        EXPECT_EQ(readAll(target), targetBefore);
        QStringList home = filesIn(m_home.path());
        home.removeAll("TMP");
        EXPECT_EQ(home, homeBefore);
        // Only the case archive may remain beside itself, so no partial extraction may land next
        // to it.
        EXPECT_EQ(filesIn(m_out), QStringList{"case.zip"});
        if (QFileInfo::exists(m_home.file("TMP"))) {
            EXPECT_TRUE(filesIn(m_home.file("TMP")).isEmpty());
        }
    }
}

// Remembers how far the work said it was.
class FurthestProgress final : public Progress
{
public:
    void begin(const QString &) override {}
    bool update(qint64 done, qint64) override
    {
        // The largest `done` seen is kept, which shows whether extraction ever reported bytes past
        // the claimed size.
        furthest = qMax(furthest, done);
        return true;
    }
    qint64 furthest = 0;
};

// Writes `size` as the uncompressed size of the only entry, in its local header and in the
// central directory, as a crafted archive would claim it.
void claimSize(const QString &zip, quint32 size)
{
    QFile f(zip);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray bytes = f.readAll();
    // The local header signature must open the file, and the first central directory signature is
    // found by searching.
    const qsizetype central = bytes.indexOf(QByteArray("PK\x01\x02", 4));
    ASSERT_TRUE(bytes.startsWith(QByteArray("PK\x03\x04", 4)));
    ASSERT_GT(central, 0);
    // Offset 22 in the local header and offset 24 in the central directory record hold the
    // uncompressed size, in little-endian order. For example, 1000 is written as E8 03 00 00.
    for (const qsizetype at : {qsizetype(22), central + 24})
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = char((size >> (8 * i)) & 0xff);
    ASSERT_TRUE(f.seek(0));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

TEST_F(DatabaseFiles, ExtractionStopsAtTheLimitAndAtTheClaimedSize)
{
    const QString zip = zipPath();
    writeZip(zip, {{"plandb.mdb", QByteArray(1 << 20, 'a')}});
    const QString out = m_home.file("x.mdb");
    // The limit of 1000 bytes is below the 1 MiB entry, so extraction fails and must leave no
    // partial output file.
    const Status st = extractEntry(zip, 0, out, 1000, m_progress);
    EXPECT_FALSE(st.ok());
    EXPECT_FALSE(QFileInfo::exists(out));
    // A limit of 2 << 20 (2 MiB) leaves room for the 1 MiB entry, so the whole entry is written.
    EXPECT_TRUE(extractEntry(zip, 0, out, 2 << 20, m_progress).ok());
    EXPECT_EQ(QFileInfo(out).size(), 1 << 20);
    QFile::remove(out);

    // An entry that claims 1,000 bytes and inflates to a megabyte is refused at its claim, with
    // room for all of it: nothing past the claim is ever counted as extracted.
    claimSize(zip, 1000);
    auto listed = listArchive(zip);
    ASSERT_TRUE(listed.ok()) << listed.error().toStdString();
    ASSERT_EQ(listed.value().size(), 1);
    ASSERT_EQ(listed.value().first().size, 1000);
    FurthestProgress progress;
    const Status lied = extractEntry(zip, 0, out, 2 << 20, progress);
    EXPECT_FALSE(lied.ok());
    EXPECT_TRUE(lied.error().contains("than it claims")) << lied.error().toStdString();
    // Even with 2 MiB of room, progress must stop at the claimed 1000 bytes rather than counting
    // the megabyte that inflates.
    EXPECT_LE(progress.furthest, 1000);
    EXPECT_FALSE(QFileInfo::exists(out));
}

TEST_F(DatabaseFiles, NewDatabaseComesFromTheTemplateAndNeverBecomesIt)
{
    const QString templatePath = m_home.file(QStringLiteral("iplandb.ddb"));
    makeDatabase(templatePath, 0);
    const QString fresh = m_home.file(QStringLiteral("new.mdb"));
    ASSERT_TRUE(createDatabaseFromTemplate(templatePath, fresh, m_progress).ok());
    EXPECT_EQ(queryText(fresh, "select count(*) from Task"), "0");
    EXPECT_EQ(queryText(fresh, "PRAGMA application_id").toInt(), kVelmoraApplicationId);

    // Over an existing database: its rows are gone, the file is the template's copy.
    ASSERT_TRUE(createDatabaseFromTemplate(templatePath, m_db, m_progress).ok());
    EXPECT_EQ(queryText(m_db, "select count(*) from Task"), "0");
    EXPECT_EQ(queryText(m_db, "PRAGMA integrity_check"), "ok");

    const QByteArray before = readAll(templatePath);
    // Using the template as its own target is refused, and the byte comparison shows that the
    // template was not touched.
    EXPECT_FALSE(createDatabaseFromTemplate(templatePath, templatePath, m_progress).ok());
    EXPECT_EQ(readAll(templatePath), before);

    // A file that is no database at all is replaced whole when the user says so.
    const QString junk = m_home.file(QStringLiteral("junk.mdb"));
    QFile j(junk);
    ASSERT_TRUE(j.open(QIODevice::WriteOnly));
    j.write(QByteArray(8192, 'j'));
    j.close();
    const Status st = createDatabaseFromTemplate(templatePath, junk, m_progress);
    ASSERT_TRUE(st.ok()) << st.error().toStdString();
    EXPECT_EQ(queryText(junk, "PRAGMA integrity_check"), "ok");
}

} // namespace
