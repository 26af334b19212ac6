/*
 * Paints the rows of a TimeSheetData over a DayGrid with two columns per day, estimate then
 * actual, and record columns chosen by regim. setData fixes today's index and a day width wide
 * enough for every figure before any painting. TimeSheetChart wraps the grid as a ListChart:
 * rebuild loads the sheet through loadTimeSheet with the regim's stored period, hands it to the
 * grid and scrolls to today, while export, printing and navigation read the grid's data back.
 * installListCharts registers a factory giving project and task lists a GanttChart and person,
 * material and account lists a TimeSheetChart.
 */
#include "schedule/timesheetview.h"

#include "schedule/ganttview.h"

#include "core/displayformat.h"
#include "core/recordset.h"

#include <QFontMetrics>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace velmora {

namespace {

// One decimal, as every day cell paints it; setData measures this same text, so the column width
// and the painted figures agree.
QString figure(double value)
{
    return QString::number(value, 'f', 1);
}

} // namespace

TimeSheetGrid::TimeSheetGrid(const QString &regim, QWidget *parent)
    : DayGrid(parent)
    , m_regim(regim)
{
    shadeWeekends = true;
    // Any regim other than Person or Material gets the currency suffix, as it gets the account
    // captions in setData and exportTable.
    monthSuffix = regim == QLatin1String("Person") ? QStringLiteral("     estimate|actual,hours")
                  : regim == QLatin1String("Material")
                      ? QStringLiteral("     estimate | actual,units")
                      : QStringLiteral("     estimate | actual,currency");
}

void TimeSheetGrid::setData(TimeSheetData data, const QDate &today)
{
    m_data = std::move(data);
    // -1 when today lies outside the range, so paintDays shades no column.
    m_today = m_data.range.contains(today) ? int(m_data.range.first.daysTo(today)) : -1;
    // Wide enough for "88.8" and for the widest figure of the sheet, in bold as totals show.
    double widest = 88.8;
    // A negative anywhere makes the width be measured with a minus sign: with -1234.5 the widest,
    // "-1234.5" is measured, not "1234.5".
    bool negative = false;
    const auto see = [&](double v) {
        widest = std::max(widest, std::abs(v));
        negative = negative || v < 0;
    };
    for (const SheetRow &row : m_data.rows) {
        for (const SheetCell &cell : row.days) {
            see(cell.estimate);
            see(cell.actual);
        }
        // Projection rows keep their current and projected values outside days, so they are seen
        // apart.
        if (row.kind == SheetRow::Kind::Projection) {
            see(row.current);
            for (double v : row.projected)
                see(v);
        }
    }
    QFont bold = font();
    bold.setBold(true);
    const int dayWidth =
        QFontMetrics(bold).horizontalAdvance(figure(negative ? -widest : widest)) + 8;
    QStringList captions;
    QVector<int> widths;
    if (m_regim == QLatin1String("Person")) {
        captions = {tr("Person Name"), tr("Task")};
        widths = {140, 180};
    } else {
        captions = m_regim == QLatin1String("Material")
                       ? QStringList{tr("Material Name"), tr("On Hand"), tr("Actions")}
                       : QStringList{tr("Account Name"), tr("Balance"), tr("Transaction")};
        widths = {150, 70, 100};
    }
    setLayout(captions, widths, m_data.range, 2, dayWidth, int(m_data.rows.size()));
    // A width the user chose grows when a figure would not fit it.
    if (dayColumnWidth() < dayWidth) setDayColumnWidth(dayWidth);
}

