#pragma once

#include "core/result.h"

#include <QString>
#include <QVector>

namespace velmora {

// Settings files with the Windows profile rules: sections and keys compared without case,
// enclosing quotes dropped on read, values cut at 199 characters, never cached.
// Files are UTF-8 (lines that are not are read as Windows-1252), written with mode 0600 and
// replaced atomically.

constexpr int kIniValueLimit = 199;

// The value of the key, or `def` when the file, the section or the key is absent.
// A key written with an empty value is present and reads as "".
QString ReadIni(const QString &file, const QString &section, const QString &key,
                const QString &def = QString());

// Writes or replaces one key, creating the file and the section when absent.
// False when the file could not be written; the old file is then left as it was.
bool WriteIni(const QString &file, const QString &section, const QString &key,
              const QString &value);

struct IniKey
{
    QString key;
    QString value;
};
// Writes several keys of one section in one replace of the file: all of them land or none, and
// a failure comes back once with the reason. Copies of the program writing the same file at
// once take turns (see updateFile), so no write loses another's keys.
Status writeIniKeys(const QString &file, const QString &section, const QVector<IniKey> &keys);

// The numeric readers fall back to the default when the stored text is not a number.
double ReadIniNumber(const QString &file, const QString &section, const QString &key, double def);
int ReadIniInt(const QString &file, const QString &section, const QString &key, int def);
bool ReadIniBool(const QString &file, const QString &section, const QString &key, bool def);

// "True"/"False" as the settings files spell Booleans; numbers in plain decimal text.
QString iniBool(bool value);
QString iniNumber(double value);

} // namespace velmora
