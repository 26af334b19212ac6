#pragma once

#include "core/result.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <memory>

struct pg_conn;

namespace velmora {

// The rows of one PostgreSQL query: integers as qlonglong, floating and numeric columns as
// double, booleans as bool, everything else as text; SQL Null is an invalid QVariant.
struct PgRows
{
    QStringList columns;
    QVector<QVector<QVariant>> rows;
};

// One libpq connection. Not shared between threads: each thread opens its own.
class PgConnection
{
public:
    static Result<std::unique_ptr<PgConnection>> open(const QString &conninfo);
    ~PgConnection();
    PgConnection(const PgConnection &) = delete;
    PgConnection &operator=(const PgConnection &) = delete;

    // Runs one or more statements that return no rows the caller wants.
    Status exec(const QString &sql);
    Result<PgRows> query(const QString &sql);
    // Runs one statement with text parameters ($1, $2, ...); a null QVariant is SQL Null.
    Result<PgRows> queryParams(const QString &sql, const QVector<QVariant> &params);

    pg_conn *handle() const { return m_conn; }

private:
    explicit PgConnection(pg_conn *conn)
        : m_conn(conn)
    {}
    pg_conn *m_conn = nullptr;
};

} // namespace velmora
