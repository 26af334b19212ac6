/*
 * Compares the triggers, views and indexes found in a SQLite or PostgreSQL database against the
 * names that the compiled-in schema scripts create. Both checks read names from their catalog and
 * sort each into foreign triggers and views or unknown indexes. They then pass the lists to
 * report, which turns any foreign trigger or view into a failure and otherwise adds one warning
 * per unknown index. The set of known names is built once from the scripts and shared by both
 * checks.
 */
#include "core/schemaobjects.h"

#include "core/pgconnection.h"
#include "core/schemascripts.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSet>

#include <sqlite3.h>

namespace velmora {
namespace {

// Translations use the context "velmora::SchemaObjects", so these texts are looked up under that
// name.
QString tr(const char *text)
{
    return QCoreApplication::translate("velmora::SchemaObjects", text);
}

// Every name is stored in lower case in all three sets, so a lookup must lower-case the name it
// checks.
struct SchemaNames
{
    QSet<QString> triggersAndViews; // lower case
    QSet<QString> indexes;
    QSet<QString> tables;
};

// Every version so far defines the same triggers and views (each upgrade writes them all anew);
// one that a later version drops is still allowed in the files of the versions before it here.
const SchemaNames &schemaNames()
{
    // The lambda runs once, on the first call; C++ initialises a function-local static
    // thread-safely, and later calls return the same sets.
    static const SchemaNames names = [] {
        SchemaNames n;
        // Captures the kind and name of each CREATE statement: "CREATE UNIQUE INDEX ix_a ON t(x)"
        // gives kind INDEX and name ix_a, which goes into indexes as "ix_a".
        static const QRegularExpression created(
            QStringLiteral(R"(\bCREATE\s+(?:UNIQUE\s+)?(TRIGGER|VIEW|INDEX|TABLE)\s+(\w+))"));
        for (int i = 0; i < kSchemaScriptCount; ++i) {
            auto it = created.globalMatch(QString::fromUtf8(kSchemaScripts[i].sql));
            while (it.hasNext()) {
                const QRegularExpressionMatch m = it.next();
                // TRIGGER and VIEW share one set because the checks treat them alike; the pattern
                // only matches the four kinds, so the last branch takes exactly those two.
                const QString kind = m.captured(1);
                (kind == u"INDEX"   ? n.indexes
                 : kind == u"TABLE" ? n.tables
                                    : n.triggersAndViews)
                    .insert(m.captured(2).toLower());
            }
        }
        return n;
    }();
    return names;
}

// A foreign trigger or view fails the whole check, and then no index warnings are added. Only when
// there are none does each unknown index become one warning, and only if `warnings` is not null.
Status report(const QString &database, const QStringList &foreign, const QStringList &ownIndexes,
              QStringList *warnings)
{
    if (!foreign.isEmpty())
        return Status::failure(
            tr("%1 holds objects that Velmora does not define, which would run with its data: "
               "%2. It is not used; an administrator can remove them (DROP TRIGGER / DROP VIEW) "
               "if they are not wanted.")
                .arg(database, foreign.join(QStringLiteral(", "))));
    if (warnings)
        for (const QString &index : ownIndexes)
            *warnings << tr("%1 holds an index that Velmora does not define: %2 (kept; it may "
                            "make some reads faster and every save a little slower).")
                             .arg(database, index);
    return {};
}

} // namespace

Status checkSchemaObjects(sqlite3 *db, const QString &database, QStringList *warnings)
{
    sqlite3_stmt *stmt = nullptr;
    // Automatic indexes have no SQL text in sqlite_master, so the IS NOT NULL filter leaves them
    // out. Ordering by name keeps the listed names in a stable order.
    int rc = sqlite3_prepare_v2(db,
                                "SELECT type, name FROM sqlite_master WHERE type IN "
                                "('trigger', 'view', 'index') AND sql IS NOT NULL ORDER BY name",
                                -1, &stmt, nullptr);
    QStringList foreign, ownIndexes;
    const SchemaNames &names = schemaNames();
    // The loop stops at the last row or at a step error; an error is not reported here but
    // returned by sqlite3_finalize below.
    while (rc == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW) {
        const QString type = QString::fromUtf8(
            reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
        const QString name = QString::fromUtf8(
            reinterpret_cast<const char *>(sqlite3_column_text(stmt, 1)));
        // Names beginning with sqlite_, in any case, belong to SQLite and are skipped.
        if (name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive)) continue;
        if (type == u"index") {
            if (!names.indexes.contains(name.toLower())) ownIndexes << name;
        } else if (!names.triggersAndViews.contains(name.toLower())) {
            foreign << (type == u"trigger" ? tr("trigger %1") : tr("view %1")).arg(name);
        }
    }
    // Only a prepared statement is finalised; its result carries the error of a failed step, so
    // both a failed prepare and a failed read end in the message below.
    if (rc == SQLITE_OK) rc = sqlite3_finalize(stmt);
    if (rc != SQLITE_OK)
        return Status::failure(tr("The objects of %1 cannot be read: %2")
                                   .arg(database, QString::fromUtf8(sqlite3_errmsg(db))));
    return report(database, foreign, ownIndexes, warnings);
}

Status checkPostgresSchemaObjects(PgConnection &db, const QString &database,
                                  QStringList *warnings)
{
    // The query itself leaves out internal triggers and indexes that back a constraint, such as
    // primary keys, so only directly created objects are compared.
    const Result<PgRows> rows = db.query(QStringLiteral(
        "SELECT 'view', viewname FROM pg_views WHERE schemaname = 'public' UNION ALL "
        "SELECT 'trigger', t.tgname FROM pg_trigger t JOIN pg_class c ON c.oid = t.tgrelid "
        "WHERE NOT t.tgisinternal AND c.relnamespace = 'public'::regnamespace UNION ALL "
        "SELECT 'index', c.relname FROM pg_index i JOIN pg_class c ON c.oid = i.indexrelid "
        "WHERE c.relnamespace = 'public'::regnamespace AND NOT EXISTS (SELECT 1 FROM "
        "pg_constraint k WHERE k.conindid = i.indexrelid) ORDER BY 2"));
    if (!rows)
        return Status::failure(
            tr("The objects of %1 cannot be read: %2").arg(database, rows.error()));
    const SchemaNames &names = schemaNames();
    QStringList foreign, ownIndexes;
    for (const QVector<QVariant> &r : rows->rows) {
        const QString type = r.value(0).toString();
        const QString name = r.value(1).toString();
        // A trigger named "<table>_nulls" counts as the schema's when <table> is one the scripts
        // create: "orders_nulls" loses its six-character suffix to give "orders", which must be in
        // tables.
        if (type == u"index") {
            if (!names.indexes.contains(name)) ownIndexes << name;
        } else if (!names.triggersAndViews.contains(name) &&
                   !(type == u"trigger" && name.endsWith(QLatin1String("_nulls")) &&
                     names.tables.contains(name.chopped(6)))) {
            foreign << (type == u"trigger" ? tr("trigger %1") : tr("view %1")).arg(name);
        }
    }
    return report(database, foreign, ownIndexes, warnings);
}

} // namespace velmora
