/*
 * Turns loaded Gantt data into a painted chart of bars and links over a DayGrid, and wraps it as a
 * list chart. GanttChart::rebuild loads the records for its regim and condition and hands them to
 * GanttGrid::setData. setData lists each link under every row it spans, then lays out the grid.
 * showToday then scrolls the view to bars near today. Painting goes through paintDays, which draws
 * only the rows in view and the links that touch them; exportTable turns the same bars into hours
 * per day.
 */
#include "schedule/ganttview.h"

#include "core/conversions.h"
#include "core/displayformat.h"
#include "core/recordset.h"

#include <QLocale>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace velmora {

void GanttGrid::setData(GanttData data)
{
    m_data = std::move(data);
    const int rows = int(m_data.records.size());
    m_linksByRow = QVector<QVector<int>>(rows);
    for (int i = 0; i < m_data.links.size(); ++i) {
        const GanttLink &l = m_data.links[i];
        // A link from row 2 to row 5 is listed under rows 2, 3, 4 and 5, so a screen that shows
        // only row 4 still draws the vertical line that passes through it.
        for (int r = std::min(l.pred, l.succ); r <= std::max(l.pred, l.succ); ++r)
            m_linksByRow[r].append(i);
    }
    // Each day column is as wide as two "W" glyphs plus 4 pixels, so it scales with the font.
    const int dayWidth = fontMetrics().horizontalAdvance(QStringLiteral("WW")) + 4;
    // The first record column has no caption and zero width; names go in column 1, which starts
    // 160 pixels wide.
    setLayout({QString(), tr("Name")}, {0, 160}, m_data.range, 1, dayWidth, rows);
}

void GanttGrid::paintRecord(QPainter &p, int row, const QRect &rect,
                            const QVector<int> &columnX) const
{
    p.drawText(QRect(columnX[1] + 3, rect.top(), rect.width() - columnX[1] - 5, rect.height()),
               Qt::AlignLeft | Qt::AlignVCenter, m_data.records[row].name);
}

void GanttGrid::paintDays(QPainter &p, int firstRow, int lastRow, int firstDay, int lastDay) const
{
    // Chart positions become pixels from the origin of day 0 and row 0: with w = 20, a bar from
    // 2.5 starts 50 pixels right of dayX(0).
    const double w = dayColumnWidth(), h = rowHeight();
    const double x0 = dayX(0), y0 = rowY(0);
    auto px = [&](double x) { return x0 + x * w; };
    auto py = [&](double y) { return y0 + y * h; };
    p.setRenderHint(QPainter::Antialiasing, false);
    for (int r = firstRow; r <= lastRow; ++r) {
        const GanttBar &bar = m_data.records[r].bar;
        // Bars outside the visible days are skipped; the last visible column ends at lastDay + 1.
        if (!bar.visible || bar.to < firstDay || bar.from > lastDay + 1) continue;
        // The bar fills the middle half of its row and is at least one pixel wide, so a
        // zero-length bar still shows.
        const QRectF box(px(bar.from), py(r + 0.25), std::max(1.0, (bar.to - bar.from) * w), h / 2);
        p.fillRect(box, QColor(0, 0, 255));
        // The percent-done band is a thinner strip centred in the row, from 0.4 to 0.6 of its
        // height.
        if (bar.done > bar.from)
            p.fillRect(QRectF(px(bar.from), py(r + 0.4), (bar.done - bar.from) * w, h * 0.2),
                       QColor(255, 0, 0));
    }
    // Each link once, among the links of the rows in view.
    QPen pen(Qt::black, 2);
    p.setPen(pen);
    QVector<int> drawn;
    for (int r = firstRow; r <= lastRow; ++r)
        for (int i : m_linksByRow[r])
            drawn.append(i);
    // A link that spans several visible rows is collected once per row, so sorting and removing
    // duplicates keeps each link from being drawn twice.
    std::sort(drawn.begin(), drawn.end());
    drawn.erase(std::unique(drawn.begin(), drawn.end()), drawn.end());
    // Arrowheads are a quarter of a row long, but never shorter than 3 pixels.
    const double head = std::max(3.0, h * 0.25);
    for (int i : drawn) {
        for (const LinkSegment &s : m_data.links[i].route) {
            if (s.horizontal) {
                const double y = py(s.at);
                p.drawLine(QPointF(px(s.from), y), QPointF(px(s.to), y));
                // Since from <= to, a Right arrow sits at the right end and a Down arrow at the
                // lower end, while an Up arrow sits at the upper end (from).
                if (s.arrow == LinkSegment::Arrow::Right) {
                    const double x = px(s.to);
                    p.drawLine(QPointF(x - head, y - head * 0.7), QPointF(x, y));
                    p.drawLine(QPointF(x - head, y + head * 0.7), QPointF(x, y));
                }
            } else {
                const double x = px(s.at);
                p.drawLine(QPointF(x, py(s.from)), QPointF(x, py(s.to)));
                if (s.arrow == LinkSegment::Arrow::Down) {
                    const double y = py(s.to);
                    p.drawLine(QPointF(x - head * 0.7, y - head), QPointF(x, y));
                    p.drawLine(QPointF(x + head * 0.7, y - head), QPointF(x, y));
                } else if (s.arrow == LinkSegment::Arrow::Up) {
                    const double y = py(s.from);
                    p.drawLine(QPointF(x - head * 0.7, y + head), QPointF(x, y));
                    p.drawLine(QPointF(x + head * 0.7, y + head), QPointF(x, y));
                }
            }
        }
    }
}

