/*
 * Opens and manages this thread's SQLite connections to the program's database files, and turns
 * queries and changes on them into record sets and saves. Database::open checks the path and
 * reuses the connection that the thread's registry holds for the same file. Otherwise connect
 * checks the header's application id and schema version, then switches on WAL, full sync and
 * foreign keys. Nested Transaction objects map onto BEGIN IMMEDIATE for the outer level and
 * numbered savepoints inside it. While m_failedLevels is above zero, every new transaction and
 * statement fails with the stored error. Statements come from a per-connection cache that lends
 * each one out for a single use, and readRows turns stepped rows into the fields and cells of a
 * Recordset.
 */
#include "core/database.h"

#include "core/batchsave.h"
#include "core/connectionregistry.h"
#include "core/conversions.h"
#include "core/recordset.h"
#include "core/schemaobjects.h"
#include "core/schemaversion.h"
#include "core/sqldialect.h"
#include "core/tempnames.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QThread>

#include <sqlite3.h>

#include <memory>

#include <unistd.h>

namespace velmora {
namespace {

QString tr(const char *text)
{
    // Every message of this file is translated in the one context "velmora".
    return QCoreApplication::translate("velmora", text);
}

// The connections this thread opened: a connection is never shared between threads, so a
// server thread and the desktop thread each have their own, and they close when the thread ends
// (folding their write-ahead logs in).
QHash<QString, Database *> &registry()
{
    return ConnectionRegistry<Database>::connections();
}

// Two spellings of the same existing file (relative path, symlink) give one key and so share one
// connection. canonicalFilePath is empty for a file that does not exist, so the absolute path is
// used then.
QString registryKey(const QString &path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

// Embedded double quotes are doubled, so the name ab"c becomes "ab""c" and cannot end the
// identifier early.
QString quoteName(const QString &name)
{
    QString quoted = name;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

// A null of any type binds SQL NULL first. SQLITE_TRANSIENT makes SQLite copy the bytes, because
// the local QByteArray dies when this returns. Dates are stored as the serial numbers that
// serialFromDateTime and serialFromDate give, and anything unlisted binds as UTF-8 text.
int bindValue(sqlite3_stmt *stmt, int index, const QVariant &v)
{
    if (isNull(v)) return sqlite3_bind_null(stmt, index);
    switch (v.typeId()) {
    case QMetaType::Bool:
        return sqlite3_bind_int(stmt, index, v.toBool() ? 1 : 0);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return sqlite3_bind_int64(stmt, index, v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return sqlite3_bind_double(stmt, index, v.toDouble());
    case QMetaType::QDateTime:
        return sqlite3_bind_double(stmt, index, serialFromDateTime(v.toDateTime()));
    case QMetaType::QDate:
        return sqlite3_bind_double(stmt, index, serialFromDate(v.toDate()));
    case QMetaType::QByteArray: {
        const QByteArray bytes = v.toByteArray();
        return sqlite3_bind_blob64(stmt, index, bytes.constData(), sqlite3_uint64(bytes.size()),
                                   SQLITE_TRANSIENT);
    }
    default: {
        const QByteArray utf8 = v.toString().toUtf8();
        return sqlite3_bind_text64(stmt, index, utf8.constData(), sqlite3_uint64(utf8.size()),
                                   SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    }
}

void sleepBeforeRetry()
{
    // Waits 5 to 24 ms. The random part keeps competing connections from retrying in lockstep.
    QThread::msleep(5 + QRandomGenerator::global()->bounded(20));
}

} // namespace

// Maps a declared column type to an AdoType by substring, and the order of the tests matters.
// "DATETIME" is caught as Date before anything else. "LONGTEXT" becomes LongVarWChar before the
// general TEXT test, and "DOUBLE PRECISION" reaches Double. An empty declaration (an expression
// column) gives 0, meaning unknown, which readRows fills in later. Any other unmatched name counts
// as text.
int adoTypeOfDeclared(const QString &declared)
{
    const QString d = declared.trimmed().toUpper();
    if (d.isEmpty()) return 0;
    if (d.contains(QLatin1String("BOOL")) || d == QLatin1String("BIT") ||
        d == QLatin1String("YESNO"))
        return AdoType::Boolean;
    if (d.contains(QLatin1String("DATE")) || d.contains(QLatin1String("TIME")))
        return AdoType::Date;
    if (d.contains(QLatin1String("INT"))) return AdoType::Integer;
    if (d.contains(QLatin1String("MEMO")) || d.contains(QLatin1String("LONGTEXT")))
        return AdoType::LongVarWChar;
    if (d.contains(QLatin1String("CHAR")) || d.contains(QLatin1String("TEXT")) ||
        d.contains(QLatin1String("CLOB")))
        return AdoType::VarWChar;
    if (d.contains(QLatin1String("REAL")) || d.contains(QLatin1String("FLOA")) ||
        d.contains(QLatin1String("DOUB")) || d.contains(QLatin1String("NUMERIC")) ||
        d.contains(QLatin1String("DECIMAL")) || d.contains(QLatin1String("CURRENCY")) ||
        d.contains(QLatin1String("MONEY")))
        return AdoType::Double;
    if (d.contains(QLatin1String("BLOB")) || d.contains(QLatin1String("BINARY")))
        return AdoType::LongVarBinary;
    return AdoType::VarWChar;
}

// ---- transactions ------------------------------------------------------------------------

Transaction::Transaction(TransactionHost *db, int level, QString error)
    : m_db(db)
    , m_level(level)
    , m_active(error.isEmpty() && level > 0)
    , m_error(std::move(error))
{}

// The moved-from object is left without host, inactive and error-free, so its destructor neither
// rolls back nor reports a failed transaction.
Transaction::Transaction(Transaction &&other) noexcept
    : m_db(other.m_db)
    , m_level(other.m_level)
    , m_active(other.m_active)
    , m_error(std::move(other.m_error))
{
    other.m_db = nullptr;
    other.m_active = false;
    other.m_error.clear();
}

Transaction &Transaction::operator=(Transaction &&other) noexcept
{
    if (this != &other) {
        // The transaction this object held is rolled back before it takes over the other one.
        release();
        m_db = other.m_db;
        m_level = other.m_level;
        m_active = other.m_active;
        m_error = std::move(other.m_error);
        other.m_db = nullptr;
        other.m_active = false;
        other.m_error.clear();
    }
    return *this;
}

Transaction::~Transaction()
{
    release();
}

// Rolls back when still active. A transaction that failed to begin also tells its host that it
// ended.
void Transaction::release()
{
    rollback();
    if (m_db && !m_error.isEmpty()) m_db->failedTransactionEnded();
    m_db = nullptr;
}

// Checks run in this order: a transaction that failed to begin returns its error, a hostless
// (moved-from) one succeeds as a no-op, and a second commit fails. Only then is the level ended
// with commit.
Status Transaction::commit()
{
    if (!m_error.isEmpty()) return Status::failure(m_error);
    if (!m_db) return {};
    Q_ASSERT_X(m_active, "Transaction::commit", "the transaction has ended already");
    if (!m_active) return Status::failure(tr("The transaction has ended already."));
    m_active = false;
    return m_db->endLevel(m_level, true);
}

void Transaction::rollback()
{
    // Commit or an earlier rollback clears m_active, so ending twice does nothing.
    if (!m_active) return;
    m_active = false;
    (void)m_db->endLevel(m_level, false);
}

Transaction Database::transaction()
{
    // Once one begin has failed, every nested request fails with that same error without touching
    // SQLite, and each such request is counted.
    if (m_failedLevels > 0) {
        ++m_failedLevels;
        return Transaction(this, 0, m_failedError);
    }
    int level = 0;
    Status begun = beginLevel(&level);
    if (!begun) {
        ++m_failedLevels;
        m_failedError = begun.error();
        return Transaction(this, 0, begun.error());
    }
    return Transaction(this, level, QString());
}

// The result code is masked to its primary part, so extended busy codes also count as busy.
// Retries stop when m_busyTimeoutMs has passed, and the last code is then returned.
int Database::beginWithRetry(const char *sql)
{
    // The busy handler waits for the write lock; what it cannot wait for (a snapshot that went
    // stale, a recovery in progress) comes back at once and is retried here.
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        const int rc = runSimple(sql);
        if ((rc & 0xff) != SQLITE_BUSY || timer.elapsed() >= m_busyTimeoutMs) return rc;
        sleepBeforeRetry();
    }
}

Status Database::beginLevel(int *level)
{
    // The outermost level takes the write lock at once with BEGIN IMMEDIATE. Inner levels become
    // savepoints named after the level they create: with m_level 1, the savepoint is velmora_2 and
    // the caller gets level 2.
    if (m_level == 0) {
        const int rc = beginWithRetry("BEGIN IMMEDIATE");
        if (rc != SQLITE_OK) return fail(rc);
    } else {
        const QByteArray sql = "SAVEPOINT velmora_" + QByteArray::number(m_level + 1);
        const int rc = runSimple(sql.constData());
        if (rc != SQLITE_OK) return fail(rc);
    }
    *level = ++m_level;
    return {};
}

Status Database::endLevel(int level, bool commit)
{
    // m_level is lowered before any SQL runs, so a failing commit or rollback still leaves the
    // level count in step with the objects that remain.
    Q_ASSERT_X(level == m_level, "Transaction", "transactions must end in reverse order");
    m_level = level - 1;
    // In autocommit mode SQLite has already ended the transaction. A commit then reports that
    // nothing was saved, while a rollback has nothing left to do.
    if (sqlite3_get_autocommit(m_db)) {
        // SQLite undid the whole transaction after an error (a full disk, an I/O error).
        return commit ? failWith(tr("The changes to \"%1\" were undone after an error; nothing "
                                    "was saved.")
                                     .arg(m_path))
                      : Status();
    }
    // A savepoint is committed by RELEASE. If that fails, the savepoint is rolled back and
    // released, so the outer transaction continues without its changes.
    if (level > 1) {
        const QByteArray name = "velmora_" + QByteArray::number(level);
        if (commit) {
            const int rc = runSimple(("RELEASE " + name).constData());
            if (rc == SQLITE_OK) return {};
            Status failed = fail(rc);
            runSimple(("ROLLBACK TO " + name + "; RELEASE " + name).constData());
            return failed;
        }
        runSimple(("ROLLBACK TO " + name + "; RELEASE " + name).constData());
        return {};
    }
    if (!commit) {
        runSimple("ROLLBACK");
        return {};
    }
    // COMMIT can meet a busy reader or writer; it is retried within the same time limit as the
    // begin.
    QElapsedTimer timer;
    timer.start();
    int rc = SQLITE_OK;
    for (;;) {
        rc = runSimple("COMMIT");
        if ((rc & 0xff) != SQLITE_BUSY || timer.elapsed() >= m_busyTimeoutMs) break;
        sleepBeforeRetry();
    }
    if (rc == SQLITE_OK) return {};
    Status failed = fail(rc);
    // A COMMIT that failed may leave the transaction open; it is rolled back so the connection
    // does not stay inside it.
    if (!sqlite3_get_autocommit(m_db)) runSimple("ROLLBACK");
    return failed;
}

// ---- connection --------------------------------------------------------------------------

Database::Database(QString path)
    : m_path(std::move(path))
{}

Database::~Database()
{
    // Cached statements must be finalized before the connection closes, or sqlite3_close_v2 would
    // keep the handle alive.
    for (const CachedStatement &c : std::as_const(m_statements))
        sqlite3_finalize(c.stmt);
    if (m_db) sqlite3_close_v2(m_db);
}

Result<Database *> Database::open(const QString &path)
{
    // The checks run in order: empty path, missing file, not a regular file. Each gives its own
    // message before any connection is tried.
    if (path.trimmed().isEmpty())
        return Result<Database *>::failure(tr("No database file is chosen."));
    const QFileInfo info(path);
    if (!info.exists())
        return Result<Database *>::failure(
            tr("The database file \"%1\" does not exist.").arg(info.absoluteFilePath()));
    if (!info.isFile())
        return Result<Database *>::failure(
            tr("\"%1\" is not a database file.").arg(info.absoluteFilePath()));
    const QString key = registryKey(path);
    // This thread already holds a connection to the same file; it is returned instead of a second
    // one.
    if (Database *db = registry().value(key)) return db;
    // The unique_ptr deletes the connection when connect fails. After insertion the registry owns
    // it.
    std::unique_ptr<Database> db(new Database(key));
    if (Status st = db->connect(); !st) return Result<Database *>::failure(st.error());
    registry().insert(key, db.get());
    return db.release();
}

Status Database::connect()
{
    const QByteArray file = QFile::encodeName(m_path);
    // One connection is never used by two threads at once: no per-call locking needed.
    int rc = sqlite3_open_v2(file.constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    // sqlite3_open_v2 can allocate a handle even when it fails; its message is read and the handle
    // closed, so m_db is null afterwards.
    if (rc != SQLITE_OK) {
        const QString reason =
            m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString::fromUtf8(sqlite3_errstr(rc));
        if (m_db) sqlite3_close_v2(m_db);
        m_db = nullptr;
        return Status::failure(
            tr("The database file \"%1\" cannot be opened: %2.").arg(m_path, reason));
    }
    sqlite3_extended_result_codes(m_db, 1);
    sqlite3_busy_timeout(m_db, kBusyTimeoutMs);

    // Reading the header is the first touch of the file: damage shows here.
    sqlite3_stmt *stmt = nullptr;
    int appId = 0, version = 0;
    // Pass 0 reads application_id and pass 1 reads user_version. A failure in either returns the
    // described error, and the statement is finalized on both paths.
    for (int pass = 0; pass < 2; ++pass) {
        rc = sqlite3_prepare_v2(m_db, pass == 0 ? "PRAGMA application_id" : "PRAGMA user_version",
                                -1, &stmt, nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW) (pass == 0 ? appId : version) = sqlite3_column_int(stmt, 0);
        sqlite3_finalize(stmt);
        if (rc != SQLITE_ROW) return Status::failure(describe(rc));
    }
    if (appId != kVelmoraApplicationId)
        return Status::failure(tr("The file \"%1\" is not a Velmora database.").arg(m_path));
    // Files from a newer schema are refused, while older versions open and their number is kept in
    // m_schemaVersion.
    if (version > kSchemaVersion)
        return Status::failure(
            newerVersionMessage(tr("The database file \"%1\"").arg(m_path), version));
    m_schemaVersion = version;
    if (Status st =
            checkSchemaObjects(m_db, tr("The database file \"%1\"").arg(m_path), &m_schemaWarnings);
        !st)
        return st;
    runSimple("PRAGMA journal_mode=WAL"); // stays as it is on a read-only file
    // Each commit reaches the disk before it is reported: a power loss takes no saved money row.
    // (NORMAL, the default of some builds in WAL mode, may lose the last commits.)
    runSimple("PRAGMA synchronous=FULL");
    runSimple("PRAGMA foreign_keys=ON");
    if (!registerJetFunctions(m_db)) return Status::failure(describe(sqlite3_errcode(m_db)));
    return {};
}

Status Database::create(const QString &path, const QString &schemaSql)
{
    // Refusing an existing path means a failed creation below can delete the file without losing
    // anyone's data.
    if (QFileInfo::exists(path))
        return Status::failure(
            tr("The file \"%1\" exists already; a new database is not written over it.").arg(path));
    sqlite3 *db = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    QString error;
    if (rc == SQLITE_OK) {
        const QByteArray script =
            "PRAGMA journal_mode=WAL; BEGIN; " + schemaSql.toUtf8() +
            "\n; PRAGMA application_id=" + QByteArray::number(kVelmoraApplicationId) +
            "; PRAGMA user_version=" + QByteArray::number(kSchemaVersion) + "; COMMIT;";
        char *message = nullptr;
        rc = sqlite3_exec(db, script.constData(), nullptr, nullptr, &message);
        if (rc != SQLITE_OK) error = QString::fromUtf8(message ? message : sqlite3_errstr(rc));
        sqlite3_free(message);
    } else {
        error = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    }
    // This also runs when opening failed; closing a null handle does nothing.
    sqlite3_close_v2(db);
    if (!error.isEmpty()) {
        // Any error removes the half-written file and its side files, so no file without the
        // header marks stays behind.
        QFile::remove(path);
        removeDatabaseSideFiles(path);
        return Status::failure(tr("The database \"%1\" could not be created: %2").arg(path, error));
    }
    return {};
}

bool Database::close(const QString &path)
{
    return ConnectionRegistry<Database>::close(registryKey(path));
}

void Database::closeAll()
{
    ConnectionRegistry<Database>::closeAll();
}

void Database::setBusyTimeout(int ms)
{
    // Both the SQLite busy handler and the retry loops of this file read this limit, so they stay
    // in step.
    m_busyTimeoutMs = ms;
    sqlite3_busy_timeout(m_db, ms);
}

int Database::runSimple(const char *sql)
{
    return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr);
}

QString Database::describe(int rc) const
{
    // The connection's own message is used only when its last error is this same code. Otherwise
    // the generic text for the code is used.
    const QString reason = QString::fromUtf8(
        m_db && sqlite3_errcode(m_db) == rc ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc));
    // Read-only and cannot-open codes are first checked against the folder. A non-writable folder
    // gets its own explanation whatever the exact code.
    if (rc == SQLITE_READONLY_DIRECTORY || rc == SQLITE_READONLY_CANTINIT ||
        rc == SQLITE_READONLY_CANTLOCK || (rc & 0xff) == SQLITE_CANTOPEN) {
        // WAL keeps its working files beside the database: without a writable folder the file
        // cannot even be read. Say so, and do not pretend a save was tried.
        const QString folder = QFileInfo(m_path).absolutePath();
        if (::access(QFile::encodeName(folder).constData(), W_OK) != 0)
            return tr("The database file \"%1\" cannot be used: its folder \"%2\" is not "
                      "writable. A database that copies of Velmora share keeps its working files "
                      "(-wal, -shm) beside it, so its folder must be writable.")
                .arg(m_path, folder);
    }
    switch (rc & 0xff) {
    case SQLITE_READONLY:
        if (rc == SQLITE_READONLY_RECOVERY || rc == SQLITE_READONLY_CANTLOCK ||
            rc == SQLITE_READONLY_CANTINIT || rc == SQLITE_READONLY_DIRECTORY)
            return tr("The database file \"%1\" is read-only and cannot be opened (%2).")
                .arg(m_path, reason);
        return tr("The database file \"%1\" is read-only; nothing was saved.").arg(m_path);
    case SQLITE_FULL:
        return tr("The disk that holds \"%1\" is full; nothing was saved.").arg(m_path);
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return tr("The database file \"%1\" is damaged or not a database (%2).")
            .arg(m_path, reason);
    case SQLITE_CANTOPEN:
        return tr("The database file \"%1\" cannot be opened (%2).").arg(m_path, reason);
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return tr("You may not use the database file \"%1\" (%2).").arg(m_path, reason);
    case SQLITE_IOERR:
        return tr("The database file \"%1\" could not be read or written (%2).")
            .arg(m_path, reason);
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return tr("The database file \"%1\" stayed locked by another program for too long; "
                  "please try again.")
            .arg(m_path);
    default:
        return reason;
    }
}

// A non-empty context is put before the message, as in "context: message".
Status Database::fail(int rc, const QString &context)
{
    QString message = describe(rc);
    if (!context.isEmpty()) message = context + QStringLiteral(": ") + message;
    return failWith(message, rc);
}

// Every failure is appended to m_errors, so m_errors collects all failures since the last clear in
// openRecordset, execute or their guarded forms.
Status Database::failWith(const QString &message, int number)
{
    m_errors.append({number, message});
    return Status::failure(message);
}

// ---- statements --------------------------------------------------------------------------

// A prepared statement lent from the cache for one use; reset when it goes back.
class Database::Borrowed
{
public:
    // Borrows on construction. The SQL text is kept so that a cached statement can be marked idle
    // again on destruction.
    Borrowed(Database *db, const QString &sql)
        : m_db(db)
        , m_sql(sql)
    {
        m_stmt = db->borrow(sql, &m_error, &m_cached);
    }
    ~Borrowed()
    {
        // Only a cached statement gets its SQL passed back; an uncached one is finalized by
        // giveBack.
        if (m_stmt) m_db->giveBack(m_stmt, m_cached ? &m_sql : nullptr);
    }
    sqlite3_stmt *get() const { return m_stmt; }
    const QString &error() const { return m_error; }

private:
    Database *m_db;
    QString m_sql;
    sqlite3_stmt *m_stmt = nullptr;
    bool m_cached = false;
    QString m_error;
};

// An idle cached statement is reused. If the cached copy is already lent out (a nested use of the
// same text), a second statement is prepared and not cached. It is finalized on return, while the
// first stays in the cache.
sqlite3_stmt *Database::borrow(const QString &sql, QString *error, bool *cached)
{
    auto it = m_statements.find(sql);
    if (it != m_statements.end() && !it->inUse) {
        it->inUse = true;
        *cached = true;
        return it->stmt;
    }
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt *stmt = nullptr;
    const char *tail = nullptr;
    const int rc = sqlite3_prepare_v3(m_db, utf8.constData(), int(utf8.size()),
                                      SQLITE_PREPARE_PERSISTENT, &stmt, &tail);
    if (rc != SQLITE_OK) {
        *error = describe(rc);
        m_errors.append({rc, *error});
        return nullptr;
    }
    // A text of only blanks or comments prepares to no statement without an error.
    if (!stmt) {
        *error = tr("The SQL text is empty.");
        m_errors.append({SQLITE_MISUSE, *error});
        return nullptr;
    }
    if (tail && *tail) {
        // Only blanks and comments may follow: one text runs one statement.
        sqlite3_stmt *next = nullptr;
        // The tail is prepared only to see whether it holds a statement. A tail that fails to
        // prepare without producing one is let through here.
        sqlite3_prepare_v2(m_db, tail, -1, &next, nullptr);
        if (next) {
            sqlite3_finalize(next);
            sqlite3_finalize(stmt);
            *error = tr("An SQL text may hold only one statement.");
            m_errors.append({SQLITE_MISUSE, *error});
            return nullptr;
        }
    }
    *cached = false;
    if (it == m_statements.end()) {
        // When the cache holds 200 statements, every idle one is finalized and removed. Statements
        // still lent out stay, so their borrowers keep valid handles.
        if (m_statements.size() >= 200) {
            for (auto s = m_statements.begin(); s != m_statements.end();) {
                if (s->inUse) {
                    ++s;
                    continue;
                }
                sqlite3_finalize(s->stmt);
                s = m_statements.erase(s);
            }
        }
        m_statements.insert(sql, {stmt, true});
        *cached = true;
    }
    return stmt;
}

void Database::giveBack(sqlite3_stmt *stmt, const QString *cachedSql)
{
    // Reset and cleared bindings let the next borrower start clean. Texts bound without a copy are
    // then no longer referenced.
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    if (!cachedSql) {
        sqlite3_finalize(stmt);
        return;
    }
    auto it = m_statements.find(*cachedSql);
    if (it != m_statements.end()) it->inUse = false;
}

// Results are cached by table and column name. The database name is not part of the key, and a
// failed lookup caches all three flags as false.
Database::ColumnInfo Database::columnInfo(const char *database, const char *table,
                                          const char *column)
{
    const QString key = QString::fromUtf8(table) + u'\n' + QString::fromUtf8(column);
    auto it = m_columns.constFind(key);
    if (it != m_columns.constEnd()) return *it;
    ColumnInfo info;
    int notNull = 0, primaryKey = 0, autoinc = 0;
    if (sqlite3_table_column_metadata(m_db, database, table, column, nullptr, nullptr, &notNull,
                                      &primaryKey, &autoinc) == SQLITE_OK) {
        info.notNull = notNull != 0;
        info.primaryKey = primaryKey != 0;
        info.autoIncrement = autoinc != 0;
    }
    m_columns.insert(key, info);
    return info;
}

void Database::loadViewRegistry()
{
    // The flag is set before the query, so a file without VelmoraViewColumns is queried only once
    // per connection.
    if (m_viewRegistryLoaded) return;
    m_viewRegistryLoaded = true;
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(m_db, "SELECT ViewName, ColumnName, TypeName FROM VelmoraViewColumns",
                           -1, &stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt); // no registry in this file
        return;
    }
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        auto text = [&](int c) {
            // Names and types are lower-cased, so later lookups by view and column ignore case.
            return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, c)))
                .toLower();
        };
        m_viewTypes.add(text(0), text(1), text(2));
    }
    sqlite3_finalize(stmt);
}

