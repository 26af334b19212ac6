// Database files that earlier versions wrote (tests/data/upgrade, made by makefixtures.py from
// the schema scripts in the history) brought to the current schema.
#include "core/database.h"
#include "core/pgconnection.h"
#include "core/pgdatabase.h"
#include "core/schemaversion.h"
#include "data/pgmigrate.h"
#include "data/pgschema.h"
#include "data/schema.h"
#include "data/schemaupgrade.h"
#include "files/archive.h"
#include "files/databaseupgrade.h"
#include "files/progress.h"
#include "tests/data/testdb.h"
#include "tests/support/pgcluster.h"
#include "tests/support/readonlyfolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace velmora;
using velmora::test::TestDb;

namespace {

const char *const kFixtures[] = {"v1-first.ddb", "v1-calendar.ddb", "v1-last.ddb"};

QString fixture(const char *name)
{
    return QStringLiteral(VELMORA_UPGRADE_FIXTURES "/") + QString::fromLatin1(name);
}

// Every table, view, index and trigger: type, name and SQL, one text each, sorted.
QStringList schemaObjects(const QString &path)
{
    TestDb db(path);
    QStringList out;
    for (const QVariantList &r :
         db.rows(QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master "
                                "WHERE name NOT LIKE 'sqlite_%' ORDER BY type, name")))
        out << QStringLiteral("%1 %2 on %3: %4")
                   .arg(r[0].toString(), r[1].toString(), r[2].toString(), r[3].toString());
    return out;
}

// Every row of every table the user's data lives in, as text.
QStringList allRows(const QString &path)
{
    TestDb db(path);
    QStringList out;
    for (const QVariantList &t : db.rows(QStringLiteral(
             "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' "
             "AND name <> 'VelmoraViewColumns' ORDER BY name"))) {
        const QString table = t[0].toString();
        for (const QVariantList &r :
             db.rows(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(table))) {
            QStringList cells;
            for (const QVariant &v : r)
                cells << (v.isValid() ? v.toString() : QStringLiteral("<null>"));
            out << table + u':' + cells.join(u'|');
        }
    }
    return out;
}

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
    void TearDown() override { Database::closeAll(); }
    QString copyOf(const char *name, const QString &as = QString())
    {
        const QString path = m_dir.filePath(as.isEmpty() ? QString::fromLatin1(name) : as);
        EXPECT_TRUE(QFile::copy(fixture(name), path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        return path;
    }
    QString freshDatabase()
    {
        const QString path = m_dir.filePath(QStringLiteral("fresh.ddb"));
        if (!QFile::exists(path)) EXPECT_TRUE(createDatabaseFile(path).ok());
        return path;
    }
    QTemporaryDir m_dir;
    NoProgress m_progress;
};

TEST_F(Upgrade, EveryEarlierFileBecomesANewDatabaseWithItsRows)
{
    const QStringList fresh = schemaObjects(freshDatabase());
    for (const char *name : kFixtures) {
        SCOPED_TRACE(name);
        const QString path = copyOf(name);
        const QStringList rows = allRows(path);
        const QStringList usage = viewRows(path, QStringLiteral("SELECT * FROM PersonUsage"));
        ASSERT_GT(rows.size(), 100);
        ASSERT_EQ(usage.size(), 6);

        const Result<FileUpgrade> done = upgradeDatabaseFile(path, m_progress);
        ASSERT_TRUE(done.ok()) << done.error().toStdString();
        EXPECT_EQ(done->fromVersion, 1);
        EXPECT_EQ(done->backup, m_dir.filePath(QString::fromLatin1(name).replace(
                                    QStringLiteral(".ddb"), QStringLiteral("-v1.zip"))));

        EXPECT_EQ(schemaObjects(path), fresh);
        EXPECT_EQ(allRows(path), rows);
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
        EXPECT_EQ(schemaObjects(old), schemaObjects(fixture(name)));
        EXPECT_EQ(allRows(old), rows);

        // Once more: nothing to do, nothing written.
        const Result<FileUpgrade> again = upgradeDatabaseFile(path, m_progress);
        ASSERT_TRUE(again.ok()) << again.error().toStdString();
        EXPECT_EQ(again->fromVersion, kSchemaVersion);
        EXPECT_TRUE(again->backup.isEmpty());
        EXPECT_EQ(schemaObjects(path), fresh);
        EXPECT_EQ(QDir(m_dir.path())
                      .entryList({QString::fromLatin1(name).section(u'.', 0, 0) + u'*'},
                                 QDir::Files)
                      .filter(QStringLiteral(".zip"))
                      .size(),
                  1);
    }
}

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
    Database::closeAll();
    EXPECT_EQ(schemaObjects(path), objects);
    EXPECT_EQ(allRows(path), rows);
    EXPECT_EQ(TestDb(path).value(QStringLiteral("PRAGMA user_version")).toInt(), 1);
    EXPECT_TRUE(QDir(m_dir.path()).entryList({QStringLiteral("*.zip")}).isEmpty());
}

