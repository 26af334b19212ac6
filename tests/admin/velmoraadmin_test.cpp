// velmora-admin run as a process, as scripts and cron run it.
#include "core/inifile.h"
#include "core/passwordhash.h"
#include "core/pgsettings.h"
#include "core/programfolder.h"
#include "data/pgmigrate.h"
#include "data/schema.h"
#include "tests/files/filesfixture.h"
#include "tests/support/pgcluster.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sqlite3.h>

using namespace velmora;
using namespace velmora::test;

namespace {

// Each test gets its own m_home folder with a freshly created template database and an empty work
// folder.
class VelmoraAdmin : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_template = m_home.file(QStringLiteral("iplandb.ddb"));
        const Status st = createDatabaseFile(m_template);
        // A failure here stops the test before its body runs.
        ASSERT_TRUE(st.ok()) << st.error().toStdString();
        m_work = m_home.file(QStringLiteral("work"));
        QDir().mkpath(m_work);
    }

    // Runs velmora-admin with VELMORA_PASSWORD set to `password`; stderr into `err`.
    int admin(const QStringList &args, QByteArray *err = nullptr, QByteArray *out = nullptr,
              const QString &password = QString())
    {
        // VELMORA_PASSWORD is always set, empty when no password is given. The tests show a fresh
        // database accepts an empty password for its administrator.
        return runTool(VELMORA_ADMIN, args, out, err,
                       {QStringLiteral("VELMORA_PASSWORD=") + password});
    }
    QString work(const QString &name) const { return QDir(m_work).filePath(name); }

    // A database with incompressible rows, about `kb` kilobytes.
    QString bigDatabase(int kb)
    {
        const QString path = work(QStringLiteral("big.mdb"));
        EXPECT_TRUE(createDatabaseFile(path).ok());
        // The recursive CTE inserts kb rows of 1000 random bytes each. Random data does not
        // compress, so 2000 gives about 2 MB both on disk and in an archive.
        execOn(path, QStringLiteral("CREATE TABLE Filler (x BLOB); WITH RECURSIVE n(i) AS "
                                    "(SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<%1) "
                                    "INSERT INTO Filler SELECT randomblob(1000) FROM n")
                         .arg(kb));
        return path;
    }

    TempHome m_home;
    QString m_template;
    QString m_work;
};

TEST_F(VelmoraAdmin, NewBackupRestoreRoundTripWithoutTouchingTheSettings)
{
    const QString db = work("a.mdb"), zip = work("a.zip"), back = work("b.mdb");
    QByteArray err;
    ASSERT_EQ(admin({"new", "--out", db}, &err), 0) << err.toStdString();
    // From here on, the backup needs "s3cret"; restore and new take no password.
    execOn(db,
           "UPDATE users SET UPassword='" + hashPassword("s3cret") + "' WHERE UserName='admin'");
    execOn(db, "CREATE TABLE Marker (x); INSERT INTO Marker VALUES ('round trip');");

    // Options may stand before the command's name and after it.
    ASSERT_EQ(admin({"--out", zip, "backup", "--db", db}, &err, nullptr, "s3cret"), 0)
        << err.toStdString();
    QByteArray listing;
    // unzip -Z1 prints one entry name per line, so the archive is shown to hold just the file's
    // name, without a folder.
    ASSERT_EQ(runTool("unzip", {"-Z1", zip}, &listing), 0);
    EXPECT_EQ(listing, "a.mdb\n");
    ASSERT_EQ(admin({"restore", "--zip", zip, "--out", back}, &err), 0) << err.toStdString();
    EXPECT_EQ(queryText(back, "select x from Marker"), "round trip");
    EXPECT_EQ(queryText(back, "PRAGMA integrity_check"), "ok");

    // Without --db it backs up the database the program would open.
    ASSERT_TRUE(QFile::copy(db, m_home.file("plandb.mdb")));
    // plandb.mdb in m_home is the file this run backs up.
    ASSERT_EQ(admin({"backup", "--out", work("default.zip")}, &err, nullptr, "s3cret"), 0)
        << err.toStdString();
    ASSERT_EQ(runTool("unzip", {"-Z1", work("default.zip")}, &listing), 0);
    EXPECT_EQ(listing, "plandb.mdb\n");

    // No command here may create the settings file.
    EXPECT_FALSE(QFileInfo::exists(settingsFile())) << "no settings key was written";
    // The TMP folder under m_home is expected to be empty, so no temporary files are left behind.
    EXPECT_TRUE(filesIn(m_home.file("TMP")).isEmpty());
}

