#pragma once

#include "core/result.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

#include <atomic>
#include <functional>
#include <memory>

class QSslSocket;

namespace velmora {

struct MailSocketReader;

// How a mail client protects its connection. Plain text only when the user chooses it.
enum class MailSecurity { StartTls, Tls, Plain };
// "starttls", "tls", "plain" as the settings and the command line name them.
QString mailSecurityKey(MailSecurity security);
MailSecurity mailSecurityFromKey(const QString &key,
                                 MailSecurity fallback = MailSecurity::StartTls);

struct Pop3Account
{
    QString host;
    quint16 port = 0; // 0: 995 with TLS, else 110
    MailSecurity security = MailSecurity::StartTls;
    QString caFile; // certificates trusted besides the system's (PEM)
    QString user;
    QString password;
    int timeoutMs = 30000; // for each wait on the server
    quint16 effectivePort() const
    {
        return port ? port : security == MailSecurity::Tls ? 995 : 110;
    }
};

// A POP3 conversation, blocking, on the thread that makes it (run it off the window's thread).
// Used by the import and by sending's POP-before-SMTP (login, then quit). It never deletes a
// message on the server.
class Pop3Client
{
public:
    explicit Pop3Client(Pop3Account account);
    ~Pop3Client();
    Pop3Client(const Pop3Client &) = delete;
    Pop3Client &operator=(const Pop3Client &) = delete;

    // While the flag is set, every wait ends with "Cancelled".
    void setCancelFlag(const std::atomic_bool *cancel) { m_cancel = cancel; }

    // Connects (with TLS or STLS as the account says), reads the greeting, sends USER and PASS.
    // A refusal comes back with the server's own text.
    Status login();
    // The number of messages in the mailbox (STAT).
    Result<int> stat();
    // Message n (RETR n), its lines dot-unstuffed and ending in CR LF.
    Result<QByteArray> retrieve(int n);
    // Sends QUIT and closes the connection.
    Status quit();

    // The commands sent so far, the password masked.
    const QStringList &sent() const { return m_sent; }

private:
    Status connectToServer();
    Result<QByteArray> command(const QByteArray &line, const QByteArray &shown = QByteArray());
    Result<QByteArray> readLine();
    Result<QByteArray> statusLine();
    Status waitForData();
    MailSocketReader reader();
    QString fail(const QString &what) const;

    Pop3Account m_account;
    std::unique_ptr<QSslSocket> m_socket;
    QByteArray m_buffer;
    QStringList m_sent;
    const std::atomic_bool *m_cancel = nullptr;
};

// The whole conversation of the import: login, STAT, RETR 1 to n, QUIT (QUIT at once for an
// empty mailbox). `progress` gets (received, total) after each message.
Result<QVector<QByteArray>> receivePop3Messages(const Pop3Account &account,
                                                const std::function<void(int, int)> &progress,
                                                const std::atomic_bool *cancel,
                                                QStringList *sent = nullptr);

} // namespace velmora
