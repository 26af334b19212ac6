#include "data/pgmigrate.h"

#include "core/pgconnection.h"
#include "data/pgschema.h"
#include "data/schema.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringList>
#include <QVariant>

#include <sqlite3.h>

#include <cstdio>
#include <memory>

namespace velmora {
namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("velmora::PgMigrate", text);
}

struct SqliteCloser
{
    void operator()(sqlite3 *db) const { sqlite3_close(db); }
};
using SqliteHandle = std::unique_ptr<sqlite3, SqliteCloser>;

struct StmtCloser
{
    void operator()(sqlite3_stmt *s) const { sqlite3_finalize(s); }
};
using StmtHandle = std::unique_ptr<sqlite3_stmt, StmtCloser>;

QString sqliteError(sqlite3 *db)
{
    return QString::fromUtf8(sqlite3_errmsg(db));
}

Result<SqliteHandle> openSqlite(const QString &path, int flags)
{
    sqlite3 *raw = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, flags, nullptr);
    SqliteHandle db(raw);
    if (rc != SQLITE_OK)
        return Result<SqliteHandle>::failure(
            tr("The database file %1 cannot be opened: %2")
                .arg(path, raw ? sqliteError(raw) : QString::fromUtf8(sqlite3_errstr(rc))));
    sqlite3_busy_timeout(raw, 5000);
    return db;
}

Result<StmtHandle> prepare(sqlite3 *db, const QString &sql)
{
    sqlite3_stmt *raw = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &raw, nullptr) != SQLITE_OK)
        return Result<StmtHandle>::failure(sqliteError(db));
    return StmtHandle(raw);
}

Status sqliteExec(sqlite3 *db, const QString &sql)
{
    char *message = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &message) == SQLITE_OK)
        return {};
    const QString text = message ? QString::fromUtf8(message) : sqliteError(db);
    sqlite3_free(message);
    return Status::failure(text);
}

// The record tables of a Velmora file and their columns, in file order.
Result<QList<QPair<QString, QStringList>>> sqliteTables(sqlite3 *db)
{
    using Tables = QList<QPair<QString, QStringList>>;
    auto names = prepare(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                            "AND name NOT LIKE 'sqlite%' ORDER BY rowid"));
    if (!names) return Result<Tables>::failure(names.error());
    Tables tables;
    while (sqlite3_step(names->get()) == SQLITE_ROW)
        tables.append({QString::fromUtf8(
                           reinterpret_cast<const char *>(sqlite3_column_text(names->get(), 0))),
                       {}});
    for (auto &table : tables) {
        auto columns = prepare(
            db, QStringLiteral("SELECT name FROM pragma_table_info('%1')").arg(table.first));
        if (!columns) return Result<Tables>::failure(columns.error());
        while (sqlite3_step(columns->get()) == SQLITE_ROW)
            table.second << QString::fromUtf8(
                reinterpret_cast<const char *>(sqlite3_column_text(columns->get(), 0)));
    }
    return tables;
}

QVariant sqliteValue(sqlite3_stmt *s, int column)
{
    switch (sqlite3_column_type(s, column)) {
    case SQLITE_NULL:
        return {};
    case SQLITE_INTEGER:
        return qlonglong(sqlite3_column_int64(s, column));
    case SQLITE_FLOAT:
        // All 17 digits, so the copy holds the very same double.
        return QString::number(sqlite3_column_double(s, column), 'g', 17);
    default:
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, column)),
                                 sqlite3_column_bytes(s, column));
    }
}

Status copyToPostgres(sqlite3 *from, PgConnection &to)
{
    const auto tables = sqliteTables(from);
    if (!tables) return Status::failure(tables.error());
    for (const auto &[table, columns] : *tables) {
        // The new schema's own rows (lookups, the administrator) give way to the file's.
        if (const Status st = to.exec(QStringLiteral("DELETE FROM %1").arg(table)); !st)
            return Status::failure(tr("Table %1: %2").arg(table, st.error()));
        auto read =
            prepare(from, QStringLiteral("SELECT %1 FROM %2").arg(columns.join(u','), table));
        if (!read) return Status::failure(tr("Table %1: %2").arg(table, read.error()));
        QStringList params;
        for (int i = 1; i <= columns.size(); ++i)
            params << QStringLiteral("$%1").arg(i);
        const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                   .arg(table, columns.join(u','), params.join(u','));
        int rc;
        while ((rc = sqlite3_step(read->get())) == SQLITE_ROW) {
            QVector<QVariant> values;
            for (int c = 0; c < columns.size(); ++c)
                values.append(sqliteValue(read->get(), c));
            const Result<PgRows> st = to.queryParams(insert, values);
            if (!st)
                return Status::failure(
                    tr("Table %1, key %2: %3").arg(table, values.value(0).toString(), st.error()));
        }
        if (rc != SQLITE_DONE)
            return Status::failure(tr("Table %1: %2").arg(table, sqliteError(from)));
    }
    return to.exec(postgresAdvanceSequencesSql());
}

