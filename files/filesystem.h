#pragma once

#include "core/result.h"
#include "core/tempnames.h"

#include <QString>

namespace velmora {

// Small file-system steps that the Qt file classes do not offer: durable renames and
// identity of files.

// Flushes a file's data to the disk.
Status syncFile(const QString &path);
// Renames `from` over `to` in one step (replacing an existing file) and makes the rename
// durable. Both must be on one file system.
Status replaceFile(const QString &from, const QString &to);
// Whether two paths name one file (the same path after resolving links, or the same inode).
bool sameFile(const QString &a, const QString &b);

} // namespace velmora
