/*
 * Runs the three user-level file operations: creating a database from a template, backing up a
 * database into a zip file, and restoring one from such a file. Each operation is a chain of steps
 * from the archive and copy helpers, with a progress.begin before each step. A chain stops at the
 * first failing Status. Temporary files are named beside the target or kept in a scratch folder,
 * and leftovers of killed runs are cleared first.
 */
#include "files/databasefiles.h"

#include "core/tempnames.h"
#include "files/archive.h"
#include "files/databasecopy.h"
#include "files/filesystem.h"
#include "files/progress.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QTemporaryDir>

namespace velmora {
namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("DatabaseFiles", text);
}

// Room SQLite needs beside a restored copy for its own files while it is checked.
constexpr qint64 kScratchReserve = 1 << 20;

} // namespace

// This text is not passed through tr. backupEntryName also returns it when the first entry lacks
// ".mdb".
QString emptyBackupMessage()
{
    return QStringLiteral("Backup file is empty!");
}

Status createDatabaseFromTemplate(const QString &templatePath, const QString &target,
                                  Progress &progress)
{
    // Installing a file over itself would copy its pages onto themselves, so the same file is
    // refused.
    if (sameFile(templatePath, target))
        return Status::failure(tr("The template \"%1\" cannot become a database of its own; "
                                  "choose another file name.")
                                   .arg(templatePath));
    progress.begin(tr("Checking the template ..."));
    // The template is checked before the target is touched, so a file that fails the check never
    // becomes a database.
    if (Status st = checkVelmoraDatabase(templatePath, progress); !st) return st;
    progress.begin(tr("Writing the new database ..."));
    return installDatabase(templatePath, target, progress);
}

Status backupDatabase(const QString &database, const QString &archive, Progress &progress)
{
    // The archive may not be the database or any of its SQLite side files, because replacing it
    // would destroy what is being copied.
    for (const char *side : {"", "-wal", "-shm", "-journal"}) {
        if (sameFile(database + QLatin1String(side), archive))
            return Status::failure(tr("The backup cannot be written over the database file "
                                      "\"%1\" itself; choose another file name.")
                                       .arg(database));
    }
    if (!QFileInfo(database).isFile())
        return Status::failure(tr("The database file \"%1\" does not exist.").arg(database));
    // What a killed backup to the same file left: a copy of the database and a part archive.
    removeAbandonedBeside(archive, QStringLiteral("snapshot"));
    removeAbandonedBeside(archive, QStringLiteral("part"));
    // The snapshot lies beside the archive, so it uses the disk that will also hold the backup.
    const QString snapshot = temporaryNameBeside(archive, QStringLiteral("snapshot"));
    progress.begin(tr("Copying the database ..."));
    Status st = snapshotDatabase(database, snapshot, progress);
    if (st) {
        progress.begin(tr("Writing the backup file ..."));
        st = writeSingleFileArchive(archive, snapshot, QFileInfo(database).fileName(), progress);
    }
    // The snapshot and its side files are removed on success, on failure and on cancel alike.
    QFile::remove(snapshot);
    removeDatabaseSideFiles(snapshot);
    return st;
}

Result<QString> backupEntryName(const QString &archive)
{
    auto entries = listArchive(archive);
    if (!entries) return Result<QString>::failure(entries.error());
    // Only the first entry counts, and it only has to contain ".mdb" somewhere in its name.
    if (entries->isEmpty() || !entries->first().name.contains(QLatin1String(".mdb")))
        return Result<QString>::failure(emptyBackupMessage());
    const ArchiveEntry &first = entries->first();
    if (!isPlainEntryName(first.name))
        return Result<QString>::failure(
            tr("The backup file's first entry \"%1\" names a folder or a path outside its "
               "folder; nothing was restored.")
                .arg(first.name));
    if (first.encrypted)
        return Result<QString>::failure(
            tr("The backup file's first entry \"%1\" is encrypted; nothing was restored.")
                .arg(first.name));
    return first.name;
}

Status restoreDatabase(const QString &archive, const QString &target, const QString &scratchFolder,
                       Progress &progress)
{
    auto name = backupEntryName(archive);
    if (!name) return Status::failure(name.error());
    if (!QDir().mkpath(scratchFolder))
        return Status::failure(tr("The folder \"%1\" cannot be created.").arg(scratchFolder));
    // Clears scratch folders that killed restores left behind. The new folder name includes this
    // process's id.
    removeAbandonedIn(scratchFolder, QStringLiteral("restore"));
    QTemporaryDir scratch(
        QDir(scratchFolder)
            .filePath(QStringLiteral("restore-%1-XXXXXX").arg(QCoreApplication::applicationPid())));
    if (!scratch.isValid())
        return Status::failure(tr("A folder in \"%1\" cannot be created: %2")
                                   .arg(scratchFolder, scratch.errorString()));
    // For example, 10,485,760 bytes available minus the 1,048,576-byte reserve leaves 9,437,184
    // bytes for the extracted file.
    const qint64 free = QStorageInfo(scratch.path()).bytesAvailable() - kScratchReserve;
    auto entries = listArchive(archive);
    if (!entries) return Status::failure(entries.error());
    const qint64 declared = entries->first().size;
    // A declared size of -1 (unknown) passes this check; extraction is then capped at `free`
    // bytes.
    if (declared > free)
        return Status::failure(tr("The database in the backup file needs %1 bytes, but only %2 "
                                  "are free in \"%3\"; nothing was restored.")
                                   .arg(declared)
                                   .arg(qMax<qint64>(free, 0))
                                   .arg(scratchFolder));
    const QString extracted = scratch.filePath(name.value());
    progress.begin(tr("Reading the backup file ..."));
    // A negative `free` becomes a limit of 0, so any non-empty entry fails during reading.
    if (Status st = extractEntry(archive, 0, extracted, qMax<qint64>(free, 0), progress); !st)
        return st;
    progress.begin(tr("Checking the database ..."));
    // The extracted copy is checked inside the scratch folder before `target` is touched. The
    // QTemporaryDir removes the copy on return.
    if (Status st = checkVelmoraDatabase(extracted, progress); !st) return st;
    progress.begin(tr("Restoring the database ..."));
    return installDatabase(extracted, target, progress);
}

} // namespace velmora
