// One soak worker: a copy of the program that saves, changes, deletes and reads through the
// record-set procedures and the task editor's save, and logs each change once it is committed.
#include "soak.h"

#include "core/conversions.h"
#include "core/dataaccess.h"
#include "core/session.h"
#include "edit/tasksave.h"

#include <QDate>
#include <QFile>
#include <QMap>
#include <QRandomGenerator>
#include <QSet>

#include <iterator>

#include <sqlite3.h>

namespace velmora::reliability {
namespace {

// These keys match the rows prepareSoakDatabase inserts with key 1.
constexpr long kProject = 1; // the rows prepareSoakDatabase writes
constexpr long kAccount = 1;
constexpr long kCompany = 1;

// What this worker last committed for one task. Both read() and the checker compare the file
// against it.
struct OwnTask
{
    QString name;
    int version = 0; // Department is "v<version>"
    int money = 0;   // money rows saved with it
};

// One per process. The names "w<id>-<n>" are unique within a worker, and distinct ids keep them
// unique across workers; the checker's 'w%-%' queries and doubled-name count rely on this.
class Worker
{
public:
    Worker(int id, quint32 seed, QFile &log)
        : m_id(id)
        , m_rng(seed)
        , m_log(log)
    {}

    // The 100 buckets split as 22 new task, 8 person, 10 batch, 10 editor, 14 update, 10 delete,
    // 18 read and 8 touch. A false return stops the run.
    bool step()
    {
        const int pick = int(m_rng.bounded(100));
        if (pick < 22) return newTask();
        if (pick < 30) return newPerson();
        if (pick < 40) return batch();
        if (pick < 50) return editorSave();
        if (pick < 64) return update();
        if (pick < 74) return remove();
        if (pick < 92) return read();
        return touchOther();
    }
    // Written even after a failed step, with the number of steps tried.
    void finish(int operations) { log({"done", QString::number(operations)}); }

private:
    void log(const QStringList &fields)
    {
        // Flushing each line means that if the process dies, its log still holds every change it
        // had logged. The checker then reports it as unfinished.
        m_log.write(fields.join(u'\t').toUtf8() + '\n');
        m_log.flush();
    }
    // A failure a caller of the data layer would have shown: logged as "locked" when it is the
    // database being busy, which must never reach anyone.
    bool failed(const QString &op, const QString &message)
    {
        // "locked" is chosen when the message says locked or busy, or when any recorded database
        // error has SQLITE_BUSY or SQLITE_LOCKED in its low byte (an extended code keeps its
        // primary code there). simplified() turns tabs and newlines into spaces so the message
        // cannot break the log's one-line format.
        bool locked = message.contains(QLatin1String("locked"), Qt::CaseInsensitive) ||
                      message.contains(QLatin1String("busy"), Qt::CaseInsensitive);
        for (const DatabaseError &e : lastDatabaseErrors())
            locked =
                locked || (e.number & 0xff) == SQLITE_BUSY || (e.number & 0xff) == SQLITE_LOCKED;
        log({"error", locked ? "locked" : "other", op, message.simplified()});
        // Always false, so the step fails and runSoakWorker stops.
        return false;
    }
    // m_seq is incremented first, so a worker's first name is w<id>-1.
    QString nextName() { return QStringLiteral("w%1-%2").arg(m_id).arg(++m_seq); }
    long ownTask()
    {
        // 0 stands for "no own task". Callers then create one instead.
        if (m_tasks.isEmpty()) return 0;
        return std::next(m_tasks.cbegin(), m_rng.bounded(int(m_tasks.size()))).key();
    }
    // Turns OpenRecordset's status plus out-parameter into a Result, so callers can test it and
    // read the error.
    Result<Recordset> open(const QString &sql)
    {
        Recordset rs;
        if (Status st = OpenRecordset(rs, sql); !st) return Result<Recordset>::failure(st.error());
        return rs;
    }

