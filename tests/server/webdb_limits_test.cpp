// What one client may take of velmora-webdb: time, workers, logon attempts, the address; and
// what the server leaves behind for an administrator (its log).
#include "webdbfixture.h"

#include "core/dataaccess.h"
#include "core/httpget.h"
#include "core/recordset.h"
#include "core/remoteclient.h"
#include "core/userauth.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>
#include <QUrl>

#include <atomic>
#include <memory>
#include <vector>

using namespace velmora;
using namespace velmora::test;

namespace {

// Counts for ever; only the time limit ends it.
const char *kEndless =
    "with recursive c(x) as (select 1 union all select x + 1 from c) select count(*) from c";

HttpReply get(const QString &address, const QByteArray &cookie, int deadlineMs = 5000)
{
    HttpRequest request;
    request.address = address;
    request.cookie = cookie;
    request.deadlineMs = deadlineMs;
    return httpExchange(request);
}

} // namespace

// Eight endless queries of one user hold every worker they may; another user is answered
// meanwhile, each endless one ends with the limit's error, and SIGTERM stops the server while
// such queries run.
TEST_P(WebDbStoreTest, SlowQueriesOfOneUserKeepNobodyElseWaiting)
{
    ASSERT_TRUE(startServer({"--threads", "16", "--query-seconds", "10"}));
    Session ann, bob;
    for (auto [s, user] : {std::pair{&ann, "ann"}, std::pair{&bob, "bob"}}) {
        pointAt(*s);
        Session::ActingScope acting(*s);
        ASSERT_TRUE(Logon(user, QString::fromLatin1(user) + "-pw").valueOr(false));
    }
    const QString endless = remotePageAddress(ann, "getdata.asp", kEndless);
    auto launch = [&](std::vector<std::unique_ptr<QThread>> &threads,
                      std::vector<HttpReply> &replies, std::atomic<int> &done) {
        replies.resize(8);
        for (int i = 0; i < 8; ++i) {
            threads.emplace_back(QThread::create([&, i] {
                // Sent again while a check of the test's own holds the last place.
                do
                    replies[i] = get(endless, ann.WebCookie, 120000);
                while (replies[i].status == 429);
                ++done;
            }));
            threads.back()->start();
        }
    };
    // Once all eight run, ann's next request finds no worker left to her: only those eight and
    // this check are ever under way.
    auto waitUntilAnnIsBusy = [&] {
        for (int i = 0; i < 2000; ++i) {
            if (get(remotePageAddress(ann, "getdata.asp", "select 1"), ann.WebCookie).status == 429)
                return true;
            QThread::yieldCurrentThread();
        }
        return false;
    };

    std::vector<std::unique_ptr<QThread>> threads;
    std::vector<HttpReply> replies;
    std::atomic<int> done{0};
    launch(threads, replies, done);
    ASSERT_TRUE(waitUntilAnnIsBusy());
    const HttpReply other =
        get(remotePageAddress(bob, "getdata.asp", "select count(*) as n from Task"), bob.WebCookie);
    EXPECT_EQ(other.status, 200) << other.body.toStdString();
    EXPECT_EQ(done, 0) << "the slow queries were still running when bob was answered";
    for (auto &t : threads)
        ASSERT_TRUE(t->wait(120000));
    for (const HttpReply &r : replies) {
        EXPECT_EQ(r.status, 400);
        EXPECT_TRUE(r.body.contains("longer than 10 seconds")) << r.body.toStdString();
    }

    // SIGTERM while they run.
    threads.clear();
    std::vector<HttpReply> stopped;
    std::atomic<int> ended{0};
    launch(threads, stopped, ended);
    ASSERT_TRUE(waitUntilAnnIsBusy());
    m_server.terminate();
    EXPECT_TRUE(m_server.waitForFinished(60000));
    for (auto &t : threads)
        ASSERT_TRUE(t->wait(120000));
    for (const HttpReply &r : stopped)
        EXPECT_TRUE(r.status != 200) << r.body.toStdString();
}

