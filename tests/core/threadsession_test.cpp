// Two server threads acting for two users at once: each has its own connection and its own
// rights, and neither sees the other's.
#include "core/dataaccess.h"
#include "core/recordset.h"
#include "core/session.h"
#include "testdb.h"

#include <barrier>
#include <thread>

#include <gtest/gtest.h>

using namespace velmora;

namespace {

class ThreadSessionTest : public test::TestDatabase
{
protected:
    // Every session built here connects to the fixture's file as a logged-on user with status 1
    // that may create and show tasks; only the edit right differs, so the two threads differ in
    // nothing else.
    Session sessionFor(long userKey, bool mayEditTasks)
    {
        Session s;
        s.ConnectString = BuildConnectionString("1", m_path, "", "", "");
        s.LoggedOn = true;
        s.CurrentUserKey = userKey;
        s.CurrentUserStatus = 1;
        s.rights.set(Right::TaskNew, 1);
        s.rights.set(Right::TaskShow, 1);
        s.rights.set(Right::TaskEdit, mayEditTasks ? 1 : 0);
        return s;
    }
};

// One per thread: written only by the thread it is handed to and read only after both joins, so it
// needs no lock.
struct Outcome
{
    int saved = 0;
    int refused = 0;
    QString lastError;
    // Connection pointers kept as integers, because only their identity is compared.
    QSet<quintptr> connections;
    QList<long> newKeys;
};

TEST_F(ThreadSessionTest, TwoUsersInterleavedKeepTheirOwnRightsAndStamps)
{
    otherConnection("INSERT INTO Task (TskName) VALUES ('shared')");
    // User 99 lacks the edit right, so if either thread acted through this session the editor's
    // saves would be refused and the stamps would read 99.
    Session program = sessionFor(99, false); // the program-wide session must stay untouched
    Session::program() = program;

    constexpr int kRounds = 40;
    // Each round, both threads call arrive_and_wait three times with no condition around the
    // calls; a thread that skipped one would leave the other blocked for good.
    std::barrier step(2);
    auto work = [&](long user, bool mayEdit, Outcome *out) {
        Session mine = sessionFor(user, mayEdit);
        // Makes mine the current session on this thread until the lambda returns, as the nesting
        // test below shows for current().
        Session::ActingScope acting(mine);
        for (int i = 0; i < kRounds; ++i) {
            // Both threads read, then both save, then both create: every step interleaves.
            Recordset rs;
            const Status opened = OpenRecordset(rs, "select * from Task where TskName='shared'");
            // Over all 40 rounds each set should gather one pointer only: the connection this
            // thread's session holds.
            if (auto db = sessionDatabase(); db.ok()) out->connections.insert(quintptr(db.value()));
            step.arrive_and_wait();
            if (opened.ok()) {
                rs.setValue("Notes", QStringLiteral("user %1 round %2").arg(user).arg(i));
                const Status saved = SaveRecordset(rs);
                if (saved.ok())
                    ++out->saved;
                else {
                    ++out->refused;
                    out->lastError = saved.error();
                }
            }
            step.arrive_and_wait();
            Recordset fresh;
            if (OpenRecordset(fresh, "select * from Task where PKey=0").ok()) {
                fresh.addNew();
                fresh.setValue("TskName", QStringLiteral("new of %1").arg(user));
                if (auto key = SaveNewRecord(fresh, "Task"); key.ok()) out->newKeys << key.value();
            }
            step.arrive_and_wait();
        }
    };
    Outcome editor, viewer;
    std::thread a(work, 11, true, &editor);
    std::thread b(work, 22, false, &viewer);
    a.join();
    b.join();

    EXPECT_EQ(editor.saved, kRounds);
    EXPECT_EQ(editor.refused, 0);
    EXPECT_EQ(viewer.saved, 0);
    // The viewer, lacking TaskEdit, opens the shared row every round, yet each of its 40 saves is
    // refused.
    EXPECT_EQ(viewer.refused, kRounds);
    EXPECT_TRUE(viewer.lastError.contains("no right")) << viewer.lastError.toStdString();

    // Each thread had one connection of its own, never the other's.
    ASSERT_EQ(editor.connections.size(), 1);
    ASSERT_EQ(viewer.connections.size(), 1);
    EXPECT_NE(*editor.connections.cbegin(), *viewer.connections.cbegin());

    // New rows are stamped with the user each thread acted for.
    EXPECT_EQ(editor.newKeys.size(), kRounds);
    EXPECT_EQ(viewer.newKeys.size(), kRounds);
    // Stamps come from the acting session, not the program one: 40 rows for each user carry that
    // user's key.
    EXPECT_EQ(scalar("select count(*) from Task where TskName='new of 11' and UserRecord=11"),
              kRounds);
    EXPECT_EQ(scalar("select count(*) from Task where TskName='new of 22' and UserRecord=22"),
              kRounds);
    EXPECT_EQ(scalar("select count(*) from Task where UserRecord < 0"), 0);

    // The program's own session was never the one acting.
    EXPECT_EQ(Session::current().CurrentUserKey, 99);
    EXPECT_FALSE(Session::current().rights.has(Right::TaskEdit));
    // Clears the program-wide session so that later tests do not start with user 99.
    Session::program().reset();
}

TEST_F(ThreadSessionTest, ScopesNestAndRestore)
{
    Session outer = sessionFor(1, true), inner = sessionFor(2, false);
    Session *before = &Session::current();
    {
        Session::ActingScope a(outer);
        EXPECT_EQ(&Session::current(), &outer);
        {
            Session::ActingScope b(inner);
            EXPECT_EQ(&Session::current(), &inner);
        }
        EXPECT_EQ(&Session::current(), &outer);
    }
    // Leaving the outer scope puts back whatever was current before it, not some default session.
    EXPECT_EQ(&Session::current(), before);
}

} // namespace
