#pragma once

#include "core/result.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace velmora {

// The kinds of mail-client item, numbered as the folders' default item types.
enum class MailItemKind { Calendar = 1, Contact = 2, Task = 3 };

// One folder of the mail store that holds items of a kind: its files, sorted by name.
struct MailClientFolder
{
    QString path;
    QStringList files; // full paths
};

// The folders under `path` that hold files of the kind (".vcf" for contacts, ".ics" for tasks
// and calendar items), each before its sub-folders, sub-folders by name. Links to folders are
// not followed, so the walk stays inside the store. A `path` that is a file is one folder of
// that one file, whatever its name. Fails when `path` does not exist or cannot be read.
Result<QVector<MailClientFolder>> collectMailClientFolders(const QString &path, MailItemKind kind);

} // namespace velmora
