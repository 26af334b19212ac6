/*
 * Gives the data tests a direct SQLite connection to an existing file. The constructor opens it
 * and leaves a null handle on failure. exec runs whole scripts, rows steps one prepared statement
 * into QVariant lists, and value and columns are built on single statements. Every method reports
 * failure by returning an empty or invalid result or an error string rather than by throwing, so
 * tests check results with ordinary assertions.
 */
#include "tests/data/testdb.h"

#include <QFile>

#include <sqlite3.h>

namespace velmora::test {

TestDb::TestDb(const QString &path)
{
    // Without SQLITE_OPEN_CREATE a missing file is an error, so the file must already exist. On
    // failure SQLite may still hand back a handle that needs closing; the handle is then nulled so
    // isOpen reports false.
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, SQLITE_OPEN_READWRITE,
                        nullptr) != SQLITE_OK) {
        sqlite3_close(m_db);
        m_db = nullptr;
    }
}

TestDb::~TestDb()
{
    sqlite3_close(m_db);
}

QString TestDb::exec(const QString &sql)
{
    char *message = nullptr;
    if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &message) == SQLITE_OK)
        return {};
    // sqlite3_exec leaves message null for some errors, so the connection's last error text is the
    // fallback.
    const QString text = QString::fromUtf8(message ? message : sqlite3_errmsg(m_db));
    sqlite3_free(message);
    // An empty error text becomes "error", so callers that compare the result with an empty
    // QString still see the failure.
    return text.isEmpty() ? QStringLiteral("error") : text;
}

std::vector<QVariantList> TestDb::rows(const QString &sql, QString *error)
{
    std::vector<QVariantList> result;
    sqlite3_stmt *stmt = nullptr;
    // A statement that fails to prepare gives no rows at all; a failure while stepping keeps the
    // rows read so far.
    if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK) {
        if (error) *error = QString::fromUtf8(sqlite3_errmsg(m_db));
        return result;
    }
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        QVariantList row;
        for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
            switch (sqlite3_column_type(stmt, i)) {
            case SQLITE_INTEGER:
                row << QVariant(qlonglong(sqlite3_column_int64(stmt, i)));
                break;
            case SQLITE_FLOAT:
                row << QVariant(sqlite3_column_double(stmt, i));
                break;
            case SQLITE_NULL:
                row << QVariant();
                break;
            // Text and blob columns both become a QString built from the column's UTF-8 text.
            default:
                row << QVariant(QString::fromUtf8(
                    reinterpret_cast<const char *>(sqlite3_column_text(stmt, i))));
            }
        }
        result.push_back(row);
    }
    if (rc != SQLITE_DONE && error) *error = QString::fromUtf8(sqlite3_errmsg(m_db));
    sqlite3_finalize(stmt);
    return result;
}

QVariant TestDb::value(const QString &sql)
{
    const auto r = rows(sql);
    return r.empty() || r.front().isEmpty() ? QVariant() : r.front().front();
}

QStringList TestDb::columns(const QString &sql, QStringList *declTypes)
{
    QStringList names;
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK)
        return names;
    for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
        names << QString::fromUtf8(sqlite3_column_name(stmt, i));
        if (declTypes) {
            const char *type = sqlite3_column_decltype(stmt, i);
            *declTypes << (type ? QString::fromUtf8(type) : QString());
        }
    }
    sqlite3_finalize(stmt);
    return names;
}

} // namespace velmora::test
