#include "server/webstore.h"

#include "core/dataaccess.h"
#include "core/pgconnection.h"
#include "core/pgdatabase.h"
#include "core/pgdialect.h"
#include "core/recordset.h"
#include "core/session.h"
#include "core/userauth.h"
#include "core/writerights.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QStringList>
#include <QThread>

namespace velmora {
namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("velmora-webdb", text);
}

// What a client's SQL runs as. Neither role may read the password column: both see "users"
// through a view of the schema velmora_web, first on their search path, where it is Null.
// Neither may call set_config, the one way a statement could change its role back.
constexpr const char *kReader = "velmora_web_reader";
constexpr const char *kWriter = "velmora_web_writer";
// The advisory lock of the set-up ("velmora" in ASCII).
constexpr qint64 kSetupLock = 0x76656c6d6f7261;

QString setupSql(const QStringList &userColumns)
{
    QStringList select, readable;
    for (const QString &column : userColumns) {
        const bool secret = isSecretColumn(QStringLiteral("users"), column);
        select << (secret ? QStringLiteral("NULL::citext AS %1").arg(column) : column);
        if (!secret) readable << column;
    }
    return QStringLiteral(R"(
DO $$ BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = '%1') THEN CREATE ROLE %1 NOLOGIN; END IF;
    IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = '%2') THEN CREATE ROLE %2 NOLOGIN; END IF;
    IF NOT pg_has_role(current_user, '%1', 'MEMBER') THEN GRANT %1 TO CURRENT_USER; END IF;
    IF NOT pg_has_role(current_user, '%2', 'MEMBER') THEN GRANT %2 TO CURRENT_USER; END IF;
    IF has_function_privilege('%1', 'pg_catalog.set_config(text, text, boolean)', 'EXECUTE')
    THEN
        REVOKE EXECUTE ON FUNCTION pg_catalog.set_config(text, text, boolean) FROM PUBLIC;
        GRANT EXECUTE ON FUNCTION pg_catalog.set_config(text, text, boolean) TO CURRENT_USER;
    END IF;
END $$;
CREATE SCHEMA IF NOT EXISTS velmora_web;
CREATE OR REPLACE VIEW velmora_web.users AS SELECT %3 FROM public.users;
REVOKE ALL ON SCHEMA velmora_web FROM PUBLIC;
GRANT USAGE ON SCHEMA velmora_web, public TO %1, %2;
REVOKE ALL ON ALL TABLES IN SCHEMA public FROM %1, %2;
GRANT SELECT ON ALL TABLES IN SCHEMA public TO %1, %2;
GRANT UPDATE, DELETE ON ALL TABLES IN SCHEMA public TO %2;
REVOKE ALL ON public.users FROM %1, %2;
GRANT SELECT (%4) ON public.users TO %1, %2;
GRANT SELECT ON velmora_web.users TO %1, %2;
GRANT UPDATE, DELETE ON velmora_web.users TO %2;
REVOKE ALL ON ALL SEQUENCES IN SCHEMA public FROM %1, %2;
DO $$ BEGIN
    IF to_regclass('public.velmorasession') IS NOT NULL THEN
        REVOKE ALL ON public.velmorasession FROM %1, %2;
    END IF;
END $$;
DO $$ DECLARE v regclass; BEGIN
    -- A view reads with its owner's rights unless it reads with the caller's: then no view can
    -- hand the roles a column they may not read.
    FOR v IN SELECT c.oid::regclass FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace
             WHERE n.nspname = 'public' AND c.relkind = 'v' LOOP
        EXECUTE format('ALTER VIEW %s SET (security_invoker = true)', v);
    END LOOP;
END $$;
)")
        .arg(QLatin1String(kReader), QLatin1String(kWriter), select.join(u", "),
             readable.join(u", "));
}

