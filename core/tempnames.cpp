#include "core/tempnames.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <signal.h>

namespace velmora {
namespace {

bool processRuns(qint64 pid)
{
    // Ids that are zero, negative or above 0x7fffffff count as not running, so kill is never
    // probed with 0 or -1, which would address process groups rather than one process.
    if (pid <= 0 || pid > 0x7fffffff) return false;
    // EPERM: it runs under another user.
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

// Removes the entries of `folder` named `<stem><pid>-<anything>` whose process is gone.
void removeAbandoned(const QDir &folder, const QString &stem)
{
    // Captures the digits after the stem up to the next dash: with stem ".db.tmp-", the name
    // ".db.tmp-4711-123" gives 4711.
    static const QRegularExpression owner(QStringLiteral("^(\\d+)-"));
    const QStringList names =
        folder.entryList({stem + u'*'}, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System |
                                            QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        const QRegularExpressionMatch m = owner.match(QStringView(name).mid(stem.size()));
        // A name whose rest is not digits and a dash is left alone, and so is a name whose process
        // still runs.
        if (!m.hasMatch() || processRuns(m.captured(1).toLongLong())) continue;
        const QString path = folder.filePath(name);
        // A symbolic link to a folder is removed as a link and is not followed.
        if (QFileInfo(path).isDir() && !QFileInfo(path).isSymLink())
            QDir(path).removeRecursively();
        else
            QFile::remove(path);
    }
}

} // namespace

QString temporaryNameBeside(const QString &path, const QString &tag)
{
    const QFileInfo info(path);
    const QString stem = QStringLiteral(".%1.%2-%3-")
                             .arg(info.fileName(), tag)
                             .arg(QCoreApplication::applicationPid());
    // The pid in the stem keeps apart the names of different processes; the random number below a
    // million keeps apart one process's names.
    for (;;) {
        const QString candidate = info.absoluteDir().filePath(
            stem + QString::number(QRandomGenerator::global()->generate() % 1000000));
        if (!QFileInfo::exists(candidate)) return candidate;
    }
}

void removeAbandonedBeside(const QString &path, const QString &tag)
{
    const QFileInfo info(path);
    // The side files ("-wal", "-shm", "-journal") share the name's start and go with it.
    removeAbandoned(info.absoluteDir(), QStringLiteral(".%1.%2-").arg(info.fileName(), tag));
}

void removeAbandonedIn(const QString &folder, const QString &prefix)
{
    removeAbandoned(QDir(folder), prefix + u'-');
}

void removeDatabaseSideFiles(const QString &databasePath)
{
    for (const char *suffix : {"-wal", "-shm", "-journal"})
        QFile::remove(databasePath + QLatin1String(suffix));
}

} // namespace velmora
