// Processes killed with SIGKILL in the middle of a batch save, a backup, a restore and a settings
// write: the database, the archive and the settings file are afterwards as they were before or as
// they are after the work, whole, never something between. Each crash lands at a named step (the
// process kills itself there, see reliability_main.cpp) or after a random short delay.
#include "soak.h"

#include "core/database.h"
#include "files/databasefiles.h"
#include "files/progress.h"
#include "tests/support/testsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include <gtest/gtest.h>

using namespace velmora;

namespace {

struct Outcome
{
    bool killed = false;
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs a program to its end, or to the SIGKILL it gets: at its named step (`killAt`) or from
// here after `killAfterMs`.
Outcome runProgram(const QString &program, const QStringList &args, const QByteArray &killAt = {},
                   int killAfterMs = -1)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!killAt.isEmpty()) env.insert("VELMORA_KILL_AT", killAt);
    env.insert("VELMORA_PASSWORD", "");
    p.setProcessEnvironment(env);
    p.start(program, args);
    EXPECT_TRUE(p.waitForStarted());
    if (killAfterMs >= 0 && !p.waitForFinished(killAfterMs)) p.kill();
    if (p.state() != QProcess::NotRunning) {
        EXPECT_TRUE(p.waitForFinished(120000));
    }
    Outcome r;
    r.killed = p.exitStatus() == QProcess::CrashExit;
    r.exitCode = p.exitCode();
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

Outcome helper(const QStringList &args, const QByteArray &killAt = {}, int killAfterMs = -1)
{
    return runProgram(VELMORA_RELIABILITY, args, killAt, killAfterMs);
}

// The first value of a query, as the next copy of the program that opens the file would see it.
QString value(const QString &path, const QString &sql)
{
    return test::queryText(path, sql, 5000);
}

// What the tasks of a database hold, in one line: equal lines, equal content.
QString fingerprint(const QString &path)
{
    return value(path, "select count(*) || '/' || total(PKey) || '/' || "
                       "total(length(TskName) + length(ifnull(Notes, ''))) || '/' || "
                       "(select count(*) from MonAccountAction) || '/' || "
                       "ifnull((select group_concat(TskName) from (select TskName from Task "
                       "order by PKey desc limit 3)), '') from Task");
}

void expectSound(const QString &path)
{
    EXPECT_EQ(value(path, "PRAGMA integrity_check"), "ok") << path.toStdString();
    // The program itself opens it and can save to it again.
    auto db = Database::open(path);
    ASSERT_TRUE(db.ok()) << db.error().toStdString();
    EXPECT_TRUE(db.value()->execute("update Task set Notes = Notes where PKey = 1").ok());
    Database::close(path);
}

// Adds `tasks` tasks with long notes named "<tag>-i", so that a copy of the file takes several
// progress steps.
void fill(const QString &path, const QString &tag, int tasks)
{
    auto db = Database::open(path);
    ASSERT_TRUE(db.ok());
    const Status st = db.value()->executeScript(
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
                       "%1) INSERT INTO Task (TskName, Notes) SELECT '%2-' || i, "
                       "printf('%.800c', char(97 + i % 26)) FROM n;")
            .arg(tasks)
            .arg(tag));
    ASSERT_TRUE(st.ok()) << st.error().toStdString();
    Database::close(path);
}

class KillTest : public ::testing::Test
{
protected:
    // A fresh database with the program's schema, the soak's rows and `tasks` tasks of `tag`.
    QString database(const QString &name, const QString &tag, int tasks)
    {
        const QString path = m_home.file(name);
        const Status st = reliability::prepareSoakDatabase(path);
        EXPECT_TRUE(st.ok()) << st.error().toStdString();
        fill(path, tag, tasks);
        return path;
    }
    // A copy of a closed database file under a new name.
    QString copyOf(const QString &path, const QString &name)
    {
        const QString to = m_home.file(name);
        QFile::remove(to);
        EXPECT_TRUE(QFile::copy(path, to));
        return to;
    }
    QString count(const QString &path, const QString &where)
    {
        return value(path, "select count(*) from Task where " + where);
    }

