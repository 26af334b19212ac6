#pragma once

#include <QString>

namespace velmora {

// Temporary files are written beside their target and renamed over it when complete. Their
// names carry the writing process's id, so that what a killed run left can be told from what a
// running one is writing, and removed by the next run.

// A name beside `path` that does not exist yet: "<folder>/.<file name>.<tag>-<pid>-<n>".
QString temporaryNameBeside(const QString &path, const QString &tag);

// Removes the temporary files (and folders) beside `path` under `tag` whose process no longer
// runs, with the side files SQLite keeps beside a database. Never touches a name of another
// form, nor one of a running process.
void removeAbandonedBeside(const QString &path, const QString &tag);

// The same for names "<prefix>-<pid>-..." directly inside `folder`.
void removeAbandonedIn(const QString &folder, const QString &prefix);

// Removes the side files SQLite keeps beside a database ("-wal", "-shm", "-journal"): a
// connection closed after a failed write (a full disk) leaves its journal behind.
void removeDatabaseSideFiles(const QString &databasePath);

} // namespace velmora
