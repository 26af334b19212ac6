/*
 * The command-line administration tool: run() finds the subcommand by name in the table that
 * commands() builds, parses the remaining arguments with that command's own options, checks
 * argument counts and required values, logs in to a database file or a PostgreSQL database when
 * the command needs one, then calls the command's run function and closes every database. Each
 * Command bundles its help texts, its options and a lambda that returns the exit status.
 * g_conninfo is the one piece of shared state: run() sets it before a command runs, and commands
 * read it to choose between the file path and the PostgreSQL path. Failures go to stderr as a
 * single line through failWith, and progress goes to stderr only when stderr is a terminal.
 */
#include "admin/admincommands.h"
#include "admin/importmail.h"
#include "report/pageexport.h"
#include "report/recordreport.h"
#include "report/recordvalues.h"

#include "core/dataaccess.h"
#include "core/database.h"
#include "core/pgdatabase.h"
#include "core/inifile.h"
#include "core/pgsettings.h"
#include "core/programfolder.h"
#include "core/session.h"
#include "core/tempnames.h"
#include "core/userauth.h"
#include "core/schemaversion.h"
#include "data/pgmigrate.h"
#include "data/schemaupgrade.h"
#include "files/archive.h"
#include "files/databasecopy.h"
#include "files/databasefiles.h"
#include "files/databaseupgrade.h"
#include "files/progress.h"
#include "mail/calendarexport.h"
#include "mail/contactexport.h"
#include "mail/mailclientimport.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cstdio>
#include <functional>
#include <limits>
#include <unistd.h>

namespace velmora::admin {
namespace {

// Every string here is translated in the single "velmora-admin" context, so translators find them
// together whichever function uses them.
QString tr(const char *text)
{
    return QCoreApplication::translate("velmora-admin", text);
}

// Process exit statuses: Ok when the work is done, Failed when the command ran but could not do
// its work, and Usage when the command line itself is malformed. failWith uses Failed unless told
// otherwise.
enum Exit { Ok = 0, Failed = 1, Usage = 2 };

// Converts to the local 8-bit encoding so the terminal shows non-ASCII text, and adds the newline
// that callers leave out.
void printLine(std::FILE *to, const QString &text)
{
    std::fprintf(to, "%s\n", text.toLocal8Bit().constData());
}

// One line on stderr, whatever line breaks the message holds.
int failWith(const QString &reason, int status = Failed)
{
    // simplified() turns every run of whitespace, line breaks included, into one space and trims
    // both ends. For example, "cannot open\n  file " becomes "cannot open file", so a script that
    // reads stderr by line gets exactly one line.
    QString line = reason.simplified();
    printLine(stderr, QStringLiteral("velmora-admin: ") + line);
    // Returning the status lets every caller fail and exit in a single statement, "return
    // failWith(...)".
    return status;
}

// A percentage on stderr while it is a terminal; silent in scripts and cron.
class TerminalProgress final : public Progress
{
public:
    // The terminal check is made once, at construction. When stderr is redirected, begin and
    // update print nothing, m_open stays false, and finishLine never prints a newline either.
    TerminalProgress()
        : m_terminal(::isatty(STDERR_FILENO) == 1)
    {}
    // Ends any line a previous label left open, so two labels never share a line. It also resets
    // m_percent to -1 so that show(0) prints even when the previous label stopped at 0.
    void begin(const QString &label) override
    {
        if (!m_terminal) return;
        finishLine();
        m_label = label;
        m_percent = -1;
        m_open = true;
        show(0);
    }
    bool update(qint64 done, qint64 total) override
    {
        // Integer percentage: done 250 of total 1000 shows 25. A total of 0 or less is skipped,
        // which avoids a division by zero. The function returns true on every call, printed or
        // not.
        if (m_terminal && total > 0) show(int(done * 100 / total));
        return true;
    }
    // end() and the destructor both call finishLine, which does nothing once the line is closed,
    // so calling end() before destruction still prints only one newline.
    void end() override { finishLine(); }
    ~TerminalProgress() override { finishLine(); }

private:
    // Prints only when the whole percentage changes, so many small updates cost one write each.
    // "\r" returns to the start of the line so each value overwrites the last, and %3d pads to
    // three columns, as in "  7%".
    void show(int percent)
    {
        if (percent == m_percent) return;
        m_percent = percent;
        std::fprintf(stderr, "\r%s %3d%%", m_label.toLocal8Bit().constData(), percent);
        // The line has no newline yet, so it is flushed explicitly to make it appear at once.
        std::fflush(stderr);
    }
    // m_open records that a line without a newline is on screen; closing it keeps later stderr
    // messages off the progress line.
    void finishLine()
    {
        if (!m_open) return;
        std::fputc('\n', stderr);
        m_open = false;
    }

