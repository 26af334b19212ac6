#pragma once

#include "core/result.h"
#include "schedule/ganttgeometry.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <QVector>

#include <optional>

namespace velmora {

// The list settings' period ("List" + kind: "StartPeriod", "FinishPeriod", "ShowPeriod").
struct ChartPeriod
{
    bool show = false;
    QDate start;
    QDate finish;

    static ChartPeriod read(const QString &regim);
    // " where " or " AND " (after a node condition) + the period test, "" when not shown.
};

// A date field as a serial day number; nothing for Null.
std::optional<double> serialOf(const QVariant &value);
// The first value of a query (a min or max of dates) as a serial day number; nothing when the
// query has no row or the value is Null.
Result<std::optional<double>> firstSerial(const QString &sql);
// The condition of a node and an extra test, joined as a "where" clause ("" when both are empty).
QString whereClause(const QString &condition, const QString &extra = QString());

struct GanttRecord
{
    long key = 0;
    QString name;
    double start = 0;
    double finish = 0;
    double percent = 0;
    GanttBar bar;
};

struct GanttLink
{
    int pred = 0; // record indexes
    int succ = 0;
    int type = 0;
    QVector<LinkSegment> route;
};

struct GanttData
{
    DayRange range;
    QVector<GanttRecord> records;
    QVector<GanttLink> links;
};

// The chart of the tasks (or projects) under a node: the range from the period or the records'
// dates, one bar per record and, for tasks, the links between charted records. A node without
// dates gives an empty range.
Result<GanttData> loadGantt(bool projects, const QString &condition, const ChartPeriod &period);

// Routes every link between charted records; links whose ends are not both charted are dropped.
// The records are found through a key index.
struct StoredLink
{
    long pred = 0;
    long succ = 0;
    int type = 0;
};
QVector<GanttLink> chartLinks(const QVector<GanttRecord> &records,
                              const QVector<StoredLink> &links);

} // namespace velmora
