/*
 * Supplies helpers on top of EditorSession's database for mail tests. It writes raw message bytes
 * into the test home, builds small RFC 822 messages with one fixed Date header, and hands bytes to
 * an EmailImporter as an IncomingMessage.
 */
#pragma once

// A database with the program's schema that the session works on, and helpers to write messages.

#include "core/conversions.h"
#include "mail/mailimport.h"
#include "tests/edit/editorsession.h"

#include <QDir>
#include <QFile>

namespace velmora::test {

class MailDatabase : public EditorSession
{
protected:
    QVariant value(const QString &sql) { return scalar(sql); }
    // The first value of any query goes through ToLong, so tests also use count to read a single
    // key or number, not only row counts.
    long count(const QString &sql) { return ToLong(scalar(sql)); }

    QString writeMessage(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_home.file(name);
        QFile f(path);
        // A failed open marks the test as failed, but the path is still returned so the caller
        // goes on.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    static QByteArray message(const QByteArray &from, const QByteArray &to,
                              const QByteArray &subject, const QByteArray &body,
                              const QByteArray &id = QByteArray())
    {
        QByteArray m = "From: " + from + "\r\nTo: " + to + "\r\nSubject: " + subject +
                       "\r\nDate: Tue, 17 Mar 2009 10:00:00 +0000\r\n";
        // The Message-ID header is written only when an id is given; without it the message has
        // none, which is what the id-building tests need.
        if (!id.isEmpty()) m += "Message-ID: <" + id + ">\r\n";
        return m + "\r\n" + body + "\r\n";
    }

    Result<MessageOutcome> importBytes(EmailImporter &importer, const QByteArray &raw,
                                       const QString &origin = QStringLiteral("pop3"))
    {
        IncomingMessage in;
        in.raw = raw;
        in.origin = origin;
        // The origin string fills both the origin and the fileName of the incoming message.
        in.fileName = origin;
        return importer.importMessage(in);
    }
};

} // namespace velmora::test
