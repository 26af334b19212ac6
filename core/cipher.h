#pragma once

#include <QString>

namespace velmora {

// The reversible cipher of passwords remembered in settings files. Character codes are those of
// Windows-1252, so the cipher text (codes 100-199) reads the same on every machine.

inline const QString kLoginCipherKey = QStringLiteral("614273");
inline const QString kDefaultCipherKey = QStringLiteral("BlueFalconX");

// "" for an empty text; an empty key stands for "BlueFalconX" (and `key` is set to it).
QString EncryptText(const QString &plain, QString &key);
QString EncryptText(const QString &plain, const QString &key);
// "" for an empty or invalid cipher text.
QString DecryptText(const QString &cipher, QString &key);
QString DecryptText(const QString &cipher, const QString &key);

QString InterleaveText(const QString &text);
QString DeinterleaveText(const QString &text);
QString JoinTokens(const QString &text);

// True when `plain` survives enciphering and a settings file: callers remember nothing else.
bool CanRememberPassword(const QString &plain, const QString &key);

// Windows-1252 code of a character, or -1 when the code page lacks it; and back (-1 → null).
int cp1252Code(QChar c);
QChar cp1252Char(int code);

} // namespace velmora
