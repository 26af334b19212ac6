/*
 * Hashes and checks user passwords with PBKDF2-SHA256. hashPassword draws a random salt and writes
 * iterations, salt and key into one text; verifyPassword splits that text back apart and derives
 * again with the same parameters. verifyNoPassword spends the same work for a logon that has no
 * stored value. Every derivation goes through derive, which counts it in an atomic counter that
 * keyDerivationCount reads.
 */
#include "core/passwordhash.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>

#include <atomic>

namespace velmora {
namespace {

const QString kPrefix = QStringLiteral("pbkdf2-sha256$");
constexpr int kKeyLength = 32;

// Atomic, so the count stays exact if derive runs on more than one thread.
std::atomic<quint64> derivations{0};

QByteArray derive(const QString &plain, const QByteArray &salt, int iterations)
{
    ++derivations;
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, plain.toUtf8(), salt,
                                              iterations, kKeyLength);
}

bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size()) return false;
    // ORs the differences of all bytes, so the loop runs to the end wherever the first difference
    // lies.
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

} // namespace

QString hashPassword(const QString &plain, int iterations)
{
    QByteArray salt(16, Qt::Uninitialized);
    // Four 32-bit values fill the 16 bytes of the salt.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(salt.data()),
                                          salt.size() / 4);
    return kPrefix + QString::number(iterations) + u'$' + QString::fromLatin1(salt.toBase64()) +
           u'$' + QString::fromLatin1(derive(plain, salt, iterations).toBase64());
}

bool isPasswordHash(const QString &stored)
{
    return stored.startsWith(kPrefix);
}

bool verifyPassword(const QString &plain, const QString &stored, bool *needsRehash)
{
    if (needsRehash) *needsRehash = false;
    if (!isPasswordHash(stored)) {
        const bool match = stored == plain;
        if (needsRehash) *needsRehash = match;
        return match;
    }
    const QStringList parts = stored.mid(kPrefix.size()).split(u'$');
    if (parts.size() != 3) return false;
    bool ok = false;
    const int iterations = parts[0].toInt(&ok);
    // Counts outside 1 to ten million are refused before any work is spent on them.
    if (!ok || iterations < 1 || iterations > 10000000) return false;
    const QByteArray salt = QByteArray::fromBase64(parts[1].toLatin1());
    const QByteArray expected = QByteArray::fromBase64(parts[2].toLatin1());
    if (salt.isEmpty() || expected.size() != kKeyLength) return false;
    return sameBytes(derive(plain, salt, iterations), expected);
}

void verifyNoPassword(const QString &plain)
{
    static const QByteArray salt(16, '\x5a');
    (void)derive(plain, salt, kPasswordIterations);
}

quint64 keyDerivationCount()
{
    return derivations.load();
}

} // namespace velmora
