// Requests to velmora-webdb as anyone on the network may send them, handed to the pages the
// way the HTTP layer hands them over, without a socket. An input is "METHOD target", a line
// with the Cookie header ("$bob" and "$ann" stand for the sessions of two users logged on at
// the start), then the body. Whatever comes: a user without rights to change anything never
// changes the database, and no reply carries a password hash.
#include "fuzzsupport.h"

#include "core/database.h"
#include "core/passwordhash.h"
#include "data/schema.h"
#include "server/webrequest.h"

#include <QFile>

#include <sqlite3.h>

using namespace velmora;

namespace {

struct Server
{
    QString db;
    std::unique_ptr<WebStore> store;
    WebSessions sessions{std::chrono::hours(1)};
    std::unique_ptr<WebPages> pages;
    sqlite3 *watcher = nullptr; // a second connection: sees every commit of the server's
    QByteArray bob, ann;        // "VelmoraSession=<token>"
};
Server *server = nullptr;

void setupOrDie(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "fuzz_webrequest: cannot set up: %s\n", what);
        std::exit(1);
    }
}

QByteArray logon(const char *user, const char *password)
{
    const PageReply r =
        server->pages->logon(QString::fromLatin1(user), QString::fromLatin1(password));
    setupOrDie(r.status == 200, "logon");
    return r.setCookie.left(r.setCookie.indexOf(';'));
}

qint64 dataVersion()
{
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(server->watcher, "PRAGMA data_version", -1, &stmt, nullptr);
    qint64 v = -1;
    if (sqlite3_step(stmt) == SQLITE_ROW) v = sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
    return v;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz::startApplication(argc, argv);
    server = new Server;
    server->db = fuzz::folder() + QStringLiteral("/server.mdb");
    QFile::remove(server->db);
    setupOrDie(createDatabaseFile(server->db).ok(), "database");
    setupOrDie(sqlite3_open(QFile::encodeName(server->db).constData(), &server->watcher) ==
                   SQLITE_OK,
               "watcher");
    // Few hash rounds: the fuzzer logs on often. bob may only look at tasks; ann may change them.
    const QString users =
        QStringLiteral(
            "update users set UPassword='%1' where UserName='admin';"
            "insert into users (UserName, UPassword, Status, TaskShow, TaskNew, TaskEdit)"
            " values ('bob', '%2', 1, 1, 0, 0), ('ann', '%3', 1, 1, 1, 1);")
            .arg(hashPassword(QStringLiteral("admin-pw"), 10),
                 hashPassword(QStringLiteral("bob-pw"), 10),
                 hashPassword(QStringLiteral("ann-pw"), 10));
    setupOrDie(sqlite3_exec(server->watcher, users.toUtf8().constData(), nullptr, nullptr,
                            nullptr) == SQLITE_OK,
               "users");
    auto store = openSqliteWebStore(server->db);
    setupOrDie(store.ok(), "store");
    server->store = std::move(store).value();
    server->pages = std::make_unique<WebPages>(*server->store, server->sessions, false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 64 * 1024) return 0;
    // Sessions the input may have logged out come back.
    if (server->bob.isEmpty() || !server->sessions.find(WebPages::tokenOf(server->bob)))
        server->bob = logon("bob", "bob-pw");
    if (server->ann.isEmpty() || !server->sessions.find(WebPages::tokenOf(server->ann)))
        server->ann = logon("ann", "ann-pw");

    const QByteArray input = fuzz::bytesOf(data, size);
    const qsizetype end1 = input.indexOf('\n');
    if (end1 < 0) return 0;
    const qsizetype end2 = input.indexOf('\n', end1 + 1);
    const QByteArray line = input.left(end1);
    const qsizetype blank = line.indexOf(' ');
    if (blank < 0) return 0;
    WebRequest request;
    request.method = line.left(blank);
    request.target = line.mid(blank + 1);
    request.cookie = input.mid(end1 + 1, end2 < 0 ? -1 : end2 - end1 - 1);
    request.body = end2 < 0 ? QByteArray() : input.mid(end2 + 1);
    const bool asAnn = request.cookie.contains("$ann");
    request.cookie.replace("$bob", server->bob).replace("$ann", server->ann);
    // Only ann may change rows (tasks); bob, a stranger and a logon change nothing.
    const bool mayChange = asAnn;

    const qint64 before = dataVersion();
    const PageReply reply = handleWebRequest(*server->pages, request);
    FUZZ_CHECK(!reply.body.contains("pbkdf2-sha256$"));
    FUZZ_CHECK(reply.status == 200 || reply.status >= 400);
    if (!mayChange) FUZZ_CHECK(dataVersion() == before);
    return 0;
}
