#pragma once

#include "core/result.h"

#include <QString>
#include <QVector>

namespace velmora {

class Progress;

// One entry of a zip archive as its directory lists it.
struct ArchiveEntry
{
    QString name;
    qint64 size = -1; // uncompressed bytes as stored; -1 when unknown
    bool encrypted = false;
};

// Writes a new zip archive at `archivePath` holding the file `sourcePath` as the one entry
// `entryName` (no folders), deflated at level 6. The archive is written under a temporary name
// beside it, synced and renamed into place: a failure, a cancel or a crash leaves the chosen
// name as it was.
Status writeSingleFileArchive(const QString &archivePath, const QString &sourcePath,
                              const QString &entryName, Progress &progress);

// The entries of an archive in their stored order.
Result<QVector<ArchiveEntry>> listArchive(const QString &archivePath);

// Extracts entry `index` into the new file `outPath`, refusing to write more than `maxBytes`
// (an entry may claim less than it holds). On failure nothing is left at `outPath`.
Status extractEntry(const QString &archivePath, int index, const QString &outPath, qint64 maxBytes,
                    Progress &progress);

// An entry name that stays inside the folder it is extracted to: no folder part, no "..",
// not absolute.
bool isPlainEntryName(const QString &name);

} // namespace velmora
