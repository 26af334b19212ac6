/*
 * A scroll area that draws frozen record columns on the left beside a strip of day columns, under
 * a header of month names and day numbers. setLayout installs captions, widths, range and row
 * count. Widths the user drags are kept and survive later setLayout calls, and setLayoutName and
 * saveLayout load and store them in twips in ProjectGr.ini. One routine, paintArea, draws both the
 * screen view and each printed page; it records the origin that dayX and rowY read. A press near a
 * header border drags a width, a press elsewhere selects a row, and a double-click or Enter emits
 * rowActivated.
 */
#include "schedule/ganttdaygrid.h"

#include "core/inifile.h"
#include "core/programfolder.h"
#include "shell/dialogs.h"
#include "shell/winunits.h"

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
    viewport()->setMouseTracking(true); // the resize cursor over a header border
    // Each header row and each data row is one font height plus 6 pixels tall.
    m_rowHeight = fontMetrics().height() + 6;
    viewport()->setAutoFillBackground(true);
    viewport()->setBackgroundRole(QPalette::Base);
}

void DayGrid::setLayout(const QStringList &captions, const QVector<int> &widths,
                        const DayRange &range, int columnsPerDay, int dayColumnWidth, int rows)
{
    m_captions = captions;
    m_widths = widths;
    // Widths the user chose outlast a rebuild; a hidden column stays hidden.
    for (int c = 0; c < m_widths.size(); ++c)
        if (m_widths[c] > 0 && m_keptWidths.contains(c)) m_widths[c] = m_keptWidths.value(c);
    m_range = range;
    m_columnsPerDay = std::max(1, columnsPerDay);
    // A width kept from a drag or from the settings wins over the width passed in. Day columns are
    // never narrower than 4 pixels here.
    m_dayWidth = std::max(4, m_keptDayWidth > 0 ? m_keptDayWidth : dayColumnWidth);
    m_rows = rows;
    updateFrozenWidth();
    // The current row resets to the first row, or to -1 when there are no rows.
    m_current = rows > 0 ? 0 : -1;
    updateScrollBars();
    viewport()->update();
}

void DayGrid::updateFrozenWidth()
{
    m_frozenWidth = 0;
    for (int w : m_widths)
        m_frozenWidth += w;
}

// An out-of-range column and a hidden column (width 0) are both ignored. The new width is at least
// 8 pixels and is remembered so that the next setLayout keeps it.
void DayGrid::setColumnWidth(int column, int width)
{
    if (column < 0 || column >= m_widths.size() || m_widths[column] <= 0) return;
    m_widths[column] = std::max(8, width);
    m_keptWidths.insert(column, m_widths[column]);
    updateFrozenWidth();
    updateScrollBars();
    viewport()->update();
}

// For example, with 2 columns per day at 20 pixels and a scroll value of 400, day 10 is first. At
// a new width of 30, the scroll moves to 10 * 2 * 30 = 600.
void DayGrid::setDayColumnWidth(int width)
{
    // Keeps the first day in view where it was.
    const int perDay = m_columnsPerDay * m_dayWidth;
    const int firstDay = perDay > 0 ? horizontalScrollBar()->value() / perDay : 0;
    m_dayWidth = m_keptDayWidth = std::max(8, width);
    updateScrollBars();
    scrollToDay(firstDay);
    viewport()->update();
}

// Only m_keptWidths is filled here, so it must be called before setLayout for the widths to apply.
// Earlier kept values are cleared first, so widths from another layout never carry over. Columns 0
// to 24 are read; the DPI falls back to 96.
void DayGrid::setLayoutName(const QString &name)
{
    m_layoutName = name;
    m_keptWidths.clear();
    m_keptDayWidth = 0;
    const QString file = programFile(QStringLiteral("ProjectGr.ini"));
    const QString section = name + QStringLiteral("GridColumn");
    const double dpi = logicalDpiX() > 0 ? logicalDpiX() : 96.0;
    for (int c = 0; c < 25; ++c) {
        const double twips = ReadIniNumber(file, section, QStringLiteral("Column%1").arg(c), 0);
        if (twips > 0) m_keptWidths.insert(c, std::max(8, twipsToPixels(twips, dpi)));
    }
    const double day = ReadIniNumber(file, section, QStringLiteral("DayColumn"), 0);
    if (day > 0) m_keptDayWidth = std::max(8, twipsToPixels(day, dpi));
}

