#pragma once

#include "edit/pendingwork.h"

#include <QDate>
#include <QString>
#include <QVector>

namespace velmora {

class EditGridModel;

// The rules of the actual work entry on its grid, without the window: the columns of each mode,
// the lines as shown (material use, stored negative, shows as a positive quantity), the trailing
// empty line, default rates, and what OK hands back.
//
// Columns: 0 the stored line's key (hidden); staff modes 1 "From Date", 2 "To Date", 3 hours,
// 4 "Hourly rate"; material modes 1 "Date", 2 "Quantity", 3 "Cost", 4 the line's company (hidden).
class ActualWork
{
public:
    struct Outcome
    {
        QVector<WorkLine> lines; // the lines to keep, quantities as stored
        double quantity = 0;     // pbQuantity: the sum of the quantities shown
        double cost = 0;         // pbCost: the quantity-weighted average rate, 0 when no quantity
        double exactCost = 0;    // the same average unrounded, so that totals come out exact
    };

    ActualWork(WorkMode mode, const QDate &startDate, const QDate &endDate);

    WorkMode mode() const { return m_mode; }
    bool staff() const { return isStaffMode(m_mode); }
    static constexpr int keyColumn = 0;
    static constexpr int dateColumn = 1;
    int dateToColumn() const { return staff() ? 2 : -1; }
    int quantityColumn() const { return staff() ? 3 : 2; }
    int rateColumn() const { return staff() ? 4 : 3; }
    int companyColumn() const { return staff() ? -1 : 4; }

    // Fills the grid with the lines and one empty line for the next entry.
    void show(EditGridModel &grid, const QVector<WorkLine> &lines) const;
    // After a cell was left: when the last line has a quantity, a new empty line follows it.
    bool keepTrailingLine(EditGridModel &grid) const;
    // After a number was typed into a row: an empty rate cell gets the default rate.
    bool fillDefaultRate(EditGridModel &grid, int row, double defaultRate) const;
    // OK: the lines with a quantity (dates in order, today for a missing date) and the results.
    Outcome collect(const EditGridModel &grid) const;

private:
    void appendEmptyLine(EditGridModel &grid) const;

    WorkMode m_mode;
    QDate m_startDate;
    QDate m_endDate;
};

} // namespace velmora
