#include "core/safefile.h"

#include "core/cipher.h"
#include "core/tempnames.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringDecoder>
#include <QThread>

#include <atomic>
#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora {
namespace {

constexpr int kLockWaitMs = 10000;

std::atomic<qint64> g_writeLimit{-1};
std::atomic<void (*)(const char *)> g_stepHook{nullptr};

void passStep(const char *step)
{
    if (auto hook = g_stepHook.load()) hook(step);
}

QString tr(const char *text)
{
    return QCoreApplication::translate("velmora", text);
}

Status writeFailure(const QString &path, int error)
{
    return Status::failure(tr("The file \"%1\" could not be written (%2); it was left as it was.")
                               .arg(QDir::toNativeSeparators(path), qt_error_string(error)));
}

// A symbolic link keeps pointing at the file it names; the file behind it is replaced.
QString targetOf(const QString &path)
{
    const QFileInfo info(path);
    if (info.isSymLink() && info.exists()) return info.canonicalFilePath();
    return info.absoluteFilePath();
}

bool writeAll(int fd, const char *data, qint64 size)
{
    while (size > 0) {
        qint64 chunk = size;
        const qint64 limit = g_writeLimit.load();
        if (limit >= 0) {
            if (limit == 0) {
                errno = ENOSPC;
                return false;
            }
            chunk = qMin(chunk, limit);
            g_writeLimit.store(limit - chunk);
        }
        const ssize_t n = ::write(fd, data, size_t(chunk));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

void syncFolder(const QByteArray &folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd); // not every file system can; the rename has happened either way
    ::close(fd);
}

Result<FileContent> readCurrent(const QString &path)
{
    FileContent current;
    QFile file(path);
    if (!file.exists()) return current;
    if (!file.open(QIODevice::ReadOnly))
        return Result<FileContent>::failure(
            tr("The file \"%1\" cannot be read (%2); it was not changed.")
                .arg(QDir::toNativeSeparators(path), file.errorString()));
    current.exists = true;
    current.bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return Result<FileContent>::failure(
            tr("The file \"%1\" cannot be read (%2); it was not changed.")
                .arg(QDir::toNativeSeparators(path), file.errorString()));
    return current;
}

} // namespace

Status replaceFile(const QString &path, const QByteArray &content)
{
    const QString target = targetOf(path);
    const QFileInfo info(target);
    removeAbandonedBeside(target, QStringLiteral("tmp")); // what a killed writer left
    const QByteArray temp = QFile::encodeName(temporaryNameBeside(target, QStringLiteral("tmp")));
    const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return writeFailure(target, errno);
    int error = 0;
    const qint64 half = content.size() / 2;
    bool written = writeAll(fd, content.constData(), half);
    if (written) {
        passStep("half-written");
        written = writeAll(fd, content.constData() + half, content.size() - half);
    }
    if (!written || ::fchmod(fd, S_IRUSR | S_IWUSR) != 0 || ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error == 0) passStep("synced");
    if (error == 0 && ::rename(temp.constData(), QFile::encodeName(target).constData()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(temp.constData());
        return writeFailure(target, error);
    }
    syncFolder(QFile::encodeName(info.absolutePath()));
    passStep("renamed");
    return {};
}

// Holds "<path>.lock" with flock(): the system lets go of the lock when its holder ends, however
// it ends, so a writer killed at any step never keeps the next one out. (A lock that is a file
// made with O_EXCL is left behind by a kill, empty when the kill lands before its owner is
// written into it, and then nobody can tell that its owner is gone.) The holder removes the file
// before it lets go; a waiter that got the lock of a file already removed tries again.
class WriteLock
{
public:
    explicit WriteLock(const QString &lockPath)
        : m_path(QFile::encodeName(lockPath))
    {}
    ~WriteLock()
    {
        if (m_fd < 0) return;
        ::unlink(m_path.constData());
        ::close(m_fd);
    }
    WriteLock(const WriteLock &) = delete;
    WriteLock &operator=(const WriteLock &) = delete;

    // 0 when held, EWOULDBLOCK while another holds it, or the error that keeps it from being made.
    int tryLock()
    {
        const int fd = ::open(m_path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) return errno;
        int error = 0;
        struct stat held, named;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
            error = errno == EINTR ? EWOULDBLOCK : errno;
        else if (::fstat(fd, &held) != 0 || ::stat(m_path.constData(), &named) != 0 ||
                 held.st_dev != named.st_dev || held.st_ino != named.st_ino)
            error = EWOULDBLOCK; // its holder removed it meanwhile: lock the one there now
        else if (::fchmod(fd, S_IRUSR | S_IWUSR) != 0)
            error = errno;
        if (error != 0) {
            ::close(fd);
            return error;
        }
        m_fd = fd;
        return 0;
    }

private:
    QByteArray m_path;
    int m_fd = -1;
};

Status updateFile(const QString &path, const FileChange &change)
{
    const QString target = targetOf(path);
    const QString lockPath = target + QStringLiteral(".lock");
    WriteLock lock(lockPath);
    // The lock is held for milliseconds: poll briefly.
    const QDeadlineTimer deadline(kLockWaitMs);
    for (;;) {
        const int error = lock.tryLock();
        if (error == 0) break;
        if (error == EACCES || error == EPERM || error == EROFS)
            return Status::failure(
                tr("The file \"%1\" cannot be written: its folder is not writable.")
                    .arg(QDir::toNativeSeparators(target)));
        if (error != EWOULDBLOCK)
            return Status::failure(
                tr("The file \"%1\" cannot be written: its lock file \"%2\" could not be made "
                   "or locked (%3). It was left as it was.")
                    .arg(QDir::toNativeSeparators(target), QDir::toNativeSeparators(lockPath),
                         qt_error_string(error)));
        if (deadline.hasExpired())
            return Status::failure(tr("The file \"%1\" is being written by another copy of "
                                      "Velmora; nothing was changed. Please try again.")
                                       .arg(QDir::toNativeSeparators(target)));
        QThread::msleep(1 + QRandomGenerator::global()->bounded(8));
    }

    auto current = readCurrent(target);
    if (!current) return Status::failure(current.error());
    auto next = change(current.value());
    if (!next) return Status::failure(next.error());
    return replaceFile(target, next.value());
}

QString decodeProgramText(const QByteArray &bytes)
{
    // Line by line: a file edited by hand may mix UTF-8 lines with older ones.
    QString text;
    text.reserve(bytes.size());
    for (qsizetype start = 0; start <= bytes.size();) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0) end = bytes.size();
        const QByteArrayView line(bytes.constData() + start, end - start);
        QStringDecoder utf8(QStringConverter::Utf8);
        const QString decoded = utf8(line);
        if (!utf8.hasError()) {
            text += decoded;
        } else {
            for (const char c : line)
                text += cp1252Char(static_cast<unsigned char>(c));
        }
        if (end < bytes.size()) text += u'\n';
        start = end + 1;
    }
    return text;
}

void setWriteLimitForTesting(qint64 bytes)
{
    g_writeLimit.store(bytes);
}

void setReplaceStepHookForTesting(void (*hook)(const char *step))
{
    g_stepHook.store(hook);
}

} // namespace velmora
