#pragma once

#include "core/datasource.h"
#include "core/result.h"
#include "core/viewcolumntypes.h"

#include <QHash>
#include <QString>
#include <QVector>

#include <functional>

struct sqlite3;
struct sqlite3_stmt;

namespace velmora {

class Database;
class Recordset;

// One entry of the error list of the database layer: SQLite's extended code and the text.
struct DatabaseError
{
    int number = 0;
    QString description;
};

// A connection on which a Transaction runs: the database file (Database) or a PostgreSQL
// database (PgDatabase). Levels count from 1 for the outermost transaction.
class TransactionHost
{
public:
    virtual ~TransactionHost() = default;

protected:
    friend class Transaction;
    virtual Status endLevel(int level, bool commit) = 0;
    // A transaction that could not begin has gone.
    virtual void failedTransactionEnded() = 0;
};

// A write transaction on one database (on a file: BEGIN IMMEDIATE, retried while another
// program holds the file, within the busy timeout). A transaction opened while another is open on
// the same database is a savepoint inside it. It rolls back in its destructor unless committed.
// When it could not begin, ok() is false and every record-set call on that database fails
// with the same message until the object goes, so nothing is half-written outside it.
class Transaction
{
public:
    Transaction() = default; // does nothing: for sources that apply each batch on their own
    // A transaction that could not begin because there is no database to begin it on.
    static Transaction failure(const QString &error) { return Transaction(nullptr, 0, error); }
    Transaction(Transaction &&other) noexcept;
    Transaction &operator=(Transaction &&other) noexcept;
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    ~Transaction();

    bool ok() const { return m_error.isEmpty(); }
    const QString &error() const { return m_error; }

    Status commit();
    void rollback();

private:
    friend class Database;
    friend class PgDatabase;
    Transaction(TransactionHost *host, int level, QString error);
    void release();

    TransactionHost *m_db = nullptr;
    int m_level = 0; // 1 for the outermost transaction
    bool m_active = false;
    QString m_error;
};

// The connection to one database file: one per file per thread, opened on first use on that thread
// and kept until the thread ends (WAL, busy timeout, foreign keys, the program's SQL dialect).
// Files that are not Velmora databases, or that a newer version wrote, are refused with a message
// naming them.
class Database final : public DataSource, public TransactionHost
{
public:
    static constexpr int kBusyTimeoutMs = 10000;

    static Result<Database *> open(const QString &path);
    // Writes a new database file with the program's id and schema version and runs `schemaSql`
    // in it (test fixtures and tools). Refuses to overwrite a file.
    static Status create(const QString &path, const QString &schemaSql);
    // Closes this thread's connection to a file, so that the file can be replaced; false while a
    // transaction is open on it.
    static bool close(const QString &path);
    static void closeAll();

    ~Database() override;
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    const QString &path() const { return m_path; }
    sqlite3 *handle() const { return m_db; }
    // The schema version the file carries (kSchemaVersion or older), read when it was opened.
    int schemaVersion() const { return m_schemaVersion; }
    // What the check of the file's objects found and allowed (indexes of its own).
    const QStringList &schemaWarnings() const { return m_schemaWarnings; }
    // How long a write waits for another program's transaction; tests shorten it.
    void setBusyTimeout(int ms);
    int busyTimeout() const { return m_busyTimeoutMs; }

    Transaction transaction();
    bool inTransaction() const { return m_level > 0; }

