/*
 * Drives receiveImapMessages and listImapFolders against a Dovecot server started afresh in each
 * test, holding only messages the test delivered. Most calls also get a QStringList that the
 * client fills with the commands it sent. The tests read it to count full-body fetches, to check
 * that STARTTLS comes before LOGIN, and to check that the password appears only masked. The first
 * test imports the fetched mail into the fixture's database, then passes importedMessageIds() so
 * that a second run skips the bodies of known messages.
 */
#include "mail/imapclient.h"

#include "dovecot.h"
#include "mail/mailimport.h"
#include "mail/mailrecords.h"
#include "mail/mailsources.h"
#include "mailfixture.h"

#include <gtest/gtest.h>

using namespace velmora;

namespace {

// Plain and StartTls both use the server's plain IMAP port; only Tls uses its IMAPS port. user and
// secret are the credentials a default-constructed server is expected to accept, and the
// wrong-password test relies on that.
ImapAccount account(const test::Dovecot &server, MailSecurity security = MailSecurity::Plain)
{
    ImapAccount a;
    a.host = "127.0.0.1";
    a.port = security == MailSecurity::Tls ? server.imapsPort() : server.imapPort();
    a.security = security;
    a.user = "user";
    a.password = "secret";
    a.timeoutMs = 10000;
    return a;
}

QByteArray mail(int n, const QByteArray &date = "Tue, 17 Mar 2009 10:00:00 +0000")
{
    // A body line with a lone dot and 8-bit text must come back byte for byte.
    return QString(
               "From: \"Ann Lee\" <ann@x.com>\r\nTo: office@firm.example\r\nSubject: Mail %1\r\n"
               "Date: %2\r\nMessage-ID: <imap-%1@x.com>\r\n"
               "Content-Type: text/plain; charset=utf-8\r\n\r\n"
               "Line one\r\n.\r\nGrüße\r\n")
        .arg(n)
        .arg(QString::fromLatin1(date))
        .toUtf8();
}

// Counts commands that fetch a whole message. "BODY.PEEK[])" matches only an empty section, so
// header-only fetches are not counted, and PEEK leaves the seen flag alone.
int bodyFetches(const QStringList &sent)
{
    return int(sent.filter("BODY.PEEK[])").size());
}

class Imap : public test::MailDatabase
{};

TEST_F(Imap, AFolderIsImportedOnceAndTheSecondRunFetchesOnlyHeadersOfKnownMessages)
{
    test::Dovecot server;
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    for (int n = 1; n <= 3; ++n)
        ASSERT_TRUE(server.deliver(mail(n)));

    // One call per fetched message: three new messages give (1,3), (2,3), (3,3).
    QVector<std::pair<int, int>> progress;
    QStringList sent;
    auto got = receiveImapMessages(
        account(server), QDate(), {},
        [&](int k, int total) {
            progress.append({k, total});
        },
        nullptr, &sent);
    ASSERT_TRUE(got.ok()) << got.error().toStdString() << server.log().toStdString();
    ASSERT_EQ(got->size(), 3);
    EXPECT_EQ(progress, (QVector<std::pair<int, int>>{{1, 3}, {2, 3}, {3, 3}}));
    // The password is masked in the transcript. EXAMINE opens the folder read-only, and with no
    // STORE sent the flags stay as they were.
    EXPECT_EQ(sent.value(0), "LOGIN user ****");
    EXPECT_EQ(sent.value(1), "EXAMINE \"INBOX\"");
    EXPECT_EQ(bodyFetches(sent), 3);
    EXPECT_EQ(sent.filter("STORE", Qt::CaseInsensitive).size(), 0);
    EXPECT_EQ(got->at(0).messageId, "imap-1@x.com");
    EXPECT_EQ(got->at(0).raw, mail(1));

    EmailImporter importer(ImportRules{});
    for (const ImapMessage &m : got.value()) {
        // imapMessage tags the raw bytes with host, user and folder. That tag is what the
        // Attachments column shows below.
        auto done = importIncoming(importer, imapMessage(m.raw, "127.0.0.1", "user", "INBOX"));
        ASSERT_TRUE(done.ok()) << done.error().toStdString();
        EXPECT_EQ(done->kind, MessageOutcome::Added);
    }
    // The stored text keeps the lone dot and the 8-bit line and drops only the body's final CRLF.
    EXPECT_EQ(value("select Notes from Document where MessageID='imap-2@x.com'").toString(),
              "Line one\r\n.\r\nGrüße");
    EXPECT_TRUE(value("select Attachments from Document where MessageID='imap-2@x.com'")
                    .toString()
                    .contains("IMAP 127.0.0.1 user INBOX"));

    // A new message arrives; the second run fetches its body only.
    ASSERT_TRUE(server.deliver(mail(4)));
    auto known = importedMessageIds();
    ASSERT_TRUE(known.ok()) << known.error().toStdString();
    // The same list is passed again. Expecting one full fetch means it holds only this run's
    // commands.
    auto again =
        receiveImapMessages(account(server), QDate(), known.value(), nullptr, nullptr, &sent);
    ASSERT_TRUE(again.ok()) << again.error().toStdString();
    // All four messages come back. The three known ones have known=true, an empty raw and a
    // header; the new one has its full bytes.
    ASSERT_EQ(again->size(), 4);
    EXPECT_EQ(bodyFetches(sent), 1);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(again->at(i).known);
        EXPECT_TRUE(again->at(i).raw.isEmpty());
        EXPECT_TRUE(again->at(i).header.contains("Subject: Mail"));
    }
    EXPECT_FALSE(again->at(3).known);
    EXPECT_EQ(again->at(3).raw, mail(4));

