/*
 * Turns the five page calls into replies. logon asks the throttle, checks the name and password
 * through the store, and on success registers a fresh session and sets its cookie. getdata,
 * putdata and exedata find the session by the cookie's token and run their work inside
 * withSession. withSession caps how many requests of one session run at once, reloads the user's
 * rights, and then acts either on the session itself or on a copy of it. Replies are an XML
 * rowset, a saved element or plain text, and text and saved messages pass through withoutFolders
 * first.
 */
#include "server/webpages.h"

#include "core/conversions.h"
#include "core/recordset.h"
#include "core/rowsetxml.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QStringList>
#include <QXmlStreamWriter>

namespace velmora {
namespace {

QString tr(const char *text)
{
    // The same translation context as the store's tr, so server messages share one catalogue.
    return QCoreApplication::translate("velmora-webdb", text);
}

// A client learns nothing of the server's folders: a path in a message (the database's, or a
// temporary file's) is cut to its file name.
QString withoutFolders(const QString &text)
{
    // Built once. A match starts at the text's start or after a space, quote or "(", then needs at
    // least two "/name" parts; group 1 keeps the lead character and group 2 the last part. For
    // example, `cannot open "/srv/db/main.db"` becomes `cannot open "main.db"`. A relative
    // "db/main.db" does not match.
    static const QRegularExpression path(
        QStringLiteral(R"((^|[\s"'(])(?:/[^\s"'/()]+)+/([^\s"'/()]+))"));
    QString out = text;
    out.replace(path, QStringLiteral("\\1\\2"));
    return out;
}

PageReply textReply(int status, const QString &text)
{
    PageReply r;
    r.status = status;
    r.contentType = "text/plain; charset=utf-8";
    r.body = withoutFolders(text).toUtf8();
    return r;
}

PageReply rowsetReply(const Recordset &rs)
{
    // On success the reply keeps the default status 200 and the XML content type; a rowset that
    // cannot be written answers 500 with its error as text.
    auto xml = writeRowsetXml(rs);
    if (!xml) return textReply(500, xml.error());
    PageReply r;
    r.body = std::move(xml).value();
    return r;
}

// <saved status="..." message="..."> with the keys of the new rows.
struct NewKey
{
    // row counts among the posted new rows only (0 for the first new row), not among all stored
    // rows.
    int row, field;
    qlonglong value;
};
// The status attribute follows the HTTP status: 200 gives "Updated" and any other gives "Not
// Updated". The message attribute is left out when empty. The XML goes straight into the body,
// whose content type stays the default XML.
PageReply savedReply(int status, const QString &message, const QVector<NewKey> &keys = {})
{
    PageReply r;
    r.status = status;
    QXmlStreamWriter w(&r.body);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("saved"));
    w.writeAttribute(QStringLiteral("status"),
                     status == 200 ? QStringLiteral("Updated") : QStringLiteral("Not Updated"));
    if (!message.isEmpty()) w.writeAttribute(QStringLiteral("message"), withoutFolders(message));
    for (const NewKey &k : keys) {
        w.writeEmptyElement(QStringLiteral("key"));
        w.writeAttribute(QStringLiteral("row"), QString::number(k.row));
        w.writeAttribute(QStringLiteral("field"), QString::number(k.field));
        w.writeAttribute(QStringLiteral("value"), QString::number(k.value));
    }
    w.writeEndElement();
    w.writeEndDocument();
    return r;
}

PageReply notLoggedOn()
{
    return textReply(401, tr("Not logged on"));
}

} // namespace

// The store and sessions are held by reference and must outlive this object; with a null throttle,
// logon is never throttled.
WebPages::WebPages(WebStore &store, WebSessions &sessions, bool secureCookie, WebLimits limits,
                   LogonThrottle *throttle)
    : m_store(store)
    , m_sessions(sessions)
    , m_secureCookie(secureCookie)
    , m_limits(limits)
    , m_throttle(throttle)
{}

// The first ';'-separated part that starts with "VelmoraSession=" wins, trimmed of spaces. For
// example, "a=1; VelmoraSession=ab12" gives "ab12". Matching includes the '=', so a cookie named
// "VelmoraSessionX" is not taken.
QByteArray WebPages::tokenOf(const QByteArray &cookieHeader)
{
    const QByteArray name = QByteArray(kCookieName) + '=';
    for (const QByteArray &part : cookieHeader.split(';')) {
        const QByteArray pair = part.trimmed();
        if (pair.startsWith(name)) return pair.mid(name.size());
    }
    return QByteArray();
}

