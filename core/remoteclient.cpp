#include "core/remoteclient.h"

#include "core/httpget.h"
#include "core/recordset.h"
#include "core/rowsetxml.h"
#include "core/session.h"

#include <QCoreApplication>
#include <QUrl>
#include <QXmlStreamReader>

namespace velmora {
namespace {

// A save may carry thousands of rows; it is given more time than a query.
constexpr int kSaveDeadlineMs = 120000;

QString tr(const char *text)
{
    return QCoreApplication::translate("velmora", text);
}

QString encoded(const QString &value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

HttpReply send(const Session &s, const QString &address, const QByteArray *body = nullptr,
               int deadlineMs = 5000)
{
    HttpRequest request;
    request.address = address;
    request.cookie = s.WebCookie;
    request.deadlineMs = deadlineMs;
    if (body) {
        request.post = true;
        request.body = *body;
        request.contentType = "text/xml; charset=utf-8";
    }
    return httpExchange(request);
}

// Servers and proxies refuse addresses much longer than this (414).
constexpr int kLongestAddress = 4000;

// A page asked with one statement: in the address as the remote mode always did, or, when that
// would be too long for servers on the way, as the posted form "ID=...".
HttpReply sendStatement(const Session &s, const QString &page, const QString &sql)
{
    const QString address = remotePageAddress(s, page, sql);
    if (address.size() <= kLongestAddress) return send(s, address);
    HttpRequest request;
    request.address = s.WebBaseUrl + page;
    request.cookie = s.WebCookie;
    request.post = true;
    request.body = "ID=" + QUrl::toPercentEncoding(sql);
    // Not a form: HTTP libraries cap forms at a few KB, which is what this post is for.
    request.contentType = "text/plain; charset=utf-8";
    return httpExchange(request);
}

// Why a reply carries no result: the server's own words when it answered.
QString failureOf(const HttpReply &reply)
{
    if (!reply.answered)
        return reply.error.isEmpty()
                   ? tr("The remote database did not answer.")
                   : tr("The remote database did not answer: %1").arg(reply.error);
    QString text = httpBodyText(reply).trimmed();
    if (reply.status == 429) {
        // Throttled: the wait in the user's words, not the protocol's.
        const int s = qMax(1, reply.retryAfter);
        const QString wait = s == 1    ? tr("1 second")
                             : s < 120 ? tr("%1 seconds").arg(s)
                                       : tr("%1 minutes").arg((s + 59) / 60);
        if (text.isEmpty() || text.size() > 200)
            text = tr("The remote database takes no more attempts for now.");
        return tr("%1 Please try again in %2.").arg(text, wait);
    }
    if (reply.status == 401)
        return tr("The remote database asks for a new login (%1).")
            .arg(text.isEmpty() ? QStringLiteral("401") : text);
    if (text.size() > 500) text = text.left(500) + QStringLiteral("...");
    return tr("The remote database refused the request (HTTP %1): %2").arg(reply.status).arg(text);
}

// The session cookie of a Set-Cookie header ("name=value", attributes dropped).
QByteArray cookiePair(const QByteArray &setCookie)
{
    const int end = setCookie.indexOf(';');
    return (end < 0 ? setCookie : setCookie.left(end)).trimmed();
}

} // namespace

QString remotePageAddress(const Session &session, const QString &page, const QString &value)
{
    return session.WebBaseUrl + page + QStringLiteral("?ID=") + encoded(value);
}

Status RemoteDatabase::openRecordset(Recordset &rs, const QString &sql)
{
    rs.close();
    const Session &s = Session::current();
    const HttpReply reply = sendStatement(s, QStringLiteral("getdata.asp"), sql);
    if (!reply.answered || reply.status != 200) return Status::failure(failureOf(reply));
    if (Status st = readRowsetXml(reply.body, rs); !st)
        return Status::failure(tr("The server's reply cannot be read: %1").arg(st.error()));
    rs.setSource({RecordsetSource::Remote, s.WebBaseUrl});
    return {};
}

Status RemoteDatabase::saveRecordset(Recordset &rs)
{
    if (!rs.isOpen()) return Status::failure(tr("The record set is not open; nothing was saved."));
    if (!rs.hasPendingChanges()) return {};
    auto xml = writeRowsetXml(rs, true);
    if (!xml) return Status::failure(xml.error());
    const Session &s = Session::current();
    const HttpReply reply =
        send(s, s.WebBaseUrl + QStringLiteral("putdata.asp"), &xml.value(), kSaveDeadlineMs);
    if (!reply.answered) return Status::failure(failureOf(reply));

    // <saved status="Updated"><key row="i" field="f" value="k"/>...</saved>, or status "Not
    // Updated" with the message; row is the place among the posted new rows.
    QXmlStreamReader r(reply.body);
    QString status, message;
    struct Key
    {
        int row, field;
        qlonglong value;
    };
    QVector<Key> keys;
    while (!r.atEnd()) {
        if (r.readNext() != QXmlStreamReader::StartElement) continue;
        const QXmlStreamAttributes a = r.attributes();
        if (r.name() == u"saved") {
            status = a.value(QStringLiteral("status")).toString();
            message = a.value(QStringLiteral("message")).toString();
        } else if (r.name() == u"key") {
            keys.append({a.value(QStringLiteral("row")).toInt(),
                         a.value(QStringLiteral("field")).toInt(),
                         a.value(QStringLiteral("value")).toLongLong()});
        }
    }
    if (reply.status != 200 || r.hasError() || status != u"Updated") {
        if (!message.isEmpty()) return Status::failure(message);
        return Status::failure(reply.status == 200
                                   ? tr("The remote database sent no confirmation of the save; "
                                        "whether it was saved is unknown. Reload and check.")
                                   : failureOf(reply));
    }
    QVector<int> newRows;
    for (int row = 0; row < rs.storedRowCount(); ++row)
        if (rs.storedStatus(row) == Recordset::RowStatus::New) newRows.append(row);
    for (const Key &k : std::as_const(keys)) {
        if (k.row < 0 || k.row >= newRows.size() || k.field < 0 || k.field >= rs.fieldCount())
            return Status::failure(
                tr("The remote database confirmed the save with keys of rows it was not sent; "
                   "reload before going on."));
        rs.setStoredValue(newRows[k.row], k.field, k.value);
    }
    rs.acceptChanges();
    return {};
}

Status RemoteDatabase::execute(const QString &sql)
{
    const Session &s = Session::current();
    const HttpReply reply = sendStatement(s, QStringLiteral("exedata.asp"), sql);
    if (!reply.answered) return Status::failure(failureOf(reply));
    // "Not Updated" ends with "Updated" too: only the exact word counts.
    const QString text = httpBodyText(reply).trimmed();
    if (reply.status == 200 && text == u"Updated") return {};
    return Status::failure(text.isEmpty() ? failureOf(reply) : text);
}

Result<Recordset> remoteLogon(Session &session, const QString &userName, const QString &password)
{
    using R = Result<Recordset>;
    session.WebCookie.clear();
    const QString address = session.WebBaseUrl + QStringLiteral("logon.asp?ID=") +
                            encoded(userName) + QStringLiteral("&PW=") + encoded(password);
    const HttpReply reply = send(session, address);
    if (!reply.answered || (reply.status != 200 && reply.status != 401))
        return R::failure(failureOf(reply));
    Recordset rs;
    if (Status st = readRowsetXml(reply.body, rs); !st) {
        if (reply.status == 401) return rs; // a wrong pair, told without a record set
        return R::failure(st.error());
    }
    if (reply.status == 200 && rs.recordCount() > 0)
        session.WebCookie = cookiePair(reply.setCookie);
    return rs;
}

void remoteLogout(Session &session)
{
    if (!session.WebCookie.isEmpty())
        send(session, remotePageAddress(session, QStringLiteral("logout.asp"),
                                        QString::number(session.CurrentUserKey)));
    session.WebCookie.clear();
}

} // namespace velmora
