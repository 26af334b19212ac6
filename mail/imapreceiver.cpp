/*
 * Runs one IMAP job at a time on a worker thread created for that job, and sends progress and
 * results back as signals on the thread this object lives on. start and listFolders hand their
 * work to run, which first joins any earlier thread. The atomic m_cancel is shared with the job so
 * that cancel() can reach it. wait() joins the thread and deletes it.
 */
#include "mail/imapreceiver.h"

namespace velmora {

ImapReceiver::ImapReceiver(QObject *parent)
    : QObject(parent)
{}

ImapReceiver::~ImapReceiver()
{
    // The flag is raised before joining, so the job that was handed the flag can see it while the
    // destructor waits.
    cancel();
    wait();
}

void ImapReceiver::run(std::function<void()> job)
{
    wait();
    // The flag is reset only after the old thread is joined, so the old job never sees its cancel
    // undone.
    m_cancel = false;
    m_thread = QThread::create(std::move(job));
    m_thread->start();
}

void ImapReceiver::start(const ImapAccount &account, const QSet<QString> &knownIds)
{
    run([this, account, knownIds] {
        auto got = receiveImapMessages(
            account, QDate(), knownIds,
            [this](int k, int n) {
                // Queued to this object, so the signal is emitted on its own thread and not on the
                // worker.
                QMetaObject::invokeMethod(
                    this, [this, k, n] { Q_EMIT progress(k, n); }, Qt::QueuedConnection);
            },
            &m_cancel);
        const bool ok = got.ok();
        const QString error = ok ? QString() : got.error();
        QVector<ImapMessage> messages = ok ? std::move(got).value() : QVector<ImapMessage>();
        QMetaObject::invokeMethod(
            this, [this, ok, error, messages] { Q_EMIT finished(ok, error, messages); },
            Qt::QueuedConnection);
    });
}

void ImapReceiver::listFolders(const ImapAccount &account)
{
    run([this, account] {
        auto got = listImapFolders(account, &m_cancel);
        const bool ok = got.ok();
        const QString error = ok ? QString() : got.error();
        const QStringList folders = got.valueOr(QStringList());
        QMetaObject::invokeMethod(
            this, [this, ok, error, folders] { Q_EMIT foldersListed(ok, error, folders); },
            Qt::QueuedConnection);
    });
}

// After this returns, m_thread is null, so isRunning() reports false and run() can start the next
// job.
void ImapReceiver::wait()
{
    if (!m_thread) return;
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
}

} // namespace velmora
