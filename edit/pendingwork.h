#pragma once

#include "core/result.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVector>

#include <map>
#include <optional>
#include <tuple>

namespace velmora {

// Which lines the actual work entry edits: actual or estimated hours of a person on a task,
// actual or estimated quantities of a material on a task.
enum class WorkMode { Staff, StaffEst, Material, MaterialEst };

// "Staff", "StaffEst", "Material", "MaterialEst" (the window's pbRegim) and back.
std::optional<WorkMode> workModeFromRegim(const QString &regim);
QString regimOf(WorkMode mode);
inline bool isStaffMode(WorkMode mode)
{
    return mode == WorkMode::Staff || mode == WorkMode::StaffEst;
}

// The rate or price a new line starts with: the person's HourlyRate (staff modes) or the
// material's Cost; 0 when there is none or it cannot be read.
double storedDefaultRate(WorkMode mode, long key);

// One stored or pending line of a (task, person) or (task, material) pair.
struct WorkLine
{
    long pkey = 0;       // the stored PersonJob / MaterialAction row; 0 for a line not saved yet
    QDate dateFrom;      // DateFrom, or DateAct of a material line; invalid = none
    QDate dateTo;        // DateTo (staff lines only)
    double quantity = 0; // hours, or material quantity as stored (use in a task is negative)
    double rate = 0;     // hourly rate or unit price of the mode's kind
    long company = 0;    // material lines: kept as stored, 0 for new lines

    bool operator==(const WorkLine &) const = default;
};

// The job and material lines that one record editor has collected and not yet saved. The editor
// that opens the actual work entry owns one and passes it in, so two open editors never share
// or discard each other's lines. Only a pair whose lines were changed here (setLines, reset) is
// written back, and then only the stored lines it read: lines that others added meanwhile stay,
// and a line that another copy changed since it was read is a conflict that stops the save. A
// line removed here loses only its own kind's amounts; the stored row goes only when it holds
// no other amount (one PersonJob row may hold an estimate and an actual).
class PendingWork
{
public:
    struct Pair
    {
        WorkMode mode;
        long task;
        long item; // person (staff modes) or material
    };

    // Whether the pair's lines are held here (read, edited or reset since the last clear).
    bool holds(WorkMode mode, long task, long item) const;
    // The held lines of a pair; empty when the pair is not held.
    QVector<WorkLine> lines(WorkMode mode, long task, long item) const;
    // The lines of a pair: the held ones, or those stored in the database, read once and then
    // held. A pair of a record not saved yet (key 0) has no stored lines.
    Result<QVector<WorkLine>> load(WorkMode mode, long task, long item);
    // Replaces a pair's lines (lines with quantity 0 are not kept) and marks the pair changed.
    // For a pair not read before, the lines it replaces are those stored when it is saved.
    void setLines(WorkMode mode, long task, long item, QVector<WorkLine> lines);
    // Whether the pair is to be written back.
    bool changed(WorkMode mode, long task, long item) const;

    // The callers' delete buttons: the pair ends up with no lines, so saving removes its stored
    // lines of that kind.
    void ResetPersonJobActual(long task, long person) { reset(WorkMode::Staff, task, person); }
    void ResetPersonJobEstimate(long task, long person) { reset(WorkMode::StaffEst, task, person); }
    void ResetMaterialActual(long task, long material)
    {
        reset(WorkMode::Material, task, material);
    }
    void ResetMaterialEstimate(long task, long material)
    {
        reset(WorkMode::MaterialEst, task, material);
    }
    void reset(WorkMode mode, long task, long item) { setLines(mode, task, item, {}); }

    // A new task or material got its key at its first save: its pairs follow it.
    void replaceTaskKey(long from, long to);
    void replaceItemKey(bool staff, long from, long to);

    // Forgets everything held (an editor that loads a record starts empty).
    void clear() { m_pairs.clear(); }
    bool isEmpty() const { return m_pairs.empty(); }
    // The held pairs in writing order: actual jobs, estimate jobs, estimate materials, actual
    // materials; within a list by item, then task.
    QVector<Pair> pairs() const;

    // Writes every changed pair to the database in the open transaction of the caller (or in
    // one of its own): per pair each line read is updated where it differs, new lines are
    // inserted and lines removed here are cleared; rows that change are stamped with `userKey`
    // and `now`, the rest keep their stamps. On success the held lines carry their keys and
    // count as read.
    Status save(long userKey, const QDateTime &now);

private:
    struct PairState
    {
        QVector<WorkLine> lines;
        std::optional<QVector<WorkLine>> read; // as read from the database; none: not read
        bool changed = false;
    };
    Result<QVector<long>> savePair(const Pair &pair, const PairState &state, long userKey,
                                   const QDateTime &now) const;

    using Key = std::tuple<int, long, long>; // list order, item, task
    static Key keyOf(WorkMode mode, long task, long item);
    static Pair pairOf(const Key &key);
    static int listOrder(WorkMode mode);

    std::map<Key, PairState> m_pairs;
};

} // namespace velmora
