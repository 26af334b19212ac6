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
    void paintRecord(QPainter &p, int row, const QRect &rect,
                     const QVector<int> &columnX) const override;
    void paintDays(QPainter &p, int firstRow, int lastRow, int firstDay,
                   int lastDay) const override;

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
    void saveLayout() override { m_grid->saveLayout(); }
    int pageCount(const QSize &page) const override { return m_grid->pageCount(page); }
    void paintPage(QPainter &p, const QRect &page, int index) const override
    {
        m_grid->paintPage(p, page, index);
    }
    ListTable exportTable() const override;
    // Today's column near the left edge, and the first bar that runs through today (else the
    // next to begin) at the top.
    void showToday() override;
    bool showRecord(long key) override;
    GanttGrid *grid() const { return m_grid; }

private:
    QString m_regim;
    GanttGrid *m_grid = nullptr;
};

// The note shown when a range was cut to its longest.
QString cappedRangeNote(const DayRange &range);

} // namespace velmora