template <class Work>
PageReply WebPages::withSession(const QByteArray &cookieHeader, Hold hold, Work work)
{
    const QByteArray token = tokenOf(cookieHeader);
    std::shared_ptr<WebSession> web = m_sessions.find(token);
    // find answers null for an empty, unknown or idle-expired token, so a request without the
    // cookie gets 401.
    if (!web) return notLoggedOn();
    // One session's requests take part of the workers only, so that slow queries of one
    // client never keep the others waiting.
    const long user = web->session.CurrentUserKey;
    {
        std::lock_guard busy(m_busyMutex);
        // value() is 0 for a token not yet in the hash. With the default limit of 4, a fifth
        // concurrent request gets 429 and Retry-After 1, and it is not counted.
        if (m_busy.value(token) >= m_limits.requestsPerSession) {
            PageReply r = textReply(429, tr("Too many of your requests are running at once."));
            r.retryAfter = 1;
            return r;
        }
        // Counted before Release exists. Release's destructor undoes it on every return below,
        // including the 401 and 500 answers.
        ++m_busy[token];
    }
    struct Release
    {
        WebPages *pages;
        // token is a local declared before release, so it is still alive when ~Release runs.
        const QByteArray &token;
        ~Release()
        {
            std::lock_guard busy(pages->m_busyMutex);
            // The entry is dropped at zero so the hash only holds sessions with requests running.
            if (--pages->m_busy[token] <= 0) pages->m_busy.remove(token);
        }
    } release{this, token};
    // Waits while a whole-run request of the same session is working. Copy requests hold it only
    // until their copy is taken.
    std::unique_lock lock(web->busy);
    {
        // The refresh acts for the stored session itself, so the reloaded rights land in it and in
        // any copy taken afterwards.
        Session::ActingScope acting(web->session);
        // Rights as they stand now: a user whose rights were taken away, or who was removed,
        // acts with what is left.
        auto alive = m_store.refreshUser();
        if (!alive) return textReply(500, alive.error());
        if (!alive.value()) {
            // The user is gone: the session is dropped, so later requests with this cookie also
            // get 401.
            m_sessions.remove(token);
            return notLoggedOn();
        }
    }
    // The log names the user by key, e.g. "#42" for key 42, never by user name.
    const QString who = QStringLiteral("#%1").arg(user);
    // Saves and statements keep the lock while they work, so one session's writes run one at a
    // time and their changes to the session stay.
    if (hold == Hold::WholeRun) {
        Session::ActingScope acting(web->session);
        PageReply r = work();
        r.user = who;
        return r;
    }
    // The copy is taken under the lock, then the lock is freed so reads of one client run side by
    // side; whatever the work changes in the copy is dropped.
    Session copy = web->session;
    lock.unlock();
    Session::ActingScope acting(copy);
    PageReply r = work();
    r.user = who;
    return r;
}

PageReply WebPages::logon(const QString &userName, const QString &password,
                          const QByteArray &address)
{
    if (m_throttle) {
        // A throttled name and address get 429 without the password being checked at all.
        if (const int wait = m_throttle->wait(userName, address); wait > 0) {
            PageReply r = textReply(429, tr("Too many wrong logons for this user name."));
            r.retryAfter = wait;
            r.user = userName;
            r.note = QStringLiteral("throttled");
            return r;
        }
    }
    PageReply reply = checkLogon(userName, password);
    reply.user = userName;
    // Only a 401 counts as a failed logon; a 500 from the store counts neither way.
    if (m_throttle && reply.status == 401) {
        m_throttle->failed(userName, address);
        reply.note = QStringLiteral("wrong password or user name");
    } else if (m_throttle && reply.status == 200) {
        m_throttle->succeeded(userName, address);
    }
    return reply;
}

PageReply WebPages::checkLogon(const QString &userName, const QString &password)
{
    // A fresh session, bound and acting, so that the data layer's logon fills it. It is registered
    // only on success; otherwise it ends with this call.
    auto web = std::make_shared<WebSession>();
    m_store.bind(web->session);
    Session::ActingScope acting(web->session);
    auto ok = m_store.logon(userName, password);
    if (!ok) return textReply(500, ok.error());
    Recordset rs;
    if (ok.value()) {
        if (Status st = m_store.query(QStringLiteral("select * from users where PKey=") +
                                          QString::number(web->session.CurrentUserKey),
                                      rs);
            !st)
            return textReply(500, st.error());
    } else {
        // A wrong pair: a record set with no rows, as the client reads it.
        if (Status st = m_store.query(QStringLiteral("select * from users where 1=0"), rs); !st)
            return textReply(500, st.error());
    }
    // A wrong pair still gets the empty rowset as its body; only the status becomes 401.
    PageReply reply = rowsetReply(rs);
    if (!ok.value()) {
        reply.status = 401;
        return reply;
    }
    const QByteArray token = m_sessions.add(web);
    // Secure is added only when configured.
    reply.setCookie = QByteArray(kCookieName) + '=' + token + "; Path=/; HttpOnly; SameSite=Strict";
    if (m_secureCookie) reply.setCookie += "; Secure";
    return reply;
}

