#pragma once

#include <QString>

namespace velmora {

// Settings files with the Windows profile rules: sections and keys compared without case,
// enclosing quotes dropped on read, values cut at 199 characters, never cached.
// Files are UTF-8, written with mode 0600 and replaced atomically.

constexpr int kIniValueLimit = 199;

// The value of the key, or `def` when the file, the section or the key is absent.
// A key written with an empty value is present and reads as "".
QString ReadIni(const QString &file, const QString &section, const QString &key,
                const QString &def = QString());

// Writes or replaces one key, creating the file and the section when absent.
// False when the file could not be written; the old file is then left as it was.
bool WriteIni(const QString &file, const QString &section, const QString &key,
              const QString &value);

// The numeric readers fall back to the default when the stored text is not a number.
double ReadIniNumber(const QString &file, const QString &section, const QString &key, double def);
int ReadIniInt(const QString &file, const QString &section, const QString &key, int def);
bool ReadIniBool(const QString &file, const QString &section, const QString &key, bool def);

// "True"/"False" as the settings files spell Booleans; numbers in plain decimal text.
QString iniBool(bool value);
QString iniNumber(double value);

} // namespace velmora
