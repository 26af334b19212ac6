// The record-set procedures every window uses: reading a query whole, saving a batch of changed
// rows, and saving new records one by one by the temporary-mark protocol.

#include "bench/benchmarks.h"

#include "core/conversions.h"
#include "core/dataaccess.h"
#include "core/recordset.h"
#include "core/sqldialect.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>

#include <sqlite3.h>

#include <memory>
#include <vector>

namespace velmora::bench {
namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("velmora", text);
}

Result<std::shared_ptr<RawConnection>> rawConnection(const QString &file)
{
    using R = Result<std::shared_ptr<RawConnection>>;
    auto db = sessionDatabase();
    if (!db) return R::failure(db.error());
    auto raw = std::make_shared<RawConnection>();
    if (Status st = raw->open(file, db.value()->handle()); !st) return R::failure(st.error());
    return raw;
}

// ---- recordset-open: 100,000 rows of every column of Task.

constexpr const char *kTaskSelect = "select * from Task";
// ---- list-page-open: the first page of the task list, as the remote server's "getdata.asp"
// answers it (docs/benchmarks.md puts the server's figures beside these).
constexpr const char *kPageSelect = "select top 128 * from TaskList where Categories=0";

Result<Figures> openQuery(const QString &file, const char *sql);

Result<Figures> recordsetOpen(const QString &file)
{
    return openQuery(file, kTaskSelect);
}

Result<Figures> listPageOpen(const QString &file)
{
    return openQuery(file, kPageSelect);
}

Result<Figures> openQuery(const QString &file, const char *sql)
{
    using R = Result<Figures>;
    auto raw = rawConnection(file);
    if (!raw) return R::failure(raw.error());
    std::shared_ptr<RawConnection> conn = raw.value();
    auto oursRows = std::make_shared<int>(-1);
    auto limitRows = std::make_shared<int>(-1);

    TimedRun ours = [oursRows, sql]() -> Result<double> {
        Recordset rs;
        Stopwatch watch;
        if (Status st = OpenRecordset(rs, QString::fromLatin1(sql)); !st)
            return Result<double>::failure(st.error());
        const double ms = watch.ms();
        *oursRows = rs.recordCount();
        return ms;
    };
    TimedRun limit = [conn, limitRows, sql]() -> Result<double> {
        Stopwatch watch;
        // SQLite's own form of the text: "limit" where the program writes "top".
        auto stmt = conn->prepare(translateJetSql(QString::fromLatin1(sql)).toUtf8().constData());
        if (!stmt) return Result<double>::failure(stmt.error());
        quint64 sum = 0;
        int rows = 0;
        int rc;
        while ((rc = sqlite3_step(stmt.value().get())) == SQLITE_ROW) {
            sum += touchRow(stmt.value().get());
            ++rows;
        }
        const double ms = watch.ms();
        if (rc != SQLITE_DONE || sum == 0) return Result<double>::failure(conn->error());
        *limitRows = rows;
        return ms;
    };
    auto figures = measure(9, ours, limit);
    if (figures && *oursRows != *limitRows)
        return R::failure(
            tr("OpenRecordset read %1 rows, SQLite %2.").arg(*oursRows).arg(*limitRows));
    return figures;
}

// ---- recordset-save: 10,000 changed rows of Task written back in one batch.

constexpr int kSaveRows = 10000;

Result<Figures> recordsetSave(const QString &file)
{
    using R = Result<Figures>;
    auto raw = rawConnection(file);
    if (!raw) return R::failure(raw.error());
    std::shared_ptr<RawConnection> conn = raw.value();
    // Every run writes values that differ from the stored ones, so that every row really changes.
    auto round = std::make_shared<int>(0);
    const QString select =
        QStringLiteral("select * from Task where PKey between 1 and ") + QString::number(kSaveRows);
    auto percent = [](int r, qint64 key) { return qint64((r * 7 + key) % 101); };
    auto notes = [](int r) { return QStringLiteral("Checked in round %1").arg(r); };

    TimedRun ours = [=]() -> Result<double> {
        using D = Result<double>;
        const int r = ++*round;
        Recordset rs;
        if (Status st = OpenRecordset(rs, select); !st) return D::failure(st.error());
        if (rs.recordCount() != kSaveRows)
            return D::failure(tr("The database holds %1 of the tasks 1 to %2.")
                                  .arg(rs.recordCount())
                                  .arg(kSaveRows));
        const int key = rs.fieldIndex(QStringLiteral("PKey"));
        const int pc = rs.fieldIndex(QStringLiteral("PercentComplete"));
        const int nt = rs.fieldIndex(QStringLiteral("Notes"));
        const QString text = notes(r);
        for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
            rs.setValue(pc, percent(r, rs.value(key).toLongLong()));
            rs.setValue(nt, text);
        }
        // Each run starts on an empty write-ahead log, so that neither side pays for a
        // checkpoint that the other side's pages made due.
        if (Status st = conn->exec("PRAGMA wal_checkpoint(TRUNCATE)"); !st)
            return D::failure(st.error());
        Stopwatch watch;
        if (Status st = SaveRecordset(rs); !st) return D::failure(st.error());
        return watch.ms();
    };
    TimedRun limit = [=]() -> Result<double> {
        using D = Result<double>;
        const int r = ++*round;
        auto stmt =
            conn->prepare("UPDATE Task SET PercentComplete = ?1, Notes = ?2 WHERE PKey = ?3");
        if (!stmt) return D::failure(stmt.error());
        sqlite3_stmt *s = stmt.value().get();
        const QByteArray text = notes(r).toUtf8();
        if (Status st = conn->exec("PRAGMA wal_checkpoint(TRUNCATE)"); !st)
            return D::failure(st.error());
        Stopwatch watch;
        if (Status st = conn->exec("BEGIN IMMEDIATE"); !st) return D::failure(st.error());
        for (qint64 k = 1; k <= kSaveRows; ++k) {
            sqlite3_bind_int64(s, 1, percent(r, k));
            sqlite3_bind_text(s, 2, text.constData(), int(text.size()), SQLITE_STATIC);
            sqlite3_bind_int64(s, 3, k);
            const int rc = sqlite3_step(s);
            sqlite3_reset(s);
            if (rc != SQLITE_DONE) {
                const QString error = conn->error();
                (void)conn->exec("ROLLBACK");
                return D::failure(error);
            }
        }
        if (Status st = conn->exec("COMMIT"); !st) return D::failure(st.error());
        return watch.ms();
    };
    return measure(11, ours, limit);
}

