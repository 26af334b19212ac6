#pragma once

#include "core/result.h"

#include <QString>

namespace velmora {

// The program's SQL texts run unchanged on PostgreSQL as well: translateForPostgres rewrites the
// forms PostgreSQL spells differently (those translateJetSql rewrites for SQLite, plus "a IS b"
// and "a IS NOT b" between values, which PostgreSQL writes IS [NOT] DISTINCT FROM, and the
// function names PostgreSQL reserves, int( and now(), which become jetint( and jetnow(), like
// left( and right(). The other functions (ucase, day, iif, total, nz, ...) are created in the
// database by postgresFunctionsSql(). A construct PostgreSQL cannot run is refused with a
// message naming it, never run into a different result.
Result<QString> translateForPostgres(const QString &sql);

// The functions and the total() aggregate the program's texts call, with the meaning they have
// on SQLite (dates as serial day numbers since 30 December 1899). Also loads citext.
QString postgresFunctionsSql();

} // namespace velmora