void DayGrid::saveLayout() const
{
    // Only visible columns are written, together with the day width. Nothing is written without a
    // layout name or without columns.
    if (m_layoutName.isEmpty() || m_widths.isEmpty()) return;
    const double dpi = logicalDpiX() > 0 ? logicalDpiX() : 96.0;
    QVector<IniKey> keys;
    for (int c = 0; c < m_widths.size(); ++c)
        if (m_widths[c] > 0)
            keys.append(
                {QStringLiteral("Column%1").arg(c), iniNumber(pixelsToTwips(m_widths[c], dpi))});
    keys.append({QStringLiteral("DayColumn"), iniNumber(pixelsToTwips(m_dayWidth, dpi))});
    reportFileWrite(writeIniKeys(programFile(QStringLiteral("ProjectGr.ini")),
                                 m_layoutName + QStringLiteral("GridColumn"), keys));
}

// Does nothing on an empty grid. Otherwise the row is clamped, so Up on row 0 or PageDown near the
// end stays inside the rows.
void DayGrid::setCurrentRow(int row)
{
    if (m_rows == 0) return;
    row = std::clamp(row, 0, m_rows - 1);
    m_current = row;
    scrollToRow(row);
    viewport()->update();
}

// The vertical scroll bar counts rows, not pixels, and scrolls as little as it can. With 10 rows
// visible and a value of 5, row 20 sets the value to 11, leaving that row at the bottom.
void DayGrid::scrollToRow(int row)
{
    const int visible = std::max(1, (viewport()->height() - headerHeight()) / m_rowHeight);
    QScrollBar *v = verticalScrollBar();
    if (row < v->value())
        v->setValue(row);
    else if (row >= v->value() + visible)
        v->setValue(row - visible + 1);
}

void DayGrid::showAt(int row, int day)
{
    if (m_rows > 0) {
        m_current = std::clamp(row, 0, m_rows - 1);
        // The chosen row becomes the top row in view, limited only by the scroll bar's range.
        verticalScrollBar()->setValue(m_current);
    }
    // A few days of what came before stay in view.
    scrollToDay(std::max(0, day - 2));
    viewport()->update();
}

int DayGrid::dayIndexOf(const QDate &day) const
{
    // A day before or after the range clamps to its first or last day; an invalid range or date
    // gives day 0.
    if (!m_range.isValid() || !day.isValid()) return 0;
    return int(std::clamp<qint64>(m_range.first.daysTo(day), 0, m_range.days() - 1));
}

void DayGrid::scrollToDay(int day)
{
    // The horizontal scroll bar counts pixels of the day strip.
    horizontalScrollBar()->setValue(day * m_columnsPerDay * m_dayWidth);
}

int DayGrid::dayX(int day) const
{
    // This reads the origin left by the last paintArea, so the value matches whatever was last
    // painted.
    return m_frozenWidth + day * m_columnsPerDay * m_dayWidth - m_originX;
}

int DayGrid::rowY(int row) const
{
    return headerHeight() + (row - m_originRow) * m_rowHeight;
}

int DayGrid::rowAt(int y) const
{
    if (y < headerHeight()) return -1;
    // This uses the live scroll value rather than the painted origin, so it is meant for screen
    // positions only.
    const int row = (y - headerHeight()) / m_rowHeight + verticalScrollBar()->value();
    return row < m_rows ? row : -1;
}

void DayGrid::updateScrollBars()
{
    const int visibleRows = std::max(1, (viewport()->height() - headerHeight()) / m_rowHeight);
    verticalScrollBar()->setRange(0, std::max(0, m_rows - visibleRows));
    verticalScrollBar()->setPageStep(visibleRows);
    // For example, 100 days at 1 column of 20 pixels make 2000 pixels. An 800-pixel viewport with
    // 300 frozen pixels then gives a range of 0 to 1500.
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
    paintArea(p, viewport()->rect(), verticalScrollBar()->value(), horizontalScrollBar()->value());
}

