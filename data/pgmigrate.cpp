/*
 * Copies the program's SQLite database file into PostgreSQL and back, one table at a time, through
 * PostgreSQL's COPY text format. In both directions the list of tables and columns comes from the
 * SQLite file's own schema (sqliteTables), and all rows are counted first so RowCount can report
 * progress against a total. Rows are turned into COPY text lines by appendCopyValue, and COPY
 * lines are turned back into bound values by takeCopyColumn and bindCopyColumn. Triggers that keep
 * stored totals are kept from firing while rows arrive: they are disabled on the PostgreSQL side,
 * and dropped and recreated in the file. Each direction writes inside transactions, and a failure
 * leaves the target as it was.
 */
#include "data/pgmigrate.h"

#include "core/pgconnection.h"
#include "core/pgdatabase.h"
#include "core/schemaversion.h"
#include "core/tempnames.h"
#include "data/pgschema.h"
#include "data/schema.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QVariant>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace velmora {
namespace {

// Every message here is translated under the one context "velmora::PgMigrate".
QString tr(const char *text)
{
    return QCoreApplication::translate("velmora::PgMigrate", text);
}

// A deleter for unique_ptr, so a database handle is closed on every return path, early failures
// included.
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

// Opens the file with the flags given. The error text is the handle's own message if SQLite
// produced a handle, and otherwise the generic text for the return code.
Result<SqliteHandle> openSqlite(const QString &path, int flags)
{
    sqlite3 *raw = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, flags, nullptr);
    // Wrapped before rc is checked, because sqlite3_open_v2 can return a handle even when it
    // fails, and that handle must still be closed.
    SqliteHandle db(raw);
    if (rc != SQLITE_OK)
        return Result<SqliteHandle>::failure(
            tr("The database file %1 cannot be opened: %2")
                .arg(path, raw ? sqliteError(raw) : QString::fromUtf8(sqlite3_errstr(rc))));
    // While another program holds a lock on the file, a statement waits up to five seconds instead
    // of failing at once with SQLITE_BUSY.
    sqlite3_busy_timeout(raw, 5000);
    return db;
}

// Only the first statement in sql is compiled. Several statements in one string go through
// sqliteExec instead.
Result<StmtHandle> prepare(sqlite3 *db, const QString &sql)
{
    sqlite3_stmt *raw = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &raw, nullptr) != SQLITE_OK)
        return Result<StmtHandle>::failure(sqliteError(db));
    return StmtHandle(raw);
}

// Runs any number of statements separated by semicolons, which is how the trigger drops and the
// trigger recreation are sent. sqlite3_free does nothing when given null, so the message is freed
// on both paths.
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
    // Ordered by rowid, so tables come back in the order they were created. Internal tables such
    // as sqlite_sequence are left out.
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

// COPY's text format: a tab between columns, \N for Null, and backslash escapes for the
// characters that would end a column or a row.
void appendCopyText(QByteArray &line, const char *text, int size)
{
    // Backslash is escaped along with the separators, so the reader can undo every escape.
    // Example: the three bytes a, tab, b become the four bytes a, backslash, t, b.
    for (int i = 0; i < size; ++i) {
        const char c = text[i];
        switch (c) {
        case '\\':
            line += "\\\\";
            break;
        case '\t':
            line += "\\t";
            break;
        case '\n':
            line += "\\n";
            break;
        case '\r':
            line += "\\r";
            break;
        default:
            line += c;
        }
    }
}

void appendCopyValue(QByteArray &line, sqlite3_stmt *s, int column)
{
    // Chosen by the value's storage class, not by the column's declared type. Any class other than
    // null, integer or float (text, blob) is written as its bytes through appendCopyText.
    switch (sqlite3_column_type(s, column)) {
    case SQLITE_NULL:
        line += "\\N";
        break;
    case SQLITE_INTEGER:
        line += QByteArray::number(qlonglong(sqlite3_column_int64(s, column)));
        break;
    case SQLITE_FLOAT:
        // All 17 digits, so the copy holds the very same double.
        line += QByteArray::number(sqlite3_column_double(s, column), 'g', 17);
        break;
    default:
        appendCopyText(line, reinterpret_cast<const char *>(sqlite3_column_text(s, column)),
                       sqlite3_column_bytes(s, column));
    }
}

