/*
 * Implements the ActualWork grid rules. show() builds a five-column GridData from the stored work
 * lines, loads it into the EditGridModel, sets which columns can be edited and adds an empty entry
 * line. keepTrailingLine() and fillDefaultRate() react to edits while the window is open.
 * collect() turns the grid back into WorkLines, the summed quantity and the quantity-weighted
 * average rate. Material quantities are negated both on the way in and on the way out, so the grid
 * shows positive numbers while the stored values stay negative.
 */
#include "edit/actualwork.h"

#include "edit/editgridmodel.h"
#include "shell/griddata.h"

#include <cmath>

namespace velmora {

namespace {

// Rounds half away from zero to cents: 3.14159 becomes 314.159, which rounds to 314 and gives
// 3.14.
double roundTo2(double value)
{
    return std::round(value * 100.0) / 100.0;
}

} // namespace

ActualWork::ActualWork(WorkMode mode, const QDate &startDate, const QDate &endDate)
    : m_mode(mode)
    , m_startDate(startDate)
    , m_endDate(endDate)
{}

void ActualWork::show(EditGridModel &grid, const QVector<WorkLine> &lines) const
{
    // Starts with no rows and the five columns that both modes share; the headings below decide
    // what each column means.
    GridData data(0, 5);
    QStringList headings;
    if (staff()) {
        headings = {QStringLiteral("PKey"), QStringLiteral("From Date"), QStringLiteral("To Date"),
                    m_mode == WorkMode::Staff ? QStringLiteral("Worked time,h")
                                              : QStringLiteral("Est. time,h"),
                    QStringLiteral("Hourly rate")};
    } else {
        headings = {QStringLiteral("PKey"), QStringLiteral("Date"), QStringLiteral("Quantity"),
                    QStringLiteral("Cost"), QStringLiteral("Company")};
    }
    for (int c = 0; c < 5; ++c) {
        data.setHeading(c, headings[c]);
        // Each column's field name is the same as its heading.
        data.setFieldName(c, headings[c]);
        data.setColumnWidth(c, 1200);
    }
    data.setFieldType(keyColumn, GridData::adInteger);
    // A width of 0 keeps the key out of sight, and the company column is treated the same way
    // below.
    data.setColumnWidth(keyColumn, 0);
    data.setFieldType(dateColumn, GridData::adDate);
    if (staff()) data.setFieldType(dateToColumn(), GridData::adDate);
    data.setFieldType(quantityColumn(), GridData::adDouble);
    data.setFieldType(rateColumn(), GridData::adDouble);
    if (!staff()) {
        data.setFieldType(companyColumn(), GridData::adInteger);
        data.setColumnWidth(companyColumn(), 0);
    }

    for (const WorkLine &line : lines) {
        const int r = data.rowCount();
        data.appendRow();
        data.setCell(r, keyColumn, qlonglong(line.pkey), QString::number(line.pkey));
        if (line.dateFrom.isValid())
            data.setCell(r, dateColumn, line.dateFrom, EditGridModel::formatDate(line.dateFrom));
        if (staff() && line.dateTo.isValid())
            data.setCell(r, dateToColumn(), line.dateTo, EditGridModel::formatDate(line.dateTo));
        // Material use is stored negative: a stored -4 shows as 4.
        const double shown = staff() ? line.quantity : -line.quantity;
        data.setCell(r, quantityColumn(), shown, EditGridModel::formatNumber(shown));
        data.setCell(r, rateColumn(), line.rate, EditGridModel::formatNumber(line.rate));
        if (!staff())
            data.setCell(r, companyColumn(), qlonglong(line.company),
                         QString::number(line.company));
    }
    data.appendRow(); // never empty: loading an empty grid would invent a row of its own
    grid.setFixedColumns(0);
    grid.loadGridData(std::move(data));
    // Takes away the padding row added above, so only the real lines remain before the entry line
    // is appended.
    grid.removeDataRow(grid.rowCount() - 1);
    // Every column starts read-only; only the date, to-date, quantity and rate columns are then
    // made editable, while the key and company columns stay read-only.
    for (int c = 0; c < 5; ++c)
        grid.setKind(c, kReadOnlyColumn);
    grid.setKind(dateColumn, kDateColumn);
    if (staff()) grid.setKind(dateToColumn(), kDateColumn);
    grid.setKind(quantityColumn(), kNumberColumn);
    grid.setKind(rateColumn(), kNumberColumn);
    appendEmptyLine(grid);
}

void ActualWork::appendEmptyLine(EditGridModel &grid) const
{
    grid.appendDataRow();
    const int r = grid.rowCount() - 1;
    // An invalid start or end date leaves the new line's date cell blank.
    if (m_startDate.isValid()) grid.setCellValue(r, dateColumn, m_startDate);
    if (staff() && m_endDate.isValid()) grid.setCellValue(r, dateToColumn(), m_endDate);
}

bool ActualWork::keepTrailingLine(EditGridModel &grid) const
{
    const int last = grid.rowCount() - 1;
    // A last line with no quantity is already an empty entry line, so no row is added and false is
    // returned; an empty grid (last is -1) always gets a line.
    if (last >= 0 && grid.number(last, quantityColumn()) == 0) return false;
    appendEmptyLine(grid);
    return true;
}

bool ActualWork::fillDefaultRate(EditGridModel &grid, int row, double defaultRate) const
{
    // Only a blank rate cell is filled, so a rate the user typed, even 0, is never overwritten.
    if (row < 0 || row >= grid.rowCount() || !grid.text(row, rateColumn()).trimmed().isEmpty())
        return false;
    grid.setCellValue(row, rateColumn(), defaultRate);
    return true;
}

ActualWork::Outcome ActualWork::collect(const EditGridModel &grid) const
{
    Outcome out;
    double weighted = 0;
    const QDate today = QDate::currentDate();
    for (int r = 0; r < grid.rowCount(); ++r) {
        const double quantity = grid.number(r, quantityColumn());
        const double rate = grid.number(r, rateColumn());
        // These sums are taken before the skip, but a zero quantity adds nothing to either of
        // them.
        out.quantity += quantity;
        weighted += quantity * rate;
        if (quantity == 0) continue;
        WorkLine line;
        line.pkey = long(grid.number(r, keyColumn));
        QDate from = grid.date(r, dateColumn);
        if (!from.isValid()) from = today;
        if (staff()) {
            QDate to = grid.date(r, dateToColumn());
            if (!to.isValid()) to = today;
            // A From date later than the To date is swapped, so the stored line is always in
            // order.
            line.dateFrom = qMin(from, to);
            line.dateTo = qMax(from, to);
        } else {
            line.dateFrom = from;
            line.company = long(grid.number(r, companyColumn()));
        }
        // Undoes the negation made in show(), so material lines are stored negative again.
        line.quantity = staff() ? quantity : -quantity;
        line.rate = rate;
        out.lines.append(line);
    }
    // Lines of 2 h at 10 and 3 h at 20 give a weighted sum of 80 over a quantity of 5, so the cost
    // is 16; a total quantity of 0 gives 0 instead of a division by zero.
    out.exactCost = out.quantity != 0 ? weighted / out.quantity : 0.0;
    out.cost = roundTo2(out.exactCost);
    return out;
}

} // namespace velmora
