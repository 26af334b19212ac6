#pragma once

#include "schedule/ganttgeometry.h"

#include <QAbstractScrollArea>
#include <QHash>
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
    // Makes `row` current and the top row in view, with `day` a few days from the left edge.
    void showAt(int row, int day);
    // The day column of `day`, clamped into the range (0 for an empty grid).
    int dayIndexOf(const QDate &day) const;

    // The widths the user drags: the record columns' borders in the header, and any day
    // column's border for all day columns alike.
    const QVector<int> &columnWidths() const { return m_widths; }
    void setColumnWidth(int column, int width);
    void setDayColumnWidth(int width);
    // The widths are kept in "ProjectGr.ini" under `name` + "GridColumn" (twips: "Column" + i
    // per record column, "DayColumn"); set before the first layout so that it takes them.
    void setLayoutName(const QString &name);
    void saveLayout() const;

    // Printing: the sheet cut into pages of `page` (in the grid's own pixels; scale the painter
    // for a printer), rows in blocks down and days in strips across, the headers and record
    // columns on every page. Page i is block i / strips, strip i % strips.
    int pageCount(const QSize &page) const;
    void paintPage(QPainter &p, const QRect &page, int index) const;
    // Paints the part of the sheet whose first row is `firstRow` and whose first day column
    // begins `dayOffset` pixels into the days, into `area` (the view paints itself this way).
    void paintArea(QPainter &p, const QRect &area, int firstRow, int dayOffset,
                   bool showCurrent = true) const;

signals:
    void rowActivated(int row);

protected:
    // Paints the record columns of one row; `rect` spans them all. Paints the day cells of rows
    // first..last and days firstDay..lastDay; dayX and rowY give the positions.
    virtual void paintRecord(QPainter &p, int row, const QRect &rect,
                             const QVector<int> &columnX) const = 0;
    virtual void paintDays(QPainter &p, int firstRow, int lastRow, int firstDay,
                           int lastDay) const = 0;

    int frozenWidth() const { return m_frozenWidth; }
    int headerHeight() const { return 2 * m_rowHeight; }
    int dayX(int day) const; // left edge of the day's first column where it is painted
    int rowY(int row) const; // top edge of the row where it is painted

    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void updateScrollBars();
    void updateFrozenWidth();
    int rowAt(int y) const;
    // The border under a header position: a record column's index, kDayBorder for a day
    // column's, -1 for none.
    int borderAt(const QPoint &pos) const;
    static constexpr int kDayBorder = 1000;

    QStringList m_captions;
    QVector<int> m_widths;
    DayRange m_range;
    int m_columnsPerDay = 1;
    int m_dayWidth = 20;
    int m_rows = 0;
    int m_rowHeight = 20;
    int m_frozenWidth = 0;
    int m_current = -1;
    QString m_layoutName;
    QHash<int, int> m_keptWidths; // record column -> pixels, as stored or dragged
    int m_keptDayWidth = 0;
    // A border being dragged: which, from where, and the width it started with.
    int m_dragBorder = -1;
    int m_dragStartX = 0;
    int m_dragStartWidth = 0;
    // Where painting starts: pixels into the days and the first row.
    mutable int m_originX = 0;
    mutable int m_originRow = 0;
};

// Grid lines, as the lists draw them.
inline constexpr unsigned kGridLineRgb = 0xE0E0E0;

} // namespace velmora
