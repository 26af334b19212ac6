/*
 * Schedules a task against its predecessors, detects predecessor loops, and keeps parent projects'
 * dates around a task. scheduleTask works in whole minutes and moves the task's span to meet its
 * start and finish constraints. closesCycle walks predecessor links breadth-first, reading stored
 * links through a fetch callback such as fetchStoredPredecessors. planParentDates climbs the
 * project chain and asks whether to widen each parent, and applyParentDates writes the agreed
 * changes. applyParentDates also records each project's new TimeRecord in a process-wide table
 * that parentDatesStamp reads.
 */
#include "edit/taskschedule.h"

#include "core/conversions.h"
#include "core/dataaccess.h"
#include "core/recordset.h"
#include "core/session.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QHash>
#include <QSet>

#include <cmath>

namespace velmora {

namespace {

// Scheduling counts in whole minutes, so sums of lags never drift off the minute.
qint64 toMinutes(double serial)
{
    // For example, 0.5 days gives 720 minutes, and 45000.25 gives 64800360.
    return std::llround(serial * 1440.0);
}

double fromMinutes(qint64 minutes)
{
    return double(minutes) / 1440.0;
}

QString num(long value)
{
    return QString::number(value);
}

// A null field gives nullopt instead of a zero date.
std::optional<double> serialOf(const Recordset &rs, int field)
{
    const QVariant raw = rs.rawValue(field);
    if (isNull(raw)) return std::nullopt;
    return ToDouble(raw);
}

} // namespace

Span scheduleTask(Span task, const QVector<PredecessorLink> &links)
{
    // Each constraint keeps the largest value it is given, so the latest earliest-start wins and
    // so does the latest finish.
    std::optional<qint64> earliestStart;
    std::optional<qint64> latestFinish;
    auto later = [](std::optional<qint64> &bound, qint64 candidate) {
        if (!bound || candidate > *bound) bound = candidate;
    };
    for (const PredecessorLink &link : links) {
        const qint64 lag = link.lag.minutes();
        // A type outside these four cases adds no constraint.
        switch (LinkType(link.type)) {
        case LinkType::FinishToStart:
            later(earliestStart, toMinutes(link.predFinish) + lag);
            break;
        case LinkType::StartToStart:
            later(earliestStart, toMinutes(link.predStart) + lag);
            break;
        case LinkType::FinishToFinish:
            later(latestFinish, toMinutes(link.predFinish) + lag);
            break;
        case LinkType::StartToFinish:
            later(latestFinish, toMinutes(link.predStart) + lag);
            break;
        }
    }
    // Without any constraint the typed span is returned as it is; with one, the typed dates only
    // supply the duration.
    if (!earliestStart && !latestFinish) return task;

    // The duration is kept in minutes, so a task from 45000 to 45001 has a span of 1440.
    const qint64 span = std::llround((task.finish - task.start) * 1440.0);
    // The start constraint wins when there is no finish constraint, or when starting there would
    // end after it. For example, start 10060, span 1440 and finish 11000 give 10060 to 11500,
    // while finish 12000 gives 10560 to 12000.
    if (earliestStart && (!latestFinish || *earliestStart + span > *latestFinish))
        return {fromMinutes(*earliestStart), fromMinutes(*earliestStart + span)};
    return {fromMinutes(*latestFinish - span), fromMinutes(*latestFinish)};
}

long wholeDays(double start, double finish)
{
    // Rounds to the nearest whole day, with ties going to even under the default rounding mode, so
    // a span of 2.5 days gives 2.
    return long(std::nearbyint(finish - start));
}

Result<bool> closesCycle(long task, long candidate, const PredecessorFetch &fetch,
                         const QHash<long, QVector<long>> &extra)
{
    // A task listed as its own predecessor is a cycle at once.
    if (candidate == task) return true;
    if (task <= 0) return false; // nothing stored can lead to a task without a key
    // seen keeps a key from being expanded twice, so loops that do not involve task still end.
    QSet<long> seen{candidate};
    QVector<long> level{candidate};
    while (!level.isEmpty()) {
        QVector<long> next;
        QVector<long> stored;
        // reach reports true when pred is task; otherwise it queues pred, unless pred is 0 or
        // below or has already been seen.
        auto reach = [&](long pred) {
            if (pred == task) return true;
            if (pred > 0 && !seen.contains(pred)) {
                seen.insert(pred);
                next.append(pred);
            }
            return false;
        };
        // Edges in extra are checked before the stored ones, and every key of the level is also
        // looked up in storage.
        for (long k : level) {
            stored.append(k);
            const auto it = extra.constFind(k);
            if (it == extra.constEnd()) continue;
            for (long pred : *it)
                if (reach(pred)) return true;
        }
        if (!stored.isEmpty()) {
            // One fetch covers the whole level, and edge.second is the predecessor of edge.first.
            auto edges = fetch(stored);
            if (!edges) return Result<bool>::failure(edges.error());
            for (const auto &edge : *edges)
                if (reach(edge.second)) return true;
        }
        level = std::move(next);
    }
    return false;
}

Result<QVector<QPair<long, long>>> fetchStoredPredecessors(const QVector<long> &tasks)
{
    using R = Result<QVector<QPair<long, long>>>;
    QVector<QPair<long, long>> edges;
    // Keys are sent 500 per query, so 1200 keys take three queries (500, 500 and 200), and an
    // empty list runs none.
    constexpr int kBatch = 500;
    for (int from = 0; from < tasks.size(); from += kBatch) {
        QStringList keys;
        for (int i = from; i < tasks.size() && i < from + kBatch; ++i)
            keys << num(tasks[i]);
        Recordset rs;
        const Status st = OpenRecordset(
            rs, QStringLiteral("select TaskKey,PredTask from Predecessor where TaskKey in (") +
                    keys.join(QLatin1Char(',')) + QLatin1Char(')'));
        if (!st) return R::failure(st.error());
        for (rs.moveFirst(); !rs.eof(); rs.moveNext())
            edges.append({ToLong(rs.value(0)), ToLong(rs.value(1))});
    }
    return edges;
}

Result<QVector<ParentDateChange>>
planParentDates(long projectKey, double start, double finish, const QString &word,
                const ProjectDatesReader &read, const YesNoQuestion &ask,
                const ProjectChangeRight &mayChange, QStringList *notAsked)
{
    using R = Result<QVector<ParentDateChange>>;
    QVector<ParentDateChange> changes;
    QSet<long> seen;
    long key = projectKey;
    // The climb stops at a key of 0 or below, at a project seen before (a loop in Parent), or
    // where a project cannot be found.
    while (key > 0 && !seen.contains(key)) {
        seen.insert(key);
        auto found = read(key);
        if (!found) return R::failure(found.error());
        if (!found->has_value()) break;
        const ProjectDates &p = **found;
        ParentDateChange change{p.key, std::nullopt, std::nullopt};
        // Every ancestor is compared with the task's own dates, not with a parent's widened ones.
        const bool startOutside = p.start && start < *p.start;
        const bool finishOutside = p.finish && finish > *p.finish;
        // An empty mayChange allows every project. A refused project is named in notAsked, no
        // question is asked for it, and the climb goes on to its parent.
        if ((startOutside || finishOutside) && mayChange && !mayChange(p)) {
            if (notAsked) notAsked->append(p.fullName);
            key = p.parent;
            continue;
        }
        // Each side is asked about separately, and a no leaves that side unset.
        if (startOutside &&
            ask(QStringLiteral("The parent project ") + p.fullName +
                QStringLiteral(" begin later then this") + word +
                QStringLiteral(". Do you want to change Start Date of the Parent Project?")))
            change.start = start;
        if (finishOutside &&
            ask(QStringLiteral("The parent project ") + p.fullName +
                QStringLiteral(" finish earlier then this") + word +
                QStringLiteral(". Do you want to change End Date of the Parent Project?")))
            change.finish = finish;
        // Only projects with at least one yes are recorded.
        if (change.start || change.finish) changes.append(change);
        key = p.parent;
    }
    return changes;
}

bool mayChangeProjectDates(const ProjectDates &project)
{
    const Session &s = Session::current();
    // ProjectNew is enough only for a project that is still being created.
    return s.can(Right::ProjectEdit) || (project.inCreation && s.can(Right::ProjectNew));
}

QString parentDatesNotAskedText(const QStringList &projects)
{
    return QCoreApplication::translate("TaskSchedule",
                                       "The dates of the parent project %1 stay as they are: you "
                                       "have no right to change projects.")
        .arg(projects.join(QStringLiteral(", ")));
}

bool askParentDateQuestion(const QString &text)
{
    return Session::current().prompter().askYesNo(text, QStringLiteral("Save or not "), false, 0);
}

Result<std::optional<ProjectDates>> readProjectDates(long key)
{
    using R = Result<std::optional<ProjectDates>>;
    Recordset rs;
    const Status st = OpenRecordset(
        rs, QStringLiteral("select PKey,PrFullName,StartDate,DeliveryDate,Parent,UserRecord from "
                           "Project where PKey=") +
                num(key));
    if (!st) return R::failure(st.error());
    if (rs.eof()) return std::optional<ProjectDates>();
    ProjectDates p;
    p.key = ToLong(rs.value(0));
    p.fullName = NullToEmpty(rs.value(1));
    p.start = serialOf(rs, 2);
    p.finish = serialOf(rs, 3);
    p.parent = ToLong(rs.value(4));
    // A negative UserRecord marks a project still being created.
    p.inCreation = ToLong(rs.value(5)) < 0;
    return std::optional<ProjectDates>(p);
}

namespace {

QHash<long, QVariant> &parentDatesStamps()
{
    static QHash<long, QVariant> stamps; // the editors live on the one GUI thread
    return stamps;
}

} // namespace

QVariant parentDatesStamp(long project)
{
    // A project not widened since the program started gives an invalid QVariant.
    return parentDatesStamps().value(project);
}

Status applyParentDates(const QVector<ParentDateChange> &changes)
{
    const Session &s = Session::current();
    for (const ParentDateChange &c : changes) {
        Recordset rs;
        Status st = OpenRecordset(rs, QStringLiteral("select PKey,StartDate,DeliveryDate,"
                                                     "UserRecord,TimeRecord from Project where "
                                                     "PKey=") +
                                          num(c.project));
        if (!st) return st;
        // Later changes are still applied when one project is skipped here.
        if (rs.eof()) continue; // deleted meanwhile: nothing left to widen
        if (c.start) rs.setValue(1, dateTimeFromSerial(*c.start));
        if (c.finish) rs.setValue(2, dateTimeFromSerial(*c.finish));
        // A negative UserRecord is left in place so that a project still being created keeps its
        // mark; otherwise the row is stamped with the current user.
        if (ToLong(rs.value(3)) >= 0) rs.setValue(3, qlonglong(s.CurrentUserKey));
        rs.setValue(4, QDateTime::currentDateTime());
        if (st = SaveRecordset(rs); !st) return st;
        Recordset stored;
        // TimeRecord is read back after the save so that the table holds the value as the database
        // stored it.
        if (st =
                OpenRecordset(stored, QStringLiteral("select TimeRecord from Project where PKey=") +
                                          num(c.project));
            !st)
            return st;
        if (!stored.eof()) parentDatesStamps().insert(c.project, stored.value(0));
    }
    return {};
}

} // namespace velmora
