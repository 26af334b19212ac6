#pragma once

#include "core/result.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVector>

namespace velmora {

struct MailAttachment
{
    QString fileName; // as the message names it: not yet safe for a file system
    QByteArray data;
};

// One message as the import reads it, whatever it came from (MIME text, .msg file).
struct MailMessage
{
    QString subject;   // trimmed, RFC 2047 words decoded
    QString from;      // as written, decoded
    QString to;        // as written, decoded
    QString replyTo;   // the address only
    QString dateText;  // as written
    QDateTime date;    // invalid when the message has none that reads
    QString body;      // the plain-text body
    QString html;      // the HTML body, "" when none
    QString messageId; // without angle brackets, "" when the message has none
    QVector<MailAttachment> attachments;

    // The sender's and the recipient's address (CleanEmailAddress), the recipient's lower case.
    QString senderAddress() const;
    QString recipientAddress() const;
    // The message id, or for a message without one an id of at most 50 characters built from the
    // sender's address and the date; a message with neither gets a digest of `raw`.
    QString importId(const QByteArray &raw) const;
};

// Reads an RFC 822 / MIME message. Fails with the reader's reason when the bytes hold no message.
Result<MailMessage> readMimeMessage(const QByteArray &bytes);
// A message the MIME reader refused, read from its raw header lines (ParseEmlHeaders); the
// date falls back to the day, month and year of "Tue, 17 Mar 2009 10:00 ...", else today.
MailMessage readHeaderLines(const QByteArray &raw);

// Reads an Outlook .msg file (an OLE compound file) from its MAPI property streams.
Result<MailMessage> readMsgFile(const QString &path);
// The same from the file's bytes.
Result<MailMessage> readMsgData(const QByteArray &bytes);

} // namespace velmora