Status bindValue(sqlite3_stmt *s, int index, const QVariant &v)
{
    int rc;
    if (!v.isValid() || v.isNull())
        rc = sqlite3_bind_null(s, index);
    else if (v.typeId() == QMetaType::LongLong)
        rc = sqlite3_bind_int64(s, index, v.toLongLong());
    else if (v.typeId() == QMetaType::Double)
        rc = sqlite3_bind_double(s, index, v.toDouble());
    else if (v.typeId() == QMetaType::Bool)
        rc = sqlite3_bind_int(s, index, v.toBool() ? 1 : 0);
    else {
        const QByteArray text = v.toString().toUtf8();
        rc = sqlite3_bind_text(s, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    }
    return rc == SQLITE_OK ? Status() : Status::failure(QString::fromUtf8(sqlite3_errstr(rc)));
}

Status copyFromPostgres(PgConnection &from, sqlite3 *to)
{
    const auto tables = sqliteTables(to);
    if (!tables) return Status::failure(tables.error());
    for (const auto &[table, columns] : *tables) {
        if (const Status st = sqliteExec(to, QStringLiteral("DELETE FROM %1").arg(table)); !st)
            return Status::failure(tr("Table %1: %2").arg(table, st.error()));
        const Result<PgRows> rows =
            from.query(QStringLiteral("SELECT %1 FROM %2").arg(columns.join(u','), table));
        if (!rows) return Status::failure(tr("Table %1: %2").arg(table, rows.error()));
        QStringList params(columns.size(), QStringLiteral("?"));
        auto insert = prepare(to, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                      .arg(table, columns.join(u','), params.join(u',')));
        if (!insert) return Status::failure(tr("Table %1: %2").arg(table, insert.error()));
        for (const auto &row : rows->rows) {
            sqlite3_reset(insert->get());
            for (int c = 0; c < row.size(); ++c)
                if (const Status st = bindValue(insert->get(), c + 1, row[c]); !st)
                    return Status::failure(tr("Table %1: %2").arg(table, st.error()));
            if (sqlite3_step(insert->get()) != SQLITE_DONE)
                return Status::failure(tr("Table %1, key %2: %3")
                                           .arg(table, row.value(0).toString(), sqliteError(to)));
        }
    }
    // Keys PostgreSQL already handed out (and whose rows were deleted) stay used in the file too.
    for (const PgIdentityTable &t : postgresIdentityTables()) {
        const Result<PgRows> last =
            from.query(QStringLiteral("SELECT coalesce(pg_sequence_last_value("
                                      "pg_get_serial_sequence('%1', '%2')::regclass), 0)")
                           .arg(t.table.toLower(), t.keyColumn.toLower()));
        if (!last || last->rows.isEmpty()) continue;
        const qlonglong used = last->rows[0][0].toLongLong();
        if (const Status st = sqliteExec(
                to,
                QStringLiteral("UPDATE sqlite_sequence SET seq = max(seq, %1) WHERE name = '%2';"
                               "INSERT INTO sqlite_sequence (name, seq) SELECT '%2', %1 "
                               "WHERE NOT EXISTS (SELECT 1 FROM sqlite_sequence WHERE name = '%2')")
                    .arg(used)
                    .arg(t.table));
            !st)
            return st;
    }
    return {};
}

} // namespace

Status migrateToPostgres(const QString &file, const QString &conninfo, bool replace)
{
    if (!QFileInfo::exists(file))
        return Status::failure(tr("The database file %1 does not exist.").arg(file));
    auto from = openSqlite(file, SQLITE_OPEN_READONLY);
    if (!from) return Status::failure(from.error());
    auto to = PgConnection::open(conninfo);
    if (!to) return Status::failure(to.error());
    PgConnection &pg = **to;

    const Result<PgRows> tables = pg.query(QStringLiteral(
        "SELECT count(*) FROM information_schema.tables WHERE table_schema = 'public'"));
    if (!tables) return Status::failure(tables.error());
    if (tables->rows.value(0).value(0).toLongLong() > 0 && !replace)
        return Status::failure(tr("The PostgreSQL database is not empty; add --replace to write "
                                  "over it."));
    // A consistent snapshot of the file while other copies of the program go on writing.
    if (const Status st = sqliteExec(from->get(), QStringLiteral("BEGIN")); !st)
        return Status::failure(st.error());
    if (const Status st = pg.exec(QStringLiteral("BEGIN")); !st) return st;
    Status st = replace
                    ? pg.exec(QStringLiteral("DROP SCHEMA public CASCADE; CREATE SCHEMA public"))
                    : Status();
    if (st) st = pg.exec(postgresSchemaSql());
    if (st) st = copyToPostgres(from->get(), pg);
    if (st) st = pg.exec(QStringLiteral("COMMIT"));
    if (!st) {
        static_cast<void>(pg.exec(QStringLiteral("ROLLBACK")));
        return Status::failure(tr("Nothing was copied to PostgreSQL: %1").arg(st.error()));
    }
    return {};
}

Status migrateFromPostgres(const QString &conninfo, const QString &file, bool replace)
{
    if (QFileInfo::exists(file) && !replace)
        return Status::failure(tr("\"%1\" exists; add --replace to replace it.").arg(file));
    auto from = PgConnection::open(conninfo);
    if (!from) return Status::failure(from.error());
    PgConnection &pg = **from;

    // Written under a name of its own and renamed when complete.
    const QString part =
        file + QStringLiteral(".part-%1")
                   .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
    if (const Status st = createDatabaseFile(part); !st) return st;
    Status st;
    {
        auto to = openSqlite(part, SQLITE_OPEN_READWRITE);
        if (!to) st = Status::failure(to.error());
        // One snapshot of the server's data, however long the copy takes.
        if (st) st = pg.exec(QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"));
        if (st) st = sqliteExec(to->get(), QStringLiteral("BEGIN IMMEDIATE"));
        if (st) st = copyFromPostgres(pg, to->get());
        if (st) st = sqliteExec(to->get(), QStringLiteral("COMMIT"));
        static_cast<void>(pg.exec(QStringLiteral("ROLLBACK")));
    }
    if (st &&
        std::rename(QFile::encodeName(part).constData(), QFile::encodeName(file).constData()) != 0)
        st = Status::failure(tr("The database file %1 cannot be written.").arg(file));
    if (!st) {
        QFile::remove(part);
        return Status::failure(tr("The database file was not written: %1").arg(st.error()));
    }
    return {};
}

} // namespace velmora