// Makes the rest of the open transaction act as `role`; undone when it ends, however it ends,
// and on a connection that was lost and opened again there is no transaction to act in.
QString actAs(const char *role, int seconds)
{
    return QStringLiteral("SET LOCAL ROLE %1; SET LOCAL search_path = velmora_web, public; "
                          "SET LOCAL statement_timeout = %2")
        .arg(QLatin1String(role))
        .arg(qlonglong(seconds) * 1000);
}

bool overTime(const Status &st)
{
    return !st && st.error().contains(QLatin1String("statement timeout"));
}

// The tables a statement's plan writes, and whether it inserts (MERGE counts as inserting).
void collectWrites(const QJsonObject &node, QSet<QString> &written, bool &inserts)
{
    if (node.value(QLatin1String("Node Type")).toString() == u"ModifyTable") {
        const QString op = node.value(QLatin1String("Operation")).toString();
        if (op == u"Update" || op == u"Delete")
            written.insert(node.value(QLatin1String("Relation Name")).toString().toLower());
        else
            inserts = true;
    }
    for (const QJsonValue &child : node.value(QLatin1String("Plans")).toArray())
        collectWrites(child.toObject(), written, inserts);
}

class PgWebStore final : public WebStore
{
public:
    explicit PgWebStore(QString conninfo)
        : m_conninfo(std::move(conninfo))
    {}

    void bind(Session &session) const override
    {
        session.ConnectString = postgresConnectString(m_conninfo);
        session.WebMode = 0;
    }

    Status query(const QString &sql, Recordset &rs) override
    {
        return withSetUp([&]() -> Status {
            auto db = PgDatabase::open(m_conninfo);
            if (!db) return Status::failure(db.error());
            if (Status st = (*db)->openReadOnlyRecordset(rs, sql, actAs(kReader, querySeconds()));
                !st)
                return overTime(st) ? Status::failure(overTimeMessage()) : st;
            rs = withSecretsBlanked(rs);
            return {};
        });
    }

    Status saveRows(Recordset &rs) override
    {
        // Rows posted by a client were read from this database, through this server.
        auto db = PgDatabase::open(m_conninfo);
        if (!db) return Status::failure(db.error());
        rs.setSource({RecordsetSource::Postgres, (*db)->conninfo()});
        return SaveRecordset(rs);
    }

    Result<QString> keyColumnOf(const QString &table) override
    {
        using R = Result<QString>;
        auto db = PgDatabase::open(m_conninfo);
        if (!db) return R::failure(db.error());
        const Result<PgRows> key = (*db)->connection().queryParams(
            QStringLiteral("SELECT a.attname FROM pg_index i JOIN pg_attribute a ON a.attrelid = "
                           "i.indrelid AND a.attnum = ANY(i.indkey) JOIN pg_class c ON c.oid = "
                           "i.indrelid JOIN pg_namespace n ON n.oid = c.relnamespace WHERE "
                           "i.indisprimary AND n.nspname = 'public' AND c.relname = lower($1)"),
            {table});
        if (!key) return R::failure(key.error());
        if (key->rows.size() != 1)
            return R::failure(tr("There is no table %1 whose records can be saved.").arg(table));
        return key->rows[0].value(0).toString();
    }

    Status execute(const QString &sql, QStringList *tables) override
    {
        return withSetUp([&] { return executeAsWriter(sql, tables); });
    }

