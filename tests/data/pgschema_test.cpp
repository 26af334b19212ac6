// The PostgreSQL schema and dialect against a real server: the same fixture written into SQLite
// and PostgreSQL must read back the same through every table, every stored query and the
// program's own SQL texts, stored totals included.

#include "core/pgconnection.h"
#include "core/pgdialect.h"
#include "core/sqldialect.h"
#include "data/pgmigrate.h"
#include "data/pgschema.h"
#include "data/schema.h"
#include "tests/data/testdb.h"
#include "tests/support/pgcluster.h"
#include "tests/support/readonlyfolder.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

using namespace velmora;
using velmora::test::PgCluster;
using velmora::test::TestDb;

namespace {

// A value as both engines should show it: numbers to 9 significant digits, Null marked.
QString canonical(const QVariant &v)
{
    // Invalid and Null values compare as one marker, whatever type each engine reports for them.
    if (!v.isValid() || v.isNull()) return QStringLiteral("<null>");
    bool isNumber = false;
    const double d = v.toDouble(&isNumber);
    // Strings are excluded so that text holding digits stays text; a stored 2.1 reads back on both
    // engines as "2.1" at 9 digits, which hides tiny float differences.
    if (isNumber && v.typeId() != QMetaType::QString) return QString::number(d, 'g', 9);
    return v.toString();
}

// Each row becomes one line of canonical cells joined by "|".
QStringList canonicalRows(const std::vector<QVariantList> &rows)
{
    QStringList out;
    for (const QVariantList &row : rows) {
        QStringList cells;
        for (const QVariant &v : row)
            cells << canonical(v);
        out << cells.join(u'|');
    }
    // Sorted because neither engine promises an order without ORDER BY, so only the set of rows is
    // compared.
    std::sort(out.begin(), out.end());
    return out;
}

// Server rows are converted to lists of values first so that both engines go through one canonical
// form.
QStringList canonicalRows(const PgRows &rows)
{
    std::vector<QVariantList> list;
    for (const auto &row : rows.rows)
        list.push_back(QVariantList(row.begin(), row.end()));
    return canonicalRows(list);
}

// Most rows bring their own keys; Department holds both 'Sales' and 'sales' for the case tests,
// and the PersonJob, MaterialAction and MonAccountAction rows feed the stored totals checked
// later.
const char *kFixture = R"(
    INSERT INTO Person (PKey, FirstName, LastName, MiddleName, HourlyRate) VALUES
        (2, 'Anna', 'Berg', NULL, 20), (3, 'Carl', 'Dahl', 'Q', 40);
    INSERT INTO Company (PKey, CompanyName, Fullname) VALUES
        (1, 'Supplier', 'Supplier Ltd'), (2, 'Client', '');
    INSERT INTO Project (PKey, ProjectName, PrFullname, Parent, Client, Manager) VALUES
        (1, 'Alpha', 'Alpha', 0, 2, 3), (2, 'Beta', 'Alpha:Beta', 1, 0, 0);
    INSERT INTO Task (PKey, TskName, Project, StartDate, DeliveryDate, Department) VALUES
        (1, 'Design', 1, 45000.75, 45002, 'Sales'), (2, 'Build', 2, 45003, 45010, NULL),
        (3, 'Idle', 1, 45000, 45001, NULL), (4, 'Loose', 0, 45000, 45001, 'sales');
    INSERT INTO MonAccount (PKey, AccountName, CurrencyName) VALUES (1, 'Main', 'eur');
    INSERT INTO Material (PKey, MaterialName, Cost) VALUES (1, 'Steel', 2), (2, 'Glue', 1);
    INSERT INTO PersonJob (TaskKey, PersonKey, EstJobHours, EstRate, JobHours, ActRate) VALUES
        (1, 2, 10, 20, 0, 0), (1, 2, 5, 30, 0, 0), (1, 2, 0, 0, 8, 25),
        (1, 3, 0, 0, 4, 40), (2, 3, 6, 40, 0, 0);
    INSERT INTO MaterialAction (MaterialKey, TaskKey, Company, DateAct,
                                EstQuantity, EstPrice, Quantity, Price) VALUES
        (1, 0, 1, 45000, 0, 0, 100, 2), (1, 0, 1, 45001, 50, 2.5, 0, 0),
        (1, 1, 0, 45002, -40, 2.1, 0, 0), (1, 1, 0, 45002, 0, 0, -30, 2),
        (1, 2, 0, 45004, 0, 0, -10, 3), (2, 0, 1, 45000, 0, 0, 5, 1);
    INSERT INTO MonAccountAction (AccountKey, TaskKey, Person, Company, DateAct,
                                  EstAmount, Amount, EstCurrRate, CurrRate) VALUES
        (1, 1, 0, 1, 45000, -100, 0, 1.1, 1), (1, 1, 0, 1, 45001, 0, -90, 1, 1.2),
        (1, 1, 0, 2, 45002, 0, 500, 1, 1), (1, 0, 2, 0, 45003, 0, -50, 1, 1);
    INSERT INTO Calendar (ESubject, StartDate, FinishDate) VALUES ('Meet', 45000.5, 45000.75);
)";

