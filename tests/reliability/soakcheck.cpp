// Checking a soak's database against the workers' logs.
#include "soak.h"

#include "core/database.h"
#include "data/schema.h"

#include <QFile>
#include <QHash>

#include <sqlite3.h>

namespace velmora::reliability {
namespace {

// Only the first twenty problem lines are kept, so a badly broken run stays readable, but the
// counters in SoakFigures go on counting past that limit.
constexpr int kProblemsShown = 20;

// What the logs last said about one row still alive: its name, the version whose text "v<version>"
// the task's Department must hold, how many money rows it was saved with, and which worker created
// it (the log's position, counted from 1).
struct Logged
{
    QString name;
    int version = 0;
    int money = 0;
    int worker = 0;
};

// A read-only connection of its own, as another program looking at the file would have.
class Reader
{
public:
    // If the open fails, the handle SQLite may still have allocated is closed and nulled, so ok()
    // is false and the destructor closes null. The program's busy timeout lets a read that meets a
    // writer wait instead of failing at once.
    explicit Reader(const QString &path)
    {
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, SQLITE_OPEN_READONLY,
                            nullptr) != SQLITE_OK) {
            sqlite3_close(m_db);
            m_db = nullptr;
        }
        if (m_db) sqlite3_busy_timeout(m_db, Database::kBusyTimeoutMs);
    }
    ~Reader() { sqlite3_close(m_db); }
    bool ok() const { return m_db != nullptr; }

    // Each row as its columns' texts.
    QVector<QStringList> rows(const char *sql) const
    {
        QVector<QStringList> out;
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(m_db, sql, -1, &stmt, nullptr) != SQLITE_OK) return out;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            QStringList row;
            for (int c = 0; c < sqlite3_column_count(stmt); ++c)
                row << QString::fromUtf8(
                    reinterpret_cast<const char *>(sqlite3_column_text(stmt, c)));
            out.append(row);
        }
        sqlite3_finalize(stmt);
        return out;
    }
    // First column of the first row, or a null string. A failed count query gives a value that is
    // not "0", so checkDatabase reports it as a problem.
    QString text(const char *sql) const
    {
        const auto r = rows(sql);
        return r.isEmpty() || r.first().isEmpty() ? QString() : r.first().first();
    }

private:
    sqlite3 *m_db = nullptr;
};

class Checker
{
public:
    // The figures are written through a reference, so the SoakFigures must outlive the Checker, as
    // it does in checkSoak.
    explicit Checker(SoakFigures &f)
        : m_f(f)
    {}

    void problem(const QString &text)
    {
        if (m_f.problems.size() < kProblemsShown) m_f.problems << text;
    }