    // Whether stderr was a terminal at construction; everything but finishLine depends on it.
    bool m_terminal;
    // True between begin() and finishLine() while a progress line is unterminated.
    bool m_open = false;
    QString m_label;
    // The last percentage printed, or -1 when nothing has been printed for the current label.
    int m_percent = -1;
};

// One subcommand. name is matched against the first argument that is not an option, summary
// appears in the overview and as the parser's description, and synopsis replaces the Usage line of
// the command's --help.
struct Command
{
    QString name;
    QString summary;
    QString synopsis;
    bool login = false;   // reads or changes a database: logs in to it first
    int positionals = 0;  // arguments without an option name it takes (report KIND KEY)
    QStringList required; // options without which it does not start
    QList<QCommandLineOption> options;
    // Returns the exit status. db is the database file that run() resolved; it is empty when the
    // command works on PostgreSQL (g_conninfo is set then) and for commands that do not log in.
    std::function<int(const QCommandLineParser &, const QString &db)> run;
};

// Shared by new, backup, restore, report and both exports. migrate declares its own --replace
// because there it also means writing over a PostgreSQL database.
const QCommandLineOption kReplace(QStringLiteral("replace"),
                                  QStringLiteral("Replace the output file when it exists."));

// Every output option is named --out; only its help text and value name differ from one command to
// the next.
QCommandLineOption outOption(const QString &help, const QString &value)
{
    return QCommandLineOption(QStringLiteral("out"), help, value);
}

// The PostgreSQL database a command works on (--pg, or the program's own connection when it
// works on PostgreSQL); empty when it works on a file.
QString g_conninfo;

// The options every command that logs in takes.
QList<QCommandLineOption> loginOptions()
{
    // These options are added to the parser only for commands with login set, and splitCommand
    // also reads them to know which options take a value. Because --user has the default "admin",
    // parser.value("user") is never empty unless an empty name is given.
    return {QCommandLineOption(QStringLiteral("db"),
                               QStringLiteral("The database file (default: the database the "
                                              "program uses: its file, key \"Database\" of its "
                                              "settings file, or its PostgreSQL connection when "
                                              "it works on PostgreSQL, Web=2; a program that "
                                              "works on a remote server, Web=1, needs --db or "
                                              "--pg)."),
                               QStringLiteral("FILE")),
            QCommandLineOption(QStringLiteral("pg"),
                               QStringLiteral("The PostgreSQL database (a libpq connection "
                                              "string) instead of a file; a password is best "
                                              "given in PGPASSWORD or ~/.pgpass."),
                               QStringLiteral("CONNINFO")),
            QCommandLineOption(QStringLiteral("user"),
                               QStringLiteral("Log in as NAME (default admin); the password is "
                                              "read from the environment variable "
                                              "VELMORA_PASSWORD."),
                               QStringLiteral("NAME"), QStringLiteral("admin"))};
}

// An output file that exists is replaced only when the caller says so: a script never loses
// a file by a typing slip, and nothing ever asks.
int refuseExisting(const QCommandLineParser &p, const QString &path)
{
    // Called before any work is done, so a refused output costs nothing. It returns Ok (0) so that
    // callers can chain it as "if (int rc = ...) return rc".
    if (QFileInfo::exists(path) && !p.isSet(QStringLiteral("replace")))
        return failWith(tr("\"%1\" exists; add --replace to replace it.").arg(path));
    return Ok;
}

int requireValue(const QCommandLineParser &p, const QString &option)
{
    // An option given with an empty value counts as missing, so "--out ''" is refused with Usage
    // just as a missing --out is.
    if (p.value(option).isEmpty())
        return failWith(tr("--%1 is missing (see --help).").arg(option), Usage);
    return Ok;
}

// The mail-store imports: --from is a file or a folder of them; the keys the window would ask
// for are options, 0 when not given.
QCommandLineOption keyOption(const QString &name, const QString &what)
{
    // The default "0" means readKey always has a value to parse, even when the option is absent.
    return QCommandLineOption(name, QStringLiteral("The %1 of the new rows (default 0).").arg(what),
                              QStringLiteral("KEY"), QStringLiteral("0"));
}

// Parses as 64-bit first, so a value beyond int is refused instead of wrapping around. "12" stores
// 12, while "-3", "3000000000" and "12a" all fail with Usage. *key is written only on success.
int readKey(const QCommandLineParser &p, const QString &option, long *key)
{
    bool ok = false;
    const qlonglong value = p.value(option).toLongLong(&ok);
    if (!ok || value < 0 || value > std::numeric_limits<int>::max())
        return failWith(tr("--%1 must be a record key (a whole number of 0 or more).").arg(option),
                        Usage);
    *key = long(value);
    return Ok;
}

// Folder progress on a terminal, as the import window shows it.
class TerminalImportObserver final : public ImportObserver
{
public:
    // Each folder starts a new progress line labelled with its path. The item count is kept as the
    // total for the itemDone updates that follow.
    void beginFolder(const QString &path, int items) override
    {
        m_items = items;
        m_progress.begin(path);
    }
    // Shows index out of the folder's item count; a folder with 0 items prints nothing past its
    // 0%. It returns true for every item.
    bool itemDone(int index, const QString &) override
    {
        m_progress.update(index, m_items);
        return true;
    }

private:
    // One progress line is reused for every folder in turn; begin() closes the previous one.
    TerminalProgress m_progress;
    int m_items = 0;
};

// Builds one of the three mail-store import commands. The captured kind decides which key options
// are read and which import runs; the keys are appended after --from in the options and in the
// synopsis.
Command importCommand(MailItemKind kind, const QString &name, const QString &summary,
                      const QList<QCommandLineOption> &keys)
{
    Command c;
    c.name = name;
    c.summary = summary;
    QString synopsis = name + QStringLiteral(" --from PATH [--db FILE | --pg CONNINFO] [--user NAME]");
    for (const QCommandLineOption &o : keys)
        synopsis += QStringLiteral(" [--%1 KEY]").arg(o.names().first());
    c.synopsis = synopsis;
    c.login = true;
    c.options = {QCommandLineOption(QStringLiteral("from"),
                                    QStringLiteral("A file, or a folder whose files (and "
                                                   "sub-folders' files) are read."),
                                    QStringLiteral("PATH"))};
    c.options += keys;
    c.required = {QStringLiteral("from")};
    c.run = [kind](const QCommandLineParser &p, const QString &) {
        // --from is resolved before any key is read, so a bad path is reported with status 1 even
        // when a key is also wrong.
        const auto folders = collectMailClientFolders(p.value(QStringLiteral("from")), kind);
        if (!folders) return failWith(folders.error());
        TerminalImportObserver observer;
        // Starts as a failure with an empty message; each of the three branches below assigns it
        // before it is tested.
        Result<ImportSummary> done = Result<ImportSummary>::failure(QString());
        if (kind == MailItemKind::Contact) {
            ContactImportOptions o;
            // The keys are read one at a time, and the first one that is not a valid key ends the
            // command with Usage before anything is imported.
            if (int rc = readKey(p, QStringLiteral("person-category"), &o.personCategory))
                return rc;
            if (int rc = readKey(p, QStringLiteral("person-type"), &o.personType)) return rc;
            if (int rc = readKey(p, QStringLiteral("company-category"), &o.companyCategory))
                return rc;
            if (int rc = readKey(p, QStringLiteral("company-type"), &o.companyType)) return rc;
            done = importContacts(folders.value(), o, observer);
        } else if (kind == MailItemKind::Task) {
            TaskImportOptions o;
            if (int rc = readKey(p, QStringLiteral("category"), &o.category)) return rc;
            if (int rc = readKey(p, QStringLiteral("type"), &o.type)) return rc;
            if (int rc = readKey(p, QStringLiteral("project"), &o.project)) return rc;
            done = importTasks(folders.value(), o, observer);
        } else {
            // The calendar import takes no keys, matching the empty key list passed for
            // import-calendar.
            done = importCalendar(folders.value(), observer);
        }
        if (!done) return failWith(done.error());
        // The summary is printed even when some files were unreadable. The status is then 1, so a
        // script sees a partial import as a failure while stdout still tells what was added.
        printLine(stdout, importSummaryText(kind, done.value()));
        if (!done->unreadable.isEmpty())
            return failWith(tr("%1 files could not be read.").arg(done->unreadable.size()));
        return int(Ok);
    };
    return c;
}

// The name the copy of a PostgreSQL database has in its backup: its database name as a file.
QString backupEntryFor(const QString &conninfo)
{
    // Uses the dbname of the connection string and replaces every character outside letters,
    // digits, "_", "." and "-" with "_". For example, dbname "sales db" gives "sales_db.mdb". An
    // empty name, or one starting with a dot, falls back to "plandb".
    QString name = parsePgConninfo(conninfo).value(QStringLiteral("dbname"));
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9_.-]"));
    name.replace(unsafe, QStringLiteral("_"));
    if (name.isEmpty() || name.startsWith(u'.')) name = QStringLiteral("plandb");
    return name + QStringLiteral(".mdb");
}

// A PostgreSQL database into the backup format of a file: a database file written from one
// snapshot of the server (a migration), in a zip archive of its own.
Status backupPostgres(const QString &conninfo, const QString &archive, Progress &progress)
{
    // Clears leftovers under both temporary suffixes used beside the archive before a new
    // temporary name is taken.
    removeAbandonedBeside(archive, QStringLiteral("snapshot"));
    removeAbandonedBeside(archive, QStringLiteral("part"));
    const QString snapshot = temporaryNameBeside(archive, QStringLiteral("snapshot"));
    progress.begin(tr("Copying the database ..."));
    // The snapshot has a fresh temporary name, so it is written with the replace flag off, the
    // same flag position that migrate passes replace in. Migration progress feeds the same
    // progress display.
    Status st = migrateFromPostgres(conninfo, snapshot, false, [&](qint64 done, qint64 total) {
        progress.update(done, total);
    });
    // The archive is written only from a complete snapshot; otherwise the migration's error is the
    // one returned.
    if (st) {
        progress.begin(tr("Writing the backup file ..."));
        st = writeSingleFileArchive(archive, snapshot, backupEntryFor(conninfo), progress);
    }
    // The snapshot and its side files are removed whether or not the archive was written, so only
    // the archive is left behind.
    QFile::remove(snapshot);
    removeDatabaseSideFiles(snapshot);
    return st;
}

// The steps an upgrade from `version` runs, one line each.
void printSteps(const QString &database, int version)
{
    // A database at or beyond this program's version gets one line. Otherwise a header is printed,
    // then one line per step from schemaUpgradeSteps(version), such as "  5 -> 6: ...".
    if (version >= kSchemaVersion) {
        printLine(stdout, tr("%1 is up to date (version %2).").arg(database).arg(version));
        return;
    }
    printLine(stdout, tr("%1 is version %2; this program's version is %3. The upgrade runs:")
                          .arg(database)
                          .arg(version)
                          .arg(kSchemaVersion));
    for (const SchemaUpgradeStep &step : schemaUpgradeSteps(version))
        printLine(stdout, QStringLiteral("  %1 -> %2: %3")
                              .arg(step.fromVersion)
                              .arg(step.toVersion)
                              .arg(step.summary));
}

// Builds the upgrade command. --dry-run only reads the schema version; the real upgrade requires
// an administrator and takes either the PostgreSQL path or the file path, chosen by g_conninfo.
Command upgradeCommand()
{
    Command c;
    c.name = QStringLiteral("upgrade");
    c.summary = QStringLiteral(
        "Bring a database an earlier Velmora wrote to this program's schema version, in one "
        "transaction; a file gets a backup beside it first (NAME-vVERSION.zip).");
    c.synopsis = QStringLiteral("upgrade [--db FILE | --pg CONNINFO] [--user NAME] [--dry-run]");
    c.login = true;
    c.options = {QCommandLineOption(QStringLiteral("dry-run"),
                                    QStringLiteral("List the steps and change nothing."))};
    c.run = [](const QCommandLineParser &p, const QString &db) {
        // g_conninfo was set by run() during login, before this lambda is called.
        const bool pg = !g_conninfo.isEmpty();
        const QString name = pg ? tr("The PostgreSQL database") : QStringLiteral("\"%1\"").arg(db);
        // The dry run comes before the administrator check, so any user who can log in may list
        // the steps.
        if (p.isSet(QStringLiteral("dry-run"))) {
            Result<int> version = Result<int>::failure(QString());
            if (pg) {
                const Result<PgDatabase *> open = sessionPgDatabase();
                version = open ? Result<int>((*open)->schemaVersion())
                               : Result<int>::failure(open.error());
            } else {
                version = databaseFileVersion(db);
            }
            if (!version) return failWith(version.error());
            printSteps(name, *version);
            return int(Ok);
        }
        if (!Session::current().isAdministrator())
            return failWith(tr("Only an administrator can upgrade a database; log in as one "
                               "(--user)."));
        int from = 0;
        QString backup;
        if (pg) {
            // This program's own connection holds no lock the upgrade would wait for.
            Logout();
            // All PostgreSQL connections of this process are closed too, not only the session's;
            // run() closes everything again after the command.
            PgDatabase::closeAll();
            const Result<PostgresUpgrade> done =
                upgradePostgresDatabase(g_conninfo);
            if (!done) return failWith(done.error());
            // When nothing needed upgrading, from is set to kSchemaVersion so that the "up to
            // date" message below is chosen.
            from = done->upgraded ? done->fromVersion : kSchemaVersion;
        } else {
            TerminalProgress progress;
            const Result<FileUpgrade> done = upgradeDatabaseFile(db, progress);
            progress.end();
            if (!done) return failWith(done.error());
            // For a file, an empty backup path is taken to mean that no upgrade ran, and it leads
            // to the same "up to date" message.
            from = done->backup.isEmpty() ? kSchemaVersion : done->fromVersion;
            backup = done->backup;
        }
        // Three outcomes. The second message can come only from PostgreSQL, because a file either
        // has a backup (third message) or was up to date (first message).
        if (from >= kSchemaVersion)
            printLine(stdout, tr("%1 is up to date (version %2); nothing was done.")
                                  .arg(name)
                                  .arg(kSchemaVersion));
        else if (backup.isEmpty())
            printLine(stdout, tr("%1 was upgraded from version %2 to %3.")
                                  .arg(name)
                                  .arg(from)
                                  .arg(kSchemaVersion));
        else
            printLine(stdout, tr("%1 was upgraded from version %2 to %3; the backup of version %2 "
                                 "is \"%4\".")
                                  .arg(name)
                                  .arg(from)
                                  .arg(kSchemaVersion)
                                  .arg(backup));
        return int(Ok);
    };
    return c;
}

// The order of this list is the order of the overview's command list. Commands whose login is
// false (migrate, new, restore) get no --db, --pg or --user and are run without a session.
QList<Command> commands()
{
    QList<Command> list;

    Command migrate;
    migrate.name = QStringLiteral("migrate");
    migrate.summary = QStringLiteral(
        "Copy a database file into PostgreSQL (--from FILE --to-pg CONNINFO) or back "
        "(--from-pg CONNINFO --to FILE), keys kept, in one transaction. A password is best given "
        "in PGPASSWORD or ~/.pgpass rather than in CONNINFO.");
    migrate.synopsis = QStringLiteral(
        "migrate (--from FILE --to-pg CONNINFO | --from-pg CONNINFO --to FILE) [--replace]");
    migrate.options = {
        QCommandLineOption(QStringLiteral("from"), QStringLiteral("The database file to copy."),
                           QStringLiteral("FILE")),
        QCommandLineOption(QStringLiteral("to-pg"),
                           QStringLiteral("The PostgreSQL database to copy into (a libpq "
                                          "connection string)."),
                           QStringLiteral("CONNINFO")),
        QCommandLineOption(QStringLiteral("from-pg"),
                           QStringLiteral("The PostgreSQL database to copy."),
                           QStringLiteral("CONNINFO")),
        QCommandLineOption(QStringLiteral("to"), QStringLiteral("The database file to write."),
                           QStringLiteral("FILE")),
        QCommandLineOption(QStringLiteral("replace"),
                           QStringLiteral("Write over a PostgreSQL database that holds tables, or "
                                          "replace an existing file."))};
    migrate.run = [](const QCommandLineParser &p, const QString &) {
        // Exactly one complete pair must be given and nothing from the other pair. For example,
        // "--from a --to-pg b --to c" is refused because --to is set, and "--from a" alone is
        // refused because both flags are false.
        const bool toPg = p.isSet(QStringLiteral("from")) && p.isSet(QStringLiteral("to-pg"));
        const bool fromPg = p.isSet(QStringLiteral("from-pg")) && p.isSet(QStringLiteral("to"));
        if (toPg == fromPg ||
            (toPg && (p.isSet(QStringLiteral("from-pg")) || p.isSet(QStringLiteral("to")))) ||
            (fromPg && (p.isSet(QStringLiteral("from")) || p.isSet(QStringLiteral("to-pg")))))
            return failWith(tr("Give either --from FILE --to-pg CONNINFO or --from-pg CONNINFO "
                               "--to FILE (see --help)."),
                            Usage);
        // For --to-pg, replace allows writing over a database that holds tables; for --to, it
        // allows replacing the file.
        const bool replace = p.isSet(QStringLiteral("replace"));
        TerminalProgress terminal;
        terminal.begin(toPg ? tr("Copying into PostgreSQL") : tr("Copying into the file"));
        // Adapts the migration callback to the terminal display; terminal is captured by reference
        // and outlives every call.
        const MigrationProgress progress = [&terminal](qint64 done, qint64 total) {
            terminal.update(done, total);
        };
        Status st;
        const QString to = p.value(QStringLiteral("to"));
        if (toPg) {
            st = migrateToPostgres(p.value(QStringLiteral("from")),
                                   p.value(QStringLiteral("to-pg")), replace, progress);
        } else if (replace && QFileInfo::exists(to)) {
            // Another copy of the program may have the file open, its write-ahead log beside
            // it under the file's name: a file renamed over it would be read with that log. So
            // the copy is written beside it and put in its place as a restore does, page by
            // page in one transaction.
            removeAbandonedBeside(to, QStringLiteral("migrate"));
            // Takes a fresh name beside the target, on the same volume, after clearing leftovers
            // under the same suffix.
            const QString copy = temporaryNameBeside(to, QStringLiteral("migrate"));
            // The copy's name is new, so replace is off here; the existing target is handled by
            // installDatabase.
            st = migrateFromPostgres(p.value(QStringLiteral("from-pg")), copy, false, progress);
            if (st) {
                terminal.begin(tr("Replacing %1").arg(to));
                // The label changes to the install step on the same display, which begin() moves
                // to a new line.
                st = installDatabase(copy, to, terminal);
            }
            // The temporary copy and its side files are removed whether the install succeeded or
            // failed.
            QFile::remove(copy);
            removeDatabaseSideFiles(copy);
        } else {
            // No existing file or no --replace: the migration writes the target itself and
            // receives the user's flag.
            st = migrateFromPostgres(p.value(QStringLiteral("from-pg")), to, replace, progress);
        }
        // Closes the progress line on all three paths before any error is printed, so the error
        // starts on its own line.
        terminal.end();
        return st ? int(Ok) : failWith(st.error());
    };
    list << migrate;

    list << upgradeCommand();

    Command create;
    // Needs no login: it copies the template found in the program's folder.
    create.name = QStringLiteral("new");
    create.summary = QStringLiteral("Write a new, empty database from the program's template.");
    create.synopsis = QStringLiteral("new --out FILE [--replace]");
    create.options = {outOption(QStringLiteral("The new database file."), QStringLiteral("FILE")),
                      kReplace};
    create.required = {QStringLiteral("out")};
    create.run = [](const QCommandLineParser &p, const QString &) {
        const QString out = p.value(QStringLiteral("out"));
        // The output is checked before the template, so an existing output is reported even when
        // the template is missing.
        if (int rc = refuseExisting(p, out)) return rc;
        const QString templatePath = programFile(QStringLiteral("iplandb.ddb"));
        if (!QFileInfo::exists(templatePath))
            return failWith(tr("The template \"%1\" does not exist.").arg(templatePath));
        TerminalProgress progress;
        if (Status st = createDatabaseFromTemplate(templatePath, out, progress); !st)
            return failWith(st.error());
        return int(Ok);
    };
    list.append(create);

    Command backup;
    backup.name = QStringLiteral("backup");
    backup.summary = QStringLiteral(
        "Write a zip archive of a consistent copy of the database: of a file, or of PostgreSQL "
        "as a database file made from one snapshot, which restore and migrate --to-pg take "
        "back.");
    backup.synopsis =
        QStringLiteral("backup [--db FILE | --pg CONNINFO] --out ZIP [--user NAME] [--replace]");
    backup.login = true;
    backup.options = {outOption(QStringLiteral("The backup archive."), QStringLiteral("ZIP")),
                      kReplace};
    backup.required = {QStringLiteral("out")};
    // db is the file from run() when g_conninfo is empty; otherwise the PostgreSQL database is
    // snapshotted.
    backup.run = [](const QCommandLineParser &p, const QString &db) {
        const QString out = p.value(QStringLiteral("out"));
        if (int rc = refuseExisting(p, out)) return rc;
        TerminalProgress progress;
        const Status st = g_conninfo.isEmpty() ? backupDatabase(db, out, progress)
                                               : backupPostgres(g_conninfo, out, progress);
        if (!st) return failWith(st.error());
        return int(Ok);
    };
    list.append(backup);

    Command restore;
    restore.name = QStringLiteral("restore");
    restore.summary = QStringLiteral("Write the database of a backup archive into FILE.");
    restore.synopsis = QStringLiteral("restore --zip ZIP --out FILE [--replace]");
    restore.options = {
        QCommandLineOption(QStringLiteral("zip"), QStringLiteral("The backup archive."),
                           QStringLiteral("ZIP")),
        outOption(QStringLiteral("The database file to write."), QStringLiteral("FILE")), kReplace};
    restore.required = {QStringLiteral("zip"), QStringLiteral("out")};
    // Needs no login. The program folder's "TMP" path is passed to restoreDatabase along with the
    // archive and the output.
    restore.run = [](const QCommandLineParser &p, const QString &) {
        const QString out = p.value(QStringLiteral("out"));
        if (int rc = refuseExisting(p, out)) return rc;
        TerminalProgress progress;
        if (Status st = restoreDatabase(p.value(QStringLiteral("zip")), out,
                                        programFile(QStringLiteral("TMP")), progress);
            !st)
            return failWith(st.error());
        return int(Ok);
    };
    list.append(restore);

    Command report;
    report.name = QStringLiteral("report");
    report.summary = QStringLiteral("Write the record report of one record as a PDF file, as the "
                                    "editor's Print shows it.");
    report.synopsis = QStringLiteral("report KIND KEY --pdf OUT [--db FILE | --pg CONNINFO] "
                                     "[--user NAME] [--replace]   (KIND: task, project, person, company, "
                                     "material, document, account)");
    report.login = true;
    report.positionals = 2;
    report.options = {QCommandLineOption(QStringLiteral("pdf"), QStringLiteral("The PDF file."),
                                         QStringLiteral("OUT")),
                      kReplace};
    report.required = {QStringLiteral("pdf")};
    // run() has already checked that exactly two positional arguments exist.
    report.run = [](const QCommandLineParser &p, const QString &) {
        const QString kind = p.positionalArguments().value(0);
        bool ok = false;
        // The kind is checked before the key, so "report foo x" reports the unknown kind. Then a
        // key of 0, a negative key or a key that is not a number, such as "x", is refused with
        // Usage.
        const long key = p.positionalArguments().value(1).toLong(&ok);
        const RecordForm *form = recordForm(kind);
        if (!form) return failWith(tr("Unknown kind \"%1\" (see --help).").arg(kind), Usage);
        if (!ok || key <= 0)
            return failWith(
                tr("The key \"%1\" is not a record key.").arg(p.positionalArguments().value(1)),
                Usage);
        const QString out = p.value(QStringLiteral("pdf"));
        if (int rc = refuseExisting(p, out)) return rc;
        const Result<RecordValues> values = readRecordValues(form->kind, key);
        if (!values) return failWith(values.error());
        // The report font comes from the program's settings file, so the PDF is laid out with that
        // font.
        const Report r = buildRecordReport(*form, *values, readReportFont(settingsFile()));
        if (Status st = writePdf(layoutReport(r), out); !st) return failWith(st.error());
        return int(Ok);
    };
    list.append(report);

    // The three imports differ only in their kind, texts and key options; importCommand builds the
    // rest.
    list.append(importCommand(
        MailItemKind::Contact, QStringLiteral("import-contacts"),
        QStringLiteral("Add the persons and companies of .vcf contacts that are not there yet."),
        {keyOption(QStringLiteral("person-category"), QStringLiteral("person category")),
         keyOption(QStringLiteral("person-type"), QStringLiteral("person type")),
         keyOption(QStringLiteral("company-category"), QStringLiteral("company category")),
         keyOption(QStringLiteral("company-type"), QStringLiteral("company type"))}));
    list.append(importCommand(
        MailItemKind::Task, QStringLiteral("import-tasks"),
        QStringLiteral("Add the tasks (VTODO) of .ics files whose names are not there yet."),
        {keyOption(QStringLiteral("category"), QStringLiteral("task category")),
         keyOption(QStringLiteral("type"), QStringLiteral("task type")),
         keyOption(QStringLiteral("project"), QStringLiteral("project"))}));
    list.append(importCommand(
        MailItemKind::Calendar, QStringLiteral("import-calendar"),
        QStringLiteral("Add the events (VEVENT) of .ics files not there yet on their day."), {}));

    // Writes the .vcf export. --category defaults to "0" and goes through readKey like the import
    // keys.
    Command contactsOut;
    contactsOut.name = QStringLiteral("export-contacts");
    contactsOut.summary = QStringLiteral("Write the persons and companies as vCard 4.0 (.vcf).");
    contactsOut.synopsis = QStringLiteral("export-contacts --out FILE.vcf [--category KEY] "
                                          "[--replace] [--db FILE] [--user NAME]");
    contactsOut.login = true;
    contactsOut.options = {
        outOption(QStringLiteral("The .vcf file to write."), QStringLiteral("FILE")),
        QCommandLineOption(QStringLiteral("category"),
                           QStringLiteral("Only the persons of this person category, and the "
                                          "companies they work at."),
                           QStringLiteral("KEY"), QStringLiteral("0")),
        kReplace};
    contactsOut.required = {QStringLiteral("out")};
    contactsOut.run = [](const QCommandLineParser &p, const QString &) {
        const QString out = p.value(QStringLiteral("out"));
        ContactExportOptions o;
        // The category is validated before the output is checked, so a bad key is reported even
        // when the file exists.
        if (int rc = readKey(p, QStringLiteral("category"), &o.personCategory)) return rc;
        if (int rc = refuseExisting(p, out)) return rc;
        ContactExportCount count;
        auto vcf = exportContacts(o, &count);
        if (!vcf) return failWith(vcf.error());
        if (Status st = writeExportFile(out, vcf.value()); !st) return failWith(st.error());
        printLine(stdout, tr("%1 persons and %2 companies written to %3.")
                              .arg(count.persons)
                              .arg(count.companies)
                              .arg(out));
        return int(Ok);
    };
    list.append(contactsOut);

    Command calendarOut;
    calendarOut.name = QStringLiteral("export-calendar");
    calendarOut.summary = QStringLiteral("Write the events and dated tasks as iCalendar (.ics).");
    calendarOut.synopsis = QStringLiteral("export-calendar --out FILE.ics [--from DATE --to DATE] "
                                          "[--replace] [--db FILE] [--user NAME]");
    calendarOut.login = true;
    calendarOut.options = {
        outOption(QStringLiteral("The .ics file to write. With --user, the calendar of that "
                                 "user: their events, those their person takes part in, and "
                                 "the tasks their person manages or works on; without it, "
                                 "everything."),
                  QStringLiteral("FILE")),
        QCommandLineOption(QStringLiteral("from"),
                           QStringLiteral("Only items that end on or after DATE (YYYY-MM-DD)."),
                           QStringLiteral("DATE")),
        QCommandLineOption(QStringLiteral("to"),
                           QStringLiteral("Only items that begin on or before DATE (YYYY-MM-DD)."),
                           QStringLiteral("DATE")),
        kReplace};
    calendarOut.required = {QStringLiteral("out")};
    calendarOut.run = [](const QCommandLineParser &p, const QString &) {
        const QString out = p.value(QStringLiteral("out"));
        CalendarExportOptions o;
        // Only the dates given are parsed, after trimming, in ISO form. A day that does not exist
        // in its month is invalid and ends the command with Usage, and an unset bound stays an
        // invalid QDate.
        for (const auto &[option, day] : {std::pair{QStringLiteral("from"), &o.from},
                                          std::pair{QStringLiteral("to"), &o.to}}) {
            if (!p.isSet(option)) continue;
            *day = QDate::fromString(p.value(option).trimmed(), Qt::ISODate);
            if (!day->isValid())
                return failWith(tr("--%1 \"%2\" is not a date (YYYY-MM-DD).")
                                    .arg(option, p.value(option)),
                                Usage);
        }
        // The order is checked only when both bounds are given; a single bound leaves the other
        // side open.
        if (o.from.isValid() && o.to.isValid() && o.to < o.from)
            return failWith(tr("--to lies before --from."), Usage);
        // isSet is false when --user takes its default, so logging in as the default admin exports
        // everything. Only an explicit --user narrows the export to the logged-in user's key.
        if (p.isSet(QStringLiteral("user"))) o.userKey = Session::current().CurrentUserKey;
        if (int rc = refuseExisting(p, out)) return rc;
        CalendarExportCount count;
        auto ics = exportCalendar(o, &count);
        if (!ics) return failWith(ics.error());
        if (Status st = writeExportFile(out, ics.value()); !st) return failWith(st.error());
        printLine(stdout, tr("%1 events and %2 tasks written to %3.")
                              .arg(count.events)
                              .arg(count.tasks)
                              .arg(out));
        return int(Ok);
    };
    list.append(calendarOut);

    Command mail;
    mail.name = QStringLiteral("import-mail");
    // Help texts, options and work all come from the import-mail module; the lambda passes it the
    // parsed command line.
    mail.summary = importMailSummary();
    mail.synopsis = importMailSynopsis();
    mail.login = true;
    mail.options = importMailOptions();
    mail.run = [](const QCommandLineParser &p, const QString &) { return importMail(p); };
    list.append(mail);
    return list;
}

QString overview(const QList<Command> &list)
{
    // Printed for --help with no command, and to stderr when no command is given.
    QString text = QStringLiteral(
        "Usage: velmora-admin COMMAND [options]\n\n"
        "The command-line companion of Velmora, for scripts and cron. Commands that read or\n"
        "change a database log in to it as --user (default admin) with the password from the\n"
        "environment variable VELMORA_PASSWORD, and the user's rights apply. Exit status 0 on\n"
        "success; otherwise a one-line reason on stderr.\n\nCommands:\n");
    for (const Command &c : list)
        text += QStringLiteral("  %1  %2\n").arg(c.name.leftJustified(15), c.summary);
    text += QStringLiteral("\n'velmora-admin COMMAND --help' describes one command.\n");
    return text;
}

// Everything of the command line except the command's name; the name is the first argument
// that is neither an option nor an option's value, so options may stand before or after it.
int splitCommand(const QStringList &arguments, const QList<Command> &list, int *which,
                 QStringList *rest)
{
    QStringList valueOptions;
    for (const Command &c : list) {
        QList<QCommandLineOption> all = c.options;
        if (c.login) all += loginOptions();
        for (const QCommandLineOption &o : all)
            if (!o.valueName().isEmpty())
                for (const QString &n : o.names())
                    valueOptions << QStringLiteral("--") + n << QStringLiteral("-") + n;
    }
    *which = -1;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments.at(i);
        if (a.startsWith(u'-')) {
            // Skips the option's value so that a value such as a file named "backup" is not
            // mistaken for the command.
            if (valueOptions.contains(a)) ++i; // its value follows
            continue;
        }
        // Scans every command without breaking; names are distinct, so at most one matches. The
        // first non-option argument must be a command, or the result is Usage.
        for (int c = 0; c < list.size(); ++c)
            if (list.at(c).name == a) *which = c;
        if (*which < 0) return failWith(tr("Unknown command \"%1\" (see --help).").arg(a), Usage);
        *rest = arguments;
        rest->removeAt(i);
        return Ok;
    }
    // No command word was found: which stays -1 and the status is Ok, and run() decides between
    // printing help and a usage error.
    return Ok;
}

