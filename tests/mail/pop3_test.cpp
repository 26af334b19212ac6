/*
 * Runs receivePop3Messages against a Dovecot server started for each test. The tests check what it
 * returns, the commands it records in its optional list (the password shown as "PASS ****"), its
 * progress calls, TLS certificate checks and cancelling. Received bytes are also imported through
 * EmailImporter into the MailDatabase fixture's database, to show that a second fetch adds
 * nothing.
 */
#include "mail/pop3client.h"

#include "dovecot.h"
#include "mail/mailimport.h"
#include "mailfixture.h"

#include <gtest/gtest.h>

using namespace velmora;

namespace {

Pop3Account account(const test::Dovecot &server, MailSecurity security = MailSecurity::Plain)
{
    Pop3Account a;
    a.host = "127.0.0.1";
    // Implicit TLS has its own port; Plain and StartTls both use the plain POP3 port.
    a.port = security == MailSecurity::Tls ? server.pop3sPort() : server.pop3Port();
    a.security = security;
    a.user = "user";
    a.password = "secret";
    a.timeoutMs = 10000;
    return a;
}

// n goes into the subject and the Message-ID, so each message imports as its own document.
QByteArray mail(int n)
{
    // A body line that starts with a dot travels dot-stuffed and must come back as written.
    return QString(
               "From: \"Ann Lee\" <ann@x.com>\r\nTo: office@firm.example\r\nSubject: Mail %1\r\n"
               "Date: Tue, 17 Mar 2009 10:00:00 +0000\r\nMessage-ID: <pop-%1@x.com>\r\n\r\n"
               "Line one\r\n.hidden dot line\r\n..two dots\r\n")
        .arg(n)
        .toUtf8();
}

// An empty subclass, so TEST_F gets MailDatabase's count, value and rows helpers.
class Pop3 : public test::MailDatabase
{};

TEST_F(Pop3, AnEmptyMailboxSendsOnlyQuitAfterStat)
{
    test::Dovecot server;
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    QStringList sent;
    auto got = receivePop3Messages(account(server), nullptr, nullptr, &sent);
    ASSERT_TRUE(got.ok()) << got.error().toStdString();
    EXPECT_TRUE(got->isEmpty());
    // STAT reported nothing, so no RETR comes before QUIT.
    EXPECT_EQ(sent, (QStringList{"USER user", "PASS ****", "STAT", "QUIT"}));
}

TEST_F(Pop3, EveryMessageIsReceivedImportedOnceAndLeftOnTheServer)
{
    test::Dovecot server;
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    for (int n = 1; n <= 3; ++n)
        ASSERT_TRUE(server.deliver(mail(n)));

    QVector<std::pair<int, int>> progress;
    QStringList sent;
    auto got = receivePop3Messages(
        account(server),
        [&](int k, int total) {
            progress.append({k, total});
        },
        nullptr, &sent);
    ASSERT_TRUE(got.ok()) << got.error().toStdString() << server.log().toStdString();
    ASSERT_EQ(got->size(), 3);
    // Progress is called once per message, with a 1-based index and the total.
    EXPECT_EQ(progress, (QVector<std::pair<int, int>>{{1, 3}, {2, 3}, {3, 3}}));
    EXPECT_EQ(sent, (QStringList{"USER user", "PASS ****", "STAT", "RETR 1", "RETR 2", "RETR 3",
                                 "QUIT"}));
    EXPECT_TRUE(got->at(0).endsWith("Line one\r\n.hidden dot line\r\n..two dots\r\n"));

    EmailImporter importer(ImportRules{});
    for (int round = 0; round < 2; ++round) {
        // Round 0 imports the fetched bytes. Round 1 fetches again, and since no DELE was sent the
        // same three come back, each of which must be Skipped.
        auto again = round == 0 ? got : receivePop3Messages(account(server), nullptr, nullptr);
        ASSERT_TRUE(again.ok());
        for (const QByteArray &raw : again.value()) {
            auto done = importBytes(importer, raw, "POP3 127.0.0.1 user");
            ASSERT_TRUE(done.ok()) << done.error().toStdString();
            EXPECT_EQ(done->kind, round == 0 ? MessageOutcome::Added : MessageOutcome::Skipped);
        }
    }
    EXPECT_EQ(count("select count(*) from Document"), 3);
    // The stored notes keep the dot lines as written but lose the final CRLF.
    EXPECT_EQ(value("select Notes from Document where MessageID='pop-2@x.com'").toString(),
              "Line one\r\n.hidden dot line\r\n..two dots");
    EXPECT_EQ(server.messagesOnServer(), 3);
}

TEST_F(Pop3, AWrongPasswordShowsTheServersText)
{
    test::Dovecot server;
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    server.deliver(mail(1));
    Pop3Account a = account(server);
    a.password = "wrong";
    auto got = receivePop3Messages(a, nullptr, nullptr);
    ASSERT_FALSE(got.ok());
    EXPECT_TRUE(got.error().contains("Authentication failed")) << got.error().toStdString();
    // The error carries the server's own text and the host it came from.
    EXPECT_TRUE(got.error().contains("127.0.0.1"));
}

TEST_F(Pop3, TlsChecksTheServersCertificate)
{
    test::Dovecot server(test::Dovecot::Tls::Enabled);
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    server.deliver(mail(1));

    for (MailSecurity security : {MailSecurity::StartTls, MailSecurity::Tls}) {
        SCOPED_TRACE(mailSecurityKey(security).toStdString());
        Pop3Account a = account(server, security);
        a.caFile = server.certFile();
        QStringList sent;
        auto got = receivePop3Messages(a, nullptr, nullptr, &sent);
        ASSERT_TRUE(got.ok()) << got.error().toStdString() << server.log().toStdString();
        EXPECT_EQ(got->size(), 1);
        // With StartTls, the first recorded command must be STLS, ahead of USER.
        if (security == MailSecurity::StartTls) {
            EXPECT_EQ(sent.value(0), "STLS");
        }

        // A certificate nobody vouches for is refused before the password is sent.
        for (const QString &ca : {QString(), server.otherCertFile()}) {
            Pop3Account untrusted = account(server, security);
            // Both an empty CA file and a certificate other than the server's are tried.
            untrusted.caFile = ca;
            QStringList refusedSent;
            auto refused = receivePop3Messages(untrusted, nullptr, nullptr, &refusedSent);
            ASSERT_FALSE(refused.ok());
            EXPECT_TRUE(refused.error().contains("secure connection"))
                << refused.error().toStdString();
            EXPECT_FALSE(refusedSent.contains("PASS ****"));
        }
    }
}

TEST_F(Pop3, CancelEndsTheConversation)
{
    test::Dovecot server;
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    server.deliver(mail(1));
    // Cancel is set before the call, so the conversation ends with the error "Cancelled" and the
    // message stays on the server.
    std::atomic_bool cancel = true;
    auto got = receivePop3Messages(account(server), nullptr, &cancel);
    ASSERT_FALSE(got.ok());
    EXPECT_EQ(got.error(), "Cancelled");
    EXPECT_EQ(server.messagesOnServer(), 1);
}

// A plain TEST, because no database is needed; with nothing listening on port 1, the connect
// fails.
TEST(Pop3Client, AClosedPortIsReportedWithTheSocketsReason)
{
    Pop3Account a;
    a.host = "127.0.0.1";
    a.port = 1; // privileged and unused
    a.security = MailSecurity::Plain;
    a.timeoutMs = 3000;
    auto got = receivePop3Messages(a, nullptr, nullptr);
    ASSERT_FALSE(got.ok());
    EXPECT_TRUE(got.error().contains("refused", Qt::CaseInsensitive)) << got.error().toStdString();
}

} // namespace
