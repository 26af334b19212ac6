#pragma once

#include <QDir>
#include <QFile>
#include <QString>

#include <sys/mount.h>
#include <unistd.h>

namespace velmora::test {

// A folder that becomes read-only on demand: a small tmpfs mounted on it as root (root writes
// through any permission), else a folder without write permission; writable again (and
// unmounted) when it goes. As root the mount's size also makes a full disk (`options`
// "size=8k").
class ReadOnlyFolder
{
public:
    explicit ReadOnlyFolder(const QString &folder, const char *options = "size=4m")
        : m_folder(folder)
        , m_native(QFile::encodeName(folder))
        , m_options(options)
    {
        QDir().mkpath(folder);
        m_mounted = m_root && ::mount("tmpfs", m_native.constData(), "tmpfs", 0, options) == 0;
    }
    ~ReadOnlyFolder()
    {
        if (m_mounted) ::umount2(m_native.constData(), MNT_DETACH);
        QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ExeOwner);
    }
    ReadOnlyFolder(const ReadOnlyFolder &) = delete;
    ReadOnlyFolder &operator=(const ReadOnlyFolder &) = delete;

    bool usable() const { return !m_root || m_mounted; }
    bool mounted() const { return m_mounted; }
    bool makeReadOnly()
    {
        if (m_root)
            return ::mount("tmpfs", m_native.constData(), "tmpfs", MS_REMOUNT | MS_RDONLY,
                           m_options) == 0;
        return QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    }

private:
    QString m_folder;
    QByteArray m_native;
    const char *m_options;
    bool m_root = ::geteuid() == 0;
    bool m_mounted = false;
};

} // namespace velmora::test
