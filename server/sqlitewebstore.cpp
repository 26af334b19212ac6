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

namespace velmora {
namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("velmora-webdb", text);
}

// Reads and the functions a query calls; a password column reads as Null.
int authorizeRead(int action, const char *a, const char *b)
{
    switch (action) {
    case SQLITE_SELECT:
    case SQLITE_FUNCTION:
    case SQLITE_RECURSIVE:
        return SQLITE_OK;
    case SQLITE_READ:
        return a && b && isSecretColumn(QString::fromUtf8(a), QString::fromUtf8(b)) ? SQLITE_IGNORE
                                                                                    : SQLITE_OK;
    default:
        return SQLITE_DENY;
    }
}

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

    Status query(const QString &sql, Recordset &rs) override
    {
        auto db = Database::open(m_path);
        if (!db) return Status::failure(db.error());
        const Database::Authorizer reads = [](int action, const char *a, const char *b,
                                              const char *) { return authorizeRead(action, a, b); };
        if (Status st = (*db)->openGuardedRecordset(rs, sql, reads); !st) return st;
        rs = withSecretsBlanked(rs);
        return {};
    }

protected:
    Status saveRows(Recordset &rs) override { return SaveRecordset(rs); }

public:
    Status execute(const QString &sql) override
    {
        auto db = Database::open(m_path);
        if (!db) return Status::failure(db.error());
        QSet<QString> written;
        bool inserts = false;
        const Database::Authorizer writes = [&](int action, const char *a, const char *b,
                                                const char *inner) -> int {
            if (inner) return SQLITE_OK; // the database's own triggers keep its totals
            switch (action) {
            case SQLITE_UPDATE:
            case SQLITE_DELETE:
                written.insert(QString::fromUtf8(a).toLower());
                return SQLITE_OK;
            case SQLITE_INSERT:
                inserts = true;
                return SQLITE_DENY;
            default:
                return authorizeRead(action, a, b);
            }
        };
        const Session &session = Session::current();
        return (*db)->executeGuarded(sql, writes, [&]() -> Status {
            if (written.isEmpty() || inserts)
                return Status::failure(tr("Only one DELETE or UPDATE statement may be run here."));
            for (const QString &table : std::as_const(written))
                if (Status st = checkTableWriteRights(table, false, session); !st) return st;
            return {};
        });
    }

private:
    QString m_path;
};

} // namespace

Result<std::unique_ptr<WebStore>> openSqliteWebStore(const QString &path)
{
    using R = Result<std::unique_ptr<WebStore>>;
    auto db = Database::open(path);
    if (!db) return R::failure(db.error());
    return R(std::make_unique<SqliteWebStore>((*db)->path()));
}

} // namespace velmora
