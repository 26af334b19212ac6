// Database files that earlier versions wrote (tests/data/upgrade, made by makefixtures.py from
// the schema scripts in the history) brought to the current schema.
#include "core/database.h"
#include "core/passwordhash.h"
#include "core/schemaversion.h"
#include "data/schema.h"
#include "data/schemaupgrade.h"
#include "files/archive.h"
#include "files/databaseupgrade.h"
#include "files/progress.h"
#include "tests/data/testdb.h"
#include "tests/support/readonlyfolder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace velmora;
using velmora::test::TestDb;

namespace {

// Listed oldest first; each name starts with "v" and the version number that fixtureVersion reads
// from it.
const char *const kFixtures[] = {"v1-first.ddb", "v1-calendar.ddb", "v1-last.ddb", "v2-last.ddb"};

// The version a fixture carries: the digits after its leading "v" ("pg-v2-last" too).
int fixtureVersion(const char *name)
{
    // For "v1-calendar.ddb" the text after the first 'v' is "1-calendar.ddb", its part before the
    // first '-' is "1", giving 1; "pg-v2-last" gives "2-last", then 2.
    return QString::fromLatin1(name).section(u'v', 1).section(u'-', 0, 0).toInt();
}

// A table's text as SQLite keeps it differs by where a column that ALTER TABLE added stands;
// the comparison reads the definitions without comments and without the spacing around them.
QString definition(QString sql)
{
    // Comments are stripped before the spaces are, so a comment just before a comma or bracket
    // leaves no gap behind.
    static const QRegularExpression comment(QStringLiteral("--[^\n]*"));
    static const QRegularExpression spaced(QStringLiteral("\\s*([,()])\\s*"));
    sql.remove(comment);
    // For example "a INTEGER , b -- note\n)" loses the comment, then the spaces around ',' and
    // ')', leaving "a INTEGER,b)".
    sql.replace(spaced, QStringLiteral("\\1"));
    return sql.simplified();
}

QString fixture(const char *name)
{
    return QStringLiteral(VELMORA_UPGRADE_FIXTURES "/") + QString::fromLatin1(name);
}

// Every table, view, index and trigger: type, name and SQL, one text each, sorted.
QStringList schemaObjects(const QString &path)
{
    // The file is read on its own connection, which closes when this function returns.
    TestDb db(path);
    QStringList out;
    // Names starting with sqlite_ are SQLite's own objects and are left out; tbl_name ties each
    // index and trigger to its table, and the sort makes the list independent of creation order.
    for (const QVariantList &r :
         db.rows(QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master "
                                "WHERE name NOT LIKE 'sqlite_%' ORDER BY type, name")))
        out << QStringLiteral("%1 %2 on %3: %4")
                   .arg(r[0].toString(), r[1].toString(), r[2].toString(),
                        definition(r[3].toString()));
    return out;
}

