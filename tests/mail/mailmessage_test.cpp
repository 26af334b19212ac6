/*
 * Tests the message readers. readMimeMessage parses raw MIME into a MailMessage with decoded
 * headers, plain and HTML bodies and attachments. readMsgFile and readMsgData read Outlook .msg
 * files built by the test writer and refuse anything else. Further tests cover importId, which
 * builds an id for messages without a Message-ID, and safeBaseName, which cuts long attachment
 * names.
 */
#include "mail/mailmessage.h"
#include "mail/mailtext.h"

#include "msgwriter.h"
#include "tests/support/testsupport.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace velmora;

namespace {

// The headers use encoded words in UTF-8 and in Latin-1, and the subject has a double blank and a
// trailing blank. One attachment is base64 and the other has a name with directory steps.
const QByteArray kHtmlWithTwoAttachments =
    "From: =?UTF-8?Q?=22J=C3=BCrgen_Q_M=C3=BCller=22?= <jm@example.com>\r\n"
    "To: \"Office\" <Office@Firm.example>\r\n"
    "Reply-To: sales@example.com\r\n"
    "Subject: =?ISO-8859-1?Q?Gr=FC=DFe?= and  more \r\n"
    "Date: Tue, 17 Mar 2009 10:00:00 +0000\r\n"
    "Message-ID: <m1@example.com>\r\n"
    "MIME-Version: 1.0\r\n"
    "Content-Type: multipart/mixed; boundary=\"b1\"\r\n"
    "\r\n"
    "--b1\r\n"
    "Content-Type: multipart/alternative; boundary=\"b2\"\r\n"
    "\r\n"
    "--b2\r\n"
    "Content-Type: text/plain; charset=utf-8\r\n"
    "\r\n"
    "Plain body\r\n"
    "--b2\r\n"
    "Content-Type: text/html; charset=utf-8\r\n"
    "\r\n"
    "<p>Html body</p>\r\n"
    "--b2--\r\n"
    "--b1\r\n"
    "Content-Type: application/pdf; name=\"offer.pdf\"\r\n"
    "Content-Disposition: attachment; filename=\"offer.pdf\"\r\n"
    "Content-Transfer-Encoding: base64\r\n"
    "\r\n"
    "JVBERi0xLjQK\r\n"
    "--b1\r\n"
    "Content-Type: text/plain; name=\"../../evil\"\r\n"
    "Content-Disposition: attachment; filename=\"../../evil\"\r\n"
    "\r\n"
    "#!/bin/sh\r\n"
    "--b1--\r\n";

} // namespace

TEST(MailMessage, ReadsHeadersBodiesAndAttachments)
{
    auto read = readMimeMessage(kHtmlWithTwoAttachments);
    ASSERT_TRUE(read.ok()) << read.error().toStdString();
    const MailMessage &m = *read;
    // The encoded words are decoded and the trailing blank is trimmed, but the inner double blank
    // is kept.
    EXPECT_EQ(m.subject, QString::fromUtf8("Grüße and  more"));
    EXPECT_EQ(m.from, QString::fromUtf8("\"Jürgen Q Müller\" <jm@example.com>"));
    EXPECT_EQ(m.senderAddress(), "jm@example.com");
    // recipientAddress is lower-cased, unlike the To header it comes from.
    EXPECT_EQ(m.recipientAddress(), "office@firm.example");
    EXPECT_EQ(m.replyTo, "sales@example.com");
    // The angle brackets are removed from the Message-ID.
    EXPECT_EQ(m.messageId, "m1@example.com");
    EXPECT_EQ(m.date.toUTC(), QDateTime(QDate(2009, 3, 17), QTime(10, 0), Qt::UTC));
    EXPECT_EQ(m.body.trimmed(), "Plain body");
    EXPECT_EQ(m.html.trimmed(), "<p>Html body</p>");
    ASSERT_EQ(m.attachments.size(), 2);
    EXPECT_EQ(m.attachments[0].fileName, "offer.pdf");
    // The base64 content is decoded into the attachment data.
    EXPECT_EQ(m.attachments[0].data, "%PDF-1.4\n");
    EXPECT_EQ(m.attachments[1].fileName, "../../evil"); // made safe where it is saved
}

