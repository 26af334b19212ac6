#pragma once

#include <QString>

namespace velmora {

// The folder that holds the settings files and the database: VELMORA_HOME when set; the
// executable's folder when it holds "plandb.ddb" and is writable (portable install); else the
// XDG data folder, seeded with the delivered files on first use.
QString programFolder();

// Every "program folder + name" of the program goes through here; a leading "\" or "/" is dropped.
QString programFile(const QString &name);

// The installed read-only files: delivered databases and help pages.
// VELMORA_SHARE when set, else "../share/velmora" beside the executable.
QString shareFolder();

// The main settings file, program folder + "Planora.ini".
QString settingsFile();

// Copies the delivered files that the program folder lacks; never overwrites.
void seedProgramFolder(const QString &folder, const QString &share);

// For tests and tools: forget the folder chosen so far (environment changes take effect).
void resetProgramFolder();

} // namespace velmora
