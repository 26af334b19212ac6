// velmora-webdb: the server pages of the remote mode over one Velmora database.
#include "server/logonthrottle.h"
#include "server/webpages.h"
#include "server/webrequest.h"

#include "core/database.h"
#include "core/pgdatabase.h"
#include "files/databaseupgrade.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <pthread.h>
#include <sys/socket.h>
#include <thread>

using namespace velmora;

namespace {

// Printed to standard output for --help (exit code 0), and to standard error with exit code 2 when
// an option is unknown, lacks its value, has a number out of range, or when not exactly one of
// --db and --pg is given.
const char *kUsage =
    "usage: velmora-webdb (--db FILE | --pg CONNINFO) [--listen HOST:PORT]\n"
    "                     [--cert PEM --key PEM] [--threads N] [--idle-minutes M]\n"
    "                     [--query-seconds S] [--allow-empty-password] [--upgrade]\n"
    "Serves the pages of Velmora's remote mode (logon.asp, getdata.asp, putdata.asp,\n"
    "exedata.asp, logout.asp) over the database FILE, or the PostgreSQL database of the\n"
    "libpq connection string CONNINFO (its password from PGPASSWORD or ~/.pgpass, never in\n"
    "CONNINFO, which the process list shows). --listen defaults to 127.0.0.1:8080;\n"
    "with --cert and --key it speaks HTTPS only. N worker threads (default 8) each keep their\n"
    "own database connection; a session ends at logout or after M idle minutes (default 30).\n"
    "A client's statement ends with an error after S seconds (default 30); one session's\n"
    "requests take at most half of the workers. Wrong logons are throttled by user name and\n"
    "address. One line per request goes to standard error.\n"
    "Port 0 takes a free port; the first line written is the address it listens on.\n"
    "Passwords still stored as plain text are hashed at start; the server refuses to start\n"
    "while an administrator's password is empty, unless --allow-empty-password is given.\n"
    "A database an earlier Velmora wrote is served only after --upgrade brought it up to date\n"
    "(a file gets a backup beside it first).\n";

// Start-up errors go through here, so `return fail(...)` ends main with exit code 1, apart from
// the code 2 of a wrong command line.
int fail(const QString &message)
{
    std::fprintf(stderr, "velmora-webdb: %s\n", message.toLocal8Bit().constData());
    return 1;
}

// Copies a page's reply onto the HTTP response. Retry-After is sent only for a positive wait.
// Cache-Control: no-store goes on every answer, so no cache keeps a page's data or its cookie.
void answer(httplib::Response &res, const PageReply &page)
{
    res.status = page.status;
    if (page.retryAfter > 0) res.set_header("Retry-After", std::to_string(page.retryAfter));
    if (!page.setCookie.isEmpty()) res.set_header("Set-Cookie", page.setCookie.toStdString());
    res.set_header("Cache-Control", "no-store");
    res.set_content(page.body.constData(), size_t(page.body.size()), page.contentType.constData());
}

// The request as the pages take it.
PageReply handle(WebPages &pages, const httplib::Request &req)
{
    // Only the method, the raw target with its query, the Cookie header, the body and the peer
    // address reach the pages; every other header is dropped here.
    return handleWebRequest(
        pages, {QByteArray::fromStdString(req.method), QByteArray::fromStdString(req.target),
                QByteArray::fromStdString(req.get_header_value("Cookie")),
                QByteArray::fromStdString(req.body), QByteArray::fromStdString(req.remote_addr)});
}

// One line per request for an administrator: when, from where, who, which page, the answer and
// its milliseconds, and what a write wrote. The query and the body stay out: a logon's carries a
// password, and a statement may too.
// A text a client chose, fit for one line of the log: no control characters, no quotes.
QString logText(QString text)
{
    // Each control character, quote, backslash and DEL becomes '?', and the text is cut to 200
    // characters. For example, a\"b\nc becomes a?b?c. The user name is printed inside quotes, so
    // without this a name could end its field early or start a forged log line.
    for (QChar &c : text)
        if (c.unicode() < 0x20 || c == u'"' || c == u'\\' || c.unicode() == 0x7f) c = u'?';
    return text.left(200);
}

// req.path is logged rather than req.target, so the query string never reaches the log.
void logRequest(const httplib::Request &req, const PageReply &page, qint64 ms)
{
    const QByteArray line =
        QStringLiteral("%1 %2 %3 %4 %5 %6ms%7\n")
            .arg(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs),
                 logText(QString::fromStdString(req.remote_addr)),
                 page.user.isEmpty() ? QStringLiteral("-")
                                     : QStringLiteral("\"%1\"").arg(logText(page.user)),
                 logText(QString::fromStdString(req.method + " " + req.path)))
            .arg(page.status)
            .arg(ms)
            .arg(page.note.isEmpty() ? QString() : QStringLiteral(" ") + logText(page.note))
            .toUtf8();
    // One write per line, so that lines of parallel requests do not mix.
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
}

} // namespace

