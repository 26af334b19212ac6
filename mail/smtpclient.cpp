/*
 * Sends mail through libcurl's SMTP support. connect() checks that the host resolves, optionally
 * runs a POP3 login and logout, gathers the trusted certificates and creates one curl handle held
 * in a Curl record. send() configures that handle for each message and runs it, and disconnect()
 * drops the record. The Curl record is shared with libcurl's callbacks, which feed the upload from
 * its buffer, report percent and cancellation through the owning client, and pass each
 * conversation line to the status handler with logins masked.
 */
#include "mail/smtpclient.h"

#include <QFile>
#include <QHostInfo>

#include <curl/curl.h>

#include <mutex>

namespace velmora {

namespace {

constexpr const char *kSystemBundle = "/etc/ssl/certs/ca-certificates.crt";

// curl_global_init must run once per process before any handle is made; call_once keeps that true
// when clients are built on several threads.
void initCurl()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The system's certificates plus the account's own file, so that both are trusted (setting a
// CA file alone would replace the system's store).
Result<QByteArray> trustedCertificates(const QString &caFile)
{
    QByteArray pem;
    const curl_version_info_data *info = curl_version_info(CURLVERSION_NOW);
    // Reads the bundle libcurl was built to use, or the fixed path when libcurl names none; an
    // unreadable system bundle is skipped, leaving only the account's file.
    QFile system(QString::fromLocal8Bit(info && info->cainfo ? info->cainfo : kSystemBundle));
    if (system.open(QIODevice::ReadOnly)) pem = system.readAll() + '\n';
    if (!caFile.trimmed().isEmpty()) {
        QFile own(caFile.trimmed());
        if (!own.open(QIODevice::ReadOnly))
            return Result<QByteArray>::failure(
                QStringLiteral("The certificate file %1 cannot be read: %2")
                    .arg(caFile.trimmed(), own.errorString()));
        pem += own.readAll();
    }
    return pem;
}

QPair<QString, quint16> hostAndPort(const QString &text, quint16 fallback)
{
    // Splits at the last colon when a valid port follows: "mailhost:995" gives (mailhost, 995),
    // while "mailhost", "mailhost:0" or ":995" keep the whole text with the fallback.
    const QString t = text.trimmed();
    const int colon = t.lastIndexOf(u':');
    if (colon > 0) {
        bool ok = false;
        const uint port = t.mid(colon + 1).toUInt(&ok);
        if (ok && port > 0 && port < 65536) return {t.left(colon), quint16(port)};
    }
    return {t, fallback};
}

} // namespace

struct SmtpClient::Curl
{
    SmtpClient *owner = nullptr;
    CURL *handle = nullptr;
    QByteArray certificates;
    QByteArray upload;
    qsizetype offset = 0;
    QString lastFailure; // the last 4xx/5xx reply of the server
    // Set while the last server line was a 334 prompt, so debug() masks the next client line,
    // which carries login data.
    bool afterPrompt = false;
    int percent = -1;
    char error[CURL_ERROR_SIZE] = {};

    ~Curl()
    {
        if (handle) curl_easy_cleanup(handle);
    }

    static size_t read(char *buffer, size_t size, size_t count, void *self)
    {
        auto *c = static_cast<Curl *>(self);
        // Copies at most the room libcurl offers and returns 0 once the whole message has been
        // sent, which ends the upload.
        const qsizetype n =
            std::min<qsizetype>(qsizetype(size * count), c->upload.size() - c->offset);
        memcpy(buffer, c->upload.constData() + c->offset, size_t(n));
        c->offset += n;
        return size_t(n);
    }

    static int progress(void *self, curl_off_t, curl_off_t, curl_off_t ultotal, curl_off_t ulnow)
    {
        auto *c = static_cast<Curl *>(self);
        // Returning non-zero makes libcurl abort with CURLE_ABORTED_BY_CALLBACK, which send()
        // turns into "Cancelled".
        if (c->owner->m_cancel && c->owner->m_cancel->load()) return 1;
        if (ultotal > 0 && c->owner->m_progress) {
            // E.g. 512 of 2048 bytes uploaded gives 25, reported only when it differs from the
            // last value.
            const int p = int(ulnow * 100 / ultotal);
            if (p != c->percent) {
                c->percent = p;
                c->owner->m_progress(p);
            }
        }
        return 0;
    }