    bool newTask()
    {
        // Key 0 selects nothing, giving a record set with the table's columns and no rows for
        // addNew.
        auto rs = open(QStringLiteral("select * from Task where PKey=0"));
        if (!rs) return failed("new", rs.error());
        const QString name = nextName();
        rs.value().addNew();
        rs.value().setValue("TskName", name);
        rs.value().setValue("Project", qlonglong(kProject));
        rs.value().setValue("Department", "v0");
        auto key = SaveNewRecord(rs.value(), QStringLiteral("Task"));
        if (!key) return failed("new", key.error());
        // The row is recorded and logged only after SaveNewRecord returned its key. A failed save
        // therefore leaves neither memory nor log claiming it.
        m_tasks.insert(*key, {name, 0, 0});
        log({"new", "Task", QString::number(*key), name, "0"});
        return true;
    }

    bool newPerson()
    {
        auto rs = open(QStringLiteral("select * from Person where PKey=0"));
        if (!rs) return failed("person", rs.error());
        const QString name = nextName();
        rs.value().addNew();
        rs.value().setValue("FirstName", name);
        rs.value().setValue("LastName", "Soak");
        auto key = SaveNewRecord(rs.value(), QStringLiteral("Person"), NewRecordStamps::MarkOnly);
        if (!key) return failed("person", key.error());
        m_persons.insert(*key, name);
        // Four fields, the form the checker's person branch expects.
        log({"new", "Person", QString::number(*key), name});
        return true;
    }

    // Several new rows in one SaveRecordset: one transaction, keys given back in the record set.
    bool batch()
    {
        auto rs = open(QStringLiteral("select * from Task where PKey=0"));
        if (!rs) return failed("batch", rs.error());
        Recordset &r = rs.value();
        // 3 to 12 rows, all saved by the one SaveRecordset call.
        const int count = 3 + int(m_rng.bounded(10));
        for (int i = 0; i < count; ++i) {
            r.addNew();
            r.setValue("TskName", nextName());
            r.setValue("Project", qlonglong(kProject));
            r.setValue("Department", "v0");
        }
        if (Status st = SaveRecordset(r); !st) return failed("batch", st.error());
        // After the save, the walk reads the keys the record set was given back. Each row is
        // logged with the "batch" tag.
        for (r.moveFirst(); !r.eof(); r.moveNext()) {
            const long key = ToLong(r.value("PKey"));
            const QString name = r.value("TskName").toString();
            m_tasks.insert(key, {name, 0, 0});
            log({"new", "Task", QString::number(key), name, "0", "batch"});
        }
        return true;
    }

    // The task editor's save: the row and its money rows in one transaction.
    bool editorSave()
    {
        auto rs = open(QStringLiteral("select * from task where PKey=0"));
        if (!rs) return failed("editor", rs.error());
        rs.value().addNew();
        TaskSaveRequest request;
        request.fields.name = nextName();
        request.fields.project = kProject;
        request.fields.start = serialFromDate(QDate(2024, 3, 4));
        request.fields.delivery = serialFromDate(QDate(2024, 3, 8));
        request.fields.status = 1;
        request.fields.unit = 3;
        request.fields.restDay = 2;
        request.fields.labourHours = 1;
        request.fields.department = QStringLiteral("v0");
        QVector<MoneyEntry> money;
        // 1 to 5 money rows. With 3 rows the amounts are -10, -20 and -30, dated March 1 to 3.
        const int rows = 1 + int(m_rng.bounded(5));
        for (int i = 0; i < rows; ++i)
            money.append({0, QDate(2024, 3, 1 + i), kAccount, -10.0 * (i + 1), 0, 1, 1, kCompany});
        // This points at the local vector, which lives until save returns.
        request.companyMoney = &money;
        auto saved = TaskSave::save(rs.value(), request);
        if (!saved) return failed("editor", saved.error());
        // The row count is logged as money, so the checker expects that many MonAccountAction rows
        // for this task.
        m_tasks.insert(saved->key, {request.fields.name, 0, rows});
        log({"new", "Task", QString::number(saved->key), request.fields.name, QString::number(rows),
             "editor"});
        return true;
    }