// Pages tile rows into blocks and days into strips. With 45 rows at 20 per page and 100 days at 30
// per page, there are 3 blocks and 4 strips, so 12 pages.
int DayGrid::pageCount(const QSize &page) const
{
    const int perDay = m_columnsPerDay * m_dayWidth;
    const int rowsPerPage = std::max(1, (page.height() - headerHeight()) / m_rowHeight);
    const int daysPerPage = std::max(1, (page.width() - m_frozenWidth) / perDay);
    const int blocks = std::max(1, (m_rows + rowsPerPage - 1) / rowsPerPage);
    const int strips = std::max(1, (m_range.days() + daysPerPage - 1) / daysPerPage);
    return blocks * strips;
}

void DayGrid::paintPage(QPainter &p, const QRect &page, int index) const
{
    const int perDay = m_columnsPerDay * m_dayWidth;
    const int rowsPerPage = std::max(1, (page.height() - headerHeight()) / m_rowHeight);
    const int daysPerPage = std::max(1, (page.width() - m_frozenWidth) / perDay);
    const int strips = std::max(1, (m_range.days() + daysPerPage - 1) / daysPerPage);
    // The strips of one block come before the next block: with 4 strips, index 5 is block 1, strip
    // 1.
    const int block = index / strips, strip = index % strips;
    const int firstRow = block * rowsPerPage;
    const int rows = std::max(0, std::min(rowsPerPage, m_rows - firstRow));
    const int days = std::max(0, std::min(daysPerPage, m_range.days() - strip * daysPerPage));
    // Whole rows and days only; the next page repeats nothing but the headers.
    const QRect area(page.topLeft(),
                     QSize(m_frozenWidth + days * perDay, headerHeight() + rows * m_rowHeight));
    p.save();
    p.setClipRect(area);
    p.translate(area.topLeft());
    // The current row is not highlighted in print. The page's day offset in pixels stands in for
    // the scroll value.
    paintArea(p, QRect(QPoint(0, 0), area.size()), firstRow, strip * daysPerPage * perDay, false);
    p.restore();
}

