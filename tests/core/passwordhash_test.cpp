/*
 * Checks the stored password hashes: a hash reads as prefix, iteration count, salt and hash joined
 * by '$', and two hashes of one password differ. verifyPassword matches only the exact password. A
 * stored value that is not a hash is compared as plain text, and a match there sets the rehash
 * flag so the caller can replace it. Damaged hash strings, and a salt or hash with one byte
 * changed, added or removed, refuse even the right password.
 */
#include "core/passwordhash.h"

#include <QByteArray>
#include <QStringList>

#include <gtest/gtest.h>

using namespace velmora;

TEST(PasswordHash, HashesVerifyWithCaseAndAreSalted)
{
    const QString h = hashPassword("Secret", 1000);
    EXPECT_TRUE(isPasswordHash(h));
    EXPECT_TRUE(h.startsWith("pbkdf2-sha256$1000$"));
    // The salt differs on each call, so the same password and count give two different strings.
    EXPECT_NE(h, hashPassword("Secret", 1000));
    // The flag starts true so the test sees verifyPassword clear it on a match against a real
    // hash.
    bool rehash = true;
    EXPECT_TRUE(verifyPassword("Secret", h, &rehash));
    EXPECT_FALSE(rehash);
    EXPECT_FALSE(verifyPassword("secret", h));
    EXPECT_FALSE(verifyPassword("", h));
    EXPECT_TRUE(verifyPassword("", hashPassword("", 1000)));
    // Without a count, the default of 100000 iterations is written into the hash.
    EXPECT_TRUE(hashPassword("x").startsWith("pbkdf2-sha256$100000$"));
}

TEST(PasswordHash, PlainStoredValuesMatchOnceAndAskForARehash)
{
    bool rehash = false;
    EXPECT_TRUE(verifyPassword("", "", &rehash));
    EXPECT_TRUE(rehash);
    // Plain comparison is case-sensitive, and a failed match leaves the flag false.
    EXPECT_FALSE(verifyPassword("ADMIN", "admin", &rehash));
    EXPECT_FALSE(rehash);
    for (const char *damaged : {"pbkdf2-sha256$", "pbkdf2-sha256$x$y$z", "pbkdf2-sha256$10$$",
                                "pbkdf2-sha256$0$c2FsdA==$aGFzaA=="})
        EXPECT_FALSE(verifyPassword("", damaged)) << damaged;
}

// Every byte of a stored hash counts: one byte changed anywhere, in the hash or its salt, or one
// byte missing, and the right password no longer matches.
TEST(PasswordHash, AStoredHashWithOneByteChangedRefusesTheRightPassword)
{
    const QString stored = hashPassword("Secret", 1000);
    ASSERT_TRUE(verifyPassword("Secret", stored));
    const QStringList parts = stored.split(u'$'); // prefix, iterations, salt, hash
    ASSERT_EQ(parts.size(), 4);
    auto with = [&parts](int part, const QByteArray &bytes) {
        QStringList p = parts;
        p[part] = QString::fromLatin1(bytes.toBase64());
        return p.join(u'$');
    };
    // Parts 2 and 3 are the salt and the hash; `with` encodes each changed copy again and puts it
    // back in place.
    for (int part : {2, 3}) {
        const QByteArray bytes = QByteArray::fromBase64(parts[part].toLatin1());
        ASSERT_GT(bytes.size(), 2);
        EXPECT_TRUE(verifyPassword("Secret", with(part, bytes))) << "re-encoding changes nothing";
        for (const qsizetype at : {qsizetype(0), bytes.size() / 2, bytes.size() - 1}) {
            SCOPED_TRACE(testing::Message() << "part " << part << ", byte " << at);
            QByteArray flipped = bytes;
            flipped[at] = char(flipped[at] ^ 0x01);
            EXPECT_FALSE(verifyPassword("Secret", with(part, flipped)));
        }
    }
    const QByteArray hash = QByteArray::fromBase64(parts[3].toLatin1());
    // One byte trimmed from the end, or one zero byte appended to the hash, also refuses the
    // password.
    EXPECT_FALSE(verifyPassword("Secret", with(3, hash.left(hash.size() - 1))));
    EXPECT_FALSE(verifyPassword("Secret", with(3, hash + '\0')));
}