    // Nothing was marked read, moved or deleted.
    EXPECT_EQ(server.seenOnServer(), 0);
    EXPECT_EQ(server.messagesOnServer(), 4);
}

TEST_F(Imap, FoldersAreListedAndAnyOneCanBeImportedSinceADate)
{
    test::Dovecot server;
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    ASSERT_TRUE(server.deliver(mail(1)));
    ASSERT_TRUE(server.deliverTo("Orders 2026", mail(2)));

    auto folders = listImapFolders(account(server), nullptr);
    ASSERT_TRUE(folders.ok()) << folders.error().toStdString() << server.log().toStdString();
    EXPECT_EQ(folders->value(0), "INBOX");
    EXPECT_TRUE(folders->contains("Orders 2026")) << folders->join('|').toStdString();

    ImapAccount a = account(server);
    a.folder = "Orders 2026";
    auto got = receiveImapMessages(a, QDate(), {}, nullptr, nullptr);
    ASSERT_TRUE(got.ok()) << got.error().toStdString();
    ASSERT_EQ(got->size(), 1);
    EXPECT_EQ(got->at(0).messageId, "imap-2@x.com");

    // SINCE is the day the server received a message: everything here came today.
    auto later = receiveImapMessages(a, QDate::currentDate().addDays(2), {}, nullptr, nullptr);
    ASSERT_TRUE(later.ok()) << later.error().toStdString();
    EXPECT_TRUE(later->isEmpty());
    auto earlier = receiveImapMessages(a, QDate(2009, 1, 1), {}, nullptr, nullptr);
    ASSERT_TRUE(earlier.ok());
    EXPECT_EQ(earlier->size(), 1);

    a.folder = "Nowhere";
    auto missing = receiveImapMessages(a, QDate(), {}, nullptr, nullptr);
    ASSERT_FALSE(missing.ok());
    EXPECT_TRUE(missing.error().contains("127.0.0.1")) << missing.error().toStdString();
    EXPECT_TRUE(missing.error().contains("exist", Qt::CaseInsensitive))
        << missing.error().toStdString();
}