void DayGrid::paintArea(QPainter &p, const QRect &area, int firstRow, int dayOffset,
                        bool showCurrent) const
{
    // The origin is stored during painting so that dayX and rowY, and the code they serve, place
    // cells for this area and not for the screen.
    m_originX = dayOffset;
    m_originRow = firstRow;
    const QRect all = area;
    const int current = showCurrent ? m_current : -1;
    p.fillRect(all, palette().base());
    const QColor line = QColor::fromRgb(kGridLineRgb);
    const int days = m_range.days();
    const int perDay = m_columnsPerDay * m_dayWidth;
    // Integer division can include one partly visible row at the bottom; the clip rectangle cuts
    // it off.
    const int lastRow =
        std::min(m_rows - 1, firstRow + (all.height() - headerHeight()) / m_rowHeight);
    const int firstDay = std::max(0, m_originX / perDay);
    // The last day is the one under the right edge of the area, capped at the end of the range.
    const int lastDay = std::min(days - 1, (m_originX + all.width() - m_frozenWidth) / perDay);

    // Day cells.
    const QRect dataRect(m_frozenWidth, headerHeight(), all.width() - m_frozenWidth,
                         all.height() - headerHeight());
    p.save();
    p.setClipRect(dataRect);
    if (days > 0) {
        for (int d = firstDay; d <= lastDay; ++d) {
            const int x = dayX(d);
            // dayOfWeek 6 and 7 are Saturday and Sunday.
            if (shadeWeekends && m_range.day(d).dayOfWeek() >= 6)
                p.fillRect(x, dataRect.top(), perDay, dataRect.height(), QColor(255, 245, 240));
            for (int c = 0; c < m_columnsPerDay; ++c) {
                p.setPen(line);
                // One line is drawn at the right edge of each column within the day.
                p.drawLine(x + (c + 1) * m_dayWidth - 1, dataRect.top(),
                           x + (c + 1) * m_dayWidth - 1, dataRect.bottom());
            }
        }
    }
    for (int r = firstRow; r <= lastRow; ++r) {
        const int y = rowY(r);
        if (r == current)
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
        // A month label starts at the first day in view or on the 1st of a month. It then runs
        // forward while the month stays the same, so one label spans all of that month's days in
        // view.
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
        // Weekend day numbers are drawn in red.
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
    // Captions go in the second header row; hidden columns get none.
    for (int c = 0; c < m_captions.size() && c < m_widths.size(); ++c)
        if (m_widths[c] > 0)
            p.drawText(QRect(columnX[c] + 3, m_rowHeight, m_widths[c] - 4, m_rowHeight),
                       Qt::AlignLeft | Qt::AlignVCenter, m_captions[c]);
    p.setFont(font());
    p.save();
    p.setClipRect(QRect(0, headerHeight(), m_frozenWidth, all.height()));
    for (int r = firstRow; r <= lastRow; ++r) {
        const QRect rect(0, rowY(r), m_frozenWidth, m_rowHeight);
        p.fillRect(rect, r == current ? palette().highlight() : palette().base());
        p.setPen(r == current ? palette().color(QPalette::HighlightedText)
                              : palette().color(QPalette::Text));
        paintRecord(p, r, rect, columnX);
        p.setPen(line);
        p.drawLine(0, rect.bottom(), m_frozenWidth, rect.bottom());
    }
    p.restore();
    p.setPen(line.darker(150));
    p.drawLine(m_frozenWidth - 1, 0, m_frozenWidth - 1, all.height());
}

// Returns the column whose right border lies within 3 pixels, kDayBorder near any day-column
// border, or -1. Day borders round to multiples of m_dayWidth: at 20 pixels, a position 41 pixels
// in rounds to 40 and counts. nearest > 0 keeps the frozen edge out.
int DayGrid::borderAt(const QPoint &pos) const
{
    if (pos.y() < 0 || pos.y() >= headerHeight()) return -1;
    constexpr int kSlack = 3;
    int x = 0;
    for (int c = 0; c < m_widths.size(); ++c) {
        x += m_widths[c];
        if (m_widths[c] > 0 && std::abs(pos.x() - x) <= kSlack) return c;
    }
    if (pos.x() <= m_frozenWidth + kSlack || m_dayWidth <= 0) return -1;
    const int into = pos.x() - m_frozenWidth + horizontalScrollBar()->value();
    const int nearest = (into + m_dayWidth / 2) / m_dayWidth * m_dayWidth;
    return std::abs(into - nearest) <= kSlack && nearest > 0 ? kDayBorder : -1;
}

void DayGrid::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    // Only the left button starts a drag. The width at the press is saved so that each move is
    // measured from the start and never adds up.
    m_dragBorder = event->button() == Qt::LeftButton ? borderAt(pos) : -1;
    if (m_dragBorder >= 0) {
        m_dragStartX = pos.x();
        m_dragStartWidth = m_dragBorder == kDayBorder ? m_dayWidth : m_widths[m_dragBorder];
        return;
    }
    const int row = rowAt(pos.y());
    if (row >= 0) setCurrentRow(row);
}

void DayGrid::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (m_dragBorder < 0) {
        viewport()->setCursor(borderAt(pos) >= 0 ? Qt::SplitHCursor : Qt::ArrowCursor);
        return;
    }
    if (m_dragBorder == kDayBorder) {
        // The border of the n-th day column in view moves n times as far as one column grows.
        const int into = m_dragStartX - m_frozenWidth + horizontalScrollBar()->value();
        // For example, with a start width of 20, no scroll and a press 60 pixels in, n is 3. A
        // 30-pixel move then widens each column by 10.
        const int n = std::max(1, (into + m_dragStartWidth / 2) / m_dragStartWidth);
        const int columnsInView =
            std::max(1, n - horizontalScrollBar()->value() / m_dragStartWidth);
        setDayColumnWidth(m_dragStartWidth + (pos.x() - m_dragStartX) / columnsInView);
    } else {
        setColumnWidth(m_dragBorder, m_dragStartWidth + pos.x() - m_dragStartX);
    }
}

void DayGrid::mouseReleaseEvent(QMouseEvent *)
{
    // Ends any drag; hovering sets the cursor again.
    m_dragBorder = -1;
}

void DayGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A double-click on a border does not activate a row.
    if (borderAt(event->position().toPoint()) >= 0) return;
    const int row = rowAt(int(event->position().y()));
    if (row >= 0) emit rowActivated(row);
}

void DayGrid::keyPressEvent(QKeyEvent *event)
{
    // A page is the number of whole rows the viewport shows.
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
        // Other keys go to the base class and are left unaccepted.
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    event->accept();
}

} // namespace velmora
