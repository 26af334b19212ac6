#pragma once

#include "core/result.h"

#include <QString>
#include <QStringList>

struct sqlite3;

namespace velmora {

// Writes the Velmora schema (tables, indexes, lookup rows, the administrator, views, view column
// types, triggers) into an empty database in one transaction and stamps it with the application
// id and the schema version. A database that already holds anything is refused.
Status createDatabase(sqlite3 *db);

// Creates a new database file with createDatabase. Refuses to overwrite an existing file; the
// file appears under its name only once it is complete.
Status createDatabaseFile(const QString &path);

// The schema scripts in the order createDatabase runs them, by name ("tables", "views", ...).
QStringList schemaScriptNames();
QString schemaScript(const QString &name);

} // namespace velmora
