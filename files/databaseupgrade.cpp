/*
 * Brings Velmora databases up to this program's schema version, either a SQLite file or a
 * PostgreSQL database. For a file, upgradeDatabaseFile opens it, starts a transaction and reads
 * the committed version again inside it. It then zips a backup beside the file, runs the schema
 * steps and commits; on failure it removes that backup. prepareServedDatabase (for a serving
 * program) and offerDatabaseUpgrade (after a login) first pick the file or the PostgreSQL path,
 * read its version, and then refuse, ask, or upgrade. offerDatabaseUpgrade also keeps a set of
 * file paths, for the whole run, whose schema warnings it has already shown.
 */
#include "files/databaseupgrade.h"

#include "core/database.h"
#include "core/dataaccess.h"
#include "core/session.h"
#include "core/pgconnection.h"
#include "core/pgdatabase.h"
#include "core/prompter.h"
#include "core/schemaversion.h"
#include "data/schemaupgrade.h"
#include "files/databasefiles.h"
#include "files/progress.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <sqlite3.h>

namespace velmora {
namespace {

// Messages are looked up under the context "velmora::DatabaseUpgrade".
QString tr(const char *text)
{
    return QCoreApplication::translate("velmora::DatabaseUpgrade", text);
}

// The version as committed now: another copy may have upgraded the file since it was opened.
Result<int> committedVersion(Database &db)
{
    // Every failure, whether in preparing or stepping, leaves rc other than SQLITE_ROW, so the 0
    // read as the version is thrown away and the error text comes from db.describe(rc). The
    // statement is finalized on every path before returning.
    sqlite3_stmt *stmt = nullptr;
    int rc = sqlite3_prepare_v2(db.handle(), "PRAGMA user_version", -1, &stmt, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(stmt);
    const int version = rc == SQLITE_ROW ? sqlite3_column_int(stmt, 0) : 0;
    sqlite3_finalize(stmt);
    if (rc != SQLITE_ROW) return Result<int>::failure(db.describe(rc));
    return version;
}

} // namespace

// completeBaseName drops only the last suffix. For "/data/plan.mdb" at version 7 this gives
// "/data/plan-v7.zip", then "/data/plan-v7-2.zip", "-3" and so on, stopping at the first name that
// does not exist yet.
QString upgradeBackupPath(const QString &database, int version)
{
    const QFileInfo info(database);
    const QString stem = info.absoluteDir().filePath(
        QStringLiteral("%1-v%2").arg(info.completeBaseName()).arg(version));
    QString path = stem + QStringLiteral(".zip");
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = stem + QStringLiteral("-%1.zip").arg(n);
    return path;
}

Result<int> databaseFileVersion(const QString &path)
{
    const Result<Database *> db = Database::open(path);
    if (!db) return Result<int>::failure(db.error());
    return (*db)->schemaVersion();
}

Result<FileUpgrade> upgradeDatabaseFile(const QString &path, Progress &progress)
{
    using Outcome = Result<FileUpgrade>;
    // An open failure comes back unwrapped, because nothing was changed yet.
    const Result<Database *> opened = Database::open(path);
    if (!opened) return Outcome::failure(opened.error());
    Database &db = **opened;
    FileUpgrade done;
    done.fromVersion = db.schemaVersion();
    // An up-to-date file returns its version with an empty backup path and no transaction taken.
    if (done.fromVersion >= kSchemaVersion) return done;

    auto notUpgraded = [&](const QString &why) {
        return Outcome::failure(
            tr("The database file \"%1\" was not upgraded and is as it was: %2").arg(path, why));
    };
    // From here on every failure is wrapped by notUpgraded, which adds the path and states that
    // the file is unchanged.
    Transaction tx = db.transaction();
    if (!tx.ok()) return notUpgraded(tx.error());
    const Result<int> version = committedVersion(db);
    if (!version) return notUpgraded(version.error());
    // The version reported is the one committed now, which may differ from the one seen at open.
    // When it is already current, neither a backup nor any step runs.
    done.fromVersion = *version;
    Status st;
    if (*version < kSchemaVersion) {
        // Taken under the write lock, so the backup holds exactly what the steps start from.
        done.backup = upgradeBackupPath(path, *version);
        st = backupDatabase(path, done.backup, progress);
        if (st) {
            progress.begin(tr("Upgrading the database ..."));
            progress.update(0, 1);
            st = upgradeSchema(db.handle(), *version);
        }
        // Past this point only the commit remains; a stop asked for now is too late to matter.
        if (st) progress.update(1, 1);
        if (st) st = tx.commit();
    }
    // Reached on every path through the transaction. After a failed step it drops what the steps
    // had written, so the file keeps its committed state.
    tx.rollback();
    // Ends the progress whether or not begin was called, so a dialog from the backup is closed
    // too.
    progress.end();
    if (!st) {
        // Removing the backup keeps the rule that a failed upgrade leaves no backup behind.
        QFile::remove(done.backup);
        return notUpgraded(st.error());
    }
    // The next use reads the new version and the view column types afresh.
    Database::close(path);
    return done;
}

// An empty `file` selects the PostgreSQL database named by `conninfo`. An empty answer means the
// database was already current, and a non-empty one says what was upgraded.
Result<QString> prepareServedDatabase(const QString &file, const QString &conninfo, bool upgrade)
{
    using Outcome = Result<QString>;
    const QString name = file.isEmpty() ? tr("The PostgreSQL database")
                                        : tr("The database file \"%1\"").arg(file);
    int version = 0;
    if (file.isEmpty()) {
        auto pg = PgConnection::open(conninfo);
        if (!pg) return Outcome::failure(pg.error());
        const Result<int> v = readPostgresSchemaVersion(**pg, name);
        if (!v) return Outcome::failure(v.error());
        version = *v;
    } else {
        const Result<int> v = databaseFileVersion(file);
        if (!v) return Outcome::failure(v.error());
        version = *v;
    }
    // Up to date: the caller gets "" and has nothing to report.
    if (version >= kSchemaVersion) return QString();
    if (!upgrade)
        return Outcome::failure(
            tr("%1 was written by an earlier version of Velmora (database version %2; this "
               "program's is %3). Upgrade it first: start with --upgrade, or run velmora-admin "
               "upgrade.")
                .arg(name)
                .arg(version)
                .arg(kSchemaVersion));
    if (file.isEmpty()) {
        const Result<PostgresUpgrade> done = upgradePostgresDatabase(conninfo);
        if (!done) return Outcome::failure(done.error());
        return tr("%1 was upgraded from version %2 to %3.")
            .arg(name)
            .arg(done->fromVersion)
            .arg(kSchemaVersion);
    }
    // A serving program has no window, so the file upgrade runs without progress or Cancel.
    NoProgress quiet;
    const Result<FileUpgrade> done = upgradeDatabaseFile(file, quiet);
    if (!done) return Outcome::failure(done.error());
    return tr("%1 was upgraded from version %2 to %3; the backup is \"%4\".")
        .arg(name)
        .arg(done->fromVersion)
        .arg(kSchemaVersion)
        .arg(done->backup);
}

// Returns true whenever nothing stands in the way. This includes a database that cannot be opened
// here, because the next read reports that error.
bool offerDatabaseUpgrade(Prompter &prompter, Progress &progress)
{
    const Session &s = Session::current();
    if (s.WebMode == 1) return true; // the server upgrades its own database
    const bool pg = sessionOnPostgres();
    QString name;
    int version = kSchemaVersion;
    if (pg) {
        const Result<PgDatabase *> db = sessionPgDatabase();
        if (!db) return true; // the next read reports it
        name = tr("The PostgreSQL database %1").arg((*db)->displayName());
        version = (*db)->schemaVersion();
    } else {
        const Result<Database *> db = sessionDatabase();
        if (!db) return true;
        name = tr("The database file \"%1\"").arg((*db)->path());
        version = (*db)->schemaVersion();
        // Said once a run for each file, not at every login.
        static QSet<QString> warned;
        // The warning is shown at most once per path in a run, because `warned` is static and
        // outlives each call.
        if (!(*db)->schemaWarnings().isEmpty() && !warned.contains((*db)->path())) {
            warned.insert((*db)->path());
            prompter.message((*db)->schemaWarnings().join(u'\n'), QStringLiteral("Velmora"),
                             Prompter::Icon::Warning);
        }
    }
    if (version >= kSchemaVersion) return true;
    const QString title = QStringLiteral("Velmora");
    const QString which = tr("%1 was written by an earlier version of Velmora (database version "
                             "%2; this program's is %3).")
                              .arg(name)
                              .arg(version)
                              .arg(kSchemaVersion);
    // A non-administrator is only told, and false makes the caller log out.
    if (!s.isAdministrator()) {
        prompter.message(which + u' ' +
                             tr("It must be upgraded before this program can work on it: please "
                                "ask an administrator to log in and upgrade it."),
                         title, Prompter::Icon::Warning);
        return false;
    }
    QString steps;
    // Each step summary becomes a line "- <summary>" under "The upgrade brings:".
    for (const SchemaUpgradeStep &step : schemaUpgradeSteps(version))
        steps += QStringLiteral("\n- %1").arg(step.summary);
    const QString backupNote =
        pg ? tr("The upgrade runs in one transaction; copies of Velmora that use the database "
                "wait for it.")
           : tr("A backup of the file is written beside it first; copies of Velmora that have it "
                "open wait for the upgrade.");
    // The question comes last, after what the upgrade does, each part a paragraph of its own.
    if (!prompter.askYesNo(which + QStringLiteral("\n\n") + tr("The upgrade brings:") + steps +
                               QStringLiteral("\n\n") + backupNote + QStringLiteral("\n\n") +
                               tr("Upgrade it now?"),
                           title, true, 0)) {
        // Declining also returns false: the program works only on a database of its own version.
        prompter.message(tr("The database was left as it is. This program works only on a "
                            "database of its own version."),
                         title, Prompter::Icon::Information);
        return false;
    }
    QString report;
    if (pg) {
        const QString conninfo = connectionPostgresInfo(s.ConnectString);
        PgDatabase::close(conninfo); // its connection would hold the tables the upgrade alters
        const Result<PostgresUpgrade> done = upgradePostgresDatabase(conninfo);
        if (!done) {
            prompter.message(done.error(), title, Prompter::Icon::Critical);
            return false;
        }
        report = tr("The database was upgraded to version %1.").arg(kSchemaVersion);
    } else {
        // The file path comes from the session's connect string, not from the open Database.
        const QString path = connectionDatabaseFile(s.ConnectString);
        const Result<FileUpgrade> done = upgradeDatabaseFile(path, progress);
        if (!done) {
            prompter.message(done.error(), title, Prompter::Icon::Critical);
            return false;
        }
        report = tr("The database was upgraded to version %1; the backup of version %2 is "
                    "\"%3\".")
                     .arg(kSchemaVersion)
                     .arg(done->fromVersion)
                     .arg(done->backup);
    }
    prompter.message(report, title, Prompter::Icon::Information);
    return true;
}

} // namespace velmora
