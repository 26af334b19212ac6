/*
 * Keeps the benchmark files in one folder: a generated database per scale, made once and then
 * reused, and scratch copies of it for benchmarks that write. prepare must run before anything
 * reads the program folder, since it points the program's home inside the workspace. scratchCopy
 * copies a scale's database at most once per workspace, and removeScratchCopies deletes those
 * copies again.
 */
#include "bench/benchworkspace.h"

#include "bench/databasegenerator.h"
#include "core/database.h"
#include "core/programfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <cstdio>

namespace velmora::bench {
namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("velmora", text);
}

void removeDatabaseFiles(const QString &path)
{
    // The database with its write-ahead log, shared-memory and rollback journal files; a missing
    // one is simply skipped.
    for (const char *suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(path + QLatin1String(suffix));
}

} // namespace

// Absolute, so the paths built from it do not depend on the working directory.
BenchWorkspace::BenchWorkspace(QString folder)
    : m_folder(QDir(folder).absolutePath())
{}

Status BenchWorkspace::prepare()
{
    const QString home = m_folder + QStringLiteral("/home");
    if (!QDir().mkpath(home))
        return Status::failure(tr("The folder \"%1\" cannot be made.").arg(home));
    // The list reads its column file and the session its settings from the program folder.
    qputenv("VELMORA_HOME", QFile::encodeName(home));
    // Runs after the variable is set, so the program folder is looked up again with the new home.
    resetProgramFolder();
    return {};
}

QString BenchWorkspace::databasePath(int scale) const
{
    // Scale 3 gives "<folder>/scale3.ddb".
    return m_folder + QStringLiteral("/scale%1.ddb").arg(scale);
}

QString BenchWorkspace::scratchPath(int scale) const
{
    return m_folder + QStringLiteral("/scale%1-scratch.ddb").arg(scale);
}

Result<QString> BenchWorkspace::database(int scale)
{
    const QString path = databasePath(scale);
    // An existing file is reused as it is; generation happens only when the file is missing.
    if (QFileInfo::exists(path)) return path;
    std::fprintf(stderr, "velmora-bench: writing %s (scale %d%s)...\n", qPrintable(path), scale,
                 scale >= 4 ? ", a minute or two and about 1 GB" : "");
    QElapsedTimer timer;
    timer.start();
    GeneratorOptions options;
    options.scale = scale;
    auto counts = generateDatabase(path, options);
    if (!counts) return Result<QString>::failure(counts.error());
    std::fprintf(stderr, "velmora-bench: %lld rows in %.1f s\n",
                 static_cast<long long>(counts->total), double(timer.elapsed()) / 1000.0);
    return path;
}

Result<QString> BenchWorkspace::scratchCopy(int scale)
{
    using R = Result<QString>;
    const QString target = scratchPath(scale);
    // A scale already copied returns the same path without copying again.
    if (m_copied.contains(scale)) return target;
    auto source = database(scale);
    if (!source) return source;
    // The program's connection to the old copy must be closed before its files are deleted; the
    // -wal and -shm files go too, so no stale log is applied to the new copy.
    if (!Database::close(target))
        return R::failure(tr("The copy \"%1\" is still in use.").arg(target));
    removeDatabaseFiles(target);

    // SQLite's backup copies a consistent state whatever the write-ahead log of the source holds.
    sqlite3 *from = nullptr, *to = nullptr;
    QString error;
    if (sqlite3_open_v2(QFile::encodeName(source.value()).constData(), &from, SQLITE_OPEN_READONLY,
                        nullptr) != SQLITE_OK ||
        sqlite3_open_v2(QFile::encodeName(target).constData(), &to,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        // When the first open failed, `to` is still null, so the message comes from the source's
        // handle.
        error = QString::fromUtf8(sqlite3_errmsg(to ? to : from));
    } else if (sqlite3_backup *backup = sqlite3_backup_init(to, "main", from, "main")) {
        // -1 copies every page in one step.
        sqlite3_backup_step(backup, -1);
        if (sqlite3_backup_finish(backup) != SQLITE_OK)
            error = QString::fromUtf8(sqlite3_errmsg(to));
    } else {
        error = QString::fromUtf8(sqlite3_errmsg(to));
    }
    // Both handles are closed on every path; closing a null handle does nothing.
    sqlite3_close_v2(from);
    sqlite3_close_v2(to);
    if (!error.isEmpty()) {
        // A partly written copy is not left behind for a later run to reuse.
        removeDatabaseFiles(target);
        return R::failure(tr("\"%1\" could not be copied: %2").arg(source.value(), error));
    }
    m_copied.append(scale);
    return target;
}

void BenchWorkspace::removeScratchCopies()
{
    for (int scale : std::as_const(m_copied)) {
        const QString path = scratchPath(scale);
        // A copy whose connection cannot be closed stays on disk, yet the list is cleared.
        if (Database::close(path)) removeDatabaseFiles(path);
    }
    m_copied.clear();
}

} // namespace velmora::bench
