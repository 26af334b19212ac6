#include "schedule/ganttdaygrid.h"

#include <QKeyEvent>
#include <QLocale>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace velmora {

DayGrid::DayGrid(QWidget *parent)
    : QAbstractScrollArea(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    m_rowHeight = fontMetrics().height() + 6;
    viewport()->setAutoFillBackground(true);
    viewport()->setBackgroundRole(QPalette::Base);
}

void DayGrid::setLayout(const QStringList &captions, const QVector<int> &widths,
                        const DayRange &range, int columnsPerDay, int dayColumnWidth, int rows)
{
    m_captions = captions;
    m_widths = widths;
    m_range = range;
    m_columnsPerDay = std::max(1, columnsPerDay);
    m_dayWidth = std::max(4, dayColumnWidth);
    m_rows = rows;
    m_frozenWidth = 0;
    for (int w : m_widths)
        m_frozenWidth += w;
    m_current = rows > 0 ? 0 : -1;
    updateScrollBars();
    viewport()->update();
}

void DayGrid::setCurrentRow(int row)
{
    if (m_rows == 0) return;
    row = std::clamp(row, 0, m_rows - 1);
    m_current = row;
    scrollToRow(row);
    viewport()->update();
}

void DayGrid::scrollToRow(int row)
{
    const int visible = std::max(1, (viewport()->height() - headerHeight()) / m_rowHeight);
    QScrollBar *v = verticalScrollBar();
    if (row < v->value())
        v->setValue(row);
    else if (row >= v->value() + visible)
        v->setValue(row - visible + 1);
}

void DayGrid::scrollToDay(int day)
{
    horizontalScrollBar()->setValue(day * m_columnsPerDay * m_dayWidth);
}

int DayGrid::dayX(int day) const
{
    return m_frozenWidth + day * m_columnsPerDay * m_dayWidth - horizontalScrollBar()->value();
}

int DayGrid::rowY(int row) const
{
    return headerHeight() + (row - verticalScrollBar()->value()) * m_rowHeight;
}

int DayGrid::rowAt(int y) const
{
    if (y < headerHeight()) return -1;
    const int row = (y - headerHeight()) / m_rowHeight + verticalScrollBar()->value();
    return row < m_rows ? row : -1;
}

void DayGrid::updateScrollBars()
{
    const int visibleRows = std::max(1, (viewport()->height() - headerHeight()) / m_rowHeight);
    verticalScrollBar()->setRange(0, std::max(0, m_rows - visibleRows));
    verticalScrollBar()->setPageStep(visibleRows);
    const int dataWidth = m_range.days() * m_columnsPerDay * m_dayWidth;
    const int visibleWidth = std::max(1, viewport()->width() - m_frozenWidth);
    horizontalScrollBar()->setRange(0, std::max(0, dataWidth - visibleWidth));
    horizontalScrollBar()->setPageStep(visibleWidth);
    horizontalScrollBar()->setSingleStep(m_dayWidth);
}

