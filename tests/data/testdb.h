#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

struct sqlite3;

namespace velmora::test {

// A plain SQLite connection for the data tests: they read the schema and the views straight
// through the C API, as the sqlite3 shell would.
class TestDb
{
public:
    explicit TestDb(const QString &path);
    ~TestDb();
    TestDb(const TestDb &) = delete;
    TestDb &operator=(const TestDb &) = delete;

    bool isOpen() const { return m_db != nullptr; }
    sqlite3 *handle() const { return m_db; }

    // Runs statements; returns the error text, empty on success.
    QString exec(const QString &sql);
    // Rows of a query, each a list of values (Null as an invalid QVariant).
    std::vector<QVariantList> rows(const QString &sql, QString *error = nullptr);
    // The first column of the first row; an invalid QVariant without rows.
    QVariant value(const QString &sql);
    // Column names of a query, and their declared types ("" where SQLite declares none).
    QStringList columns(const QString &sql, QStringList *declTypes = nullptr);

private:
    sqlite3 *m_db = nullptr;
};

} // namespace velmora::test
