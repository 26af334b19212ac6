#pragma once

#include "core/result.h"

#include <QStringList>

struct sqlite3;

namespace velmora {

class PgConnection;

// Checks the objects of an open database file against the schema: a trigger
// or view the version does not define is refused by name (a restored archive can carry a trigger
// of its own that runs on the next save); an index of its own is allowed, and named in
// `warnings` (an administrator may add one for speed); tables and SQLite's own objects
// (sqlite_stat1, automatic indexes) are left alone.
Status checkSchemaObjects(sqlite3 *db, const QString &database, QStringList *warnings);

// The same for the public schema of a PostgreSQL database (the triggers that give a Null its
// default, "<table>_nulls", are the schema's; indexes that back a constraint are PostgreSQL's).
Status checkPostgresSchemaObjects(PgConnection &db, const QString &database,
                                  QStringList *warnings);

} // namespace velmora