// Rows that take their keys from the engine, after the rows above brought their own.
const char *kFixtureNewKeys = R"(
    INSERT INTO Statusn (StatusDesc) VALUES ('Fresh key after the lookup rows');
    INSERT INTO Task (TskName, Manager, Status) VALUES ('Null numbers take the default', NULL, 1);
)";

// One PostgreSQL cluster is shared by every test; each test gets its own server database plus a
// SQLite file, both created from the same schema.
class PgSchema : public ::testing::Test
{
protected:
    // Started once for the whole suite; an error string that is not empty stops the tests here.
    static void SetUpTestSuite()
    {
        s_cluster = new PgCluster;
        ASSERT_EQ(s_cluster->error(), QString());
    }
    static void TearDownTestSuite()
    {
        delete s_cluster;
        s_cluster = nullptr;
    }

    // A fresh database for each test, so writes in one test are never seen by another.
    void SetUp() override
    {
        // Counts up across the suite, giving names velmora1, velmora2 and so on, none of which is
        // used twice in one cluster.
        static int serial = 0;
        const QString name = QStringLiteral("velmora%1").arg(++serial);
        ASSERT_EQ(s_cluster->createDatabase(name), QString());
        auto pg = PgConnection::open(s_cluster->conninfo(name));
        ASSERT_TRUE(pg.ok()) << pg.error().toStdString();
        m_pg = std::move(pg).value();
        // The server schema goes into the still-empty database, which a later test shows is
        // required.
        const Status created = createPostgresDatabase(*m_pg);
        ASSERT_TRUE(created.ok()) << created.error().toStdString();

        // The file lives in m_dir, a temporary folder removed together with the fixture.
        const QString path = m_dir.filePath(QStringLiteral("fixture.ddb"));
        ASSERT_TRUE(createDatabaseFile(path).ok());
        m_lite = std::make_unique<TestDb>(path);
        // The functions the SQLite file needs must be registered before any fixture text runs on
        // it.
        ASSERT_TRUE(registerJetFunctions(m_lite->handle()));
    }

    // Writes the explicit-key rows first, then the SQL from postgresAdvanceSequencesSql on the
    // server, then the rows that take their keys from the engine, so those can follow keys 1 to 4
    // without a clash.
    void fixture()
    {
        both(QString::fromUtf8(kFixture));
        ASSERT_TRUE(m_pg->exec(postgresAdvanceSequencesSql()).ok());
        both(QString::fromUtf8(kFixtureNewKeys));
    }

    // Runs a program text on both engines (each through its own translation).
    void both(const QString &sql)
    {
        // TestDb::exec returns an empty string on success and the error text otherwise.
        ASSERT_EQ(m_lite->exec(translateJetSql(sql)), QString()) << sql.toStdString();
        // The same program text goes through the dialect translation of each engine.
        const Result<QString> pgSql = translateForPostgres(sql);
        ASSERT_TRUE(pgSql.ok()) << pgSql.error().toStdString();
        const Status st = m_pg->exec(*pgSql);
        ASSERT_TRUE(st.ok()) << sql.toStdString() << ": " << st.error().toStdString();
    }