int Database::registeredColumnType(const QString &view, const QString &column)
{
    loadViewRegistry();
    return m_viewTypes.type(view, column);
}

// ---- record sets -------------------------------------------------------------------------

Status Database::openRecordset(Recordset &rs, const QString &sql)
{
    // The record set is closed first, so it stays closed on every failure below.
    rs.close();
    m_errors.clear();
    if (m_failedLevels > 0) return failWith(m_failedError);
    // The translated text is what runs and is cached. The caller's original text is kept for
    // messages and for guessing view column types.
    const QString text = translateJetSql(sql);
    Borrowed borrowed(this, text);
    sqlite3_stmt *stmt = borrowed.get();
    if (!stmt) return Status::failure(borrowed.error());
    return readRows(stmt, sql, rs);
}

Status Database::readRows(sqlite3_stmt *stmt, const QString &sql, Recordset &rs)
{
    const int nf = sqlite3_column_count(stmt);
    // A statement with no result columns, such as an UPDATE, is refused before it is stepped, so
    // it changes nothing.
    if (nf == 0) return failWith(tr("The statement returns no rows: %1").arg(sql));

    QVector<Field> fields(nf);
    QStringList words; // the names in the text, to find the views of computed columns
    for (int c = 0; c < nf; ++c) {
        Field &f = fields[c];
        f.name = QString::fromUtf8(sqlite3_column_name(stmt, c));
        const char *table = sqlite3_column_table_name(stmt, c);
        const char *origin = sqlite3_column_origin_name(stmt, c);
        f.type = adoTypeOfDeclared(QString::fromUtf8(sqlite3_column_decltype(stmt, c)));
        // Only columns read straight from a table have an origin. Key, autoincrement and
        // nullability come from that table column, and a primary key is never nullable.
        if (table && origin) {
            f.baseTable = QString::fromUtf8(table);
            f.baseColumn = QString::fromUtf8(origin);
            const ColumnInfo info =
                columnInfo(sqlite3_column_database_name(stmt, c), table, origin);
            f.key = info.primaryKey;
            f.autoIncrement = info.autoIncrement;
            f.nullable = !info.notNull && !info.primaryKey;
        }
        // A column whose type stays unknown is guessed from the view registry using the query
        // text. `words` keeps the names found in the text between columns.
        if (f.type == 0) {
            loadViewRegistry();
            f.type = m_viewTypes.guess(sql, f.name, &words);
        }
    }

    CellStore cells(nf);
    QElapsedTimer timer;
    timer.start();
    int rows = 0;
    for (;;) {
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW) {
            for (int c = 0; c < nf; ++c) {
                switch (sqlite3_column_type(stmt, c)) {
                case SQLITE_INTEGER:
                    cells.appendInteger(sqlite3_column_int64(stmt, c));
                    break;
                case SQLITE_FLOAT:
                    cells.appendReal(sqlite3_column_double(stmt, c));
                    break;
                case SQLITE_TEXT: {
                    const char *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, c));
                    cells.appendText(text, sqlite3_column_bytes(stmt, c));
                    break;
                }
                case SQLITE_BLOB: {
                    const char *data = static_cast<const char *>(sqlite3_column_blob(stmt, c));
                    cells.appendBlob(data, sqlite3_column_bytes(stmt, c));
                    break;
                }
                default:
                    cells.appendNull();
                    break;
                }
            }
            ++rows;
            continue;
        }
        if (rc == SQLITE_DONE) break;
        // A busy result is retried only before any row has been stored and outside a transaction.
        // Resetting after rows were read would append them again. Any other error, or the timeout,
        // fails.
        if ((rc & 0xff) == SQLITE_BUSY && rows == 0 && m_level == 0 &&
            timer.elapsed() < m_busyTimeoutMs) {
            sqlite3_reset(stmt);
            sleepBeforeRetry();
            continue;
        }
        return fail(rc);
    }

    // Columns still untyped take the type of their first non-null cell. With NULL, 3, 'x' the
    // column becomes Integer, and an all-null column stays VarWChar.
    for (int c = 0; c < nf; ++c) {
        if (fields[c].type != 0) continue;
        fields[c].type = AdoType::VarWChar;
        for (int r = 0; r < rows; ++r) {
            const CellStore::Kind kind = cells.kind(r, c);
            if (kind == CellStore::Null) continue;
            fields[c].type = kind == CellStore::Integer ? AdoType::Integer
                             : kind == CellStore::Real  ? AdoType::Double
                             : kind == CellStore::Blob  ? AdoType::LongVarBinary
                                                        : AdoType::VarWChar;
            break;
        }
    }
    rs.loadCells(std::move(fields), std::move(cells), {RecordsetSource::Local, m_path});
    return {};
}

