/*
 * Exercises the text cipher: empty input both ways, the interleave and token-joining helpers, the
 * default key written back when the key is empty, the range of character codes in cipher text, and
 * round trips under several keys. It also covers CanRememberPassword, which turns away passwords
 * the cipher cannot carry.
 */
#include "core/cipher.h"

#include <gtest/gtest.h>

using namespace velmora;

TEST(Cipher, EmptyTextsBothWays)
{
    EXPECT_EQ(EncryptText("", "614273"), "");
    EXPECT_EQ(EncryptText("", ""), "");
    EXPECT_EQ(DecryptText("", "614273"), "");
}

TEST(Cipher, InterleaveHelpers)
{
    // Characters at odd positions come first, then those at even positions: b and d, then a, c and
    // e.
    EXPECT_EQ(InterleaveText("abcde"), "bdace");
    EXPECT_EQ(DeinterleaveText("bdace"), "abcde");
    EXPECT_EQ(DeinterleaveText(InterleaveText("abcdef")), "abcdef");
    // JoinTokens drops every blank, wherever it falls.
    EXPECT_EQ(JoinTokens("12 345 6 "), "123456");
    EXPECT_EQ(JoinTokens(" ab"), "ab");
    EXPECT_EQ(JoinTokens("abc"), "abc");
}

TEST(Cipher, EmptyKeyIsBlueFalconX)
{
    QString key;
    const QString a = EncryptText("secret", key);
    // The key is passed by reference, and an empty one is replaced with kDefaultCipherKey before
    // use.
    EXPECT_EQ(key, kDefaultCipherKey);
    EXPECT_EQ(a, EncryptText("secret", "BlueFalconX"));
    QString key2;
    EXPECT_EQ(DecryptText(a, key2), "secret");
    EXPECT_EQ(key2, kDefaultCipherKey);
}

TEST(Cipher, CipherTextUsesCodes100To199)
{
    const QString c = EncryptText("Pa55 word!", kLoginCipherKey);
    ASSERT_FALSE(c.isEmpty());
    for (QChar ch : c) {
        EXPECT_GE(cp1252Code(ch), 100);
        EXPECT_LE(cp1252Code(ch), 199);
    }
}

TEST(Cipher, FinalTwoDigitPieceStartingWithZero)
{
    // With the login key "XA" enciphers to a digit string ending in "05".
    const QString c = EncryptText("XA", kLoginCipherKey);
    ASSERT_FALSE(c.isEmpty());
    // Each cipher character carries a two-digit piece within codes 100 to 199, so a final piece of
    // 05 shows up as code 105.
    EXPECT_EQ(cp1252Code(c.back()), 105);
    EXPECT_EQ(DecryptText(c, kLoginCipherKey), "XA");
}

TEST(Cipher, InvalidCipherTextGivesEmpty)
{
    EXPECT_EQ(DecryptText("A", kLoginCipherKey), "");
    // A valid first character does not rescue the text: the following "A" lies outside 100 to 199,
    // so the whole result is empty.
    EXPECT_EQ(DecryptText(QString(cp1252Char(150)) + "A", kLoginCipherKey), "");
}

TEST(Cipher, PrintablePasswordsRoundTrip)
{
    const char *passwords[] = {
        "a",      "Z",           "~",       " ",          "ab",
        "admin",  "p@ss w0rd",   "O'Brien", "1234567890", "!\"#$%&'()*+,-./:;<=>?[\\]^_`{|}~",
        "x y z ", "MixedCase123"};
    for (const QString &key : {kLoginCipherKey, kDefaultCipherKey, QString("k")}) {
        for (const char *p : passwords) {
            SCOPED_TRACE(std::string(p) + " / " + key.toStdString());
            const QString plain = QString::fromLatin1(p);
            EXPECT_EQ(DecryptText(EncryptText(plain, key), key), plain);
            EXPECT_TRUE(CanRememberPassword(plain, key));
        }
    }
    // € lies outside Latin-1 but still round trips under the login key.
    const QString accented = QString::fromUtf8("café€");
    EXPECT_EQ(DecryptText(EncryptText(accented, kLoginCipherKey), kLoginCipherKey), accented);
}

TEST(Cipher, PasswordsTheCipherCannotCarryAreNotRemembered)
{
    EXPECT_FALSE(CanRememberPassword(QString::fromUtf8("пароль"), kLoginCipherKey));
    // The password is refused on length alone, even though every character is an ordinary letter.
    EXPECT_FALSE(CanRememberPassword(QString(200, QChar('x')), kLoginCipherKey));
    EXPECT_FALSE(CanRememberPassword("", kLoginCipherKey));
}
