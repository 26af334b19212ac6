// The project editor's subtree sums: the costs of every task under the biggest top project.

#include "bench/benchmarks.h"

#include "edit/projectrollup.h"
#include "shell/dataaccess.h"

#include <QCoreApplication>

#include <sqlite3.h>

#include <cmath>
#include <memory>

namespace velmora::bench {
namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("velmora", text);
}

// The top-level project whose subtree holds the most tasks.
Result<qint64> topProject(RawConnection &conn)
{
    auto stmt = conn.prepare(
        "WITH RECURSIVE rooted(PKey, Root) AS (SELECT PKey, PKey FROM Project WHERE Parent = 0 "
        "UNION SELECT p.PKey, rooted.Root FROM Project p JOIN rooted ON p.Parent = rooted.PKey) "
        "SELECT rooted.Root FROM rooted JOIN Task t ON t.Project = rooted.PKey "
        "GROUP BY rooted.Root ORDER BY count(*) DESC, rooted.Root LIMIT 1");
    if (!stmt) return Result<qint64>::failure(stmt.error());
    if (sqlite3_step(stmt.value().get()) != SQLITE_ROW)
        return Result<qint64>::failure(tr("The database holds no project with tasks."));
    return qint64(sqlite3_column_int64(stmt.value().get(), 0));
}

// The same six sums, written by hand: the subtree once, each detail table read through its
// TaskKey index.
constexpr const char *kHandWritten =
    "WITH RECURSIVE sub(PKey) AS (SELECT ?1 UNION SELECT p.PKey FROM Project p "
    "JOIN sub ON p.Parent = sub.PKey), "
    "tasks(PKey) AS (SELECT t.PKey FROM sub JOIN Task t ON t.Project = sub.PKey) "
    "SELECT j.e, j.a, m.e, m.a, j.e + m.e + x.e, j.a + m.a + x.a FROM "
    "(SELECT total(EstJobHours * EstRate) AS e, total(JobHours * ActRate) AS a FROM PersonJob "
    "WHERE TaskKey IN tasks) j, "
    "(SELECT 0 - total(EstQuantity * EstPrice) AS e, 0 - total(Quantity * Price) AS a "
    "FROM MaterialAction WHERE TaskKey IN tasks) m, "
    "(SELECT 0 - total(CASE WHEN EstAmount < 0 THEN EstAmount * EstCurrRate END) AS e, "
    "0 - total(CASE WHEN Amount < 0 THEN Amount * CurrRate END) AS a "
    "FROM MonAccountAction WHERE TaskKey IN tasks) x";

bool close(double a, double b)
{
    return std::fabs(a - b) <= 1e-6 * std::max(1.0, std::fabs(a) + std::fabs(b));
}

Result<Figures> projectRollup(const QString &file)
{
    using R = Result<Figures>;
    auto db = sessionDatabase();
    if (!db) return R::failure(db.error());
    auto conn = std::make_shared<RawConnection>();
    if (Status st = conn->open(file, db.value()->handle()); !st) return R::failure(st.error());
    auto top = topProject(*conn);
    if (!top) return R::failure(top.error());
    const qint64 project = top.value();

    auto oursSums = std::make_shared<CostSums>();
    auto limitSums = std::make_shared<CostSums>();
    TimedRun ours = [=]() -> Result<double> {
        Stopwatch watch;
        auto sums = ProjectRollup::subtreeSums(long(project));
        const double ms = watch.ms();
        if (!sums) return Result<double>::failure(sums.error());
        *oursSums = sums.value();
        return ms;
    };
    TimedRun limit = [=]() -> Result<double> {
        using D = Result<double>;
        Stopwatch watch;
        auto stmt = conn->prepare(kHandWritten);
        if (!stmt) return D::failure(stmt.error());
        sqlite3_stmt *s = stmt.value().get();
        sqlite3_bind_int64(s, 1, project);
        if (sqlite3_step(s) != SQLITE_ROW) return D::failure(conn->error());
        CostSums sums;
        sums.estimateJob = sqlite3_column_double(s, 0);
        sums.actualJob = sqlite3_column_double(s, 1);
        sums.estimateMaterial = sqlite3_column_double(s, 2);
        sums.actualMaterial = sqlite3_column_double(s, 3);
        sums.estimateTotal = sqlite3_column_double(s, 4);
        sums.actualTotal = sqlite3_column_double(s, 5);
        const double ms = watch.ms();
        *limitSums = sums;
        return ms;
    };
    auto figures = measure(15, ours, limit);
    if (!figures) return figures;
    const CostSums &a = *oursSums, &b = *limitSums;
    if (!close(a.estimateJob, b.estimateJob) || !close(a.actualJob, b.actualJob) ||
        !close(a.estimateMaterial, b.estimateMaterial) ||
        !close(a.actualMaterial, b.actualMaterial) || !close(a.estimateTotal, b.estimateTotal) ||
        !close(a.actualTotal, b.actualTotal) || a.actualTotal == 0)
        return R::failure(tr("The project editor's sums of project %1 differ from SQLite's "
                             "(total cost %2 against %3).")
                              .arg(project)
                              .arg(a.actualTotal)
                              .arg(b.actualTotal));
    return figures;
}

} // namespace

std::vector<Benchmark> rollupBenchmarks()
{
    return {{QStringLiteral("project-rollup"), 3, false, projectRollup}};
}

} // namespace velmora::bench
