#pragma once

#include <QString>

struct sqlite3;

namespace velmora {

// The program writes its SQL in the dialect of the record-set engine it was designed on. These
// two functions let SQLite run those texts unchanged: the few forms SQLite lacks are rewritten
// ("select top N" -> "... limit N", "delete PKey from T" -> "delete from T", left( and right(
// -> jetleft( and jetright(, which SQLite reserves for joins), and the functions
// the texts call (ucase, lcase, day, month, year, hour, minute, second, weekday, nz, val, str,
// int, fix, len, left, right, mid, instr with a start, clng, cdbl, cstr, now) are registered.
// Dates are serial day numbers, so the date functions take numbers.

// The text SQLite should run for one program SQL text. Literals, quoted names and comments are
// left exactly as they are.
QString translateJetSql(const QString &sql);

// Registers the functions on a connection; false when SQLite refused one.
bool registerJetFunctions(sqlite3 *db);

} // namespace velmora