    test::TempHome m_home;
};

struct StepCase
{
    const char *killAt;
    bool saved; // whether the work had landed when the process died
};

TEST_F(KillTest, BatchSaveIsWholeOrAbsentAfterAKill)
{
    constexpr int kRows = 2000;
    const QString base = database("base.mdb", "base", 50);
    const QString before = fingerprint(base);
    const StepCase cases[] = {
        // Each new row is written twice (the insert and its trigger's update): row 3000 is the
        // 1500th task.
        {"row:1", false},
        {"row:3000", false},
        {"commit", false},
        {"done", true}};
    for (const StepCase &c : cases) {
        SCOPED_TRACE(c.killAt);
        const QString db = copyOf(base, "batch.mdb");
        const Outcome r = helper({"batch-save", db, QString::number(kRows)}, c.killAt);
        ASSERT_TRUE(r.killed) << "the step was never reached: " << r.err.toStdString();
        EXPECT_EQ(count(db, "TskName like 'batch-%'"), QString::number(c.saved ? kRows : 0));
        EXPECT_EQ(count(db, "TskName like 'base-%'"), "50");
        if (!c.saved) {
            EXPECT_EQ(fingerprint(db), before);
        }
        expectSound(db);
    }
    // Crashes at random moments of the save: all of it or nothing, each time.
    QElapsedTimer clock;
    clock.start();
    const QString timed = copyOf(base, "batch.mdb");
    ASSERT_EQ(helper({"batch-save", timed, QString::number(kRows)}).exitCode, 0);
    const int span = int(qMax<qint64>(20, clock.elapsed()));
    for (int round = 0; round < 8; ++round) {
        const QString db = copyOf(base, "batch.mdb");
        const int delay = int(QRandomGenerator::global()->bounded(span));
        SCOPED_TRACE(delay);
        helper({"batch-save", db, QString::number(kRows)}, {}, delay);
        const QString rows = count(db, "TskName like 'batch-%'");
        EXPECT_TRUE(rows == "0" || rows == QString::number(kRows)) << rows.toStdString();
        expectSound(db);
    }
}

TEST_F(KillTest, EditorSaveIsWholeOrAbsentAfterAKill)
{
    constexpr int kMoney = 300;
    const QString base = database("base.mdb", "base", 20);
    const QString before = fingerprint(base);
    const StepCase cases[] = {
        {"row:1", false}, {"row:200", false}, {"commit", false}, {"done", true}};
    for (const StepCase &c : cases) {
        SCOPED_TRACE(c.killAt);
        const QString db = copyOf(base, "editor.mdb");
        const Outcome r = helper({"editor-save", db, QString::number(kMoney)}, c.killAt);
        ASSERT_TRUE(r.killed) << "the step was never reached: " << r.err.toStdString();
        EXPECT_EQ(count(db, "TskName = 'editor-batch'"), c.saved ? "1" : "0");
        EXPECT_EQ(value(db, "select count(*) from MonAccountAction"),
                  QString::number(c.saved ? kMoney : 0));
        EXPECT_EQ(value(db, "select count(*) from MonAccountAction where TaskKey not in (select "
                            "PKey from Task)"),
                  "0");
        EXPECT_EQ(count(db, "UserRecord < 0"), "0") << "a temporary mark is left";
        if (!c.saved) {
            EXPECT_EQ(fingerprint(db), before);
        }
        expectSound(db);
    }
}

// The database of a backup archive, read the way Restore reads it ("" when it is no whole
// archive of a sound database).
QString archiveFingerprint(const QString &zip, const QString &folder)
{
    const QString out = QDir(folder).filePath("unpacked.mdb");
    QFile::remove(out);
    NoProgress progress;
    if (!restoreDatabase(zip, out, folder, progress)) return {};
    return fingerprint(out);
}

