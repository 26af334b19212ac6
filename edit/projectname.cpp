/*
 * Keeps the "A:B:C" path names of a tree table, projects or companies as chosen by a TreeNames,
 * matching its Parent links. fullName joins a parent's path to a row's own name. storedFullName
 * reads the path a stored row hands down. canBeParent walks up from a proposed parent so that a
 * reparenting cannot make a loop. updateDescendants rewrites every path below a row in one
 * statement once that row's new full name is known.
 */
#include "edit/projectname.h"

#include "core/conversions.h"
#include "core/dataaccess.h"
#include "core/recordset.h"

namespace velmora::ProjectName {

namespace {

QString num(long value)
{
    return QString::number(value);
}

} // namespace

// A blank or whitespace-only parent path means the top: fullName(" ", "B") is "B", and
// fullName("A:B", "C") is "A:B:C".
QString fullName(const QString &parentFullName, const QString &name)
{
    if (parentFullName.trimmed().isEmpty()) return name;
    return parentFullName + QLatin1Char(':') + name;
}

// A key of 0 or less, or a key with no row, yields an empty name rather than a failure; only a
// failed query fails.
Result<QString> storedFullName(long project, const TreeNames &tree)
{
    if (project <= 0) return QString();
    Recordset rs;
    const Status st =
        OpenRecordset(rs, QStringLiteral("select %1,%2 from %3 where PKey=")
                                  .arg(QLatin1String(tree.name), QLatin1String(tree.fullName),
                                       QLatin1String(tree.table)) +
                              num(project));
    if (!st) return Result<QString>::failure(st.error());
    if (rs.eof()) return QString();
    const QString full = NullToEmpty(rs.value(1));
    return full.trimmed().isEmpty() ? NullToEmpty(rs.value(0)) : full;
}

// Builds the candidate's chain of ancestors and counts how often `project` appears in it. With 3
// under 2 under 1, canBeParent(1, 3) walks up {3, 2, 1}, finds 1 once and returns false.
Result<bool> canBeParent(long project, long candidate, const TreeNames &tree)
{
    if (candidate <= 0) return true;
    if (candidate == project) return false;
    if (project <= 0) return true; // a project not saved yet has no descendants
    // Walking up from the candidate is as long as the tree is deep, not as wide as the branch.
    Recordset rs;
    const Status st = OpenRecordset(
        rs, QStringLiteral("WITH RECURSIVE up(PKey) AS (SELECT ") + num(candidate) +
                QStringLiteral(" UNION SELECT p.Parent FROM %1 p JOIN up ON p.PKey = up.PKey "
                               "WHERE p.Parent > 0) SELECT count(*) FROM up WHERE PKey = ")
                    .arg(QLatin1String(tree.table)) +
                num(project));
    if (!st) return Result<bool>::failure(st.error());
    // UNION drops rows already seen, so a loop stored in Parent still ends the walk; an empty
    // result counts as "no".
    return !rs.eof() && ToLong(rs.value(0)) == 0;
}

// Seeds the project's direct children with projectFullName plus their own names, then adds one
// name per level below. With the new path "X:A", child "B" and grandchild "C" become "X:A:B" and
// "X:A:B:C". A null name is joined as empty, and rows outside the branch are not touched.
Status updateDescendants(long project, const QString &projectFullName, const TreeNames &tree)
{
    const QString table = QLatin1String(tree.table);
    const QString name = QLatin1String(tree.name);
    // The depth bound ends the walk should the stored tree hold a loop.
    return WebExecute(
        QStringLiteral("WITH RECURSIVE names(PKey, FullName, Depth) AS (SELECT p.PKey, '") +
        QuoteSql(projectFullName) +
        QStringLiteral("' || ':' || coalesce(p.%1, ''), 1 FROM %2 p WHERE p.Parent = ")
            .arg(name, table) +
        num(project) + QStringLiteral(" AND p.PKey <> ") + num(project) +
        QStringLiteral(
            " UNION ALL SELECT p.PKey, names.FullName || ':' || "
            "coalesce(p.%1, ''), names.Depth + 1 FROM %2 p "
            "JOIN names ON p.Parent = names.PKey WHERE names.Depth < 1001 AND p.PKey <> ")
            .arg(name, table) +
        num(project) +
        QStringLiteral(") UPDATE %1 SET %2 = (SELECT FullName FROM names "
                       "WHERE names.PKey = %1.PKey ORDER BY Depth LIMIT 1) "
                       "WHERE PKey IN (SELECT PKey FROM names)")
            .arg(table, QLatin1String(tree.fullName)));
}

} // namespace velmora::ProjectName
