#include "core/passwordhash.h"

#include <gtest/gtest.h>

using namespace velmora;

TEST(PasswordHash, HashesVerifyWithCaseAndAreSalted)
{
    const QString h = hashPassword("Secret", 1000);
    EXPECT_TRUE(isPasswordHash(h));
    EXPECT_TRUE(h.startsWith("pbkdf2-sha256$1000$"));
    EXPECT_NE(h, hashPassword("Secret", 1000));
    bool rehash = true;
    EXPECT_TRUE(verifyPassword("Secret", h, &rehash));
    EXPECT_FALSE(rehash);
    EXPECT_FALSE(verifyPassword("secret", h));
    EXPECT_FALSE(verifyPassword("", h));
    EXPECT_TRUE(verifyPassword("", hashPassword("", 1000)));
    EXPECT_TRUE(hashPassword("x").startsWith("pbkdf2-sha256$100000$"));
}

TEST(PasswordHash, PlainStoredValuesMatchOnceAndAskForARehash)
{
    bool rehash = false;
    EXPECT_TRUE(verifyPassword("", "", &rehash));
    EXPECT_TRUE(rehash);
    EXPECT_FALSE(verifyPassword("ADMIN", "admin", &rehash));
    EXPECT_FALSE(rehash);
    for (const char *damaged : {"pbkdf2-sha256$", "pbkdf2-sha256$x$y$z", "pbkdf2-sha256$10$$",
                                "pbkdf2-sha256$0$c2FsdA==$aGFzaA=="})
        EXPECT_FALSE(verifyPassword("", damaged)) << damaged;
}
