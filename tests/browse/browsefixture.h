/*
 * Provides a per-test database fixture. It creates and opens a fresh database file in a private
 * program folder, then resets the shared Session and marks the administrator logged on with every
 * right and a connect string naming that file. The destructor resets the session again and closes
 * the database, so each test starts and ends with no one logged on. run and scalar give tests
 * direct SQL access beside the code under test.
 */
#pragma once

#include "core/dataaccess.h"
#include "core/database.h"
#include "core/session.h"
#include "data/schema.h"
#include "tests/support/testsupport.h"

#include <QStringList>

#include <sqlite3.h>

#include <gtest/gtest.h>

namespace velmora::test {

// A private program folder with a fresh database and the administrator logged on.
class BrowseDb
{
public:
    BrowseDb()
    {
        m_path = m_home.file(QStringLiteral("plandb.mdb"));
        const Status created = createDatabaseFile(m_path);
        EXPECT_TRUE(created.ok()) << created.error().toStdString();
        auto opened = Database::open(m_path);
        EXPECT_TRUE(opened.ok()) << opened.error().toStdString();
        m_db = opened.ok() ? opened.value() : nullptr;
        Session &s = Session::current();
        s.reset();
        s.LoggedOn = true;
        s.CurrentUserKey = 1;
        s.CurrentUserStatus = 0;
        s.rights.grantAll();
        s.ConnectString =
            BuildConnectionString(QStringLiteral("1"), m_path, QString(), QString(), QString());
    }
    ~BrowseDb()
    {
        Session::current().reset();
        Database::close(m_path);
    }

    Database &db() { return *m_db; }
    const QString &path() const { return m_path; }
    const TempHome &home() const { return m_home; }

    // Runs one statement; the key of the row it inserted.
    long run(const QString &sql)
    {
        const Status st = m_db->executeScript(sql);
        EXPECT_TRUE(st.ok()) << sql.toStdString() << ": " << st.error().toStdString();
        // sqlite3_last_insert_rowid reports the last insert on this connection, so a statement
        // that inserts nothing gives an earlier row's key.
        return long(sqlite3_last_insert_rowid(m_db->handle()));
    }
    qlonglong scalar(const QString &sql)
    {
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(m_db->handle(), sql.toUtf8().constData(), -1, &stmt, nullptr);
        // Stays -1 when the statement cannot be prepared or returns no row.
        qlonglong v = -1;
        if (stmt && sqlite3_step(stmt) == SQLITE_ROW) v = sqlite3_column_int64(stmt, 0);
        sqlite3_finalize(stmt);
        return v;
    }

    // Logs in as an ordinary user with exactly these rights.
    static void loginWith(std::initializer_list<Right> rights)
    {
        Session &s = Session::current();
        // Clears every right and sets only the listed ones to 1; the status also moves off the
        // administrator's 0.
        s.CurrentUserStatus = 1;
        s.rights.clear();
        for (Right r : rights)
            s.rights.set(r, 1);
    }

private:
    TempHome m_home;
    QString m_path;
    Database *m_db = nullptr;
};

} // namespace velmora::test
