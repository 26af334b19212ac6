// The reliability tests' copy of the program: soak workers, a soak driver for longer runs, and
// the pieces of work that the kill tests stop with SIGKILL. Each runs the program's own code.
//
// A kill test names a step in VELMORA_KILL_AT ("row:40", "commit", "backup-zip:3", ...): the
// process kills itself with SIGKILL when it passes that step for the given time (1 when no
// count is given), so that a crash lands exactly there.
//
// Usage:
//   velmora_reliability soak-worker DB ID OPERATIONS SEED LOG
//   velmora_reliability soak [--db FILE] [--processes N] [--operations N] [--seed N]
//   velmora_reliability batch-save DB ROWS        (one SaveRecordset of ROWS new tasks)
//   velmora_reliability editor-save DB MONEYROWS  (a task editor save with MONEYROWS money rows)
//   velmora_reliability backup DB ZIP
//   velmora_reliability restore ZIP DB SCRATCH
//   velmora_reliability settings FILE FIRST COUNT (COUNT generations of a settings section)
#include "soak.h"

#include "core/conversions.h"
#include "core/dataaccess.h"
#include "core/inifile.h"
#include "core/safefile.h"
#include "core/session.h"
#include "edit/tasksave.h"
#include "files/databasefiles.h"
#include "files/progress.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <csignal>
#include <cstdio>
#include <memory>
#include <unistd.h>
#include <vector>

#include <sqlite3.h>

using namespace velmora;

