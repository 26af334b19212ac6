#pragma once

// A real SMTP server for the tests: Debian's aiosmtpd under the system Python, on 127.0.0.1 and a
// free port, started and stopped by the test. Every message it takes lands in msg<n>/ of its
// folder, read back by Python's own e-mail parser: raw.eml, envelope.txt (sender and
// recipients), headers.txt, subject.txt, body.txt and att-<file name> per attachment. With a
// POP3 port it also answers a POP3 login (user "mailer", password "S3cret pw") and notes it in
// log.txt before the messages.

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace velmora::test {

class SmtpPeer
{
public:
    enum Mode { Plain, Auth, StartTls, Smtps };
    explicit SmtpPeer(Mode mode, bool withPop3 = false);
    ~SmtpPeer();

    bool started() const { return m_started; }
    QString error() const { return m_error; }
    quint16 port() const { return m_port; }
    quint16 pop3Port() const { return m_pop3Port; }
    QString caFile() const { return m_dir.filePath(QStringLiteral("cert.pem")); }

    int messageCount() const;
    // A file of message n (1-based) as the server kept it.
    QByteArray file(int n, const QString &name) const;
    QString text(int n, const QString &name) const { return QString::fromUtf8(file(n, name)); }
    QStringList attachments(int n) const; // file names
    QString log() const;                  // POP3 logins and messages, in order
    QString auth() const;                 // "LOGIN mailer" per AUTH the server saw

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
    quint16 m_pop3Port = 0;
    bool m_started = false;
    QString m_error;
};

} // namespace velmora::test