TEST_F(VelmoraAdmin, WrongPasswordOrUserIsRefusedAndWritesNothing)
{
    const QString db = work("a.mdb"), zip = work("a.zip");
    ASSERT_EQ(admin({"new", "--out", db}), 0);
    execOn(db,
           "UPDATE users SET UPassword='" + hashPassword("s3cret") + "' WHERE UserName='admin'");
    struct Case
    {
        const char *name;
        QStringList extra;
        QString password;
    };
    // Each case fails with exit status 1: the password differs only in case, the password is
    // empty, or the user is unknown.
    const Case cases[] = {{"wrong password", {}, "S3CRET"},
                          {"no password", {}, ""},
                          {"unknown user", {"--user", "nobody"}, "s3cret"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray err;
        EXPECT_EQ(admin(QStringList{"backup", "--db", db, "--out", zip} + c.extra, &err, nullptr,
                        c.password),
                  1);
        EXPECT_TRUE(err.startsWith("velmora-admin: ")) << err.toStdString();
        // The reason must fit on a single line.
        EXPECT_EQ(err.count('\n'), 1) << "one line: " << err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(zip));
    }
    QByteArray err;
    EXPECT_EQ(admin({"backup", "--db", db, "--out", zip}, &err, nullptr, "s3cret"), 0)
        << err.toStdString();
}

TEST_F(VelmoraAdmin, UpgradeBringsAnEarlierFileUpToDateForAnAdministratorOnly)
{
    const QString db = work("old.mdb");
    ASSERT_TRUE(QFile::copy(VELMORA_UPGRADE_FIXTURES "/v1-first.ddb", db));
    // The copied fixture is made writable by its owner, whatever permissions the source file has.
    QFile::setPermissions(db, QFile::ReadOwner | QFile::WriteOwner);
    // A user with Status 1, used to show that upgrading needs an administrator.
    execOn(db, "INSERT INTO users (UserName, UPassword, Status) VALUES ('clerk', '" +
                   hashPassword("pw") + "', 1)");
    QByteArray out, err;

    // A dry run reports the plan and leaves user_version at 1.
    ASSERT_EQ(admin({"upgrade", "--db", db, "--dry-run"}, &err, &out), 0) << err.toStdString();
    EXPECT_TRUE(out.contains("version 1")) << out.toStdString();
    EXPECT_TRUE(out.contains("1 -> 2: ")) << out.toStdString();
    EXPECT_EQ(queryText(db, "PRAGMA user_version"), "1");

    EXPECT_EQ(admin({"upgrade", "--db", db, "--user", "clerk"}, &err, &out, "pw"), 1);
    EXPECT_TRUE(err.contains("administrator")) << err.toStdString();
    EXPECT_EQ(queryText(db, "PRAGMA user_version"), "1");
    // Giving --pg together with --db is a command-line mistake, status 2.
    EXPECT_EQ(admin({"upgrade", "--db", db, "--pg", "dbname=x"}, &err), 2);

    // A real upgrade goes from version 1 to 3 and first leaves old-v1.zip beside the file.
    ASSERT_EQ(admin({"upgrade", "--db", db}, &err, &out), 0) << err.toStdString();
    EXPECT_TRUE(out.contains("from version 1 to 3")) << out.toStdString();
    EXPECT_TRUE(QFileInfo::exists(work("old-v1.zip")));
    EXPECT_EQ(queryText(db, "PRAGMA user_version"), "3");
    EXPECT_EQ(queryText(db, "SELECT count(*) FROM sqlite_master WHERE name = "
                            "'ix_Person_EmailAddress'"),
              "1");

    // An up-to-date file is left alone, and no second archive is made.
    ASSERT_EQ(admin({"upgrade", "--db", db}, &err, &out), 0) << err.toStdString();
    EXPECT_TRUE(out.contains("up to date")) << out.toStdString();
    EXPECT_FALSE(QFileInfo::exists(work("old-v1-2.zip")));
}

