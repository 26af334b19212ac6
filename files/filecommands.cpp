/*
 * Carries out New, Backup and Restore of the File menu. Each command asks the FileChooser for a
 * path and refuses unusable ones with a message. It confirms writing over an existing file, then
 * runs the whole-file operation from databasefiles with m_progress and ends the progress. When the
 * target is the database in use, the operation sits between the beforeReplacingInUse and
 * afterReplacingInUse hooks. New and Backup store the chosen path under "PlanMain" only after
 * success; Restore stores nothing.
 */
#include "files/filecommands.h"

#include "core/inifile.h"
#include "core/programfolder.h"
#include "core/prompter.h"
#include "files/databasefiles.h"
#include "files/filesystem.h"
#include "files/progress.h"

#include <QCoreApplication>
#include <QDate>
#include <QFileInfo>

namespace velmora {
namespace {

// Messages share the translation context "DatabaseFiles".
QString tr(const char *text)
{
    return QCoreApplication::translate("DatabaseFiles", text);
}

const QString kSection = QStringLiteral("PlanMain");
const QString kTitle = QStringLiteral("Velmora");

// The part after the last "/" and the part before it, searched from the end.
QString FileNamePart(const QString &path)
{
    // Without a "/", lastIndexOf gives -1, so the whole path is the file name and FolderPart gives
    // "".
    return path.mid(path.lastIndexOf(u'/') + 1);
}

QString FolderPart(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? QString() : path.left(slash);
}

// A path longer than a settings value may be, or with a line break, would read back as
// another file.
bool fitsSettings(const QString &path)
{
    // A path with leading or trailing whitespace is refused as well, since it differs from its
    // trimmed form.
    return path.size() <= kIniValueLimit && !path.contains(u'\n') && !path.contains(u'\r') &&
           path == path.trimmed();
}

} // namespace

DatabaseFileCommands::DatabaseFileCommands(FileChooser &chooser, Prompter &prompter,
                                           Progress &progress)
    : m_chooser(chooser)
    , m_prompter(prompter)
    , m_progress(progress)
{}

QString DatabaseFileCommands::proposedNewName(const QDate &today)
{
    // "MM" pads the month to two digits and "yy" keeps the year's last two, so the name always has
    // ten characters before ".mdb".
    return QStringLiteral("plandb") + today.toString(QStringLiteral("MMyy")) +
           QStringLiteral(".mdb");
}

void DatabaseFileCommands::fail(const QString &message)
{
    m_prompter.message(message, kTitle, Prompter::Icon::Critical);
}

bool DatabaseFileCommands::keepableInSettings(const QString &path)
{
    if (fitsSettings(path)) return true;
    fail(tr("The path \"%1\" is too long to be kept in the settings file (at most %2 "
            "characters); choose a shorter one.")
             .arg(path)
             .arg(kIniValueLimit));
    return false;
}

bool DatabaseFileCommands::confirmReplace(const QString &path, const QString &question)
{
    // No question is asked when nothing is at the path, and writing goes ahead.
    if (!QFileInfo::exists(path)) return true;
    return m_prompter.askYesNo(question, QStringLiteral("Save"), false, 1000);
}

bool DatabaseFileCommands::storePath(const QString &key, const QString &path)
{
    const QString ini = settingsFile();
    // The path is written between apostrophes. A failed write is reported here, so callers may
    // ignore the result.
    if (WriteIni(ini, kSection, key, u'\'' + path + u'\'')) return true;
    fail(tr("Cannot write the settings file %1.").arg(ini));
    return false;
}

bool DatabaseFileCommands::replacingInUse(const QString &target)
{
    // With no database in use (an empty path) no target counts as in use.
    return !databaseInUse.isEmpty() && sameFile(databaseInUse, target);
}

void DatabaseFileCommands::newDatabase()
{
    // Without the template file, New does nothing and shows no message.
    const QString templatePath = programFile(QStringLiteral("iplandb.ddb"));
    if (!QFileInfo::exists(templatePath)) return;
    FileChooser::Request request;
    request.save = true;
    request.title = QStringLiteral("Create new database");
    request.filter = QStringLiteral("Database Files (*.mdb)");
    request.folder = programFolder();
    request.proposedName = proposedNewName(QDate::currentDate());
    request.defaultSuffix = QStringLiteral("mdb");
    const QString chosen = m_chooser.choose(request);
    if (chosen.isEmpty()) return;
    if (!keepableInSettings(chosen)) return;
    // Writing over the template would lose the source the new database is copied from.
    if (sameFile(templatePath, chosen)) {
        fail(tr("The template \"%1\" cannot become a database of its own; choose another file "
                "name.")
                 .arg(templatePath));
        return;
    }
    if (!confirmReplace(chosen, QStringLiteral("Are you sure you want to replace existing file?")))
        return;
    const bool inUse = replacingInUse(chosen);
    // The before hook may cancel, and then nothing is written and the after hook is not run.
    if (inUse && beforeReplacingInUse && !beforeReplacingInUse()) return;
    const Status st = createDatabaseFromTemplate(templatePath, chosen, m_progress);
    m_progress.end();
    // The progress is ended before this hook runs. The hook runs even after a failed attempt, so
    // the program can log in to whatever file is there now.
    if (inUse && afterReplacingInUse) afterReplacingInUse();
    if (!st) {
        fail(st.error());
        return;
    }
    storePath(QStringLiteral("Database"), chosen);
}

void DatabaseFileCommands::backup()
{
    const QString ini = settingsFile();
    // Without stored paths, the defaults are "plandb.mdb" and "C_plandb.zip" in the program
    // folder.
    const QString database = ReadIni(ini, kSection, QStringLiteral("Database"),
                                     programFile(QStringLiteral("plandb.mdb")));
    const QString archive = ReadIni(ini, kSection, QStringLiteral("DatabaseC"),
                                    programFile(QStringLiteral("C_plandb.zip")));
    if (!QFileInfo(database).isFile()) {
        m_prompter.message(QStringLiteral(" Can not find a current database!Use Menu item "
                                          "'Connect'"),
                           kTitle, Prompter::Icon::Warning);
        return;
    }
    // A path that lacks ".mdb" anywhere ends the command without a message.
    if (!database.contains(QLatin1String(".mdb"))) return;
    FileChooser::Request request;
    request.save = true;
    request.title = QStringLiteral("Backup current database As");
    request.filter = QStringLiteral("Zip Files (*.zip)");
    // The dialog starts at the last archive written, split into its folder and its name.
    request.folder = FolderPart(archive);
    request.proposedName = FileNamePart(archive);
    request.defaultSuffix = QStringLiteral("zip");
    const QString chosen = m_chooser.choose(request);
    if (chosen.isEmpty()) return;
    if (!keepableInSettings(chosen)) return;
    // Checked after the dialog because the user may pick the database file itself.
    if (sameFile(database, chosen)) {
        fail(tr("The backup cannot be written over the database file \"%1\" itself; choose "
                "another file name.")
                 .arg(database));
        return;
    }
    if (!confirmReplace(chosen, QStringLiteral("Are you sure you want to replace existing file?")))
        return;
    const Status st = backupDatabase(database, chosen, m_progress);
    m_progress.end();
    if (!st) {
        fail(st.error());
        return;
    }
    storePath(QStringLiteral("DatabaseC"), chosen);
}

void DatabaseFileCommands::restore()
{
    const QString ini = settingsFile();
    const QString database = ReadIni(ini, kSection, QStringLiteral("Database"),
                                     programFile(QStringLiteral("plandb.mdb")));
    const QString backupPath = ReadIni(ini, kSection, QStringLiteral("DatabaseC"),
                                       programFile(QStringLiteral("C_plandb.zip")));
    FileChooser::Request open;
    open.title = QStringLiteral("Restore  database from backup file");
    open.filter = QStringLiteral("Zip Files (*.zip)");
    open.folder = FolderPart(backupPath);
    open.proposedName = FileNamePart(backupPath);
    const QString archive = m_chooser.choose(open);
    if (archive.isEmpty()) return;
    // The archive is checked before a target is asked for. An empty archive is reported as
    // information, and any other refusal as critical, by comparing the message text.
    const auto entry = backupEntryName(archive);
    if (!entry) {
        m_prompter.message(entry.error(), kTitle,
                           entry.error() == emptyBackupMessage() ? Prompter::Icon::Information
                                                                 : Prompter::Icon::Critical);
        return;
    }
    FileChooser::Request save;
    save.save = true;
    save.title = QStringLiteral("Restore database As");
    save.filter = QStringLiteral("Velmora Database Files (*.mdb)");
    save.folder = FolderPart(database);
    // The target is proposed under the database name found in the archive, in the current
    // database's folder.
    save.proposedName = entry.value();
    save.defaultSuffix = QStringLiteral("mdb");
    const QString target = m_chooser.choose(save);
    if (target.isEmpty()) return;
    if (!confirmReplace(target,
                        QStringLiteral("Are you sure you want to replace current database?")))
        return;
    const bool inUse = replacingInUse(target);
    if (inUse && beforeReplacingInUse && !beforeReplacingInUse()) return;
    const Status st =
        restoreDatabase(archive, target, programFile(QStringLiteral("TMP")), m_progress);
    m_progress.end();
    if (inUse && afterReplacingInUse) afterReplacingInUse();
    if (!st) {
        m_prompter.message(archive + QStringLiteral(" Restored Not Successfull ") +
                               QStringLiteral("\n\n") + st.error(),
                           kTitle, Prompter::Icon::Critical);
        return;
    }
    m_prompter.message(archive + QStringLiteral(" Restored Successfully to ") + target, kTitle,
                       Prompter::Icon::Information);
}

} // namespace velmora
