// PostgreSQL databases that earlier versions wrote (tests/data/upgrade/pg-*.sql, made by
// makepgfixtures.py from what those versions' programs generated) brought to the current schema.
#include "core/pgconnection.h"
#include "core/pgdatabase.h"
#include "core/schemaversion.h"
#include "data/pgmigrate.h"
#include "data/pgschema.h"
#include "data/schema.h"
#include "data/schemaupgrade.h"
#include "tests/data/testdb.h"
#include "tests/support/pgcluster.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace velmora;
using velmora::test::TestDb;

namespace {

// Builds the path of a file in the directory that the build passes in VELMORA_UPGRADE_FIXTURES.
// For example, fixture("pg-v1-first.sql") is that directory, a slash and the name. The SQLite file
// v1-last.ddb is found the same way.
QString fixture(const char *name)
{
    return QStringLiteral(VELMORA_UPGRADE_FIXTURES "/") + QString::fromLatin1(name);
}


// The PostgreSQL databases of earlier releases (made by makepgfixtures.py): before the version
// stamp, the date domain and the spelling comments; with the stamp and the domain; the last that
// carried version 1 (the indexes of the mail import, the first person usage view).
// The last that carried version 2.
const char *const kPgFixtures[] = {"pg-v1-first.sql", "pg-v1-stamped.sql", "pg-v1-last.sql",
                                   "pg-v2-last.sql"};

// Runs one query and flattens each row into one string, with the cells joined by '|', so whole
// result sets compare as string lists. A row of 'users', 3 and an invalid value becomes
// "users|3|<null>".
QStringList pgList(PgConnection &db, const QString &sql)
{
    const Result<PgRows> rows = db.query(sql);
    // A failed query is recorded as a test failure but does not stop the test. The caller then
    // gets an empty list, which makes its later comparisons fail as well.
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
    // The eight catalogue reads cover columns (type, domain, nullability, default, comment),
    // tables, views and sequences with their comments, view texts, index definitions, user
    // triggers, routines, operators and domains. Each read is ordered, so two databases with the
    // same objects give the same list. Aggregates get an empty definition because
    // pg_get_functiondef refuses them.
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
    // The results are appended in query order, so one database's list equals another's only when
    // every one of the eight reads matches.
    for (const char *q : queries)
        out += pgList(db, QString::fromLatin1(q));
    return out;
}

// Every table of the data with its columns, "table:col1, col2".
QStringList pgColumns(PgConnection &db)
{
    // Gives one line per base table, such as "users:UKey, UName", with the columns in their
    // declared order. Views and the velmoraviewcolumns table are left out.
    return pgList(db, QStringLiteral(
                          "SELECT table_name || ':' || string_agg(column_name, ', ' ORDER BY "
                          "ordinal_position) FROM information_schema.columns WHERE table_schema "
                          "= 'public' AND table_name IN (SELECT table_name FROM "
                          "information_schema.tables WHERE table_schema = 'public' AND "
                          "table_type = 'BASE TABLE' AND table_name <> 'velmoraviewcolumns') "
                          "GROUP BY table_name ORDER BY 1"));
}

// Every row of those tables and columns (by default all of them), as text.
QStringList pgRows(PgConnection &db, QStringList columns = {})
{
    // Without a list, the current columns are read. The upgrade test passes the list taken before
    // upgrading, so columns that the upgrade adds take no part in the comparison.
    if (columns.isEmpty()) columns = pgColumns(db);
    QStringList out;
    for (const QString &c : std::as_const(columns)) {
        // The text before the first ':' is the table and the rest is the column list.
        // row(...)::text renders each row as a composite literal such as "(1,admin)", and ordering
        // by that text makes the output independent of storage order.
        const QString table = c.section(u':', 0, 0);
        for (const QString &row :
             pgList(db, QStringLiteral("SELECT row(%1)::text FROM %2 t ORDER BY 1")
                            .arg(c.section(u':', 1), table)))
            out << table + u':' + row;
    }
    return out;
}

// One PostgreSQL cluster serves the whole suite, and each test makes new databases in it.
class PgUpgrade : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_cluster = new velmora::test::PgCluster;
        // An empty error means the cluster came up; otherwise the suite stops here.
        ASSERT_EQ(s_cluster->error(), QString());
    }
    static void TearDownTestSuite()
    {
        delete s_cluster;
        s_cluster = nullptr;
    }
    // Closes the program's cached database connections after every test, so none stays open into
    // the next.
    void TearDown() override { PgDatabase::closeAll(); }

    // A new database of the cluster, with `script` run in it; its connection string.
    QString database(const QString &script)
    {
        // The counter is shared by all tests of the suite, so each call gets a new name (upgrade1,
        // upgrade2, ...) in the one cluster.
        static int serial = 0;
        const QString name = QStringLiteral("upgrade%1").arg(++serial);
        EXPECT_EQ(s_cluster->createDatabase(name), QString());
        const QString conninfo = s_cluster->conninfo(name);
        auto pg = PgConnection::open(conninfo);
        EXPECT_TRUE(pg.ok()) << pg.error().toStdString();
        if (!pg) return conninfo;
        // The script runs inside one transaction, so a script that fails leaves the database
        // empty. Failures are only recorded, and the connection string is returned either way.
        const Status st = (*pg)->exec(QStringLiteral("BEGIN;\n") + script + QStringLiteral("\nCOMMIT"));
        EXPECT_TRUE(st.ok()) << st.error().toStdString();
        return conninfo;
    }
    QString fixtureDatabase(const char *name)
    {
        QFile f(fixture(name));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
        // The file is read as UTF-8 and run as one script; an unreadable file gives an empty
        // script.
        return database(QString::fromUtf8(f.readAll()));
    }
    // Yields nullptr after recording a failure. Callers that dereference the result at once rely
    // on the connection opening.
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
    // A database made from the current schema script is the reference that every upgraded database
    // must match object for object.
    const QString fresh = database(postgresSchemaSql());
    const QStringList freshObjects = pgObjects(*connect(fresh));
    // Guards against an empty reference: a catalogue that read nothing would let the comparisons
    // below pass without checking anything.
    ASSERT_GT(freshObjects.size(), 500);
    for (const char *name : kPgFixtures) {
        SCOPED_TRACE(name);
        const QString conninfo = fixtureDatabase(name);
        auto pg = connect(conninfo);
        ASSERT_TRUE(pg);
        // The columns and rows are captured before the upgrade and read again afterwards with the
        // same column list.
        const QStringList columns = pgColumns(*pg);
        const QStringList rows = pgRows(*pg, columns);
        ASSERT_GT(rows.size(), 100);
        // A login of the web server's kind reads the views; it still may afterwards.
        ASSERT_TRUE(pg->exec(QStringLiteral("DO $$ BEGIN CREATE ROLE upgrade_reader NOLOGIN; "
                                            "EXCEPTION WHEN duplicate_object THEN NULL; END $$; "
                                            "GRANT SELECT ON PersonUsage, TaskList TO "
                                            "upgrade_reader"))
                        .ok());

        // The upgrade opens its own connection from the connection string, while pg stays open for
        // the reads that follow.
        const Result<PostgresUpgrade> done = upgradePostgresDatabase(conninfo);
        ASSERT_TRUE(done.ok()) << done.error().toStdString();
        // The expected starting version comes from the file name. For example, "pg-v2-last.sql"
        // split at 'v' gives "2-last.sql", whose first character gives 2.
        EXPECT_EQ(done->fromVersion, QString::fromLatin1(name).section(u'v', 1, 1).left(1).toInt());
        EXPECT_TRUE(done->upgraded);

        const QStringList objects = pgObjects(*pg);
        // Both directions are checked, so the upgraded database has every object of a fresh one
        // and no others. Each message cuts the object text to 300 characters.
        for (const QString &o : freshObjects)
            EXPECT_TRUE(objects.contains(o)) << "missing: " << o.left(300).toStdString();
        for (const QString &o : objects)
            EXPECT_TRUE(freshObjects.contains(o)) << "extra: " << o.left(300).toStdString();
        // The old columns must keep exactly the rows they held before.
        EXPECT_EQ(pgRows(*pg, columns), rows);
        // Version 3: nobody is switched off, and a Null written later is still nobody.
        EXPECT_EQ(pgList(*pg, QStringLiteral("SELECT count(*) FROM users WHERE Disabled <> 0")),
                  QStringList{QStringLiteral("0")});
        // Once Disabled is set to Null, the first returned row must read 0; the query before it
        // requires that no user has a nonzero value.
        EXPECT_EQ(pgList(*pg, QStringLiteral("UPDATE users SET Disabled = NULL RETURNING "
                                             "Disabled")).value(0),
                  QStringLiteral("0"));
        // The SELECT right granted on PersonUsage before the upgrade must still be in force after
        // it.
        EXPECT_EQ(pgList(*pg, QStringLiteral("SELECT has_table_privilege('upgrade_reader', "
                                             "'personusage', 'SELECT')")),
                  QStringList{QStringLiteral("true")});
        // The program's own open of the upgraded database must report the current schema version,
        // and that connection is closed before the second run.
        const Result<PgDatabase *> opened = PgDatabase::open(conninfo);
        ASSERT_TRUE(opened.ok()) << opened.error().toStdString();
        EXPECT_EQ((*opened)->schemaVersion(), kSchemaVersion);
        PgDatabase::closeAll();

        // A second run on a current database reports no upgrade and leaves every object as it was.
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
    // Objects and rows are captured with the outside view already in place, so after the failed
    // upgrade they must be identical.
    const QStringList objects = pgObjects(*pg);
    const QStringList rows = pgRows(*pg);
    // The upgrade must fail on this database, and its message must name the view my_usage, which
    // reads one of the program's views.
    const Result<PostgresUpgrade> done = upgradePostgresDatabase(conninfo);
    ASSERT_FALSE(done.ok());
    EXPECT_TRUE(done.error().contains(QStringLiteral("my_usage"))) << done.error().toStdString();
    // Unchanged objects and rows show that nothing of the failed run stayed.
    EXPECT_EQ(pgObjects(*pg), objects);
    EXPECT_EQ(pgRows(*pg), rows);

    // A current schema stamped one version above kSchemaVersion is refused with a message about a
    // newer version.
    const QString newer = database(postgresSchemaSql() + u'\n' + postgresStampSql(kSchemaVersion + 1));
    const Result<PostgresUpgrade> refused = upgradePostgresDatabase(newer);
    ASSERT_FALSE(refused.ok());
    EXPECT_TRUE(refused.error().contains(QStringLiteral("newer version"))) << refused.error().toStdString();
}

