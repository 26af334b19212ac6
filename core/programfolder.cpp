/*
 * Works out, once per run, the writable folder that holds the program's database and settings, and
 * the read-only share folder its delivered files come from. programFolder caches the result of
 * chooseFolder in g_folder until resetProgramFolder clears it. chooseFolder tries VELMORA_HOME
 * first, then a writable executable folder that already holds plandb.ddb, then the XDG data
 * folder, and seeds the first and last of these from shareFolder. programFile and settingsFile
 * build their paths under the chosen folder.
 */
#include "core/programfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace velmora {
namespace {

QString g_folder;

QString executableFolder()
{
    if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
    // Without an application object, the folder comes from resolving /proc/self/exe and dropping
    // its last section, so "/opt/x/bin/app" gives "/opt/x/bin".
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(u'/', 0, -2);
}

QString chooseFolder()
{
    const QString home = qEnvironmentVariable("VELMORA_HOME");
    if (!home.isEmpty()) {
        QDir().mkpath(home);
        seedProgramFolder(home, shareFolder());
        return QDir::cleanPath(home);
    }
    const QString exeDir = executableFolder();
    const QFileInfo exeInfo(exeDir);
    // A portable install is taken only when the database already sits beside the executable; a
    // read-only executable folder falls through to the per-user folder.
    if (QFileInfo::exists(exeDir + QStringLiteral("/plandb.ddb")) && exeInfo.isWritable())
        return exeDir;
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    if (data.isEmpty()) data = QDir::homePath() + QStringLiteral("/.local/share");
    const QString folder = data + QStringLiteral("/velmora");
    QDir().mkpath(folder);
    QFile::setPermissions(folder,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    seedProgramFolder(folder, shareFolder());
    return folder;
}

} // namespace

QString programFolder()
{
    // An empty cache means nothing has been chosen yet, so the environment is read only on the
    // first call after start or after a reset.
    if (g_folder.isEmpty()) g_folder = chooseFolder();
    return g_folder;
}

QString programFile(const QString &name)
{
    QString n = name;
    // "\\sub\\x.ini" becomes "sub/x.ini", giving folder + "/sub/x.ini".
    while (n.startsWith(u'\\') || n.startsWith(u'/'))
        n.remove(0, 1);
    n.replace(u'\\', u'/');
    return programFolder() + u'/' + n;
}

QString shareFolder()
{
    const QString env = qEnvironmentVariable("VELMORA_SHARE");
    if (!env.isEmpty()) return QDir::cleanPath(env);
    return QDir::cleanPath(executableFolder() + QStringLiteral("/../share/velmora"));
}

QString settingsFile()
{
    return programFile(QStringLiteral("Planora.ini"));
}

void seedProgramFolder(const QString &folder, const QString &share)
{
    for (const char *name : {"plandb.ddb", "iplandb.ddb"}) {
        const QString from = share + u'/' + QLatin1String(name);
        const QString to = folder + u'/' + QLatin1String(name);
        // Permissions are set only after a successful copy.
        if (QFileInfo::exists(from) && !QFileInfo::exists(to) && QFile::copy(from, to))
            QFile::setPermissions(to, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
}

void resetProgramFolder()
{
    g_folder.clear();
}

} // namespace velmora
