/*
 * Moves the dates of the tasks linked after a changed task. planSuccessorDates works only on the
 * values it is given. It indexes the links by predecessor and successor and collects the tasks
 * downstream of the changed one. It then orders them so each follows its downstream predecessors
 * and computes new dates from predecessors already moved. RecomputeSuccessorDates reads every link
 * and the linked tasks' dates as serial days, runs the plan, and writes each move back into the
 * task rows, saving and committing once.
 */
#include "schedule/successors.h"

#include "core/conversions.h"
#include "core/dataaccess.h"
#include "core/localtime.h"
#include "core/recordset.h"
#include "core/session.h"

#include <QCoreApplication>
#include <QSet>

#include <cmath>

namespace velmora {

namespace {

using Plan = Result<QVector<DateMove>>;

QString tr(const char *text)
{
    return QCoreApplication::translate("Successors", text);
}

} // namespace

Result<QVector<DateMove>> planSuccessorDates(long changed, const QHash<long, TaskDates> &tasks,
                                             const QVector<DateLink> &links)
{
    // out lists, per task, the indices of the links where it is the predecessor; in lists those
    // where it is the successor.
    QHash<long, QVector<int>> out, in;
    for (int i = 0; i < links.size(); ++i) {
        out[links[i].pred].append(i);
        in[links[i].succ].append(i);
    }
    // The tasks downstream of the changed one.
    QSet<long> downstream;
    QVector<long> stack{changed};
    while (!stack.isEmpty()) {
        const long t = stack.takeLast();
        for (int i : out.value(t)) {
            const long s = links[i].succ;
            // Reaching the changed task again means a cycle through it, refused before any date is
            // planned.
            if (s == changed)
                return Plan::failure(tr("The task links form a cycle through the changed task; "
                                        "the dates of its successors were not changed."));
            if (!downstream.contains(s)) {
                downstream.insert(s);
                stack.append(s);
            }
        }
    }
    // Dependency order among them (Kahn): a task comes after every downstream predecessor.
    QHash<long, int> waiting;
    for (long t : downstream) {
        int n = 0;
        // Only links from inside the downstream set are waited for; predecessors outside it are
        // not moved by this plan.
        for (int i : in.value(t))
            if (downstream.contains(links[i].pred)) ++n;
        waiting.insert(t, n);
    }
    QVector<long> ready;
    for (auto it = waiting.cbegin(); it != waiting.cend(); ++it)
        if (it.value() == 0) ready.append(it.key());
    // Sorted by key so the starting order does not depend on the hash; later tasks are taken in
    // the order they become ready.
    std::sort(ready.begin(), ready.end());
    QHash<long, TaskDates> dates = tasks;
    QVector<DateMove> moves;
    int done = 0;
    while (!ready.isEmpty()) {
        const long t = ready.takeFirst();
        ++done;
        const TaskDates old = dates.value(t);
        // Whole minutes: 0.1000003 days is 144.0004 minutes, kept as 144, that is 0.1 days.
        const double span = std::round((old.finish - old.start) * 1440) / 1440;
        bool any = false;
        TaskDates best;
        for (int i : in.value(t)) {
            const DateLink &l = links[i];
            // Links from undated tasks and links of types other than 1 to 4 are skipped.
            if (!dates.contains(l.pred) || l.type < 1 || l.type > 4) continue;
            const TaskDates p = dates.value(l.pred);
            TaskDates c;
            switch (l.type) {
            case 1:
                c.start = p.finish + l.lag.days();
                c.finish = c.start + span;
                break;
            case 2:
                c.start = p.start + l.lag.days();
                c.finish = c.start + span;
                break;
            case 3:
                c.finish = p.finish + l.lag.days();
                c.start = c.finish - span;
                break;
            case 4:
                c.finish = p.start + l.lag.days();
                c.start = c.finish - span;
                break;
            }
            // Example: finish-to-start from a finish at 100.5 with a lag of 1 day starts at 101.5;
            // if another link gives 102, that one wins.
            if (!any || c.start > best.start) best = c;
            any = true;
        }
        // A task without dates is never moved, and a change under 1e-7 days (below a hundredth of
        // a second) counts as none.
        if (any && dates.contains(t) &&
            (std::abs(best.start - old.start) > 1e-7 ||
             std::abs(best.finish - old.finish) > 1e-7)) {
            dates[t] = best;
            moves.append({t, old, best});
        }
        // Runs whether or not the task moved, so its successors are still released.
        for (int i : out.value(t)) {
            const long s = links[i].succ;
            if (downstream.contains(s) && --waiting[s] == 0) ready.append(s);
        }
    }
    // Tasks left waiting lie on a cycle among the downstream tasks, and the whole plan is refused.
    if (done < downstream.size())
        return Plan::failure(tr("The task links form a cycle; the dates of the successor tasks "
                                "were not changed."));
    return moves;
}

Result<QVector<DateMove>> RecomputeSuccessorDates(long changed)
{
    Session &s = Session::current();
    if (!s.isAdministrator() && !s.rights.has(Right::TaskEdit))
        return Plan::failure(tr("You have no right to change tasks; the dates of the successor "
                                "tasks were not changed."));
    Transaction tx = BeginTransaction();
    Recordset links;
    if (Status st = OpenRecordset(links, QStringLiteral("select PredTask,TaskKey,PredType,Lag from "
                                                        "Predecessor"));
        !st)
        return Plan::failure(st.error());
    QVector<DateLink> all;
    all.reserve(links.recordCount());
    QSet<long> keys{changed};
    for (links.moveFirst(); !links.eof(); links.moveNext()) {
        all.append({ToLong(links.value(0)), ToLong(links.value(1)), int(ToLong(links.value(2))),
                    parseLag(NullToEmpty(links.value(3)))});
        keys.insert(all.last().pred);
        keys.insert(all.last().succ);
    }
    // With no links at all there is nothing to move, so the result is an empty list.
    if (all.isEmpty()) return QVector<DateMove>();
    Recordset tasks;
    if (Status st = OpenRecordset(tasks, QStringLiteral("select PKey,StartDate,DeliveryDate,"
                                                        "UserRecord,TimeRecord from Task where "
                                                        "PKey in (select PredTask from "
                                                        "Predecessor union select TaskKey from "
                                                        "Predecessor)"));
        !st)
        return Plan::failure(st.error());
    QHash<long, TaskDates> dates;
    QHash<long, int> rowOf;
    int row = 0;
    for (tasks.moveFirst(); !tasks.eof(); tasks.moveNext(), ++row) {
        const QVariant start = tasks.value(1), finish = tasks.value(2);
        if (isNull(start) || isNull(finish)) continue; // a task without dates is not moved
        dates.insert(ToLong(tasks.value(0)), {serialFromDateTime(ToDateOrToday(start)),
                                              serialFromDateTime(ToDateOrToday(finish))});
        // row + 1 is the position later passed to setAbsolutePosition to reach this row.
        rowOf.insert(ToLong(tasks.value(0)), row + 1);
    }
    auto plan = planSuccessorDates(changed, dates, all);
    // A failed or empty plan returns before anything is written or committed.
    if (!plan || plan.value().isEmpty()) return plan;
    const QDateTime now = QDateTime::currentDateTime();
    for (const DateMove &m : plan.value()) {
        // The plan only moves tasks that have dates, so each has a row recorded in rowOf.
        tasks.setAbsolutePosition(rowOf.value(m.task));
        // New dates, so a time in the hour the clocks skip moves past it.
        tasks.setValue(1, newDateTimeFromSerial(m.to.start));
        tasks.setValue(2, newDateTimeFromSerial(m.to.finish));
        // Each moved task gets the current user and time as its stamps.
        tasks.setValue(3, qlonglong(s.CurrentUserKey));
        tasks.setValue(4, now);
    }
    if (Status st = SaveRecordset(tasks); !st) return Plan::failure(st.error());
    if (Status st = tx.commit(); !st) return Plan::failure(st.error());
    return plan;
}

} // namespace velmora
