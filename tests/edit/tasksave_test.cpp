/*
 * Tests the task save path against a small seeded database. Each case builds a TaskSaveRequest
 * from fields, predecessor links, pending work lines, company money entries and parent date
 * decisions. It passes the request, with a recordset opened on the task, to TaskSave::save and
 * then checks the stored rows with SQL. The fixture seeds one project, two linked tasks, a person,
 * a company and an account. snapshot() captures every table a save touches, so a refused or failed
 * save can be shown to leave all of them exactly as before. The cases cover a full new save,
 * rollback on late failures, rights checks and discarding a pre-saved new task.
 */
#include "core/conversions.h"
#include "edit/pendingwork.h"
#include "edit/projectsave.h"
#include "edit/tasksave.h"
#include "editorsession.h"

#include <QDateTime>

using namespace velmora;

namespace {

// Turns a day and time in March 2024 into the serial date number used for StartDate and
// DeliveryDate, so expected dates can be compared with EXPECT_NEAR.
double at(int day, int hour, int minute = 0)
{
    return serialFromDateTime(QDateTime(QDate(2024, 3, day), QTime(hour, minute)));
}

class TaskSaveTest : public test::EditorSession
{
protected:
    void SetUp() override
    {
        // The base setup runs first because the inserts below go through its session with run().
        EditorSession::SetUp();
        // Project 1 "Build" (4 .. 20 March) with task 10 "Dig" ending on 10 March at 17:00.
        run(QString(
                "INSERT INTO Project (PKey, ProjectName, PrFullname, StartDate, DeliveryDate)"
                " VALUES (1,'Build','Build',%1,%2);"
                "INSERT INTO Task (PKey, TskName, Project, StartDate, DeliveryDate) VALUES"
                " (10,'Dig',1,%3,%4),(11,'Pour',1,%5,%6);"
                "INSERT INTO Predecessor (TaskKey, PredTask, PredType, Lag) VALUES (11,10,1,'0d');"
                "INSERT INTO Person (PKey, FirstName, LastName, HourlyRate) VALUES "
                "(21,'Ann','Lee',25);"
                "INSERT INTO Company (PKey, CompanyName) VALUES (41,'Xco');"
                "INSERT INTO MonAccount (PKey, AccountName, CurrencyName) VALUES "
                "(51,'Main','EUR');")
                .arg(at(4, 0), 0, 'f', 10)
                .arg(at(20, 0), 0, 'f', 10)
                .arg(at(6, 8), 0, 'f', 10)
                .arg(at(10, 17), 0, 'f', 10)
                .arg(at(11, 8), 0, 'f', 10)
                .arg(at(12, 17), 0, 'f', 10));
    }

    // Every row of the tables a task save writes, as text, to compare before and after.
    QStringList snapshot()
    {
        // Rows are ordered by PKey within each table so two snapshots of unchanged data come out
        // in the same order.
        QStringList out;
        for (const char *table : {"Task", "Predecessor", "PersonJob", "MaterialAction",
                                  "MonAccountAction", "Project", "Document"}) {
            for (const auto &row : rows(QString("select * from %1 order by PKey").arg(table))) {
                QStringList cells;
                for (const QVariant &v : row)
                    cells << (isNull(v) ? "<null>" : v.toString());
                out << QString(table) + ": " + cells.join('|');
            }
        }
        return out;
    }

    // Selects the task by key; when no row exists (key 0 for a new task) addNew positions the
    // recordset on a fresh row for save.
    Recordset openTask(long key)
    {
        Recordset rs;
        // EXPECT rather than ASSERT because gtest's ASSERT macros can only be used in functions
        // returning void.
        EXPECT_TRUE(
            OpenRecordset(rs, "select * from task where PKey=" + QString::number(key)).ok());
        if (rs.eof()) rs.addNew();
        return rs;
    }

    // Valid fields shared by the cases, always in seeded project 1; only the name and dates vary.
    TaskFields fields(const QString &name, double start, double delivery)
    {
        TaskFields f;
        f.name = name;
        f.project = 1;
        f.start = start;
        f.delivery = delivery;
        f.status = 1;
        f.unit = 3;
        f.restDay = 2;
        f.labourHours = 1;
        return f;
    }
};

} // namespace

