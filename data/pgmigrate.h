#pragma once

#include "core/result.h"

#include <QString>

#include <functional>

namespace velmora {

// How far a migration is: rows copied of all rows, told every few thousand rows and at the end.
using MigrationProgress = std::function<void(qint64 done, qint64 total)>;

// Copies a Velmora database file into a PostgreSQL database, every row with its key, and moves
// the identity sequences past the copied keys; all in one transaction, so the target holds the
// whole copy or stays as it was. A target that already holds tables is refused unless replace
// is set, when its public schema is dropped and written anew (in the same transaction).
Status migrateToPostgres(const QString &file, const QString &conninfo, bool replace,
                         const MigrationProgress &progress = {});

// Copies a PostgreSQL Velmora database into a new database file. An existing file is refused
// unless replace is set; it is then replaced only by a complete copy, renamed over it. A file
// another program may have open is to be replaced through installDatabase instead, from a copy
// written here under another name (velmora-admin does so): its log would be read with the copy.
Status migrateFromPostgres(const QString &conninfo, const QString &file, bool replace,
                           const MigrationProgress &progress = {});

} // namespace velmora