    void readLog(const QString &path, int worker)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            problem(QStringLiteral("log %1 cannot be read").arg(path));
            ++m_f.unfinished;
            return;
        }
        // Set only by a "done" line. A log cut off before it counts as an unfinished worker.
        bool finished = false;
        while (!file.atEnd()) {
            // trimmed() drops the newline. An empty line splits into one empty field and falls
            // through to the unknown-line report.
            const QStringList f = QString::fromUtf8(file.readLine()).trimmed().split(u'\t');
            const QString &what = f.first();
            if (what == u"new" && f.size() >= 5) {
                // Five or more fields is the task form. The money count is kept only for tasks,
                // and an optional sixth field tags batch or editor rows.
                newRow(f[1], f[2].toLong(), {f[3], 0, f[1] == u"Task" ? f[4].toInt() : 0, worker});
                ++m_f.saves;
                ++m_f.rowsSaved;
                if (f.value(5) == u"batch") ++m_f.batchRows;
                if (f.value(5) == u"editor") ++m_f.editorSaves;
            } else if (what == u"new" && f.size() == 4) {
                newRow(f[1], f[2].toLong(), {f[3], 0, 0, worker});
                ++m_f.saves;
                ++m_f.rowsSaved;
            } else if (what == u"set" && f.size() == 4) {
                // Only the worker that created a live row may change its version. Because lines
                // are replayed in order, the last "set" wins.
                auto it = m_live[f[1]].find(f[2].toLong());
                if (it == m_live[f[1]].end() || it->worker != worker)
                    problem(QStringLiteral("worker %1 changed %2 %3 it does not own")
                                .arg(worker)
                                .arg(f[1], f[2]));
                else
                    it->version = f[3].toInt();
                // The save is counted whether or not the ownership check passed.
                ++m_f.saves;
                ++m_f.updates;
            } else if (what == u"del" && f.size() == 3) {
                const long key = f[2].toLong();
                // This fails when the key is not live in that table, meaning it was never logged
                // as new or was already deleted. The worker id is not compared here.
                if (!m_live[f[1]].remove(key))
                    problem(QStringLiteral("worker %1 deleted %2 %3 it does not own")
                                .arg(worker)
                                .arg(f[1], f[2]));
                ++m_f.saves;
                ++m_f.deletes;
            } else if (what == u"read") {
                ++m_f.reads;
            } else if (what == u"touch") {
                // A touch is a committed change to some task's notes, so it is also a save. A
                // conflict is a refused touch, so it is counted as a touch but not as a save.
                // soakSummary shows touches minus conflicts.
                ++m_f.touches;
                ++m_f.saves;
            } else if (what == u"conflict") {
                ++m_f.touches;
                ++m_f.conflicts;
            } else if (what == u"error" && f.size() >= 4) {
                // The second field picks which counter grows. The remaining fields form the
                // problem text.
                ++(f[1] == u"locked" ? m_f.lockedErrors : m_f.otherErrors);
                problem(
                    QStringLiteral("worker %1, %2: %3").arg(worker).arg(f[2], f.mid(3).join(' ')));
            } else if (what == u"done" && f.size() == 2) {
                // Adds the step count the worker reports. A log with two "done" lines adds both.
                m_f.operations += f[1].toInt();
                finished = true;
            } else {
                problem(QStringLiteral("worker %1 logged an unknown line: %2")
                            .arg(worker)
                            .arg(f.join(' ')));
            }
        }
        if (!finished) {
            ++m_f.unfinished;
            problem(QStringLiteral("worker %1 did not finish its log").arg(worker));
        }
    }

    // Only rows named like 'w%-%' are the workers', so the rows prepareSoakDatabase wrote are left
    // out. Example: task 42, logged as w1-3, set to version 2 and saved with 2 money rows, passes
    // only as the row ["42", "w1-3", "v2", "2"].
    void checkDatabase(const Reader &db)
    {
        // Tasks: name, last version and money rows of every live one.
        QHash<long, QStringList> tasks;
        for (const QStringList &r :
             db.rows("select t.PKey, t.TskName, t.Department, (select count(*) from "
                     "MonAccountAction m where m.TaskKey = t.PKey) from Task t where t.TskName "
                     "like 'w%-%'"))
            tasks.insert(r[0].toLong(), r);
        const auto &liveTasks = m_live[QStringLiteral("Task")];
        for (auto it = liveTasks.cbegin(); it != liveTasks.cend(); ++it) {
            const auto row = tasks.constFind(it.key());
            if (row == tasks.constEnd()) {
                ++m_f.rowsLost;
                problem(QStringLiteral("task %1 \"%2\" of worker %3 is lost")
                            .arg(it.key())
                            .arg(it->name)
                            .arg(it->worker));
            } else if ((*row)[1] != it->name ||
                       (*row)[2] != QStringLiteral("v%1").arg(it->version) ||
                       (*row)[3].toInt() != it->money) {
                ++m_f.wrongValues;
                problem(QStringLiteral("task %1 is \"%2\", %3, %4 money rows; worker %5 saved "
                                       "\"%6\", v%7, %8")
                            .arg(it.key())
                            .arg((*row)[1], (*row)[2], (*row)[3])
                            .arg(it->worker)
                            .arg(it->name)
                            .arg(it->version)
                            .arg(it->money));
            }
        }
        // A worker row that no log still holds is extra. This covers rows that were logged as
        // deleted but are still present, and rows that were never logged.
        for (auto it = tasks.cbegin(); it != tasks.cend(); ++it) {
            if (liveTasks.contains(it.key())) continue;
            ++m_f.extraRows;
            problem(QStringLiteral("task %1 \"%2\" is there though no worker has it")
                        .arg(it.key())
                        .arg((*it)[1]));
        }
        // For persons only the name is compared. No version or money is logged for them.
        QHash<long, QString> persons;
        for (const QStringList &r :
             db.rows("select PKey, FirstName from Person where FirstName like 'w%-%'"))
            persons.insert(r[0].toLong(), r[1]);
        const auto &livePersons = m_live[QStringLiteral("Person")];
        for (auto it = livePersons.cbegin(); it != livePersons.cend(); ++it) {
            if (!persons.contains(it.key())) {
                ++m_f.rowsLost;
                problem(
                    QStringLiteral("person %1 of worker %2 is lost").arg(it.key()).arg(it->worker));
            } else if (persons[it.key()] != it->name) {
                ++m_f.wrongValues;
                problem(
                    QStringLiteral("person %1 is named %2").arg(it.key()).arg(persons[it.key()]));
            }
        }
        for (auto it = persons.cbegin(); it != persons.cend(); ++it) {
            if (livePersons.contains(it.key())) continue;
            ++m_f.extraRows;
            problem(QStringLiteral("person %1 \"%2\" is there though no worker has it")
                        .arg(it.key())
                        .arg(*it));
        }
        // Money rows of deleted tasks went with them.
        const QString orphans = db.text(
            "select count(*) from MonAccountAction where TaskKey > 0 and TaskKey not in (select "
            "PKey from Task)");
        // Money rows with TaskKey 0 or below are not counted here. Each orphan adds one to
        // extraRows.
        if (orphans != u"0") {
            m_f.extraRows += orphans.toInt();
            problem(QStringLiteral("%1 money rows belong to no task").arg(orphans));
        }
        const QString doubledNames = db.text(
            "select count(*) from (select TskName from Task where TskName like 'w%-%' group by "
            "TskName having count(*) > 1)");
        // Each name stored more than once adds one to doubledKeys, on top of keys that were
        // claimed twice in the logs.
        if (doubledNames != u"0") {
            m_f.doubledKeys += doubledNames.toInt();
            problem(QStringLiteral("%1 task names are stored twice").arg(doubledNames));
        }
        // A negative UserRecord counts as a temporary mark. It adds a problem line but no counter.
        const QString marks = db.text("select (select count(*) from Task where UserRecord < 0) + "
                                      "(select count(*) from Person where UserRecord < 0)");
        if (marks != u"0") problem(QStringLiteral("%1 rows keep a temporary mark").arg(marks));
        // Holds "ok" when the file is whole. Otherwise it holds only the first message. It stays
        // empty if the query gives nothing, and the summary shows that as "not run".
        m_f.integrity = db.rows("PRAGMA integrity_check").value(0).value(0);
        if (m_f.integrity != u"ok")
            problem(QStringLiteral("integrity check: %1").arg(m_f.integrity));
    }

