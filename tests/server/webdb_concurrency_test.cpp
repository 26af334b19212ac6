// Eight clients at once through the real velmora-webdb, each doing a fixed number of saves: new
// tasks by the temporary-mark protocol and read-change-save rounds on a few rows they all share.
#include "webdbfixture.h"

#include "core/conversions.h"
#include "core/dataaccess.h"
#include "core/recordset.h"
#include "core/userauth.h"

#include <QThread>

#include <atomic>
#include <barrier>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

using namespace velmora;
using namespace velmora::test;

namespace {

constexpr int kClients = 8;
constexpr int kRounds = 12;
constexpr int kSharedRows = 3;

struct Tally
{
    std::mutex mutex;
    std::vector<long> newKeys;
    std::vector<std::string> failures; // anything but a conflict
    std::atomic<int> conflicts{0};
    std::atomic<int> increments{0};
    // The first round's reads all happen before any of its saves: one wins, seven conflict.
    std::barrier<> firstRead{kClients};
};

// One client: every round adds a task and adds one to the Duration of a shared row, reading it
// again after each conflict until its own save goes through.
void client(const QString &url, int number, Tally &tally)
{
    Session s;
    s.WebMode = 1;
    s.WebBaseUrl = url;
    Session::ActingScope acting(s);
    auto fail = [&](const QString &what) {
        std::lock_guard lock(tally.mutex);
        tally.failures.push_back(
            QStringLiteral("client %1: %2").arg(number).arg(what).toStdString());
    };
    if (!Logon(QStringLiteral("ann"), QStringLiteral("ann-pw")).valueOr(false)) {
        tally.firstRead.arrive_and_drop();
        return fail(QStringLiteral("no login"));
    }
    for (int round = 0; round < kRounds; ++round) {
        Recordset rs;
        if (Status st = OpenRecordset(rs, QStringLiteral("select * from Task where PKey=0")); !st) {
            if (round == 0) tally.firstRead.arrive_and_drop();
            return fail(st.error());
        }
        rs.addNew();
        rs.setValue(QStringLiteral("TskName"),
                    QStringLiteral("client %1 round %2").arg(number).arg(round));
        const Result<long> key = SaveNewRecord(rs, QStringLiteral("Task"));
        if (!key) {
            if (round == 0) tally.firstRead.arrive_and_drop();
            return fail(key.error());
        }
        {
            std::lock_guard lock(tally.mutex);
            tally.newKeys.push_back(key.value());
        }

        const QString shared = QStringLiteral("select * from Task where TskName='shared %1'")
                                   .arg(round == 0 ? 0 : (number + round) % kSharedRows);
        for (int attempt = 0;; ++attempt) {
            if (attempt == 200) return fail(QStringLiteral("no save went through in 200 tries"));
            Recordset row;
            const Status read = OpenRecordset(row, shared);
            if (round == 0 && attempt == 0) tally.firstRead.arrive_and_wait();
            if (!read) return fail(read.error());
            row.setValue(QStringLiteral("Duration"),
                         qlonglong(ToLong(row.value(QStringLiteral("Duration")))) + 1);
            const Status saved = SaveRecordset(row);
            if (saved) {
                ++tally.increments;
                break;
            }
            if (!saved.error().contains(QStringLiteral("Someone else changed")))
                return fail(saved.error());
            ++tally.conflicts;
        }
    }
}

} // namespace

TEST_P(WebDbStoreTest, EightClientsSavingAtOnceLoseNothingAndAreToldOfConflicts)
{
    for (int i = 0; i < kSharedRows; ++i)
        exec(QStringLiteral("insert into Task (TskName, Duration) values ('shared %1', 0)").arg(i));
    ASSERT_TRUE(startServer({"--threads", "8"}));

    Tally tally;
    std::vector<std::unique_ptr<QThread>> threads;
    for (int i = 0; i < kClients; ++i)
        threads.emplace_back(QThread::create(client, m_url, i, std::ref(tally)));
    for (auto &t : threads)
        t->start();
    for (auto &t : threads)
        ASSERT_TRUE(t->wait(240000));

    for (const std::string &f : tally.failures)
        ADD_FAILURE() << f;
    // Every new task is there once, under a key of its own.
    ASSERT_EQ(tally.newKeys.size(), size_t(kClients * kRounds));
    EXPECT_EQ(std::set<long>(tally.newKeys.begin(), tally.newKeys.end()).size(),
              tally.newKeys.size());
    EXPECT_EQ(scalar("select count(*) from Task where TskName like 'client %'"),
              QString::number(kClients * kRounds));
    EXPECT_EQ(scalar("select count(distinct PKey) from Task where TskName like 'client %'"),
              QString::number(kClients * kRounds));
    EXPECT_EQ(scalar("select count(*) from Task where UserRecord < 0"), "0")
        << "no temporary mark is left behind";
    // Every save that was reported done counts: no increment was overwritten by another.
    EXPECT_EQ(tally.increments, kClients * kRounds);
    EXPECT_EQ(scalar("select sum(Duration) from Task where TskName like 'shared %'"),
              QString::number(kClients * kRounds));
    // The first round: one save of the row all eight had read went through, the other seven
    // were told of the conflict (and more may have met later).
    EXPECT_GE(tally.conflicts, kClients - 1);
}