QString pgError(pg_conn *conn)
{
    // libpq messages end in a newline, which is trimmed here.
    return QString::fromUtf8(PQerrorMessage(conn)).trimmed();
}

// Ends a COPY: its result, which carries the server's complaint about any row.
Status finishCopy(pg_conn *conn)
{
    Status st;
    // Results are drained until PQgetResult returns null, so the connection is ready for its next
    // command. Only the first failing result is kept.
    while (PGresult *res = PQgetResult(conn)) {
        if (PQresultStatus(res) != PGRES_COMMAND_OK && st)
            st = Status::failure(QString::fromUtf8(PQresultErrorMessage(res)).trimmed());
        PQclear(res);
    }
    return st;
}

// Sends the COPY command and succeeds only if the server entered the expected copy state (COPY_IN
// or COPY_OUT). The result's own message is preferred; when there is no result or its message is
// empty, the connection's message is used instead.
Status startCopy(pg_conn *conn, const QString &sql, ExecStatusType expected)
{
    PGresult *res = PQexec(conn, sql.toUtf8().constData());
    const bool started = res && PQresultStatus(res) == expected;
    const QString message =
        res ? QString::fromUtf8(PQresultErrorMessage(res)).trimmed() : pgError(conn);
    PQclear(res);
    return started ? Status() : Status::failure(message.isEmpty() ? pgError(conn) : message);
}

// Rows copied of all rows, told to the caller's progress now and then.
class RowCount
{
public:
    RowCount(const MigrationProgress &progress, qint64 total)
        : m_progress(progress)
        , m_total(total)
    {
        // Reports 0 of total at once, before any row is copied.
        if (m_progress) m_progress(0, m_total);
    }
    void step()
    {
        // Reports only on every 2000th row: 2000, 4000, and so on.
        if (++m_done % 2000 == 0 && m_progress) m_progress(m_done, m_total);
    }
    void finish()
    {
        // Reports max(done, total), so the last report never shows more done than total. Example:
        // if rows were added after the count, done 10050 with total 10000 is reported as 10050 of
        // 10050.
        if (m_progress) m_progress(m_done, std::max(m_done, m_total));
    }

private:
    // Holds a reference, so the progress function must outlive the counter. Both callers build the
    // counter as a local, while the function is their own parameter.
    const MigrationProgress &m_progress;
    qint64 m_done = 0;
    qint64 m_total;
};

// One table's rows through COPY FROM STDIN, sent in blocks of about a megabyte.
Status copyTableToPostgres(sqlite3 *from, pg_conn *to, const QString &table,
                           const QStringList &columns, RowCount &count)
{
    // Columns are named explicitly, in the same order as the COPY column list below.
    auto read = prepare(from, QStringLiteral("SELECT %1 FROM %2").arg(columns.join(u','), table));
    if (!read) return Status::failure(read.error());
    if (Status st =
            startCopy(to, QStringLiteral("COPY %1 (%2) FROM STDIN").arg(table, columns.join(u',')),
                      PGRES_COPY_IN);
        !st)
        return st;
    QByteArray block;
    // The buffer is reserved at the flush size (1 MiB) so it rarely grows while rows are appended.
    block.reserve(1 << 20);
    Status st;
    int rc;
    while ((rc = sqlite3_step(read->get())) == SQLITE_ROW) {
        for (int c = 0; c < columns.size(); ++c) {
            if (c > 0) block += '\t';
            appendCopyValue(block, read->get(), c);
        }
        block += '\n';
        count.step();
        if (block.size() >= (1 << 20)) {
            // With a blocking connection PQputCopyData returns 1 when the data is queued; any
            // other value stops reading rows.
            if (PQputCopyData(to, block.constData(), int(block.size())) != 1) break;
            block.clear();
        }
    }
    // A step result other than DONE or ROW is a read error in the file. ROW at this point only
    // means the loop was left after a send.
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) st = Status::failure(sqliteError(from));
    if (st && !block.isEmpty() && PQputCopyData(to, block.constData(), int(block.size())) != 1)
        st = Status::failure(pgError(to));
    // A failed read ends the COPY with an error, so the server keeps none of its rows.
    if (PQputCopyEnd(to, st ? nullptr : "the copy was broken off") != 1 && st)
        st = Status::failure(pgError(to));
    // The copy's results are always drained, even after a local failure. A local failure wins over
    // the server's message.
    const Status done = finishCopy(to);
    return st ? done : st;
}

