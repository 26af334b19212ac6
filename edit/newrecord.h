#pragma once

#include "core/result.h"

#include <QString>

namespace velmora {

class Recordset;

// A record that an editor saves before its OK, so that its detail tabs have a key, stays marked
// as being created (a temporary mark in UserRecord) until the OK stamps it. While it is marked,
// changing or abandoning it counts as part of its creation, and a copy of the program that
// stops in between leaves a row recognisable by its mark.
namespace NewRecord {

// Stores the added current row of `rs` with a fresh mark and the save's time, in the caller's
// transaction (or one of its own), and returns its key. `rs` is left as it was.
Result<long> insertMarked(const Recordset &rs, const QString &table);

// Whether the current row of `rs` is still being created (its stored UserRecord is a mark).
bool isMarked(const Recordset &rs);

// Deletes the row `key` of `table` when it is still marked; a row that was finished meanwhile
// stays. Joins the caller's transaction.
Status deleteMarked(const QString &table, long key);

} // namespace NewRecord

} // namespace velmora