namespace {

QByteArray g_killStep;
int g_killAt = 0;
QHash<QByteArray, int> g_passed;

void armKillSwitch()
{
    const QByteArray request = qgetenv("VELMORA_KILL_AT");
    if (request.isEmpty()) return;
    const int colon = request.indexOf(':');
    g_killStep = colon < 0 ? request : request.left(colon);
    g_killAt = colon < 0 ? 1 : request.mid(colon + 1).toInt();
}

// Every named step of the work passes here.
void passStep(const char *step)
{
    if (g_killStep.isEmpty() || g_killStep != step) return;
    if (++g_passed[g_killStep] == g_killAt) ::kill(::getpid(), SIGKILL);
}

int fail(const QString &message)
{
    QTextStream(stderr) << message << '\n';
    return 1;
}

// Steps inside SQLite: "row" for each row written, "commit" just before a commit lands.
Status watchDatabase()
{
    auto db = sessionDatabase();
    if (!db) return Status::failure(db.error());
    sqlite3_update_hook(
        db.value()->handle(),
        [](void *, int, const char *, const char *, sqlite3_int64) { passStep("row"); }, nullptr);
    sqlite3_commit_hook(
        db.value()->handle(),
        [](void *) {
            passStep("commit");
            return 0;
        },
        nullptr);
    return {};
}

int batchSave(const QStringList &args)
{
    if (args.size() != 2) return 2;
    reliability::logOnAsAdministrator(args[0]);
    if (Status st = watchDatabase(); !st) return fail(st.error());
    Recordset rs;
    if (Status st = OpenRecordset(rs, "select * from Task where PKey=0"); !st)
        return fail(st.error());
    const int rows = args[1].toInt();
    for (int i = 0; i < rows; ++i) {
        rs.addNew();
        rs.setValue("TskName", QStringLiteral("batch-%1").arg(i));
        rs.setValue("Notes", QString(200, QChar(u'a' + i % 26)));
    }
    if (Status st = SaveRecordset(rs); !st) return fail(st.error());
    passStep("done");
    return 0;
}

int editorSave(const QStringList &args)
{
    if (args.size() != 2) return 2;
    reliability::logOnAsAdministrator(args[0]);
    if (Status st = watchDatabase(); !st) return fail(st.error());
    Recordset rs;
    if (Status st = OpenRecordset(rs, "select * from task where PKey=0"); !st)
        return fail(st.error());
    rs.addNew();
    TaskSaveRequest request;
    request.fields.name = QStringLiteral("editor-batch");
    request.fields.project = 1;
    request.fields.start = serialFromDate(QDate(2024, 3, 4));
    request.fields.delivery = serialFromDate(QDate(2024, 3, 8));
    request.fields.status = 1;
    request.fields.unit = 3;
    QVector<MoneyEntry> money;
    for (int i = 0; i < args[1].toInt(); ++i)
        money.append({0, QDate(2024, 1, 1).addDays(i), 1, -1.0 - i, 0, 1, 1, 1});
    request.companyMoney = &money;
    auto saved = TaskSave::save(rs, request);
    if (!saved) return fail(saved.error());
    passStep("done");
    return 0;
}

// Names the stages of the file work by their progress labels and counts their reports.
class KillingProgress final : public Progress
{
public:
    explicit KillingProgress(QHash<QString, QByteArray> stages)
        : m_stages(std::move(stages))
    {}
    void begin(const QString &label) override { m_stage = m_stages.value(label, "other"); }
    bool update(qint64, qint64) override
    {
        passStep(m_stage.constData());
        return true;
    }

private:
    QHash<QString, QByteArray> m_stages;
    QByteArray m_stage;
};

int backup(const QStringList &args)
{
    if (args.size() != 2) return 2;
    KillingProgress progress({{"Copying the database ...", "backup-copy"},
                              {"Writing the backup file ...", "backup-zip"}});
    if (Status st = backupDatabase(args[0], args[1], progress); !st) return fail(st.error());
    passStep("done");
    return 0;
}

int restore(const QStringList &args)
{
    if (args.size() != 3) return 2;
    KillingProgress progress({{"Reading the backup file ...", "restore-read"},
                              {"Checking the database ...", "restore-check"},
                              {"Restoring the database ...", "restore-install"}});
    if (Status st = restoreDatabase(args[0], args[1], args[2], progress); !st)
        return fail(st.error());
    passStep("done");
    return 0;
}

// Generation g of the settings section: every key carries g, so a file mixed from two
// generations or cut short shows.
QVector<IniKey> settingsGeneration(int generation, int keys)
{
    QVector<IniKey> out;
    out.append({"Begin", QString::number(generation)});
    for (int k = 0; k < keys; ++k)
        out.append({QStringLiteral("Key%1").arg(k, 4, 10, QChar(u'0')),
                    QStringLiteral("%1-").arg(generation) + QString(150, QChar(u'a' + k % 26))});
    out.append({"End", QString::number(generation)});
    return out;
}

int settings(const QStringList &args)
{
    if (args.size() != 3) return 2;
    setReplaceStepHookForTesting(passStep);
    const int first = args[1].toInt();
    for (int g = first; g < first + args[2].toInt(); ++g) {
        if (Status st = writeIniKeys(args[0], "Soak", settingsGeneration(g, 300)); !st)
            return fail(st.error());
        // The parent learns of each generation that is whole on the disk.
        std::printf("wrote %d\n", g);
        std::fflush(stdout);
    }
    return 0;
}

int soakWorker(const QStringList &args)
{
    if (args.size() != 5) return 2;
    return reliability::runSoakWorker(args[0], args[1].toInt(), args[2].toInt(), args[3].toUInt(),
                                      args[4]);
}

QString option(const QStringList &args, const QString &name, const QString &def)
{
    const int i = int(args.indexOf(name));
    return i >= 0 && i + 1 < args.size() ? args[i + 1] : def;
}

// A whole soak: prepares the database, runs the workers at once and checks the result.
int soak(const QStringList &args)
{
    const int processes = option(args, "--processes", "4").toInt();
    const int operations = option(args, "--operations", "300").toInt();
    const quint32 seed = option(args, "--seed", "1").toUInt();
    QTemporaryDir scratch;
    const QString db = option(args, "--db", scratch.filePath("soak.mdb"));
    if (Status st = reliability::prepareSoakDatabase(db); !st) return fail(st.error());
    QStringList logs;
    std::vector<std::unique_ptr<QProcess>> workers;
    QElapsedTimer clock;
    clock.start();
    for (int i = 1; i <= processes; ++i) {
        logs << db + QStringLiteral(".worker%1.log").arg(i);
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::ForwardedChannels);
        p->start(QCoreApplication::applicationFilePath(),
                 {"soak-worker", db, QString::number(i), QString::number(operations),
                  QString::number(seed * 1000 + quint32(i)), logs.last()});
        workers.push_back(std::move(p));
    }
    for (auto &p : workers)
        p->waitForFinished(-1);
    const qint64 ms = clock.elapsed();
    const reliability::SoakFigures f = reliability::checkSoak(db, logs);
    QTextStream out(stdout);
    out << reliability::soakSummary(f, ms);
    for (const QString &problem : f.problems)
        out << "problem: " << problem << '\n';
    return f.problems.isEmpty() ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) return 2;
    const QString command = args.takeFirst();
    armKillSwitch();
    if (command == u"soak-worker") return soakWorker(args);
    if (command == u"soak") return soak(args);
    if (command == u"batch-save") return batchSave(args);
    if (command == u"editor-save") return editorSave(args);
    if (command == u"backup") return backup(args);
    if (command == u"restore") return restore(args);
    if (command == u"settings") return settings(args);
    return 2;
}