    // Runs one program text on both engines and compares the sorted canonical rows.
    void expectSameRows(const QString &sql)
    {
        QString error;
        const QStringList lite = canonicalRows(m_lite->rows(translateJetSql(sql), &error));
        ASSERT_EQ(error, QString()) << sql.toStdString();
        const Result<QString> pgSql = translateForPostgres(sql);
        ASSERT_TRUE(pgSql.ok()) << pgSql.error().toStdString();
        const Result<PgRows> pg = m_pg->query(*pgSql);
        ASSERT_TRUE(pg.ok()) << sql.toStdString() << ": " << pg.error().toStdString();
        // Rows are joined into one string so that a failure prints the whole difference at once.
        EXPECT_EQ(canonicalRows(*pg).join(u'\n').toStdString(), lite.join(u'\n').toStdString())
            << sql.toStdString();
    }

    // Lists the SQLite file's objects of one type by name, leaving out SQLite's own tables.
    QStringList schemaObjects(const char *type)
    {
        QStringList names;
        for (const QVariantList &row :
             m_lite->rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type = '%1' AND "
                                         "name NOT LIKE 'sqlite%' ORDER BY name")
                              .arg(QLatin1String(type))))
            names << row.value(0).toString();
        return names;
    }

    // Compares every table and stored query: first the rows, then the column names in order.
    void expectEverythingAlike()
    {
        const QStringList tables = schemaObjects("table");
        const QStringList views = schemaObjects("view");
        // The lower bounds keep a broken schema read from passing with nothing compared.
        ASSERT_GT(tables.size(), 40);
        ASSERT_GT(views.size(), 20);
        for (const QString &name : tables + views) {
            expectSameRows(QStringLiteral("select * from ") + name);
            // Columns keep their names and order, so texts that read by position agree too.
            const QStringList liteColumns =
                m_lite->columns(QStringLiteral("select * from ") + name);
            const Result<PgRows> pg =
                m_pg->query(QStringLiteral("select * from %1 where false").arg(name));
            ASSERT_TRUE(pg.ok()) << pg.error().toStdString();
            ASSERT_EQ(pg->columns.size(), liteColumns.size()) << name.toStdString();
            for (int c = 0; c < liteColumns.size(); ++c)
                EXPECT_EQ(pg->columns[c], liteColumns[c].toLower()) << name.toStdString();
        }
    }

    // Creates another empty server database for a migration target and returns its connection
    // string.
    QString newDatabase()
    {
        static int serial = 0;
        const QString name = QStringLiteral("migrate%1").arg(++serial);
        const QString error = s_cluster->createDatabase(name);
        EXPECT_EQ(error, QString());
        return s_cluster->conninfo(name);
    }

    // Owned by the suite: created in SetUpTestSuite and deleted in TearDownTestSuite.
    static PgCluster *s_cluster;
    QTemporaryDir m_dir;
    std::unique_ptr<TestDb> m_lite;
    std::unique_ptr<PgConnection> m_pg;
};

PgCluster *PgSchema::s_cluster = nullptr;