TEST_F(Upgrade, AFullDiskLeavesTheFileAsItWas)
{
    // The file fits on the disk, its backup does not.
    const QString folder = m_dir.filePath(QStringLiteral("small"));
    velmora::test::ReadOnlyFolder disk(folder, "size=300k");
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
    EXPECT_EQ(other.value(QStringLiteral("PRAGMA user_version")).toInt(), 1);
    ASSERT_EQ(other.exec(QStringLiteral("COMMIT")), QString());
    EXPECT_NE(otherView(), oldView);
    EXPECT_EQ(other.value(QStringLiteral("PRAGMA user_version")).toInt(), kSchemaVersion);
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
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        KillBeforeCommit killer;
        static_cast<void>(upgradeDatabaseFile(path, killer));
        ::_exit(0); // not reached when the kill came
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the upgrade got that far";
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
        db.exec(QStringLiteral("PRAGMA user_version = %1").arg(kSchemaVersion + 1));
    }
    const Result<FileUpgrade> done = upgradeDatabaseFile(path, m_progress);
    ASSERT_FALSE(done.ok());
    EXPECT_TRUE(done.error().contains(QStringLiteral("newer version"))) << done.error().toStdString();
    EXPECT_EQ(TestDb(path).value(QStringLiteral("PRAGMA user_version")).toInt(),
              kSchemaVersion + 1);
    EXPECT_TRUE(QDir(m_dir.path()).entryList({QStringLiteral("*.zip")}).isEmpty());
}

TEST(UpgradeSteps, EveryVersionHasAStepAndASummary)
{
    EXPECT_TRUE(schemaUpgradeSteps(kSchemaVersion).isEmpty());
    const QVector<SchemaUpgradeStep> steps = schemaUpgradeSteps(1);
    ASSERT_EQ(steps.size(), kSchemaVersion - 1);
    for (const SchemaUpgradeStep &s : steps) {
        SCOPED_TRACE(s.toVersion);
        EXPECT_EQ(s.toVersion, s.fromVersion + 1);
        EXPECT_FALSE(s.summary.isEmpty());
        EXPECT_FALSE(schemaUpgradeScript(s.toVersion).isEmpty());
    }
}

// ---- PostgreSQL ------------------------------------------------------------------------------

// The PostgreSQL databases of earlier releases (made by makepgfixtures.py): before the version
// stamp, the date domain and the spelling comments; with the stamp and the domain; the last that
// carried version 1.
const char *const kPgFixtures[] = {"pg-v1-first.sql", "pg-v1-stamped.sql", "pg-v1-last.sql"};

QStringList pgList(PgConnection &db, const QString &sql)
{
    const Result<PgRows> rows = db.query(sql);
    EXPECT_TRUE(rows.ok()) << rows.error().toStdString();
    QStringList out;
    if (!rows) return out;
    for (const QVector<QVariant> &r : rows->rows) {
        QStringList cells;
        for (const QVariant &v : r)
            cells << (v.isValid() ? v.toString() : QStringLiteral("<null>"));
        out << cells.join(u'|');
    }
    return out;
}

