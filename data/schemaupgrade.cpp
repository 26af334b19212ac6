/*
 * Upgrades existing databases to kSchemaVersion on both engines. For a file, upgradeSchema runs
 * the numbered step scripts of kUpgradeScripts in order, all inside the caller's transaction. It
 * then drops each trigger and view that the current scripts create, drops the view column
 * registry, rewrites all of them from the current scripts and sets the user version. For
 * PostgreSQL, upgradePostgresDatabase opens its own connection, transaction and advisory lock, and
 * reads the stamp. It saves the grants on views and on the registry, runs the single script that
 * postgresUpgradeSql assembles, then gives the grants again and commits. The names of views and
 * triggers come from scanning the CREATE statements of the current scripts.
 */
#include "data/schemaupgrade.h"

#include "core/pgconnection.h"
#include "core/pgdatabase.h"
#include "core/pgdialect.h"
#include "core/schemascripts.h"
#include "core/schemaversion.h"
#include "data/pgschema.h"
#include "data/schema.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <sqlite3.h>

namespace velmora {
namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("velmora::SchemaUpgrade", text);
}

Status exec(sqlite3 *db, const QString &sql)
{
    char *message = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &message) == SQLITE_OK)
        return {};
    const QString text =
        message ? QString::fromUtf8(message) : QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_free(message);
    return Status::failure(text);
}

// Collects the word that follows "CREATE <kind> " in each match, in script order. The scripts must
// therefore name the object directly after the keyword; a clause placed between them would be
// captured in place of the name.
QStringList createdNames(const QString &script, const QString &kind)
{
    const QRegularExpression re(QStringLiteral(R"(\bCREATE %1 (\w+))").arg(kind));
    QStringList names;
    auto it = re.globalMatch(script);
    while (it.hasNext())
        names << it.next().captured(1);
    return names;
}

// Summaries are keyed by the target version. A version without a case gets an empty summary.
QString stepSummary(int toVersion)
{
    switch (toVersion) {
    case 2:
        return tr("indexes for the e-mail addresses of persons and companies, birthdays and reply "
                  "dates; the time sheet's person view sums the jobs before it joins the names");
    case 3:
        return tr("users can be switched off; the web server keeps its sessions (hashes of their "
                  "tokens) in the database; the PostgreSQL functions name their schema");
    default:
        return {};
    }
}

} // namespace

// Versions below 1 start at 1, and a database at or above kSchemaVersion gets no steps. For
// example, with kSchemaVersion at 3, fromVersion 1 gives the steps 1→2 and 2→3, and fromVersion 0
// gives the same two.
QVector<SchemaUpgradeStep> schemaUpgradeSteps(int fromVersion)
{
    QVector<SchemaUpgradeStep> steps;
    for (int v = qMax(fromVersion, 1); v < kSchemaVersion; ++v)
        steps.append({v, v + 1, stepSummary(v + 1)});
    return steps;
}

QString schemaUpgradeScript(int toVersion)
{
    // Steps are stored under the name v<toVersion>, such as "v2".
    const QString name = QStringLiteral("v%1").arg(toVersion);
    for (int i = 0; i < kUpgradeScriptCount; ++i)
        if (name == QLatin1String(kUpgradeScripts[i].name))
            return QString::fromUtf8(kUpgradeScripts[i].sql);
    return {};
}

QStringList schemaViewNames()
{
    return createdNames(schemaScript(QStringLiteral("views")), QStringLiteral("VIEW"));
}

QStringList schemaTriggerNames()
{
    return createdNames(schemaScript(QStringLiteral("triggers")), QStringLiteral("TRIGGER"));
}

Status upgradeSchema(sqlite3 *db, int fromVersion)
{
    for (const SchemaUpgradeStep &step : schemaUpgradeSteps(fromVersion)) {
        const QString sql = schemaUpgradeScript(step.toVersion);
        // Only debug builds check this condition.
        Q_ASSERT_X(!sql.isEmpty(), "upgradeSchema", "every version has its step");
        if (const Status st = exec(db, sql); !st)
            return Status::failure(tr("The upgrade from version %1 to %2 failed: %3")
                                       .arg(step.fromVersion)
                                       .arg(step.toVersion)
                                       .arg(st.error()));
    }
    // Views and triggers hold no rows: writing them all anew brings each to the current text,
    // whatever earlier version (or hand) wrote it.
    QString rewrite;
    // Every trigger and view named by the current scripts is dropped, whether or not it exists. IF
    // EXISTS keeps a file that lacks some of them from failing.
    for (const QString &name : schemaTriggerNames())
        rewrite += QStringLiteral("DROP TRIGGER IF EXISTS %1;\n").arg(name);
    for (const QString &name : schemaViewNames())
        rewrite += QStringLiteral("DROP VIEW IF EXISTS %1;\n").arg(name);
    // The registry of view column types is a table, and it is rebuilt whole from the viewcolumns
    // script.
    rewrite += QStringLiteral("DROP TABLE IF EXISTS VelmoraViewColumns;\n");
    for (const char *script : {"views", "viewcolumns", "triggers"})
        rewrite += schemaScript(QString::fromLatin1(script)) + u'\n';
    // sqlite3_exec stops at the first error, so the version is set only when every statement
    // before it has succeeded.
    rewrite += QStringLiteral("PRAGMA user_version = %1;").arg(kSchemaVersion);
    if (const Status st = exec(db, rewrite); !st)
        return Status::failure(
            tr("The views and triggers of version %1 could not be written: %2")
                .arg(kSchemaVersion)
                .arg(st.error()));
    return {};
}

