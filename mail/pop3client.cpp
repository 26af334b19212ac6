/*
 * Logs in to a POP3 mailbox over QSslSocket and downloads every message in it. All socket reading
 * goes through a MailSocketReader built for each call over the shared m_buffer, cancel flag and
 * timeout. The required order is connectToServer (greeting, then STLS and the TLS handshake when
 * StartTls is used), USER and PASS, STAT, RETR for 1..n, and QUIT. command logs each line in
 * m_sent, with the password masked, and turns a reply not starting with '+' into a failure.
 * receivePop3Messages drives this sequence and reports progress and the command log.
 */
#include "mail/pop3client.h"

#include "mail/mailsocketreader.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslSocket>

namespace velmora {

namespace {

// 1 << 20 is 1,048,576 bytes, and 256 << 20 is 268,435,456 bytes.
constexpr qsizetype kMaxLine = 1 << 20;      // a line longer than this is not POP3
constexpr qsizetype kMaxMessage = 256 << 20; // nor a message larger than this
// receivePop3Messages compares error texts with this one to skip QUIT after a cancel.
const QString kCancelled = QStringLiteral("Cancelled");

} // namespace

// Tls and Plain have keys of their own; StartTls and any other value give "starttls".
QString mailSecurityKey(MailSecurity security)
{
    switch (security) {
    case MailSecurity::Tls:
        return QStringLiteral("tls");
    case MailSecurity::Plain:
        return QStringLiteral("plain");
    case MailSecurity::StartTls:
        break;
    }
    return QStringLiteral("starttls");
}

// Case and surrounding blanks are ignored, so " TLS " gives Tls. Any other text returns the
// fallback.
MailSecurity mailSecurityFromKey(const QString &key, MailSecurity fallback)
{
    const QString k = key.trimmed().toLower();
    if (k == QStringLiteral("tls")) return MailSecurity::Tls;
    if (k == QStringLiteral("plain")) return MailSecurity::Plain;
    if (k == QStringLiteral("starttls")) return MailSecurity::StartTls;
    return fallback;
}

Pop3Client::Pop3Client(Pop3Account account)
    : m_account(std::move(account))
{}

Pop3Client::~Pop3Client()
{
    // abort drops the connection at once, without QUIT.
    if (m_socket) m_socket->abort();
}

QString Pop3Client::fail(const QString &what) const
{
    return QStringLiteral("POP3 server %1: %2").arg(m_account.host, what);
}

MailSocketReader Pop3Client::reader()
{
    // The reader is rebuilt for each call but shares m_buffer, so bytes received past one line
    // stay there for the next read.
    return {m_socket.get(), &m_buffer, m_cancel, m_account.timeoutMs,
            QStringLiteral("POP3 server %1").arg(m_account.host), kMaxLine};
}

Status Pop3Client::waitForData()
{
    return reader().waitForData();
}

Result<QByteArray> Pop3Client::readLine()
{
    return reader().readLine();
}

Result<QByteArray> Pop3Client::statusLine()
{
    auto line = readLine();
    if (!line) return line;
    if (!line->startsWith('+')) {
        // The server's own words tell a wrong password from a locked or missing mailbox.
        QString text = QString::fromUtf8(*line).trimmed();
        // Example: "-ERR invalid password" gives "invalid password". A bare "-ERR" gives the
        // generic text.
        if (text.startsWith(QStringLiteral("-ERR"))) text = text.mid(4).trimmed();
        return Result<QByteArray>::failure(
            fail(text.isEmpty() ? QStringLiteral("the request was refused") : text));
    }
    return line;
}

Result<QByteArray> Pop3Client::command(const QByteArray &line, const QByteArray &shown)
{
    // The log records the shown text, so the password never appears in it.
    m_sent.append(QString::fromUtf8(shown.isEmpty() ? line : shown));
    const QByteArray bytes = line + "\r\n";
    // A short write counts as a failure, just like an error.
    if (m_socket->write(bytes) != bytes.size())
        return Result<QByteArray>::failure(fail(m_socket->errorString()));
    return statusLine();
}

Status Pop3Client::connectToServer()
{
    m_socket = std::make_unique<QSslSocket>();
    if (Status s = reader().connect(m_account.host, m_account.effectivePort(), m_account.security,
                                    m_account.caFile);
        !s)
        return s;
    if (auto greeting = statusLine(); !greeting) return Status::failure(greeting.error());
    if (m_account.security == MailSecurity::StartTls) {
        if (auto reply = command("STLS"); !reply) return Status::failure(reply.error());
        // Whatever came before the handshake must not be read as if it were protected.
        m_buffer.clear();
        m_socket->startClientEncryption();
        if (Status s = reader().encrypt(); !s) return s;
    }
    return Status();
}

Status Pop3Client::login()
{
    if (Status s = connectToServer(); !s) return s;
    if (auto r = command("USER " + m_account.user.toUtf8()); !r) return Status::failure(r.error());
    if (auto r = command("PASS " + m_account.password.toUtf8(), "PASS ****"); !r)
        return Status::failure(r.error());
    return Status();
}

Result<int> Pop3Client::stat()
{
    auto r = command("STAT");
    if (!r) return Result<int>::failure(r.error());
    // "+OK n size": n is the number up to the next blank.
    const QList<QByteArray> parts = r->simplified().split(' ');
    bool ok = false;
    const int n = parts.size() > 1 ? parts[1].toInt(&ok) : 0;
    if (!ok) return Result<int>::failure(fail(QStringLiteral("the STAT answer cannot be read")));
    return n;
}

Result<QByteArray> Pop3Client::retrieve(int n)
{
    if (auto r = command("RETR " + QByteArray::number(n)); !r) return r;
    QByteArray message;
    for (;;) {
        auto line = readLine();
        if (!line) return line;
        if (*line == ".") break;
        const QByteArray &l = *line;
        // Byte-stuffed lines lose one dot: "..x" becomes ".x". Lines are joined with CR LF, and
        // the final "." is not kept.
        message += l.startsWith("..") ? l.mid(1) : l;
        message += "\r\n";
        // The size is checked after each line, so a message can pass the limit by one line before
        // it fails.
        if (message.size() > kMaxMessage)
            return Result<QByteArray>::failure(
                fail(QStringLiteral("message %1 is too large").arg(n)));
    }
    return message;
}

Status Pop3Client::quit()
{
    // Without a live connection there is nothing to do. This lets giveUp call quit after a failed
    // connect.
    if (!m_socket || m_socket->state() != QAbstractSocket::ConnectedState) return Status();
    auto r = command("QUIT");
    m_socket->disconnectFromHost();
    // Waits at most 1000 ms for the server to close.
    if (m_socket->state() != QAbstractSocket::UnconnectedState) m_socket->waitForDisconnected(1000);
    return r ? Status() : Status::failure(r.error());
}

Result<QVector<QByteArray>> receivePop3Messages(const Pop3Account &account,
                                                const std::function<void(int, int)> &progress,
                                                const std::atomic_bool *cancel, QStringList *sent)
{
    using R = Result<QVector<QByteArray>>;
    Pop3Client client(account);
    client.setCancelFlag(cancel);
    // Every return passes through finish, so the caller gets the command log even on failure.
    auto finish = [&](R result) {
        if (sent) *sent = client.sent();
        return result;
    };
    // After a refusal the server still takes QUIT; after Cancel nobody waits for it.
    auto giveUp = [&](const QString &error) {
        if (error != kCancelled) (void)client.quit();
        return finish(R::failure(error));
    };
    if (Status s = client.login(); !s) return giveUp(s.error());
    auto n = client.stat();
    if (!n) return giveUp(n.error());
    QVector<QByteArray> messages;
    // Messages are numbered from 1. Example: for 3 messages, progress is called with (1,3), (2,3)
    // and (3,3).
    for (int k = 1; k <= *n; ++k) {
        auto m = client.retrieve(k);
        if (!m) return giveUp(m.error());
        messages.append(std::move(m).value());
        if (progress) progress(k, *n);
    }
    // A failed QUIT makes the whole call fail, and the downloaded messages are not returned.
    if (Status s = client.quit(); !s) return finish(R::failure(s.error()));
    return finish(messages);
}

} // namespace velmora