TEST_F(PgSchema, EveryTableAndStoredQueryReadsTheSameAfterEveryKindOfWrite)
{
    // Compares once right after the fixture, then again after each kind of write has run on both
    // engines.
    fixture();
    expectEverythingAlike();

    // Stored totals follow updates, moves and deletes on both engines alike.
    both(QStringLiteral("update MaterialAction set Quantity = -20 where Quantity = -30"));
    both(QStringLiteral("update PersonJob set TaskKey = 3 where TaskKey = 2"));
    both(QStringLiteral("update MonAccountAction set TaskKey = 0 where Amount = -90"));
    both(QStringLiteral("delete PKey from PersonJob where JobHours = 8"));
    both(QStringLiteral("delete from MaterialAction where MaterialKey = 2"));
    both(QStringLiteral("update Task set EstimateCost = 12345 where PKey = 1"));
    expectEverythingAlike();

    const Result<PgRows> task = m_pg->query(
        QStringLiteral("select EstimateCost, ActualCost, Manager from Task where PKey = 1"));
    ASSERT_TRUE(task.ok());
    ASSERT_EQ(task->rows.size(), 1);
    // Traced from the fixture: jobs plan 10·20 + 5·30 = 350, the material plans 40 at 2.1 = 84,
    // and the account plans 100 at rate 1.1 = 110; the expected sum is 544 even though
    // EstimateCost was just set to 12345 directly.
    EXPECT_DOUBLE_EQ(task->rows[0][0].toDouble(), 10 * 20 + 5 * 30 + 40 * 2.1 + 100 * 1.1);
    // After the writes, only Carl's 4 hours at 40 = 160 and 20 units at 2 = 40 remain, which gives
    // 200, because the 8-hour row was deleted and the 90 payment moved to task 0.
    EXPECT_DOUBLE_EQ(task->rows[0][1].toDouble(), 4 * 40 + 20 * 2);
    const Result<PgRows> defaults =
        m_pg->query(QStringLiteral("select Manager, Status from Task "
                                   "where TskName = 'Null numbers take the default'"));
    ASSERT_TRUE(defaults.ok()) << defaults.error().toStdString();
    ASSERT_EQ(defaults->rows.size(), 1);
    // A Task inserted with Manager set to NULL reads back 0 on the server.
    EXPECT_EQ(defaults->rows[0][0].toLongLong(), 0);
}

TEST_F(PgSchema, ProgramTextsRunUnchangedOnBothEngines)
{
    fixture();
    // The texts use the program's own dialect: top, ucase, iif, nz, is and is not against values,
    // total over no rows, mid and instr, and a literal that holds the word is.
    const char *texts[] = {
        "select top 1 CurrRate from MonAccountAction where AccountKey=1 order by DateAct desc",
        "select * from (select top 2 PKey from Task order by PKey desc) x",
        "select ucase(TskName), lcase(TskName), day(StartDate), month(StartDate), "
        "year(StartDate), hour(StartDate), minute(StartDate), weekday(StartDate) from Task",
        "select PKey, iif(EstimateCost > 300, 'big', 'small'), nz(Department, '-') from Task",
        "select PKey from Task where TskName like 'de%' or Department = 'SALES'",
        "select PKey from Person where MiddleName is not 'Q'",
        "select PKey from Person where MiddleName is 'Q' or MiddleName is null",
        "select total(Quantity), total(Price) from MaterialAction where TaskKey = 99",
        "select left(TskName, 2), right(TskName, 2), mid(TskName, 2, 2), len(TskName), "
        "instr(1, TskName, 'I'), int(StartDate), fix(StartDate), clng(Price * 1.25) "
        "from Task, (select 2 as Price) p",
        "select PKey, 'a is b' as Quoted from Task where PKey=1",
        "select * from PersonUsage where PersonKey=2",
        "select count(*) from Task where StartDate >= 45000 and StartDate < now()",
    };
    for (const char *text : texts)
        expectSameRows(QString::fromUtf8(text));
}

TEST_F(PgSchema, ConstructsPostgresCannotRunAreRefusedByName)
{
    // Bracketed names are refused with the construct quoted in the error, not translated.
    const Result<QString> bracket =
        translateForPostgres(QStringLiteral("select [Tsk Name] from Task"));
    ASSERT_FALSE(bracket.ok());
    EXPECT_TRUE(bracket.error().contains(QStringLiteral("[Tsk Name]")));
    const Result<QString> glob =
        translateForPostgres(QStringLiteral("select PKey from Task where TskName glob 'D*'"));
    ASSERT_FALSE(glob.ok());
    EXPECT_TRUE(glob.error().contains(QStringLiteral("glob")));
    // A word inside a literal is data, not a construct.
    EXPECT_TRUE(translateForPostgres(QStringLiteral("select 'glob [x]' from Task")).ok());

    // The schema goes only into an empty database.
    const Status again = createPostgresDatabase(*m_pg);
    ASSERT_FALSE(again.ok());
    EXPECT_TRUE(again.error().contains(QStringLiteral("not empty")));
}

