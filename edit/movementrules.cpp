/*
 * Holds grid and document rules that touch no database or widgets: the spin step, the default
 * currency rate of a grid, and which party and sign a document's material or money operation code
 * books to, with the operation lists whose codes those bookings take.
 */
#include "edit/movementrules.h"

#include <cmath>

namespace velmora::MovementRules {

// Drops the fraction before stepping: 3.7 with step 1 gives 4, and -2.5 with step 1 gives -1.
double spinStep(double value, int step)
{
    return std::trunc(value) + step;
}

// Scans from the last row back and uses the first dated row that holdsAmount accepts: its estimate
// rate if its estimate is not 0, else its actual rate. A rate of 0, or no such row, gives 1.0.
double defaultRate(const QVector<RateRow> &rows)
{
    for (auto it = rows.crbegin(); it != rows.crend(); ++it) {
        if (!it->dated || !holdsAmount(it->estimate, it->actual)) continue;
        const double rate = it->estimate != 0 ? it->estimateRate : it->actualRate;
        return rate != 0 ? rate : 1.0;
    }
    return 1.0;
}

// Codes match materialOperations: 1 books to the sending company with 1, 2 to the receiving
// company with -1, 3 to the task with -1; any other code gives no booking.
std::optional<MaterialBooking> materialBooking(int typeMatOp, const DocumentParties &p)
{
    switch (typeMatOp) {
    case 1:
        return MaterialBooking{p.companyFrom, 0, 1};
    case 2:
        return MaterialBooking{p.companyTo, 0, -1};
    case 3:
        return MaterialBooking{0, p.task, -1};
    default:
        return std::nullopt;
    }
}

// Codes match moneyOperations: 1 to 4 book to the sending company, receiving company, sending
// person and receiving person, each with the document's task.
std::optional<MoneyBooking> moneyBooking(int typeMonOp, const DocumentParties &p)
{
    switch (typeMonOp) {
    case 1:
        return MoneyBooking{p.companyFrom, 0, p.task};
    case 2:
        return MoneyBooking{p.companyTo, 0, p.task};
    case 3:
        return MoneyBooking{0, p.personFrom, p.task};
    case 4:
        return MoneyBooking{0, p.personTo, p.task};
    default:
        return std::nullopt;
    }
}

// A material side offers one entry for its company and person together, so code 1 or 2 appears
// when either is set and shows both names joined by a space.
QVector<Operation> materialOperations(const DocumentParties &p, const PartyNames &n)
{
    QVector<Operation> ops;
    if (p.companyFrom > 0 || p.personFrom > 0)
        ops.append({QStringLiteral("From ") + n.companyFrom + u' ' + n.personFrom, 1});
    if (p.companyTo > 0 || p.personTo > 0)
        ops.append({QStringLiteral("To ") + n.companyTo + u' ' + n.personTo, 2});
    if (p.task > 0) ops.append({QStringLiteral("Use in ") + n.task, 3});
    return ops;
}

QVector<Operation> moneyOperations(const DocumentParties &p, const PartyNames &n)
{
    QVector<Operation> ops;
    if (p.companyFrom > 0) ops.append({QStringLiteral("From ") + n.companyFrom, 1});
    if (p.companyTo > 0) ops.append({QStringLiteral("To ") + n.companyTo, 2});
    if (p.personFrom > 0) ops.append({QStringLiteral("From ") + n.personFrom, 3});
    if (p.personTo > 0) ops.append({QStringLiteral("To ") + n.personTo, 4});
    return ops;
}

} // namespace velmora::MovementRules
