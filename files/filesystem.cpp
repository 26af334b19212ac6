/*
 * Wraps POSIX calls for what the Qt file classes lack: flushing a file to disk, replacing one file
 * by another durably, and telling whether two paths name one file. syncFile and replaceFile share
 * syncPath, which opens the path and runs fsync on it; replaceFile renames first and then syncs
 * the target's folder, where the new directory entry lives. Failures come back as a Status with a
 * translated message that names the path and the system's error text; success is an empty Status.
 */
#include "files/filesystem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora {
namespace {

// Uses the "DatabaseFiles" context, the same one as the cancelled message in progress.cpp, so all
// these texts share one translation context.
QString tr(const char *text)
{
    return QCoreApplication::translate("DatabaseFiles", text);
}

// Reads errno when called, so it must run before any other system call can overwrite it.
QString lastError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

Status syncPath(const QString &path, bool folder)
{
    // With folder set, O_DIRECTORY makes opening a plain file fail; O_CLOEXEC keeps the descriptor
    // from leaking into child processes.
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_RDONLY | O_CLOEXEC | (folder ? O_DIRECTORY : 0));
    if (fd < 0) return Status::failure(tr("\"%1\" could not be opened: %2").arg(path, lastError()));
    const int rc = ::fsync(fd);
    // errno and its text are saved before close, because close may change errno.
    const int err = errno;
    const QString error = rc != 0 ? lastError() : QString();
    ::close(fd);
    // Some file systems cannot sync a folder; the data of the file itself is synced already.
    if (rc != 0 && !(folder && (err == EINVAL || err == EBADF)))
        return Status::failure(tr("\"%1\" could not be written to the disk: %2").arg(path, error));
    return {};
}

} // namespace

Status syncFile(const QString &path)
{
    return syncPath(path, false);
}

Status replaceFile(const QString &from, const QString &to)
{
    // std::rename replaces an existing target in one step; it fails across file systems, and the
    // error text then comes from errno.
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        return Status::failure(
            tr("\"%1\" could not be renamed to \"%2\": %3").arg(from, to, lastError()));
    // Only the folder is synced: the rename changes the folder's entry, and without this sync it
    // could be lost in a crash.
    return syncPath(QFileInfo(to).absolutePath(), true);
}

bool sameFile(const QString &a, const QString &b)
{
    struct stat sa, sb;
    // When both paths exist, equal device and inode numbers mean one file, so hard links and
    // symbolic links to it compare equal.
    if (::stat(QFile::encodeName(a).constData(), &sa) == 0 &&
        ::stat(QFile::encodeName(b).constData(), &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    // A file that does not exist yet: compare the resolved folders and the names.
    const QFileInfo ia(a), ib(b);
    // canonicalFilePath resolves links and is empty when the folder does not exist.
    const QString fa = QFileInfo(ia.absolutePath()).canonicalFilePath();
    const QString fb = QFileInfo(ib.absolutePath()).canonicalFilePath();
    // If either folder cannot be resolved, only the plain absolute paths are compared.
    if (fa.isEmpty() || fb.isEmpty()) return ia.absoluteFilePath() == ib.absoluteFilePath();
    return fa == fb && ia.fileName() == ib.fileName();
}

} // namespace velmora