Status copyToPostgres(sqlite3 *from, PgConnection &to, const MigrationProgress &progress)
{
    // Tables and columns come from the file, so the PostgreSQL schema created before this must
    // have the same table and column names.
    const auto tables = sqliteTables(from);
    if (!tables) return Status::failure(tables.error());
    qint64 total = 0;
    for (const auto &entry : *tables) {
        auto rows = prepare(from, QStringLiteral("SELECT count(*) FROM %1").arg(entry.first));
        if (!rows) return Status::failure(rows.error());
        // A count query that returns no row adds nothing to the total.
        if (sqlite3_step(rows->get()) == SQLITE_ROW) total += sqlite3_column_int64(rows->get(), 0);
    }
    RowCount count(progress, total);
    // Each table is emptied before its copy, so it ends with exactly the file's rows whatever the
    // new schema put into it.
    for (const auto &[table, columns] : *tables) {
        // The file's stored totals are copied as they stand, not summed again row by row: the
        // triggers that keep them wait until every row is in (the tables are this
        // transaction's own, so only it sees them so).
        if (const Status st = to.exec(QStringLiteral("ALTER TABLE %1 DISABLE TRIGGER USER; "
                                                     "DELETE FROM %1")
                                          .arg(table));
            !st)
            return Status::failure(tr("Table %1: %2").arg(table, st.error()));
        if (const Status st = copyTableToPostgres(from, to.handle(), table, columns, count); !st)
            return Status::failure(tr("Table %1: %2").arg(table, st.error()));
        // Triggers are enabled again right after the table's own copy. On a failure the function
        // returns with the transaction open, and migrateToPostgres rolls it back.
        if (const Status st =
                to.exec(QStringLiteral("ALTER TABLE %1 ENABLE TRIGGER USER").arg(table));
            !st)
            return Status::failure(tr("Table %1: %2").arg(table, st.error()));
    }
    count.finish();
    // Moves the identity sequences past the copied keys, so the next insert on the server does not
    // hand out a key the file already used.
    if (Status st = to.exec(postgresAdvanceSequencesSql()); !st) return st;
    // Without statistics the first queries on the copy are planned for empty tables until
    // autovacuum gets round to them.
    return to.exec(QStringLiteral("ANALYZE"));
}

// How a column's text from COPY is stored in the file, by the column's declared type.
enum class FileType { Integer, Real, Text };

// Sorts a declared type by the words it contains, checked in this order: "INT" first, then the
// real and date words. Examples: "BIGINT" is Integer, "DATETIME" is Real, and an empty declared
// type is Text.
FileType fileTypeOf(const QString &declared)
{
    const QString upper = declared.toUpper();
    if (upper.contains(u"INT")) return FileType::Integer;
    if (upper.contains(u"REAL") || upper.contains(u"DATE") || upper.contains(u"DOUB") ||
        upper.contains(u"FLOA"))
        return FileType::Real;
    return FileType::Text;
}

