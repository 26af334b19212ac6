#pragma once

#include "core/result.h"
#include "edit/detailsync.h"
#include "edit/taskschedule.h"

#include <QDate>
#include <QString>
#include <QVector>

namespace velmora {

class PendingWork;
class Recordset;

// What the task editor's fields hold when it saves; dates are serial day numbers.
struct TaskFields
{
    QString name;
    long project = 0;
    long manager = 0;
    double start = 0;
    double delivery = 0;
    long duration = 0;
    double estimateCost = 0;
    double actualCost = 0;
    long percent = 0;
    long status = 0;
    long priority = 0;
    long category = 0;
    long type = 0;
    long unit = 0;
    long restDay = 0;
    long labourHours = 0;
    QString department;
    QString notes;
};

// One row of the predecessor grid: the stored link (0 when new), the predecessor, the link type
// and the lag as typed.
struct PredecessorEntry
{
    long link = 0;
    long task = 0;
    long type = 0;
    QString lag;
};

// One row of a money grid (company transactions or person payments).
struct MoneyEntry
{
    long key = 0; // the stored MonAccountAction row; 0 for a new one
    QDate date;   // invalid: today
    long account = 0;
    double estimate = 0;
    double actual = 0;
    double estimateRate = 0;
    double actualRate = 0;
    long party = 0; // the company or the person
    long document = 0; // the document that made the row: it stays while the document has it
};

struct TaskSaveRequest
{
    long key = 0; // 0 = a new task
    TaskFields fields;
    // Only the row, to give a new task its key for the detail tabs: no scheduling, details or
    // parent dates; the row stays marked as being created until the OK.
    bool preSave = false;
    QVector<PredecessorEntry> predecessors;
    PendingWork *pending = nullptr; // the editor's job and material lines, or none
    const QVector<MoneyEntry> *companyMoney = nullptr; // null: that tab was never loaded
    const QVector<MoneyEntry> *personMoney = nullptr;
    // The stored rows of each grid as the editor loaded them: rows changed elsewhere since are
    // a conflict.
    const DetailBaseline *predecessorBase = nullptr;
    const DetailBaseline *companyMoneyBase = nullptr;
    const DetailBaseline *personMoneyBase = nullptr;
    QVector<ParentDateChange> parentDates; // agreed to before the save
};

struct TaskSaveOutcome
{
    long key = 0;
    Span dates;                     // as stored, after scheduling
    QVector<long> predecessorLinks; // the stored link of each predecessor row with a task
    QVector<long> companyMoneyKeys;
    QVector<long> personMoneyKeys;
};

// Saving a task with everything its editor collected, in one transaction: the row (by the
// temporary-mark protocol when new), its predecessor links, the pending job and material lines,
// its money rows and the parent projects' dates. Any failure rolls all of it back and leaves
// the caller's record set and pending work as they were.
namespace TaskSave {

// The stored rows behind the predecessor and money grids of a task.
QString predecessorRowsSql(long task);
QString moneyRowsSql(long task, bool persons);

// The task's dates after its predecessors, read fresh from the database.
Result<Span> scheduledDates(const TaskFields &fields, const QVector<PredecessorEntry> &links);

// `record` is the editor's open row ("select * from task where PKey=" & key, with a new row
// added for a new task); it is written through a copy, so a failed save keeps it as loaded.
Result<TaskSaveOutcome> save(const Recordset &record, const TaskSaveRequest &request);

// Removes a task that an editor saved for its detail tabs and the user then abandoned (still
// marked as being created), with its links, lines and money rows; its documents stay and lose
// the link.
Status discardNew(long key);

// Whether the user may save: a task being created needs TaskNew, a stored one TaskEdit.
bool canSave(bool creating);

} // namespace TaskSave

} // namespace velmora