    bool update()
    {
        const long key = ownTask();
        // With no own task, the step creates one instead.
        if (key == 0) return newTask();
        auto rs = open(QStringLiteral("select * from Task where PKey=%1").arg(key));
        if (!rs) return failed("update", rs.error());
        if (rs.value().eof())
            return failed("update", QStringLiteral("own task %1 is gone").arg(key));
        const int version = m_tasks[key].version + 1;
        rs.value().setValue("Department", QStringLiteral("v%1").arg(version));
        if (Status st = SaveRecordset(rs.value()); !st) return failed("update", st.error());
        m_tasks[key].version = version;
        log({"set", "Task", QString::number(key), QString::number(version)});
        return true;
    }

    // A task goes with its money rows in one transaction; a person on its own.
    bool remove()
    {
        // Once persons exist, one delete in four removes the person with the smallest key.
        if (!m_persons.isEmpty() && m_rng.bounded(4) == 0) {
            const long key = m_persons.firstKey();
            auto rs = open(QStringLiteral("select * from Person where PKey=%1").arg(key));
            if (!rs) return failed("delete", rs.error());
            if (rs.value().eof())
                return failed("delete", QStringLiteral("own person %1 is gone").arg(key));
            rs.value().deleteRecord();
            if (Status st = SaveRecordset(rs.value()); !st) return failed("delete", st.error());
            m_persons.remove(key);
            log({"del", "Person", QString::number(key)});
            return true;
        }
        const long key = ownTask();
        if (key == 0) return newTask();
        // Read first, then write, in one transaction, as the editors do: the write must not find
        // the snapshot it read stale because another copy committed meanwhile.
        Transaction tx = BeginTransaction();
        if (!tx.ok()) return failed("delete", tx.error());
        auto rs = open(QStringLiteral("select * from Task where PKey=%1").arg(key));
        if (!rs) return failed("delete", rs.error());
        if (rs.value().eof())
            return failed("delete", QStringLiteral("own task %1 is gone").arg(key));
        // Money rows go first, in the same transaction as the task, so the checker's orphan count
        // sees none.
        if (Status st = WebExecute(
                QStringLiteral("delete from MonAccountAction where TaskKey=%1").arg(key));
            !st)
            return failed("delete", st.error());
        rs.value().deleteRecord();
        if (Status st = SaveRecordset(rs.value()); !st) return failed("delete", st.error());
        if (Status st = tx.commit(); !st) return failed("delete", st.error());
        // Forgotten only after the commit.
        m_tasks.remove(key);
        log({"del", "Task", QString::number(key)});
        return true;
    }

    // Reads its own rows back: what it committed is there, with the values it wrote last.
    bool read()
    {
        // 'w1-%' does not match worker 11's names, because of the dash.
        auto tasks = open(QStringLiteral("select PKey, TskName, Department from Task where TskName "
                                         "like 'w%1-%'")
                              .arg(m_id));
        if (!tasks) return failed("read", tasks.error());
        auto money = open(QStringLiteral("select TaskKey, count(*) from MonAccountAction where "
                                         "TaskKey in (select PKey from Task where TskName like "
                                         "'w%1-%') group by TaskKey")
                              .arg(m_id));
        if (!money) return failed("read", money.error());
        auto persons =
            open(QStringLiteral("select PKey, FirstName from Person where FirstName like 'w%1-%'")
                     .arg(m_id));
        if (!persons) return failed("read", persons.error());
        // A task without money rows gets no group row. moneyOf.value() then gives 0, which is what
        // plain and batch tasks log.
        QMap<long, int> moneyOf;
        for (Recordset &r = money.value(); !r.eof(); r.moveNext())
            moneyOf.insert(ToLong(r.value(0)), int(ToLong(r.value(1))));
        int seen = 0;
        for (Recordset &r = tasks.value(); !r.eof(); r.moveNext(), ++seen) {
            const long key = ToLong(r.value(0));
            const auto own = m_tasks.constFind(key);
            if (own == m_tasks.constEnd())
                return failed("read", QStringLiteral("task %1 is not mine").arg(key));
            if (r.value(1).toString() != own->name ||
                r.value(2).toString() != QStringLiteral("v%1").arg(own->version) ||
                moneyOf.value(key) != own->money)
                return failed("read", QStringLiteral("task %1 differs from what I saved").arg(key));
        }
        // Every row seen was checked as its own, so a lower count means one of its tasks is
        // missing.
        if (seen != m_tasks.size())
            return failed(
                "read",
                QStringLiteral("%1 of my %2 tasks are there").arg(seen).arg(m_tasks.size()));
        QSet<long> people;
        for (Recordset &r = persons.value(); !r.eof(); r.moveNext())
            people.insert(ToLong(r.value(0)));
        if (people != QSet<long>(m_persons.keyBegin(), m_persons.keyEnd()))
            return failed("read", QStringLiteral("my persons differ from what I saved"));
        // Logs how many of its own rows it read.
        log({"read", QString::number(seen + people.size())});
        return true;
    }

