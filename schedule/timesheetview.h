#pragma once

#include "browse/listchart.h"
#include "schedule/ganttdaygrid.h"
#include "schedule/timesheetdata.h"

namespace velmora {

// The cells of a time sheet over a DayGrid: an estimate and an actual column per day.
class TimeSheetGrid : public DayGrid
{
    Q_OBJECT

public:
    TimeSheetGrid(const QString &regim, QWidget *parent = nullptr);
    void setData(TimeSheetData data, const QDate &today);
    const TimeSheetData &data() const { return m_data; }

protected:
    void paintRecord(QPainter &p, int row, const QRect &rect,
                     const QVector<int> &columnX) const override;
    void paintDays(QPainter &p, int firstRow, int lastRow, int firstDay,
                   int lastDay) const override;

private:
    QString m_regim;
    TimeSheetData m_data;
    int m_today = -1;
};

// The time sheet of the person, material or account list.
class TimeSheetChart : public ListChart
{
    Q_OBJECT

public:
    TimeSheetChart(const QString &regim, QWidget *parent = nullptr);
    Status rebuild(const QString &condition, QString *note) override;
    long currentKey() const override;
    void saveLayout() override { m_grid->saveLayout(); }
    int pageCount(const QSize &page) const override { return m_grid->pageCount(page); }
    void paintPage(QPainter &p, const QRect &page, int index) const override
    {
        m_grid->paintPage(p, page, index);
    }
    ListTable exportTable() const override;
    void showToday() override;
    bool showRecord(long key) override;
    TimeSheetGrid *grid() const { return m_grid; }

private:
    QString m_regim;
    TimeSheetGrid *m_grid = nullptr;
};

// Lets the project and task lists switch to their Gantt chart and the person, material and
// account lists to their time sheet.
void installListCharts();

} // namespace velmora
