#pragma once

#include "edit/detailsync.h"

#include <QDateTime>
#include <QStringList>

#include <functional>

namespace velmora {

class EditGrid;

// A grid of movements (material receipts, uses and orders, money transactions and orders) and
// how its rows are stored.
struct MovementGrid
{
    int key = 0; // the stored row's key
    int date = 1;
    int estimate = 0;
    int actual = 0;
    int estPrice = 0;
    int actPrice = 0;
    // The stored names of the estimate, actual, estimate price (rate) and actual price.
    QStringList fields;
    int sign = 1;         // stored quantities are the shown ones times this
    int documentKey = -1; // where rows a document made hold its key (-1: none do)
};

using FieldValues = QVector<QPair<QString, QVariant>>;

// The rows of `grid` to store: those with an estimate or actual amount, and those a document
// made, which keep their party. Each holds `owner`, its `rowValues`, its date, amounts and prices
// and, unless a document made it, its `partyValues`; new and changed rows are stamped with `user`
// and `now`.
QVector<DetailRow> movementRows(const EditGrid *grid, const MovementGrid &g,
                                const FieldValues &owner,
                                const std::function<FieldValues(int row)> &rowValues,
                                const std::function<FieldValues(int row)> &partyValues,
                                qlonglong user, const QDateTime &now);

} // namespace velmora
