#pragma once

#include "core/result.h"

#include <QString>

namespace velmora {

class Recordset;
class Session;

// Rights are checked where data changes, for the session given (without one, the session the
// calling thread acts for), whatever window asks: creating a record of a kind needs
// its New right, changing or deleting one its Edit right, and table `users` is an
// administrator's. A row that is still being created (its UserRecord holds a temporary mark)
// counts as part of its creation.
Status checkWriteRights(const Recordset &rs);
Status checkWriteRights(const Recordset &rs, const Session &session);
// The same for one statement of WebExecute ("delete ... from T", "update T", "insert into T").
Status checkStatementRights(const QString &sql);
Status checkStatementRights(const QString &sql, const Session &session);

} // namespace velmora
