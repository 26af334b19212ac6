#pragma once

// A real POP3 and IMAP server for the tests: Debian's dovecot, on 127.0.0.1 with its own configuration
// in a temporary folder, stopped by its process id when the object goes.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace velmora::test {

class Dovecot
{
public:
    enum class Tls { None, Enabled };
    // User "user" with password "secret" unless told otherwise.
    explicit Dovecot(Tls tls = Tls::None, const QString &user = QStringLiteral("user"),
                     const QString &password = QStringLiteral("secret"));
    ~Dovecot();
    Dovecot(const Dovecot &) = delete;
    Dovecot &operator=(const Dovecot &) = delete;

    bool started() const { return m_pid > 0; }
    QString error() const { return m_error; }
    quint16 pop3Port() const { return m_pop3; }
    quint16 pop3sPort() const { return m_pop3s; }
    quint16 imapPort() const { return m_imap; }
    quint16 imapsPort() const { return m_imaps; }
    QString certFile() const { return m_dir.filePath("cert.pem"); }
    // Another self-signed certificate: trusting it must not let the server's pass.
    QString otherCertFile();
    QString log() const;

    // Puts a message into the user's Maildir (new/), named so that they sort in order.
    bool deliver(const QByteArray &message);
    int messagesOnServer() const;
    // The same into another IMAP folder of the user (made on first use).
    bool deliverTo(const QString &folder, const QByteArray &message);
    // The messages of INBOX whose flags, as the Maildir keeps them, hold \Seen.
    int seenOnServer() const;

private:
    bool run(const QString &program, const QStringList &args);

    QTemporaryDir m_dir;
    quint16 m_pop3 = 0;
    quint16 m_pop3s = 0;
    quint16 m_imap = 0;
    quint16 m_imaps = 0;
    qint64 m_pid = 0;
    int m_delivered = 0;
    QString m_error;
};

} // namespace velmora::test