Status Database::execute(const QString &sql)
{
    m_errors.clear();
    if (m_failedLevels > 0) return failWith(m_failedError);
    // A statement always runs inside a transaction, which becomes a savepoint when an outer one is
    // open.
    Transaction tx = transaction();
    if (!tx.ok()) return Status::failure(tx.error());
    {
        // The inner block returns the statement to the cache, reset, before the commit runs.
        Borrowed borrowed(this, translateJetSql(sql));
        sqlite3_stmt *stmt = borrowed.get();
        if (!stmt) return Status::failure(borrowed.error());
        int rc;
        // Rows that the statement returns are stepped through and discarded.
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        }
        if (rc != SQLITE_DONE) return fail(rc);
    }
    return tx.commit();
}

namespace {

// Installs an authorizer on a connection for as long as it lives.
class AuthorizerScope
{
public:
    AuthorizerScope(sqlite3 *db, const Database::Authorizer &authorize)
        : m_db(db)
        , m_authorize(authorize)
    {
        // The scope object itself is the callback's user data, so it must stay in place while
        // installed; copying is deleted for that reason.
        sqlite3_set_authorizer(m_db, &AuthorizerScope::call, this);
    }
    ~AuthorizerScope() { sqlite3_set_authorizer(m_db, nullptr, nullptr); }
    AuthorizerScope(const AuthorizerScope &) = delete;
    AuthorizerScope &operator=(const AuthorizerScope &) = delete;

private:
    // The database name argument is dropped. The authorizer gets the action, its two arguments and
    // the innermost trigger or view name.
    static int call(void *self, int action, const char *a, const char *b, const char *,
                    const char *inner)
    {
        return static_cast<AuthorizerScope *>(self)->m_authorize(action, a, b, inner);
    }
    sqlite3 *m_db;
    // A reference only: the Authorizer passed in must outlive the scope, as the caller's argument
    // of the guarded methods does.
    const Database::Authorizer &m_authorize;
};

struct FinalizeStatement
{
    // Finalizes on every return path; finalizing a null statement does nothing.
    sqlite3_stmt *stmt = nullptr;
    ~FinalizeStatement() { sqlite3_finalize(stmt); }
};

} // namespace

