#pragma once

#include "mail/outgoingmail.h"
#include "mail/smtpclient.h"

#include <QObject>
#include <QThread>
#include <QVector>

#include <atomic>
#include <memory>

namespace velmora {

// Sends a list of messages over one SMTP connection in a worker thread and reports what
// happens. It never touches the database: the window records each accepted message when
// `accepted` arrives. Signals come from the worker thread (queued to receivers elsewhere).
class SendJob : public QObject
{
    Q_OBJECT
public:
    SendJob(SmtpAccount account, QVector<OutgoingMail> mails, QObject *parent = nullptr);
    ~SendJob() override; // cancels and waits

    void start();
    void cancel() { m_cancel = true; }
    bool isRunning() const { return m_thread && m_thread->isRunning(); }
    bool wait(int ms = -1);

Q_SIGNALS:
    void sending(int index);
    void progress(int percent);
    void status(const QString &line);
    void accepted(int index);
    void failed(int index, const QString &reason);
    // The connection failed before any message (index -1 in `failed` says why), or every
    // message has had its turn.
    void finished(int sentCount, int failedCount);

private:
    void run();

    SmtpAccount m_account;
    QVector<OutgoingMail> m_mails;
    std::unique_ptr<QThread> m_thread;
    std::atomic_bool m_cancel{false};
};

} // namespace velmora