// A database carrying a trigger of its own (a restored archive that deletes every project on the
// next task save) is refused by name, by every command and by restore; an index of its own is
// kept with a warning.
TEST_F(VelmoraAdmin, ObjectsTheSchemaDoesNotDefineAreRefusedOrNamed)
{
    const QString db = work("a.mdb"), zip = work("a.zip");
    ASSERT_EQ(admin({"new", "--out", db}), 0);
    // An index the schema does not define only draws a warning; the backup still succeeds.
    execOn(db, "CREATE INDEX my_fast ON Task (TskName, Status); ANALYZE;");
    QByteArray out, err;
    ASSERT_EQ(admin({"backup", "--db", db, "--out", zip}, &err), 0) << err.toStdString();
    EXPECT_TRUE(err.contains("warning:") && err.contains("my_fast")) << err.toStdString();

    // A trigger and a view make the backup fail with status 1, both are named, and no archive is
    // written.
    execOn(db, "CREATE TRIGGER wipe AFTER UPDATE ON Task BEGIN DELETE FROM Project; END;"
               "CREATE VIEW peek AS SELECT * FROM users;");
    ASSERT_EQ(admin({"backup", "--db", db, "--out", work("b.zip")}, &err), 1);
    EXPECT_TRUE(err.contains("trigger wipe") && err.contains("view peek")) << err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(work("b.zip")));

    // The same file inside an archive is not restored.
    writeZip(work("c.zip"), {{"plandb.mdb", readAll(db)}});
    // Restore checks the file inside the archive the same way and writes no output.
    EXPECT_EQ(admin({"restore", "--zip", work("c.zip"), "--out", work("r.mdb")}, &err), 1);
    EXPECT_TRUE(err.contains("trigger wipe")) << err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(work("r.mdb")));
}

