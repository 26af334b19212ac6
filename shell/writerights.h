#pragma once

#include "shell/result.h"

#include <QString>

namespace velmora {

class Recordset;

// Rights are checked where data changes, whatever window asks: creating a record of a kind needs
// its New right, changing or deleting one its Edit right, and table `users` is an
// administrator's. A row that is still being created (its UserRecord holds a temporary mark)
// counts as part of its creation.
Status checkWriteRights(const Recordset &rs);
// The same for one statement of WebExecute ("delete ... from T", "update T", "insert into T").
Status checkStatementRights(const QString &sql);

} // namespace velmora
