#pragma once

#include "core/result.h"

#include <QByteArray>
#include <QString>
#include <QVector>

class QIODevice;

namespace velmora {

// The mail store stands in for the mail client: a folder on disk (setting "MailStore" of section
// "PlanMain", default ~/Mail) holding Maildir folders and mbox files.

enum class MailFolderKind { Maildir, Mbox };

struct MailFolder
{
    QString name;    // the folder's own name ("Inbox", "Work")
    QString path;    // absolute path of the Maildir folder or the mbox file; "" for a plain
                     // directory that only groups folders (listed, but nothing to import from)
    QString entryId; // the path below the store's root: stays the same while the store is kept
    MailFolderKind kind = MailFolderKind::Maildir;
    int depth = 0; // 0 for a folder at the top of the store
};

// The store's root folder from the settings, with a leading "~" expanded to the home folder.
QString mailStoreRoot();

// Every mail folder below `root`, each followed by its sub-folders, sorted by name per level.
// Maildir++ sub-folders (".Name" inside a Maildir) and folders nested in plain directories count;
// hidden files and anything that is neither a Maildir nor an mbox file are left out.
QVector<MailFolder> listMailFolders(const QString &root);

// How the folder list shows a folder: a top folder by its name, a sub-folder at depth d with
// 2 + 4 x (d - 1) blanks and "-" before its name.
QString indentedFolderName(const MailFolder &folder);

// True when the file starts like an mbox file (a "From " line).
bool looksLikeMbox(const QString &path);

// One message of a store folder. Its id does not change when a mail program reads the message:
// a Maildir file's unique name without its ":2,..." flags; for an mbox message a digest of its
// bytes.
struct StoredMessage
{
    QString id;
    QString path;      // the Maildir file, or the mbox file
    qint64 offset = 0; // mbox: where the message starts
    QByteArray bytes;  // mbox: the message itself (read with the listing)
};

// The messages of a Maildir folder (new/ and cur/) or an mbox file, in name or file order.
Result<QVector<StoredMessage>> listStoredMessages(const QString &path, MailFolderKind kind);
Result<QByteArray> readStoredMessage(const StoredMessage &message);
// The messages of an mbox file read through `device` (listStoredMessages opens the file): "From "
// lines split them; an mboxrd file has its quoting taken back, an mboxo file is kept as written.
Result<QVector<StoredMessage>> splitMbox(QIODevice &device, const QString &path);

} // namespace velmora
