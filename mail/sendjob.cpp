/*
 * Sends each mail in turn through one SmtpClient inside run(), which start() launches on a QThread
 * owned by the job; cancel() sets the flag that both the loop and the client check.
 */
#include "mail/sendjob.h"

namespace velmora {

SendJob::SendJob(SmtpAccount account, QVector<OutgoingMail> mails, QObject *parent)
    : QObject(parent)
    , m_account(std::move(account))
    , m_mails(std::move(mails))
{}

SendJob::~SendJob()
{
    cancel();
    wait();
}

void SendJob::start()
{
    // A second start() does nothing, so the job runs once.
    if (m_thread) return;
    m_thread.reset(QThread::create([this] { run(); }));
    m_thread->start();
}

bool SendJob::wait(int ms)
{
    if (!m_thread) return true;
    return ms < 0 ? m_thread->wait() : m_thread->wait(QDeadlineTimer(ms));
}

void SendJob::run()
{
    int sent = 0;
    int failures = 0;
    if (m_mails.isEmpty()) {
        // An empty list finishes at once without contacting the server.
        Q_EMIT finished(0, 0);
        return;
    }
    SmtpClient client(m_account);
    client.setCancelFlag(&m_cancel);
    client.setStatusHandler([this](const QString &line) { Q_EMIT status(line); });
    client.setProgressHandler([this](int percent) { Q_EMIT progress(percent); });
    if (Status st = client.connect(); !st) {
        Q_EMIT failed(-1, st.error());
        // A connection failure counts every mail as failed: 4 mails give finished(0, 4).
        Q_EMIT finished(0, int(m_mails.size()));
        return;
    }
    for (int i = 0; i < m_mails.size(); ++i) {
        if (m_cancel) {
            // The mail at i and all after it count as failed: 5 mails cancelled at i = 2 add 3,
            // with one `failed` signal for index 2.
            failures += int(m_mails.size()) - i;
            Q_EMIT failed(i, QStringLiteral("Cancelled"));
            break;
        }
        Q_EMIT sending(i);
        const OutgoingMail &mail = m_mails[i];
        Result<QByteArray> message = buildMailMessage(mail);
        Status st =
            message ? client.send(mail.fromAddress.trimmed(), mail.toAddress.trimmed(), *message)
                    : Status::failure(message.error());
        if (st) {
            ++sent;
            Q_EMIT accepted(i);
        } else {
            ++failures;
            Q_EMIT failed(i, st.error());
        }
    }
    client.disconnect();
    Q_EMIT finished(sent, failures);
}

} // namespace velmora
