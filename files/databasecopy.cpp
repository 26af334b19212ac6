#include "files/databasecopy.h"

#include "core/database.h"
#include "core/schemaobjects.h"
#include "core/schemaversion.h"
#include "core/tempnames.h"
#include "files/filesystem.h"
#include "files/progress.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <sqlite3.h>

#include <memory>

namespace velmora {
namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("DatabaseFiles", text);
}

constexpr int kPagesPerStep = 256; // 1 MB of 4 KB pages between progress reports

struct Connection
{
    sqlite3 *db = nullptr;
    ~Connection()
    {
        if (db) sqlite3_close_v2(db);
    }
};

QString sqliteMessage(sqlite3 *db, int rc)
{
    return QString::fromUtf8(db && sqlite3_errcode(db) == rc ? sqlite3_errmsg(db)
                                                             : sqlite3_errstr(rc));
}

Status openConnection(Connection &c, const QString &path, int flags)
{
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &c.db, flags, nullptr);
    if (rc != SQLITE_OK)
        return Status::failure(
            tr("The database file \"%1\" cannot be opened: %2").arg(path, sqliteMessage(c.db, rc)));
    sqlite3_extended_result_codes(c.db, 1);
    sqlite3_busy_timeout(c.db, Database::kBusyTimeoutMs);
    // A restore over a database is on the disk once it is reported done.
    sqlite3_exec(c.db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    return {};
}

