#pragma once

#include "core/result.h"
#include "mail/pop3client.h"

#include <QByteArray>
#include <QDate>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

#include <atomic>
#include <functional>
#include <memory>

class QSslSocket;

namespace velmora {

struct ImapAccount
{
    QString host;
    quint16 port = 0; // 0: 993 with TLS, else 143
    MailSecurity security = MailSecurity::StartTls;
    QString caFile; // certificates trusted besides the system's (PEM)
    QString user;
    QString password;
    QString folder = QStringLiteral("INBOX"); // the mailbox name as the server spells it
    int timeoutMs = 30000;                    // for each wait on the server
    quint16 effectivePort() const
    {
        return port ? port : security == MailSecurity::Tls ? 993 : 143;
    }
};

// One untagged answer of the server: its text, each literal replaced by "{}" and kept in
// `literals` in order.
struct ImapResponse
{
    QByteArray text;
    QVector<QByteArray> literals;
};

// An IMAP conversation, blocking, on the thread that makes it. It only reads: folders are opened
// with EXAMINE and messages fetched with BODY.PEEK, so no flag changes on the server and nothing
// is deleted or moved.
class ImapClient
{
public:
    explicit ImapClient(ImapAccount account);
    ~ImapClient();
    ImapClient(const ImapClient &) = delete;
    ImapClient &operator=(const ImapClient &) = delete;

    // While the flag is set, every wait ends with "Cancelled".
    void setCancelFlag(const std::atomic_bool *cancel) { m_cancel = cancel; }

    // Connects (IMAPS or STARTTLS as the account says; the certificate checked as for POP3),
    // reads the greeting and logs in. A refusal comes back with the server's own text.
    Status login();
    // The account's folders that can be opened, as the server names them.
    Result<QStringList> listFolders();
    // Opens a folder read-only.
    Status examine(const QString &folder);
    // The UIDs of the open folder, all of them or those received on or after `since`.
    Result<QVector<qint64>> searchUids(const QDate &since = QDate());
    // The header of each message (UID → header text), fetched in one command.
    Result<QVector<std::pair<qint64, QByteArray>>> fetchHeaders(const QVector<qint64> &uids);
    // One whole message.
    Result<QByteArray> fetchMessage(qint64 uid);
    Status logout();

    // The commands sent so far, the password masked.
    const QStringList &sent() const { return m_sent; }

private:
    Status connectToServer();
    // Sends "tag parts..." where each part after the first that is not plain text is sent as a
    // literal; returns the untagged answers once the tagged OK came.
    Result<QVector<ImapResponse>> command(const QList<QByteArray> &parts,
                                          const QString &shown = QString());
    Result<ImapResponse> readResponse();
    Result<QByteArray> readLine();
    Result<QByteArray> readBytes(qsizetype n);
    Status waitForData();
    MailSocketReader reader();
    Status send(const QByteArray &bytes);
    QString fail(const QString &what) const;

    ImapAccount m_account;
    std::unique_ptr<QSslSocket> m_socket;
    QByteArray m_buffer;
    QStringList m_sent;
    int m_tag = 0;
    const std::atomic_bool *m_cancel = nullptr;
};

// A message as the import receives it from an IMAP folder: known ones come with their header
// only (`raw` empty), so that the second run does not fetch what it has.
struct ImapMessage
{
    qint64 uid = 0;
    QByteArray header;
    QByteArray raw;
    QString messageId; // as the import reads it, "" when the message has none
    bool known = false;
};

// The import's conversation: login, EXAMINE, UID SEARCH, the headers in batches, then the body
// of each message whose Message-ID is not in `knownIds`. `progress` gets (done, total) after
// each message; Cancel is seen between messages and in every wait.
Result<QVector<ImapMessage>> receiveImapMessages(const ImapAccount &account, const QDate &since,
                                                 const QSet<QString> &knownIds,
                                                 const std::function<void(int, int)> &progress,
                                                 const std::atomic_bool *cancel,
                                                 QStringList *sent = nullptr);

// The folders of an account, for the window's list (login, LIST, LOGOUT).
Result<QStringList> listImapFolders(const ImapAccount &account, const std::atomic_bool *cancel);

} // namespace velmora
