/*
 * Serves the remote mode's reads and writes over one SQLite file, opening it anew for each
 * request. A query runs under an authorizer that allows only reading, makes password columns read
 * as Null, and refuses other actions. A progress-handler Deadline ends it once its seconds pass or
 * the server stops. execute uses a wider authorizer that collects the tables a top-level UPDATE or
 * DELETE touches. The check it hands executeGuarded refuses inserts and statements that write
 * nothing, and tests the session's rights on each table written. keyColumnOf and saveRows serve
 * saving posted rows.
 */
#include "server/webstore.h"

#include "core/dataaccess.h"
#include "core/recordset.h"
#include "core/session.h"
#include "core/userauth.h"
#include "core/writerights.h"

#include <QCoreApplication>
#include <QSet>
#include <QStringList>

#include <sqlite3.h>

#include <chrono>

namespace velmora {
namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("velmora-webdb", text);
}

// Reads and the functions a query calls; a password column reads as Null wherever it is read
// (the statement itself, a view, a trigger, a WITH clause).
int authorizeRead(int action, const char *a, const char *b)
{
    switch (action) {
    case SQLITE_SELECT:
    case SQLITE_RECURSIVE:
        return SQLITE_OK;
    case SQLITE_FUNCTION:
        // fts3_tokenizer('simple') answers a pointer into the server's memory.
        return b && qstricmp(b, "fts3_tokenizer") == 0 ? SQLITE_DENY : SQLITE_OK;
    case SQLITE_READ:
        return a && b && isSecretColumn(QString::fromUtf8(a), QString::fromUtf8(b)) ? SQLITE_IGNORE
                                                                                    : SQLITE_OK;
    default:
        return SQLITE_DENY;
    }
}

// A client's statement ends when its time is up or the server stops: SQLite asks between
// steps of its machine, so a statement stops within moments whatever it computes.
class Deadline
{
public:
    // SQLite calls check every 20000 virtual-machine instructions, and a non-zero return
    // interrupts the running statement. A connection has one progress handler, so the destructor
    // removes it. Copying is deleted because SQLite holds `this`.
    Deadline(sqlite3 *db, int seconds)
        : m_db(db)
        , m_until(std::chrono::steady_clock::now() + std::chrono::seconds(seconds))
    {
        sqlite3_progress_handler(m_db, 20000, &Deadline::check, this);
    }
    ~Deadline() { sqlite3_progress_handler(m_db, 0, nullptr, nullptr); }
    Deadline(const Deadline &) = delete;
    Deadline &operator=(const Deadline &) = delete;

    bool passed() const { return m_passed; }

private:
    static int check(void *self)
    {
        auto *d = static_cast<Deadline *>(self);
        // Once set, m_passed stays true, so every later call keeps interrupting, and passed()
        // tells the caller why the statement failed.
        if (WebStore::stopping() || std::chrono::steady_clock::now() > d->m_until)
            d->m_passed = true;
        return d->m_passed ? 1 : 0;
    }
    sqlite3 *m_db;
    std::chrono::steady_clock::time_point m_until;
    bool m_passed = false;
};

class SqliteWebStore final : public WebStore
{
public:
    explicit SqliteWebStore(QString path)
        : m_path(std::move(path))
    {}

    void bind(Session &session) const override
    {
        // The form connectionDatabaseFile reads; the server never writes settings.
        session.ConnectString = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") +
                                m_path + QStringLiteral(";Mode=Share Deny None");
        session.DatabaseKind = QStringLiteral("1");
        session.WebMode = 0;
    }

    // The deadline lives until the function returns. A failure after it has passed is reported as
    // over time instead of with SQLite's own error.
    Status query(const QString &sql, Recordset &rs) override
    {
        auto db = Database::open(m_path);
        if (!db) return Status::failure(db.error());
        const Database::Authorizer reads = [](int action, const char *a, const char *b,
                                              const char *) { return authorizeRead(action, a, b); };
        Deadline deadline((*db)->handle(), querySeconds());
        if (Status st = (*db)->openGuardedRecordset(rs, sql, reads); !st)
            return deadline.passed() ? Status::failure(overTimeMessage()) : st;
        rs = withSecretsBlanked(rs);
        return {};
    }

protected:
    Status saveRows(Recordset &rs) override { return SaveRecordset(rs); }

    Result<QString> keyColumnOf(const QString &table) override
    {
        using R = Result<QString>;
        auto db = Database::open(m_path);
        if (!db) return R::failure(db.error());
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2((*db)->handle(),
                               "select name from pragma_table_info(?1) where pk = 1 and ?1 not "
                               "like 'sqlite\\_%' escape '\\'",
                               -1, &stmt, nullptr) != SQLITE_OK)
            return R::failure(QString::fromUtf8(sqlite3_errmsg((*db)->handle())));
        const QByteArray name = table.toUtf8();
        sqlite3_bind_text(stmt, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        QString key;
        if (sqlite3_step(stmt) == SQLITE_ROW)
            key = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
        sqlite3_finalize(stmt);
        if (key.isEmpty())
            return R::failure(tr("There is no table %1 whose records can be saved.").arg(table));
        return key;
    }

public:
    // inner is non-empty for writes made inside the statement's triggers. These are allowed but
    // neither recorded nor counted as inserts. A top-level INSERT is denied and flagged. For
    // example, "UPDATE orders SET x = 1" records orders and checks the rights on it. "SELECT 1"
    // records nothing and fails with the message below.
    Status execute(const QString &sql, QStringList *tables) override
    {
        auto db = Database::open(m_path);
        if (!db) return Status::failure(db.error());
        QSet<QString> written;
        bool inserts = false;
        const Database::Authorizer writes = [&](int action, const char *a, const char *b,
                                                const char *inner) -> int {
            switch (action) {
            case SQLITE_UPDATE:
            case SQLITE_DELETE:
                // The database's own triggers keep its totals.
                if (!inner) written.insert(QString::fromUtf8(a).toLower());
                return SQLITE_OK;
            case SQLITE_INSERT:
                if (inner) return SQLITE_OK;
                inserts = true;
                return SQLITE_DENY;
            default:
                return authorizeRead(action, a, b);
            }
        };
        const Session &session = Session::current();
        Deadline deadline((*db)->handle(), querySeconds());
        const Status done = (*db)->executeGuarded(sql, writes, [&]() -> Status {
            *tables = written.values();
            if (written.isEmpty() || inserts)
                return Status::failure(tr("Only one DELETE or UPDATE statement may be run here."));
            for (const QString &table : std::as_const(written))
                if (Status st = checkTableWriteRights(table, false, session); !st) return st;
            return {};
        });
        return !done && deadline.passed() ? Status::failure(overTimeMessage()) : done;
    }

private:
    QString m_path;
};

} // namespace

// Opening the file once here makes a wrong path fail at start-up; the store keeps the path as
// Database reports it, and every request opens it again.
Result<std::unique_ptr<WebStore>> openSqliteWebStore(const QString &path)
{
    using R = Result<std::unique_ptr<WebStore>>;
    auto db = Database::open(path);
    if (!db) return R::failure(db.error());
    return R(std::make_unique<SqliteWebStore>((*db)->path()));
}

} // namespace velmora
