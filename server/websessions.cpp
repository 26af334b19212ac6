/*
 * Holds the issued sessions in a hash keyed by hex token, with every access under one mutex. add
 * makes a random token, stamps the session as used now and makes room when the table is full. find
 * hands out a live session and renews its stamp, or drops it once it has been idle past the limit.
 * Expired sessions are otherwise swept only when a new one is added.
 */
#include "server/websessions.h"

#include <QRandomGenerator>

namespace velmora {

WebSessions::WebSessions(std::chrono::seconds idleLimit)
    : m_idleLimit(idleLimit)
{}

QByteArray WebSessions::add(std::shared_ptr<WebSession> session)
{
    quint32 words[8];
    QRandomGenerator::system()->fillRange(words);
    // 8 words × 4 bytes = 32 random bytes, giving a 64-character hex token.
    const QByteArray token =
        QByteArray(reinterpret_cast<const char *>(words), sizeof(words)).toHex();
    const Clock::time_point now = Clock::now();
    session->lastUsed = now;
    std::lock_guard lock(m_mutex);
    dropExpired(now);
    // A linear scan over up to 10000 sessions, done only when full after the sweep.
    if (m_sessions.size() >= kMaxSessions) {
        // The least recently used session makes room: a flood of logons cannot exhaust memory.
        auto oldest = m_sessions.begin();
        for (auto it = m_sessions.begin(); it != m_sessions.end(); ++it)
            if (it.value()->lastUsed < oldest.value()->lastUsed) oldest = it;
        m_sessions.erase(oldest);
    }
    m_sessions.insert(token, std::move(session));
    return token;
}

std::shared_ptr<WebSession> WebSessions::find(const QByteArray &token)
{
    if (token.isEmpty()) return nullptr;
    const Clock::time_point now = Clock::now();
    std::lock_guard lock(m_mutex);
    auto it = m_sessions.find(token);
    if (it == m_sessions.end()) return nullptr;
    // Idle time counts from the last find or add; a session idle exactly the limit is still live.
    if (now - it.value()->lastUsed > m_idleLimit) {
        m_sessions.erase(it);
        return nullptr;
    }
    it.value()->lastUsed = now;
    return it.value();
}

void WebSessions::remove(const QByteArray &token)
{
    std::lock_guard lock(m_mutex);
    m_sessions.remove(token);
}

int WebSessions::count()
{
    std::lock_guard lock(m_mutex);
    return int(m_sessions.size());
}

void WebSessions::dropExpired(Clock::time_point now)
{
    for (auto it = m_sessions.begin(); it != m_sessions.end();) {
        if (now - it.value()->lastUsed > m_idleLimit)
            it = m_sessions.erase(it);
        else
            ++it;
    }
}

} // namespace velmora
