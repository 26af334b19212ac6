#pragma once

#include <QString>

namespace velmora {

// Written into every Velmora database (PRAGMA application_id and user_version). A file without
// the id is not a Velmora database; a higher version was written by a newer program.
constexpr int kVelmoraApplicationId = 0x564C4D52; // "VLMR"
constexpr int kSchemaVersion = 3;

// Why a database that a newer program wrote is refused; `database` names it ("The database
// file ...").
QString newerVersionMessage(const QString &database, int version);

} // namespace velmora
