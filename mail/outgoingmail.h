#pragma once

#include "core/result.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace velmora {

// One e-mail as sending builds it: the sender, one recipient, the subject, the text and the
// files to attach (full paths).
struct OutgoingMail
{
    QString fromName;
    QString fromAddress;
    QString toName;
    QString toAddress;
    QString subject;
    QString text;
    QStringList attachments;
};

// True for a bare address "local@domain" that can stand in a header and an SMTP command: no
// blanks, control characters, brackets, quotes or commas, one "@" with text on both sides.
bool isSendableAddress(const QString &address);

// Names and subjects go into one header line: line breaks and other control characters become
// blanks, so no text can add a header of its own.
QString oneHeaderLine(const QString &text);

// The message as it goes over the wire (CR LF line ends): From, To, Subject, Date and
// Message-ID, non-ASCII texts encoded by RFC 2047, the text as text/plain in UTF-8 and, with
// attachments, multipart/mixed with each file in base64 under its base name. Fails for an
// address that is not sendable or a file that cannot be read.
Result<QByteArray> buildMailMessage(const OutgoingMail &mail);

// The attachment text of the window ("a.pdf; b.doc") as trimmed paths.
QStringList splitAttachments(const QString &text);

} // namespace velmora
