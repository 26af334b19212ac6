#include "core/httpget.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTimer>
#include <QUrl>

namespace velmora {
namespace {

constexpr int kDeadlineMs = 5000;
constexpr int kRetryDelayMs = 250;

QString decodeBody(const QByteArray &body, const QByteArray &contentType)
{
    static const QRegularExpression charset(QStringLiteral("charset\\s*=\\s*\"?([^\";\\s]+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    const auto m = charset.match(QString::fromLatin1(contentType));
    if (m.hasMatch()) {
        QStringDecoder decoder(m.captured(1).toLatin1().constData());
        if (decoder.isValid()) return decoder.decode(body);
    }
    return QString::fromUtf8(body);
}

// Failures of the connection itself, worth another try within the deadline.
bool isConnectFailure(QNetworkReply::NetworkError e)
{
    return e == QNetworkReply::ConnectionRefusedError || e == QNetworkReply::HostNotFoundError ||
           e == QNetworkReply::TemporaryNetworkFailureError ||
           e == QNetworkReply::NetworkSessionFailedError ||
           e == QNetworkReply::UnknownNetworkError || e == QNetworkReply::RemoteHostClosedError;
}

} // namespace

QString HttpGetText(const QString &address)
{
    const QUrl url(address);
    if (!url.isValid() || url.scheme().isEmpty()) return QString();
    QNetworkAccessManager manager;
    manager.setProxy(QNetworkProxy::NoProxy);
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Velmora"));
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setTransferTimeout(0); // the deadline below decides

    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.setTimerType(Qt::PreciseTimer); // a coarse timer may end it early
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    deadline.start(kDeadlineMs);

    QByteArray body;
    for (;;) {
        QPointer<QNetworkReply> reply = manager.get(request);
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QObject::connect(reply, &QNetworkReply::readyRead, reply,
                         [&body, reply] { body += reply->readAll(); });
        loop.exec();
        if (!reply->isFinished()) { // the deadline: give up, keep what came
            body += reply->readAll();
            reply->abort();
            delete reply;
            break;
        }
        body += reply->readAll();
        const QNetworkReply::NetworkError error = reply->error();
        const bool answered = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
        const QByteArray contentType = reply->rawHeader("Content-Type");
        delete reply;
        if (error == QNetworkReply::NoError || answered)
            return decodeBody(body, contentType); // an error page is still the server's text
        if (!isConnectFailure(error) || clock.elapsed() + kRetryDelayMs >= kDeadlineMs) break;
        body.clear();
        QTimer::singleShot(kRetryDelayMs, &loop, &QEventLoop::quit);
        loop.exec();
        if (!deadline.isActive()) break;
    }
    return decodeBody(body, QByteArray());
}

} // namespace velmora