    Status prepare()
    {
        auto db = PgDatabase::open(m_conninfo);
        if (!db) return Status::failure(db.error());
        const Result<PgRows> columns = (*db)->connection().query(QStringLiteral(
            "SELECT column_name FROM information_schema.columns WHERE table_schema = 'public' "
            "AND table_name = 'users' ORDER BY ordinal_position"));
        if (!columns) return Status::failure(columns.error());
        QStringList names;
        for (const auto &row : columns->rows)
            names << row.value(0).toString();
        if (names.isEmpty())
            return Status::failure(tr("%1 holds no Velmora database.").arg((*db)->displayName()));
        // Servers starting together on one database take turns (the lock); roles belong to the
        // whole cluster, so servers of other databases may still collide creating them, and
        // the loser tries again once they exist.
        Status st;
        for (int attempt = 0; attempt < 5; ++attempt) {
            if (attempt > 0) QThread::msleep(100 + 100 * attempt);
            st = (*db)->connection().exec(
                QStringLiteral("BEGIN; SELECT pg_advisory_xact_lock(%1); ").arg(kSetupLock) +
                setupSql(names) + QStringLiteral("COMMIT"));
            if (st) break;
            static_cast<void>((*db)->connection().exec(QStringLiteral("ROLLBACK")));
        }
        if (!st) {
            return Status::failure(
                tr("The roles for web clients cannot be set up in %1 (the first start needs a "
                   "superuser, which creates %2 and %3 and takes set_config from PUBLIC): %4")
                    .arg((*db)->displayName(), QLatin1String(kReader), QLatin1String(kWriter),
                         st.error()));
        }
        return {};
    }

private:
    Status executeAsWriter(const QString &sql, QStringList *tables)
    {
        auto db = PgDatabase::open(m_conninfo);
        if (!db) return Status::failure(db.error());
        const Result<QString> translated = translateForPostgres(sql);
        if (!translated) return Status::failure(translated.error());
        Transaction tx = (*db)->transaction();
        if (!tx.ok()) return Status::failure(tx.error());
        PgConnection &pg = (*db)->connection();
        if (Status st = pg.exec(actAs(kWriter, querySeconds())); !st) return st;
        if (Status st = checkedWrite(pg, *translated, tables); !st)
            return overTime(st) ? Status::failure(overTimeMessage()) : st;
        return tx.commit();
    }

    // A migration with --replace creates the database anew under a running server, without the
    // view of users and the roles' grants: a request that fails then sets them up again and is
    // sent once more.
    template <class Request> Status withSetUp(Request &&request)
    {
        Status st = request();
        if (st || !setUpLost()) return st;
        if (Status again = prepare(); !again) return again;
        return request();
    }

    bool setUpLost() const
    {
        auto db = PgDatabase::open(m_conninfo);
        if (!db) return false;
        const Result<PgRows> lost = (*db)->connection().query(
            QStringLiteral("SELECT (to_regclass('velmora_web.users') IS NULL)::int"));
        return lost && !lost->rows.isEmpty() && lost->rows[0].value(0).toString() == u"1";
    }

    // The statement, once its plan shows that it only updates or deletes, in tables the acting
    // user may edit; the plan names them before anything is written. One statement only: the
    // extended protocol takes no more.
    static Status checkedWrite(PgConnection &pg, const QString &sql, QStringList *tables)
    {
        const Result<PgRows> plan =
            pg.queryParams(QStringLiteral("EXPLAIN (VERBOSE, FORMAT JSON) ") + sql, {});
        if (!plan) return Status::failure(plan.error());
        QSet<QString> written;
        bool inserts = false;
        const QJsonArray plans =
            QJsonDocument::fromJson(plan->rows.value(0).value(0).toString().toUtf8()).array();
        for (const QJsonValue &p : plans)
            collectWrites(p.toObject().value(QLatin1String("Plan")).toObject(), written, inserts);
        *tables = written.values();
        if (written.isEmpty() || inserts)
            return Status::failure(tr("Only one DELETE or UPDATE statement may be run here."));
        for (const QString &table : std::as_const(written))
            if (Status st = checkTableWriteRights(table, false, Session::current()); !st) return st;
        const Result<PgRows> done = pg.queryParams(sql, {});
        return done ? Status() : Status::failure(done.error());
    }

    QString m_conninfo;
};

} // namespace

Result<std::unique_ptr<WebStore>> openPgWebStore(const QString &conninfo)
{
    using R = Result<std::unique_ptr<WebStore>>;
    auto store = std::make_unique<PgWebStore>(conninfo);
    if (Status st = store->prepare(); !st) return R::failure(st.error());
    return R(std::move(store));
}

} // namespace velmora