TEST_F(VelmoraAdmin, CommandLineMistakesAreOneLineReasons)
{
    const QString db = work("a.mdb");
    ASSERT_EQ(admin({"new", "--out", db}), 0);
    const QByteArray before = readAll(db);
    struct Case
    {
        const char *name;
        QStringList args;
        int status;
    };
    // Status 2 marks command-line mistakes and status 1 failures met while working.
    const Case cases[] = {
        {"no command", {}, 2},
        {"unknown command", {"frobnicate"}, 2},
        {"unknown option", {"backup", "--db", db, "--out", work("x.zip"), "--password", "x"}, 2},
        {"missing --out", {"backup", "--db", db}, 2},
        {"missing --zip", {"restore", "--out", work("r.mdb")}, 2},
        {"stray argument", {"new", "--out", work("n.mdb"), "extra"}, 2},
        {"existing output", {"new", "--out", db}, 1},
        {"missing database", {"backup", "--db", work("gone.mdb"), "--out", work("x.zip")}, 1},
        {"archive missing", {"restore", "--zip", work("gone.zip"), "--out", work("r.mdb")}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray err;
        EXPECT_EQ(admin(c.args, &err), c.status);
        // Only the last line is checked, since a usage error may print more before it.
        const QList<QByteArray> lines = err.trimmed().split('\n');
        EXPECT_TRUE(lines.last().startsWith("velmora-admin: ")) << err.toStdString();
    }
    // No case, including the refused "existing output", changed the database.
    EXPECT_EQ(readAll(db), before);
    EXPECT_FALSE(QFileInfo::exists(work("x.zip")));
    EXPECT_FALSE(QFileInfo::exists(work("r.mdb")));
    EXPECT_FALSE(QFileInfo::exists(work("n.mdb")));

    // --replace is the caller's word that the file may go.
    QByteArray err;
    // With --replace the existing output file may be overwritten.
    EXPECT_EQ(admin({"new", "--out", db, "--replace"}, &err), 0) << err.toStdString();

    // Each command's --help goes to stdout with status 0 and starts with its usage line.
    for (const char *command : {"new", "backup", "restore", "upgrade"}) {
        QByteArray out;
        EXPECT_EQ(admin({command, "--help"}, nullptr, &out), 0);
        EXPECT_TRUE(out.startsWith("Usage: velmora-admin " + QByteArray(command)))
            << out.toStdString();
    }
    QByteArray out;
    EXPECT_EQ(admin({"--help"}, nullptr, &out), 0);
    // The general help names the environment variable that carries the password.
    EXPECT_TRUE(out.contains("VELMORA_PASSWORD"));
}

// A disk that refuses to take more in the middle of a backup: the command fails with its
// reason and the archive of that name stays as it was, with nothing left beside it.
TEST_F(VelmoraAdmin, AFailingDiskLeavesNoBrokenArchive)
{
    // About 2 MB, far above the 400 KB file size limit set below.
    const QString db = bigDatabase(2000);
    const QString zip = work("out/x.zip");
    QDir().mkpath(work("out"));
    {
        QFile old(zip);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old archive");
    }
    // Files may grow to 400 KB: the snapshot cannot be written. With SIGXFSZ ignored the write
    // fails; without, the process is killed in the middle of its work.
    for (const char *trap : {"trap '' XFSZ; ", ""}) {
        SCOPED_TRACE(trap);
        QByteArray out, err;
        // With sh -c, the following arguments become $0, $1 and $2: the tool, the database and the
        // archive. exec lets the tool replace the shell, so rc is the tool's own status or signal.
        const QString script = QStringLiteral("%1ulimit -f 800; exec \"$0\" backup --db \"$1\" "
                                              "--out \"$2\" --replace")
                                   .arg(QLatin1String(trap));
        const int rc = runTool("/bin/sh", {"-c", script, VELMORA_ADMIN, db, zip}, &out, &err,
                               {"VELMORA_PASSWORD="});
        // In both runs the old archive must still hold its old content.
        EXPECT_NE(rc, 0);
        EXPECT_EQ(readAll(zip), "old archive");
        // Only a run that ignored the signal could report and clean up, so the message and the
        // folder listing are checked only for that run.
        if (*trap) {
            EXPECT_TRUE(err.startsWith("velmora-admin: ")) << err.toStdString();
            EXPECT_EQ(filesIn(work("out")), QStringList{"x.zip"});
        }
    }
}

// A file system that is really full: a small tmpfs in a mount namespace of the test's own
// (skipped where the machine allows none).
TEST_F(VelmoraAdmin, AFullDiskLeavesNoBrokenArchive)
{
    const QString db = bigDatabase(2000);
    // 1 MB: the snapshot does not fit. 3 MB: the snapshot fits, the archive beside it does not.
    for (const char *size : {"1m", "3m"}) {
        SCOPED_TRACE(size);
        // Each size gets its own mount point.
        const QString mount = work(QStringLiteral("disk-%1").arg(QLatin1String(size)));
        QDir().mkpath(mount);
        // A failed mount exits with 99. The tool's own status is echoed, then the listing and the
        // archive's content follow on stdout.
        const QString script =
            QStringLiteral(
                "mount -t tmpfs -o size=%1 tmpfs \"$1\" || exit 99; printf old > \"$1/x.zip\"; "
                "\"$0\" backup --db \"$2\" --out \"$1/x.zip\" --replace; echo \"rc=$?\"; "
                "ls -A \"$1\"; cat \"$1/x.zip\"")
                .arg(QLatin1String(size));
        QByteArray out, err;
        // unshare -m gives the script a private mount namespace. The arguments after the script
        // become $0 (the tool), $1 (the mount point) and $2 (the database).
        const int rc = runTool("unshare", {"-m", "sh", "-c", script, VELMORA_ADMIN, mount, db},
                               &out, &err, {"VELMORA_PASSWORD="});
        // Any nonzero status from the script, as when the mount is not allowed, skips the test
        // instead of failing it.
        if (rc != 0) GTEST_SKIP() << "no private tmpfs here: " << err.toStdString();
        // Status 1, only x.zip in the folder, and its content still "old".
        EXPECT_EQ(out, "rc=1\nx.zip\nold") << err.toStdString();
        EXPECT_TRUE(err.contains("full") || err.contains("space")) << err.toStdString();
    }
}

// The way back from PostgreSQL over a database another copy of the program has open, with
// changes still in its write-ahead log: the file keeps its identity, so that copy and every later
// one read the migrated rows, and nothing of the old log is read into them.
TEST_F(VelmoraAdmin, MigrationBackOverADatabaseInUseReplacesItWhole)
{
    PgCluster cluster;
    // An empty error means the cluster started.
    ASSERT_EQ(cluster.error(), QString());
    ASSERT_EQ(cluster.createDatabase(QStringLiteral("team")), QString());
    const QString conninfo = cluster.conninfo(QStringLiteral("team"));
    const QString source = work(QStringLiteral("source.mdb"));
    ASSERT_TRUE(createDatabaseFile(source).ok());
    execOn(source, QStringLiteral("INSERT INTO Task (TskName) VALUES ('from the server')"));
    // The server now holds the one task "from the server".
    ASSERT_TRUE(migrateToPostgres(source, conninfo, false).ok());

    const QString target = work(QStringLiteral("plandb.mdb"));
    ASSERT_TRUE(createDatabaseFile(target).ok());
    sqlite3 *inUse = nullptr;
    // This connection stays open across the migration, standing for the other copy of the program.
    ASSERT_EQ(sqlite3_open(QFile::encodeName(target).constData(), &inUse), SQLITE_OK);
    auto run = [](sqlite3 *db, const char *sql) {
        QStringList rows;
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK)
            return QStringList{QString::fromUtf8(sqlite3_errmsg(db))};
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
            rows << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
        if (rc != SQLITE_DONE) rows << QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_finalize(stmt);
        return rows;
    };
    // WAL mode with automatic checkpoints off keeps the following inserts in the write-ahead log,
    // not in the main file.
    run(inUse, "PRAGMA journal_mode=WAL");
    run(inUse, "PRAGMA wal_autocheckpoint=0");
    // 50 rows with about 4000 hex characters each put roughly 200 KB into the log.
    for (int i = 0; i < 50; ++i)
        run(inUse, "INSERT INTO Task (TskName, Notes) VALUES ('only in the log', "
                   "hex(randomblob(2000)))");

    QByteArray err;
    // Migrating back from the server over the file in use, with --replace.
    ASSERT_EQ(admin({QStringLiteral("migrate"), QStringLiteral("--from-pg"), conninfo,
                     QStringLiteral("--to"), target, QStringLiteral("--replace")},
                    &err),
              0)
        << err.toStdString();

    // The still-open connection sees only the migrated row, none of the rows that sat in its log.
    EXPECT_EQ(run(inUse, "SELECT TskName FROM Task"), QStringList{"from the server"});
    sqlite3_close(inUse);
    sqlite3 *later = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(target).constData(), &later), SQLITE_OK);
    EXPECT_EQ(run(later, "PRAGMA integrity_check"), QStringList{"ok"});
    EXPECT_EQ(run(later, "SELECT TskName FROM Task"), QStringList{"from the server"});
    sqlite3_close(later);
    // No hidden .plandb* temporary files are left in the work folder.
    EXPECT_EQ(QDir(m_work).entryList({QStringLiteral(".plandb*")}, QDir::Files | QDir::Hidden),
              QStringList());
}

} // namespace