// Clears any previous session state, sets the connection, and logs on with the password from
// VELMORA_PASSWORD. Logon distinguishes an error (its own message) from a refusal (false), which
// gets the message below. db is used only in that message.
Status logIn(const QString &connectString, const QString &db, const QString &user)
{
    Session &s = Session::current();
    s.reset();
    s.ConnectString = connectString;
    const auto loggedOn = Logon(user, qEnvironmentVariable("VELMORA_PASSWORD"));
    if (!loggedOn) return Status::failure(loggedOn.error());
    if (!loggedOn.value())
        return Status::failure(tr("The login as \"%1\" to \"%2\" was refused: wrong user name or "
                                  "password (the password is read from VELMORA_PASSWORD).")
                                   .arg(user, db));
    return {};
}

} // namespace

int run(const QStringList &arguments)
{
    const QList<Command> list = commands();
    int which = -1;
    QStringList rest;
    // splitCommand fails only on an unknown command name.
    if (int rc = splitCommand(arguments, list, &which, &rest)) return rc;
    // With no command, --help or -h prints the overview to stdout with status 0. Anything else
    // prints it to stderr and exits with Usage.
    if (which < 0) {
        const bool help = arguments.contains(QStringLiteral("--help")) ||
                          arguments.contains(QStringLiteral("-h"));
        if (help) {
            std::fputs(overview(list).toLocal8Bit().constData(), stdout);
            return Ok;
        }
        std::fputs(overview(list).toLocal8Bit().constData(), stderr);
        return failWith(tr("No command given."), Usage);
    }
    const Command &command = list.at(which);
    QCommandLineParser parser;
    parser.setApplicationDescription(command.summary);
    // "-out" is read as "--out", matching the single-dash names that splitCommand skipped values
    // for.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help."));
    parser.addOption(help);
    parser.addOptions(command.options);
    if (command.login) parser.addOptions(loginOptions());
    // QCommandLineParser treats the first element as the program name, so one is put in front of
    // the remaining arguments.
    if (!parser.parse(QStringList{QStringLiteral("velmora-admin")} + rest))
        return failWith(parser.errorText(), Usage);
    if (parser.isSet(help)) {
        QString text = parser.helpText();
        // Qt's generated first line is replaced with the command's synopsis, which shows the
        // command name and the alternatives.
        text.replace(QRegularExpression(QStringLiteral("^Usage: [^\n]*")),
                     QStringLiteral("Usage: velmora-admin ") + command.synopsis);
        std::fputs(text.toLocal8Bit().constData(), stdout);
        return Ok;
    }
    // The number of positional arguments must match exactly. For report, which takes 2, "report
    // task 5 extra" names "extra", the value at index 2, as unexpected.
    if (parser.positionalArguments().size() > command.positionals)
        return failWith(tr("Unexpected argument \"%1\" (see --help).")
                            .arg(parser.positionalArguments().value(command.positionals)),
                        Usage);
    if (parser.positionalArguments().size() < command.positionals)
        return failWith(tr("Arguments are missing (see --help)."), Usage);
    // A value option given twice is refused instead of silently using one of the values. Only the
    // command's own options are checked, not the login options.
    for (const QCommandLineOption &o : command.options)
        if (!o.valueName().isEmpty() && parser.isSet(o) && parser.values(o).size() > 1)
            return failWith(tr("--%1 is given twice.").arg(o.names().first()), Usage);

    // Required options are checked after --help, so "COMMAND --help" works without them.
    for (const QString &option : command.required)
        if (int rc = requireValue(parser, option)) return rc;

    QString db;
    // Cleared on every call, so a command without login, or one on a file, never sees a previous
    // run's connection.
    g_conninfo.clear();
    if (command.login) {
        bool pg = parser.isSet(QStringLiteral("pg"));
        if (pg && parser.isSet(QStringLiteral("db")))
            return failWith(tr("Give either --db FILE or --pg CONNINFO, not both."), Usage);
        if (pg && parser.value(QStringLiteral("pg")).trimmed().isEmpty())
            return failWith(tr("--pg is empty (see --help)."), Usage);
        db = parser.value(QStringLiteral("db"));
        QString conninfo = parser.value(QStringLiteral("pg"));
        // Neither --db nor --pg was given: the database comes from the PlanMain section of the
        // program's settings file.
        if (db.isEmpty() && !pg) {
            // The database the program uses, of whatever kind it is.
            const QString ini = settingsFile();
            const QString section = QStringLiteral("PlanMain");
            const int web = ReadIniInt(ini, section, QStringLiteral("Web"), 0);
            // Web=1 is refused with Usage, because the command line must then name the database.
            if (web == 1)
                return failWith(tr("The program works on a remote web database (Web=1 in %1), "
                                   "which velmora-admin does not reach through the server; give "
                                   "the database with --db FILE or --pg CONNINFO.")
                                    .arg(ini),
                                Usage);
            // Web=2 takes the stored PostgreSQL connection. A decoding failure gives status 1,
            // while an empty stored connection gives Usage.
            if (web == 2) {
                const Result<QString> stored = decodePgConnection(
                    ReadIni(ini, section, QStringLiteral("PgConnection"), QString()));
                if (!stored) return failWith(stored.error());
                if (stored->isEmpty())
                    return failWith(tr("The program works on PostgreSQL (Web=2 in %1) but no "
                                       "connection is stored there; give --pg CONNINFO or --db "
                                       "FILE.")
                                        .arg(ini),
                                    Usage);
                pg = true;
                conninfo = *stored;
            } else {
                // Any other Web value uses the Database key, defaulting to plandb.mdb in the
                // program's folder.
                db = ReadIni(ini, section, QStringLiteral("Database"),
                             programFile(QStringLiteral("plandb.mdb")));
            }
        }
        if (pg) g_conninfo = conninfo;
        // PostgreSQL connects through its connection string; a file goes through
        // BuildConnectionString with the resolved path.
        const QString connect =
            pg ? postgresConnectString(conninfo)
               : BuildConnectionString(QStringLiteral("1"), db, QString(), QString(), QString());
        // The login failure message names the file, or the words "the PostgreSQL database" so that
        // no connection string is printed.
        if (Status st = logIn(connect, pg ? tr("the PostgreSQL database") : db,
                              parser.value(QStringLiteral("user")));
            !st)
            return failWith(st.error());
        // Schema warnings of a file are printed to stderr and the command still runs. If opening
        // fails here, nothing is printed.
        if (!pg)
            if (const Result<Database *> open = Database::open(db); open)
                for (const QString &warning : (*open)->schemaWarnings())
                    printLine(stderr, QStringLiteral("velmora-admin: ") + tr("warning: ") +
                                          warning.simplified());
    }
    // The command runs, then the session is logged out and every database is closed, whatever
    // status the command returned.
    const int rc = command.run(parser, db);
    if (command.login) Logout();
    Database::closeAll();
    PgDatabase::closeAll();
    return rc;
}

} // namespace velmora::admin
