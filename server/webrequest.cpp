#include "server/webrequest.h"

#include <QString>

#include <utility>

namespace velmora {
namespace {

QByteArray pathOf(const QByteArray &target)
{
    const qsizetype q = target.indexOf('?');
    return q < 0 ? target : target.left(q);
}

// The raw query of a request, after "?".
QByteArray rawQuery(const QByteArray &target)
{
    const qsizetype q = target.indexOf('?');
    return q < 0 ? QByteArray() : target.mid(q + 1);
}

QString decoded(const QByteArray &raw)
{
    return QString::fromUtf8(QByteArray::fromPercentEncoding(raw));
}

// The SQL of "?ID=": everything after it, so that an "=" or "&" the client left unescaped
// stays part of the statement.
QString sqlParam(const QByteArray &target)
{
    const QByteArray query = rawQuery(target);
    return query.startsWith("ID=") ? decoded(query.mid(3)) : QString();
}

// "?ID=name&PW=password".
std::pair<QString, QString> logonParams(const QByteArray &target)
{
    const QByteArray query = rawQuery(target);
    if (!query.startsWith("ID=")) return {};
    const qsizetype pw = query.indexOf("&PW=");
    if (pw < 0) return {decoded(query.mid(3)), QString()};
    return {decoded(query.mid(3, pw - 3)), decoded(query.mid(pw + 4))};
}

} // namespace

PageReply handleWebRequest(WebPages &pages, const WebRequest &request)
{
    const QByteArray path = pathOf(request.target);
    const bool known = path == "/logon.asp" || path == "/getdata.asp" || path == "/exedata.asp" ||
                       path == "/logout.asp" || path == "/putdata.asp";
    // HEAD runs what GET runs: only a logon may be asked that way, never a statement.
    if (request.method == "GET" || (request.method == "HEAD" && path == "/logon.asp")) {
        if (path == "/logon.asp") {
            const auto [user, password] = logonParams(request.target);
            return pages.logon(user, password, request.address);
        }
        if (path == "/getdata.asp") return pages.getdata(request.cookie, sqlParam(request.target));
        if (path == "/exedata.asp") return pages.exedata(request.cookie, sqlParam(request.target));
        if (path == "/logout.asp") return pages.logout(request.cookie);
    } else if (request.method == "POST") {
        if (path == "/putdata.asp") return pages.putdata(request.cookie, request.body);
        // A statement too long for an address comes as the body "ID=...".
        const QString sql =
            request.body.startsWith("ID=") ? decoded(request.body.mid(3)) : QString();
        if (path == "/getdata.asp") return pages.getdata(request.cookie, sql);
        if (path == "/exedata.asp") return pages.exedata(request.cookie, sql);
    }
    PageReply refused;
    refused.status = known ? 405 : 404;
    refused.contentType = "text/plain; charset=utf-8";
    refused.body = known ? "Method not allowed" : "Not found";
    return refused;
}

} // namespace velmora
