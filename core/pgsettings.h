#pragma once

#include "core/result.h"

#include <QMap>
#include <QString>

namespace velmora {

// The direct PostgreSQL connection as the settings file keeps it (key "PgConnection" of section
// "PlanMain"): libpq's keyword=value text, with the password, when there is one, enciphered with
// the login cipher like every remembered password, never as typed.

// The text to store for `conninfo` (keyword=value or a postgresql:// address). Fails for a text
// libpq cannot read, a password the cipher cannot keep, or a result too long for a settings value.
Result<QString> encodePgConnection(const QString &conninfo);
// The connection to use from what the key holds, its password deciphered; "" for "".
Result<QString> decodePgConnection(const QString &stored);

// The keywords of a connection text and their values (empty on a text libpq cannot read).
QMap<QString, QString> parsePgConninfo(const QString &conninfo);
// A keyword=value text from keywords and values; empty values are left out, the others quoted.
QString buildPgConninfo(const QMap<QString, QString> &values);

} // namespace velmora