TEST_F(PgSchema, MigrationRoundTripKeepsEveryRowAndKey)
{
    fixture();
    // Task keys are now 1, 2, 4 and 5; the gap at 3 must survive the copy.
    both(QStringLiteral("delete from Task where PKey = 3")); // a gap in the keys
    const QString file = m_dir.filePath(QStringLiteral("fixture.ddb"));
    const QString target = newDatabase();

    ASSERT_TRUE(migrateToPostgres(file, target, false).ok());
    // The target now holds a database: a second copy is refused unless asked for, and leaves it.
    const Status refused = migrateToPostgres(file, target, false);
    ASSERT_FALSE(refused.ok());
    EXPECT_TRUE(refused.error().contains(QStringLiteral("--replace")));
    {
        auto pg = PgConnection::open(target);
        ASSERT_TRUE(pg.ok());
        // The sequence continues after the copied keys; the new row is then deleted, and its key
        // must stay used after the way back.
        const Result<PgRows> added =
            (*pg)->query(QStringLiteral("INSERT INTO Task (TskName) VALUES ('x') RETURNING PKey"));
        ASSERT_TRUE(added.ok()) << added.error().toStdString();
        ASSERT_EQ(added->rows.size(), 1);
        // The highest copied key is 5, so the server's next key is 6 and the gap at 3 is not
        // reused.
        EXPECT_EQ(added->rows[0][0].toLongLong(), 6);
        ASSERT_TRUE((*pg)->exec(QStringLiteral("DELETE FROM Task WHERE PKey = 6")).ok());
    }
    // Progress: from nothing to every row, never backwards; the way back counts the same rows.
    QVector<QPair<qint64, qint64>> there, home;
    // Each call of into returns a callback that appends every (done, total) pair to the list it
    // was given.
    auto into = [](QVector<QPair<qint64, qint64>> &calls) {
        return [&calls](qint64 done, qint64 total) { calls.append({done, total}); };
    };
    ASSERT_TRUE(migrateToPostgres(file, target, true, into(there)).ok()); // --replace: anew
    {
        auto pg = PgConnection::open(target);
        ASSERT_TRUE(pg.ok());
        // Hands out one more key on the server and leaves no row behind.
        ASSERT_TRUE((*pg)
                        ->exec(QStringLiteral("INSERT INTO Task (TskName) VALUES ('y'); "
                                              "DELETE FROM Task WHERE TskName = 'y'"))
                        .ok());
    }

    const QString back = m_dir.filePath(QStringLiteral("back.ddb"));
    ASSERT_TRUE(migrateFromPostgres(target, back, false, into(home)).ok());
    // Both directions report at least two steps, start at 0 done, end with done equal to total and
    // never go back.
    for (const auto *calls : {&there, &home}) {
        ASSERT_GE(calls->size(), 2);
        EXPECT_EQ(calls->first().first, 0);
        EXPECT_EQ(calls->last().first, calls->last().second);
        for (int i = 1; i < calls->size(); ++i)
            EXPECT_GE((*calls)[i].first, (*calls)[i - 1].first);
    }
    // Every table's rows are counted, so the total exceeds the five Task rows alone.
    EXPECT_GT(there.last().second, 5);
    EXPECT_EQ(home.last().second, there.last().second);
    // The back file now exists, so without replace it is refused as well.
    const Status exists = migrateFromPostgres(target, back, false);
    ASSERT_FALSE(exists.ok());
    EXPECT_TRUE(exists.error().contains(QStringLiteral("--replace")));

    // The copy that came back is compared table by table with the original SQLite fixture.
    TestDb copy(back);
    const QStringList tables = schemaObjects("table");
    for (const QString &table : tables + QStringList{QStringLiteral("sqlite_sequence")}) {
        const QString sql = QStringLiteral("select * from ") + table;
        if (table == u"sqlite_sequence") continue;
        EXPECT_EQ(canonicalRows(copy.rows(sql)).join(u'\n').toStdString(),
                  canonicalRows(m_lite->rows(sql)).join(u'\n').toStdString())
            << table.toStdString();
    }
    // Key 6 was handed out on the server: the file never hands it out again.
    ASSERT_EQ(copy.exec(QStringLiteral("INSERT INTO Task (TskName) VALUES ('z')")), QString());
    // No row above 5 came back, so a plain maximum plus one would give 6; expecting 7 checks that
    // the copied file hands out keys only past the ones the server used.
    EXPECT_EQ(copy.value(QStringLiteral("select max(PKey) from Task")).toLongLong(), 7);
}