// The statement is prepared fresh rather than borrowed from the cache, so the installed authorizer
// sees it while it compiles. A refusal by the authorizer shows as SQLITE_AUTH and gets the "not
// allowed" message.
sqlite3_stmt *Database::prepareGuarded(const QString &sql, QString *error)
{
    const QByteArray utf8 = translateJetSql(sql).toUtf8();
    sqlite3_stmt *stmt = nullptr;
    const char *tail = nullptr;
    const int rc = sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), &stmt, &tail);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        *error = (rc & 0xff) == SQLITE_AUTH
                     ? tr("The statement does something that is not allowed here: %1").arg(sql)
                     : QString::fromUtf8(sqlite3_errmsg(m_db));
        (void)failWith(*error, rc);
        return nullptr;
    }
    if (!stmt) {
        *error = tr("The SQL text is empty.");
        (void)failWith(*error, SQLITE_MISUSE);
        return nullptr;
    }
    if (tail && *tail) {
        sqlite3_stmt *next = nullptr;
        const int nextRc = sqlite3_prepare_v2(m_db, tail, -1, &next, nullptr);
        // Stricter than borrow: a tail that fails to prepare is refused as well as one that holds
        // a second statement.
        if (next || nextRc != SQLITE_OK) {
            sqlite3_finalize(next);
            sqlite3_finalize(stmt);
            *error = tr("An SQL text may hold only one statement.");
            (void)failWith(*error, SQLITE_MISUSE);
            return nullptr;
        }
    }
    return stmt;
}