Result<QVector<FileType>> fileTypes(sqlite3 *db, const QString &table)
{
    auto columns =
        prepare(db, QStringLiteral("SELECT type FROM pragma_table_info('%1')").arg(table));
    if (!columns) return Result<QVector<FileType>>::failure(columns.error());
    QVector<FileType> types;
    while (sqlite3_step(columns->get()) == SQLITE_ROW)
        types.append(fileTypeOf(QString::fromUtf8(
            reinterpret_cast<const char *>(sqlite3_column_text(columns->get(), 0)))));
    return types;
}

// One column of a COPY text row, escapes undone; false for \N (Null).
bool takeCopyColumn(const char *&p, const char *end, QByteArray &out)
{
    out.clear();
    // \N is Null only when it is the whole column, followed by a tab or the end of the line.
    // Literal text \N arrives escaped as backslash, backslash, N, so p[1] is not 'N' and the
    // column is read as text.
    if (end - p >= 2 && p[0] == '\\' && p[1] == 'N' && (end - p == 2 || p[2] == '\t')) {
        p += 2;
        // Also steps over the tab that follows the Null, leaving p at the next column.
        if (p < end) ++p;
        return false;
    }
    for (; p < end && *p != '\t'; ++p) {
        // A backslash that is the last byte of the line has nothing to escape, so it is kept as it
        // is.
        if (*p != '\\' || p + 1 >= end) {
            out += *p;
            continue;
        }
        switch (*++p) {
        case 't':
            out += '\t';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 'b':
            out += '\b';
            break;
        case 'f':
            out += '\f';
            break;
        case 'v':
            out += '\v';
            break;
        default:
            out += *p; // "\\" and any other escaped character stand for themselves
        }
    }
    // p is left at the first byte of the next column, ready for the next call.
    if (p < end) ++p; // the tab
    return true;
}

