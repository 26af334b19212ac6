/*
 * Performs one HTTP GET or POST synchronously by running a local event loop until the reply
 * finishes or a single deadline timer fires. A connection failure is retried after 250 ms pauses
 * while time remains under that deadline, and any reply that carries an HTTP status is returned as
 * it came, error pages included. Body bytes are gathered as they arrive, so a reply cut off by the
 * deadline still returns its partial body. httpBodyText turns the bytes into text by the reply's
 * charset, and HttpGetText chains both for a plain GET with the default 5000 ms deadline.
 */
#include "core/httpget.h"

#include "core/inifile.h"
#include "core/programfolder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QStringDecoder>
#include <QTimer>
#include <QUrl>

namespace velmora {
namespace {

constexpr int kRetryDelayMs = 250;

QString tr(const char *text)
{
    return QCoreApplication::translate("velmora", text);
}

QString decodeBody(const QByteArray &body, const QByteArray &contentType)
{
    // Takes the charset parameter out of Content-Type with or without quotes: text/html;
    // charset="ISO-8859-1" yields ISO-8859-1.
    static const QRegularExpression charset(QStringLiteral("charset\\s*=\\s*\"?([^\";\\s]+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    const auto m = charset.match(QString::fromLatin1(contentType));
    if (m.hasMatch()) {
        QStringDecoder decoder(m.captured(1).toLatin1().constData());
        // A charset name QStringDecoder does not know falls back to UTF-8, the same as no charset
        // at all.
        if (decoder.isValid()) return decoder.decode(body);
    }
    return QString::fromUtf8(body);
}

// Failures of the connection itself, worth another try within the deadline.
bool isConnectFailure(QNetworkReply::NetworkError e)
{
    // Only these errors lead to another try; any other error without an HTTP status ends the
    // exchange at once.
    return e == QNetworkReply::ConnectionRefusedError || e == QNetworkReply::HostNotFoundError ||
           e == QNetworkReply::TemporaryNetworkFailureError ||
           e == QNetworkReply::NetworkSessionFailedError ||
           e == QNetworkReply::UnknownNetworkError || e == QNetworkReply::RemoteHostClosedError;
}

// The system's certificates plus those of the CA file the settings name.
bool addCaFile(QNetworkRequest &request, QString *error)
{
    // Read anew on every HTTPS request; a blank setting leaves the request with Qt's default SSL
    // configuration.
    const QString caFile =
        ReadIni(settingsFile(), QStringLiteral("PlanMain"), QStringLiteral("CAFile"), QString())
            .trimmed();
    if (caFile.isEmpty()) return true;
    const QList<QSslCertificate> certificates = QSslCertificate::fromPath(caFile);
    if (certificates.isEmpty()) {
        *error = tr("The CA file \"%1\" (setting CAFile) holds no certificate that can be read.")
                     .arg(caFile);
        return false;
    }
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    // The file's certificates are added to the default CA list rather than replacing it.
    config.setCaCertificates(config.caCertificates() + certificates);
    request.setSslConfiguration(config);
    return true;
}

} // namespace

HttpReply httpExchange(const HttpRequest &in)
{
    HttpReply out;
    const QUrl url(in.address);
    // A text with no scheme, such as "host/path", is refused before any network use.
    if (!url.isValid() || url.scheme().isEmpty()) {
        out.error = tr("\"%1\" is not a web address.").arg(in.address);
        return out;
    }
    QNetworkAccessManager manager;
    // NoProxy makes the request ignore any system or application proxy setting.
    manager.setProxy(QNetworkProxy::NoProxy);
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Velmora"));
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setTransferTimeout(0); // the deadline below decides
    if (!in.cookie.isEmpty()) request.setRawHeader("Cookie", in.cookie);
    if (in.post)
        request.setRawHeader("Content-Type", in.contentType.isEmpty()
                                                 ? QByteArray("application/octet-stream")
                                                 : in.contentType);
    if (url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 &&
        !addCaFile(request, &out.error))
        return out;

    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.setTimerType(Qt::PreciseTimer); // a coarse timer may end it early
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    // The one timer spans all tries: its timeout quits whichever loop.exec is running, the wait
    // for a reply or the pause between tries.
    deadline.start(in.deadlineMs);

    for (;;) {
        QPointer<QNetworkReply> reply =
            in.post ? manager.post(request, in.body) : manager.get(request);
        // finished quits the loop, while readyRead appends each chunk as it comes, so out.body
        // holds what arrived even when the deadline ends the wait.
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QObject::connect(reply, &QNetworkReply::readyRead, reply,
                         [&out, reply] { out.body += reply->readAll(); });
        loop.exec();
        if (!reply->isFinished()) { // the deadline: give up, keep what came
            out.body += reply->readAll();
            reply->abort();
            delete reply;
            out.error = tr("The server did not answer in time.");
            break;
        }
        out.body += reply->readAll();
        const QNetworkReply::NetworkError error = reply->error();
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        out.contentType = reply->rawHeader("Content-Type");
        out.setCookie = reply->rawHeader("Set-Cookie");
        // A Retry-After that is not a plain number of seconds, such as a date, fails toInt and
        // gives 0, as does a negative one.
        out.retryAfter = qMax(0, reply->rawHeader("Retry-After").trimmed().toInt());
        out.error = error == QNetworkReply::NoError ? QString() : reply->errorString();
        delete reply;
        // Any HTTP status counts as an answer, so a 404 comes back with answered true, status 404,
        // the reply's error text and its body.
        if (error == QNetworkReply::NoError || status.isValid()) {
            out.answered = status.isValid();
            out.status = status.toInt();
            return out; // an error page is still the server's text
        }
        // Gives up when the error is no connection failure or a pause would reach the deadline:
        // with 5000 ms and 4800 ms elapsed, 4800 + 250 >= 5000 ends it.
        if (!isConnectFailure(error) || clock.elapsed() + kRetryDelayMs >= in.deadlineMs) break;
        // The failed try's bytes are dropped so the next try starts with an empty body.
        out.body.clear();
        QTimer::singleShot(kRetryDelayMs, &loop, &QEventLoop::quit);
        loop.exec();
        // The deadline may fire during the pause and also quit the loop; a stopped single-shot
        // timer means the time is up.
        if (!deadline.isActive()) break;
    }
    // An exchange that ends without an answer returns no content type, so httpBodyText reads any
    // partial body as UTF-8.
    out.contentType.clear();
    return out;
}

QString httpBodyText(const HttpReply &reply)
{
    return decodeBody(reply.body, reply.contentType);
}

QString HttpGetText(const QString &address)
{
    // Only the body is kept: status and error are dropped, so a failure gives "" while an error
    // page gives its text.
    HttpRequest request;
    request.address = address;
    return httpBodyText(httpExchange(request));
}

} // namespace velmora