// Every object of the public schema as PostgreSQL describes it.
QStringList pgObjects(PgConnection &db)
{
    QStringList out;
    const char *const queries[] = {
        "SELECT table_name, column_name, data_type, domain_name, is_nullable, column_default, "
        "col_description(format('%I', table_name)::regclass, ordinal_position) FROM "
        "information_schema.columns WHERE table_schema = 'public' ORDER BY 1, ordinal_position",
        "SELECT c.relname, c.relkind, obj_description(c.oid, 'pg_class') FROM pg_class c WHERE "
        "c.relnamespace = 'public'::regnamespace AND c.relkind IN ('r', 'v', 'S') ORDER BY 1",
        "SELECT viewname, definition FROM pg_views WHERE schemaname = 'public' ORDER BY 1",
        "SELECT indexname, indexdef FROM pg_indexes WHERE schemaname = 'public' ORDER BY 1",
        "SELECT tgname, pg_get_triggerdef(t.oid) FROM pg_trigger t JOIN pg_class c ON c.oid = "
        "t.tgrelid WHERE NOT tgisinternal AND c.relnamespace = 'public'::regnamespace ORDER BY 1",
        "SELECT p.proname, pg_get_function_identity_arguments(p.oid), p.prokind, "
        "CASE WHEN p.prokind = 'a' THEN '' ELSE pg_get_functiondef(p.oid) END FROM pg_proc p "
        "WHERE p.pronamespace = 'public'::regnamespace ORDER BY 1, 2",
        "SELECT oprname, oprleft::regtype, oprright::regtype, oprcode FROM pg_operator WHERE "
        "oprnamespace = 'public'::regnamespace ORDER BY 1, 2, 3",
        "SELECT typname, typbasetype::regtype FROM pg_type WHERE typtype = 'd' AND "
        "typnamespace = 'public'::regnamespace ORDER BY 1",
    };
    for (const char *q : queries)
        out += pgList(db, QString::fromLatin1(q));
    return out;
}

QStringList pgRows(PgConnection &db)
{
    QStringList out;
    for (const QString &table :
         pgList(db, QStringLiteral("SELECT table_name FROM information_schema.tables WHERE "
                                   "table_schema = 'public' AND table_type = 'BASE TABLE' AND "
                                   "table_name <> 'velmoraviewcolumns' ORDER BY 1")))
        for (const QString &row :
             pgList(db, QStringLiteral("SELECT t::text FROM %1 t ORDER BY 1").arg(table)))
            out << table + u':' + row;
    return out;
}

class PgUpgrade : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_cluster = new velmora::test::PgCluster;
        ASSERT_EQ(s_cluster->error(), QString());
    }
    static void TearDownTestSuite()
    {
        delete s_cluster;
        s_cluster = nullptr;
    }
    void TearDown() override { PgDatabase::closeAll(); }

    // A new database of the cluster, with `script` run in it; its connection string.
    QString database(const QString &script)
    {
        static int serial = 0;
        const QString name = QStringLiteral("upgrade%1").arg(++serial);
        EXPECT_EQ(s_cluster->createDatabase(name), QString());
        const QString conninfo = s_cluster->conninfo(name);
        auto pg = PgConnection::open(conninfo);
        EXPECT_TRUE(pg.ok()) << pg.error().toStdString();
        if (!pg) return conninfo;
        const Status st = (*pg)->exec(QStringLiteral("BEGIN;\n") + script + QStringLiteral("\nCOMMIT"));
        EXPECT_TRUE(st.ok()) << st.error().toStdString();
        return conninfo;
    }
    QString fixtureDatabase(const char *name)
    {
        QFile f(fixture(name));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
        return database(QString::fromUtf8(f.readAll()));
    }
    static std::unique_ptr<PgConnection> connect(const QString &conninfo)
    {
        auto pg = PgConnection::open(conninfo);
        EXPECT_TRUE(pg.ok()) << pg.error().toStdString();
        return pg ? std::move(pg).value() : nullptr;
    }

    static velmora::test::PgCluster *s_cluster;
};

velmora::test::PgCluster *PgUpgrade::s_cluster = nullptr;