TEST_F(VelmoraAdmin, ImportsFromTheMailStoreAsTheWindowsDo)
{
    const QString db = work("m.mdb");
    const QString store = QStringLiteral(VELMORA_MAILSTORE);
    QByteArray err, out;
    ASSERT_EQ(admin({"new", "--out", db}, &err), 0) << err.toStdString();
    // The added people get category 7 and the companies type 9.
    ASSERT_EQ(admin({"import-contacts", "--db", db, "--from", store, "--person-category", "7",
                     "--company-type", "9"},
                    &err, &out),
              0)
        << err.toStdString();
    // The output starts with the count of contacts added out of those read.
    EXPECT_TRUE(out.startsWith("3 of 4 contacts added")) << out.toStdString();
    EXPECT_EQ(queryText(db, "select count(*) from Person where Categories=7 and UserRecord=1"),
              "3");
    EXPECT_EQ(queryText(db, "select count(*) from Company where cType=9 and Categories=0"), "2");
    // A second run adds nothing.
    ASSERT_EQ(admin({"import-contacts", "--db", db, "--from", store}, &err, &out), 0);
    // The second run leaves the Person count at 4.
    EXPECT_EQ(queryText(db, "select count(*) from Person"), "4");

    // One file, into a project.
    ASSERT_EQ(admin({"import-tasks", "--db", db, "--from", store + "/Tasks/tasks.ics", "--project",
                     "12", "--type", "3"},
                    &err, &out),
              0)
        << err.toStdString();
    // Five tasks from the one file, each with project 12 and type 3.
    EXPECT_EQ(queryText(db, "select count(*) from Task where Project=12 and cType=3"), "5");
    ASSERT_EQ(admin({"import-calendar", "--db", db, "--from", store}, &err, &out), 0)
        << err.toStdString();
    EXPECT_EQ(queryText(db, "select count(*) from Calendar where UserRecord=1"), "4");

    // Wrong command lines change nothing.
    EXPECT_EQ(admin({"import-tasks", "--db", db, "--from", store, "--project", "x"}, &err), 2);
    // A project that is not a number is a command-line mistake that names the option.
    EXPECT_TRUE(err.contains("--project")) << err.toStdString();
    // Without --from the command line is incomplete, status 2.
    EXPECT_EQ(admin({"import-tasks", "--db", db}, &err), 2);
    // A missing source folder is a failure while working, status 1, and the message names the
    // folder.
    EXPECT_EQ(admin({"import-calendar", "--db", db, "--from", work("none")}, &err), 1);
    EXPECT_TRUE(err.contains("none")) << err.toStdString();
    // The failed runs added no tasks.
    EXPECT_EQ(queryText(db, "select count(*) from Task"), "5");
}

