// A generated database to PostgreSQL and back through velmora-admin's migration: every table
// holds the same rows afterwards, counted and compared by checksum, stored totals included.

#include "bench/databasegenerator.h"
#include "core/pgconnection.h"
#include "data/pgmigrate.h"
#include "tests/data/testdb.h"
#include "tests/support/pgcluster.h"

#include <QCryptographicHash>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <map>

using namespace velmora;
using velmora::test::PgCluster;
using velmora::test::TestDb;

namespace {

// The size the round trip is tried at: scale 3 is about 100,000 tasks and 1.5 million rows.
constexpr int kScale = 3;

struct TableDigest
{
    qlonglong rows = 0;
    quint64 sum = 0; // the rows' hashes added up, so the order the rows come in does not count
    bool operator==(const TableDigest &o) const { return rows == o.rows && sum == o.sum; }
};

// Every value with its storage class, reals to all 17 digits: a real that came back as an
// integer, or a last bit lost on the way, changes the digest.
std::map<QString, TableDigest> digest(sqlite3 *db)
{
    std::map<QString, TableDigest> out;
    TestDb names(QString::fromUtf8(sqlite3_db_filename(db, "main")));
    for (const QVariantList &row :
         names.rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND "
                                   "name NOT LIKE 'sqlite%'"))) {
        const QString table = row.value(0).toString();
        sqlite3_stmt *s = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, ("SELECT * FROM " + table.toStdString()).c_str(), -1, &s,
                                     nullptr),
                  SQLITE_OK);
        TableDigest &d = out[table];
        QByteArray line;
        while (sqlite3_step(s) == SQLITE_ROW) {
            line.clear();
            for (int c = 0; c < sqlite3_column_count(s); ++c) {
                const int type = sqlite3_column_type(s, c);
                line += char('0' + type);
                if (type == SQLITE_FLOAT)
                    line += QByteArray::number(sqlite3_column_double(s, c), 'g', 17);
                else if (type != SQLITE_NULL)
                    line += QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(s, c)),
                                       sqlite3_column_bytes(s, c));
                line += '\x1f';
            }
            const QByteArray hash = QCryptographicHash::hash(line, QCryptographicHash::Sha1);
            quint64 h = 0;
            memcpy(&h, hash.constData(), sizeof h);
            ++d.rows;
            d.sum += h;
        }
        sqlite3_finalize(s);
    }
    return out;
}

TEST(PgMigrateRoundTrip, AGeneratedDatabaseComesBackRowForRow)
{
    PgCluster cluster;
    ASSERT_EQ(cluster.error(), QString());
    ASSERT_EQ(cluster.createDatabase(QStringLiteral("velmora")), QString());
    const QString conninfo = cluster.conninfo(QStringLiteral("velmora"));

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("scale.mdb"));
    GeneratorOptions options;
    options.scale = kScale;
    const Result<GeneratorCounts> counts = generateDatabase(file, options);
    ASSERT_TRUE(counts.ok()) << counts.error().toStdString();
    {
        // Awkward text and a real that needs every digit, in a row of their own.
        TestDb db(file);
        ASSERT_EQ(db.exec(QStringLiteral("INSERT INTO Task (TskName, Notes) VALUES "
                                         "('tab\there', 'back\\slash\nnew line\r\\N'); "
                                         "INSERT INTO Material (MaterialName, Cost) VALUES "
                                         "('thirds', 0.1 + 0.2)")),
                  QString());
    }

    const Status to = migrateToPostgres(file, conninfo, false);
    ASSERT_TRUE(to.ok()) << to.error().toStdString();
    {
        // The stored totals arrived as the file held them, and the triggers keep them from now.
        auto pg = PgConnection::open(conninfo);
        ASSERT_TRUE(pg.ok());
        const Result<PgRows> awkward = (*pg)->query(
            QStringLiteral("SELECT m.Cost, t.Notes FROM Task t, Material m "
                           "WHERE t.TskName = E'tab\\there' AND m.MaterialName = 'thirds'"));
        ASSERT_TRUE(awkward.ok()) << awkward.error().toStdString();
        ASSERT_EQ(awkward->rows.size(), 1);
        EXPECT_EQ(awkward->rows[0][0].toDouble(), 0.1 + 0.2);
        EXPECT_EQ(awkward->rows[0][1].toString().toStdString(), "back\\slash\nnew line\r\\N");
        const Result<PgRows> job = (*pg)->query(QStringLiteral(
            "INSERT INTO PersonJob (TaskKey, PersonKey, EstJobHours, EstRate) SELECT PKey, 0, 2, "
            "10 FROM Task WHERE TskName = E'tab\\there'; "
            "SELECT EstimateCost FROM Task WHERE TskName = E'tab\\there'"));
        ASSERT_TRUE(job.ok()) << job.error().toStdString();
        EXPECT_EQ(job->rows.value(0).value(0).toDouble(), 20);
        ASSERT_TRUE((*pg)
                        ->exec(QStringLiteral("DELETE FROM PersonJob WHERE EstRate = 10 AND "
                                              "TaskKey = (SELECT max(PKey) FROM Task)"))
                        .ok());
    }
    const QString back = dir.filePath(QStringLiteral("back.mdb"));
    const Status from = migrateFromPostgres(conninfo, back, false);
    ASSERT_TRUE(from.ok()) << from.error().toStdString();

    TestDb original(file), copy(back);
    const auto before = digest(original.handle());
    const auto after = digest(copy.handle());
    ASSERT_GT(before.size(), 40u);
    EXPECT_GT(before.at(QStringLiteral("Task")).rows, counts->tasks);
    for (const auto &[table, d] : before) {
        SCOPED_TRACE(table.toStdString());
        ASSERT_EQ(after.count(table), 1u);
        EXPECT_EQ(after.at(table).rows, d.rows);
        EXPECT_EQ(after.at(table).sum, d.sum) << "the rows differ";
    }
    // The copy's triggers are back: a new job line adds to its task's estimate.
    ASSERT_EQ(copy.exec(QStringLiteral("INSERT INTO PersonJob (TaskKey, PersonKey, EstJobHours, "
                                       "EstRate) VALUES (1, 0, 3, 10)")),
              QString());
    EXPECT_EQ(
        copy.value(QStringLiteral("SELECT EstimateCost FROM Task WHERE PKey = 1")).toDouble(),
        original.value(QStringLiteral("SELECT EstimateCost FROM Task WHERE PKey = 1")).toDouble() +
            30);
}

} // namespace