void DayGrid::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void DayGrid::paintEvent(QPaintEvent *)
{
    QPainter p(viewport());
    const QRect all = viewport()->rect();
    const QColor line = QColor::fromRgb(kGridLineRgb);
    const int days = m_range.days();
    const int perDay = m_columnsPerDay * m_dayWidth;
    const int firstRow = verticalScrollBar()->value();
    const int lastRow =
        std::min(m_rows - 1, firstRow + (all.height() - headerHeight()) / m_rowHeight);
    const int firstDay = std::max(0, horizontalScrollBar()->value() / perDay);
    const int lastDay =
        std::min(days - 1, (horizontalScrollBar()->value() + all.width() - m_frozenWidth) / perDay);

    // Day cells.
    const QRect dataRect(m_frozenWidth, headerHeight(), all.width() - m_frozenWidth,
                         all.height() - headerHeight());
    p.save();
    p.setClipRect(dataRect);
    if (days > 0) {
        for (int d = firstDay; d <= lastDay; ++d) {
            const int x = dayX(d);
            if (shadeWeekends && m_range.day(d).dayOfWeek() >= 6)
                p.fillRect(x, dataRect.top(), perDay, dataRect.height(), QColor(255, 245, 240));
            for (int c = 0; c < m_columnsPerDay; ++c) {
                p.setPen(line);
                p.drawLine(x + (c + 1) * m_dayWidth - 1, dataRect.top(),
                           x + (c + 1) * m_dayWidth - 1, dataRect.bottom());
            }
        }
    }
    for (int r = firstRow; r <= lastRow; ++r) {
        const int y = rowY(r);
        if (r == m_current)
            p.fillRect(m_frozenWidth, y, all.width(), m_rowHeight, QColor(0xE8, 0xF0, 0xFF));
        p.setPen(line);
        p.drawLine(m_frozenWidth, y + m_rowHeight - 1, all.width(), y + m_rowHeight - 1);
    }
    if (days > 0 && m_rows > 0) paintDays(p, firstRow, lastRow, firstDay, lastDay);
    p.restore();

    // Header rows: the month (merged over its days in view) and the day numbers.
    p.save();
    p.setClipRect(QRect(m_frozenWidth, 0, all.width() - m_frozenWidth, headerHeight()));
    p.fillRect(QRect(m_frozenWidth, 0, all.width(), headerHeight()), palette().button());
    QFont bold = font();
    bold.setBold(true);
    const QLocale locale;
    for (int d = firstDay; d <= lastDay; ++d) {
        const QDate day = m_range.day(d);
        const int x = dayX(d);
        if (d == firstDay || day.day() == 1) {
            int end = d;
            while (end < lastDay && m_range.day(end + 1).month() == day.month())
                ++end;
            const QRect month(std::max(x, m_frozenWidth), 0,
                              dayX(end) + perDay - std::max(x, m_frozenWidth), m_rowHeight);
            p.setFont(bold);
            p.setPen(palette().color(QPalette::ButtonText));
            p.drawText(month.adjusted(3, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter,
                       locale.toString(day, QStringLiteral("MMMM-yyyy")) + monthSuffix);
            p.setPen(line.darker(130));
            p.drawLine(x, 0, x, headerHeight());
        }
        p.setFont(font());
        p.setPen(day.dayOfWeek() >= 6 ? QColor(Qt::red) : palette().color(QPalette::ButtonText));
        p.drawText(QRect(x, m_rowHeight, perDay, m_rowHeight), Qt::AlignCenter,
                   day.toString(QStringLiteral("dd")));
        p.setPen(line.darker(130));
        p.drawLine(x + perDay - 1, m_rowHeight, x + perDay - 1, headerHeight());
    }
    p.drawLine(m_frozenWidth, m_rowHeight, all.width(), m_rowHeight);
    p.drawLine(m_frozenWidth, headerHeight() - 1, all.width(), headerHeight() - 1);
    p.restore();

    // The frozen record columns.
    QVector<int> columnX;
    int x = 0;
    for (int w : m_widths) {
        columnX.append(x);
        x += w;
    }
    p.fillRect(QRect(0, 0, m_frozenWidth, headerHeight()), palette().button());
    p.setFont(bold);
    p.setPen(palette().color(QPalette::ButtonText));
    for (int c = 0; c < m_captions.size() && c < m_widths.size(); ++c)
        if (m_widths[c] > 0)
            p.drawText(QRect(columnX[c] + 3, m_rowHeight, m_widths[c] - 4, m_rowHeight),
                       Qt::AlignLeft | Qt::AlignVCenter, m_captions[c]);
    p.setFont(font());
    p.save();
    p.setClipRect(QRect(0, headerHeight(), m_frozenWidth, all.height()));
    for (int r = firstRow; r <= lastRow; ++r) {
        const QRect rect(0, rowY(r), m_frozenWidth, m_rowHeight);
        p.fillRect(rect, r == m_current ? palette().highlight() : palette().base());
        p.setPen(r == m_current ? palette().color(QPalette::HighlightedText)
                                : palette().color(QPalette::Text));
        paintRecord(p, r, rect, columnX);
        p.setPen(line);
        p.drawLine(0, rect.bottom(), m_frozenWidth, rect.bottom());
    }
    p.restore();
    p.setPen(line.darker(150));
    p.drawLine(m_frozenWidth - 1, 0, m_frozenWidth - 1, all.height());
}

void DayGrid::mousePressEvent(QMouseEvent *event)
{
    const int row = rowAt(int(event->position().y()));
    if (row >= 0) setCurrentRow(row);
}

void DayGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    const int row = rowAt(int(event->position().y()));
    if (row >= 0) emit rowActivated(row);
}

void DayGrid::keyPressEvent(QKeyEvent *event)
{
    const int page = std::max(1, (viewport()->height() - headerHeight()) / m_rowHeight);
    switch (event->key()) {
    case Qt::Key_Up:
        setCurrentRow(m_current - 1);
        break;
    case Qt::Key_Down:
        setCurrentRow(m_current + 1);
        break;
    case Qt::Key_PageUp:
        setCurrentRow(m_current - page);
        break;
    case Qt::Key_PageDown:
        setCurrentRow(m_current + page);
        break;
    case Qt::Key_Home:
        setCurrentRow(0);
        break;
    case Qt::Key_End:
        setCurrentRow(m_rows - 1);
        break;
    case Qt::Key_Left:
        horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
        break;
    case Qt::Key_Right:
        horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_current >= 0) emit rowActivated(m_current);
        break;
    default:
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    event->accept();
}

} // namespace velmora
