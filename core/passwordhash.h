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

// Runs the key derivation of a check that fails: a logon for a name that does not exist costs
// what a wrong password of a real one costs, so that timing tells no names.
void verifyNoPassword(const QString &plain);

// How many key derivations this process has run (tests of the cost of a logon).
quint64 keyDerivationCount();

} // namespace velmora