Status Database::openGuardedRecordset(Recordset &rs, const QString &sql,
                                      const Authorizer &authorize)
{
    rs.close();
    m_errors.clear();
    if (m_failedLevels > 0) return failWith(m_failedError);
    // The authorizer stays for the whole read: SQLite may prepare the statement again while it
    // steps (after another program changed the schema).
    AuthorizerScope scope(m_db, authorize);
    QString error;
    FinalizeStatement prepared{prepareGuarded(sql, &error)};
    if (!prepared.stmt) return Status::failure(error);
    // A statement that could write is refused even when the authorizer let it pass.
    if (!sqlite3_stmt_readonly(prepared.stmt))
        return failWith(tr("Only a query that reads may be sent here: %1").arg(sql), SQLITE_AUTH);
    return readRows(prepared.stmt, sql, rs);
}

Status Database::executeGuarded(const QString &sql, const Authorizer &authorize,
                                const std::function<Status()> &allowed)
{
    m_errors.clear();
    if (m_failedLevels > 0) return failWith(m_failedError);
    Transaction tx = transaction();
    if (!tx.ok()) return Status::failure(tx.error());
    {
        AuthorizerScope scope(m_db, authorize);
        QString error;
        FinalizeStatement prepared{prepareGuarded(sql, &error)};
        if (!prepared.stmt) return Status::failure(error);
        // `allowed` runs after the statement is prepared under the authorizer and before it is
        // stepped. A refusal there is logged as SQLITE_AUTH.
        if (Status st = allowed(); !st) return failWith(st.error(), SQLITE_AUTH);
        int rc;
        while ((rc = sqlite3_step(prepared.stmt)) == SQLITE_ROW) {
        }
        if (rc != SQLITE_DONE) return fail(rc);
    }
    return tx.commit();
}

