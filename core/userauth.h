#pragma once

#include "core/result.h"

#include <QString>

namespace velmora {

// Checks the pair against table `users` (name without case, password with case through its
// hash) and on success fills the session's current user; on failure nothing is set.
// Returns false for a wrong pair; a database failure comes back as an error.
Result<bool> Logon(const QString &userName, const QString &password);

// Ends the user's work: LoggedOn cleared, CurrentUserKey 0.
void Logout();

// Reads the user's status and rights into the session; an administrator gets every right.
// A user key without a row leaves the flags as they are.
Status LoadUserRights(long userKey);
// The same; false when the user has no row (any more).
Result<bool> ReloadUserRights(long userKey);

} // namespace velmora