TEST_F(PgUpgrade, EveryEarlierDatabaseBecomesANewOneWithItsRows)
{
    const QString fresh = database(postgresSchemaSql());
    const QStringList freshObjects = pgObjects(*connect(fresh));
    ASSERT_GT(freshObjects.size(), 500);
    for (const char *name : kPgFixtures) {
        SCOPED_TRACE(name);
        const QString conninfo = fixtureDatabase(name);
        auto pg = connect(conninfo);
        ASSERT_TRUE(pg);
        const QStringList rows = pgRows(*pg);
        ASSERT_GT(rows.size(), 100);
        // A login of the web server's kind reads the views; it still may afterwards.
        ASSERT_TRUE(pg->exec(QStringLiteral("DO $$ BEGIN CREATE ROLE upgrade_reader NOLOGIN; "
                                            "EXCEPTION WHEN duplicate_object THEN NULL; END $$; "
                                            "GRANT SELECT ON PersonUsage, TaskList TO "
                                            "upgrade_reader"))
                        .ok());

        const Result<PostgresUpgrade> done = upgradePostgresDatabase(conninfo);
        ASSERT_TRUE(done.ok()) << done.error().toStdString();
        EXPECT_EQ(done->fromVersion, 1);
        EXPECT_TRUE(done->upgraded);

        const QStringList objects = pgObjects(*pg);
        for (const QString &o : freshObjects)
            EXPECT_TRUE(objects.contains(o)) << "missing: " << o.left(300).toStdString();
        for (const QString &o : objects)
            EXPECT_TRUE(freshObjects.contains(o)) << "extra: " << o.left(300).toStdString();
        EXPECT_EQ(pgRows(*pg), rows);
        EXPECT_EQ(pgList(*pg, QStringLiteral("SELECT has_table_privilege('upgrade_reader', "
                                             "'personusage', 'SELECT')")),
                  QStringList{QStringLiteral("true")});
        const Result<PgDatabase *> opened = PgDatabase::open(conninfo);
        ASSERT_TRUE(opened.ok()) << opened.error().toStdString();
        EXPECT_EQ((*opened)->schemaVersion(), kSchemaVersion);
        PgDatabase::closeAll();

        const Result<PostgresUpgrade> again = upgradePostgresDatabase(conninfo);
        ASSERT_TRUE(again.ok()) << again.error().toStdString();
        EXPECT_FALSE(again->upgraded);
        EXPECT_EQ(pgObjects(*pg), objects);
    }
}

TEST_F(PgUpgrade, AFailureRollsEverythingBackAndANewerDatabaseIsRefused)
{
    const QString conninfo = fixtureDatabase("pg-v1-first.sql");
    auto pg = connect(conninfo);
    ASSERT_TRUE(pg);
    // A view of someone else's that reads one of the program's views.
    ASSERT_TRUE(pg->exec(QStringLiteral("CREATE VIEW my_usage AS SELECT * FROM PersonUsage")).ok());
    const QStringList objects = pgObjects(*pg);
    const QStringList rows = pgRows(*pg);
    const Result<PostgresUpgrade> done = upgradePostgresDatabase(conninfo);
    ASSERT_FALSE(done.ok());
    EXPECT_TRUE(done.error().contains(QStringLiteral("my_usage"))) << done.error().toStdString();
    EXPECT_EQ(pgObjects(*pg), objects);
    EXPECT_EQ(pgRows(*pg), rows);

    const QString newer = database(postgresSchemaSql() + u'\n' + postgresStampSql(kSchemaVersion + 1));
    const Result<PostgresUpgrade> refused = upgradePostgresDatabase(newer);
    ASSERT_FALSE(refused.ok());
    EXPECT_TRUE(refused.error().contains(QStringLiteral("newer version"))) << refused.error().toStdString();
}

TEST_F(PgUpgrade, MigrationTakesOnlyADatabaseOfThisVersion)
{
    QTemporaryDir dir;
    const QString older = dir.filePath(QStringLiteral("older.ddb"));
    ASSERT_TRUE(QFile::copy(fixture("v1-last.ddb"), older));
    const QString target = database(QString());
    Status st = migrateToPostgres(older, target, false, {});
    ASSERT_FALSE(st.ok());
    EXPECT_TRUE(st.error().contains(QStringLiteral("upgrade"))) << st.error().toStdString();
    const QString newer = dir.filePath(QStringLiteral("newer.ddb"));
    ASSERT_TRUE(createDatabaseFile(newer).ok());
    {
        TestDb db(newer);
        db.exec(QStringLiteral("PRAGMA user_version = %1").arg(kSchemaVersion + 1));
    }
    st = migrateToPostgres(newer, target, false, {});
    ASSERT_FALSE(st.ok());
    EXPECT_TRUE(st.error().contains(QStringLiteral("newer version"))) << st.error().toStdString();
    EXPECT_EQ(pgList(*connect(target), QStringLiteral("SELECT count(*) FROM "
                                                      "information_schema.tables WHERE "
                                                      "table_schema = 'public'")),
              QStringList{QStringLiteral("0")});

    st = migrateFromPostgres(fixtureDatabase("pg-v1-last.sql"), dir.filePath(QStringLiteral("back.ddb")),
                             false, {});
    ASSERT_FALSE(st.ok());
    EXPECT_TRUE(st.error().contains(QStringLiteral("upgrade"))) << st.error().toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("back.ddb"))));
}

} // namespace
