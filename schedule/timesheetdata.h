#pragma once

#include "core/result.h"
#include "schedule/ganttdata.h"
#include "schedule/timesheetlogic.h"

namespace velmora {

struct TimeSheetData
{
    DayRange range;
    QVector<SheetRow> rows;
};

// The time sheet of the persons, materials or accounts ("Person", "Material", "Account") under
// a node: the period from the settings or the actions' dates; with the period shown only the
// actions inside it are read.
Result<TimeSheetData> loadTimeSheet(const QString &regim, const QString &condition,
                                    const ChartPeriod &period, const QDate &today);

} // namespace velmora