TEST_F(Imap, AWrongPasswordShowsTheServersTextAndPasswordsOfAnyKindTravel)
{
    test::Dovecot server;
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    ImapAccount a = account(server);
    a.password = "wrong";
    QStringList sent;
    auto got = receiveImapMessages(a, QDate(), {}, nullptr, nullptr, &sent);
    ASSERT_FALSE(got.ok());
    EXPECT_TRUE(got.error().contains("Authentication failed")) << got.error().toStdString();
    EXPECT_TRUE(got.error().startsWith("IMAP server 127.0.0.1:")) << got.error().toStdString();
    EXPECT_FALSE(sent.join(' ').contains("wrong"));

    // Quotes, backslashes and 8-bit letters (sent as a literal) reach the server unchanged.
    for (const QString &password : {QStringLiteral("a\"b\\c"), QStringLiteral("Grüße")}) {
        // A separate server without TLS that accepts exactly this password, so the login succeeds
        // only if the bytes arrive unchanged.
        test::Dovecot other(test::Dovecot::Tls::None, "user", password);
        ASSERT_TRUE(other.started()) << other.error().toStdString();
        ImapAccount b = account(other);
        b.password = password;
        auto in = receiveImapMessages(b, QDate(), {}, nullptr, nullptr);
        EXPECT_TRUE(in.ok()) << in.error().toStdString() << other.log().toStdString();
    }
}

TEST_F(Imap, StartTlsAndImapsCheckTheServersCertificate)
{
    test::Dovecot server(test::Dovecot::Tls::Enabled);
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    ASSERT_TRUE(server.deliver(mail(1)));

    // StartTls uses the plain port and must send STARTTLS first. Tls uses the IMAPS port, so its
    // first command is already LOGIN.
    for (MailSecurity security : {MailSecurity::StartTls, MailSecurity::Tls}) {
        SCOPED_TRACE(mailSecurityKey(security).toStdString());
        ImapAccount a = account(server, security);
        a.caFile = server.certFile();
        QStringList sent;
        auto got = receiveImapMessages(a, QDate(), {}, nullptr, nullptr, &sent);
        ASSERT_TRUE(got.ok()) << got.error().toStdString() << server.log().toStdString();
        EXPECT_EQ(got->size(), 1);
        EXPECT_EQ(sent.value(0),
                  security == MailSecurity::StartTls ? "STARTTLS" : "LOGIN user ****");

        // A certificate nobody vouches for is refused before the password is sent.
        for (const QString &ca : {QString(), server.otherCertFile()}) {
            // An empty caFile and another authority's certificate must both fail the handshake,
            // and the transcript then holds no LOGIN.
            ImapAccount untrusted = account(server, security);
            untrusted.caFile = ca;
            QStringList refusedSent;
            auto refused =
                receiveImapMessages(untrusted, QDate(), {}, nullptr, nullptr, &refusedSent);
            ASSERT_FALSE(refused.ok());
            EXPECT_TRUE(refused.error().contains("secure connection"))
                << refused.error().toStdString();
            EXPECT_FALSE(refusedSent.join(' ').contains("LOGIN"));
        }
    }
    EXPECT_EQ(server.seenOnServer(), 0);
}

TEST_F(Imap, CancelStopsBetweenMessages)
{
    test::Dovecot server;
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    for (int n = 1; n <= 3; ++n)
        ASSERT_TRUE(server.deliver(mail(n)));
    std::atomic_bool cancel = false;
    QStringList sent;
    // The callback raises the flag after the first message. The client stops before the second
    // body fetch and returns the error "Cancelled" rather than a partial list.
    auto got = receiveImapMessages(
        account(server), QDate(), {},
        [&](int k, int) {
            if (k == 1) cancel = true;
        },
        &cancel, &sent);
    ASSERT_FALSE(got.ok());
    EXPECT_EQ(got.error(), "Cancelled");
    EXPECT_EQ(bodyFetches(sent), 1);
    EXPECT_EQ(server.seenOnServer(), 0);
}

} // namespace