// Wrong logons for one name wait after five, with Retry-After, and the right password is not
// even checked then; other names and the program's message are as usual.
TEST_P(WebDbStoreTest, WrongLogonsAreThrottledByNameAndAddress)
{
    ASSERT_TRUE(startServer());
    exec(QStringLiteral("update users set UPassword='%1' where UserName='admin'")
             .arg(hashPassword("right")));
    auto logon = [&](const QString &user, const QString &password) {
        return get(m_url + "logon.asp?ID=" + QUrl::toPercentEncoding(user) +
                       "&PW=" + QUrl::toPercentEncoding(password),
                   QByteArray());
    };
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(logon("admin", "wrong").status, 401) << i;
    const HttpReply throttled = logon("ADMIN", "right");
    EXPECT_EQ(throttled.status, 429);
    EXPECT_GE(throttled.retryAfter, 1);
    EXPECT_LE(throttled.retryAfter, 15 * 60);
    EXPECT_TRUE(throttled.setCookie.isEmpty());
    EXPECT_EQ(logon("bob", "bob-pw").status, 200);

    // The program says so plainly, with the wait.
    Session &s = Session::current();
    pointAt(s);
    const Result<bool> told = Logon("admin", "right");
    ASSERT_FALSE(told.ok());
    EXPECT_TRUE(told.error().contains("try again in")) << told.error().toStdString();
    EXPECT_TRUE(told.error().contains("second")) << told.error().toStdString();
}

TEST_P(WebDbStoreTest, ASecondServerOnAnAddressInUseDoesNotStart)
{
    ASSERT_TRUE(startServer());
    const QString address = QUrl(m_url).host() + u':' + QString::number(QUrl(m_url).port());
    QProcess second;
    const QStringList database =
        m_kind == StoreKind::Sqlite ? QStringList{"--db", m_db} : QStringList{"--pg", m_conninfo};
    second.start(VELMORA_WEBDB,
                 database + QStringList{"--listen", address, "--allow-empty-password"});
    ASSERT_TRUE(second.waitForFinished(60000));
    EXPECT_NE(second.exitCode(), 0);
    const QString said = QString::fromUtf8(second.readAllStandardError());
    EXPECT_TRUE(said.contains(address)) << said.toStdString();
    EXPECT_TRUE(said.contains("in use")) << said.toStdString();
}

// A statement too long for an address travels as a POST, for queries and statements alike.
TEST_P(WebDbStoreTest, LongStatementsArePosted)
{
    ASSERT_TRUE(startServer());
    exec("insert into Task (TskName) values ('a'), ('b'), ('c')");
    QStringList keys;
    for (int i = 1; i <= 1600; ++i)
        keys << QString::number(i);
    Session &s = Session::current();
    pointAt(s);
    ASSERT_TRUE(Logon("ann", "ann-pw").valueOr(false));
    Recordset rs;
    const Status read =
        OpenRecordset(rs, "select PKey from Task where PKey in (" + keys.join(',') + ")");
    ASSERT_TRUE(read.ok()) << read.error().toStdString();
    EXPECT_EQ(rs.recordCount(), 3);
    const Status written =
        WebExecute("update Task set TskName='long' where PKey in (" + keys.join(',') + ")");
    ASSERT_TRUE(written.ok()) << written.error().toStdString();
    EXPECT_EQ(scalar("select count(*) from Task where TskName='long'"), "3");
}