TEST_F(PgUpgrade, MigrationTakesOnlyADatabaseOfThisVersion)
{
    QTemporaryDir dir;
    const QString older = dir.filePath(QStringLiteral("older.ddb"));
    // The older SQLite file is copied into the temporary directory, so the test works on a copy.
    ASSERT_TRUE(QFile::copy(fixture("v1-last.ddb"), older));
    // An empty script leaves the target with no tables, and the test checks that it stays that
    // way.
    const QString target = database(QString());
    // A SQLite file of an older version cannot be moved into PostgreSQL, and the message points to
    // an upgrade.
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
    // After both refusals the target still holds no public table, so neither migration left
    // anything behind.
    EXPECT_EQ(pgList(*connect(target), QStringLiteral("SELECT count(*) FROM "
                                                      "information_schema.tables WHERE "
                                                      "table_schema = 'public'")),
              QStringList{QStringLiteral("0")});

    // Going the other way, an old PostgreSQL database is refused too, and no file is written.
    st = migrateFromPostgres(fixtureDatabase("pg-v1-last.sql"), dir.filePath(QStringLiteral("back.ddb")),
                             false, {});
    ASSERT_FALSE(st.ok());
    EXPECT_TRUE(st.error().contains(QStringLiteral("upgrade"))) << st.error().toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("back.ddb"))));
}

} // namespace