    // Changes the notes of someone's task; a row changed or deleted meanwhile is refused.
    bool touchOther()
    {
        auto top = open(QStringLiteral("select max(PKey) from Task"));
        if (!top) return failed("touch", top.error());
        // Picks a key from 1 to max(PKey), for example 1 to 120 when the highest key is 120. A
        // maximum below 1 is raised to 1 so bounded() gets a positive bound.
        const long key = 1 + long(m_rng.bounded(quint32(qMax<long>(1, ToLong(top->value(0))))));
        auto rs = open(QStringLiteral("select PKey, Notes from Task where PKey=%1").arg(key));
        if (!rs) return failed("touch", rs.error());
        // The picked key may be a gap left by a delete. It is logged as an empty read, not a
        // failure.
        if (rs.value().eof()) {
            log({"read", "0"});
            return true;
        }
        // Only Notes changes. The checker does not compare Notes, so a touch leaves the owner's
        // logged values intact.
        rs.value().setValue("Notes",
                            QStringLiteral("touched by w%1 at step %2").arg(m_id).arg(m_seq));
        if (Status st = SaveRecordset(rs.value()); !st) {
            // A refusal is recognised by the start of its message and logged as a conflict. Any
            // other error fails the step.
            if (!st.error().startsWith(QLatin1String("Someone else changed")))
                return failed("touch", st.error());
            log({"conflict", QString::number(key)});
            return true;
        }
        log({"touch", QString::number(key)});
        return true;
    }

    int m_id;
    // Seeded per worker, so the same seed gives the same sequence of picks.
    QRandomGenerator m_rng;
    // The QFile belongs to runSoakWorker and outlives the Worker.
    QFile &m_log;
    int m_seq = 0;
    QMap<long, OwnTask> m_tasks;
    QMap<long, QString> m_persons;
};

} // namespace

// Fills this process's session as a login would: user key 1, status 1, every right granted,
// connected to `database`.
void logOnAsAdministrator(const QString &database)
{
    Session &s = Session::current();
    s.ConnectString = BuildConnectionString("1", database, "", "", "");
    s.LoggedOn = true;
    s.CurrentUserKey = 1;
    s.CurrentUserStatus = 1;
    s.rights.grantAll();
}

// Exit code 3 means the log could not be opened, 1 means a step failed, and 0 means every step
// succeeded. The log is truncated, so reusing its path starts it empty.
int runSoakWorker(const QString &database, int id, int operations, quint32 seed,
                  const QString &logPath)
{
    QFile log(logPath);
    if (!log.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 3;
    logOnAsAdministrator(database);
    Worker worker(id, seed, log);
    bool ok = true;
    int done = 0;
    for (; done < operations && ok; ++done)
        ok = worker.step();
    worker.finish(done);
    return ok ? 0 : 1;
}

} // namespace velmora::reliability