private:
    // m_claimed keeps deleted keys too, so a key handed out again after a delete also counts as
    // doubled. For example, workers 1 and 2 both logging new Task 57 gives doubledKeys 1, and task
    // 57 stays live as worker 2's.
    void newRow(const QString &table, long key, const Logged &row)
    {
        if (m_claimed[table].contains(key)) {
            ++m_f.doubledKeys;
            problem(QStringLiteral("%1 key %2 was given to worker %3 and to worker %4")
                        .arg(table)
                        .arg(key)
                        .arg(m_claimed[table].value(key))
                        .arg(row.worker));
        }
        m_claimed[table].insert(key, row.worker);
        m_live[table].insert(key, row);
    }

    SoakFigures &m_f;
    // m_claimed holds every key ever logged as new. m_live (table -> key -> row) holds only those
    // not yet deleted.
    QHash<QString, QHash<long, int>> m_claimed; // table -> key -> worker
    QHash<QString, QHash<long, Logged>> m_live;
};

} // namespace

// Inserts the project, account and company with key 1 that the workers' tasks and money rows refer
// to. The connection is closed whether or not the script succeeded, and the script's status is
// returned.
Status prepareSoakDatabase(const QString &path)
{
    if (Status st = createDatabaseFile(path); !st) return st;
    auto db = Database::open(path);
    if (!db) return Status::failure(db.error());
    const Status st = db.value()->executeScript(QStringLiteral(
        "INSERT INTO Project (PKey, ProjectName, PrFullname) VALUES (1, 'Soak', 'Soak');"
        "INSERT INTO MonAccount (PKey, AccountName, CurrencyName) VALUES (1, 'Main', 'EUR');"
        "INSERT INTO Company (PKey, CompanyName) VALUES (1, 'Soak Ltd');"));
    Database::close(path);
    return st;
}

// Every log is replayed before the file is opened, so keys claimed twice across workers are
// already known. If the file cannot be opened, the figures hold only the log results and integrity
// stays empty.
SoakFigures checkSoak(const QString &database, const QStringList &logs)
{
    SoakFigures f;
    f.processes = int(logs.size());
    Checker checker(f);
    for (int i = 0; i < logs.size(); ++i)
        checker.readLog(logs[i], i + 1);
    const Reader db(database);
    if (!db.ok()) {
        checker.problem(QStringLiteral("%1 cannot be opened").arg(database));
        return f;
    }
    checker.checkDatabase(db);
    return f;
}

// %9 is touches minus conflicts, the changes to others' rows that went through. A duration of 0 ms
// prints as "0.0 s".
QString soakSummary(const SoakFigures &f, qint64 ms)
{
    return QStringLiteral(
               "processes %1, operations %2, committed changes %3 (rows created %4, of them %5 in "
               "multi-row saves; %6 task editor saves; %7 changes; %8 deletes; %9 changes to "
               "others' rows), reads %10, conflicts reported %11\n"
               "duration %12 s\n"
               "rows lost %13, wrong values %14, rows that should not be there %15, doubled keys "
               "%16, locked errors %17, other errors %18, unfinished workers %19, integrity_check "
               "%20\n")
        .arg(f.processes)
        .arg(f.operations)
        .arg(f.saves)
        .arg(f.rowsSaved)
        .arg(f.batchRows)
        .arg(f.editorSaves)
        .arg(f.updates)
        .arg(f.deletes)
        .arg(f.touches - f.conflicts)
        .arg(f.reads)
        .arg(f.conflicts)
        .arg(double(ms) / 1000.0, 0, 'f', 1)
        .arg(f.rowsLost)
        .arg(f.wrongValues)
        .arg(f.extraRows)
        .arg(f.doubledKeys)
        .arg(f.lockedErrors)
        .arg(f.otherErrors)
        .arg(f.unfinished)
        .arg(f.integrity.isEmpty() ? QStringLiteral("not run") : f.integrity);
}

} // namespace velmora::reliability