TEST_F(TaskSaveTest, NewTaskWithEveryDetailInOneSave)
{
    PendingWork pending;
    // One staff line for task 0 (not yet saved) and person 21: 8 hours at rate 25, which later
    // counts as 200 of ActualCost.
    pending.setLines(WorkMode::Staff, 0, 21,
                     {{0, QDate(2024, 3, 13), QDate(2024, 3, 13), 8, 25, 0}});
    // The first entry gives EstimateCost 100 and an actual 90 at 1.5, i.e. 135; the second has no
    // date and zero amounts and is dropped, so one MonAccountAction row is expected.
    const QVector<MoneyEntry> company = {{0, QDate(2024, 3, 14), 51, -100, -90, 1, 1.5, 41},
                                         {0, QDate(), 51, 0, 0, 1, 1, 41}}; // empty: not kept
    TaskSaveRequest request;
    request.fields = fields("Walls", at(1, 8), at(3, 12)); // typed far too early
    request.predecessors = {{0, 10, 1, "2d"}};
    request.pending = &pending;
    request.companyMoney = &company;

    // The typed start is replaced by the latest start the links allow, while the typed span is
    // kept.
    auto dates = TaskSave::scheduledDates(request.fields, request.predecessors);
    ASSERT_TRUE(dates.ok()) << dates.error().toStdString();
    EXPECT_NEAR(dates->start, at(12, 17), 1e-6);  // FS from 10 March 17:00 with "2d"
    // The typed span is 1 March 08:00 to 3 March 12:00, i.e. 2 days 4 hours; added to 12 March
    // 17:00 it gives 14 March 21:00.
    EXPECT_NEAR(dates->finish, at(14, 21), 1e-6); // the span of 2 days 4 hours kept
    // The project (4 .. 20 March) holds the scheduled task: nothing to ask.
    auto plan = planParentDates(1, dates->start, dates->finish, " task ", readProjectDates,
                                askParentDateQuestion);
    ASSERT_TRUE(plan.ok());
    EXPECT_TRUE(plan->isEmpty());
    EXPECT_TRUE(m_prompter.texts().isEmpty());
    // This sets project 1's start to 1 March and leaves its end as it is; save applies it even
    // though planning asked nothing, as the Project check below shows.
    request.parentDates = {{1, at(1, 0), std::nullopt}}; // as if agreed for a typed start

    auto saved = TaskSave::save(openTask(0), request);
    ASSERT_TRUE(saved.ok()) << saved.error().toStdString();
    const long key = saved->key;
    // 11 is the highest seeded task key, so a larger key means a new row was inserted.
    EXPECT_GT(key, 11);
    const auto task =
        rows("select TskName, StartDate + 0, DeliveryDate + 0, UserRecord, EstimateCost,"
             " ActualCost from Task where PKey=" +
             QString::number(key));
    ASSERT_EQ(task.size(), 1);
    EXPECT_EQ(task[0][0].toString(), "Walls");
    EXPECT_NEAR(task[0][1].toDouble(), at(12, 17), 1e-6);
    EXPECT_NEAR(task[0][2].toDouble(), at(14, 21), 1e-6);
    EXPECT_EQ(task[0][3].toLongLong(), 1);              // the user, no temporary mark left
    EXPECT_DOUBLE_EQ(task[0][4].toDouble(), 100);       // the estimated payment
    EXPECT_DOUBLE_EQ(task[0][5].toDouble(), 200 + 135); // 8 h at 25 and 90 at 1.5
    EXPECT_EQ(scalar("select count(*) from Predecessor where TaskKey=" + QString::number(key) +
                     " and PredTask=10 and Lag='2d'")
                  .toLongLong(),
              1);
    EXPECT_EQ(scalar("select count(*) from MonAccountAction where TaskKey=" + QString::number(key))
                  .toLongLong(),
              1);
    EXPECT_DOUBLE_EQ(scalar("select StartDate + 0 from Project where PKey=1").toDouble(), at(1, 0));
    ASSERT_EQ(saved->predecessorLinks.size(), 1);
    // predecessorLinks holds the stored key of each link written, one per request link.
    EXPECT_GT(saved->predecessorLinks[0], 0);
    // The pending lines now belong to the saved task and carry their stored keys.
    const auto lines = pending.lines(WorkMode::Staff, key, 21);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_GT(lines[0].pkey, 0);
}

TEST_F(TaskSaveTest, AFailedSaveLeavesTheDatabaseAsItWas)
{
    // A circular link is found only after the row and the links were written.
    PendingWork pending;
    // A line for existing task 10 with key 0, so any key it receives can only come from the save.
    pending.setLines(WorkMode::Staff, 10, 21,
                     {{0, QDate(2024, 3, 7), QDate(2024, 3, 7), 5, 25, 0}});
    TaskSaveRequest request;
    request.key = 10;
    request.fields = fields("Dig deeper", at(6, 8), at(10, 17));
    request.predecessors = {{0, 11, 1, "0d"}}; // 11 already follows 10
    request.pending = &pending;
    request.parentDates = {{1, at(1, 0), at(30, 0)}};
    // Taken before either attempt; both failures must come back to exactly this state.
    const QStringList before = snapshot();
    auto saved = TaskSave::save(openTask(10), request);
    ASSERT_FALSE(saved.ok());
    EXPECT_EQ(saved.error(), "You cannot create circular link");
    EXPECT_EQ(snapshot(), before);
    // The line keeps key 0, so a rolled-back save hands no keys back to the editor's pending
    // lines.
    EXPECT_EQ(pending.lines(WorkMode::Staff, 10, 21)[0].pkey, 0); // the editor's lines unchanged

    // A database failure at the very end (the money rows) rolls back everything before it.
    run("CREATE TRIGGER refuse AFTER INSERT ON MonAccountAction BEGIN "
        "SELECT RAISE(ABORT, 'disk full'); END;");
    const QVector<MoneyEntry> company = {{0, QDate(2024, 3, 14), 51, -100, 0, 1, 1, 41}};
    // The links are cleared so the circular-link error cannot stop the save before it reaches the
    // money rows.
    request.predecessors = {};
    request.companyMoney = &company;
    auto failed = TaskSave::save(openTask(10), request);
    ASSERT_FALSE(failed.ok());
    EXPECT_TRUE(failed.error().contains("disk full")) << failed.error().toStdString();
    EXPECT_EQ(snapshot(), before);

    // The same request saves once the cause is gone.
    run("DROP TRIGGER refuse;");
    auto retried = TaskSave::save(openTask(10), request);
    ASSERT_TRUE(retried.ok()) << retried.error().toStdString();
    EXPECT_EQ(scalar("select TskName from Task where PKey=10").toString(), "Dig deeper");
    // The one PersonJob row comes from the pending staff line.
    EXPECT_EQ(scalar("select count(*) from PersonJob where TaskKey=10").toLongLong(), 1);
}

