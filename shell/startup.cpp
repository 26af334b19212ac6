/*
 * Holds the start-up steps. BootstrapDatabase creates the working database from the delivered copy
 * when needed, the help helpers turn a help context into a page path, and programLocale picks an
 * English locale. PrepareStartup first loads the font settings into the shared program font, then
 * runs the bootstrap on the program folder.
 */
#include "shell/startup.h"

#include "core/programfolder.h"
#include "shell/fontsettings.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace velmora {

// Returns false without copying when the working file already exists or the delivered one is
// missing.
Result<bool> BootstrapDatabase(const QString &folder)
{
    const QString working = folder + QStringLiteral("/plandb.mdb");
    const QString delivered = folder + QStringLiteral("/plandb.ddb");
    if (QFileInfo::exists(working) || !QFileInfo::exists(delivered)) return false;
    // Copy beside the target first, so an interrupted copy never leaves a half file in place.
    const QString partial = working + QStringLiteral(".part");
    // QFile::copy refuses an existing target, so a .part left by an earlier interrupted run is
    // removed first.
    QFile::remove(partial);
    QFile source(delivered);
    if (!source.copy(partial))
        return Result<bool>::failure(
            QCoreApplication::translate("Startup", "Cannot create the database file %1: %2")
                .arg(working, source.errorString()));
    // The working copy becomes readable and writable by its owner, whatever permissions the
    // delivered file had.
    QFile::setPermissions(partial, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // QFile::rename does not overwrite, so it fails if a working file appeared meanwhile; the
    // partial copy is then removed.
    if (!QFile::rename(partial, working)) {
        QFile::remove(partial);
        return Result<bool>::failure(
            QCoreApplication::translate("Startup", "Cannot create the database file %1.")
                .arg(working));
    }
    return true;
}

QString helpFolder()
{
    return shareFolder() + QStringLiteral("/help");
}

QString helpPage(int helpContext)
{
    // Example: context 1100 gives <share>/help/1100.html.
    return helpFolder() + QStringLiteral("/%1.html").arg(helpContext);
}

Status PrepareStartup()
{
    FontSettings &font = programFont();
    font = ReadFontSettings(settingsFile());
    // A stored charset of 1 is replaced by the one CharsetForLocale chooses for these font
    // settings.
    if (font.FontCharset == 1) font.FontCharset = CharsetForLocale(font);
    // A false result (no copy needed) still counts as success; only an error stops start-up.
    auto boot = BootstrapDatabase(programFolder());
    if (!boot) return Status::failure(boot.error());
    return {};
}

QLocale programLocale(const QLocale &system)
{
    // QLocale falls back to another territory when English has no variant for the given one.
    // Comparing territories detects that case: de_DE gives en_DE, while a territory without an
    // English variant gives en_US.
    const QLocale english(QLocale::English, system.territory());
    if (english.language() == QLocale::English && english.territory() == system.territory())
        return english;
    return QLocale(QLocale::English, QLocale::UnitedStates);
}

} // namespace velmora
