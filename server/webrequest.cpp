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
    if (request.method == "GET" || request.method == "HEAD") { // httplib answers HEAD by GET
        if (path == "/logon.asp") {
            const auto [user, password] = logonParams(request.target);
            return pages.logon(user, password);
        }
        if (path == "/getdata.asp") return pages.getdata(request.cookie, sqlParam(request.target));
        if (path == "/exedata.asp") return pages.exedata(request.cookie, sqlParam(request.target));
        if (path == "/logout.asp") return pages.logout(request.cookie);
    } else if (request.method == "POST" && path == "/putdata.asp") {
        return pages.putdata(request.cookie, request.body);
    }
    PageReply notFound;
    notFound.status = 404;
    notFound.contentType = "text/plain; charset=utf-8";
    notFound.body = "Not found";
    return notFound;
}

} // namespace velmora