// index is SQLite's one-based parameter number. Text that does not parse as the column's number
// type (for example "12.5" in an INT column) is bound as text. Text is always bound with
// SQLITE_TRANSIENT, because the caller clears and refills the same buffer for the next column, so
// SQLite must keep its own copy.
Status bindCopyColumn(sqlite3_stmt *s, int index, FileType type, bool present,
                      const QByteArray &text)
{
    int rc;
    if (!present) {
        rc = sqlite3_bind_null(s, index);
    } else if (type == FileType::Integer) {
        bool ok = false;
        const qlonglong v = text.toLongLong(&ok);
        rc = ok ? sqlite3_bind_int64(s, index, v)
                : sqlite3_bind_text(s, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    } else if (type == FileType::Real) {
        // Qt reads the server's shortest form back into the very same double.
        bool ok = false;
        const double v = text.toDouble(&ok);
        rc = ok ? sqlite3_bind_double(s, index, v)
                : sqlite3_bind_text(s, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    } else {
        rc = sqlite3_bind_text(s, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    }
    return rc == SQLITE_OK ? Status() : Status::failure(QString::fromUtf8(sqlite3_errstr(rc)));
}

// One table's rows through COPY TO STDOUT into the file, row by row as they arrive.
Status copyTableFromPostgres(pg_conn *from, sqlite3 *to, const QString &table,
                             const QStringList &columns, RowCount &count)
{
    // Types are read from the file's own declarations, which decide how each column's COPY text is
    // stored.
    const auto types = fileTypes(to, table);
    if (!types) return Status::failure(types.error());
    // One ? placeholder per column, e.g. "INSERT INTO T (a,b) VALUES (?,?)".
    QStringList params(columns.size(), QStringLiteral("?"));
    auto insert = prepare(to, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                  .arg(table, columns.join(u','), params.join(u',')));
    if (!insert) return Status::failure(insert.error());
    if (Status st =
            startCopy(from, QStringLiteral("COPY %1 (%2) TO STDOUT").arg(table, columns.join(u',')),
                      PGRES_COPY_OUT);
        !st)
        return st;
    Status st;
    QByteArray text;
    for (;;) {
        char *buffer = nullptr;
        // With async set to 0 this blocks until one whole row arrives. It returns -1 when the copy
        // ends and -2 on an error, and every buffer it returns must be freed with PQfreemem.
        const int size = PQgetCopyData(from, &buffer, 0);
        if (size < 0) {
            if (size == -2 && st) st = Status::failure(pgError(from));
            break;
        }
        // After a failure the remaining rows are still read and thrown away, so the COPY runs to
        // its end and finishCopy can drain the connection.
        if (st) {
            const char *p = buffer;
            // The row's trailing newline is cut off, so the last column ends at end.
            const char *end = buffer + size - (size > 0 && buffer[size - 1] == '\n' ? 1 : 0);
            // Clears the previous row's step before rebinding. Every column is bound again, so no
            // old value is carried over.
            sqlite3_reset(insert->get());
            for (int c = 0; c < columns.size() && st; ++c) {
                const bool present = takeCopyColumn(p, end, text);
                // A column with no known type is stored as text.
                st = bindCopyColumn(insert->get(), c + 1, types->value(c, FileType::Text), present,
                                    text);
            }
            if (st && sqlite3_step(insert->get()) != SQLITE_DONE)
                st = Status::failure(sqliteError(to));
            count.step();
        }
        PQfreemem(buffer);
    }
    const Status done = finishCopy(from);
    return st ? done : st;
}

Status copyFromPostgres(PgConnection &from, sqlite3 *to, const MigrationProgress &progress)
{
    // The file's tables decide what is fetched, and each is read from the server under the same
    // name.
    const auto tables = sqliteTables(to);
    if (!tables) return Status::failure(tables.error());
    QStringList counts;
    for (const auto &entry : *tables)
        counts << QStringLiteral("(SELECT count(*) FROM %1)").arg(entry.first);
    // Totals are summed in one query, for example "SELECT (SELECT count(*) FROM a) + (SELECT
    // count(*) FROM b)".
    const Result<PgRows> total =
        from.query(QStringLiteral("SELECT ") + counts.join(QStringLiteral(" + ")));
    if (!total) return Status::failure(total.error());
    // If the total query returns no row, the total is 0.
    RowCount count(progress, total->rows.value(0).value(0).toLongLong());
    // The stored totals arrive as the server holds them: the file's triggers would sum them again
    // row by row. They are put back, as they were written, once every row is in.
    auto triggers = prepare(
        to, QStringLiteral(
                "SELECT name, sql FROM sqlite_master WHERE type = 'trigger' ORDER BY rowid"));
    if (!triggers) return Status::failure(triggers.error());
    QStringList triggerSql;
    QStringList drops;
    // Each trigger's CREATE statement is kept with a ';' appended, so the whole list can be
    // replayed as one script.
    while (sqlite3_step(triggers->get()) == SQLITE_ROW) {
        drops << QStringLiteral("DROP TRIGGER %1;")
                     .arg(QString::fromUtf8(
                         reinterpret_cast<const char *>(sqlite3_column_text(triggers->get(), 0))));
        triggerSql << QString::fromUtf8(
                          reinterpret_cast<const char *>(sqlite3_column_text(triggers->get(), 1))) +
                          u';';
    }
    sqlite3_reset(triggers->get()); // done reading the schema before changing it
    // Every trigger is dropped before any row arrives.
    if (const Status st = sqliteExec(to, drops.join(u'\n')); !st) return st;
    for (const auto &[table, columns] : *tables) {
        // The file was just created from the schema, and any rows it holds are removed so it ends
        // with exactly the server's rows.
        if (const Status st = sqliteExec(to, QStringLiteral("DELETE FROM %1").arg(table)); !st)
            return Status::failure(tr("Table %1: %2").arg(table, st.error()));
        if (const Status st = copyTableFromPostgres(from.handle(), to, table, columns, count); !st)
            return Status::failure(tr("Table %1: %2").arg(table, st.error()));
    }
    count.finish();
    // Triggers are recreated in their original order, after the last row is in.
    if (const Status st = sqliteExec(to, triggerSql.join(u'\n')); !st) return st;
    // Keys PostgreSQL already handed out (and whose rows were deleted) stay used in the file too.
    for (const PgIdentityTable &t : postgresIdentityTables()) {
        // A sequence that has never been used has a null last value, which coalesce turns into 0.
        // Names are lowered because PostgreSQL folds unquoted names to lower case.
        const Result<PgRows> last =
            from.query(QStringLiteral("SELECT coalesce(pg_sequence_last_value("
                                      "pg_get_serial_sequence('%1', '%2')::regclass), 0)")
                           .arg(t.table.toLower(), t.keyColumn.toLower()));
        // If the query fails or returns no row, the key counter is left as the file had it.
        if (!last || last->rows.isEmpty()) continue;
        const qlonglong used = last->rows[0][0].toLongLong();
        // The larger counter wins, and a row is added when the table has none. Example: a file seq
        // of 40 and a server value of 55 give 55; a server value of 0 keeps 40.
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

QString olderVersionAdvice(const QString &name, int version)
{
    return tr("%1 was written by an earlier version of Velmora (database version %2; this "
              "program's is %3): upgrade it first (velmora-admin upgrade).")
        .arg(name)
        .arg(version)
        .arg(kSchemaVersion);
}

// Only a Velmora file of this program's version is copied: its tables are the ones written.
Status checkFileVersion(sqlite3 *db, const QString &file)
{
    // application_id marks the file as the program's own. user_version holds its schema version,
    // which must equal kSchemaVersion: a newer file is refused, and an older one is told to
    // upgrade first.
    int values[2] = {0, 0};
    const char *pragmas[2] = {"PRAGMA application_id", "PRAGMA user_version"};
    for (int i = 0; i < 2; ++i) {
        auto stmt = prepare(db, QString::fromLatin1(pragmas[i]));
        if (!stmt) return Status::failure(stmt.error());
        if (sqlite3_step(stmt->get()) != SQLITE_ROW)
            return Status::failure(tr("The database file %1 cannot be read: %2")
                                       .arg(file, sqliteError(db)));
        values[i] = sqlite3_column_int(stmt->get(), 0);
    }
    const QString name = tr("The database file %1").arg(file);
    if (values[0] != kVelmoraApplicationId)
        return Status::failure(tr("%1 is not a Velmora database.").arg(name));
    if (values[1] > kSchemaVersion) return Status::failure(newerVersionMessage(name, values[1]));
    if (values[1] < kSchemaVersion) return Status::failure(olderVersionAdvice(name, values[1]));
    return {};
}

} // namespace

// Order of steps: check the file, open the server, refuse a non-empty target unless replace is
// set, then create the schema and copy all rows inside one server transaction.
Status migrateToPostgres(const QString &file, const QString &conninfo, bool replace,
                         const MigrationProgress &progress)
{
    if (!QFileInfo::exists(file))
        return Status::failure(tr("The database file %1 does not exist.").arg(file));
    // Opened read-only: the file is only read.
    auto from = openSqlite(file, SQLITE_OPEN_READONLY);
    if (!from) return Status::failure(from.error());
    if (const Status st = checkFileVersion(from->get(), file); !st) return st;
    auto to = PgConnection::open(conninfo);
    if (!to) return Status::failure(to.error());
    PgConnection &pg = **to;

    const Result<PgRows> tables = pg.query(QStringLiteral(
        "SELECT count(*) FROM information_schema.tables WHERE table_schema = 'public'"));
    if (!tables) return Status::failure(tables.error());
    // Any table at all in schema public makes the target count as not empty.
    if (tables->rows.value(0).value(0).toLongLong() > 0 && !replace)
        return Status::failure(tr("The PostgreSQL database is not empty; add --replace to write "
                                  "over it."));
    // A consistent snapshot of the file while other copies of the program go on writing.
    if (const Status st = sqliteExec(from->get(), QStringLiteral("BEGIN")); !st)
        return Status::failure(st.error());
    // The file's read transaction is never committed; closing its handle on return ends it.
    if (const Status st = pg.exec(QStringLiteral("BEGIN")); !st) return st;
    // The schema is dropped inside the transaction, so a rollback brings the old one back.
    Status st = replace
                    ? pg.exec(QStringLiteral("DROP SCHEMA public CASCADE; CREATE SCHEMA public"))
                    : Status();
    if (st) st = pg.exec(postgresSchemaSql());
    if (st) st = copyToPostgres(from->get(), pg, progress);
    if (st) st = pg.exec(QStringLiteral("COMMIT"));
    if (!st) {
        // The result of the rollback is ignored; the message reports the failure that stopped the
        // copy.
        static_cast<void>(pg.exec(QStringLiteral("ROLLBACK")));
        return Status::failure(tr("Nothing was copied to PostgreSQL: %1").arg(st.error()));
    }
    return {};
}

// Order of steps: check the target path and the server's schema version, write a complete copy
// under a temporary name, then rename it over the file.
Status migrateFromPostgres(const QString &conninfo, const QString &file, bool replace,
                           const MigrationProgress &progress)
{
    if (QFileInfo::exists(file) && !replace)
        return Status::failure(tr("\"%1\" exists; add --replace to replace it.").arg(file));
    auto from = PgConnection::open(conninfo);
    if (!from) return Status::failure(from.error());
    PgConnection &pg = **from;
    // The copy is written with this program's schema: a database of another version would be
    // relabelled as this one.
    const QString name = tr("The PostgreSQL database");
    const Result<int> version = readPostgresSchemaVersion(pg, name);
    if (!version) return Status::failure(version.error());
    // Only an older server version is refused here, with the same upgrade advice that
    // checkFileVersion gives.
    if (*version < kSchemaVersion) return Status::failure(olderVersionAdvice(name, *version));

    // Written under a name of its own and renamed when complete.
    removeAbandonedBeside(file, QStringLiteral("part"));
    // The temporary file sits beside the target, so the final step is a rename within one folder.
    const QString part = temporaryNameBeside(file, QStringLiteral("part"));
    if (const Status st = createDatabaseFile(part); !st) return st;
    Status st;
    {
        // The block closes the SQLite handle before the rename and before any cleanup of the part
        // file.
        auto to = openSqlite(part, SQLITE_OPEN_READWRITE);
        if (!to) st = Status::failure(to.error());
        // One snapshot of the server's data, however long the copy takes.
        if (st) st = pg.exec(QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"));
        // IMMEDIATE takes the write lock at once, so nothing else can write into the part file
        // during the copy.
        if (st) st = sqliteExec(to->get(), QStringLiteral("BEGIN IMMEDIATE"));
        if (st) st = copyFromPostgres(pg, to->get(), progress);
        if (st) st = sqliteExec(to->get(), QStringLiteral("COMMIT"));
        // The server transaction is read-only, so it is rolled back whether the copy succeeded or
        // not.
        static_cast<void>(pg.exec(QStringLiteral("ROLLBACK")));
    }
    // Side files without their database would be read into the new one.
    if (st && !QFileInfo::exists(file)) removeDatabaseSideFiles(file);
    // std::rename replaces an existing file in a single step, so the target is either the old file
    // or the complete copy.
    if (st &&
        std::rename(QFile::encodeName(part).constData(), QFile::encodeName(file).constData()) != 0)
        st = Status::failure(tr("The database file %1 cannot be written.").arg(file));
    if (!st) {
        // On any failure the part file and its side files are removed, and an existing target is
        // left as it was.
        QFile::remove(part);
        removeDatabaseSideFiles(part);
        return Status::failure(tr("The database file was not written: %1").arg(st.error()));
    }
    return {};
}

} // namespace velmora
