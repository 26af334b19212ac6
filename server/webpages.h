#pragma once

#include "server/websessions.h"
#include "server/webstore.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace velmora {

struct PageReply
{
    int status = 200;
    QByteArray contentType = "text/xml; charset=utf-8";
    QByteArray body;
    QByteArray setCookie; // the whole Set-Cookie value, "" when none
};

// The five server pages of the remote mode, without the HTTP around them. "logon.asp" checks
// the user and issues the session; every other page answers 401 and nothing else without one.
// Each request acts for the session's own user on the calling thread.
class WebPages
{
public:
    static constexpr const char *kCookieName = "VelmoraSession";

    WebPages(WebStore &store, WebSessions &sessions, bool secureCookie);

    PageReply logon(const QString &userName, const QString &password);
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
    enum class Hold { WholeRun, Copy };
    template <class Work>
    PageReply withSession(const QByteArray &cookieHeader, Hold hold, Work work);

    WebStore &m_store;
    WebSessions &m_sessions;
    bool m_secureCookie;
};

} // namespace velmora