// Runs any number of statements with sqlite3_exec. It opens no transaction, does not clear
// m_errors and does not check the failed-transaction state.
Status Database::executeScript(const QString &sql)
{
    char *message = nullptr;
    const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &message);
    const QString text = QString::fromUtf8(message ? message : "");
    sqlite3_free(message);
    if (rc == SQLITE_OK) return {};
    return failWith(text.isEmpty() ? describe(rc) : text, rc);
}

// The file's side of a batch save: `?n` parameters, the comparison with BINARY collation, the
// statement of the previous row kept borrowed while the next rows use the same text.
class Database::SaveEngine final : public BatchSaveEngine
{
public:
    explicit SaveEngine(Database *db)
        : BatchSaveEngine(u'?')
        , m_db(db)
    {}

    QString quoteName(const QString &name) const override { return velmora::quoteName(name); }
    // IS treats two NULLs as equal, and BINARY compares texts exactly. Column Name with n 3 gives
    // Name IS ?3 COLLATE BINARY.
    QString unchangedTerm(const QString &column, const Field &, int n) const override
    {
        return column + QStringLiteral(" IS ?") + QString::number(n) +
               QStringLiteral(" COLLATE BINARY");
    }
    // A field counts as a key when the record set says so or when its base table column is a
    // primary key.
    bool isKeyField(const Field &field) override
    {
        const QByteArray table = field.baseTable.toUtf8(), column = field.baseColumn.toUtf8();
        return field.key ||
               m_db->columnInfo(nullptr, table.constData(), column.constData()).primaryKey;
    }
    Status usable() override
    {
        return m_db->m_failedLevels > 0 ? m_db->failWith(m_db->m_failedError) : Status();
    }
    Transaction begin() override { return m_db->transaction(); }
    Status run(const QString &sql, const QVector<QVariant> &values, int *changes) override
    {
        // The borrowed statement is kept while consecutive rows use the same SQL. A different text
        // returns it and borrows the new one.
        if (!m_held || m_heldSql != sql) {
            m_held.reset();
            m_held = std::make_unique<Borrowed>(m_db, sql);
            m_heldSql = sql;
        }
        sqlite3_stmt *stmt = m_held->get();
        if (!stmt) return Status::failure(m_held->error());
        // The previous row's step left the statement finished; it must be reset before it can be
        // bound and stepped again.
        sqlite3_reset(stmt);
        if (m_texts.size() < values.size()) m_texts.resize(values.size());
        for (int i = 0; i < values.size(); ++i) {
            const QVariant &v = values[i];
            int rc;
            // Non-null strings are bound as static text from m_texts to avoid a copy. Everything
            // else goes through bindValue, which copies.
            if (v.typeId() == QMetaType::QString && !isNull(v)) {
                // Kept until the next row binds again, so SQLite need not copy the text.
                m_texts[i] = v.toString().toUtf8();
                rc = sqlite3_bind_text64(stmt, i + 1, m_texts[i].constData(),
                                         sqlite3_uint64(m_texts[i].size()), SQLITE_STATIC,
                                         SQLITE_UTF8);
            } else {
                rc = bindValue(stmt, i + 1, v);
            }
            if (rc != SQLITE_OK) return m_db->fail(rc);
        }
        const int rc = sqlite3_step(stmt);
        // A statement that returns rows counts as a failure here. `changes` is the number of rows
        // that this one statement touched.
        if (rc != SQLITE_DONE) return m_db->fail(rc);
        *changes = sqlite3_changes(m_db->m_db);
        return {};
    }
    Status insert(const BatchInsert &insert, QVariant *newKey) override
    {
        int changes = 0;
        if (Status st = run(insert.sql, insert.values, &changes); !st) return st;
        // The new key is the rowid of the last insert on this connection, read only when the
        // insert asks for it.
        if (insert.wantsKey) *newKey = qlonglong(sqlite3_last_insert_rowid(m_db->m_db));
        return {};
    }
    // Releasing the held statement returns it to the cache at the end of a save.
    void finish() override { m_held.reset(); }
    Status fail(const QString &message, bool conflict) override
    {
        // Conflicts are logged with the SQLITE_ABORT number and other failures with 1.
        return m_db->failWith(message, conflict ? SQLITE_ABORT : 1);
    }

private:
    Database *m_db;
    QVector<QByteArray> m_texts; // the texts bound to the held statement; outlive it
    std::unique_ptr<Borrowed> m_held;
    QString m_heldSql;
};

Status Database::saveRecordset(Recordset &rs)
{
    // The engine lives only for this save. saveBatch drives it and the record set's pending
    // changes.
    SaveEngine engine(this);
    return saveBatch(rs, engine);
}

} // namespace velmora
