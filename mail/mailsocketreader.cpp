#include "mail/mailsocketreader.h"

#include <QDeadlineTimer>
#include <QSslSocket>

namespace velmora {

Status MailSocketReader::waitForData() const
{
    const auto fail = [this](const QString &what) {
        return Status::failure(QStringLiteral("%1: %2").arg(server, what));
    };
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
        const qsizetype end = buffer->indexOf('\n');
        if (end >= 0) {
            QByteArray line = buffer->left(end);
            buffer->remove(0, end + 1);
            if (line.endsWith('\r')) line.chop(1);
            return line;
        }
        if (buffer->size() > maxLine)
            return Result<QByteArray>::failure(
                QStringLiteral("%1: a reply line is too long").arg(server));
        if (socket->bytesAvailable() == 0) {
            if (Status s = waitForData(); !s) return Result<QByteArray>::failure(s.error());
        }
        *buffer += socket->readAll();
    }
}

} // namespace velmora
