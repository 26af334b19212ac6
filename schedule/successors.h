#pragma once

#include "core/lag.h"
#include "core/result.h"

#include <QHash>
#include <QVector>

namespace velmora {

// A task's dates as serial day numbers.
struct TaskDates
{
    double start = 0;
    double finish = 0;
    bool operator==(const TaskDates &) const = default;
};

struct DateLink
{
    long pred = 0;
    long succ = 0;
    int type = 0; // 1 finish to start, 2 start to start, 3 finish to finish, 4 start to finish
    Lag lag;
};

struct DateMove
{
    long task = 0;
    TaskDates from;
    TaskDates to;
};

// The new dates of every task downstream of `changed`, in dependency order, each from its
// predecessors' dates as already moved: per link a start (types 1, 2) or an end (3, 4) at the
// predecessor's date plus the lag, the task keeping its span in whole minutes, the latest start
// winning. Only tasks whose dates change are listed. A cycle through the downstream tasks is
// refused with a message.
Result<QVector<DateMove>> planSuccessorDates(long changed, const QHash<long, TaskDates> &tasks,
                                             const QVector<DateLink> &links);

// Reads the links and dates, plans, and writes every move in one transaction with the user's
// stamps; needs the Task Edit right. A failure leaves every date as it was. Returns the moves.
Result<QVector<DateMove>> RecomputeSuccessorDates(long changed);

} // namespace velmora