// The temporary files beside `path` (".<name>.<tag>-...") or, with `prefix`, in a folder.
QStringList leftovers(const QString &folder, const QString &pattern)
{
    return QDir(folder).entryList({pattern},
                                  QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
}

TEST_F(KillTest, BackupKilledLeavesTheOldArchiveOrTheNewOne)
{
    const QString live = database("live.mdb", "live", 6000);
    const QString old = database("old.mdb", "old", 500);
    const QString liveBefore = fingerprint(live);
    QDir().mkpath(m_home.file("archives"));
    const QString oldZip = m_home.file("old.zip");
    ASSERT_EQ(helper({"backup", old, oldZip}).exitCode, 0);
    const QString oldPrint = archiveFingerprint(oldZip, m_home.file("check"));
    ASSERT_FALSE(oldPrint.isEmpty());
    ASSERT_NE(oldPrint, liveBefore);

    auto expectArchive = [&](const QString &zip, bool allowNew, bool allowOld) {
        EXPECT_EQ(runProgram("unzip", {"-tqq", zip}).exitCode, 0)
            << "unzip finds the archive damaged";
        const QString got = archiveFingerprint(zip, m_home.file("check"));
        EXPECT_TRUE((allowNew && got == liveBefore) || (allowOld && got == oldPrint))
            << got.toStdString();
        EXPECT_EQ(fingerprint(live), liveBefore);
    };
    const StepCase cases[] = {{"backup-copy:1", false},
                              {"backup-copy:4", false},
                              {"backup-zip:1", false},
                              {"backup-zip:8", false},
                              {"done", true}};
    for (const StepCase &c : cases) {
        SCOPED_TRACE(c.killAt);
        const QString zip = m_home.file("archives/C_plandb.zip");
        QFile::remove(zip);
        ASSERT_TRUE(QFile::copy(oldZip, zip));
        const Outcome r = helper({"backup", live, zip}, c.killAt);
        ASSERT_TRUE(r.killed) << "the step was never reached: " << r.err.toStdString();
        expectArchive(zip, c.saved, !c.saved);
    }
    expectSound(live);
    // The killed runs left copies of the database and part archives; the next backup to the
    // same file removes them, but neither a running process's nor a name of another form.
    const QString archives = m_home.file("archives");
    ASSERT_TRUE(
        helper({"backup", live, m_home.file("archives/C_plandb.zip")}, "backup-zip:1").killed);
    EXPECT_EQ(leftovers(archives, ".C_plandb.zip.*").size(), 2) << "a snapshot and a part archive";
    const QString running = QStringLiteral("%1/.C_plandb.zip.part-%2-1")
                                .arg(archives)
                                .arg(QCoreApplication::applicationPid());
    const QString foreign = archives + QStringLiteral("/.C_plandb.zip.snapshot-mine");
    for (const QString &path : {running, foreign}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ASSERT_EQ(helper({"backup", live, m_home.file("archives/C_plandb.zip")}).exitCode, 0);
    EXPECT_EQ(leftovers(archives, ".C_plandb.zip.*"),
              QStringList({".C_plandb.zip.part-" +
                               QString::number(QCoreApplication::applicationPid()) + "-1",
                           ".C_plandb.zip.snapshot-mine"}));

    // velmora-admin backup --replace, killed at random moments.
    const QString zip = m_home.file("archives/admin.zip");
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(QFile::copy(oldZip, zip));
    ASSERT_EQ(
        runProgram(VELMORA_ADMIN, {"backup", "--db", live, "--out", zip, "--replace"}).exitCode, 0);
    const int span = int(clock.elapsed());
    for (int round = 0; round < 6; ++round) {
        QFile::remove(zip);
        ASSERT_TRUE(QFile::copy(oldZip, zip));
        const int delay = int(QRandomGenerator::global()->bounded(qMax(span, 20)));
        SCOPED_TRACE(delay);
        runProgram(VELMORA_ADMIN, {"backup", "--db", live, "--out", zip, "--replace"}, {}, delay);
        expectArchive(zip, true, true);
    }
}

TEST_F(KillTest, RestoreKilledLeavesTheOldDatabaseOrTheRestoredOne)
{
    const QString source = database("source.mdb", "restored", 6000);
    const QString sourcePrint = fingerprint(source);
    const QString zip = m_home.file("C_plandb.zip");
    ASSERT_EQ(helper({"backup", source, zip}).exitCode, 0);
    const QString base = database("base.mdb", "current", 300);
    const QString basePrint = fingerprint(base);
    const QString scratch = m_home.file("TMP");

    const StepCase cases[] = {{"restore-read:1", false},
                              {"restore-check:1", false},
                              {"restore-install:1", false},
                              {"restore-install:4", false},
                              {"done", true}};
    for (const StepCase &c : cases) {
        SCOPED_TRACE(c.killAt);
        const QString target = copyOf(base, "plandb.mdb");
        const Outcome r = helper({"restore", zip, target, scratch}, c.killAt);
        ASSERT_TRUE(r.killed) << "the step was never reached: " << r.err.toStdString();
        EXPECT_EQ(fingerprint(target), c.saved ? sourcePrint : basePrint);
        expectSound(target);
    }
    // Into a file that does not exist yet: nothing there, or the whole database.
    for (const char *killAt : {"restore-install:2", "done"}) {
        SCOPED_TRACE(killAt);
        const QString target = m_home.file("fresh.mdb");
        QFile::remove(target);
        ASSERT_TRUE(helper({"restore", zip, target, scratch}, killAt).killed);
        if (QFileInfo::exists(target)) {
            EXPECT_EQ(fingerprint(target), sourcePrint);
            expectSound(target);
        } else {
            EXPECT_STREQ(killAt, "restore-install:2");
        }
    }
    // The killed restores left their extracted copies; the next restore removes them.
    ASSERT_TRUE(
        helper({"restore", zip, copyOf(base, "plandb.mdb"), scratch}, "restore-check:1").killed);
    EXPECT_EQ(leftovers(scratch, "restore-*").size(), 1);
    QFile::remove(m_home.file("fresh.mdb"));
    ASSERT_EQ(helper({"restore", zip, m_home.file("fresh.mdb"), scratch}).exitCode, 0);
    EXPECT_EQ(leftovers(scratch, "restore-*"), QStringList());
    EXPECT_EQ(leftovers(m_home.file(""), ".fresh.mdb.*"), QStringList());

    // velmora-admin restore --replace, killed at random moments.
    QElapsedTimer clock;
    clock.start();
    const QString timed = copyOf(base, "plandb.mdb");
    ASSERT_EQ(
        runProgram(VELMORA_ADMIN, {"restore", "--zip", zip, "--out", timed, "--replace"}).exitCode,
        0);
    const int span = int(clock.elapsed());
    for (int round = 0; round < 6; ++round) {
        const QString target = copyOf(base, "plandb.mdb");
        const int delay = int(QRandomGenerator::global()->bounded(qMax(span, 20)));
        SCOPED_TRACE(delay);
        runProgram(VELMORA_ADMIN, {"restore", "--zip", zip, "--out", target, "--replace"}, {},
                   delay);
        const QString got = fingerprint(target);
        EXPECT_TRUE(got == basePrint || got == sourcePrint) << got.toStdString();
        expectSound(target);
    }
}

// The generation a settings file written by "velmora_reliability settings" holds, or -1 when it
// is not one generation whole: every key there once, each with that generation, nothing more.
int settingsGeneration(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const QList<QByteArray> lines = f.readAll().split('\n');
    constexpr int kKeys = 300;
    if (lines.size() != kKeys + 4 || lines[0] != "[Soak]" || !lines.last().isEmpty()) return -1;
    if (!lines[1].startsWith("Begin=")) return -1;
    const QByteArray generation = lines[1].mid(6);
    for (int k = 0; k < kKeys; ++k) {
        const QByteArray expected = "Key" + QByteArray::number(k).rightJustified(4, '0') + '=' +
                                    generation + '-' + QByteArray(150, char('a' + k % 26));
        if (lines[2 + k] != expected) return -1;
    }
    if (lines[kKeys + 2] != "End=" + generation) return -1;
    return generation.toInt();
}

// The last generation a writer reported as written.
int lastWritten(const QByteArray &out)
{
    int last = -1;
    for (const QByteArray &line : out.split('\n'))
        if (line.startsWith("wrote ")) last = line.mid(6).toInt();
    return last;
}

// Starts a run of settings writes and kills it as soon as it has reported `reports` generations
// whole: the kill lands in the next write, at whichever of its steps the machine's load puts it.
Outcome killAfterReports(const QStringList &args, int reports)
{
    QProcess p;
    p.start(VELMORA_RELIABILITY, args);
    EXPECT_TRUE(p.waitForStarted());
    QByteArray out;
    while (out.count("wrote ") < reports && p.state() == QProcess::Running)
        if (p.waitForReadyRead(120000)) out += p.readAllStandardOutput();
    p.kill();
    EXPECT_TRUE(p.waitForFinished(120000));
    Outcome r;
    r.killed = p.exitStatus() == QProcess::CrashExit;
    r.exitCode = p.exitCode();
    r.out = out + p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

TEST_F(KillTest, SettingsFileIsOldOrNewWholeAfterAKill)
{
    const QString ini = m_home.file("Planora.ini");
    const QString lock = ini + ".lock";
    // A lock file as a writer killed between making it and filling it in leaves it: empty, no
    // owner to ask after. It keeps nobody out.
    {
        QFile empty(lock);
        ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    }
    const Outcome initial = helper({"settings", ini, "0", "1"});
    ASSERT_EQ(initial.exitCode, 0) << initial.err.toStdString();
    ASSERT_EQ(settingsGeneration(ini), 0);
    EXPECT_FALSE(QFileInfo::exists(lock));
    struct Case
    {
        const char *killAt;
        int expected; // generations 1 and 2 are written; the second is cut short
    } cases[] = {{"half-written:2", 1}, {"synced:2", 1}, {"renamed:2", 2}};
    int next = 1;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.killAt);
        const Outcome r = helper({"settings", ini, QString::number(next), "3"}, c.killAt);
        ASSERT_TRUE(r.killed) << r.err.toStdString();
        EXPECT_EQ(settingsGeneration(ini), next + c.expected - 1);
        // The lock the killed writer held does not keep the next one out.
        const Outcome after = helper({"settings", ini, "100", "1"});
        ASSERT_EQ(after.exitCode, 0) << after.err.toStdString();
        EXPECT_EQ(settingsGeneration(ini), 100);
        next += 10;
    }
    // Writers killed in the middle of a run of writes: the last whole generation or the next.
    for (int round = 0; round < 10; ++round) {
        const int first = 1000 * (round + 1);
        const int reports = 1 + int(QRandomGenerator::global()->bounded(4));
        SCOPED_TRACE(reports);
        const Outcome r =
            killAfterReports({"settings", ini, QString::number(first), "100000"}, reports);
        EXPECT_TRUE(r.killed) << r.err.toStdString();
        const int last = lastWritten(r.out);
        EXPECT_GE(last, first + reports - 1);
        const int got = settingsGeneration(ini);
        EXPECT_TRUE(got == last || got == last + 1)
            << "file " << got << ", last reported " << last;
        // The next writer after each kill gets in.
        const Outcome after = helper({"settings", ini, QString::number(first + 500), "1"});
        ASSERT_EQ(after.exitCode, 0) << after.err.toStdString();
        EXPECT_EQ(settingsGeneration(ini), first + 500);
    }
    // The temporary files and the lock of the killed writers go with the next write.
    ASSERT_EQ(helper({"settings", ini, "500000", "1"}).exitCode, 0);
    EXPECT_EQ(leftovers(m_home.file(""), ".Planora.ini.*"), QStringList());
    EXPECT_FALSE(QFileInfo::exists(lock));
}

} // namespace
