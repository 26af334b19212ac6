/*
 * Builds the detail rows to store from a movement grid. It walks grid rows from 1, reading the
 * model at r - 1, and keeps a row when a document made it or it holds an amount. Each kept row
 * gets the owner fields first, then the caller's per-row values, the date, the two signed
 * quantities and the two prices under the names in g.fields, then the party values unless a
 * document made the row, and finally the time and user stamps.
 */
#include "edit/movementrows.h"

#include "core/conversions.h"
#include "edit/editgrid.h"
#include "edit/movementrules.h"

namespace velmora {

QVector<DetailRow> movementRows(const EditGrid *grid, const MovementGrid &g,
                                const FieldValues &owner,
                                const std::function<FieldValues(int row)> &rowValues,
                                const std::function<FieldValues(int row)> &partyValues,
                                qlonglong user, const QDateTime &now)
{
    const EditGridModel *m = grid->model();
    QVector<DetailRow> rows;
    for (int r = 1; r < grid->Rows(); ++r) {
        const double estimate = m->number(r - 1, g.estimate);
        const double actual = m->number(r - 1, g.actual);
        // A documentKey of -1 means no column holds a document key, so no row counts as a
        // document's.
        const bool fromDocument =
            g.documentKey >= 0 && ToLong(grid->TextMatrix(r, g.documentKey)) > 0;
        // A document's row stays while the document has it; the others need an amount.
        if (!fromDocument && !MovementRules::holdsAmount(estimate, actual)) continue;
        const QDate day = m->date(r - 1, g.date);
        DetailRow row;
        row.key = ToLong(grid->TextMatrix(r, g.key));
        row.values = owner;
        if (rowValues) row.values += rowValues(r);
        // An invalid date is stored as a null value. Quantities are multiplied by g.sign while
        // prices are not: with sign -1, an actual of 5 at price 2 is stored as -5 at 2.
        row.values += {{QStringLiteral("DateAct"),
                        day.isValid() ? QVariant(QDateTime(day, QTime(0, 0))) : QVariant()},
                       {g.fields.value(0), estimate * g.sign},
                       {g.fields.value(1), actual * g.sign},
                       {g.fields.value(2), m->number(r - 1, g.estPrice)},
                       {g.fields.value(3), m->number(r - 1, g.actPrice)}};
        // Rows made by a document get no party values, so the party stored with them is not
        // overwritten.
        if (!fromDocument && partyValues) row.values += partyValues(r);
        row.stamps = {{QStringLiteral("TimeRecord"), now}, {QStringLiteral("UserRecord"), user}};
        rows.append(row);
    }
    return rows;
}

} // namespace velmora