TEST_F(TaskSaveTest, RightsAreCheckedWhereTheDataChanges)
{
    Session &s = Session::current();
    s.rights.clear();
    // Only the right to create tasks is granted.
    s.rights.set(Right::TaskNew, 1);
    const QStringList before = snapshot();
    TaskSaveRequest change;
    change.key = 10;
    change.fields = fields("Renamed", at(6, 8), at(10, 17));
    // Task 10 already exists, so this is a change and is refused without writing anything.
    auto refused = TaskSave::save(openTask(10), change);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), "You have no right to change tasks.");
    EXPECT_EQ(snapshot(), before);

    // A new task needs only the New right, also after its first save for the detail tabs.
    TaskSaveRequest create;
    create.fields = fields("Fresh", at(6, 8), at(7, 8));
    // preSave stores the row early, with a negative UserRecord marking it as still being created.
    create.preSave = true;
    auto created = TaskSave::save(openTask(0), create);
    ASSERT_TRUE(created.ok()) << created.error().toStdString();
    EXPECT_LT(scalar("select UserRecord from Task where PKey=" + QString::number(created->key))
                  .toLongLong(),
              0); // marked as being created until the OK
    create.key = created->key;
    create.preSave = false;
    // Saving the same key again without preSave still counts as its creation: it needs only the
    // New right and sets UserRecord to the user.
    auto again = TaskSave::save(openTask(created->key), create);
    EXPECT_TRUE(again.ok()) << again.error().toStdString();
    EXPECT_EQ(scalar("select UserRecord from Task where PKey=" + QString::number(created->key))
                  .toLongLong(),
              1);
    // With UserRecord now positive, the same request is a change and the missing change right
    // refuses it.
    EXPECT_FALSE(TaskSave::save(openTask(created->key), create).ok()); // now it is a change

    // With no rights at all, even a new task is refused.
    s.rights.clear();
    TaskSaveRequest another;
    another.fields = fields("Another", at(6, 8), at(7, 8));
    auto none = TaskSave::save(openTask(0), another);
    ASSERT_FALSE(none.ok());
    EXPECT_EQ(none.error(), "You have no right to create tasks.");
}

TEST_F(TaskSaveTest, AnAbandonedNewTaskLeavesNothingBehind)
{
    const QStringList before = snapshot();
    TaskSaveRequest request;
    request.fields = fields("Draft", at(6, 8), at(7, 8));
    request.preSave = true;
    // A name of only spaces counts as no name.
    request.fields.name = "  ";
    auto unnamed = TaskSave::save(openTask(0), request);
    ASSERT_FALSE(unnamed.ok());
    EXPECT_EQ(unnamed.error(), "You should enter Task Name");

    request.fields.name = "Draft";
    auto saved = TaskSave::save(openTask(0), request);
    ASSERT_TRUE(saved.ok());
    const QString key = QString::number(saved->key);
    // Child rows pointing at the draft: a job line, one link from it and one to it, and a
    // document.
    run("INSERT INTO PersonJob (TaskKey, PersonKey, JobHours, ActRate) VALUES (" + key +
        ",21,2,25);"
        "INSERT INTO Predecessor (TaskKey, PredTask) VALUES (" +
        key + ",10),(11," + key +
        ");"
        "INSERT INTO Document (PKey, DocumentName, TaskKey, ProjectKey) VALUES (70,'Memo'," +
        key + ",1);");
    // Giving up its own creation needs no more than the right to create (and, for the
    // document it unlinks, the right to change documents).
    Session::current().rights.clear();
    Session::current().rights.set(Right::TaskNew, 1);
    Session::current().rights.set(Right::DocumentEdit, 1);
    // Removes the draft and the rows that refer to it, and sets the document's TaskKey to 0
    // instead of deleting it.
    const Status discarded = TaskSave::discardNew(saved->key);
    ASSERT_TRUE(discarded.ok()) << discarded.error().toStdString();
    EXPECT_EQ(scalar("select TaskKey from Document where PKey=70").toLongLong(), 0);
    // The kept document is removed here only so the snapshot can match the state before.
    run("DELETE FROM Document WHERE PKey=70;"); // the document stays, without its link
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(scalar("select count(*) from Task where UserRecord < 0").toLongLong(), 0);
}