void TimeSheetGrid::paintRecord(QPainter &p, int row, const QRect &rect,
                                const QVector<int> &columnX) const
{
    const SheetRow &r = m_data.rows[row];
    // A record's name stands on its first row only, as merged cells show it.
    const bool first = row == 0 || m_data.rows[row - 1].key != r.key;
    // For persons the task stands on every row; for materials and accounts the on-hand or balance
    // stands only on the record's first row, as the name does, and the label follows as a third
    // column.
    QStringList texts = {first ? r.name : QString(), r.detail};
    if (m_regim != QLatin1String("Person")) {
        texts[1] = first ? r.detail : QString();
        texts.append(r.label);
    }
    // Only as many texts as the layout has columns are drawn.
    for (int c = 0; c < texts.size() && c + 1 <= columnX.size(); ++c) {
        const int x = columnX[c];
        // The last column reaches to the right edge of the record rect.
        const int w = (c + 1 < columnX.size() ? columnX[c + 1] : rect.width()) - x;
        QFont f = p.font();
        // Only the last text column of Total and Projection rows is bold: "Total:" for persons,
        // the row label for materials and accounts.
        f.setBold(r.kind != SheetRow::Kind::Plain && c == texts.size() - 1);
        p.setFont(f);
        p.drawText(QRect(x + 3, rect.top(), w - 5, rect.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   texts[c]);
    }
    // Bold is reset so the painter's font is left plain for later painting.
    QFont f = p.font();
    f.setBold(false);
    p.setFont(f);
}

void TimeSheetGrid::paintDays(QPainter &p, int firstRow, int lastRow, int firstDay,
                              int lastDay) const
{
    const int w = dayColumnWidth(), h = rowHeight();
    const QColor blue(0, 0, 255), red(255, 0, 0), black(0, 0, 0);
    QFont plain = font(), bold = font();
    bold.setBold(true);
    // Only the actual column of today is shaded: the fill starts one day width past dayX, over the
    // second of the day's two columns.
    if (m_today >= firstDay && m_today <= lastDay)
        p.fillRect(QRect(dayX(m_today) + w, rowY(firstRow), w - 1, (lastRow - firstRow + 1) * h),
                   QColor(174, 254, 151));
    // Column 0 is the estimate and column 1 the actual, one day width apart.
    auto text = [&](int day, int column, int row, double value, const QColor &colour, bool strong) {
        p.setFont(strong ? bold : plain);
        p.setPen(colour);
        p.drawText(QRect(dayX(day) + column * w + 1, rowY(row), w - 4, h),
                   Qt::AlignRight | Qt::AlignVCenter, figure(value));
    };
    for (int r = firstRow; r <= lastRow; ++r) {
        const SheetRow &row = m_data.rows[r];
        const bool total = row.kind == SheetRow::Kind::Total;
        // The current value goes bold in the actual column of the start day, red when negative;
        // projected values go in the estimate columns after it, blue or red.
        if (row.kind == SheetRow::Kind::Projection) {
            if (row.projectionStart >= firstDay && row.projectionStart <= lastDay)
                text(row.projectionStart, 1, r, row.current, row.current < 0 ? red : black, true);
            for (int d = std::max(firstDay, row.projectionStart + 1); d <= lastDay; ++d) {
                const auto it = row.projected.constFind(d);
                if (it != row.projected.cend()) text(d, 0, r, *it, *it < 0 ? red : blue, true);
            }
            continue;
        }
        // The sparse rows are walked by their stored days when that is cheaper than the view.
        auto paintDay = [&](int d, const SheetCell &cell) {
            // Zero figures are left blank; only Total rows turn red above kDayHoursLimit.
            if (cell.estimate != 0)
                text(d, 0, r, cell.estimate, total && cell.estimate > kDayHoursLimit ? red : blue,
                     total);
            if (cell.actual != 0)
                text(d, 1, r, cell.actual, total && cell.actual > kDayHoursLimit ? red : black,
                     total);
        };
        // A row with 5 stored days in a 31-day view walks its 5 entries; a row with 40 stored days
        // looks up the 31 days instead.
        if (row.days.size() < lastDay - firstDay + 1) {
            for (auto it = row.days.cbegin(); it != row.days.cend(); ++it)
                if (it.key() >= firstDay && it.key() <= lastDay) paintDay(it.key(), *it);
        } else {
            for (int d = firstDay; d <= lastDay; ++d) {
                const auto it = row.days.constFind(d);
                if (it != row.days.cend()) paintDay(d, *it);
            }
        }
    }
    p.setFont(plain);
}

TimeSheetChart::TimeSheetChart(const QString &regim, QWidget *parent)
    : ListChart(parent)
    , m_regim(regim)
    , m_grid(new TimeSheetGrid(regim, this))
{
    setObjectName(QStringLiteral("TimeSheet"));
    // Its own widths: the list's columns are not the chart's.
    m_grid->setLayoutName(QStringLiteral("List") + regim + QStringLiteral("Sheet"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid);
    connect(m_grid, &DayGrid::rowActivated, this, [this](int row) {
        // Rows outside the data are ignored, so no key is sent for them.
        if (row >= 0 && row < m_grid->data().rows.size())
            emit recordActivated(m_grid->data().rows[row].key);
    });
}

Status TimeSheetChart::rebuild(const QString &condition, QString *note)
{
    const QDate today = QDate::currentDate();
    // The period is read from the settings stored for this regim.
    auto data = loadTimeSheet(m_regim, condition, ChartPeriod::read(m_regim), today);
    // On failure the grid keeps the data it showed before.
    if (!data) return Status::failure(data.error());
    // The note is written only when the range was capped and the caller asked for it.
    if (data.value().range.capped && note) *note = cappedRangeNote(data.value().range);
    m_grid->setData(std::move(data.value()), today);
    // Called after setData, since showToday reads the new range.
    showToday();
    return {};
}

void TimeSheetChart::showToday()
{
    // Without a valid range there is no day to scroll to.
    if (!m_grid->data().range.isValid()) return;
    m_grid->showAt(m_grid->currentRow(), m_grid->dayIndexOf(QDate::currentDate()));
}

bool TimeSheetChart::showRecord(long key)
{
    const QVector<SheetRow> &rows = m_grid->data().rows;
    // The first row with the key is shown: a person's first task row or a record's inflow row;
    // with no such row the view stays as it is and false is returned.
    for (int i = 0; i < rows.size(); ++i) {
        if (rows[i].key != key) continue;
        m_grid->showAt(i, m_grid->dayIndexOf(QDate::currentDate()));
        return true;
    }
    return false;
}

ListTable TimeSheetChart::exportTable() const
{
    // The record columns as the sheet shows them, the name on every row so that a spreadsheet
    // can sort and filter; then the estimate and actual of each day.
    const TimeSheetData &d = m_grid->data();
    const bool persons = m_regim == QLatin1String("Person");
    ListTable t;
    t.captions = persons ? QStringList{tr("Person Name"), tr("Task")}
                 : m_regim == QLatin1String("Material")
                     ? QStringList{tr("Material Name"), tr("On Hand"), tr("Actions")}
                     : QStringList{tr("Account Name"), tr("Balance"), tr("Transaction")};
    const int days = d.range.days();
    // Two captions per day, the date in ISO form followed by estimate or actual.
    for (int day = 0; day < days; ++day) {
        const QString date = d.range.day(day).toString(Qt::ISODate);
        t.captions << date + QLatin1Char(' ') + tr("estimate") << date + QLatin1Char(' ') + tr("actual");
    }
    t.types = QVector<int>(t.captions.size(), AdoType::Double);
    t.types[0] = t.types[1] = AdoType::VarWChar;
    t.widths = QVector<int>(t.captions.size(), 0);
    // The figures as the sheet paints them, in the program's number form.
    const auto figureText = [](double v) { return formatNumber(v, u"0.0"); };
    // Zero cells are written empty, as the grid paints none; projection figures are written even
    // when zero.
    const auto number = [&](double v) { return v != 0 ? figureText(v) : QString(); };
    for (const SheetRow &r : d.rows) {
        QStringList row = {r.name, r.detail};
        if (!persons) row << r.label;
        for (int day = 0; day < days; ++day) {
            if (r.kind == SheetRow::Kind::Projection) {
                // Projection rows export as the grid paints them: projected values under estimate,
                // the current value under actual on the start day only.
                const auto it = r.projected.constFind(day);
                row << (it != r.projected.cend() ? figureText(*it) : QString())
                    << (day == r.projectionStart ? figureText(r.current) : QString());
            } else {
                const SheetCell cell = r.cell(day);
                row << number(cell.estimate) << number(cell.actual);
            }
        }
        t.rows << row;
    }
    return t;
}

long TimeSheetChart::currentKey() const
{
    const int row = m_grid->currentRow();
    // 0 when no row is current or the current row lies outside the data.
    return row >= 0 && row < m_grid->data().rows.size() ? m_grid->data().rows[row].key : 0;
}

void installListCharts()
{
    setListChartFactory([](const QString &regim) -> std::optional<ListChartProvider> {
        if (regim == QLatin1String("Project") || regim == QLatin1String("Task")) {
            // The Task and Project regims differ only in the first string; both build a GanttChart
            // with their own regim.
            return ListChartProvider{
                regim == QLatin1String("Task") ? QStringLiteral("chkGantt")
                                               : QStringLiteral("chkGanttP"),
                QStringLiteral("Gantt"), QStringLiteral("Gantt chart"),
                [regim](QWidget *parent) -> ListChart * { return new GanttChart(regim, parent); }};
        }
        if (regim == QLatin1String("Person") || regim == QLatin1String("Material") ||
            regim == QLatin1String("Account")) {
            return ListChartProvider{QStringLiteral("chkTimeSheet"), QStringLiteral("Time sheet"),
                                     QStringLiteral("Time sheet"),
                                     [regim](QWidget *parent) -> ListChart * {
                                         return new TimeSheetChart(regim, parent);
                                     }};
        }
        // Any other regim gets no chart.
        return std::nullopt;
    });
}

} // namespace velmora
