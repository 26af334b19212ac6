#pragma once

#include "core/result.h"

#include <QString>
#include <QVector>

struct sqlite3;

namespace velmora {

class PgConnection;

// One step from a schema version to the next, as the upgrade lists it before it runs.
struct SchemaUpgradeStep
{
    int fromVersion = 0;
    int toVersion = 0;
    QString summary;
};

// The steps that bring a database of `fromVersion` to kSchemaVersion (none for the current one).
QVector<SchemaUpgradeStep> schemaUpgradeSteps(int fromVersion);
// The step's statements in the file's dialect (sql/upgrade/v<toVersion>.sql).
QString schemaUpgradeScript(int toVersion);

// The names of the views and triggers of the current schema.
QStringList schemaViewNames();
QStringList schemaTriggerNames();

// Brings an open database file from `fromVersion` to kSchemaVersion inside the write transaction
// the caller holds: the steps in order, then every view and trigger (and the registry of view
// column types) written anew from the current schema, then the stamp. Each step keeps what a
// database holds already, so a file that has some of a step's objects gets the rest.
Status upgradeSchema(sqlite3 *db, int fromVersion);

// A step's statements as PostgreSQL runs them.
QString postgresUpgradeStepSql(int toVersion);

// What an upgrade of a PostgreSQL database did.
struct PostgresUpgrade
{
    int fromVersion = 0;
    bool upgraded = false; // false: it was up to date
};

// Brings a PostgreSQL database to kSchemaVersion in one transaction, under an advisory lock so
// that two upgrades take turns: the same steps as on a file (the PostgreSQL form), the program's
// functions, the date domain and the spelling comments of every table and column, every view and
// trigger written anew with the grants their predecessors had (the web server's roles). A
// failure rolls everything back.
Result<PostgresUpgrade> upgradePostgresDatabase(const QString &conninfo);

} // namespace velmora
