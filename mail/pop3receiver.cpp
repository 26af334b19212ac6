/*
 * Runs receivePop3Messages on a QThread this object owns and re-posts progress and the result as
 * queued calls, so both signals are emitted on this object's thread.
 */
#include "mail/pop3receiver.h"

namespace velmora {

Pop3Receiver::Pop3Receiver(QObject *parent)
    : QObject(parent)
{}

Pop3Receiver::~Pop3Receiver()
{
    // The worker captures this and m_cancel, so the thread must end before the object does.
    cancel();
    wait();
}

void Pop3Receiver::start(const Pop3Account &account)
{
    // Only one conversation at a time: a previous thread is joined and deleted first.
    wait();
    m_cancel = false;
    m_thread = QThread::create([this, account] {
        auto got = receivePop3Messages(
            account,
            [this](int k, int n) {
                QMetaObject::invokeMethod(
                    this, [this, k, n] { Q_EMIT progress(k, n); }, Qt::QueuedConnection);
            },
            &m_cancel);
        const bool ok = got.ok();
        const QString error = ok ? QString() : got.error();
        QVector<QByteArray> messages = ok ? std::move(got).value() : QVector<QByteArray>();
        QMetaObject::invokeMethod(
            this, [this, ok, error, messages] { Q_EMIT finished(ok, error, messages); },
            Qt::QueuedConnection);
    });
    m_thread->start();
}

void Pop3Receiver::wait()
{
    if (!m_thread) return;
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
}

} // namespace velmora