    // Reads the rows of one query into `rs` (closed first), inside an open transaction when
    // there is one. The field types come from the declared column types, then from the type
    // registry of view columns, then from the stored values.
    Status openRecordset(Recordset &rs, const QString &sql) override;
    // Writes every pending change of `rs` in one transaction (a savepoint inside an open one).
    // A row that someone else changed or deleted since it was read is a conflict: the save
    // fails with a message and nothing of the batch is written. On success the new rows get
    // their keys and every row becomes unmodified (even if an outer transaction later rolls
    // back, so reload after such a rollback).
    Status saveRecordset(Recordset &rs) override;
    // Runs one program SQL text that returns no rows, in a write transaction.
    Status execute(const QString &sql) override;
    // What a statement that comes from outside the program may do, asked while SQLite prepares
    // it: SQLite's authorizer action code, its two arguments, and the trigger or view the action
    // belongs to (null for the statement itself); answers SQLITE_OK, SQLITE_IGNORE (a column
    // read as Null) or SQLITE_DENY.
    using Authorizer =
        std::function<int(int action, const char *arg1, const char *arg2, const char *inner)>;
    // Reads the rows of one statement that must only read (sqlite3_stmt_readonly) and that
    // `authorize` allows; it is prepared afresh, never taken from or put into the statement cache.
    Status openGuardedRecordset(Recordset &rs, const QString &sql, const Authorizer &authorize);
    // Runs one statement that `authorize` allows in a write transaction; `allowed` is asked after
    // preparing (when the authorizer has seen every action) and before anything is written.
    Status executeGuarded(const QString &sql, const Authorizer &authorize,
                          const std::function<Status()> &allowed);
    // Runs SQL statements as written (no dialect), e.g. a schema script.
    Status executeScript(const QString &sql);

    // The errors of the last call that failed since the last call that started afresh.
    const QVector<DatabaseError> &lastErrors() const { return m_errors; }

    // The message a user sees for an SQLite result code of this connection: it names the file
    // and says what went wrong in the program's words (damaged, full disk, read-only folder ...).
    QString describe(int rc) const;

    // The type of a computed view column from the registry table, 0 when it is not listed.
    int registeredColumnType(const QString &view, const QString &column);

private:
    friend class Transaction;
    struct CachedStatement
    {
        sqlite3_stmt *stmt = nullptr;
        bool inUse = false;
    };
    struct ColumnInfo
    {
        bool primaryKey = false;
        bool autoIncrement = false;
        bool notNull = false;
    };
    class Borrowed;
    class SaveEngine;
    template <class> friend class ConnectionRegistry;
    bool transactionAlive() const { return m_level > 0 || m_failedLevels > 0; }

    explicit Database(QString path);
    Status connect();
    Status fail(int rc, const QString &context = QString());
    Status readRows(sqlite3_stmt *stmt, const QString &sql, Recordset &rs);
    // Prepares one statement of an outside text under `authorize`; null with the error recorded.
    sqlite3_stmt *prepareGuarded(const QString &sql, QString *error);
    Status failWith(const QString &message, int number = 1);
    int runSimple(const char *sql);
    int beginWithRetry(const char *sql);

    sqlite3_stmt *borrow(const QString &sql, QString *error, bool *cached);
    void giveBack(sqlite3_stmt *stmt, const QString *cachedSql);
    ColumnInfo columnInfo(const char *database, const char *table, const char *column);
    void loadViewRegistry();

    Status beginLevel(int *level);
    Status endLevel(int level, bool commit) override;
    void failedTransactionEnded() override { --m_failedLevels; }

    QString m_path;
    sqlite3 *m_db = nullptr;
    int m_busyTimeoutMs = kBusyTimeoutMs;
    int m_schemaVersion = 0;
    QStringList m_schemaWarnings;
    int m_level = 0;
    int m_failedLevels = 0; // transactions alive that could not begin
    QString m_failedError;
    QHash<QString, CachedStatement> m_statements;
    QHash<QString, ColumnInfo> m_columns;
    bool m_viewRegistryLoaded = false;
    ViewColumnTypes m_viewTypes;
    QVector<DatabaseError> m_errors;
};

// The ADO type of a declared SQLite column type ("DATE" -> 7, "REAL" -> 5, "INTEGER" -> 3,
// "TEXT" -> 202, "BOOLEAN" -> 11); 0 for an empty declaration.
int adoTypeOfDeclared(const QString &declared);

} // namespace velmora