TEST_F(VelmoraAdmin, TwoImportsAtOnceAddEachContactOnce)
{
    const QString db = work("twice.mdb");
    QByteArray err;
    ASSERT_EQ(admin({"new", "--out", db}, &err), 0) << err.toStdString();
    // Each import is one write transaction: the second waits for the first and then finds
    // everything there.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The password is set to empty for both processes.
    env.insert(QStringLiteral("VELMORA_PASSWORD"), QString());
    QProcess a, b;
    // Both processes start before either is waited for, so they run at the same time.
    for (QProcess *p : {&a, &b}) {
        p->setProcessEnvironment(env);
        p->start(VELMORA_ADMIN, {"import-contacts", "--db", db, "--from", VELMORA_MAILSTORE});
    }
    for (QProcess *p : {&a, &b}) {
        // Each process may take up to 60 seconds.
        ASSERT_TRUE(p->waitForFinished(60000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
    }
    // The same counts a single import leaves, so no contact was added twice.
    EXPECT_EQ(queryText(db, "select count(*) from Person"), "4");
    EXPECT_EQ(queryText(db, "select count(*) from Company"), "2");
}

// The record report from a script: the same report the editor prints, as a PDF real tools read.
TEST_F(VelmoraAdmin, ReportWritesTheRecordReportAsPdf)
{
    const QString db = work("r.mdb");
    ASSERT_TRUE(createDatabaseFile(db).ok());
    // Company 2 is the child of company 1. The task's dates are day numbers with fractions of a
    // day, and its notes hold three lines joined by char(10).
    execOn(db, "INSERT INTO Company (PKey, CompanyName, Fullname, Parent, Contact, CreditLimit, "
               "BillingAddress1, BillingCity, BillingState, BillingPostalCode) VALUES "
               "(1,'Acme','Acme',0,'',0,'','','',''),"
               "(2,'Acme North','Acme:Acme North',1,'Jo Park',25000,'1 Quay St','Hull','East "
               "Riding','HU1 1AA');"
               "INSERT INTO Project (PKey, ProjectName, PrFullname, Parent) VALUES "
               "(5,'Roof','Roof',0);"
               "INSERT INTO Task (PKey, TskName, Project, StartDate, DeliveryDate, Notes) VALUES "
               "(7,'Tiles',5,45370.3333333,45372.7083333,'First line of the note.' || char(10) "
               "|| 'Second line.' || char(10) || 'Third line.');");
    struct Case
    {
        QStringList args;
        QStringList expected;
        QStringList absent;
    };
    // Company 1 has no parent, so its report has no "Parent Company"; the task report is expected
    // without "Page".
    const Case cases[] = {
        {{"company", "2"},
         {"Acme North", "Contact", "Jo Park", "Credit Limit", "25000.00", "Parent Company", "Acme",
          "Billing Address", "1 Quay St", "East Riding, HU1 1AA"},
         {}},
        {{"company", "1"}, {"Acme", "Credit Limit"}, {"Parent Company"}},
        {{"task", "7"},
         {"Roof:", "Tiles", "Start Date", "Finish", "Notes", "First line of the note.",
          "Second line.", "Third line."},
         {"Page"}},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        // Names run r1.pdf, r2.pdf and so on, one per case.
        const QString pdf = work(QStringLiteral("r%1.pdf").arg(++n));
        QByteArray err;
        ASSERT_EQ(
            admin(QStringList{"report"} + c.args + QStringList{"--pdf", pdf, "--db", db}, &err), 0)
            << err.toStdString();
        QByteArray text, info;
        // -layout keeps the text in page order, and "-" sends it to stdout.
        ASSERT_EQ(runTool("pdftotext", {"-layout", pdf, "-"}, &text), 0);
        for (const QString &want : c.expected)
            EXPECT_TRUE(QString::fromUtf8(text).contains(want)) << want.toStdString();
        for (const QString &not_ : c.absent)
            EXPECT_FALSE(QString::fromUtf8(text).contains(not_)) << not_.toStdString();
        ASSERT_EQ(runTool("pdfinfo", {pdf}, &info), 0);
        // The page must be A4.
        EXPECT_TRUE(info.contains("595 x 842 pts (A4)")) << info.toStdString();
        // A copy of each PDF is kept in the test output folder.
        const QString kept = testOutputPath(QStringLiteral("admin-report-%1.pdf").arg(n));
        QFile::remove(kept);
        QFile::copy(pdf, kept);
    }

    // An existing file stays without --replace; mistakes are one-line reasons.
    QByteArray err;
    // r1.pdf exists from the first case, so without --replace the run fails and the message names
    // the option.
    EXPECT_EQ(admin({"report", "task", "7", "--pdf", work("r1.pdf"), "--db", db}, &err), 1);
    EXPECT_TRUE(err.contains("--replace")) << err.toStdString();
    EXPECT_EQ(
        admin({"report", "task", "7", "--pdf", work("r1.pdf"), "--db", db, "--replace"}, &err), 0);
    // An unknown report kind and a missing key are command-line mistakes (status 2); a key with no
    // record is a failure (status 1) that names the key.
    EXPECT_EQ(admin({"report", "invoice", "7", "--pdf", work("x.pdf"), "--db", db}, &err), 2);
    EXPECT_EQ(admin({"report", "task", "--pdf", work("x.pdf"), "--db", db}, &err), 2);
    EXPECT_EQ(admin({"report", "task", "99", "--pdf", work("x.pdf"), "--db", db}, &err), 1);
    EXPECT_TRUE(err.contains("99")) << err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(work("x.pdf")));
}

// The nightly backup of a machine that works on PostgreSQL saves the team's database, not the
// stale local file; one that works on a remote server is refused, naming --db and --pg.
TEST_F(VelmoraAdmin, CommandsFollowTheKindOfDatabaseTheProgramUses)
{
    PgCluster cluster;
    ASSERT_EQ(cluster.error(), QString());
    ASSERT_EQ(cluster.createDatabase(QStringLiteral("team")), QString());
    const QString conninfo = cluster.conninfo(QStringLiteral("team"));
    const QString team = work(QStringLiteral("team.mdb"));
    ASSERT_TRUE(createDatabaseFile(team).ok());
    // Every existing user row, the administrator included, gets the password "s3cret".
    execOn(team, "UPDATE users SET UPassword='" + hashPassword("s3cret") + "'");
    execOn(team, "INSERT INTO users (UserName, UPassword, Status) VALUES ('clerk', '" +
                     hashPassword("pw") + "', 1)");
    // 48 tasks mark the team's data; the stale local file has none.
    for (int i = 0; i < 48; ++i)
        execOn(team, QStringLiteral("INSERT INTO Task (TskName) VALUES ('task %1')").arg(i));
    ASSERT_TRUE(migrateToPostgres(team, conninfo, false).ok());

    // The local file is stale: no task, and the same password, so that it would let the
    // backup in.
    const QString stale = m_home.file(QStringLiteral("plandb.mdb"));
    // The stale file shares the password, so only the choice of database, not the login, decides
    // what is backed up.
    ASSERT_TRUE(createDatabaseFile(stale).ok());
    execOn(stale, "UPDATE users SET UPassword='" + hashPassword("s3cret") + "'");
    const QString ini = settingsFile();
    const Result<QString> stored = encodePgConnection(conninfo);
    ASSERT_TRUE(stored.ok()) << stored.error().toStdString();
    // The settings the program keeps when it works on PostgreSQL: the encoded connection and Web
    // set to 2.
    ASSERT_TRUE(WriteIni(ini, "PlanMain", "PgConnection", *stored));
    ASSERT_TRUE(WriteIni(ini, "PlanMain", "Web", "2"));

    QByteArray err;
    struct Case
    {
        const char *name;
        QStringList args;
        QString zip;
    };
    const Case cases[] = {
        {"the program's PostgreSQL connection",
         {"backup", "--out", work("nightly.zip")},
         work("nightly.zip")},
        {"--pg", {"backup", "--pg", conninfo, "--out", work("given.zip")}, work("given.zip")},
    };
    const QString back = work(QStringLiteral("back.mdb"));
    // User names in key order, joined by commas, so the user lists of two files compare as single
    // strings.
    const char *const users = "SELECT group_concat(UserName, ',') FROM (SELECT UserName FROM "
                              "users ORDER BY PKey)";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(admin(c.args, &err, nullptr, "s3cret"), 0) << err.toStdString();
        QByteArray listing;
        ASSERT_EQ(runTool("unzip", {"-Z1", c.zip}, &listing), 0);
        // In both cases the archive holds one file named team.mdb.
        EXPECT_EQ(listing, "team.mdb\n");
        // Restored on another machine, it holds every row.
        QFile::remove(back);
        ASSERT_EQ(admin({"restore", "--zip", c.zip, "--out", back}, &err), 0)
            << err.toStdString();
        // All 48 tasks prove the backup came from the server, not from the stale file.
        EXPECT_EQ(queryText(back, "SELECT count(*) FROM Task"), "48");
        EXPECT_EQ(queryText(back, users), queryText(team, users));
        EXPECT_EQ(queryText(back, "PRAGMA integrity_check"), "ok");
    }
    // And it goes back into PostgreSQL.
    ASSERT_EQ(cluster.createDatabase(QStringLiteral("again")), QString());
    // The restored file migrates into a second, empty server database.
    ASSERT_EQ(admin({"migrate", "--from", back, "--to-pg", cluster.conninfo("again")}, &err), 0)
        << err.toStdString();
    // A password the team's database does not know is refused there.
    EXPECT_EQ(admin({"backup", "--out", work("refused.zip")}, &err, nullptr, "wrong"), 1);
    // The refused backup writes no archive.
    EXPECT_FALSE(QFileInfo::exists(work("refused.zip")));

    // Working on a remote server: nothing is read or written, and the message says what to do.
    ASSERT_TRUE(WriteIni(ini, "PlanMain", "Web", "1"));
    for (const QStringList &args :
         {QStringList{"backup", "--out", work("remote.zip")},
          QStringList{"import-contacts", "--from", QStringLiteral(VELMORA_MAILSTORE)}}) {
        SCOPED_TRACE(args.first().toStdString());
        // Status 2, and the message names both --db and --pg.
        EXPECT_EQ(admin(args, &err, nullptr, "s3cret"), 2);
        EXPECT_TRUE(err.contains("--db") && err.contains("--pg")) << err.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(work("remote.zip")));
    // The stale file still has the template's Person count, so the refused import wrote nothing.
    EXPECT_EQ(queryText(stale, "SELECT count(*) FROM Person"),
              queryText(m_template, "SELECT count(*) FROM Person"));
}
