#pragma once

// Reading what a mail server answers, as the POP3 and IMAP clients share it: lines and waits
// that see Cancel at once and name the server in every failure.

#include "core/result.h"

#include <QByteArray>
#include <QString>

#include <atomic>

class QSslSocket;

namespace velmora {

struct MailSocketReader
{
    QSslSocket *socket = nullptr;
    QByteArray *buffer = nullptr; // what was read and not yet taken
    const std::atomic_bool *cancel = nullptr;
    int timeoutMs = 0;
    QString server; // "POP3 server HOST", the start of every failure
    qsizetype maxLine = 1 << 20;

    // "Cancelled" when the user cancelled.
    Status waitForData() const;
    Result<QByteArray> readLine() const;
};

} // namespace velmora
