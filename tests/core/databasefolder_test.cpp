#include "core/database.h"
#include "testdb.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

using namespace velmora;

namespace {

// A folder that becomes read-only on demand: a read-only mount as root, else a folder without
// write permission; writable again (and unmounted) when it goes.
class ReadOnlyFolder
{
public:
    explicit ReadOnlyFolder(const QString &folder)
        : m_folder(folder)
        , m_native(QFile::encodeName(folder))
    {
        QDir().mkpath(folder);
        m_mounted = m_root && ::mount("tmpfs", m_native.constData(), "tmpfs", 0, "size=4m") == 0;
    }
    ~ReadOnlyFolder()
    {
        if (m_mounted) ::umount2(m_native.constData(), MNT_DETACH);
        QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ExeOwner);
    }
    bool usable() const { return !m_root || m_mounted; }
    bool makeReadOnly()
    {
        if (m_root)
            return ::mount("tmpfs", m_native.constData(), "tmpfs", MS_REMOUNT | MS_RDONLY,
                           "size=4m") == 0;
        return QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    }

private:
    QString m_folder;
    QByteArray m_native;
    bool m_root = ::geteuid() == 0;
    bool m_mounted = false;
};

} // namespace

// A shared (WAL) database in a folder the program cannot write: the message says that the
// folder must be writable, and claims no save.
TEST(Database, AFolderItCannotWriteIsNamedAndNoSaveIsClaimed)
{
    test::TempHome home;
    const QString folder = home.file("shared");
    ReadOnlyFolder readOnly(folder);
    if (!readOnly.usable()) GTEST_SKIP() << "no read-only folder can be made here";
    const QString path = folder + "/plandb.mdb";
    ASSERT_TRUE(Database::create(path, QString::fromUtf8(test::kTestSchema)).ok());
    ASSERT_TRUE(readOnly.makeReadOnly());

    auto opened = Database::open(path);
    ASSERT_FALSE(opened.ok());
    const QString message = opened.error();
    EXPECT_TRUE(message.contains(path)) << message.toStdString();
    EXPECT_TRUE(message.contains("\"" + folder + "\" is not writable")) << message.toStdString();
    EXPECT_FALSE(message.contains("saved")) << message.toStdString();
}