// Every row of every table the user's data lives in, as text; with `columnsOf`, only the tables
// and columns that file has (an upgrade's new columns are compared on their own).
QStringList allRows(const QString &path, const QString &columnsOf = QString())
{
    TestDb db(path);
    // With columnsOf, the table and column lists come from that older file, so the upgraded file
    // is read only in the old shape. Every old table and column must still exist there, otherwise
    // the query fails and the table contributes no rows.
    TestDb shape(columnsOf.isEmpty() ? path : columnsOf);
    QStringList out;
    for (const QVariantList &t : shape.rows(QStringLiteral(
             "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' "
             "AND name <> 'VelmoraViewColumns' ORDER BY name"))) {
        const QString table = t[0].toString();
        QStringList columns;
        for (const QVariantList &c : shape.rows(QStringLiteral("PRAGMA table_info(%1)").arg(table)))
            columns << c[1].toString();
        // Sorting by rowid keeps the row order the same in both files, and Null is written as
        // "<null>" so it stays distinct from an empty string.
        for (const QVariantList &r : db.rows(
                 QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid").arg(columns.join(u", "), table))) {
            QStringList cells;
            for (const QVariant &v : r)
                cells << (v.isValid() ? v.toString() : QStringLiteral("<null>"));
            out << table + u':' + cells.join(u'|');
        }
    }
    return out;
}

// Unlike allRows, Null and empty text both come out as an empty cell here, and a query error fails
// the current test.
QStringList viewRows(const QString &path, const QString &sql)
{
    TestDb db(path);
    QStringList out;
    QString error;
    for (const QVariantList &r : db.rows(sql, &error)) {
        QStringList cells;
        for (const QVariant &v : r)
            cells << v.toString();
        out << cells.join(u'|');
    }
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    return out;
}

class Upgrade : public ::testing::Test
{
protected:
    // Closes every connection the program opened, so none survives into the next test.
    void TearDown() override { Database::closeAll(); }
    QString copyOf(const char *name, const QString &as = QString())
    {
        const QString path = m_dir.filePath(as.isEmpty() ? QString::fromLatin1(name) : as);
        // The fixture is copied rather than used in place so that the upgrade never writes to it;
        // the owner is given write permission so the copy can be upgraded even when the source is
        // read-only.
        EXPECT_TRUE(QFile::copy(fixture(name), path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        return path;
    }
    QString freshDatabase()
    {
        const QString path = m_dir.filePath(QStringLiteral("fresh.ddb"));
        // Created once per test and reused, so several calls within one test compare against the
        // same file.
        if (!QFile::exists(path)) EXPECT_TRUE(createDatabaseFile(path).ok());
        return path;
    }
    QTemporaryDir m_dir;
    NoProgress m_progress;
};

TEST_F(Upgrade, EveryEarlierFileBecomesANewDatabaseWithItsRows)
{
    // The schema of a newly created database is the target every upgraded file must match object
    // by object.
    const QStringList fresh = schemaObjects(freshDatabase());
    for (const char *name : kFixtures) {
        SCOPED_TRACE(name);
        const QString path = copyOf(name);
        const QStringList rows = allRows(path);
        const QStringList usage = viewRows(path, QStringLiteral("SELECT * FROM PersonUsage"));
        // These checks guard the fixture itself: it must hold data and six PersonUsage rows for
        // the later comparisons to mean anything.
        ASSERT_GT(rows.size(), 100);
        ASSERT_EQ(usage.size(), 6);

        const Result<FileUpgrade> done = upgradeDatabaseFile(path, m_progress);
        ASSERT_TRUE(done.ok()) << done.error().toStdString();
        const int version = fixtureVersion(name);
        EXPECT_EQ(done->fromVersion, version);
        // The backup sits beside the file and is named after the starting version; "v1-first.ddb"
        // from version 1 gives "v1-first-v1.zip".
        EXPECT_EQ(done->backup, m_dir.filePath(QString::fromLatin1(name).replace(
                                    QStringLiteral(".ddb"), QStringLiteral("-v%1.zip").arg(version))));

        EXPECT_EQ(schemaObjects(path), fresh);
        // New columns are left out of this comparison, since the old file knows nothing about
        // them.
        EXPECT_EQ(allRows(path, fixture(name)), rows);
        // Version 3: nobody is switched off, no session is kept.
        EXPECT_EQ(TestDb(path).value(QStringLiteral("SELECT count(*) FROM users WHERE Disabled = 0"))
                      .toInt(),
                  TestDb(path).value(QStringLiteral("SELECT count(*) FROM users")).toInt());
        EXPECT_EQ(TestDb(path).value(QStringLiteral("SELECT count(*) FROM VelmoraSession")).toInt(),
                  0);
        // The view that sums before it joins gives the rows the old one gave.
        EXPECT_EQ(viewRows(path, QStringLiteral("SELECT * FROM PersonUsage")), usage);
        EXPECT_EQ(TestDb(path).value(QStringLiteral("PRAGMA user_version")).toInt(),
                  kSchemaVersion);
        EXPECT_EQ(TestDb(path).value(QStringLiteral("PRAGMA integrity_check")).toString(), "ok");

        // The backup holds the file as it was.
        const auto entries = listArchive(done->backup);
        ASSERT_TRUE(entries.ok()) << entries.error().toStdString();
        ASSERT_EQ(entries->size(), 1);
        const QString old = m_dir.filePath(QStringLiteral("old.ddb"));
        QFile::remove(old);
        ASSERT_TRUE(extractEntry(done->backup, 0, old, 1 << 30, m_progress).ok());
        // The extracted backup is compared with the fixture itself, not with the upgraded file.
        EXPECT_EQ(schemaObjects(old), schemaObjects(fixture(name)));
        EXPECT_EQ(allRows(old), rows);

        // Once more: nothing to do, nothing written.
        const Result<FileUpgrade> again = upgradeDatabaseFile(path, m_progress);
        ASSERT_TRUE(again.ok()) << again.error().toStdString();
        EXPECT_EQ(again->fromVersion, kSchemaVersion);
        EXPECT_TRUE(again->backup.isEmpty());
        EXPECT_EQ(schemaObjects(path), fresh);
        // Only one zip starting with the file's stem may exist, which shows that the second run
        // wrote no further backup.
        EXPECT_EQ(QDir(m_dir.path())
                      .entryList({QString::fromLatin1(name).section(u'.', 0, 0) + u'*'},
                                 QDir::Files)
                      .filter(QStringLiteral(".zip"))
                      .size(),
                  1);
    }
}

// A table named like an index that the first step creates makes that step fail partway through.
TEST_F(Upgrade, AStepThatFailsLeavesTheFileAsItWas)
{
    // Something of the user's own under the name of an index the step adds.
    const QString path = copyOf("v1-first.ddb");
    {
        TestDb db(path);
        ASSERT_EQ(db.exec(QStringLiteral("CREATE TABLE ix_Company_Email (x)")), QString());
    }
    const QStringList objects = schemaObjects(path);
    const QStringList rows = allRows(path);
    const Result<FileUpgrade> done = upgradeDatabaseFile(path, m_progress);
    ASSERT_FALSE(done.ok());
    EXPECT_TRUE(done.error().contains(QStringLiteral("ix_Company_Email"))) << done.error().toStdString();
    EXPECT_TRUE(done.error().contains(QStringLiteral("as it was"))) << done.error().toStdString();
    // The program's own connections are closed before the file is read back, so the checks see
    // only what is on disk.
    Database::closeAll();
    EXPECT_EQ(schemaObjects(path), objects);
    EXPECT_EQ(allRows(path), rows);
    EXPECT_EQ(TestDb(path).value(QStringLiteral("PRAGMA user_version")).toInt(), 1);
    // A failed upgrade must also leave no backup behind.
    EXPECT_TRUE(QDir(m_dir.path()).entryList({QStringLiteral("*.zip")}).isEmpty());
}

TEST_F(Upgrade, AFullDiskLeavesTheFileAsItWas)
{
    // The file fits on the disk, its backup does not.
    const QString folder = m_dir.filePath(QStringLiteral("small"));
    velmora::test::ReadOnlyFolder disk(folder, "size=300k");
    // Without the size-limited folder the test is skipped rather than failed.
    if (!disk.mounted()) GTEST_SKIP() << "a full disk needs a tmpfs, which needs root";
    const QString path = folder + QStringLiteral("/plandb.ddb");
    ASSERT_TRUE(QFile::copy(fixture("v1-last.ddb"), path));
    const QStringList objects = schemaObjects(path);
    const QStringList rows = allRows(path);
    const Result<FileUpgrade> done = upgradeDatabaseFile(path, m_progress);
    ASSERT_FALSE(done.ok());
    EXPECT_TRUE(done.error().contains(QStringLiteral("as it was"))) << done.error().toStdString();
    Database::closeAll();
    EXPECT_EQ(schemaObjects(path), objects);
    EXPECT_EQ(allRows(path), rows);
    EXPECT_EQ(TestDb(path).value(QStringLiteral("PRAGMA user_version")).toInt(), 1);
    EXPECT_TRUE(QDir(folder).entryList({QStringLiteral("*.zip")}).isEmpty());
}

TEST_F(Upgrade, AnotherCopyReadingSeesTheOldSchemaThenTheNew)
{
    const QString path = copyOf("v1-last.ddb");
    const QString oldView = TestDb(path)
                                .value(QStringLiteral("SELECT sql FROM sqlite_master "
                                                      "WHERE name = 'PersonUsage'"))
                                .toString();
    // Opened by the program first, so the file is in WAL mode as every used database is.
    ASSERT_TRUE(Database::open(path).ok());
    TestDb other(path);
    // The read transaction takes its snapshot at the first read below, so the rows query must run
    // before the upgrade starts.
    ASSERT_EQ(other.exec(QStringLiteral("BEGIN")), QString());
    const QStringList before = viewRows(path, QStringLiteral("SELECT * FROM PersonUsage"));
    ASSERT_EQ(other.rows(QStringLiteral("SELECT * FROM PersonUsage")).size(), 6u);

    const Result<FileUpgrade> done = upgradeDatabaseFile(path, m_progress);
    ASSERT_TRUE(done.ok()) << done.error().toStdString();

    auto otherView = [&] {
        return other.value(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = "
                                          "'PersonUsage'"))
            .toString();
    };
    EXPECT_EQ(otherView(), oldView) << "the reader's transaction keeps the schema it began with";
    // user_version is read inside the same snapshot, so it still shows version 1.
    EXPECT_EQ(other.value(QStringLiteral("PRAGMA user_version")).toInt(), 1);
    // Ending the transaction releases the snapshot; the reader's next query sees the committed
    // upgrade.
    ASSERT_EQ(other.exec(QStringLiteral("COMMIT")), QString());
    EXPECT_NE(otherView(), oldView);
    EXPECT_EQ(other.value(QStringLiteral("PRAGMA user_version")).toInt(), kSchemaVersion);
    // viewRows opens a new connection, so the rows come from the upgraded view and must match
    // those of the old one.
    EXPECT_EQ(viewRows(path, QStringLiteral("SELECT * FROM PersonUsage")), before);
    const Result<Database *> reopened = Database::open(path);
    ASSERT_TRUE(reopened.ok());
    EXPECT_EQ((*reopened)->schemaVersion(), kSchemaVersion);
}

// Ends its process when the steps have run and only the commit remains.
class KillBeforeCommit final : public Progress
{
public:
    void begin(const QString &) override {}
    bool update(qint64 done, qint64 total) override
    {
        // Returning true afterwards lets every other progress report continue the upgrade.
        if (total == 1 && done == 1) ::kill(::getpid(), SIGKILL);
        return true;
    }
};

TEST_F(Upgrade, AKilledUpgradeLeavesTheOldFileWhole)
{
    const QString path = copyOf("v1-first.ddb");
    ASSERT_TRUE(Database::open(path).ok()); // in WAL mode, as a file in use is
    Database::closeAll();
    const QStringList objects = schemaObjects(path);
    const QStringList rows = allRows(path);
    // The upgrade runs in a child process so that the kill ends only the child, and the parent can
    // inspect the file that was left.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        KillBeforeCommit killer;
        static_cast<void>(upgradeDatabaseFile(path, killer));
        ::_exit(0); // not reached when the kill came
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // If the child exits normally instead, the kill never fired and the remaining checks would
    // prove nothing.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the upgrade got that far";
    // A WAL file left behind shows the changes were written but not committed, so the main file
    // must still read as the old one.
    EXPECT_TRUE(QFile::exists(path + QStringLiteral("-wal"))) << "it had written its changes";
    EXPECT_EQ(schemaObjects(path), objects);
    EXPECT_EQ(allRows(path), rows);
    EXPECT_EQ(TestDb(path).value(QStringLiteral("PRAGMA user_version")).toInt(), 1);
    EXPECT_EQ(TestDb(path).value(QStringLiteral("PRAGMA integrity_check")).toString(), "ok");
    // The next upgrade starts from the old file and succeeds.
    const Result<FileUpgrade> done = upgradeDatabaseFile(path, m_progress);
    ASSERT_TRUE(done.ok()) << done.error().toStdString();
    EXPECT_EQ(schemaObjects(path), schemaObjects(freshDatabase()));
}

TEST_F(Upgrade, ANewerFileIsRefusedAndLeftAlone)
{
    const QString path = copyOf("v1-last.ddb");
    {
        TestDb db(path);
        // A version one higher than the program knows marks the file as coming from a newer
        // release.
        db.exec(QStringLiteral("PRAGMA user_version = %1").arg(kSchemaVersion + 1));
    }
    const Result<FileUpgrade> done = upgradeDatabaseFile(path, m_progress);
    ASSERT_FALSE(done.ok());
    EXPECT_TRUE(done.error().contains(QStringLiteral("newer version"))) << done.error().toStdString();
    EXPECT_EQ(TestDb(path).value(QStringLiteral("PRAGMA user_version")).toInt(),
              kSchemaVersion + 1);
    EXPECT_TRUE(QDir(m_dir.path()).entryList({QStringLiteral("*.zip")}).isEmpty());
}

// velmora-webdb serves an earlier file only when told to upgrade it at start.
TEST_F(Upgrade, TheServerRefusesAnEarlierFileUnlessToldToUpgradeIt)
{
    const QString path = copyOf("v1-calendar.ddb");
    {
        // A server does not serve a database whose administrator has no password.
        TestDb db(path);
        // Every user row gets the hash of the same password.
        ASSERT_EQ(db.exec(QStringLiteral("UPDATE users SET UPassword = '%1'")
                              .arg(hashPassword(QStringLiteral("s3cret")))),
                  QString());
    }
    QProcess refused;
    // Port 0 lets the system choose a free port, so the test never clashes with another listener.
    refused.start(QStringLiteral(VELMORA_WEBDB),
                  {QStringLiteral("--db"), path, QStringLiteral("--listen"),
                   QStringLiteral("127.0.0.1:0")});
    ASSERT_TRUE(refused.waitForFinished(60000));
    EXPECT_EQ(refused.exitCode(), 1);
    // The error text must name the file's version and the option that upgrades it, and the file
    // must keep version 1.
    const QString advice = QString::fromLocal8Bit(refused.readAllStandardError());
    EXPECT_TRUE(advice.contains(QStringLiteral("version 1")) &&
                advice.contains(QStringLiteral("--upgrade")))
        << advice.toStdString();
    EXPECT_EQ(TestDb(path).value(QStringLiteral("PRAGMA user_version")).toInt(), 1);

    QProcess server;
    server.start(QStringLiteral(VELMORA_WEBDB),
                 {QStringLiteral("--db"), path, QStringLiteral("--listen"),
                  QStringLiteral("127.0.0.1:0"), QStringLiteral("--upgrade")});
    ASSERT_TRUE(server.waitForStarted(60000));
    // The first line is the address, written once the database is ready.
    while (!server.canReadLine() && server.state() == QProcess::Running)
        server.waitForReadyRead(60000);
    const QByteArray err = server.readAllStandardError();
    const QByteArray address = server.readLine();
    server.terminate();
    server.waitForFinished(60000);
    // The standard error read earlier explains the failure when no address arrives.
    ASSERT_TRUE(address.startsWith("http://127.0.0.1:")) << err.toStdString();
    EXPECT_EQ(TestDb(path).value(QStringLiteral("PRAGMA user_version")).toInt(), kSchemaVersion);
    // Starting with the upgrade option makes the same backup as a direct upgrade, named after
    // version 1.
    EXPECT_TRUE(QFile::exists(m_dir.filePath(QStringLiteral("v1-calendar-v1.zip"))));
}

TEST(UpgradeSteps, EveryVersionHasAStepAndASummary)
{
    // A current file needs no step at all.
    EXPECT_TRUE(schemaUpgradeSteps(kSchemaVersion).isEmpty());
    const QVector<SchemaUpgradeStep> steps = schemaUpgradeSteps(1);
    // Steps from version 1 must be contiguous with one per version; for example a current version
    // of 4 would need steps 1→2, 2→3 and 3→4, three in all.
    ASSERT_EQ(steps.size(), kSchemaVersion - 1);
    for (const SchemaUpgradeStep &s : steps) {
        SCOPED_TRACE(s.toVersion);
        EXPECT_EQ(s.toVersion, s.fromVersion + 1);
        EXPECT_FALSE(s.summary.isEmpty());
        EXPECT_FALSE(schemaUpgradeScript(s.toVersion).isEmpty());
    }
}

} // namespace