// The order of steps matters. Arguments are parsed, the database is prepared and checked, the
// start-up connections are closed, the stop signals are blocked, then the server is built, bound,
// its address printed, and it is served until a signal stops it.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QString db, pg, listen = QStringLiteral("127.0.0.1:8080"), cert, key;
    int threads = 8, idleMinutes = 30, querySeconds = 30;
    bool allowEmptyPassword = false, upgrade = false;
    const QStringList args = app.arguments();
    // Options may repeat; a later value overwrites an earlier one.
    for (int i = 1; i < args.size(); ++i) {
        const QString &a = args[i];
        // Takes the option's value and advances i past it, so the value is never parsed as an
        // option. It fails when the option is the last argument.
        auto next = [&](QString *out) {
            if (i + 1 >= args.size()) return false;
            *out = args[++i];
            return true;
        };
        QString number;
        bool ok = true;
        if (a == u"--help" || a == u"-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a == u"--db") {
            ok = next(&db);
        } else if (a == u"--pg") {
            ok = next(&pg);
        } else if (a == u"--listen") {
            ok = next(&listen);
        } else if (a == u"--query-seconds") {
            // toInt yields 0 for text that is not a number, so "abc", "0" and "-5" all fail the >
            // 0 test.
            ok = next(&number) && (querySeconds = number.toInt()) > 0;
        } else if (a == u"--allow-empty-password") {
            allowEmptyPassword = true;
        } else if (a == u"--cert") {
            ok = next(&cert);
        } else if (a == u"--key") {
            ok = next(&key);
        } else if (a == u"--threads") {
            // Only 1 to 256 threads are accepted; "300" or "0" gives the usage text.
            ok = next(&number) && (threads = number.toInt()) > 0 && threads <= 256;
        } else if (a == u"--upgrade") {
            upgrade = true;
        } else if (a == u"--idle-minutes") {
            ok = next(&number) && (idleMinutes = number.toInt()) > 0;
        } else {
            ok = false;
        }
        if (!ok) {
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    // Both given, or neither given, is a usage error.
    if (db.isEmpty() == pg.isEmpty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    if (cert.isEmpty() != key.isEmpty())
        return fail(QStringLiteral("--cert and --key go together"));
    const int colon = int(listen.lastIndexOf(u':'));
    bool portOk = false;
    const int port = colon > 0 ? listen.mid(colon + 1).toInt(&portOk) : -1;
    if (!portOk || port < 0 || port > 65535)
        return fail(QStringLiteral("--listen takes HOST:PORT, not \"%1\"").arg(listen));
    const std::string host = listen.left(colon).toStdString();

    // A non-empty text is only a notice and start-up goes on; an error stops it.
    const Result<QString> current = prepareServedDatabase(db, pg, upgrade);
    if (!current) return fail(current.error());
    if (!current->isEmpty()) std::fprintf(stderr, "velmora-webdb: %s\n", qPrintable(*current));
    auto store = db.isEmpty() ? openPgWebStore(pg) : openSqliteWebStore(db);
    if (!store) return fail(store.error());
    (*store)->setQuerySeconds(querySeconds);
    // The names returned are the administrators whose password is empty, which the message below
    // lists.
    const Result<QStringList> emptyPasswords = (*store)->secureUsers();
    if (!emptyPasswords) return fail(emptyPasswords.error());
    if (!emptyPasswords->isEmpty() && !allowEmptyPassword)
        return fail(QStringLiteral("the administrator %1 has an empty password: anyone who reaches "
                                   "the server could log on as them. Give them a password, or "
                                   "start with --allow-empty-password.")
                        .arg(emptyPasswords->join(QStringLiteral(", "))));
    // The workers open their own connections.
    Database::closeAll();
    PgDatabase::closeAll();

    // SIGINT and SIGTERM are taken by one thread that stops the server; the others never see
    // them (blocked before any thread starts).
    sigset_t stopSignals;
    // New threads inherit the signal mask, so it is set before the server's worker pool and the
    // stopper thread exist. This leaves sigwait in the stopper as the only taker of SIGINT and
    // SIGTERM.
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    std::unique_ptr<httplib::Server> server;
    if (cert.isEmpty()) {
        server = std::make_unique<httplib::Server>();
    } else {
        // The certificate and key are file paths; is_valid is false when either cannot be loaded.
        auto tls = std::make_unique<httplib::SSLServer>(cert.toLocal8Bit().constData(),
                                                        key.toLocal8Bit().constData());
        if (!tls->is_valid())
            return fail(
                QStringLiteral("the certificate %1 or the key %2 cannot be used").arg(cert, key));
        server = std::move(tls);
    }
    // httplib calls this to build its worker pool, so the number of threads serving requests is
    // --threads.
    server->new_task_queue = [threads] { return new httplib::ThreadPool(size_t(threads)); };
    // Request bodies above 64 MiB (64 << 20 = 67108864 bytes) are refused by httplib before any
    // page sees them.
    server->set_payload_max_length(64u << 20);
    // Reuse of an address left in TIME_WAIT, never sharing it with another running server.
    server->set_socket_options([](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    });

    WebSessions sessions{std::chrono::minutes(idleMinutes)};
    LogonThrottle throttle;
    WebLimits limits;
    // With 8 threads, one session may use 4 workers. With 1, 2 or 3 threads, threads / 2 is 0 or
    // 1, so max keeps the limit at 1.
    limits.requestsPerSession = std::max(1, threads / 2);
    // The flag passed is whether the server speaks HTTPS.
    WebPages pages(**store, sessions, !cert.isEmpty(), limits, &throttle);
    // Captures pages by reference; pages lives in main until the server has stopped serving. The
    // time logged covers handling and filling the response.
    const auto route = [&](const httplib::Request &req, httplib::Response &res) {
        QElapsedTimer clock;
        clock.start();
        const PageReply page = handle(pages, req);
        answer(res, page);
        logRequest(req, page, clock.elapsed());
    };
    for (const char *page :
         {"/logon.asp", "/getdata.asp", "/exedata.asp", "/logout.asp", "/putdata.asp"}) {
        server->Get(page, route); // HEAD too, which the pages refuse but for a logon
        server->Post(page, route);
    }

    const int bound = port == 0 ? server->bind_to_any_port(host) : port;
    if (bound < 0 || (port != 0 && !server->bind_to_port(host, port)))
        return fail(QStringLiteral("cannot listen on %1: the address is in use (another server "
                                   "runs there?) or not one of this machine")
                        .arg(listen));
    std::printf("%s://%s:%d/\n", cert.isEmpty() ? "http" : "https", host.c_str(), bound);
    std::fflush(stdout);

    // Once a signal arrives, server->stop() makes listen_after_bind return, and main then ends the
    // process normally. If that has not happened after 5 seconds, _Exit ends it at once, without
    // destructors or atexit handlers.
    std::thread stopper([&] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        // Running statements end at once on a file; the workers then finish their answers. A
        // statement the database server does not give up in time ends with the process.
        WebStore::stopStatements();
        server->stop();
        std::this_thread::sleep_for(std::chrono::seconds(5));
        std::fputs("velmora-webdb: stopped with requests still running\n", stderr);
        std::_Exit(0);
    });
    stopper.detach();
    // Blocks until the server stops; false means it stopped on an error, not on a signal.
    const bool served = server->listen_after_bind();
    return served ? 0 : fail(QStringLiteral("the server stopped on an error"));
}
