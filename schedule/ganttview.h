#pragma once

#include "browse/listchart.h"
#include "schedule/ganttdata.h"
#include "schedule/ganttdaygrid.h"

namespace velmora {

// The bars and links of a Gantt chart over a DayGrid.
class GanttGrid : public DayGrid
{
    Q_OBJECT

public:
    using DayGrid::DayGrid;
    void setData(GanttData data);
    const GanttData &data() const { return m_data; }

protected:
    void paintRecord(QPainter &p, int row, const QRect &rect, const QVector<int> &columnX) override;
    void paintDays(QPainter &p, int firstRow, int lastRow, int firstDay, int lastDay) override;

private:
    GanttData m_data;
    // The links that touch each row band, so that a screen paints only its own links.
    QVector<QVector<int>> m_linksByRow;
};

// The Gantt chart of the task or project list.
class GanttChart : public ListChart
{
    Q_OBJECT

public:
    GanttChart(const QString &regim, QWidget *parent = nullptr);
    Status rebuild(const QString &condition, QString *note) override;
    long currentKey() const override;
    GanttGrid *grid() const { return m_grid; }

private:
    QString m_regim;
    GanttGrid *m_grid = nullptr;
};

// The note shown when a range was cut to its longest.
QString cappedRangeNote(const DayRange &range);

} // namespace velmora
