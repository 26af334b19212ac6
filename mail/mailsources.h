#pragma once

#include "core/result.h"
#include "mail/mailimport.h"
#include "mail/mailstore.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

namespace velmora {

// The messages of one import, gathered the same way for the import window and velmora-admin.

// The .msg and .eml files of a folder, by name; each is read when it is imported, since a folder
// may be large. Fails when the folder does not exist.
Result<QVector<IncomingMessage>> folderMessages(const QString &folder);

// The messages of a mail-store folder (a Maildir or an mbox file), each known by its lasting name
// so that a second import finds it again. A message that cannot be read is named in `problems`.
Result<QVector<IncomingMessage>> storeMessages(const QString &path, MailFolderKind kind,
                                               QStringList *problems);

// A message received from a POP3 mailbox.
IncomingMessage pop3Message(const QByteArray &raw, const QString &host, const QString &user);

// A message received from an IMAP folder (whole: `known` ones are not imported).
IncomingMessage imapMessage(const QByteArray &raw, const QString &host, const QString &user,
                            const QString &folder);

// Imports one message, reading its file first when it comes from a folder.
Result<MessageOutcome> importIncoming(EmailImporter &importer, const IncomingMessage &message);

// What an import did, message by message, and how it is told at its end.
struct ImportTally
{
    int added = 0, updated = 0, skipped = 0, failed = 0;
    QStringList problems; // "name: reason", for messages not imported or imported with a warning
    QStringList pending;  // orders whose product needs a name no one was asked for

    void record(const IncomingMessage &message, const Result<MessageOutcome> &done);
    // "3 added, 0 updated, 1 already imported." and ", 2 not imported" before the stop when any.
    QString counts() const;
};

// The name a message is shown by in progress and problems: its file's name, or its id.
QString incomingName(const IncomingMessage &message);

} // namespace velmora