TEST(MailMessage, AMessageWithoutIdGetsOneOfAtMostFiftyCharacters)
{
    const QByteArray raw = "From: someone.with.a.very.long.name.indeed@subdomain.example.com\r\n"
                           "Date: Tue, 17 Mar 2009 10:00:00 +0000\r\nSubject: x\r\n\r\nbody\r\n";
    auto m = readMimeMessage(raw);
    ASSERT_TRUE(m.ok());
    // Without a Message-ID header, importId has to build the id from the raw bytes.
    EXPECT_TRUE(m->messageId.isEmpty());
    const QString id = m->importId(raw);
    EXPECT_FALSE(id.isEmpty());
    // The id has at most 50 characters and starts with the sender address, which is too long here
    // and must be cut to fit.
    EXPECT_LE(id.size(), 50);
    EXPECT_TRUE(id.startsWith("someone.with"));
    // The same message gives the same id, another date another one.
    EXPECT_EQ(readMimeMessage(raw)->importId(raw), id);
    QByteArray other = raw;
    other.replace("10:00:00", "11:00:00");
    auto m2 = readMimeMessage(other);
    // Only the time differs, and that changes the last six characters, so the end of the id
    // depends on the date.
    EXPECT_NE(m2->importId(other).right(6), id.right(6));
}

TEST(MailMessage, ReadsAnOutlookMsgFile)
{
    test::TempHome home;
    test::MsgFixture f;
    f.subject = QString::fromUtf8("Angebot für Sie");
    f.senderName = "John Q Public";
    f.senderAddress = "j@x.com";
    f.displayTo = "Office";
    f.body = "Hello from Outlook";
    f.html = "<html><body>Hello</body></html>";
    f.messageId = "<msg1@x.com>";
    f.submitted = QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9), Qt::UTC);
    // One attachment holds binary bytes and the other has a name with directory steps; both are
    // read back as given.
    f.attachments = {{"price list.xlsx", "PK\x03\x04"}, {"../../evil", "boom"}};
    const QString path = home.file("mail.msg");
    ASSERT_TRUE(test::writeMsgFile(path, f));

    auto read = readMsgFile(path);
    ASSERT_TRUE(read.ok()) << read.error().toStdString();
    EXPECT_EQ(read->subject, f.subject);
    // The sender's name and address are joined into the same quoted From form a MIME message has.
    EXPECT_EQ(read->from, "\"John Q Public\" <j@x.com>");
    EXPECT_EQ(read->to, "Office");
    EXPECT_EQ(read->body, f.body);
    EXPECT_EQ(read->html, QString::fromUtf8(f.html));
    EXPECT_EQ(read->messageId, "msg1@x.com");
    EXPECT_EQ(read->date.toUTC(), f.submitted);
    ASSERT_EQ(read->attachments.size(), 2);
    EXPECT_EQ(read->attachments[0].fileName, "price list.xlsx");
    EXPECT_EQ(read->attachments[0].data, QByteArray("PK\x03\x04"));

    // A missing file and a file of plain mail text are both refused, since the reader accepts only
    // an OLE compound file.
    EXPECT_FALSE(readMsgFile(home.file("missing.msg")).ok());
    QFile notOle(home.file("plain.msg"));
    ASSERT_TRUE(notOle.open(QIODevice::WriteOnly));
    notOle.write("From: a@b\r\n\r\nbody");
    notOle.close();
    EXPECT_FALSE(readMsgFile(home.file("plain.msg")).ok());

    // The same file's bytes read from memory give the same message.
    QFile bytes(path);
    ASSERT_TRUE(bytes.open(QIODevice::ReadOnly));
    // readMsgData takes the same bytes from memory and must give the same subject, date and
    // attachment data.
    const auto fromMemory = readMsgData(bytes.readAll());
    ASSERT_TRUE(fromMemory.ok()) << fromMemory.error().toStdString();
    EXPECT_EQ(fromMemory->subject, read->subject);
    EXPECT_EQ(fromMemory->date, read->date);
    ASSERT_EQ(fromMemory->attachments.size(), 2);
    EXPECT_EQ(fromMemory->attachments[1].data, QByteArray("boom"));
    EXPECT_FALSE(readMsgData("From: a@b\r\n\r\nbody").ok());
}

TEST(MailMessage, AnAttachmentNameCutToLengthKeepsWholeCharacters)
{
    // Found by the mime fuzz target's check: an attached message's subject of emoji, cut to 120
    // characters for its file name, was cut inside a character.
    QFile f(QStringLiteral(VELMORA_FUZZ_FINDINGS "/mime/long-attached-subject.eml"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const auto m = readMimeMessage(f.readAll());
    ASSERT_TRUE(m.ok()) << m.error().toStdString();
    ASSERT_EQ(m->attachments.size(), 1);
    // attachment is the fallback name. The result must be at most 120 characters and keep the .eml
    // extension, and a UTF-8 round trip checks that no character was split.
    const QString name = safeBaseName(m->attachments[0].fileName, QStringLiteral("attachment"));
    EXPECT_LE(name.size(), 120);
    EXPECT_TRUE(name.endsWith(QStringLiteral(".eml")));
    EXPECT_EQ(QString::fromUtf8(name.toUtf8()), name); // a half character does not survive UTF-8
}
