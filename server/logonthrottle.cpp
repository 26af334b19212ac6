#include "server/logonthrottle.h"

#include <algorithm>

namespace velmora {
namespace {

QString nameKey(const QString &user)
{
    return user.trimmed().toLower(); // names match without case
}

QString pairKey(const QString &user, const QByteArray &address)
{
    return QString::fromLatin1(address) + u' ' + nameKey(user);
}

// Counts are kept for so many names and addresses at most: a flood of made-up names cannot
// exhaust memory.
constexpr int kMaxEntries = 100000;

} // namespace

LogonThrottle::LogonThrottle(std::function<Clock::time_point()> now)
    : m_now(std::move(now))
{}

int LogonThrottle::secondsUntil(const Count &c, Clock::time_point now)
{
    if (c.until <= now) return 0;
    const auto left = std::chrono::ceil<std::chrono::seconds>(c.until - now);
    return int(std::max<long long>(1, left.count()));
}

int LogonThrottle::wait(const QString &user, const QByteArray &address)
{
    const Clock::time_point now = m_now();
    std::lock_guard lock(m_mutex);
    const auto pair = m_pairs.constFind(pairKey(user, address));
    const auto name = m_names.constFind(nameKey(user));
    int seconds = 0;
    if (pair != m_pairs.cend()) seconds = secondsUntil(*pair, now);
    if (name != m_names.cend()) seconds = std::max(seconds, secondsUntil(*name, now));
    return seconds;
}

void LogonThrottle::count(Count &c, int limit, Clock::time_point now)
{
    ++c.failures;
    c.last = now;
    if (c.failures < limit) return;
    const int doublings = std::min(c.failures - limit, 20);
    const auto wait = std::min<std::chrono::seconds>(kFirstWait * (1LL << doublings), kLongestWait);
    c.until = now + wait;
}

void LogonThrottle::failed(const QString &user, const QByteArray &address)
{
    const Clock::time_point now = m_now();
    std::lock_guard lock(m_mutex);
    if (m_pairs.size() + m_names.size() > kMaxEntries) forgetOld(now);
    count(m_pairs[pairKey(user, address)], kPairLimit, now);
    count(m_names[nameKey(user)], kNameLimit, now);
}

void LogonThrottle::succeeded(const QString &user, const QByteArray &address)
{
    std::lock_guard lock(m_mutex);
    m_pairs.remove(pairKey(user, address));
    m_names.remove(nameKey(user));
}

void LogonThrottle::forgetOld(Clock::time_point now)
{
    // Failures older than the longest wait no longer count; when that is not enough, only the
    // names and pairs that wait now are kept.
    for (bool recentToo : {false, true}) {
        for (QHash<QString, Count> *counts : {&m_pairs, &m_names})
            for (auto it = counts->begin(); it != counts->end();)
                it = it->until <= now && (recentToo || now - it->last > kLongestWait)
                         ? counts->erase(it)
                         : ++it;
        if (m_pairs.size() + m_names.size() <= kMaxEntries / 2) return;
    }
}

} // namespace velmora
