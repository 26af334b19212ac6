// The calendar's day: the day schedule and "Today plan:" of one busy day of a million tasks,
// against SQLite stepping the same rows.

#include "bench/benchmarks.h"

#include "core/conversions.h"
#include "core/dataaccess.h"
#include "core/session.h"
#include "schedule/dayplan.h"

#include <QCoreApplication>

#include <sqlite3.h>

#include <memory>

namespace velmora::bench {
namespace {

// Looks texts up in the "velmora" translation context, so this benchmark's messages share one
// catalogue with the rest of the tool.
QString tr(const char *text)
{
    return QCoreApplication::translate("velmora", text);
}

// Opens a raw connection of its own on the session database's handle and picks the start day of
// the middle task. It then passes 15 and two timed runs to measure: the calendar's own reading of
// that day, and the same ten queries stepped straight through SQLite. The run fails when the two
// counts disagree upwards or the calendar shows nothing.
Result<Figures> calendarDay(const QString &file)
{
    using R = Result<Figures>;
    auto db = sessionDatabase();
    if (!db) return R::failure(db.error());
    auto conn = std::make_shared<RawConnection>();
    if (Status st = conn->open(file, db.value()->handle()); !st) return R::failure(st.error());

    // The start day of the middle task: a working day in the thick of the plan.
    auto mid = conn->prepare("select cast(StartDate as integer) from Task where PKey = "
                             "(select max(PKey) / 2 from Task)");
    if (!mid) return R::failure(mid.error());
    // With an empty Task table max(PKey)/2 is null, and a missing middle key matches nothing too;
    // either way the step gives no row and the benchmark stops here.
    if (sqlite3_step(mid.value().get()) != SQLITE_ROW)
        return R::failure(tr("The database holds no tasks."));
    // The value is a whole day serial, because the query casts StartDate to an integer.
    const double serial = sqlite3_column_double(mid.value().get(), 0);
    const QDate day = dateTimeFromSerial(serial).date();
    const Session &s = Session::current();

    // The same questions the calendar asks, written straight for SQLite.
    const QString from = QString::number(serial, 'f', 1);
    // Each range covers one whole day: for serial 45658 it reads "StartDate >= 45658.0 AND
    // StartDate < 45659.0".
    const QString to = QString::number(serial + 1, 'f', 1);
    auto range = [&](const char *column) {
        return QStringLiteral("%1 >= %2 AND %1 < %3").arg(QLatin1String(column), from, to);
    };
    const QStringList sql = {
        QStringLiteral("select PKey,ESubject,StatusDesc,StartDate,Status,Initiator from "
                       "calendarlist where %1 and UserRecord=%2 order by StartDate, PKey")
            .arg(range("StartDate"))
            .arg(s.CurrentUserKey),
        QStringLiteral("select PKey,ESubject,StatusDesc,StartDate,Status,Initiator from "
                       "calendarrepr where %1 and PersonKey=%2 and UserRecord<>%3 order by "
                       "StartDate, PKey")
            .arg(range("StartDate"))
            .arg(s.CurrentPersonKey)
            .arg(s.CurrentUserKey),
        QStringLiteral("select PrFullname from project where %1").arg(range("StartDate")),
        QStringLiteral("select PrFullname from project where %1").arg(range("DeliveryDate")),
        QStringLiteral("select TskName,ProjectName from tasklist where %1 and StatusR > 0")
            .arg(range("StartDate")),
        QStringLiteral("select TskName,ProjectName from tasklist where %1 and StatusR > 0")
            .arg(range("DeliveryDate")),
        QStringLiteral("select PKey,DocumentName from documentlist where DateRepl < %1 and "
                       "StatusR > 0 and Replied=2")
            .arg(to),
        QStringLiteral("select PKey,MaterialName,EstQuantity from materialactionlist where "
                       "EstQuantity<>0 AND %1")
            .arg(range("DateAct")),
        QStringLiteral("select PKey,AccountName,CurrencyName,CompanyName,PersonName,EstAmount,"
                       "Company from moneyactionlist where EstAmount<>0 AND %1")
            .arg(range("DateAct")),
        QStringLiteral("select PKey,FullName,FirstName,LastName,Birthday from person where "
                       "strftime('%m-%d', Birthday + 2415018.5) IN ('%1') order by LastName, "
                       "FirstName, PKey")
            .arg(birthdayKeys(day).join(QStringLiteral("','"))),
    };

    // The timed lambdas capture by copy, so each count lives in a shared cell. It is read after
    // measure returns to check that both sides saw data.
    auto shown = std::make_shared<qsizetype>(0);
    TimedRun ours = [=]() -> Result<double> {
        using D = Result<double>;
        Stopwatch watch;
        const auto events = readDayEvents(day);
        if (!events) return D::failure(events.error());
        const QVector<ScheduleRow> rows = buildDaySchedule(events.value());
        const auto plan = readTodayPlan(day);
        if (!plan) return D::failure(plan.error());
        const double ms = watch.ms();
        *shown = events.value().size() + plan.value().size() + (rows.size() >= 48 ? 0 : 1);
        return ms;
    };
    auto stepped = std::make_shared<qsizetype>(0);
    TimedRun limit = [=]() -> Result<double> {
        using D = Result<double>;
        Stopwatch watch;
        qsizetype rows = 0;
        quint64 sum = 0;
        for (const QString &q : sql) {
            auto stmt = conn->prepare(q.toUtf8());
            if (!stmt) return D::failure(stmt.error());
            while (sqlite3_step(stmt.value().get()) == SQLITE_ROW) {
                sum += touchRow(stmt.value().get());
                ++rows;
            }
        }
        const double ms = watch.ms();
        *stepped = sum > 0 ? rows : 0;
        return ms;
    };
    // The run fails when the calendar showed no entries at all, or more entries than SQLite
    // stepped rows.
    auto figures = measure(15, ours, limit);
    // Names the plan skips (blank ones) make the two counts differ only downwards.
    if (figures && (*shown > *stepped || *shown == 0))
        return R::failure(tr("The calendar showed %1 entries, SQLite stepped %2 rows.")
                              .arg(*shown)
                              .arg(*stepped));
    return figures;
}

} // namespace

// The 4 picks the scale-4 database, where planFor gives 1000 × 10^3 = one million tasks.
std::vector<Benchmark> calendarBenchmarks()
{
    return {{QStringLiteral("calendar-day"), 4, false, calendarDay}};
}

} // namespace velmora::bench