TEST_F(PgSchema, MigrationIntoAnUnreachableServerSaysSoAndWritesNothing)
{
    const QString back = m_dir.filePath(QStringLiteral("never.ddb"));
    // Port 1 with connect_timeout 2 makes the connection fail quickly.
    const Status st = migrateFromPostgres(
        QStringLiteral("host=127.0.0.1 port=1 user=postgres dbname=none connect_timeout=2"), back,
        false);
    ASSERT_FALSE(st.ok());
    EXPECT_FALSE(QFileInfo::exists(back));
    // Nothing named like the target was left in the folder, not even a partial or temporary file.
    EXPECT_EQ(QDir(m_dir.path()).entryList({QStringLiteral("never*")}, QDir::Files).size(), 0);
}

// The way back onto a disk that fills up: the file it was to replace stays as it was, and no
// partial copy is left beside it.
TEST_F(PgSchema, MigrationBackOntoAFullDiskKeepsTheOldFileAndLeavesNothing)
{
    fixture();
    const QString target = newDatabase();
    ASSERT_TRUE(
        migrateToPostgres(m_dir.filePath(QStringLiteral("fixture.ddb")), target, false).ok());
    // Room for the empty database but not for a long note, so the disk fills during the copy.
    {
        auto pg = PgConnection::open(target);
        ASSERT_TRUE(pg.ok());
        ASSERT_TRUE((*pg)
                        ->exec(QStringLiteral("UPDATE Task SET Notes = repeat('x', 2000000) "
                                              "WHERE PKey = 1"))
                        .ok());
    }
    const QString empty = m_dir.filePath(QStringLiteral("empty.ddb"));
    ASSERT_TRUE(createDatabaseFile(empty).ok());
    const QByteArray options =
        "size=" + QByteArray::number((QFileInfo(empty).size() + 512 * 1024) / 4096 * 4096);

    const QString folder = m_dir.filePath(QStringLiteral("full"));
    test::ReadOnlyFolder full(folder, options.constData());
    // Without a mount the folder has no size limit, so the test is skipped instead of passing for
    // the wrong reason.
    if (!full.mounted()) GTEST_SKIP() << "a full disk needs a tmpfs, which needs root";
    const QString file = folder + QStringLiteral("/plandb.mdb");
    {
        QFile old(file);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        // The whole 16-byte marker must be written, because it is compared byte for byte after the
        // failed copy.
        ASSERT_EQ(old.write("the old database"), 16);
    }
    // With replace set, the existing file is the one to be replaced, and the 2 MB note cannot fit.
    const Status st = migrateFromPostgres(target, file, true);
    ASSERT_FALSE(st.ok());
    EXPECT_TRUE(st.error().contains(QStringLiteral("full"), Qt::CaseInsensitive))
        << st.error().toStdString();
    QFile old(file);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("the old database"));
    // Hidden files are listed too, so any leftover copy would show beside plandb.mdb.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).join(u' ').toStdString(),
              "plandb.mdb");
}

} // namespace
