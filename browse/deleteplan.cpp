/*
 * Builds, for each list kind, the SQL pieces needed to delete one record: the references that
 * forbid deletion, the rows owned by the record and the final delete statement.
 */
#include "browse/deleteplan.h"

#include "browse/listkind.h"
#include "core/recordreferences.h"

namespace velmora {

QString ReferenceCheck::query(long key) const
{
    // With table T, field F and key 7 this gives "select top 1 PKey from T where F=7"; any
    // returned row means the record is still referenced.
    return QStringLiteral("select top 1 PKey from ") + table + QStringLiteral(" where ") + field +
           QLatin1Char('=') + QString::number(key);
}

DeletePlan deletePlan(const QString &regim)
{
    const ListKind *kind = findListKind(regim);
    DeletePlan p;
    // Users and unknown kinds keep the default plan, which is not deletable and has no statements.
    if (!kind || kind->isUser()) return p;
    const QString r = kind->regim;
    // Account records live in MonAccount; every other kind's table has the kind's name.
    const QString table = r == QLatin1String("Account") ? QStringLiteral("MonAccount") : r;
    p.deletable = true;
    // Owned references become rows deleted along with the record; every other reference becomes a
    // check whose message says why deletion is refused.
    for (const RecordReference &ref : referencesTo(table)) {
        if (ref.owned)
            p.owned.append({ref.table, ref.column});
        else
            p.checks.append({ref.table, ref.column, QStringLiteral("You can't delete. ") + ref.message});
    }
    // The kinds' own spelling of the statement, as their lists have always sent it.
    const bool lowerCase = r == QLatin1String("Person") || r == QLatin1String("Company") ||
                           r == QLatin1String("Project") || r == QLatin1String("Task");
    p.deleteStatement = (lowerCase ? QStringLiteral("delete PKey from ")
                                   : QStringLiteral("Delete PKey from ")) +
                        table + QStringLiteral(" where PKey=");
    return p;
}

} // namespace velmora
