#pragma once

#include "core/session.h"

#include <QByteArray>
#include <QHash>

#include <chrono>
#include <memory>
#include <mutex>

namespace velmora {

// One logged-on client: its core session (user, rights, the rows it is creating) and a lock
// that lets one request at a time act for it.
struct WebSession
{
    Session session;
    std::mutex busy;
    std::chrono::steady_clock::time_point lastUsed;
};

// The sessions the server has issued, by their token: 32 random bytes from the system's
// generator, written as hex. A session ends at logout or when it has been idle too long.
class WebSessions
{
public:
    using Clock = std::chrono::steady_clock;
    static constexpr int kMaxSessions = 10000;

    explicit WebSessions(std::chrono::seconds idleLimit);

    // Keeps `session` under a new token and returns the token.
    QByteArray add(std::shared_ptr<WebSession> session);
    // The live session of a token, marked as used now; null for an unknown or expired token.
    std::shared_ptr<WebSession> find(const QByteArray &token);
    void remove(const QByteArray &token);
    int count();

private:
    void dropExpired(Clock::time_point now); // with m_mutex held

    std::chrono::seconds m_idleLimit;
    std::mutex m_mutex;
    QHash<QByteArray, std::shared_ptr<WebSession>> m_sessions;
};

} // namespace velmora