int exec(sqlite3 *db, const char *sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

QString describe(int rc, const QString &path, const QString &reason)
{
    switch (rc & 0xff) {
    case SQLITE_FULL:
        return tr("The disk that holds \"%1\" is full.").arg(path);
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        return tr("\"%1\" is damaged or not a database (%2).").arg(path, reason);
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return tr("The database file \"%1\" stayed locked by another program for too long; "
                  "please try again.")
            .arg(path);
    case SQLITE_READONLY:
        return tr("The database file \"%1\" cannot be written (%2).").arg(path, reason);
    default:
        return tr("\"%1\" could not be copied: %2").arg(path, reason);
    }
}

// Copies every page of `src` into `dst`. The destination is written in one transaction that
// only commits at the end; on an error or a cancel it is rolled back.
Status copyPages(sqlite3 *src, sqlite3 *dst, const QString &srcPath, const QString &dstPath,
                 Progress &progress, int *failedCode = nullptr)
{
    sqlite3_backup *backup = sqlite3_backup_init(dst, "main", src, "main");
    if (!backup) {
        const int rc = sqlite3_errcode(dst);
        if (failedCode) *failedCode = rc;
        return Status::failure(describe(rc, dstPath, sqliteMessage(dst, rc)));
    }
    QElapsedTimer busySince;
    bool cancelled = false;
    int rc = SQLITE_OK;
    for (;;) {
        rc = sqlite3_backup_step(backup, kPagesPerStep);
        const int total = sqlite3_backup_pagecount(backup);
        if (!progress.update(total - sqlite3_backup_remaining(backup), total)) {
            cancelled = true;
            break;
        }
        if (rc == SQLITE_DONE) break;
        if (rc == SQLITE_OK) {
            busySince.invalidate();
            continue;
        }
        const int primary = rc & 0xff;
        if (primary != SQLITE_BUSY && primary != SQLITE_LOCKED) break;
        // Another program holds a lock on one of the files: wait for it within the timeout.
        if (!busySince.isValid()) busySince.start();
        if (busySince.elapsed() > Database::kBusyTimeoutMs) break;
        QThread::msleep(20);
    }
    const int finished = sqlite3_backup_finish(backup);
    if (cancelled) return Status::failure(cancelledMessage());
    if (rc == SQLITE_DONE && finished == SQLITE_OK) return {};
    const int code = rc == SQLITE_DONE ? finished : rc;
    if (failedCode) *failedCode = code;
    // An error of the source names the source, anything else the destination.
    const bool sourceFault = sqlite3_errcode(src) == code && (code & 0xff) != SQLITE_OK;
    return Status::failure(describe(code, sourceFault ? srcPath : dstPath,
                                    sqliteMessage(sourceFault ? src : dst, code)));
}

// Opens `sourcePath` for reading; read-write where allowed, so that a database in WAL mode
// can be read without another program having it open.
Status openSource(Connection &c, const QString &sourcePath)
{
    if (!QFileInfo(sourcePath).isFile())
        return Status::failure(tr("The database file \"%1\" does not exist.").arg(sourcePath));
    if (openConnection(c, sourcePath, SQLITE_OPEN_READWRITE)) return {};
    sqlite3_close_v2(c.db);
    c.db = nullptr;
    return openConnection(c, sourcePath, SQLITE_OPEN_READONLY);
}

// Writes `sourcePath` into the new file `destPath` (which must not exist).
Status copyIntoNewFile(sqlite3 *src, const QString &sourcePath, const QString &destPath,
                       Progress &progress)
{
    Status st;
    {
        Connection dst;
        st = openConnection(dst, destPath, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        // A private file until it is complete: no journal, no syncs on the way.
        if (st) {
            exec(dst.db, "PRAGMA journal_mode=OFF");
            exec(dst.db, "PRAGMA synchronous=OFF");
            st = copyPages(src, dst.db, sourcePath, destPath, progress);
        }
    }
    if (!st) {
        QFile::remove(destPath);
        removeDatabaseSideFiles(destPath);
    }
    return st;
}

} // namespace

Status snapshotDatabase(const QString &sourcePath, const QString &destPath, Progress &progress)
{
    Connection src;
    if (Status st = openSource(src, sourcePath); !st) return st;
    // A read transaction held over every step: each step reads the same snapshot, while
    // writers in other programs go on (WAL) and the copy never starts over.
    int rc = exec(src.db, "BEGIN");
    if (rc == SQLITE_OK) rc = exec(src.db, "SELECT count(*) FROM sqlite_master");
    if (rc != SQLITE_OK)
        return Status::failure(describe(rc, sourcePath, sqliteMessage(src.db, rc)));
    Status st = copyIntoNewFile(src.db, sourcePath, destPath, progress);
    exec(src.db, "COMMIT");
    return st;
}

Status checkVelmoraDatabase(const QString &path, Progress &progress)
{
    Connection c;
    if (Status st = openConnection(c, path, SQLITE_OPEN_READWRITE); !st) return st;
    struct Check
    {
        Progress *progress;
        bool cancelled = false;
    } check{&progress};
    // The integrity check reads every page: keep the window alive and let the user stop it.
    sqlite3_progress_handler(
        c.db, 100000,
        [](void *state) -> int {
            auto *s = static_cast<Check *>(state);
            if (!s->progress->update(0, 0)) s->cancelled = true;
            return s->cancelled ? 1 : 0;
        },
        &check);
    auto pragmaValue = [&](const char *sql, QString *text) -> int {
        sqlite3_stmt *stmt = nullptr;
        int rc = sqlite3_prepare_v2(c.db, sql, -1, &stmt, nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW) {
            *text = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
            rc = SQLITE_OK;
        }
        sqlite3_finalize(stmt);
        return rc;
    };
    const QString name = QFileInfo(path).fileName();
    auto notVelmora = [&](const QString &why) {
        return Status::failure(
            tr("\"%1\" is not a Velmora database this program can use (%2).").arg(name, why));
    };
    QString appId, version, integrity;
    int rc = pragmaValue("PRAGMA application_id", &appId);
    if (rc == SQLITE_OK) rc = pragmaValue("PRAGMA user_version", &version);
    if (rc != SQLITE_OK) return notVelmora(sqliteMessage(c.db, rc));
    if (appId.toInt() != kVelmoraApplicationId) return notVelmora(tr("no Velmora application id"));
    if (version.toInt() < 1 || version.toInt() > kSchemaVersion)
        return notVelmora(
            tr("database version %1; this program knows 1 to %2").arg(version).arg(kSchemaVersion));
    rc = pragmaValue("PRAGMA integrity_check(1)", &integrity);
    if (check.cancelled) return Status::failure(cancelledMessage());
    if (rc != SQLITE_OK) return notVelmora(sqliteMessage(c.db, rc));
    if (integrity != u"ok") return notVelmora(tr("damaged: %1").arg(integrity));
    return checkSchemaObjects(c.db, QStringLiteral("\"%1\"").arg(name), nullptr);
}

Status installDatabase(const QString &sourcePath, const QString &targetPath, Progress &progress)
{
    Connection src;
    if (Status st = openSource(src, sourcePath); !st) return st;
    removeAbandonedBeside(targetPath, QStringLiteral("new")); // what a killed restore left

    if (!QFileInfo::exists(targetPath)) {
        // Side files without their database would be read into the new one: they go first.
        removeDatabaseSideFiles(targetPath);
        const QString temp = temporaryNameBeside(targetPath, QStringLiteral("new"));
        Status st = copyIntoNewFile(src.db, sourcePath, temp, progress);
        if (st) st = syncFile(temp);
        if (st) st = replaceFile(temp, targetPath);
        if (!st) QFile::remove(temp);
        return st;
    }

    // This thread's own connection would keep statements prepared on the old content.
    if (!Database::close(targetPath))
        return Status::failure(tr("The database file \"%1\" is being saved to; please try again "
                                  "when the save is over.")
                                   .arg(targetPath));
    Connection dst;
    if (Status st = openConnection(dst, targetPath, SQLITE_OPEN_READWRITE); !st) return st;
    int failed = SQLITE_OK;
    Status st = copyPages(src.db, dst.db, sourcePath, targetPath, progress, &failed);
    if (st || (failed & 0xff) != SQLITE_NOTADB) return st;

    // The target is no database at all, so nobody has it open: replace the file itself.
    sqlite3_close_v2(dst.db);
    dst.db = nullptr;
    const QString temp = temporaryNameBeside(targetPath, QStringLiteral("new"));
    st = copyIntoNewFile(src.db, sourcePath, temp, progress);
    if (st) st = syncFile(temp);
    if (st) {
        removeDatabaseSideFiles(targetPath);
        st = replaceFile(temp, targetPath);
    }
    if (!st) QFile::remove(temp);
    return st;
}

} // namespace velmora