// ---- new-records: tasks saved one at a time, each in its own commit.

constexpr int kNewRecords = 10000;
constexpr int kNewRecordRuns = 5; // runs of kNewRecords / kNewRecordRuns records
constexpr int kNewRecordWarmUp = 100;

struct NewTask
{
    QString name;
    qint64 project;
    QDate start;
    int duration;
    qint64 manager;
    QString department;
};

NewTask newTask(int i)
{
    const QDate start = QDate(2024, 1, 8).addDays(i % 400);
    return {QStringLiteral("Benchmark task %1").arg(i),
            1 + i % 5000,
            start,
            1 + i % 20,
            2 + i % 100,
            QStringLiteral("Engineering")};
}

Result<Figures> newRecords(const QString &file)
{
    using R = Result<Figures>;
    auto raw = rawConnection(file);
    if (!raw) return R::failure(raw.error());
    std::shared_ptr<RawConnection> conn = raw.value();
    auto counter = std::make_shared<int>(0);

    // As the task editor saves a new task: its record set opened on no row, one row added and
    // filled, then the protocol (insert with a mark, find the row by it, stamp it, one commit).
    auto ours = [=](int count) -> Result<double> {
        using D = Result<double>;
        Stopwatch watch;
        for (int n = 0; n < count; ++n) {
            const NewTask t = newTask(++*counter);
            Recordset rs;
            if (Status st = OpenRecordset(rs, QStringLiteral("select * from Task where PKey=0"));
                !st)
                return D::failure(st.error());
            rs.addNew();
            rs.setValue(QStringLiteral("TskName"), t.name);
            rs.setValue(QStringLiteral("Project"), t.project);
            rs.setValue(QStringLiteral("StartDate"), t.start);
            rs.setValue(QStringLiteral("DeliveryDate"), t.start.addDays(t.duration));
            rs.setValue(QStringLiteral("Duration"), t.duration);
            rs.setValue(QStringLiteral("Manager"), t.manager);
            rs.setValue(QStringLiteral("Department"), t.department);
            if (auto key = SaveNewRecord(rs, QStringLiteral("Task")); !key)
                return D::failure(key.error());
        }
        return watch.ms();
    };
    auto limit = [=](int count) -> Result<double> {
        using D = Result<double>;
        auto stmt = conn->prepare("INSERT INTO Task (TskName, Project, StartDate, DeliveryDate, "
                                  "Duration, Manager, Department, UserRecord, TimeRecord) "
                                  "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
        if (!stmt) return D::failure(stmt.error());
        sqlite3_stmt *s = stmt.value().get();
        Stopwatch watch;
        for (int n = 0; n < count; ++n) {
            const NewTask t = newTask(++*counter);
            const QByteArray name = t.name.toUtf8(), department = t.department.toUtf8();
            const double start = serialFromDate(t.start);
            sqlite3_bind_text(s, 1, name.constData(), int(name.size()), SQLITE_STATIC);
            sqlite3_bind_int64(s, 2, t.project);
            sqlite3_bind_double(s, 3, start);
            sqlite3_bind_double(s, 4, start + t.duration);
            sqlite3_bind_int(s, 5, t.duration);
            sqlite3_bind_int64(s, 6, t.manager);
            sqlite3_bind_text(s, 7, department.constData(), int(department.size()), SQLITE_STATIC);
            sqlite3_bind_int(s, 8, 1);
            sqlite3_bind_double(s, 9, serialFromDateTime(QDateTime::currentDateTime()));
            const int rc = sqlite3_step(s);
            sqlite3_reset(s);
            if (rc != SQLITE_DONE) return D::failure(conn->error());
        }
        return watch.ms();
    };
    // A commit waits for the disk, so 10,000 of them take a while: the runs share the records,
    // and the figure is the median run scaled to all of them.
    const int perRun = kNewRecords / kNewRecordRuns;
    auto figures = measure(
        kNewRecordRuns, [=] { return ours(perRun); }, [=] { return limit(perRun); },
        [=] { return ours(kNewRecordWarmUp); }, [=] { return limit(kNewRecordWarmUp); });
    if (!figures) return figures;
    // The benchmarks after this one expect the generated number of tasks.
    if (Status st = conn->exec("DELETE FROM Task WHERE TskName LIKE 'Benchmark task %'"); !st)
        return R::failure(st.error());
    return Figures{figures->ours * kNewRecordRuns, figures->limit * kNewRecordRuns};
}

} // namespace

std::vector<Benchmark> recordsetBenchmarks()
{
    return {
        {QStringLiteral("recordset-open"), 3, false, recordsetOpen},
        {QStringLiteral("list-page-open"), 3, false, listPageOpen},
        {QStringLiteral("recordset-save"), 3, true, recordsetSave},
        {QStringLiteral("new-records"), 3, true, newRecords},
    };
}

} // namespace velmora::bench
