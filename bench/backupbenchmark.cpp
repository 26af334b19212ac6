// Backup: our snapshot of the database through SQLite's backup API and its deflated archive,
// against the zip command (default level 6) archiving the same file as it lies on disk.

#include "bench/benchmarks.h"

#include "files/databasefiles.h"
#include "files/progress.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

namespace velmora::bench {
namespace {

Result<Figures> backupFigures(const QString &database)
{
    // The archives go in a temporary folder beside the database, so both sides write to the same
    // disk as the source; the folder and its contents are removed when `out` is destroyed.
    QTemporaryDir out(QFileInfo(database).absoluteDir().filePath(QStringLiteral("backup-XXXXXX")));
    if (!out.isValid()) return Result<Figures>::failure(out.errorString());
    const QString ours = out.filePath(QStringLiteral("ours.zip"));
    const QString theirs = out.filePath(QStringLiteral("zip.zip"));
    const TimedRun backup = [&]() -> Result<double> {
        // Each run starts without the archive of the run before.
        QFile::remove(ours);
        NoProgress progress;
        Stopwatch watch;
        if (Status st = backupDatabase(database, ours, progress); !st)
            return Result<double>::failure(st.error());
        return watch.ms();
    };
    const TimedRun zipCommand = [&]() -> Result<double> {
        // zip adds to an existing archive instead of writing a new one, so the previous run's file
        // must go.
        QFile::remove(theirs);
        Stopwatch watch;
        QProcess zip;
        // Quiet, compression level 6, and -j stores the bare file name without its folders.
        zip.start(QStringLiteral("zip"), {QStringLiteral("-q"), QStringLiteral("-6"),
                                          QStringLiteral("-j"), theirs, database});
        // No timeout; a process that fails to start, crashes or exits non-zero fails the benchmark
        // with its stderr text.
        if (!zip.waitForFinished(-1) || zip.exitStatus() != QProcess::NormalExit ||
            zip.exitCode() != 0)
            return Result<double>::failure(QStringLiteral("the zip command failed: ") +
                                           QString::fromLocal8Bit(zip.readAllStandardError()));
        return watch.ms();
    };
    return measure(3, backup, zipCommand);
}

} // namespace

std::vector<Benchmark> backupBenchmarks()
{
    // Scale-3 database, not written to; its aim is left at 0 here and set by name in
    // allBenchmarks.
    return {Benchmark{QStringLiteral("backup"), 3, false, backupFigures}};
}

} // namespace velmora::bench
