#pragma once

#include <QString>
#include <QVector>

#include <optional>

namespace velmora {

// The rules of material and money movements that the material, account and document editors
// share, without a window.
namespace MovementRules {

// The cost and price spin buttons: the value as a whole number, then one step (12.40 up is 13).
double spinStep(double value, int step);

// One row of a transaction grid as the default rate reads it.
struct RateRow
{
    bool dated = false;
    double estimate = 0;
    double actual = 0;
    double estimateRate = 0;
    double actualRate = 0;
};
// The rate a new transaction starts with: the latest dated row with an amount gives its rate
// (the estimate's when it has an estimate, else the actual's); 1 when none does or it is 0.
double defaultRate(const QVector<RateRow> &rows);

// A movement row is stored only while it holds an estimate or an actual.
inline bool holdsAmount(double estimate, double actual)
{
    return estimate != 0 || actual != 0;
}

// The parties of a document that its movements are booked with.
struct DocumentParties
{
    long companyFrom = 0;
    long companyTo = 0;
    long personFrom = 0;
    long personTo = 0;
    long task = 0;
};

// TypeMatOp: 1 receipt from the sender company, 2 shipment to the receiver company, 3 use in
// the document's task. Receipts are stored positive, shipments and use negative, so the grid
// shows every quantity as the amount moved and `sign` turns it into the stored one.
struct MaterialBooking
{
    long company = 0;
    long task = 0;
    int sign = 1;
};
std::optional<MaterialBooking> materialBooking(int typeMatOp, const DocumentParties &parties);

// TypeMonOp: 1 the sender company, 2 the receiver company, 3 the sender person, 4 the receiver
// person; every transaction belongs to the document's task.
struct MoneyBooking
{
    long company = 0;
    long person = 0;
    long task = 0;
};
std::optional<MoneyBooking> moneyBooking(int typeMonOp, const DocumentParties &parties);

// The items of the operation combos: the caption and the type, only for parties that are set.
struct Operation
{
    QString caption;
    int type = 0;
};
struct PartyNames
{
    QString companyFrom;
    QString companyTo;
    QString personFrom;
    QString personTo;
    QString task;
};
QVector<Operation> materialOperations(const DocumentParties &parties, const PartyNames &names);
QVector<Operation> moneyOperations(const DocumentParties &parties, const PartyNames &names);

} // namespace MovementRules

} // namespace velmora
