#pragma once

#include "schedule/ganttgeometry.h"

#include <QAbstractScrollArea>
#include <QStringList>
#include <QVector>

namespace velmora {

// A grid of records by day, painted by hand: two frozen header rows (the month over its days,
// the day numbers with weekends red), frozen record columns on the left, and one or more columns
// per day. Only the rows and days in view are painted, so a sheet of years costs one screen.
class DayGrid : public QAbstractScrollArea
{
    Q_OBJECT

public:
    explicit DayGrid(QWidget *parent = nullptr);

    // The layout: the record columns' captions and widths, the days, the day columns' width and
    // how many each day has, and the number of rows.
    void setLayout(const QStringList &captions, const QVector<int> &widths, const DayRange &range,
                   int columnsPerDay, int dayColumnWidth, int rows);
    const DayRange &range() const { return m_range; }
    int rowCount() const { return m_rows; }
    int currentRow() const { return m_current; }
    void setCurrentRow(int row);
    // The month caption's tail ("     estimate|actual,hours").
    QString monthSuffix;
    bool shadeWeekends = false;
    int rowHeight() const { return m_rowHeight; }
    int dayColumnWidth() const { return m_dayWidth; }
    // Scrolls so that day `day` is the first in view.
    void scrollToDay(int day);
    void scrollToRow(int row);

signals:
    void rowActivated(int row);

protected:
    // Paints the record columns of one row; `rect` spans them all.
    virtual void paintRecord(QPainter &p, int row, const QRect &rect,
                             const QVector<int> &columnX) = 0;
    // Paints the day cells of rows first..last and days firstDay..lastDay; dayX and rowY give the
    // viewport positions.
    virtual void paintDays(QPainter &p, int firstRow, int lastRow, int firstDay, int lastDay) = 0;

    int frozenWidth() const { return m_frozenWidth; }
    int headerHeight() const { return 2 * m_rowHeight; }
    int dayX(int day) const; // left edge of the day's first column in the viewport
    int rowY(int row) const; // top edge of the row in the viewport

    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void updateScrollBars();
    int rowAt(int y) const;

    QStringList m_captions;
    QVector<int> m_widths;
    DayRange m_range;
    int m_columnsPerDay = 1;
    int m_dayWidth = 20;
    int m_rows = 0;
    int m_rowHeight = 20;
    int m_frozenWidth = 0;
    int m_current = -1;
};

// Grid lines, as the lists draw them.
inline constexpr unsigned kGridLineRgb = 0xE0E0E0;

} // namespace velmora
