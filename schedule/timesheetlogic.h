#pragma once

#include "schedule/ganttgeometry.h"

#include <QHash>
#include <QString>
#include <QVector>

#include <optional>

namespace velmora {

// Estimate and actual of one day.
struct SheetCell
{
    double estimate = 0;
    double actual = 0;
};

// One row of a time sheet: the record's texts and its values by day index (only days that hold
// a value are stored, so a thousand rows over two years stay small).
struct SheetRow
{
    enum class Kind { Plain, Total, Projection };
    long key = 0;
    QString name;   // person, material or account
    QString detail; // task, on hand or balance
    QString label;  // the row label of materials and accounts
    Kind kind = Kind::Plain;
    QHash<int, SheetCell> days;
    // Projection rows: the current value stands in the actual column of `projectionStart`, the
    // projected values in the estimate columns of the following days.
    int projectionStart = -1;
    double current = 0;
    QHash<int, double> projected;

    SheetCell cell(int day) const { return days.value(day); }
};

// Days from d1 to d2 inclusive that are neither Saturday nor Sunday.
int countWorkdays(const QDate &d1, const QDate &d2);

// A job's hours by day index inside `range`: on its working days when it has any, else on every
// one of its days, the hours shared equally; dates are floored to whole days, and a job with a
// start time that ends at 00:00 ends the day before (dates without times are whole days).
QVector<QPair<int, double>> spreadHours(double from, double to, double hours,
                                        const DayRange &range);

// One person's job line of the action query.
struct PersonJobLine
{
    long person = 0;
    long task = 0;
    double from = 0;
    double to = 0;
    double estimate = 0;
    double actual = 0;
};

// One person and task of the record query, in its order.
struct PersonTaskLine
{
    long person = 0;
    QString personName;
    QString taskName;
    long task = 0;
};

// The person sheet: a row per person and task in the query's order and, after each person's
// rows, a "Total:" row with the day sums (a person's rows are gathered even when the query
// delivers them apart). Jobs of a person and task without a row are left out.
QVector<SheetRow> buildPersonSheet(const QVector<PersonTaskLine> &tasks,
                                   const QVector<PersonJobLine> &jobs, const DayRange &range);

// A day total above this many hours is shown red.
constexpr double kDayHoursLimit = 8.0;

// One material movement or money transaction.
struct StockAction
{
    long key = 0;  // material or account
    long task = 0; // materials: 0 = receipt, else use in a task
    double date = 0;
    double estimate = 0;
    double actual = 0;
};

struct StockRecord
{
    long key = 0;
    QString name;
    double current = 0; // on hand or balance
};

enum class StockKind { Material, Account };

// The material or account sheet: per record an inflow row ("Receiving"/"Credit"), an outflow row
// ("Using in tasks"/"Debit", outflows shown positive) and the projection row ("Est.On hand"/
// "Est.Balance") that starts from the current value today (or the first day when the period lies
// ahead) and adds each day's estimated net flow from that day on, so the next day's figure holds
// what is planned for today; no projection when the period is past.
QVector<SheetRow> buildStockSheet(StockKind kind, const QVector<StockRecord> &records,
                                  const QVector<StockAction> &actions, const DayRange &range,
                                  const QDate &today);

} // namespace velmora
