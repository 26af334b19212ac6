#pragma once

#include "mail/imapclient.h"

#include <QObject>
#include <QThread>

#include <atomic>

namespace velmora {

// Runs an IMAP conversation on a thread of its own so that the window stays live; reports
// progress and the result back on the window's thread.
class ImapReceiver : public QObject
{
    Q_OBJECT
public:
    explicit ImapReceiver(QObject *parent = nullptr);
    ~ImapReceiver() override;

    // The messages of the account's folder; those whose Message-ID is in `knownIds` come with
    // their header only.
    void start(const ImapAccount &account, const QSet<QString> &knownIds);
    // The account's folders.
    void listFolders(const ImapAccount &account);
    void cancel() { m_cancel = true; }
    bool isRunning() const { return m_thread && m_thread->isRunning(); }
    // Waits for the conversation to end (after cancel(), at once).
    void wait();

Q_SIGNALS:
    void progress(int received, int total);
    void finished(bool ok, const QString &error, const QVector<velmora::ImapMessage> &messages);
    void foldersListed(bool ok, const QString &error, const QStringList &folders);

private:
    void run(std::function<void()> job);

    QThread *m_thread = nullptr;
    std::atomic_bool m_cancel = false;
};

} // namespace velmora
