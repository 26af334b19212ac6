/*
 * Implements the read-only IMAP conversation declared in the header and the two entry points the
 * import uses. Every request goes through command(), which tags it, sends any literal once the
 * server asks for it, and collects untagged answers until its own tagged reply. readResponse()
 * builds each answer from readLine() and readBytes(), which share m_buffer, so bytes read ahead by
 * one call are used by the next. login() must come first because it opens the socket; examine()
 * then opens the folder that searchUids(), fetchHeaders() and fetchMessage() work on, and logout()
 * ends the session. m_sent logs each command as it is shown to the user.
 */
#include "mail/imapclient.h"

#include "mail/mailsocketreader.h"

#include "mail/mailmessage.h"

#include <QDeadlineTimer>
#include <QLocale>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslSocket>

#include <algorithm>

namespace velmora {

namespace {

// Passed to every MailSocketReader as its line limit; kMaxLiteral is checked in readResponse()
// before any literal byte is read.
constexpr qsizetype kMaxLine = 1 << 20;      // a line longer than this is not IMAP
constexpr qsizetype kMaxLiteral = 256 << 20; // nor a message larger than this
// The number of UIDs in one UID FETCH of headers: 120 UIDs take three commands, of 50, 50 and 20.
constexpr int kHeaderBatch = 50;
// Compared with an error's text to tell Cancel from a refusal: giveUp() and done() skip LOGOUT
// only for this text.
const QString kCancelled = QStringLiteral("Cancelled");

// A string as IMAP quotes it, or an empty array when it must travel as a literal (8-bit text,
// line ends, NUL).
QByteArray quoted(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    QByteArray out = "\"";
    for (char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        // The empty result is the caller's signal to send a literal. An empty `text` still gives
        // "\"\"", so an empty name is quoted, not sent as a literal.
        if (u >= 0x80 || u < 0x20 || u == 0x7f) return QByteArray();
        // Backslash and quote are escaped: a"b becomes "a\"b".
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + '"';
}

// "* 12 FETCH (UID 7 ...": the UID, 0 when the answer names none.
qint64 fetchUid(const QByteArray &text)
{
    // \b keeps the message's sequence number out: "* 12 FETCH (UID 7 BODY[] {}" gives 7, not 12.
    static const QRegularExpression uid(QStringLiteral("\\bUID (\\d+)"));
    const auto m = uid.match(QString::fromLatin1(text));
    return m.hasMatch() ? m.captured(1).toLongLong() : 0;
}

bool isFetch(const QByteArray &text)
{
    // Anchored at the start, so only untagged FETCH answers match, in any letter case.
    static const QRegularExpression fetch(QStringLiteral("^\\* \\d+ FETCH "),
                                          QRegularExpression::CaseInsensitiveOption);
    return fetch.match(QString::fromLatin1(text)).hasMatch();
}

// One token of a LIST answer at `pos`: an atom, a quoted string or a literal ("{}").
QByteArray listToken(const ImapResponse &r, qsizetype &pos, int &literal, bool *isNil)
{
    const QByteArray &t = r.text;
    while (pos < t.size() && t[pos] == ' ')
        ++pos;
    if (isNil) *isNil = false;
    // "{}" is the mark readResponse() leaves in place of a literal. `literal` counts the literals
    // used so far, and value() returns an empty array if the answer has fewer.
    if (t.mid(pos, 2) == "{}") {
        pos += 2;
        return r.literals.value(literal++);
    }
    QByteArray out;
    if (pos < t.size() && t[pos] == '"') {
        for (++pos; pos < t.size() && t[pos] != '"'; ++pos) {
            // A backslash is dropped and the byte after it is kept as it stands. The ++pos below
            // skips the closing quote.
            if (t[pos] == '\\' && pos + 1 < t.size()) ++pos;
            out += t[pos];
        }
        ++pos;
        return out;
    }
    while (pos < t.size() && t[pos] != ' ')
        out += t[pos++];
    // Only an unquoted atom can be NIL, so a quoted "NIL" stays a name.
    if (isNil) *isNil = out.compare("NIL", Qt::CaseInsensitive) == 0;
    return out;
}

QString uidSet(const QVector<qint64> &uids)
{
    QStringList parts;
    for (qint64 u : uids)
        parts << QString::number(u);
    // A plain comma list with no ranges: {3, 5, 9} gives "3,5,9".
    return parts.join(u',');
}

} // namespace

ImapClient::ImapClient(ImapAccount account)
    : m_account(std::move(account))
{}

ImapClient::~ImapClient()
{
    // Drops the connection at once, without sending LOGOUT.
    if (m_socket) m_socket->abort();
}

QString ImapClient::fail(const QString &what) const
{
    return QStringLiteral("IMAP server %1: %2").arg(m_account.host, what);
}

MailSocketReader ImapClient::reader()
{
    // A new reader on each call, but over the same socket and m_buffer, so bytes read past a line
    // stay for the next read.
    return {m_socket.get(), &m_buffer, m_cancel, m_account.timeoutMs,
            QStringLiteral("IMAP server %1").arg(m_account.host), kMaxLine};
}

Status ImapClient::waitForData()
{
    return reader().waitForData();
}

Result<QByteArray> ImapClient::readLine()
{
    return reader().readLine();
}

Result<QByteArray> ImapClient::readBytes(qsizetype n)
{
    // m_buffer is used first because readLine() may already hold part of the literal. At most the
    // missing count is read, so what follows the literal stays on the socket for readLine().
    while (m_buffer.size() < n) {
        if (m_socket->bytesAvailable() == 0) {
            if (Status s = waitForData(); !s) return Result<QByteArray>::failure(s.error());
        }
        m_buffer += m_socket->read(n - m_buffer.size());
    }
    QByteArray out = m_buffer.left(n);
    m_buffer.remove(0, n);
    return out;
}

Result<ImapResponse> ImapClient::readResponse()
{
    using R = Result<ImapResponse>;
    // Matches a line that ends in {n} or {n+}. With at most 10 digits the count fits in qint64 and
    // is checked against kMaxLiteral before anything is read.
    static const QRegularExpression literal(QStringLiteral("\\{(\\d{1,10})\\+?\\}$"));
    ImapResponse r;
    for (;;) {
        auto line = readLine();
        if (!line) return R::failure(line.error());
        const auto m = literal.match(QString::fromLatin1(*line));
        if (!m.hasMatch()) {
            r.text += *line;
            return r;
        }
        const qint64 n = m.captured(1).toLongLong();
        if (n > kMaxLiteral)
            return R::failure(fail(QStringLiteral("a message is too large (%1 bytes)").arg(n)));
        // "* 3 FETCH (UID 9 BODY[HEADER] {120}" is kept as "...BODY[HEADER] {}" and the 120 bytes
        // go to `literals`. The loop then reads the line that continues the answer, such as ")".
        r.text += line->left(m.capturedStart()) + "{}";
        auto bytes = readBytes(qsizetype(n));
        if (!bytes) return R::failure(bytes.error());
        r.literals.append(std::move(bytes).value());
    }
}

Status ImapClient::send(const QByteArray &bytes)
{
    if (m_socket->write(bytes) != bytes.size())
        return Status::failure(fail(m_socket->errorString()));
    return Status();
}

Result<QVector<ImapResponse>> ImapClient::command(const QList<QByteArray> &parts,
                                                  const QString &shown)
{
    using R = Result<QVector<ImapResponse>>;
    // m_tag 7 gives "A007". After 999 the tag simply grows longer ("A1000"), so tags stay unique.
    const QByteArray tag = 'A' + QByteArray::number(++m_tag).rightJustified(3, '0');
    // login() passes a masked `shown`, so the password never reaches m_sent.
    m_sent.append(shown.isEmpty() ? QString::fromUtf8(parts.value(0)) : shown);
    // parts[0] is the command with its plain arguments; each further part goes as a literal,
    // sent once the server has asked for it.
    QByteArray line = tag + ' ' + parts.value(0);
    QVector<ImapResponse> answers;
    auto tagged = [&](const ImapResponse &r) -> std::optional<Status> {
        if (!r.text.startsWith(tag + ' ')) return std::nullopt;
        QByteArray rest = r.text.mid(tag.size() + 1);
        if (rest.startsWith("OK")) return Status();
        // The server's own words tell a wrong password from a missing folder; the bracketed
        // response code is for programs.
        QString text = QString::fromUtf8(rest.mid(rest.indexOf(' ') + 1)).trimmed();
        // A bracketed response code such as "[AUTHENTICATIONFAILED]" is cut off; only the words
        // after it are kept.
        if (text.startsWith(u'[') && text.indexOf(u']') > 0)
            text = text.mid(text.indexOf(u']') + 1).trimmed();
        return Status::failure(
            fail(text.isEmpty() ? QStringLiteral("the request was refused") : text));
    };
    for (int i = 1; i < parts.size(); ++i) {
        // Each literal is announced as {size} at the end of the line, and its bytes are sent only
        // after the server's "+" continuation.
        line += " {" + QByteArray::number(parts[i].size()) + "}\r\n";
        if (Status s = send(line); !s) return R::failure(s.error());
        for (;;) {
            auto r = readResponse();
            if (!r) return R::failure(r.error());
            if (r->text.startsWith('+')) break;
            if (auto t = tagged(*r)) {
                if (!*t) return R::failure(t->error());
                // A tagged reply before the "+" ends the command even if it says OK, because the
                // literal was never sent.
                return R::failure(fail(QStringLiteral("the request was refused")));
            }
            answers.append(std::move(r).value());
        }
        // The literal's bytes begin the next line, so the next announcement or the final CRLF
        // follows right after them.
        line = parts[i];
    }
    if (Status s = send(line + "\r\n"); !s) return R::failure(s.error());
    for (;;) {
        auto r = readResponse();
        if (!r) return R::failure(r.error());
        if (auto t = tagged(*r)) {
            if (!*t) return R::failure(t->error());
            return answers;
        }
        // An untagged BYE ends any command but LOGOUT with the server's words. For LOGOUT, BYE is
        // the normal answer.
        if (r->text.startsWith("* BYE") && parts.value(0) != "LOGOUT")
            return R::failure(fail(QString::fromUtf8(r->text.mid(5)).trimmed()));
        answers.append(std::move(r).value());
    }
}

Status ImapClient::connectToServer()
{
    m_socket = std::make_unique<QSslSocket>();
    if (Status s = reader().connect(m_account.host, m_account.effectivePort(), m_account.security,
                                    m_account.caFile);
        !s)
        return s;
    auto greeting = readResponse();
    if (!greeting) return Status::failure(greeting.error());
    // The greeting must start with "* OK" or "* PREAUTH"; anything else fails with the text after
    // "* ".
    if (!greeting->text.startsWith("* OK") && !greeting->text.startsWith("* PREAUTH"))
        return Status::failure(fail(QString::fromUtf8(greeting->text.mid(2)).trimmed()));
    if (m_account.security == MailSecurity::StartTls) {
        if (auto reply = command({"STARTTLS"}); !reply) return Status::failure(reply.error());
        // Whatever came before the handshake must not be read as if it were protected.
        m_buffer.clear();
        // The TLS handshake starts here, and reader().encrypt() waits for it to finish before
        // anything else is sent.
        m_socket->startClientEncryption();
        if (Status s = reader().encrypt(); !s) return s;
    }
    return Status();
}

Status ImapClient::login()
{
    if (Status s = connectToServer(); !s) return s;
    const QByteArray user = quoted(m_account.user);
    const QByteArray pass = quoted(m_account.password);
    const QString shown = QStringLiteral("LOGIN %1 ****").arg(m_account.user);
    // If both values can be quoted, one plain line is sent. Otherwise both travel as literals in
    // raw UTF-8, for example a password with "é" or a user name with a line break.
    Result<QVector<ImapResponse>> r =
        !user.isEmpty() && !pass.isEmpty()
            ? command({"LOGIN " + user + ' ' + pass}, shown)
            : command({"LOGIN", m_account.user.toUtf8(), m_account.password.toUtf8()}, shown);
    return r ? Status() : Status::failure(r.error());
}

Result<QStringList> ImapClient::listFolders()
{
    using R = Result<QStringList>;
    auto r = command({"LIST \"\" \"*\""});
    if (!r) return R::failure(r.error());
    QStringList out;
    for (const ImapResponse &a : r.value()) {
        if (!a.text.startsWith("* LIST ")) continue;
        const qsizetype close = a.text.indexOf(')');
        if (close < 0) continue;
        // The flags run from after "* LIST " to the first ")". They are lower-cased so that
        // \NoSelect and \Noselect are both seen.
        const QByteArray flags = a.text.mid(7, close - 7).toLower();
        if (flags.contains("\\noselect") || flags.contains("\\nonexistent")) continue;
        qsizetype pos = close + 1;
        int literal = 0;
        (void)listToken(a, pos, literal, nullptr); // the hierarchy delimiter
        const QString name = QString::fromUtf8(listToken(a, pos, literal, nullptr));
        if (!name.isEmpty()) out << name;
    }
    // INBOX first, the rest as the server lists them.
    std::stable_partition(out.begin(), out.end(), [](const QString &n) {
        return n.compare(QStringLiteral("INBOX"), Qt::CaseInsensitive) == 0;
    });
    return out;
}

Status ImapClient::examine(const QString &folder)
{
    const QByteArray q = quoted(folder);
    auto r = q.isEmpty()
                 ? command({"EXAMINE", folder.toUtf8()}, QStringLiteral("EXAMINE ") + folder)
                 : command({"EXAMINE " + q});
    return r ? Status() : Status::failure(r.error());
}

Result<QVector<qint64>> ImapClient::searchUids(const QDate &since)
{
    using R = Result<QVector<qint64>>;
    QByteArray criteria = "ALL";
    if (since.isValid())
        criteria = "SINCE " + QLocale::c().toString(since, QStringLiteral("d-MMM-yyyy")).toLatin1();
    auto r = command({"UID SEARCH " + criteria});
    if (!r) return R::failure(r.error());
    QVector<qint64> uids;
    for (const ImapResponse &a : r.value()) {
        if (!a.text.startsWith("* SEARCH")) continue;
        // mid(8) skips "* SEARCH". Tokens that are not positive numbers are ignored, and several
        // SEARCH answers are merged, sorted and freed of duplicates.
        for (const QByteArray &n : a.text.mid(8).simplified().split(' ')) {
            bool ok = false;
            const qint64 u = n.toLongLong(&ok);
            if (ok && u > 0) uids.append(u);
        }
    }
    std::sort(uids.begin(), uids.end());
    uids.erase(std::unique(uids.begin(), uids.end()), uids.end());
    return uids;
}

Result<QVector<std::pair<qint64, QByteArray>>> ImapClient::fetchHeaders(const QVector<qint64> &uids)
{
    using R = Result<QVector<std::pair<qint64, QByteArray>>>;
    // With no UIDs, no command is sent at all.
    if (uids.isEmpty()) return QVector<std::pair<qint64, QByteArray>>();
    auto r = command({"UID FETCH " + uidSet(uids).toLatin1() + " (UID BODY.PEEK[HEADER])"});
    if (!r) return R::failure(r.error());
    QVector<std::pair<qint64, QByteArray>> out;
    for (const ImapResponse &a : r.value()) {
        if (!isFetch(a.text) || a.literals.isEmpty()) continue;
        const qint64 uid = fetchUid(a.text);
        // Only answers that carry a literal and name one of the UIDs asked for are kept, so
        // untagged FETCH answers about other messages are dropped.
        if (uids.contains(uid)) out.append({uid, a.literals.first()});
    }
    return out;
}

Result<QByteArray> ImapClient::fetchMessage(qint64 uid)
{
    using R = Result<QByteArray>;
    auto r = command({"UID FETCH " + QByteArray::number(uid) + " (UID BODY.PEEK[])"});
    if (!r) return R::failure(r.error());
    for (const ImapResponse &a : r.value()) {
        // The message must come back with its own UID. If no FETCH answer carries one, the failure
        // below says the message is gone.
        if (isFetch(a.text) && !a.literals.isEmpty() && fetchUid(a.text) == uid)
            return a.literals.first();
    }
    return R::failure(fail(QStringLiteral("message %1 is no longer in the folder").arg(uid)));
}

Status ImapClient::logout()
{
    // With no connection there is nothing to close, so this counts as success.
    if (!m_socket || m_socket->state() != QAbstractSocket::ConnectedState) return Status();
    auto r = command({"LOGOUT"});
    m_socket->disconnectFromHost();
    // Waits at most one second for the server to close.
    if (m_socket->state() != QAbstractSocket::UnconnectedState) m_socket->waitForDisconnected(1000);
    return r ? Status() : Status::failure(r.error());
}

Result<QVector<ImapMessage>> receiveImapMessages(const ImapAccount &account, const QDate &since,
                                                 const QSet<QString> &knownIds,
                                                 const std::function<void(int, int)> &progress,
                                                 const std::atomic_bool *cancel, QStringList *sent)
{
    using R = Result<QVector<ImapMessage>>;
    ImapClient client(account);
    client.setCancelFlag(cancel);
    // Every return goes through here, so `sent` receives the command log on success, failure and
    // Cancel alike.
    auto finish = [&](R result) {
        if (sent) *sent = client.sent();
        return result;
    };
    // After a refusal the server still takes LOGOUT; after Cancel nobody waits for it.
    auto giveUp = [&](const QString &error) {
        if (error != kCancelled) (void)client.logout();
        return finish(R::failure(error));
    };
    if (Status s = client.login(); !s) return giveUp(s.error());
    const QString folder =
        account.folder.trimmed().isEmpty() ? QStringLiteral("INBOX") : account.folder.trimmed();
    if (Status s = client.examine(folder); !s) return giveUp(s.error());
    auto uids = client.searchUids(since);
    if (!uids) return giveUp(uids.error());
    const int total = int(uids->size());
    QVector<ImapMessage> out;
    for (int first = 0; first < total; first += kHeaderBatch) {
        const QVector<qint64> batch = uids->mid(first, kHeaderBatch);
        auto headers = client.fetchHeaders(batch);
        if (!headers) return giveUp(headers.error());
        for (const auto &[uid, header] : headers.value()) {
            // Cancel between messages: the one under way is received whole or not at all.
            if (cancel && cancel->load()) return giveUp(kCancelled);
            ImapMessage m;
            m.uid = uid;
            m.header = header;
            // The Message-ID is read from the header alone. If the header cannot be read, the ID
            // is empty, the message counts as unknown, and its body is fetched.
            m.messageId = readMimeMessage(header).valueOr(MailMessage()).messageId;
            m.known = !m.messageId.isEmpty() && knownIds.contains(m.messageId);
            if (!m.known) {
                auto raw = client.fetchMessage(uid);
                if (!raw) return giveUp(raw.error());
                m.raw = std::move(raw).value();
            }
            out.append(std::move(m));
            // `total` is the number of UIDs found, but progress counts messages whose header came
            // back, so the count can end below `total`.
            if (progress) progress(int(out.size()), total);
        }
    }
    if (Status s = client.logout(); !s) return finish(R::failure(s.error()));
    return finish(out);
}

Result<QStringList> listImapFolders(const ImapAccount &account, const std::atomic_bool *cancel)
{
    ImapClient client(account);
    client.setCancelFlag(cancel);
    // Returns at once only on Cancel. After a failed login or LIST, LOGOUT is still sent before
    // the result is returned.
    auto done = [&](Result<QStringList> r) {
        if (!r && r.error() == kCancelled) return r;
        (void)client.logout();
        return r;
    };
    if (Status s = client.login(); !s) return done(Result<QStringList>::failure(s.error()));
    return done(client.listFolders());
}

} // namespace velmora
