#pragma once

#include "core/result.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace velmora {

// The files the program writes in its folder (settings, layouts, column sets, hint lists) are
// replaced whole: the new content goes to a private temporary file beside the old one and is
// flushed to the disk, and only a complete copy takes the old one's place. A full disk or any
// other failed write leaves the old file exactly as it was. Files are written with mode 0600.
Status replaceFile(const QString &path, const QByteArray &content);

struct FileContent
{
    bool exists = false;
    QByteArray bytes;
};

// Reads, changes and replaces one file while holding the lock file "<path>.lock" (mode 0600),
// so that copies of the program writing the same file at once never lose each other's changes.
// The lock goes with its holder, however that ends: a killed writer never keeps the next one out.
// `change` gets the current content and returns the new one, or a failure that leaves the file
// alone. A file that exists but cannot be read, or a lock that cannot be made, is a failure.
using FileChange = std::function<Result<QByteArray>(const FileContent &current)>;
Status updateFile(const QString &path, const FileChange &change);

// The text of a file the program wrote: UTF-8, and each line that is not valid UTF-8 read as
// Windows-1252 (the files' original code page), so that older files keep their text.
QString decodeProgramText(const QByteArray &bytes);

// Tests: after `bytes` more bytes, every write of replaceFile fails as on a full disk; -1 ends it.
void setWriteLimitForTesting(qint64 bytes);

// Tests: called with the name of each step of replaceFile ("half-written" when half of the new
// content is in the temporary file, "synced" before the rename, "renamed" after it), so that a
// crash test can stop the process there; null ends it.
void setReplaceStepHookForTesting(void (*hook)(const char *step));

} // namespace velmora
