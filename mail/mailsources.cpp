/*
 * Turns each source (a folder, a mail store, a POP3 mailbox or an IMAP folder) into
 * IncomingMessage values, imports each through importIncoming, and counts the outcomes in an
 * ImportTally. Folder messages carry only a path and are read when imported, while store and
 * received messages carry their raw bytes. incomingName and the tally shape what the user is
 * shown.
 */
#include "mail/mailsources.h"

#include <QFileInfo>

namespace velmora {

Result<QVector<IncomingMessage>> folderMessages(const QString &folder)
{
    using R = Result<QVector<IncomingMessage>>;
    if (!QFileInfo(folder).isDir())
        return R::failure(QStringLiteral("The folder %1 does not exist.").arg(folder));
    QVector<IncomingMessage> out;
    for (const QString &path : ListFiles(folder)) {
        IncomingMessage in;
        // The path serves as file, origin and file name; incomingName later shows only the last
        // part.
        in.filePath = path;
        in.origin = path;
        in.fileName = path;
        out.append(in);
    }
    return out;
}

Result<QVector<IncomingMessage>> storeMessages(const QString &path, MailFolderKind kind,
                                               QStringList *problems)
{
    using R = Result<QVector<IncomingMessage>>;
    auto stored = listStoredMessages(path, kind);
    if (!stored) return R::failure(stored.error());
    QVector<IncomingMessage> out;
    for (const StoredMessage &sm : stored.value()) {
        auto bytes = readStoredMessage(sm);
        // An unreadable message is left out, its reason added to `problems` when given, and the
        // rest of the store still comes in.
        if (!bytes) {
            if (problems) problems->append(bytes.error());
            continue;
        }
        IncomingMessage in;
        in.raw = bytes.value();
        in.storeId = sm.id;
        in.origin = path + u'/' + sm.id;
        in.fileName = sm.id;
        out.append(in);
    }
    return out;
}

IncomingMessage pop3Message(const QByteArray &raw, const QString &host, const QString &user)
{
    IncomingMessage in;
    in.raw = raw;
    // A received message has no file: the note names the mailbox, "MSG file name:" its id.
    in.origin = QStringLiteral("POP3 %1 %2").arg(host, user);
    // A message the MIME reader refuses yields an empty MailMessage, whose import id is then the
    // digest of `raw`.
    in.fileName = readMimeMessage(raw).valueOr(MailMessage()).importId(raw);
    return in;
}

IncomingMessage imapMessage(const QByteArray &raw, const QString &host, const QString &user,
                            const QString &folder)
{
    // Keeps pop3Message's bytes and file name; only the origin gains the folder.
    IncomingMessage in = pop3Message(raw, host, user);
    in.origin = QStringLiteral("IMAP %1 %2 %3").arg(host, user, folder);
    return in;
}

Result<MessageOutcome> importIncoming(EmailImporter &importer, const IncomingMessage &message)
{
    // A non-empty filePath wins over `raw`: the file is read by the importer.
    if (!message.filePath.isEmpty()) return importer.importFile(message.filePath);
    return importer.importMessage(message);
}

QString incomingName(const IncomingMessage &message)
{
    return QFileInfo(message.fileName).fileName();
}

void ImportTally::record(const IncomingMessage &message, const Result<MessageOutcome> &done)
{
    const QString name = incomingName(message);
    // A failure is counted apart from the other kinds and its reason goes into `problems`.
    if (!done) {
        ++failed;
        problems << QStringLiteral("%1: %2").arg(name, done.error());
        return;
    }
    // A warning is listed, yet the message still counts by its kind.
    if (!done->warning.isEmpty()) problems << QStringLiteral("%1: %2").arg(name, done->warning);
    if (!done->pendingOrder.isEmpty()) pending << done->pendingOrder;
    switch (done->kind) {
    case MessageOutcome::Added:
        ++added;
        break;
    case MessageOutcome::Updated:
        ++updated;
        break;
    case MessageOutcome::Skipped:
        ++skipped;
        break;
    }
}

QString ImportTally::counts() const
{
    // Skipped messages are reported as "already imported". For example, 2 added, 1 updated, 0
    // skipped and 1 failed give "2 added, 1 updated, 0 already imported, 1 not imported."
    QString text = QStringLiteral("%1 added, %2 updated, %3 already imported")
                       .arg(added)
                       .arg(updated)
                       .arg(skipped);
    if (failed > 0) text += QStringLiteral(", %1 not imported").arg(failed);
    return text + u'.';
}

} // namespace velmora
