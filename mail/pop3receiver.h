#pragma once

#include "mail/pop3client.h"

#include <QObject>
#include <QThread>

#include <atomic>

namespace velmora {

// Runs the POP3 conversation on a thread of its own so that the window stays live; reports
// progress and the result back on the window's thread.
class Pop3Receiver : public QObject
{
    Q_OBJECT
public:
    explicit Pop3Receiver(QObject *parent = nullptr);
    ~Pop3Receiver() override;

    void start(const Pop3Account &account);
    void cancel() { m_cancel = true; }
    bool isRunning() const { return m_thread && m_thread->isRunning(); }
    // Waits for the conversation to end (after cancel(), at once).
    void wait();

Q_SIGNALS:
    void progress(int received, int total);
    void finished(bool ok, const QString &error, const QVector<QByteArray> &messages);

private:
    QThread *m_thread = nullptr;
    std::atomic_bool m_cancel = false;
};

} // namespace velmora
