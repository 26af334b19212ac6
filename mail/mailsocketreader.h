#pragma once

// Reading what a mail server answers, as the POP3 and IMAP clients share it: lines and waits
// that see Cancel at once and name the server in every failure.

#include "core/result.h"

#include <QByteArray>
#include <QString>

#include <atomic>

class QSslSocket;

namespace velmora {

enum class MailSecurity;

struct MailSocketReader
{
    QSslSocket *socket = nullptr;
    QByteArray *buffer = nullptr; // what was read and not yet taken
    const std::atomic_bool *cancel = nullptr;
    int timeoutMs = 0;
    QString server; // "POP3 server HOST", the start of every failure
    qsizetype maxLine = 1 << 20;

    // Connects with the certificate checks every mail client makes; with Tls the handshake
    // is done when it returns.
    Status connect(const QString &host, quint16 port, MailSecurity security,
                   const QString &caFile) const;
    // The handshake, with what the certificate checks found when it failed.
    Status encrypt() const;
    // "Cancelled" when the user cancelled.
    Status waitForData() const;
    Result<QByteArray> readLine() const;
};

} // namespace velmora
