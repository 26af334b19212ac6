#pragma once

// velmora-webdb started for real on 127.0.0.1 on a free port, over a fresh Velmora database (a
// file in a private folder, or a database of its own on a temporary PostgreSQL cluster), and the
// program's own client pointed at it.

#include "core/conversions.h"
#include "core/database.h"
#include "core/passwordhash.h"
#include "core/pgconnection.h"
#include "core/session.h"
#include "data/pgschema.h"
#include "data/schema.h"
#include "tests/support/pgcluster.h"
#include "tests/support/testsupport.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace velmora::test {

enum class StoreKind { Sqlite, Postgres };

inline std::string storeName(const ::testing::TestParamInfo<StoreKind> &info)
{
    return info.param == StoreKind::Sqlite ? "Sqlite" : "Postgres";
}

class WebDbTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (m_kind == StoreKind::Sqlite) {
            m_db = m_home.file(QStringLiteral("server.mdb"));
            const Status created = createDatabaseFile(m_db);
            ASSERT_TRUE(created.ok()) << created.error().toStdString();
        } else {
            static int serial = 0;
            const QString name = QStringLiteral("web%1").arg(++serial);
            ASSERT_NE(s_cluster, nullptr) << "the PostgreSQL tests start a cluster first";
            PgCluster &cluster = *s_cluster;
            ASSERT_EQ(cluster.error(), QString());
            ASSERT_EQ(cluster.createDatabase(name), QString());
            m_conninfo = cluster.conninfo(name);
            auto pg = PgConnection::open(m_conninfo);
            ASSERT_TRUE(pg.ok()) << pg.error().toStdString();
            const Status created = createPostgresDatabase(**pg);
            ASSERT_TRUE(created.ok()) << created.error().toStdString();
        }
        // ann may create and change tasks; bob may only look at them.
        exec(QStringLiteral("insert into users (UserName, UPassword, Status, TaskShow, TaskNew, "
                            "TaskEdit) values ('ann', '%1', 1, 1, 1, 1), ('bob', '%2', 1, 1, 0, 0)")
                 .arg(hashPassword(QStringLiteral("ann-pw")), hashPassword("bob-pw")));
        Session::current().reset();
    }
    void TearDown() override
    {
        stopServer();
        Session::current().reset();
        Database::closeAll();
    }

    // Starts the server; false when it did not say where it listens.
    bool startServer(const QStringList &extra = {})
    {
        m_server.setProcessChannelMode(QProcess::SeparateChannels);
        const QStringList database = m_kind == StoreKind::Sqlite ? QStringList{"--db", m_db}
                                                                 : QStringList{"--pg", m_conninfo};
        // The delivered administrator has an empty password, which the tests log on with.
        m_server.start(VELMORA_WEBDB, database +
                                          QStringList{"--listen", "127.0.0.1:0", "--threads", "4",
                                                      "--allow-empty-password"} +
                                          extra);
        // A loaded machine may take long to open the database; the wait ends on the line or
        // on the server's end, and tells why it ended without one.
        if (!m_server.waitForStarted(60000)) return false;
        while (!m_server.canReadLine())
            if (!m_server.waitForReadyRead(120000)) {
                ADD_FAILURE() << "velmora-webdb said: "
                              << m_server.readAllStandardError().toStdString();
                return false;
            }
        m_url = QString::fromUtf8(m_server.readLine()).trimmed();
        return m_url.endsWith(u'/');
    }
    void stopServer()
    {
        if (m_server.state() == QProcess::NotRunning) return;
        m_server.terminate();
        if (!m_server.waitForFinished(10000)) {
            m_server.kill();
            m_server.waitForFinished(5000);
        }
    }

    // A client session on the server, as the program holds it in remote mode.
    void pointAt(Session &s) const
    {
        s.WebMode = 1;
        s.WebBaseUrl = m_url;
    }

    // Statements run on the database by a connection of the test's own.
    void exec(const QString &sql) const
    {
        if (m_kind == StoreKind::Postgres) {
            auto pg = PgConnection::open(m_conninfo);
            ASSERT_TRUE(pg.ok()) << pg.error().toStdString();
            const Status st = (*pg)->exec(sql);
            EXPECT_TRUE(st.ok()) << st.error().toStdString();
            return;
        }
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(m_db.toUtf8().constData(), &db), SQLITE_OK);
        char *message = nullptr;
        EXPECT_EQ(sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &message), SQLITE_OK)
            << (message ? message : "");
        sqlite3_free(message);
        sqlite3_close(db);
    }
    // The first column of the first row, read by a connection of the test's own.
    QString scalar(const QString &sql) const
    {
        QString result = QStringLiteral("<none>");
        if (m_kind == StoreKind::Postgres) {
            auto pg = PgConnection::open(m_conninfo);
            if (!pg) return result;
            const Result<PgRows> rows = (*pg)->query(sql);
            if (rows && !rows->rows.isEmpty()) {
                const QVariant v = rows->rows[0].value(0);
                result = v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'g', 15)
                                                         : v.toString();
            }
            return result;
        }
        return queryText(m_db, sql);
    }

    StoreKind m_kind = StoreKind::Sqlite;
    QString m_conninfo;
    static inline PgCluster *s_cluster = nullptr;
    TempHome m_home;
    QString m_db;
    QString m_url;
    QProcess m_server;
};

// The tests that hold for either database behind the server.
class WebDbStoreTest : public WebDbTest, public ::testing::WithParamInterface<StoreKind>
{
protected:
    // One cluster for every test of the suite; each test has a database of its own on it.
    static void SetUpTestSuite() { s_cluster = new PgCluster; }
    static void TearDownTestSuite()
    {
        delete s_cluster;
        s_cluster = nullptr;
    }
    void SetUp() override
    {
        m_kind = GetParam();
        WebDbTest::SetUp();
    }
};

} // namespace velmora::test
