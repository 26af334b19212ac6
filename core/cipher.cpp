/*
 * Turns a password into a cipher text of Windows-1252 characters and back, for storage in settings
 * files. EncryptText interleaves the text, adds a number derived from the key to each character's
 * code, writes the sums as decimal digits and packs each pair of digits into one character of code
 * 100 to 199. DecryptText unpacks the pairs, reads the digits in groups of three, subtracts the
 * key number and undoes the interleaving; CanRememberPassword accepts only a text that survives
 * both ways and fits a settings value.
 */
#include "core/cipher.h"

#include "core/inifile.h"

#include <array>

namespace velmora {
namespace {

// 0x80-0x9F of Windows-1252; the five undefined codes map to the C1 control of the same number.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Folds the key into one number; the four steps run in order, each seeing k as the step before
// left it. For "AB" (65, 66): k starts at 65, the third step adds 66 since 66 ≥ 65, giving 131,
// and the fourth adds 66 again since 66 < 131, giving 197.
int keyNumber(const QString &key)
{
    if (key.isEmpty()) return 0;
    int k = cp1252Code(key.at(0));
    for (qsizetype i = 1; i < key.size(); ++i) {
        const int c = cp1252Code(key.at(i));
        const int prev = cp1252Code(key.at(i - 1));
        if (c <= prev && k >= c) k -= c;
        if (c <= prev && k >= c) k -= c;
        if (c >= prev && c >= k) k += c;
        if (c >= prev && c < k) k += c;
    }
    return k;
}

} // namespace

int cp1252Code(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return u;
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == u) return 0x80 + i;
    return -1;
}

QChar cp1252Char(int code)
{
    if (code < 0 || code > 0xFF) return QChar();
    if (code >= 0x80 && code < 0xA0) return QChar(kHigh[code - 0x80]);
    return QChar(static_cast<char16_t>(code));
}

QString InterleaveText(const QString &text)
{
    QString even, odd;
    // Characters at odd positions come first, then those at even positions: "abcde" becomes
    // "bdace".
    for (qsizetype i = 0; i < text.size(); ++i)
        ((i % 2 == 1) ? even : odd).append(text.at(i));
    return even + odd;
}

QString DeinterleaveText(const QString &text)
{
    const qsizetype h = text.size() / 2;
    QString out(text.size(), QChar());
    for (qsizetype i = 0; i < h; ++i)
        out[2 * i + 1] = text.at(i);
    for (qsizetype i = h; i < text.size(); ++i)
        out[2 * (i - h)] = text.at(i);
    return out;
}

QString JoinTokens(const QString &text)
{
    QString t = text;
    for (qsizetype blank = t.indexOf(u' '); blank >= 0; blank = t.indexOf(u' ')) {
        const QString head = t.left(blank);
        t = t.mid(blank + 1) + head;
    }
    return t;
}

QString EncryptText(const QString &plain, QString &key)
{
    if (plain.isEmpty()) return QString();
    if (key.isEmpty()) key = kDefaultCipherKey;
    const int k = keyNumber(key);
    QString digits;
    for (const QChar c : InterleaveText(plain)) {
        const int code = cp1252Code(c);
        if (code < 0) return QString(); // the code page cannot carry this character
        const int v = k + code;
        if (v > 32767) return QString();
        if (v < 100) digits.append(u'0');
        digits.append(QString::number(v));
    }
    QString cipher;
    // Each pair of digits becomes one character of code 100 to 199; an odd count leaves a last
    // single digit packed alone, so "12345" gives codes 112, 134 and 105.
    for (qsizetype i = 0; i < digits.size(); i += 2)
        cipher.append(cp1252Char(100 + digits.mid(i, 2).toInt()));
    return cipher;
}

QString EncryptText(const QString &plain, const QString &key)
{
    QString k = key;
    return EncryptText(plain, k);
}

QString DecryptText(const QString &cipher, QString &key)
{
    if (cipher.isEmpty()) return QString();
    if (key.isEmpty()) key = kDefaultCipherKey;
    const int k = keyNumber(key);
    QString digits;
    for (qsizetype i = 0; i < cipher.size(); ++i) {
        const int code = cp1252Code(cipher.at(i));
        const int n = code - 100;
        if (code < 0 || n < 0) return QString();
        const bool last = i == cipher.size() - 1;
        // Every code but the last is written back as two digits; the last is written as it stands,
        // matching the single digit an odd count packs alone.
        digits.append(last ? QString::number(n) : QStringLiteral("%1").arg(n, 2, 10, QChar(u'0')));
    }
    QString chars;
    for (qsizetype i = 0; i < digits.size(); i += 3) {
        QString group = digits.mid(i, 3);
        // A last group of two digits gets a zero in the middle: "15" reads as 105.
        if (group.size() == 2) group.insert(1, u'0');
        const QChar c = cp1252Char(group.toInt() - k);
        // cp1252Char gives a null QChar both for a true code 0 and for a number outside 0-255;
        // only the second rejects the text.
        if (c.isNull() && group.toInt() - k != 0) return QString();
        chars.append(c);
    }
    return DeinterleaveText(chars);
}

QString DecryptText(const QString &cipher, const QString &key)
{
    QString k = key;
    return DecryptText(cipher, k);
}

bool CanRememberPassword(const QString &plain, const QString &key)
{
    const QString cipher = EncryptText(plain, key);
    return !cipher.isEmpty() && cipher.size() <= kIniValueLimit &&
           DecryptText(cipher, key) == plain;
}

} // namespace velmora