QString cappedRangeNote(const DayRange &range)
{
    return QObject::tr("The period is longer than ten years; only the days from %1 to %2 are "
                       "shown. Check the years of the period in the list options.")
        .arg(QLocale().toString(range.first, QLocale::ShortFormat),
             QLocale().toString(range.last, QLocale::ShortFormat));
}

GanttChart::GanttChart(const QString &regim, QWidget *parent)
    : ListChart(parent)
    , m_regim(regim)
    , m_grid(new GanttGrid(this))
{
    setObjectName(QStringLiteral("GanttChart"));
    // Its own widths: the list's columns are not the chart's.
    m_grid->setLayoutName(QStringLiteral("List") + regim + QStringLiteral("Gantt"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid);
    // Row activation is passed on as the record's key, and only for rows that hold a record.
    connect(m_grid, &DayGrid::rowActivated, this, [this](int row) {
        if (row >= 0 && row < m_grid->data().records.size())
            emit recordActivated(m_grid->data().records[row].key);
    });
}

Status GanttChart::rebuild(const QString &condition, QString *note)
{
    // The "Project" regim asks loadGantt for projects; any other regim passes false.
    const bool projects = m_regim == QLatin1String("Project");
    auto data = loadGantt(projects, condition, ChartPeriod::read(m_regim));
    // If loading fails, the grid keeps its previous data.
    if (!data) return Status::failure(data.error());
    if (!data.value().range.isValid()) return {}; // a node without dates leaves the chart
    if (data.value().range.capped && note) *note = cappedRangeNote(data.value().range);
    m_grid->setData(std::move(data.value()));
    // showToday needs the new data and range, so it runs only after setData.
    showToday();
    return {};
}

void GanttChart::showToday()
{
    const GanttData &d = m_grid->data();
    if (!d.range.isValid()) return;
    // Today's column can be negative or lie past the range. The loop stops at the first bar that
    // runs through today. With today = 7 and bars [8, 9) and [10, 12), no bar runs through today,
    // so the bar from 8 is chosen as the next.
    const int today = int(d.range.first.daysTo(QDate::currentDate()));
    // The first bar that runs through today at the top, else the first to begin after it, else
    // the last to end before it: the rows in view hold bars near today's column.
    int through = -1, next = -1, before = -1;
    for (int i = 0; i < d.records.size() && through < 0; ++i) {
        const GanttBar &bar = d.records[i].bar;
        if (!bar.visible) continue;
        if (bar.from < today + 1 && bar.to > today)
            through = i;
        else if (bar.from >= today + 1 && (next < 0 || bar.from < d.records[next].bar.from))
            next = i;
        else if (bar.to <= today && (before < 0 || bar.to > d.records[before].bar.to))
            before = i;
    }
    // With no visible bar at all, the view goes to row 0.
    const int row = through >= 0 ? through : next >= 0 ? next : std::max(before, 0);
    m_grid->showAt(row, m_grid->dayIndexOf(QDate::currentDate()));
}

bool GanttChart::showRecord(long key)
{
    const GanttData &d = m_grid->data();
    for (int i = 0; i < d.records.size(); ++i) {
        if (d.records[i].key != key) continue;
        const GanttBar &bar = d.records[i].bar;
        // The view goes to the bar's start day, truncated to a whole day, or to today's column
        // when the record has no bar. An unknown key returns false and leaves the view as it is.
        m_grid->showAt(i, bar.visible ? int(bar.from) : m_grid->dayIndexOf(QDate::currentDate()));
        return true;
    }
    return false;
}

ListTable GanttChart::exportTable() const
{
    // The record columns, then a column per day with the hours the bar covers that day.
    const GanttData &d = m_grid->data();
    ListTable t;
    t.captions = {tr("Name"), tr("Start"), tr("Finish"), tr("% Complete")};
    t.types = {AdoType::VarWChar, AdoType::Date, AdoType::Date, AdoType::Double};
    const int days = d.range.days();
    for (int day = 0; day < days; ++day) {
        t.captions << d.range.day(day).toString(Qt::ISODate);
        t.types << AdoType::Double;
    }
    t.widths = QVector<int>(t.captions.size(), 0);
    for (const GanttRecord &r : d.records) {
        QStringList row = {r.name, formatDateTime(dateTimeFromSerial(r.start)),
                           formatDateTime(dateTimeFromSerial(r.finish)),
                           formatPlainNumber(r.percent)};
        for (int day = 0; day < days; ++day) {
            // The hours on a day are the bar's overlap with [day, day + 1] times 24. A bar from
            // 2.25 to 3.5 gives 18 hours on day 2 and 12 on day 3. Days the bar misses come out at
            // zero or below.
            const double hours =
                r.bar.visible ? (std::min(r.bar.to, day + 1.0) - std::max(r.bar.from, 1.0 * day)) * 24
                              : 0;
            // Hours are rounded to one decimal, and a cell the bar misses is left empty.
            row << (hours > 0.001 ? formatPlainNumber(std::round(hours * 10) / 10) : QString());
        }
        t.rows << row;
    }
    return t;
}

long GanttChart::currentKey() const
{
    const int row = m_grid->currentRow();
    // The key is 0 when no row is current.
    return row >= 0 && row < m_grid->data().records.size() ? m_grid->data().records[row].key : 0;
}

} // namespace velmora