PageReply WebPages::getdata(const QByteArray &cookieHeader, const QString &sql)
{
    return withSession(cookieHeader, Hold::Copy, [&] {
        Recordset rs;
        if (Status st = m_store.query(sql, rs); !st) return textReply(400, st.error());
        // Rows are checked before the XML is built and bytes after it. With the default 256 << 20
        // bytes, the message reads 256 MB.
        if (rs.recordCount() > m_limits.replyRows)
            return textReply(400, tr("This query answers more than %1 rows; ask for fewer.")
                                      .arg(m_limits.replyRows));
        PageReply r = rowsetReply(rs);
        if (r.body.size() > m_limits.replyBytes)
            return textReply(400, tr("The answer to this query would be larger than %1 MB; ask "
                                     "for fewer rows or columns.")
                                      .arg(m_limits.replyBytes >> 20));
        r.note = QStringLiteral("%1 rows").arg(rs.recordCount());
        return r;
    });
}

PageReply WebPages::putdata(const QByteArray &cookieHeader, const QByteArray &body)
{
    // A save holds the session for its whole run.
    return withSession(cookieHeader, Hold::WholeRun, [&] {
        Recordset rs;
        if (Status st = readRowsetXml(body, rs); !st)
            return savedReply(400, tr("The server cannot read the record set it was sent: %1")
                                       .arg(st.error()));
        // Where the new rows are, counted among the posted new rows; the save drops deleted
        // rows from the record set, so their places are counted after it.
        QVector<int> newRows;
        // Deleted and Discarded rows before a new row shift its place after the save. For stored
        // rows [Deleted, New, Unmodified, New], newRows is [0, 2].
        int deleted = 0;
        // For the log: which rows of which table, by their keys as read.
        QStringList written;
        // The first field posted as a key; its table is used only in the log note.
        int keyField = -1;
        for (int f = 0; f < rs.fieldCount(); ++f)
            if (rs.field(f).key && keyField < 0) keyField = f;
        const QString table = keyField >= 0 ? rs.field(keyField).baseTable : QString();
        for (int row = 0; row < rs.storedRowCount(); ++row) {
            const auto status = rs.storedStatus(row);
            // Log entries are "-key" for a deleted row and "~key" for a modified one, taken from
            // the original key value.
            if (keyField >= 0 && (status == Recordset::RowStatus::Deleted ||
                                  status == Recordset::RowStatus::Modified))
                written << (status == Recordset::RowStatus::Deleted ? QStringLiteral("-")
                                                                    : QStringLiteral("~")) +
                               NullToEmpty(rs.storedOriginal(row, keyField));
            if (status == Recordset::RowStatus::Deleted ||
                status == Recordset::RowStatus::Discarded)
                ++deleted;
            else if (status == Recordset::RowStatus::New)
                newRows.append(row - deleted);
        }
        if (Status st = m_store.save(rs); !st) {
            // A refused save answers 409 with the store's message and no keys.
            PageReply r = savedReply(409, st.error());
            r.note = table + QStringLiteral(" refused");
            return r;
        }
        QVector<NewKey> keys;
        for (int i = 0; i < newRows.size(); ++i)
            for (int f = 0; f < rs.fieldCount(); ++f)
                if (rs.field(f).key && !isNull(rs.storedValue(newRows[i], f))) {
                    // After the save, each non-null key of a new row is reported under that row's
                    // place among the new rows.
                    keys.append({i, f, rs.storedValue(newRows[i], f).toLongLong()});
                    written << QStringLiteral("+%1").arg(keys.last().value);
                }
        PageReply r = savedReply(200, QString(), keys);
        // For example, "orders ~3,+17" for one changed row and one new row.
        r.note = table + u' ' + written.join(u',');
        return r;
    });
}

PageReply WebPages::exedata(const QByteArray &cookieHeader, const QString &sql)
{
    return withSession(cookieHeader, Hold::WholeRun, [&] {
        QStringList tables;
        PageReply r = textReply(200, QStringLiteral("Updated"));
        // tables is filled even when the statement fails, so the log note names what it would have
        // written.
        if (Status st = m_store.execute(sql, &tables); !st)
            r = textReply(400, QStringLiteral("Not Updated: ") + st.error());
        r.note = tables.join(u',');
        return r;
    });
}

// Runs outside withSession, so it neither counts as busy nor reloads rights. It answers 200 with
// an empty body and a cookie that expires at once.
PageReply WebPages::logout(const QByteArray &cookieHeader)
{
    const QByteArray token = tokenOf(cookieHeader);
    if (!m_sessions.find(token)) return notLoggedOn();
    m_sessions.remove(token);
    PageReply r;
    r.body = QByteArray(); // nothing to open as a record set
    r.setCookie = QByteArray(kCookieName) + "=; Path=/; Max-Age=0";
    return r;
}

} // namespace velmora
