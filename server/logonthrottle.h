#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <chrono>
#include <functional>
#include <mutex>

namespace velmora {

// Wrong logons counted by user name and address, and by name alone: after kPairLimit failures
// in a row of one name from one address, or kNameLimit of one name from anywhere, the name waits
// a time that doubles with each further failure, up to kLongestWait. A waiting attempt is not
// checked at all; other names and other addresses go on as usual. A right logon clears the
// counts of its name.
class LogonThrottle
{
public:
    using Clock = std::chrono::steady_clock;
    static constexpr int kPairLimit = 5;
    static constexpr int kNameLimit = 50;
    static constexpr std::chrono::seconds kFirstWait{30};
    static constexpr std::chrono::seconds kLongestWait{15 * 60};

    explicit LogonThrottle(std::function<Clock::time_point()> now = &Clock::now);

    // The seconds an attempt of `user` from `address` must wait; 0 when it may be checked.
    int wait(const QString &user, const QByteArray &address);
    void failed(const QString &user, const QByteArray &address);
    void succeeded(const QString &user, const QByteArray &address);

private:
    struct Count
    {
        int failures = 0;
        Clock::time_point until{};
        Clock::time_point last{};
    };
    static int secondsUntil(const Count &c, Clock::time_point now);
    void count(Count &c, int limit, Clock::time_point now);
    void forgetOld(Clock::time_point now); // with m_mutex held

    std::function<Clock::time_point()> m_now;
    std::mutex m_mutex;
    QHash<QString, Count> m_pairs; // "address name"
    QHash<QString, Count> m_names;
};

} // namespace velmora