// One line per request, with the user and, for a write, the table and keys; never a password or
// a session's token.
TEST_P(WebDbStoreTest, TheLogShowsWhoDidWhatWithoutSecrets)
{
    ASSERT_TRUE(startServer());
    Session &s = Session::current();
    pointAt(s);
    EXPECT_FALSE(Logon("ann", "wrong-pw-123").valueOr(true));
    ASSERT_TRUE(Logon("ann", "ann-pw").valueOr(false));
    Recordset rs;
    ASSERT_TRUE(OpenRecordset(rs, "select * from Task where PKey=0").ok());
    rs.addNew();
    rs.setValue("TskName", "logged");
    const Result<long> key = SaveNewRecord(rs, "Task");
    ASSERT_TRUE(key.ok());
    const QByteArray token = s.WebCookie.mid(s.WebCookie.indexOf('=') + 1);
    Logout();
    stopServer();
    const QString log = QString::fromUtf8(m_server.readAllStandardError());
    EXPECT_TRUE(log.contains(QRegularExpression(
        R"(127\.0\.0\.1 "ann" GET /logon\.asp 401 \d+ms wrong password or user name)")))
        << log.toStdString();
    // The engine names the table as it keeps it.
    const auto anyCase = QRegularExpression::CaseInsensitiveOption;
    EXPECT_TRUE(log.contains(QRegularExpression(
        QStringLiteral(R"("#\d+" POST /putdata\.asp 200 \d+ms Task \+%1)").arg(*key), anyCase)))
        << log.toStdString();
    EXPECT_TRUE(log.contains(QRegularExpression(
        QStringLiteral(R"(POST /putdata\.asp 200 \d+ms Task ~%1)").arg(*key), anyCase)))
        << log.toStdString();
    EXPECT_FALSE(log.contains("ann-pw"));
    EXPECT_FALSE(log.contains("wrong-pw-123"));
    EXPECT_FALSE(log.contains(QString::fromLatin1(token)));
}

// A stored text with characters XML cannot carry is listed, edited and saved back unchanged.
TEST_P(WebDbStoreTest, TextsXmlCannotCarryTravelWhole)
{
    ASSERT_TRUE(startServer());
    const QString chr =
        m_kind == StoreKind::Sqlite ? QStringLiteral("char") : QStringLiteral("chr");
    exec(QStringLiteral("insert into Task (TskName) values ('a' || %1(1) || 'b' || %1(65535))")
             .arg(chr));
    const QString stored =
        QStringLiteral("a") + QChar(char16_t(1)) + QStringLiteral("b") + QChar(char16_t(0xFFFF));
    Session &s = Session::current();
    pointAt(s);
    ASSERT_TRUE(Logon("ann", "ann-pw").valueOr(false));
    Recordset rs;
    const Status listed = OpenRecordset(rs, "select * from Task");
    ASSERT_TRUE(listed.ok()) << listed.error().toStdString();
    ASSERT_EQ(rs.recordCount(), 1);
    EXPECT_EQ(rs.value("TskName").toString(), stored);
    rs.setValue("PercentComplete", 10); // the odd name goes back as an original, unchanged
    ASSERT_TRUE(SaveRecordset(rs).ok());
    EXPECT_EQ(scalar("select count(*) from Task where PercentComplete=10 and TskName='a' || " +
                     chr + "(1) || 'b' || " + chr + "(65535)"),
              "1");
    const QString odd = QChar(char16_t(0xE000)) + QStringLiteral("0041") + QChar(char16_t(2));
    ASSERT_TRUE(OpenRecordset(rs, "select * from Task").ok());
    rs.setValue("TskName", odd);
    ASSERT_TRUE(SaveRecordset(rs).ok());
    EXPECT_EQ(scalar("select count(*) from Task where TskName=" + chr + "(57344) || '0041' || " +
                     chr + "(2)"),
              "1");
}

// What the server answers names none of its folders: a database held by another program is
// told by its file name only, and a record set it cannot read is called the request's.
TEST_F(WebDbTest, ErrorsNameNoFolderOfTheServer)
{
    ASSERT_TRUE(startServer());
    Session admin;
    pointAt(admin);
    Session::ActingScope acting(admin);
    ASSERT_TRUE(Logon("admin", "").valueOr(false));

    sqlite3 *holder = nullptr;
    ASSERT_EQ(sqlite3_open(m_db.toUtf8().constData(), &holder), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(holder, "begin exclusive", nullptr, nullptr, nullptr), SQLITE_OK);
    const HttpReply locked =
        get(remotePageAddress(admin, "exedata.asp", "update users set Status = 1 where 0"),
            admin.WebCookie, 120000);
    sqlite3_exec(holder, "rollback", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
    const QString folder = QFileInfo(m_db).absolutePath();
    EXPECT_EQ(locked.status, 400);
    EXPECT_TRUE(locked.body.contains("\"server.mdb\"")) << locked.body.toStdString();
    EXPECT_FALSE(locked.body.contains(folder.toUtf8())) << locked.body.toStdString();

    HttpRequest put;
    put.address = m_url + QStringLiteral("putdata.asp");
    put.cookie = admin.WebCookie;
    put.post = true;
    put.body = "<xml><unclosed";
    put.contentType = "text/xml";
    const HttpReply unreadable = httpExchange(put);
    EXPECT_EQ(unreadable.status, 400);
    EXPECT_TRUE(unreadable.body.contains("cannot read the record set it was sent"))
        << unreadable.body.toStdString();
    EXPECT_FALSE(unreadable.body.contains("reply")) << unreadable.body.toStdString();
}
