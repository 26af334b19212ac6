/*
 * Does the socket work the mail clients share. connect sets up certificate checks and connects,
 * encrypt waits for the handshake, and readLine takes lines out of the shared buffer, calling
 * waitForData when the socket holds nothing. Every method is const and works through the struct's
 * pointers, so the caller owns the socket, buffer and cancel flag and must set them first.
 */
#include "mail/mailsocketreader.h"

#include "mail/pop3client.h"

#include <QDeadlineTimer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslSocket>

namespace velmora {

Status MailSocketReader::connect(const QString &host, quint16 port, MailSecurity security,
                                 const QString &caFile) const
{
    const auto fail = [this](const QString &what) {
        return Status::failure(QStringLiteral("%1: %2").arg(server, what));
    };
    // Plain sets no TLS configuration. Any other mode loads the default configuration and any CA
    // file certificates, always verifies the peer, and requires the certificate to name `host`.
    if (security != MailSecurity::Plain) {
        if (!QSslSocket::supportsSsl())
            return fail(QStringLiteral("TLS is not available on this system"));
        QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
        if (!caFile.trimmed().isEmpty()) {
            const QList<QSslCertificate> certs =
                QSslCertificate::fromPath(caFile.trimmed(), QSsl::Pem);
            // A CA file that holds no PEM certificate fails rather than falling back to the
            // default authorities.
            if (certs.isEmpty())
                return Status::failure(
                    QStringLiteral("The CA file %1 holds no certificate.").arg(caFile));
            conf.addCaCertificates(certs);
        }
        conf.setPeerVerifyMode(QSslSocket::VerifyPeer);
        socket->setSslConfiguration(conf);
        socket->setPeerVerifyName(host);
    }
    // Only Tls waits for the handshake here; any other mode returns once connected, keeping the
    // TLS configuration on the socket.
    if (security == MailSecurity::Tls)
        socket->connectToHostEncrypted(host, port);
    else
        socket->connectToHost(host, port);
    if (!socket->waitForConnected(timeoutMs)) return fail(socket->errorString());
    return security == MailSecurity::Tls ? encrypt() : Status();
}

Status MailSocketReader::encrypt() const
{
    if (socket->waitForEncrypted(timeoutMs)) return Status();
    QStringList why;
    for (const QSslError &e : socket->sslHandshakeErrors())
        why << e.errorString();
    // When the handshake recorded no certificate errors, the socket's own error is the reason.
    if (why.isEmpty()) why << socket->errorString();
    return Status::failure(QStringLiteral("%1: the secure connection failed: %2")
                               .arg(server, why.join(QStringLiteral("; "))));
}

Status MailSocketReader::waitForData() const
{
    const auto fail = [this](const QString &what) {
        return Status::failure(QStringLiteral("%1: %2").arg(server, what));
    };
    // Waits up to timeoutMs in 100 ms steps; a closed connection fails at once instead of waiting
    // out the deadline. The timeout message counts whole seconds: 15500 ms reads "15 seconds".
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        if (cancel && cancel->load()) return Status::failure(QStringLiteral("Cancelled"));
        // Short waits, so that Cancel is seen at once.
        if (socket->waitForReadyRead(100)) return Status();
        if (socket->state() != QAbstractSocket::ConnectedState)
            return fail(
                QStringLiteral("the connection was closed (%1)").arg(socket->errorString()));
    }
    return fail(QStringLiteral("no answer in %1 seconds").arg(timeoutMs / 1000));
}

Result<QByteArray> MailSocketReader::readLine() const
{
    for (;;) {
        // Returns the next line without its newline or a trailing CR; bytes after the newline stay
        // in the buffer for the next call.
        const qsizetype end = buffer->indexOf('\n');
        if (end >= 0) {
            QByteArray line = buffer->left(end);
            buffer->remove(0, end + 1);
            if (line.endsWith('\r')) line.chop(1);
            return line;
        }
        // Without a newline the buffer may grow only to maxLine bytes before failing.
        if (buffer->size() > maxLine)
            return Result<QByteArray>::failure(
                QStringLiteral("%1: a reply line is too long").arg(server));
        // Waits only when the socket has no unread bytes; otherwise those bytes are appended at
        // once.
        if (socket->bytesAvailable() == 0) {
            if (Status s = waitForData(); !s) return Result<QByteArray>::failure(s.error());
        }
        *buffer += socket->readAll();
    }
}

} // namespace velmora
