#pragma once

#include <QString>

namespace velmora {

// Passwords of table `users`: "pbkdf2-sha256$<iterations>$<salt>$<hash>" (base64 salt and hash).
constexpr int kPasswordIterations = 100000;

QString hashPassword(const QString &plain, int iterations = kPasswordIterations);
bool isPasswordHash(const QString &stored);

// Compares with case. A stored value without the hash prefix (an old database) is compared as
// plain text; `needsRehash` tells the caller to replace it by its hash.
bool verifyPassword(const QString &plain, const QString &stored, bool *needsRehash = nullptr);

} // namespace velmora
