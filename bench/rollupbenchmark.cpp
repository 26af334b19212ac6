// The project editor's subtree sums: the costs of every task under the biggest top project.

#include "bench/benchmarks.h"

#include "core/dataaccess.h"
#include "edit/projectrollup.h"

#include <QCoreApplication>

#include <sqlite3.h>

#include <cmath>
#include <memory>

namespace velmora::bench {
namespace {

// Looks failure texts up in the "velmora" translation context.
QString tr(const char *text)
{
    return QCoreApplication::translate("velmora", text);
}

// The generated firm has many top-level projects, none very big; the benchmark puts them all
// under one top project (in its copy of the database), so that the editor of that project sums
// every task of the firm, as an overview project of a real firm would.
constexpr const char *kTopName = "All projects";

// Finds or creates the top project named kTopName and makes every other top-level project its
// child, all in one transaction, so a failure leaves the copy unchanged. A second call finds the
// project and moves only the projects still at the top.
Result<qint64> topProject(RawConnection &conn)
{
    using R = Result<qint64>;
    const QByteArray name = kTopName;
    // IMMEDIATE takes the write lock at once, so no other writer can come between the lookup and
    // the insert.
    if (Status st = conn.exec("BEGIN IMMEDIATE"); !st) return R::failure(st.error());
    qint64 top = 0;
    QString error;
    {
        // The statement lives only in this block, so it is gone before the insert, the update and
        // COMMIT.
        auto find = conn.prepare("SELECT PKey FROM Project WHERE Parent = 0 AND ProjectName = '" +
                                 name + "'");
        if (!find)
            error = find.error();
        else if (sqlite3_step(find.value().get()) == SQLITE_ROW)
            top = sqlite3_column_int64(find.value().get(), 0);
    }
    // A top of 0 means no row was found; the inserted row's id then becomes the top project.
    if (error.isEmpty() && top == 0) {
        if (Status st = conn.exec("INSERT INTO Project (ProjectName, PrFullname, Parent, "
                                  "UserRecord) VALUES ('" +
                                  name + "', '" + name + "', 0, 1)");
            !st)
            error = st.error();
        top = sqlite3_last_insert_rowid(conn.handle());
    }
    if (error.isEmpty()) {
        // The top project is excluded so that it never becomes its own parent.
        const QByteArray adopt = "UPDATE Project SET Parent = " + QByteArray::number(top) +
                                 " WHERE Parent = 0 AND PKey <> " + QByteArray::number(top);
        if (Status st = conn.exec(adopt); !st) error = st.error();
    }
    // Any step's error rolls the whole transaction back; the rollback's own status is ignored so
    // that the first error is the one reported.
    if (!error.isEmpty()) {
        (void)conn.exec("ROLLBACK");
        return R::failure(error);
    }
    if (Status st = conn.exec("COMMIT"); !st) return R::failure(st.error());
    return top;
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
    // The tolerance is a millionth of the two magnitudes and never below 1e-6: 1000000 and
    // 1000000.5 differ by 0.5, which is within 2.0.
    return std::fabs(a - b) <= 1e-6 * std::max(1.0, std::fabs(a) + std::fabs(b));
}

Result<Figures> projectRollup(const QString &file)
{
    using R = Result<Figures>;
    auto db = sessionDatabase();
    if (!db) return R::failure(db.error());
    // Shared so that the limit lambda, which captures by value, keeps the connection alive across
    // all runs.
    auto conn = std::make_shared<RawConnection>();
    if (Status st = conn->open(file, db.value()->handle()); !st) return R::failure(st.error());
    auto top = topProject(*conn);
    if (!top) return R::failure(top.error());
    const qint64 project = top.value();

    auto oursSums = std::make_shared<CostSums>();
    auto limitSums = std::make_shared<CostSums>();
    // The sums are copied into oursSums only after the clock stops.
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
        // Compiled inside the timing, so every run pays for it. The query's UNION drops repeated
        // keys, which ends the recursion. Material and money sums are negated, money counts only
        // negative amounts, and the last two columns add all three parts.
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
    // Nine runs per side, unless --runs gives another count.
    auto figures = measure(9, ours, limit);
    if (!figures) return figures;
    const CostSums &a = *oursSums, &b = *limitSums;
    // A zero actual total also fails, so an empty subtree cannot pass as agreement.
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
    // Scale 3, and true because topProject changes the database, so the runner hands this
    // benchmark a scratch copy instead of the shared file.
    return {{QStringLiteral("project-rollup"), 3, true, projectRollup}};
}

} // namespace velmora::bench
