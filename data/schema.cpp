/*
 * Creates the SQLite form of the schema. createDatabase checks that the connection holds no schema
 * objects, opens a write transaction, runs each compiled-in script of kSchemaScripts in table
 * order, stamps the application id and user version, and then commits, or rolls back when any step
 * fails. createDatabaseFile runs that on a fresh file built under a temporary part name, and moves
 * it to the requested path only after every step has succeeded; on any failure it removes the part
 * file. The name lookups read the same script table that the run uses.
 */
#include "data/schema.h"

#include "core/schemaversion.h"
#include "core/tempnames.h"
#include "core/schemascripts.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

namespace velmora {
namespace {

// Translation context for the messages of this file.
QString tr(const char *text)
{
    return QCoreApplication::translate("velmora::Schema", text);
}

QString lastError(sqlite3 *db)
{
    return QString::fromUtf8(sqlite3_errmsg(db));
}

// Runs one or more statements. On failure it prefers the message that sqlite3_exec allocated and
// falls back to the connection's last error; the message is freed either way, and sqlite3_free
// accepts null.
Status exec(sqlite3 *db, const QString &sql)
{
    char *message = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &message) == SQLITE_OK)
        return {};
    const QString text = message ? QString::fromUtf8(message) : lastError(db);
    sqlite3_free(message);
    return Status::failure(text);
}

// Counts every row of sqlite_master, which means tables, indexes, views and triggers, so zero
// means an empty database. The statement is finalized before the step's result is judged, so both
// outcomes release it.
Result<int> countSchemaObjects(sqlite3 *db)
{
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_master", -1, &stmt, nullptr) !=
        SQLITE_OK)
        return Result<int>::failure(lastError(db));
    int count = 0;
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) count = sqlite3_column_int(stmt, 0);
    sqlite3_finalize(stmt);
    if (rc != SQLITE_ROW) return Result<int>::failure(lastError(db));
    return count;
}

Status runScripts(sqlite3 *db)
{
    // The scripts run in table order. The first failure stops the loop and names the failing
    // script; the rollback is left to createDatabase.
    for (int i = 0; i < kSchemaScriptCount; ++i) {
        const Status st = exec(db, QString::fromUtf8(kSchemaScripts[i].sql));
        if (!st)
            return Status::failure(
                tr("The database schema could not be written (%1.sql): %2")
                    .arg(QString::fromLatin1(kSchemaScripts[i].name), st.error()));
    }
    const Status st =
        exec(db, QStringLiteral("PRAGMA application_id = %1; PRAGMA user_version = %2;")
                     .arg(kVelmoraApplicationId)
                     .arg(kSchemaVersion));
    if (!st)
        return Status::failure(tr("The database version could not be written: %1").arg(st.error()));
    return {};
}

} // namespace

Status createDatabase(sqlite3 *db)
{
    const Result<int> objects = countSchemaObjects(db);
    if (!objects)
        return Status::failure(tr("The database cannot be read: %1").arg(objects.error()));
    // Any schema object at all refuses the database, whether Velmora wrote it or not.
    if (*objects > 0)
        return Status::failure(tr("The database is not empty; a new Velmora database needs an "
                                  "empty file."));

    // BEGIN IMMEDIATE takes the write lock before the first script runs. From here on, every
    // script and the stamp commit or roll back together.
    if (const Status st = exec(db, QStringLiteral("BEGIN IMMEDIATE")); !st)
        return Status::failure(tr("The database cannot be written: %1").arg(st.error()));
    if (const Status st = runScripts(db); !st) {
        // The result of the rollback is ignored, because the script's error is the one reported.
        static_cast<void>(exec(db, QStringLiteral("ROLLBACK")));
        return st;
    }
    if (const Status st = exec(db, QStringLiteral("COMMIT")); !st) {
        // A COMMIT that fails can leave the transaction open, so it is rolled back before the
        // error is returned.
        static_cast<void>(exec(db, QStringLiteral("ROLLBACK")));
        return Status::failure(tr("The database cannot be written: %1").arg(st.error()));
    }
    return {};
}

Status createDatabaseFile(const QString &path)
{
    // An existing path is never touched, not even an empty file.
    if (QFileInfo::exists(path))
        return Status::failure(tr("The file %1 already exists; it is left as it is.").arg(path));

    // Built under a name of its own and renamed when complete, so that nobody ever opens a half
    // written database under the final name.
    removeAbandonedBeside(path, QStringLiteral("part"));
    const QString part = temporaryNameBeside(path, QStringLiteral("part"));
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(part).constData(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    Status st;
    // sqlite3_open_v2 can hand back a handle even when it fails. Its message is then more specific
    // than the text for the bare result code.
    if (rc != SQLITE_OK) {
        st = Status::failure(
            tr("The database file %1 cannot be created: %2")
                .arg(path, db ? lastError(db) : QString::fromUtf8(sqlite3_errstr(rc))));
    } else {
        // The file is new and private until the rename: a journal on disk would buy nothing.
        st = exec(db, QStringLiteral("PRAGMA journal_mode = MEMORY"));
        if (st)
            st = createDatabase(db);
        else
            st = Status::failure(
                tr("The database file %1 cannot be created: %2").arg(path, st.error()));
    }
    // The handle is closed on every path. A close failure replaces only a success, so an earlier
    // error is kept.
    if (sqlite3_close(db) != SQLITE_OK && st)
        st = Status::failure(
            tr("The database file %1 cannot be closed: %2").arg(path, lastError(db)));
    // QFile::rename does not overwrite an existing file. A file that appeared under the final name
    // in the meantime therefore makes this step fail instead of being replaced.
    if (st && !QFile::rename(part, path))
        st = Status::failure(tr("The database file %1 cannot be created: the name is taken or the "
                                "folder is not writable.")
                                 .arg(path));
    // Any failure removes the part file.
    if (!st) QFile::remove(part);
    return st;
}

QStringList schemaScriptNames()
{
    QStringList names;
    for (int i = 0; i < kSchemaScriptCount; ++i)
        names << QString::fromLatin1(kSchemaScripts[i].name);
    return names;
}

// A name that is not in the table gives an empty string.
QString schemaScript(const QString &name)
{
    for (int i = 0; i < kSchemaScriptCount; ++i)
        if (name == QLatin1String(kSchemaScripts[i].name))
            return QString::fromUtf8(kSchemaScripts[i].sql);
    return {};
}

} // namespace velmora
