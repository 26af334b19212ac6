#pragma once

#include "core/result.h"

#include <QString>

namespace velmora {

class Progress;

// Whole-database copies through SQLite's online backup API, which copies pages under SQLite's
// own locks: a copy never sees half of another program's transaction.

// Writes a consistent snapshot of the database at `sourcePath` into the new file `destPath`:
// what was committed when the copy began, while other copies go on writing.
Status snapshotDatabase(const QString &sourcePath, const QString &destPath, Progress &progress);

// Checks that the file is a whole Velmora database that this program can open: SQLite's
// integrity check, the application id and a schema version it knows.
Status checkVelmoraDatabase(const QString &path, Progress &progress);

// Puts the database `sourcePath` in the place of `targetPath`. An existing database is
// overwritten through the backup API in one transaction: copies that have it open see the old
// content or the new one, never a mix, and an interrupted copy leaves the old. A new target is
// written beside it under a temporary name and renamed into place.
Status installDatabase(const QString &sourcePath, const QString &targetPath, Progress &progress);

} // namespace velmora
