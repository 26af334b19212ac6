#pragma once

#include "core/result.h"
#include "mail/pop3client.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>

namespace velmora {

// The SMTP server and how to reach it, as the settings hold them.
struct SmtpAccount
{
    QString host;
    quint16 port = 25;
    MailSecurity security = MailSecurity::StartTls;
    QString caFile;            // certificates trusted besides the system's (PEM)
    bool authenticate = false; // AUTH LOGIN
    QString user;
    QString password;
    bool popBeforeSmtp = false; // a POP3 login with the same name and password first
    QString pop3Host;           // "host" or "host:port"
    MailSecurity pop3Security = MailSecurity::StartTls;
    int timeoutMs = 30000;
};

// An SMTP conversation through libcurl, blocking, on the thread that makes it (sending runs it
// in a worker thread). One connection serves every message until disconnect().
class SmtpClient
{
public:
    explicit SmtpClient(SmtpAccount account);
    ~SmtpClient();
    SmtpClient(const SmtpClient &) = delete;
    SmtpClient &operator=(const SmtpClient &) = delete;

    // Each line of the conversation (commands with the login masked, and the server's replies).
    void setStatusHandler(std::function<void(const QString &)> handler);
    // The part of the current message sent so far, in percent.
    void setProgressHandler(std::function<void(int)> handler);
    // While the flag is set, the conversation ends with "Cancelled".
    void setCancelFlag(const std::atomic_bool *cancel) { m_cancel = cancel; }

    // Checks that the host name resolves ("Incorrect SMTP Host Name") and does the POP3 login
    // when the account asks for it. The SMTP connection opens with the first message.
    Status connect();
    // One message to one recipient; a refusal comes back with the server's own reply.
    Status send(const QString &from, const QString &to, const QByteArray &message);
    // Sends QUIT and closes the connection.
    void disconnect();

    // What a conversation line shows: AUTH lines and the login sent after a 334 prompt are
    // masked. Exposed for the status list's tests.
    static QString maskedCommand(const QByteArray &line, bool afterPrompt);

private:
    struct Curl;
    friend struct Curl;
    void line(const QString &text) const;

    SmtpAccount m_account;
    std::unique_ptr<Curl> m_curl;
    std::function<void(const QString &)> m_status;
    std::function<void(int)> m_progress;
    const std::atomic_bool *m_cancel = nullptr;
};

} // namespace velmora
