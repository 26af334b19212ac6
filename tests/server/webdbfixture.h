#pragma once

// velmora-webdb started for real on 127.0.0.1 on a free port, over a fresh Velmora database in
// a private folder, and the program's own client pointed at it.

#include "core/conversions.h"
#include "core/database.h"
#include "core/passwordhash.h"
#include "core/session.h"
#include "data/schema.h"
#include "tests/support/testsupport.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace velmora::test {

class WebDbTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_db = m_home.file(QStringLiteral("server.mdb"));
        const Status created = createDatabaseFile(m_db);
        ASSERT_TRUE(created.ok()) << created.error().toStdString();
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
        m_server.start(VELMORA_WEBDB,
                       QStringList{"--db", m_db, "--listen", "127.0.0.1:0", "--threads", "4"} +
                           extra);
        if (!m_server.waitForStarted(10000)) return false;
        while (!m_server.canReadLine())
            if (!m_server.waitForReadyRead(10000)) return false;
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

    void exec(const QString &sql) const
    {
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(m_db.toUtf8().constData(), &db), SQLITE_OK);
        char *message = nullptr;
        EXPECT_EQ(sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &message), SQLITE_OK)
            << (message ? message : "");
        sqlite3_free(message);
        sqlite3_close(db);
    }
    // The first column of the first row, read from the file by a connection of the test's own.
    QString scalar(const QString &sql) const
    {
        sqlite3 *db = nullptr;
        QString result = QStringLiteral("<none>");
        if (sqlite3_open(m_db.toUtf8().constData(), &db) == SQLITE_OK) {
            sqlite3_stmt *stmt = nullptr;
            if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr) == SQLITE_OK &&
                sqlite3_step(stmt) == SQLITE_ROW)
                result =
                    QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
            sqlite3_finalize(stmt);
        }
        sqlite3_close(db);
        return result;
    }

    TempHome m_home;
    QString m_db;
    QString m_url;
    QProcess m_server;
};

} // namespace velmora::test
