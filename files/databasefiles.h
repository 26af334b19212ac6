#pragma once

#include "core/result.h"

#include <QString>

namespace velmora {

class Progress;

// The whole-file operations on databases, shared by the File menu and velmora-admin. None of
// them asks anything or touches the settings; the callers do that.

// The message for an archive without a database in its first entry.
QString emptyBackupMessage(); // "Backup file is empty!"

// Writes the template into `target` (a new file, or over an existing database). The template
// must be a sound Velmora database.
Status createDatabaseFromTemplate(const QString &templatePath, const QString &target,
                                  Progress &progress);

// Writes a zip archive at `archive` holding a consistent snapshot of `database` as one entry
// named by the database file's name. The snapshot is taken into a temporary file beside the
// archive. Writing the archive over the database itself is refused.
Status backupDatabase(const QString &database, const QString &archive, Progress &progress);

// The name of the database in the first entry of `archive`: "Backup file is empty!" when the
// archive holds nothing or its first entry is no ".mdb" file; a name with a folder, "..",
// or an absolute path is refused.
Result<QString> backupEntryName(const QString &archive);

// Reads the first entry of `archive` into a private folder under `scratchFolder` (refusing more
// than the free space there), checks that it is a sound Velmora database and writes it into
// `target` (installDatabase). The private folder is removed afterwards.
Status restoreDatabase(const QString &archive, const QString &target, const QString &scratchFolder,
                       Progress &progress);

} // namespace velmora
