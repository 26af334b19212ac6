// The throttle of wrong logons, on a clock of the test's own; and what a wrong logon costs.
#include "server/logonthrottle.h"
#include "server/webpages.h"

#include "core/database.h"
#include "core/passwordhash.h"
#include "core/session.h"
#include "data/schema.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace velmora;
using namespace std::chrono_literals;

TEST(LogonThrottle, WaitsGrowByNameAndAddress)
{
    LogonThrottle::Clock::time_point now{};
    LogonThrottle throttle([&] { return now; });
    struct Step
    {
        const char *what;
        int failures;        // wrong logons of admin from 10.0.0.1 first
        const char *user;    // then this attempt ...
        const char *address; // ... from here
        int wait;            // waits so many seconds (0 = is checked)
    };
    // Each step goes on from the state the steps before left.
    const Step steps[] = {
        {"four wrong ones still pass", 4, "admin", "10.0.0.1", 0},
        {"the fifth makes the pair wait", 1, "admin", "10.0.0.1", 30},
        {"the name in other case waits too", 0, "ADMIN", "10.0.0.1", 30},
        {"another address is not the pair", 0, "admin", "10.0.0.2", 0},
        {"another name from the address", 0, "bob", "10.0.0.1", 0},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        for (int i = 0; i < step.failures; ++i)
            throttle.failed("admin", "10.0.0.1");
        EXPECT_EQ(throttle.wait(step.user, step.address), step.wait);
    }
    // Once waited for, each further failure doubles the wait, up to a quarter of an hour.
    int last = 30;
    for (int i = 0; i < 12; ++i) {
        now += std::chrono::seconds(throttle.wait("admin", "10.0.0.1"));
        EXPECT_EQ(throttle.wait("admin", "10.0.0.1"), 0);
        throttle.failed("admin", "10.0.0.1");
        const int wait = throttle.wait("admin", "10.0.0.1");
        EXPECT_EQ(wait, std::min(last * 2, 15 * 60)) << i;
        last = wait;
    }
    // A right logon clears the name.
    throttle.succeeded("admin", "10.0.0.1");
    EXPECT_EQ(throttle.wait("admin", "10.0.0.1"), 0);

    // Fifty failures of one name from fifty addresses make the name wait everywhere.
    for (int i = 0; i < 50; ++i)
        throttle.failed("carol", QByteArray("10.1.0.") + QByteArray::number(i));
    EXPECT_EQ(throttle.wait("carol", "192.168.1.1"), 30);
    EXPECT_EQ(throttle.wait("dave", "192.168.1.1"), 0);
}

// An unknown name runs the same key derivation as a known name with a wrong password.
TEST(LogonThrottle, AnUnknownNameCostsWhatAKnownOneCosts)
{
    test::TempHome home;
    const QString path = home.file("plandb.mdb");
    ASSERT_TRUE(createDatabaseFile(path).ok());
    {
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
        const QByteArray sql = QStringLiteral("update users set UPassword='%1' where PKey=1")
                                   .arg(hashPassword("secret"))
                                   .toUtf8();
        ASSERT_EQ(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    auto store = openSqliteWebStore(path);
    ASSERT_TRUE(store.ok()) << store.error().toStdString();
    WebSessions sessions{std::chrono::minutes(5)};
    LogonThrottle throttle;
    WebPages pages(**store, sessions, false, {}, &throttle);
    for (const char *user : {"admin", "nobody-here"}) {
        SCOPED_TRACE(user);
        const quint64 before = keyDerivationCount();
        EXPECT_EQ(pages.logon(user, "wrong", "10.0.0.9").status, 401);
        EXPECT_EQ(keyDerivationCount() - before, 1u);
    }
    Database::closeAll();
}