// ---- PostgreSQL --------------------------------------------------------------------------

namespace {

// "velmora" + 1 in ASCII: upgrades of one database take turns.
constexpr qint64 kUpgradeLock = 0x76656c6d6f7262;

// The program's functions, operators and aggregate, kept as they are where they exist.
QString refreshedFunctionsSql()
{
    // Turns the creation script into one that can run over objects that already exist. Functions
    // and aggregates are replaced. PostgreSQL has no CREATE OR REPLACE OPERATOR, so each operator
    // is wrapped in a DO block that ignores duplicate_function.
    QString sql = postgresFunctionsSql();
    sql.replace(QStringLiteral("CREATE FUNCTION"), QStringLiteral("CREATE OR REPLACE FUNCTION"));
    sql.replace(QStringLiteral("CREATE AGGREGATE"), QStringLiteral("CREATE OR REPLACE AGGREGATE"));
    // [^;]+ stops at the first semicolon, so an operator definition must not contain one.
    static const QRegularExpression op(QStringLiteral(R"(CREATE OPERATOR ([^;]+);)"));
    sql.replace(op, QStringLiteral("DO $$ BEGIN CREATE OPERATOR \\1; EXCEPTION WHEN "
                                   "duplicate_function THEN NULL; END $$;"));
    return sql;
}

// The date columns of every table, which the first releases typed double precision.
QVector<QPair<QString, QString>> dateColumns()
{
    // Takes each CREATE TABLE body from the file-dialect scripts, up to a line that starts with
    // ");". Within that body it takes each line whose second word is DATE. The non-greedy match
    // keeps the body of one table from running into the next.
    static const QRegularExpression table(QStringLiteral(R"(CREATE TABLE (\w+) \((.*?)\n\);)"),
                                          QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression column(QStringLiteral(R"(^\s*(\w+)\s+DATE\b)"),
                                           QRegularExpression::MultilineOption);
    QVector<QPair<QString, QString>> out;
    for (const QString &script : schemaScriptNames()) {
        auto t = table.globalMatch(schemaScript(script));
        while (t.hasNext()) {
            const QRegularExpressionMatch m = t.next();
            auto c = column.globalMatch(m.captured(2));
            while (c.hasNext())
                out.append({m.captured(1), c.next().captured(1)});
        }
    }
    return out;
}

// Keeps only the COMMENT ON lines of the translated tables and classification scripts. The
// comments can then be set again without creating those tables anew.
QString spellingCommentsSql()
{
    QString out;
    for (const char *script : {"tables", "classification"})
        for (const QString &line : postgresSchemaScript(QString::fromLatin1(script)).split(u'\n'))
            if (line.startsWith(QLatin1String("COMMENT ON "))) out += line + u'\n';
    return out;
}

// Assembles the upgrade as one script, in dependency order. First come the functions and the
// domain. Views are dropped before column types change, and then the date columns are converted
// and the steps run. Comments and fill functions follow, so they also cover the columns the steps
// added. Trigger functions are dropped next, then views, the registry and triggers are created
// anew, and the stamp comes last.
QString postgresUpgradeSql(int fromVersion)
{
    QString sql = refreshedFunctionsSql();
    // CREATE DOMAIN has no IF NOT EXISTS, so an existing jetdate is kept by catching
    // duplicate_object.
    sql += QStringLiteral("\nDO $$ BEGIN CREATE DOMAIN jetdate AS double precision; EXCEPTION "
                          "WHEN duplicate_object THEN NULL; END $$;\n");
    // Views hold no rows; they go first, since a column they read cannot change its type. One
    // statement without CASCADE: a view of someone else's that reads them stops the upgrade.
    sql += QStringLiteral("DROP VIEW IF EXISTS %1;\n").arg(schemaViewNames().join(u", "));
    // A column is altered only when its domain is not yet jetdate, so a database that was already
    // converted runs no ALTER. IS DISTINCT FROM also catches a plain column, whose domain_name is
    // null. A column missing from the table gives no row and a null condition, so nothing is
    // altered. Names are lowered because information_schema holds the folded form of unquoted
    // identifiers.
    for (const auto &[table, column] : dateColumns())
        sql += QStringLiteral("DO $$ BEGIN IF (SELECT domain_name IS DISTINCT FROM 'jetdate' FROM "
                              "information_schema.columns WHERE table_schema = 'public' AND "
                              "table_name = '%1' AND column_name = '%2') THEN ALTER TABLE %1 "
                              "ALTER COLUMN %2 TYPE jetdate; END IF; END $$;\n")
                   .arg(table.toLower(), column.toLower());
    for (const SchemaUpgradeStep &step : schemaUpgradeSteps(fromVersion))
        sql += postgresUpgradeStepSql(step.toVersion) + u'\n';
    // After the steps: a column a step adds gets its comment and its table's fill trigger.
    sql += spellingCommentsSql();
    sql += postgresFillFunctionsSql();
    sql += QStringLiteral("DROP TABLE IF EXISTS VelmoraViewColumns;\n");
    // Dropping a trigger function with CASCADE also drops the triggers that call it. This relies
    // on each function bearing its trigger's name; the triggers script then creates both anew.
    for (const QString &name : schemaTriggerNames())
        sql += QStringLiteral("DROP FUNCTION IF EXISTS %1() CASCADE;\n").arg(name);
    for (const char *script : {"views", "viewcolumns", "triggers"})
        sql += postgresSchemaScript(QString::fromLatin1(script)) + u'\n';
    // The stamp comes last, so the version changes only with the rest of the script.
    return sql + postgresStampSql(kSchemaVersion);
}

} // namespace

QString postgresUpgradeStepSql(int toVersion)
{
    // The steps are written in the file's dialect; tables and columns are translated as the
    // schema is, the rest (indexes, lookup rows) reads the same on PostgreSQL.
    return postgresStepScript(schemaUpgradeScript(toVersion));
}

Result<PostgresUpgrade> upgradePostgresDatabase(const QString &conninfo)
{
    using Outcome = Result<PostgresUpgrade>;
    // The connection belongs to this call alone, and it opens its own transaction below.
    auto opened = PgConnection::open(conninfo);
    if (!opened) return Outcome::failure(opened.error());
    PgConnection &db = **opened;
    auto notUpgraded = [](const QString &why) {
        return Outcome::failure(
            tr("The PostgreSQL database was not upgraded and is as it was: %1").arg(why));
    };
    // The encoding, the BEGIN and the lock go in one exec. pg_advisory_xact_lock waits for any
    // other holder and is released at COMMIT or ROLLBACK, so a second upgrade waits until the
    // first has finished.
    if (Status st = db.exec(QStringLiteral("SET client_encoding TO 'UTF8'; BEGIN; SELECT "
                                           "pg_advisory_xact_lock(%1)")
                                .arg(kUpgradeLock));
        !st)
        return notUpgraded(st.error());
    // The result of the rollback is ignored, because the first error is the one reported.
    auto rollback = [&] { static_cast<void>(db.exec(QStringLiteral("ROLLBACK"))); };
    const Result<int> version = readPostgresSchemaVersion(db, tr("The PostgreSQL database"));
    if (!version) {
        rollback();
        return Outcome::failure(version.error());
    }
    PostgresUpgrade done;
    done.fromVersion = *version;
    // When there is nothing to do, the rollback releases the lock, and upgraded stays false with
    // fromVersion set.
    if (*version >= kSchemaVersion) {
        rollback();
        return done;
    }
    // The grants on the views and the view column registry (the web server's roles) come back
    // on the objects written anew; the upgrading login owns them, so it may give them.
    const Result<PgRows> grants = db.query(QStringLiteral(
        "SELECT c.relname, CASE WHEN a.grantee = 0 THEN 'PUBLIC' ELSE "
        "quote_ident(a.grantee::regrole::text) END, a.privilege_type FROM pg_class c, "
        "aclexplode(c.relacl) a WHERE c.relnamespace = 'public'::regnamespace AND "
        "(c.relkind = 'v' OR c.relname = 'velmoraviewcolumns') AND a.grantee <> c.relowner"));
    if (!grants) {
        rollback();
        return notUpgraded(grants.error());
    }
    // A failure in the script, in the regrant or in the COMMIT rolls the whole transaction back.
    Status st = db.exec(postgresUpgradeSql(*version));
    if (st) {
        QString regrant;
        // Each row holds a relation, a grantee and a privilege. The grantee is already PUBLIC or a
        // quoted role, so the text fits GRANT as it stands. The owner's own entries were filtered
        // out in the query.
        for (const QVector<QVariant> &g : grants->rows)
            regrant += QStringLiteral("GRANT %1 ON %2 TO %3;\n")
                           .arg(g.value(2).toString(), g.value(0).toString(), g.value(1).toString());
        if (!regrant.isEmpty()) st = db.exec(regrant);
    }
    if (st) st = db.exec(QStringLiteral("COMMIT"));
    if (!st) {
        rollback();
        return notUpgraded(st.error());
    }
    // upgraded is set only after a successful COMMIT.
    done.upgraded = true;
    return done;
}

} // namespace velmora
