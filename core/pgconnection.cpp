/*
 * Wraps one libpq connection for plain statements. open connects and silences notices, and exec
 * runs statements and keeps only their status. query and queryParams hand their result to
 * takeRows, which copies column names and cells into PgRows and frees the libpq result on both the
 * success and the failure path. Cells arrive in text format, and cellValue converts each one by
 * its column's type id.
 */
#include "core/pgconnection.h"

#include <QCoreApplication>

#include <libpq-fe.h>

namespace velmora {
namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("velmora::PgConnection", text);
}

// Type ids of the built-in types (pg_type.h), which libpq does not export.
constexpr Oid kBool = 16, kInt8 = 20, kInt2 = 21, kInt4 = 23, kFloat4 = 700, kFloat8 = 701,
              kNumeric = 1700;

QVariant cellValue(const PGresult *res, int row, int column)
{
    // SQL Null becomes an invalid QVariant before any text is read.
    if (PQgetisnull(res, row, column)) return {};
    const QString text =
        QString::fromUtf8(PQgetvalue(res, row, column), PQgetlength(res, row, column));
    switch (PQftype(res, column)) {
    case kBool:
        // Booleans come in text format as "t" or "f".
        return text == u"t";
    case kInt2:
    case kInt4:
    case kInt8:
        return text.toLongLong();
    case kFloat4:
    case kFloat8:
    case kNumeric:
        return text.toDouble();
    default:
        return text;
    }
}

QString errorText(pg_conn *conn, const PGresult *res)
{
    const char *message = res ? PQresultErrorMessage(res) : nullptr;
    // A null result, or an empty result message, falls back to the connection's own message.
    if (!message || !*message) message = PQerrorMessage(conn);
    return QString::fromUtf8(message).trimmed();
}

Result<PgRows> takeRows(pg_conn *conn, PGresult *res)
{
    // A null result, which libpq gives when it cannot build one, counts as a fatal error.
    const ExecStatusType st = res ? PQresultStatus(res) : PGRES_FATAL_ERROR;
    if (st != PGRES_TUPLES_OK && st != PGRES_COMMAND_OK) {
        const QString message = errorText(conn, res);
        PQclear(res);
        return Result<PgRows>::failure(message);
    }
    PgRows rows;
    const int columns = PQnfields(res);
    for (int c = 0; c < columns; ++c)
        rows.columns << QString::fromUtf8(PQfname(res, c));
    const int count = PQntuples(res);
    rows.rows.reserve(count);
    for (int r = 0; r < count; ++r) {
        QVector<QVariant> row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c)
            row.append(cellValue(res, r, c));
        rows.rows.append(std::move(row));
    }
    PQclear(res);
    return rows;
}

} // namespace

Result<std::unique_ptr<PgConnection>> PgConnection::open(const QString &conninfo)
{
    pg_conn *conn = PQconnectdb(conninfo.toUtf8().constData());
    if (!conn || PQstatus(conn) != CONNECTION_OK) {
        const QString message =
            conn ? QString::fromUtf8(PQerrorMessage(conn)).trimmed() : tr("out of memory");
        // The connection object is finished on failure as well, after its message has been read.
        PQfinish(conn);
        return Result<std::unique_ptr<PgConnection>>::failure(
            tr("The PostgreSQL database cannot be reached: %1").arg(message));
    }
    // Notices (for example "extension exists, skipping") are not the user's concern.
    PQsetNoticeProcessor(
        conn, [](void *, const char *) {}, nullptr);
    return std::unique_ptr<PgConnection>(new PgConnection(conn));
}

PgConnection::~PgConnection()
{
    PQfinish(m_conn);
}

Status PgConnection::exec(const QString &sql)
{
    PGresult *res = PQexec(m_conn, sql.toUtf8().constData());
    const ExecStatusType st = res ? PQresultStatus(res) : PGRES_FATAL_ERROR;
    Status out;
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK)
        out = Status::failure(errorText(m_conn, res));
    PQclear(res);
    return out;
}

Result<PgRows> PgConnection::query(const QString &sql)
{
    return takeRows(m_conn, PQexec(m_conn, sql.toUtf8().constData()));
}

Result<PgRows> PgConnection::queryParams(const QString &sql, const QVector<QVariant> &params)
{
    QVector<QByteArray> texts;
    QVector<const char *> values;
    texts.reserve(params.size());
    // The texts are stored first, so each pointer in values refers to a buffer that lives until
    // PQexecParams returns. A null or invalid parameter passes a null pointer, which libpq sends
    // as SQL Null.
    for (const QVariant &p : params) {
        texts.append(p.isValid() && !p.isNull() ? p.toString().toUtf8() : QByteArray());
        values.append(p.isValid() && !p.isNull() ? texts.back().constData() : nullptr);
    }
    // No type ids are given, so the server infers each parameter's type from the statement, and
    // all values go as text.
    return takeRows(m_conn, PQexecParams(m_conn, sql.toUtf8().constData(), int(values.size()),
                                         nullptr, values.data(), nullptr, nullptr, 0));
}

} // namespace velmora
