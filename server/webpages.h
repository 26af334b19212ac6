#pragma once

#include "server/logonthrottle.h"
#include "server/websessions.h"
#include "server/webstore.h"

#include <QByteArray>
#include <QString>

#include <QHash>

#include <memory>
#include <mutex>

namespace velmora {

struct PageReply
{
    int status = 200;
    QByteArray contentType = "text/xml; charset=utf-8";
    QByteArray body;
    QByteArray setCookie; // the whole Set-Cookie value, "" when none
    int retryAfter = 0;   // seconds, sent as Retry-After when not 0
    // For the server's log: who asked, and what a write wrote (never a password or a token).
    QString user;
    QString note;
};

// What one client may take of the server.
struct WebLimits
{
    int requestsPerSession = 4;         // requests of one session served at once
    qsizetype replyBytes = 256LL << 20; // the largest rowset a query answers
    int replyRows = 1000000;            // and its most rows
};

// The five server pages of the remote mode, without the HTTP around them. "logon.asp" checks
// the user and issues the session; every other page answers 401 and nothing else without one.
// Each request acts for the session's own user on the calling thread.
class WebPages
{
public:
    static constexpr const char *kCookieName = "VelmoraSession";

    WebPages(WebStore &store, WebSessions &sessions, bool secureCookie, WebLimits limits = {},
             LogonThrottle *throttle = nullptr);

    // `address` is the client's, for the throttle of wrong logons.
    PageReply logon(const QString &userName, const QString &password,
                    const QByteArray &address = QByteArray());
    PageReply getdata(const QByteArray &cookieHeader, const QString &sql);
    PageReply putdata(const QByteArray &cookieHeader, const QByteArray &body);
    PageReply exedata(const QByteArray &cookieHeader, const QString &sql);
    PageReply logout(const QByteArray &cookieHeader);

    // The session token of a Cookie header, "" when it carries none.
    static QByteArray tokenOf(const QByteArray &cookieHeader);

private:
    // Runs `work` acting for the session of the cookie. Work that changes the session (saves)
    // holds the session for its whole run; a read acts for a copy, so that the requests of one
    // client read in parallel.
    PageReply checkLogon(const QString &userName, const QString &password);

    enum class Hold { WholeRun, Copy };
    template <class Work>
    PageReply withSession(const QByteArray &cookieHeader, Hold hold, Work work);

    WebStore &m_store;
    WebSessions &m_sessions;
    bool m_secureCookie;
    WebLimits m_limits;
    LogonThrottle *m_throttle;
    std::mutex m_busyMutex;
    QHash<QByteArray, int> m_busy; // requests running, by session token
};

} // namespace velmora
