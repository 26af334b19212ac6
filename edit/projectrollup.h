#pragma once

#include "core/result.h"

#include <QHash>
#include <QString>
#include <QVector>

namespace velmora {

// The costs of a set of tasks: staff, material and total (staff, material and money paid out),
// estimated and actual, as ProjectInfo computes them per project.
struct CostSums
{
    double estimateJob = 0;
    double actualJob = 0;
    double estimateMaterial = 0;
    double actualMaterial = 0;
    double estimateTotal = 0;
    double actualTotal = 0;
};

// Roll-ups over a project's subtree (the project and all its descendants). The subtree is found
// by one recursive query and summed by one query over it, whatever its size; a Parent chain that
// loops (damaged data) still ends, as every project is visited once.
namespace ProjectRollup {

// "WITH RECURSIVE subtree(PKey) AS (...)": the project and its descendants.
QString subtreeCte(long project);
Result<QVector<long>> subtreeKeys(long project);

// The costs of every task in the subtree.
Result<CostSums> subtreeSums(long project);

// The Subprojects tab: one row per direct subproject, read by position as ProjectInfo (0 key,
// 1 name, 2 status, 3 start, 4 end, 5 to 10 the costs of that subproject's whole subtree,
// 11 parent, 12 full name).
QString subprojectsSql(long project);

// The summing tabs, each over the subtree, grouped as the tab shows them:
// staff: PersonKey, PersonName, SumEstimate, SumActual, AvgEstRate, AvgActRate;
QString staffSql(long project);
// material (consumption positive): MaterialKey, MaterialName, SumEstimate, SumActual,
// AvgEstPrice, AvgActPrice;
QString materialSql(long project);
// money per company or person and currency: Company (or Person), FullName, CurrencyName,
// SumEstimate, SumActual, AvEstCurrRate, AvActCurrRate.
QString companyMoneySql(long project);
QString personMoneySql(long project);

} // namespace ProjectRollup

} // namespace velmora