    static int debug(CURL *, curl_infotype type, char *data, size_t size, void *self)
    {
        auto *c = static_cast<Curl *>(self);
        if (type != CURLINFO_HEADER_IN && type != CURLINFO_HEADER_OUT) return 0;
        const QByteArray text(data, qsizetype(size));
        for (const QByteArray &raw : text.split('\n')) {
            const QByteArray line = raw.trimmed();
            if (line.isEmpty()) continue;
            if (type == CURLINFO_HEADER_IN) {
                // Each server line resets the flag, so only the client line right after a 334 is
                // masked.
                c->afterPrompt = line.startsWith("334");
                if (line.startsWith('4') || line.startsWith('5'))
                    c->lastFailure = QString::fromUtf8(line);
                c->owner->line(QString::fromUtf8(line));
            } else {
                c->owner->line(maskedCommand(line, c->afterPrompt));
            }
        }
        return 0;
    }
};

SmtpClient::SmtpClient(SmtpAccount account)
    : m_account(std::move(account))
{
    initCurl();
}

SmtpClient::~SmtpClient()
{
    disconnect();
}

void SmtpClient::setStatusHandler(std::function<void(const QString &)> handler)
{
    m_status = std::move(handler);
}

void SmtpClient::setProgressHandler(std::function<void(int)> handler)
{
    m_progress = std::move(handler);
}

void SmtpClient::line(const QString &text) const
{
    if (m_status) m_status(text);
}

QString SmtpClient::maskedCommand(const QByteArray &line, bool afterPrompt)
{
    // A line answering a 334 prompt is hidden whole; an AUTH line keeps its first two words, e.g.
    // "AUTH PLAIN abc" shows "AUTH PLAIN ****" and "AUTH LOGIN" stays as it is.
    if (afterPrompt) return QStringLiteral("****");
    if (line.toUpper().startsWith("AUTH ")) {
        const QList<QByteArray> words = line.split(' ');
        return QString::fromLatin1(words.value(0) + ' ' + words.value(1)) +
               (words.size() > 2 ? QStringLiteral(" ****") : QString());
    }
    return QString::fromUtf8(line);
}

Status SmtpClient::connect()
{
    const QString host = m_account.host.trimmed();
    // A blocking lookup, so a mistyped host fails here before any POP3 login or TLS setup.
    if (host.isEmpty() || QHostInfo::fromName(host).addresses().isEmpty())
        return Status::failure(QStringLiteral("Incorrect SMTP Host Name"));

    if (m_account.popBeforeSmtp) {
        // Port 0 when pop3Host names none lets Pop3Account pick 995 or 110 from the security.
        const auto [popHost, popPort] = hostAndPort(m_account.pop3Host, 0);
        Pop3Account pop;
        pop.host = popHost;
        pop.port = popPort;
        pop.security = m_account.pop3Security;
        pop.caFile = m_account.caFile;
        pop.user = m_account.user;
        pop.password = m_account.password;
        pop.timeoutMs = m_account.timeoutMs;
        Pop3Client client(pop);
        client.setCancelFlag(m_cancel);
        Status login = client.login();
        // QUIT runs only after a successful login, and a QUIT failure also fails the connect.
        if (login) login = client.quit();
        // The POP3 commands are passed to the status handler after the conversation, already
        // masked by Pop3Client.
        for (const QString &sent : client.sent())
            line(QStringLiteral("POP3: ") + sent);
        if (!login) return Status::failure(QStringLiteral("POP3 login failed: ") + login.error());
    }

    auto curl = std::make_unique<Curl>();
    curl->owner = this;
    if (m_account.security != MailSecurity::Plain) {
        Result<QByteArray> pem = trustedCertificates(m_account.caFile);
        if (!pem) return Status::failure(pem.error());
        curl->certificates = *pem;
    }
    curl->handle = curl_easy_init();
    if (!curl->handle) return Status::failure(QStringLiteral("The mail library cannot start"));
    // m_curl is set only after every step has succeeded, so send() refuses to run on a half-made
    // connection.
    m_curl = std::move(curl);
    return {};
}

Status SmtpClient::send(const QString &from, const QString &to, const QByteArray &message)
{
    if (!m_curl) return Status::failure(QStringLiteral("Not connected to the SMTP server"));
    Curl &c = *m_curl;
    CURL *h = c.handle;
    c.upload = message;
    c.offset = 0;
    c.lastFailure.clear();
    c.afterPrompt = false;
    c.percent = -1;
    c.error[0] = 0;

    const bool tls = m_account.security == MailSecurity::Tls;
    const QByteArray url =
        QStringLiteral("%1://%2:%3")
            .arg(tls ? QStringLiteral("smtps") : QStringLiteral("smtp"), m_account.host.trimmed())
            .arg(m_account.port ? m_account.port : (tls ? 465 : 25))
            .toUtf8();
    const QByteArray mailFrom = '<' + from.toUtf8() + '>';
    curl_slist *rcpt = curl_slist_append(nullptr, ('<' + to.toUtf8() + '>').constData());
    const QByteArray user = m_account.user.toUtf8();
    const QByteArray password = m_account.password.toUtf8();

    curl_easy_setopt(h, CURLOPT_URL, url.constData());
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, c.error);
    curl_easy_setopt(
        h, CURLOPT_USE_SSL,
        long(m_account.security == MailSecurity::StartTls ? CURLUSESSL_ALL : CURLUSESSL_NONE));
    if (m_account.security != MailSecurity::Plain) {
        // CURL_BLOB_COPY makes libcurl keep its own copy, so this blob on the stack may go out of
        // scope.
        curl_blob blob{c.certificates.data(), size_t(c.certificates.size()), CURL_BLOB_COPY};
        curl_easy_setopt(h, CURLOPT_CAINFO_BLOB, &blob);
        curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    }
    if (m_account.authenticate) {
        curl_easy_setopt(h, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(h, CURLOPT_PASSWORD, password.constData());
        curl_easy_setopt(h, CURLOPT_LOGIN_OPTIONS, "AUTH=LOGIN");
    }
    curl_easy_setopt(h, CURLOPT_MAIL_FROM, mailFrom.constData());
    curl_easy_setopt(h, CURLOPT_MAIL_RCPT, rcpt);
    curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, curl_off_t(message.size()));
    curl_easy_setopt(h, CURLOPT_READFUNCTION, &Curl::read);
    curl_easy_setopt(h, CURLOPT_READDATA, &c);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &Curl::progress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &c);
    curl_easy_setopt(h, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(h, CURLOPT_DEBUGFUNCTION, &Curl::debug);
    curl_easy_setopt(h, CURLOPT_DEBUGDATA, &c);
    // Whole seconds, at least 1: 30000 ms gives 30 and 500 ms gives 1; with a speed floor of 1
    // byte per second, a transfer stalled that long is aborted.
    const long seconds = std::max(1, m_account.timeoutMs / 1000);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, seconds);
    curl_easy_setopt(h, CURLOPT_SERVER_RESPONSE_TIMEOUT, seconds);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, seconds);

    const CURLcode rc = curl_easy_perform(h);
    // The recipient list is detached from the handle before it is freed, as the handle outlives
    // this call.
    curl_easy_setopt(h, CURLOPT_MAIL_RCPT, nullptr);
    curl_slist_free_all(rcpt);
    c.upload.clear();
    if (rc == CURLE_OK) return {};
    if (rc == CURLE_ABORTED_BY_CALLBACK) return Status::failure(QStringLiteral("Cancelled"));
    const QString library = QString::fromUtf8(c.error[0] ? c.error : curl_easy_strerror(rc));
    return Status::failure(
        c.lastFailure.isEmpty() ? library : c.lastFailure + QStringLiteral(" (") + library + u')');
}

void SmtpClient::disconnect()
{
    // Destroying the Curl record cleans up the handle, which ends the connection libcurl held
    // open.
    m_curl.reset();
}

} // namespace velmora
