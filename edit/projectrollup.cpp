/*
 * Builds the SQL that rolls costs up over a project and all its descendants, and runs two of those
 * queries itself. subtreeCte and rootedCte find the descendants by following Parent recursively;
 * rootedCte also carries a root key down each branch so that job, material and money costs can be
 * summed per root. costColumns and costJoins only work inside a statement that starts with
 * rootedCte, because they read its rjob, rmat and rmoney CTEs. subtreeKeys and subtreeSums open
 * their queries through OpenRecordset; the tab builders only return SQL text for callers to open.
 * Keys are written into the text as decimal numbers through num, so only long values ever reach
 * the SQL.
 */
#include "edit/projectrollup.h"

#include "core/conversions.h"
#include "core/dataaccess.h"
#include "core/recordset.h"

namespace velmora::ProjectRollup {

namespace {

// Turns a key into the decimal text that is spliced into the SQL; no bound parameters are used
// anywhere in this file.
QString num(long value)
{
    return QString::number(value);
}

// Rows of (project, root) for every project under each root; UNION visits a pair once, so a
// looping Parent chain ends.
QString rootedCte(const QString &seed)
{
    // The seed must yield (PKey, Root) pairs, and each seed row starts its own root. rtask maps
    // each task to its root. rjob sums hours times rate; for example, estimates of 3 h at 10 and 2
    // h at 20 give EstJob 70. rmat negates its sums, so material use, which is stored negative,
    // comes out positive. rmoney keeps only negative amounts, the money paid out, and negates them
    // too. A root with no rows gets no group at all, which is why costColumns needs coalesce. The
    // text ends in a space so that a SELECT can follow directly.
    return QStringLiteral("WITH RECURSIVE rooted(PKey, Root) AS (") + seed +
           QStringLiteral(" UNION SELECT p.PKey, rooted.Root FROM Project p "
                          "JOIN rooted ON p.Parent = rooted.PKey), "
                          "rtask(TaskKey, Root) AS (SELECT t.PKey, rooted.Root FROM rooted "
                          "JOIN Task t ON t.Project = rooted.PKey), "
                          "rjob(Root, EstJob, ActJob) AS (SELECT rtask.Root, "
                          "total(j.EstJobHours * j.EstRate), total(j.JobHours * j.ActRate) "
                          "FROM rtask JOIN PersonJob j ON j.TaskKey = rtask.TaskKey "
                          "GROUP BY rtask.Root), "
                          "rmat(Root, EstMat, ActMat) AS (SELECT rtask.Root, "
                          "0 - total(a.EstQuantity * a.EstPrice), 0 - total(a.Quantity * a.Price) "
                          "FROM rtask JOIN MaterialAction a ON a.TaskKey = rtask.TaskKey "
                          "GROUP BY rtask.Root), "
                          "rmoney(Root, EstMoney, ActMoney) AS (SELECT rtask.Root, "
                          "0 - total(CASE WHEN x.EstAmount < 0 THEN x.EstAmount * x.EstCurrRate "
                          "END), "
                          "0 - total(CASE WHEN x.Amount < 0 THEN x.Amount * x.CurrRate END) "
                          "FROM rtask JOIN MonAccountAction x ON x.TaskKey = rtask.TaskKey "
                          "GROUP BY rtask.Root) ");
}

// The six cost columns of a root `r` joined with rjob, rmat and rmoney.
QString costColumns()
{
    // Each coalesce turns the NULL of a missing group into 0.0; for example, a root with tasks but
    // no materials shows 0.0 material. The two expense columns add job, material and money. The
    // column order is the order in which subtreeSums reads its values by position.
    return QStringLiteral(
        "coalesce(rjob.EstJob, 0.0) AS EstimateJob, coalesce(rjob.ActJob, 0.0) AS ActualJob, "
        "coalesce(rmat.EstMat, 0.0) AS EstimateMat, coalesce(rmat.ActMat, 0.0) AS ActualMat, "
        "coalesce(rjob.EstJob, 0.0) + coalesce(rmat.EstMat, 0.0) + coalesce(rmoney.EstMoney, 0.0) "
        "AS EstimateExpenses, "
        "coalesce(rjob.ActJob, 0.0) + coalesce(rmat.ActMat, 0.0) + coalesce(rmoney.ActMoney, 0.0) "
        "AS ActualExpenses");
}

// rootColumn is the expression that names each output row's root. Because these are LEFT JOINs, a
// root with no costs at all still yields its row.
QString costJoins(const QString &rootColumn)
{
    return QStringLiteral(" LEFT JOIN rjob ON rjob.Root = ") + rootColumn +
           QStringLiteral(" LEFT JOIN rmat ON rmat.Root = ") + rootColumn +
           QStringLiteral(" LEFT JOIN rmoney ON rmoney.Root = ") + rootColumn;
}

// The subtree's tasks joined to one detail table, aliased `alias`.
QString subtreeDetail(long project, const QString &columns, const QString &detail,
                      const QString &alias, const QString &tail)
{
    // CROSS JOIN keeps this order: the subtree's tasks first, then their rows by the TaskKey
    // index. Left free, SQLite may walk the whole detail table in the order of the GROUP BY.
    return subtreeCte(project) + QStringLiteral("SELECT ") + columns +
           QStringLiteral(
               " FROM subtree CROSS JOIN Task t ON t.Project = subtree.PKey CROSS JOIN ") +
           detail + QLatin1Char(' ') + alias + QStringLiteral(" ON ") + alias +
           QStringLiteral(".TaskKey = t.PKey ") + tail;
}

// nullif turns an empty middle name into NULL, so appending ' ' stays NULL and coalesce gives '',
// which avoids a double space. trim removes the space left when the first or last name is missing.
// For example, 'Ann', NULL, 'Lee' gives 'Ann Lee', and three NULLs give ''.
QString personName(const QString &alias)
{
    return QStringLiteral("trim(coalesce(%1.FirstName, '') || ' ' || "
                          "coalesce(nullif(%1.MiddleName, '') || ' ', '') || "
                          "coalesce(%1.LastName, ''))")
        .arg(alias);
}

// The columns a person's name is made of: grouped by beside the key, which they depend on, so
// that engines that group strictly (PostgreSQL) take the texts as SQLite does.
QString personNameColumns(const QString &alias)
{
    // This must list the same three columns that personName reads, with the same alias.
    return QStringLiteral("%1.FirstName, %1.MiddleName, %1.LastName").arg(alias);
}

QString weighted(const QString &weight, const QString &value, const QString &name)
{
    // Gives the weight-weighted average of value. For example, 2 h at 10 and 6 h at 20 give (20 +
    // 120) / 8 = 17.5. Negative weights keep the sign right: quantities -2 at 5 and -3 at 10 give
    // -40 / -5 = 8. A total weight of 0 returns 0.0 instead of dividing.
    return QStringLiteral("CASE WHEN total(%1) = 0 THEN 0.0 ELSE total(%1 * %2) / total(%1) END "
                          "AS %3")
        .arg(weight, value, name);
}

} // namespace

// UNION, not UNION ALL, adds each key only once. The text ends in a space so that the caller can
// append its SELECT.
QString subtreeCte(long project)
{
    // Seeded from the table, so a key of no project (0 above all) has an empty subtree rather
    // than every project at the top.
    return QStringLiteral(
               "WITH RECURSIVE subtree(PKey) AS (SELECT PKey FROM Project WHERE PKey = ") +
           num(project) +
           QStringLiteral(" UNION SELECT p.PKey FROM Project p JOIN subtree ON p.Parent = "
                          "subtree.PKey) ");
}

// Returns the keys in the order the engine yields them. A key that matches no project gives an
// empty vector, not a failure.
Result<QVector<long>> subtreeKeys(long project)
{
    using R = Result<QVector<long>>;
    Recordset rs;
    const QString sql =
        subtreeCte(project) +
        QStringLiteral("SELECT subtree.PKey FROM subtree JOIN Project p ON p.PKey = "
                       "subtree.PKey");
    // An error from opening the query is handed back unchanged.
    if (Status st = OpenRecordset(rs, sql); !st) return R::failure(st.error());
    QVector<long> keys;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        keys.append(ToLong(rs.value(0)));
    return keys;
}

// The seed pairs the project with itself as root, so the costs of the whole subtree collect under
// that one root. The one-row derived table r yields a row even when the project does not exist or
// has no tasks, and in that case all six columns are 0.0.
Result<CostSums> subtreeSums(long project)
{
    using R = Result<CostSums>;
    const QString sql =
        rootedCte(QStringLiteral("SELECT PKey, PKey FROM Project WHERE PKey = ") + num(project)) +
        QStringLiteral("SELECT ") + costColumns() + QStringLiteral(" FROM (SELECT ") +
        num(project) + QStringLiteral(" AS Root) r") + costJoins(QStringLiteral("r.Root"));
    Recordset rs;
    if (Status st = OpenRecordset(rs, sql); !st) return R::failure(st.error());
    CostSums sums;
    // Kept as a guard: with no row, the sums stay at their zero defaults.
    if (rs.eof()) return sums;
    // Values are read by position, in costColumns order.
    sums.estimateJob = ToDouble(rs.value(0));
    sums.actualJob = ToDouble(rs.value(1));
    sums.estimateMaterial = ToDouble(rs.value(2));
    sums.actualMaterial = ToDouble(rs.value(3));
    sums.estimateTotal = ToDouble(rs.value(4));
    sums.actualTotal = ToDouble(rs.value(5));
    return sums;
}

QString subprojectsSql(long project)
{
    // For a positive key, this selects the direct children and skips a project stored as its own
    // parent. For example, project 5 gives "p.Parent = 5 AND p.PKey <> 5". Any other key gives the
    // condition 0, which matches nothing.
    const QString children = project > 0 ? QStringLiteral("p.Parent = ") + num(project) +
                                               QStringLiteral(" AND p.PKey <> ") + num(project)
                                         : QStringLiteral("0"); // no project, no subprojects
    // Each child seeds itself as its own root, so each row's costs cover that child's whole
    // subtree. The same condition filters the outer SELECT, so one row comes out per child. The
    // LEFT JOIN on Statusn keeps a project whose status has no match.
    return rootedCte(QStringLiteral("SELECT p.PKey, p.PKey FROM Project p WHERE ") + children) +
           QStringLiteral("SELECT p.PKey, p.ProjectName, st.StatusDesc, p.StartDate, "
                          "p.DeliveryDate, ") +
           costColumns() +
           QStringLiteral(", p.Parent, p.PrFullname AS PrFullName FROM Project p "
                          "LEFT JOIN Statusn st ON st.pKey = p.Status") +
           costJoins(QStringLiteral("p.PKey")) + QStringLiteral(" WHERE ") + children +
           QStringLiteral(" ORDER BY p.PKey");
}

QString staffSql(long project)
{
    // Makes one row per person. The LEFT JOIN keeps the jobs of a person who has no Person row,
    // under an empty name. Ordering by the key after the name keeps people with the same name
    // apart and in a fixed order.
    return subtreeDetail(
        project,
        QStringLiteral("j.PersonKey, ") + personName(QStringLiteral("pe")) +
            QStringLiteral(" AS PersonName, total(j.EstJobHours) AS SumEstimate, "
                           "total(j.JobHours) AS SumActual, ") +
            weighted(QStringLiteral("j.EstJobHours"), QStringLiteral("j.EstRate"),
                     QStringLiteral("AvgEstRate")) +
            QStringLiteral(", ") +
            weighted(QStringLiteral("j.JobHours"), QStringLiteral("j.ActRate"),
                     QStringLiteral("AvgActRate")),
        QStringLiteral("PersonJob"), QStringLiteral("j"),
        QStringLiteral("LEFT JOIN Person pe ON pe.PKey = j.PersonKey GROUP BY j.PersonKey, ") +
            personNameColumns(QStringLiteral("pe")) +
            QStringLiteral(" ORDER BY PersonName, j.PersonKey"));
}

// Groups by material. The name is a grouping column as well, so that engines that group strictly
// accept it in the select list.
QString materialSql(long project)
{
    // Use in tasks is stored negative and shown positive; the weighted price keeps its sign.
    return subtreeDetail(
        project,
        QStringLiteral("a.MaterialKey, m.MaterialName, 0 - total(a.EstQuantity) AS SumEstimate, "
                       "0 - total(a.Quantity) AS SumActual, ") +
            weighted(QStringLiteral("a.EstQuantity"), QStringLiteral("a.EstPrice"),
                     QStringLiteral("AvgEstPrice")) +
            QStringLiteral(", ") +
            weighted(QStringLiteral("a.Quantity"), QStringLiteral("a.Price"),
                     QStringLiteral("AvgActPrice")),
        QStringLiteral("MaterialAction"), QStringLiteral("a"),
        QStringLiteral("LEFT JOIN Material m ON m.PKey = a.MaterialKey GROUP BY a.MaterialKey, "
                       "m.MaterialName ORDER BY m.MaterialName, a.MaterialKey"));
}

namespace {

QString moneySql(long project, bool persons)
{
    // persons chooses the party column. The WHERE clause below splits the rows: Person > 0 goes to
    // the person tab and Person = 0 to the company tab.
    const QString party = persons ? QStringLiteral("x.Person") : QStringLiteral("x.Company");
    // For a company, the full name is used when it is not empty; otherwise the company name is
    // shown.
    const QString name = persons ? personName(QStringLiteral("pe"))
                                 : QStringLiteral("coalesce(nullif(c.Fullname, ''), "
                                                  "c.CompanyName)");
    // In SQLite, the unary plus on x.Person below stops an index on Person from being used for
    // that term, so the TaskKey order that subtreeDetail sets is kept. Unlike rmoney, these sums
    // keep their sign and cover both incoming and outgoing amounts.
    const QString join = persons ? QStringLiteral("LEFT JOIN Person pe ON pe.PKey = x.Person ")
                                 : QStringLiteral("LEFT JOIN Company c ON c.PKey = x.Company ");
    // Amounts of different currencies are never added together.
    return subtreeDetail(
        project,
        party + QStringLiteral(" AS ") +
            (persons ? QStringLiteral("Person") : QStringLiteral("Company")) +
            QStringLiteral(", ") + name +
            QStringLiteral(" AS FullName, acc.CurrencyName, total(x.EstAmount) AS SumEstimate, "
                           "total(x.Amount) AS SumActual, ") +
            weighted(QStringLiteral("x.EstAmount"), QStringLiteral("x.EstCurrRate"),
                     QStringLiteral("AvEstCurrRate")) +
            QStringLiteral(", ") +
            weighted(QStringLiteral("x.Amount"), QStringLiteral("x.CurrRate"),
                     QStringLiteral("AvActCurrRate")),
        QStringLiteral("MonAccountAction"), QStringLiteral("x"),
        QStringLiteral("LEFT JOIN MonAccount acc ON acc.PKey = x.AccountKey ") + join +
            QStringLiteral("WHERE +x.Person ") +
            (persons ? QStringLiteral("> 0") : QStringLiteral("= 0")) +
            QStringLiteral(" GROUP BY ") + party + QStringLiteral(", ") +
            (persons ? personNameColumns(QStringLiteral("pe"))
                     : QStringLiteral("c.Fullname, c.CompanyName")) +
            QStringLiteral(", acc.CurrencyName ORDER BY FullName, ") + party +
            QStringLiteral(", acc.CurrencyName"));
}

} // namespace

// Builds the company-money tab query: rows with no person, grouped by company and currency.
QString companyMoneySql(long project)
{
    return moneySql(project, false);
}

// Builds the person-money tab query: rows with a person, grouped by person and currency.
QString personMoneySql(long project)
{
    return moneySql(project, true);
}

} // namespace velmora::ProjectRollup
