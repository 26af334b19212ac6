#pragma once

#include <QString>
#include <QStringList>

namespace velmora {

// The files attached to a document, without a window: which ones may be opened without asking
// and which go with an e-mail.
namespace DocumentFiles {

// Whether opening the file could run a program: it is executable, or its suffix names a
// program or a script. The user is asked first.
bool mayRunCode(const QString &path);

// The name a file travels under (an e-mail attachment): its base name with no folder part,
// control characters or leading dots, "attachment" when nothing is left.
QString safeBaseName(const QString &path);

// The file's own name as a question shows it: no folder part and no control characters, but its
// leading dot and its blanks kept, since those are part of the name.
QString displayName(const QString &path);

// A path as stored: blank only when it holds nothing but blanks, otherwise exactly as written,
// blanks at its ends included (a file name may end in one).
QString storedPath(const QString &text);

// The paths that name an existing file; the others are missing and stay out of e-mails.
QStringList existingFiles(const QStringList &paths);

} // namespace DocumentFiles

} // namespace velmora
