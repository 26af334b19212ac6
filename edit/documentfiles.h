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

// The paths that name an existing file; the others are missing and stay out of e-mails.
QStringList existingFiles(const QStringList &paths);

} // namespace DocumentFiles

} // namespace velmora
