#pragma once

// A small database of the tests' own, so that the data layer is tested without the delivered
// schema: tasks with every column type, projects, a view with computed columns and the type
// registry of view columns.

#include "core/database.h"
#include "tests/support/testsupport.h"

#include <QString>

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace velmora::test {

inline const char *kTestSchema = R"sql(
CREATE TABLE Project (
  PKey INTEGER PRIMARY KEY AUTOINCREMENT,
  ProjectName TEXT COLLATE NOCASE,
  UserRecord INTEGER NOT NULL DEFAULT 0,
  TimeRecord DATE);
CREATE TABLE Task (
  PKey INTEGER PRIMARY KEY AUTOINCREMENT,
  TskName TEXT COLLATE NOCASE NOT NULL DEFAULT '',
  Project INTEGER NOT NULL DEFAULT 0,
  StartDate DATE,
  EstimateCost REAL NOT NULL DEFAULT 0,
  Done BOOLEAN NOT NULL DEFAULT 0,
  Notes TEXT COLLATE NOCASE,
  UserRecord INTEGER NOT NULL DEFAULT 0,
  TimeRecord DATE);
CREATE INDEX TaskUserRecord ON Task (UserRecord);
CREATE TABLE Person (
  PKey INTEGER PRIMARY KEY AUTOINCREMENT,
  FirstName TEXT COLLATE NOCASE, LastName TEXT COLLATE NOCASE,
  UserRecord INTEGER NOT NULL DEFAULT 0);
CREATE INDEX PersonUserRecord ON Person (UserRecord);
CREATE VIEW TaskList AS
  SELECT Task.PKey, TskName, ProjectName, StartDate, EstimateCost * 2 AS Twice,
         StartDate + 1 AS NextDay
  FROM Task LEFT JOIN Project ON Task.Project = Project.PKey;
CREATE TABLE VelmoraViewColumns (ViewName TEXT COLLATE NOCASE, ColumnName TEXT COLLATE NOCASE,
  TypeName TEXT, PRIMARY KEY (ViewName, ColumnName));
INSERT INTO VelmoraViewColumns VALUES ('TaskList', 'NextDay', 'DATE');
)sql";

// A fresh database file in a private program folder, closed again at the end of the test.
class TestDatabase : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_path = m_home.file(QStringLiteral("plandb.mdb"));
        const Status created = Database::create(m_path, QString::fromUtf8(kTestSchema));
        ASSERT_TRUE(created.ok()) << created.error().toStdString();
        auto opened = Database::open(m_path);
        ASSERT_TRUE(opened.ok()) << opened.error().toStdString();
        m_db = opened.value();
    }
    void TearDown() override { Database::closeAll(); }

    // Runs SQL on a connection of its own, as another copy of the program would.
    qint64 scalar(const QString &sql) const
    {
        sqlite3 *other = nullptr;
        qint64 result = -1;
        if (sqlite3_open_v2(m_path.toUtf8().constData(), &other, SQLITE_OPEN_READWRITE, nullptr) ==
            SQLITE_OK) {
            sqlite3_stmt *stmt = nullptr;
            if (sqlite3_prepare_v2(other, sql.toUtf8().constData(), -1, &stmt, nullptr) ==
                    SQLITE_OK &&
                sqlite3_step(stmt) == SQLITE_ROW)
                result = sqlite3_column_int64(stmt, 0);
            sqlite3_finalize(stmt);
        }
        sqlite3_close(other);
        return result;
    }
    void otherConnection(const QString &sql) const
    {
        sqlite3 *other = nullptr;
        ASSERT_EQ(sqlite3_open(m_path.toUtf8().constData(), &other), SQLITE_OK);
        char *message = nullptr;
        const int rc = sqlite3_exec(other, sql.toUtf8().constData(), nullptr, nullptr, &message);
        EXPECT_EQ(rc, SQLITE_OK) << (message ? message : "");
        sqlite3_free(message);
        sqlite3_close(other);
    }

    TempHome m_home;
    QString m_path;
    Database *m_db = nullptr;
};

} // namespace velmora::test
