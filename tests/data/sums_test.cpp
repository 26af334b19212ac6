// The stored queries and stored totals on a small hand-computed fixture: a project with a
// subproject, three tasks (one without any rows), staff at two rates, material receipts and use,
// money credits and debits.

#include "data/schema.h"
#include "tests/data/testdb.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace velmora;
using velmora::test::TestDb;

namespace {

constexpr double kDay = 45000; // 15 March 2023

class Fixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString path = m_dir.filePath(QStringLiteral("fixture.ddb"));
        ASSERT_TRUE(createDatabaseFile(path).ok());
        m_db = std::make_unique<TestDb>(path);
        const QString error = m_db->exec(QStringLiteral(R"(
            INSERT INTO Person (PKey, FirstName, LastName, HourlyRate) VALUES
                (2, 'Anna', 'Berg', 20), (3, 'Carl', 'Dahl', 40);
            INSERT INTO Company (PKey, CompanyName, Fullname) VALUES
                (1, 'Supplier', 'Supplier Ltd'), (2, 'Client', '');
            INSERT INTO Project (PKey, ProjectName, PrFullname, Parent) VALUES
                (1, 'Alpha', 'Alpha', 0), (2, 'Beta', 'Alpha:Beta', 1);
            INSERT INTO Task (PKey, TskName, Project, StartDate, DeliveryDate) VALUES
                (1, 'Design', 1, 45000, 45002), (2, 'Build', 2, 45003, 45010),
                (3, 'Idle', 1, 45000, 45001), (4, 'Loose', 0, 45000, 45001);
            INSERT INTO MonAccount (PKey, AccountName, CurrencyName) VALUES (1, 'Main', 'eur');
            INSERT INTO Material (PKey, MaterialName, Cost) VALUES (1, 'Steel', 2), (2, 'Glue', 1);

            INSERT INTO PersonJob (TaskKey, PersonKey, EstJobHours, EstRate, JobHours, ActRate) VALUES
                (1, 2, 10, 20, 0, 0), (1, 2, 5, 30, 0, 0), (1, 2, 0, 0, 8, 25),
                (1, 3, 0, 0, 4, 40), (2, 3, 6, 40, 0, 0);

            INSERT INTO MaterialAction (MaterialKey, TaskKey, Company, DateAct,
                                        EstQuantity, EstPrice, Quantity, Price) VALUES
                (1, 0, 1, 45000, 0, 0, 100, 2), (1, 0, 1, 45001, 50, 2.5, 0, 0),
                (1, 1, 0, 45002, -40, 2.1, 0, 0), (1, 1, 0, 45002, 0, 0, -30, 2),
                (1, 2, 0, 45004, 0, 0, -10, 3), (2, 0, 1, 45000, 0, 0, 5, 1);

            INSERT INTO MonAccountAction (AccountKey, TaskKey, Person, Company, DateAct,
                                          EstAmount, Amount, EstCurrRate, CurrRate) VALUES
                (1, 1, 0, 1, 45000, -100, 0, 1.1, 1),
                (1, 1, 0, 1, 45001, 0, -90, 1, 1.2),
                (1, 1, 0, 2, 45002, 0, 500, 1, 1),
                (1, 0, 2, 0, 45003, 0, -50, 1, 1);
        )"));
        ASSERT_EQ(error, QString());
    }

    double number(const QString &sql) { return m_db->value(sql).toDouble(); }

    QTemporaryDir m_dir;
    std::unique_ptr<TestDb> m_db;
};

} // namespace

TEST_F(Fixture, TaskAndProjectCostsAreTheHandComputedSums)
{
    // Staff: 10 h at 20 + 5 h at 30 estimated; 8 h at 25 + 4 h at 40 worked. Material: 40 at 2.1
    // planned, 30 at 2 used. Money paid out: 100 at 1.1 planned, 90 at 1.2 paid; the 500 credit
    // is income, not cost.
    struct Row
    {
        int task;
        double estJob, actJob, estMat, actMat, estExp, actExp;
    };
    const Row expected[] = {
        {1, 350, 360, 84, 60, 544, 528},
        {2, 240, 0, 0, 30, 240, 30},
        {3, 0, 0, 0, 0, 0, 0},
    };
    for (const Row &e : expected) {
        SCOPED_TRACE(e.task);
        const auto rows =
            m_db->rows(QStringLiteral("SELECT * FROM TaskInfo WHERE PKey=%1").arg(e.task));
        ASSERT_EQ(rows.size(), 1u);
        const QVariantList &r = rows[0];
        EXPECT_NEAR(r[5].toDouble(), e.estJob, 1e-9);
        EXPECT_NEAR(r[6].toDouble(), e.actJob, 1e-9);
        EXPECT_NEAR(r[7].toDouble(), e.estMat, 1e-9);
        EXPECT_NEAR(r[8].toDouble(), e.actMat, 1e-9);
        EXPECT_NEAR(r[9].toDouble(), e.estExp, 1e-9);
        EXPECT_NEAR(r[10].toDouble(), e.actExp, 1e-9);
        for (int c = 5; c <= 10; ++c)
            EXPECT_TRUE(r[c].isValid()) << "column " << c << " is Null";
        // The stored copies that lists show are the same figures.
        EXPECT_NEAR(
            number(QStringLiteral("SELECT EstimateCost FROM TaskList WHERE PKey=%1").arg(e.task)),
            e.estExp, 1e-9);
        EXPECT_NEAR(
            number(QStringLiteral("SELECT ActualCost FROM TaskList WHERE PKey=%1").arg(e.task)),
            e.actExp, 1e-9);
    }

    // The task editor's own query on the empty task gives 0, not Null.
    const auto empty =
        m_db->rows(QStringLiteral("select sum( EstimateExpenses) as sumEst,sum(ActualExpenses) as "
                                  "sumAct from TaskInfo where PKey=3"));
    ASSERT_EQ(empty.size(), 1u);
    EXPECT_EQ(empty[0][0], QVariant(0.0));
    EXPECT_EQ(empty[0][1], QVariant(0.0));

    // Projects: their own tasks; the editor adds the subtree.
    EXPECT_NEAR(number(QStringLiteral("SELECT EstimateExpenses FROM ProjectInfo WHERE PKey=1")),
                544, 1e-9);
    EXPECT_NEAR(number(QStringLiteral("SELECT ActualMat FROM ProjectInfo WHERE PKey=2")), 30, 1e-9);
    const auto subtree = m_db->rows(QStringLiteral(
        "select sum( EstimateJob) as sumEstJob,sum(ActualJob) as sumActJob,sum( EstimateMat) as "
        "sumEstMat,sum(ActualMat) as sumActMat,sum( EstimateExpenses) as "
        "sumEst,sum(ActualExpenses) "
        "as sumAct from ProjectInfo  where PKey=1 Or PKey=2"));
    ASSERT_EQ(subtree.size(), 1u);
    const double sub[] = {590, 360, 84, 90, 784, 558};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(subtree[0][i].toDouble(), sub[i], 1e-9) << i;
    EXPECT_EQ(
        m_db->value(QStringLiteral("SELECT count(*) FROM ProjectInfo WHERE Parent=1")).toInt(), 1);
}

TEST_F(Fixture, AveragesAreWeightedAndDivideInFloatingPoint)
{
    const auto jobs = m_db->rows(QStringLiteral(
        "select TaskKey,PersonName,Estimate,Actual,AvEstRate,AvActRate,PersonKey from JobSumTask "
        "where TaskKey=1 order by PersonKey"));
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(jobs[0][1].toString(), QStringLiteral("Anna Berg"));
    EXPECT_DOUBLE_EQ(jobs[0][2].toDouble(), 15);
    EXPECT_DOUBLE_EQ(jobs[0][3].toDouble(), 8);
    EXPECT_NEAR(jobs[0][4].toDouble(), 350.0 / 15.0, 1e-12); // not 23: no integer division
    EXPECT_DOUBLE_EQ(jobs[0][5].toDouble(), 25);
    EXPECT_DOUBLE_EQ(jobs[1][2].toDouble(), 0); // Carl has no estimate: rate 0, not a division by 0
    EXPECT_DOUBLE_EQ(jobs[1][4].toDouble(), 0);
    EXPECT_DOUBLE_EQ(jobs[1][5].toDouble(), 40);
    EXPECT_EQ(m_db->value(QStringLiteral(
                              "SELECT TaskName FROM JobSumTask WHERE PersonKey=3 AND TaskKey=2"))
                  .toString(),
              QStringLiteral("Beta:Build"));
    EXPECT_EQ(
        m_db->value(QStringLiteral("SELECT count(*) FROM JobSumTask WHERE PersonName='anna berg'"))
            .toInt(),
        1);

    // The project editor's staff query, as it sends it, over the subtree of Alpha.
    const auto staff = m_db->rows(QStringLiteral(
        "SELECT PersonKey,PersonName, Sum(Estimate) AS SumEstimate, Sum(Actual) AS SumActual, "
        "IIf(Sum(Estimate)=0,0,(Sum(Estimate*AvEstRate)/Sum(Estimate))) AS AvgEstRate, "
        "IIf(Sum(Actual)=0,0,(Sum(Actual*AvActRate)/Sum(Actual))) AS AvgActRate From JobProject "
        "where Project=1 Or Project=2 GROUP BY PersonKey,PersonName ORDER BY PersonKey"));
    ASSERT_EQ(staff.size(), 2u);
    EXPECT_NEAR(staff[0][4].toDouble(), 350.0 / 15.0, 1e-9);
    EXPECT_DOUBLE_EQ(staff[1][2].toDouble(), 6);
    EXPECT_DOUBLE_EQ(staff[1][3].toDouble(), 4);
    EXPECT_DOUBLE_EQ(staff[1][4].toDouble(), 40);

    // Money per company over the project: credits and debits keep their signs.
    const auto money = m_db->rows(QStringLiteral(
        "SELECT Company, FullName, CurrencyName, Estimate, Actual, AvgEstCurrRate, AvgCurrRate "
        "FROM MoneyCompProject WHERE Project=1 ORDER BY Company"));
    ASSERT_EQ(money.size(), 2u);
    EXPECT_EQ(money[0][1].toString(), QStringLiteral("Supplier Ltd"));
    EXPECT_DOUBLE_EQ(money[0][3].toDouble(), -100);
    EXPECT_DOUBLE_EQ(money[0][4].toDouble(), -90);
    EXPECT_DOUBLE_EQ(money[0][5].toDouble(), 1.1);
    EXPECT_DOUBLE_EQ(money[0][6].toDouble(), 1.2);
    EXPECT_EQ(money[1][1].toString(), QStringLiteral("Client")); // empty Fullname falls back
    EXPECT_DOUBLE_EQ(money[1][4].toDouble(), 500);
}

TEST_F(Fixture, MaterialSignsStockAndBalance)
{
    // Task views show consumption as positive figures (material editor reads by position).
    const auto use = m_db->rows(QStringLiteral("select * from MatActionSumTask where MaterialKey=1 "
                                               "order by TaskKey"));
    ASSERT_EQ(use.size(), 2u);
    EXPECT_EQ(use[0][0].toInt(), 1);
    EXPECT_EQ(use[0][1].toString(), QStringLiteral("Alpha:Design"));
    EXPECT_DOUBLE_EQ(use[0][3].toDouble(), 40);
    EXPECT_DOUBLE_EQ(use[0][4].toDouble(), 30);
    EXPECT_DOUBLE_EQ(use[0][5].toDouble(), 2.1);
    EXPECT_DOUBLE_EQ(use[0][6].toDouble(), 2);
    EXPECT_DOUBLE_EQ(use[1][4].toDouble(), 10);
    EXPECT_NEAR(number(QStringLiteral("SELECT Actual FROM PlanMaterial WHERE Project=2")), 10,
                1e-12);

    // The time sheet's rows keep the stored signs: receipts positive, use in tasks negative.
    const auto sheet = m_db->rows(QStringLiteral("select MaterialKey, TaskKey, EstQuantity, "
                                                 "Quantity from MaterialUsageEstAct where Vendor=0 "
                                                 "and MaterialKey=1 order by PKey"));
    ASSERT_EQ(sheet.size(), 5u);
    for (const QVariantList &r : sheet) {
        const double q = r[2].toDouble() + r[3].toDouble();
        EXPECT_TRUE(r[1].toInt() == 0 ? q > 0 : q < 0) << r[1].toInt() << " " << q;
    }

    // Stock on hand: 100 received, 30 and 10 used; estimates do not count. Glue has receipts only.
    EXPECT_DOUBLE_EQ(
        number(QStringLiteral("SELECT SumQuantity FROM MaterialOnHand WHERE MaterialKey=1")), 60);
    EXPECT_DOUBLE_EQ(
        number(QStringLiteral("SELECT SumQuantity FROM MaterialOnHand WHERE MaterialKey=2")), 5);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("SELECT SumQuantity FROM MaterialList WHERE PKey=1")),
                     60);
    const auto stock =
        m_db->rows(QStringLiteral("select * from MaterialStock  where MaterialName Like 'S%'"));
    ASSERT_EQ(stock.size(), 1u);
    EXPECT_DOUBLE_EQ(stock[0][2].toDouble(), 60);

    // Balance: the plain sum of actual amounts; a company's balance converts at the rates.
    EXPECT_DOUBLE_EQ(
        number(QStringLiteral("select SumofAmount from MonAccountOnHand where AccountKey=1")), 360);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("SELECT OnHand FROM MonAccountList WHERE PKey=1")), 360);
    EXPECT_NEAR(number(QStringLiteral("SELECT CurrBalance FROM CompanyList WHERE PKey=1")), -108,
                1e-9);
    EXPECT_EQ(m_db->rows(QStringLiteral("select * from MoneyTaskCompany where TaskKey=1")).size(),
              3u);
    const auto paid = m_db->rows(
        QStringLiteral("select * from MoneyPerson where  Person=2 order by DateAct asc"));
    ASSERT_EQ(paid.size(), 1u);
    EXPECT_DOUBLE_EQ(paid[0][5].toDouble(), -50);
    EXPECT_EQ(paid[0][2].toString(), QStringLiteral("Main"));
}

TEST_F(Fixture, StoredTotalsFollowEveryWriter)
{
    // A writer that stores stale figures on the rows themselves is corrected.
    ASSERT_EQ(
        m_db->exec(QStringLiteral("UPDATE Task SET EstimateCost = 1, ActualCost = 2 WHERE PKey = 1;"
                                  "UPDATE Material SET OnHand = 7 WHERE PKey = 1;")),
        QString());
    EXPECT_NEAR(number(QStringLiteral("SELECT EstimateCost FROM Task WHERE PKey=1")), 544, 1e-9);
    EXPECT_NEAR(number(QStringLiteral("SELECT ActualCost FROM Task WHERE PKey=1")), 528, 1e-9);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("SELECT OnHand FROM Material WHERE PKey=1")), 60);

    // Moving Carl's 4 hours at 40 from Design to Build changes both tasks.
    ASSERT_EQ(m_db->exec(QStringLiteral(
                  "UPDATE PersonJob SET TaskKey = 2 WHERE TaskKey = 1 AND PersonKey = 3")),
              QString());
    EXPECT_NEAR(number(QStringLiteral("SELECT ActualCost FROM Task WHERE PKey=1")), 368, 1e-9);
    EXPECT_NEAR(number(QStringLiteral("SELECT ActualCost FROM Task WHERE PKey=2")), 190, 1e-9);

    // Deleting the use of 30 returns it to stock and takes it off the task.
    ASSERT_EQ(m_db->exec(QStringLiteral("DELETE FROM MaterialAction WHERE Quantity = -30")),
              QString());
    EXPECT_DOUBLE_EQ(number(QStringLiteral("SELECT OnHand FROM Material WHERE PKey=1")), 90);
    EXPECT_NEAR(number(QStringLiteral("SELECT ActualCost FROM Task WHERE PKey=1")), 308, 1e-9);

    // Money: a payment turned into a credit is no longer a cost; a deleted row leaves nothing.
    ASSERT_EQ(
        m_db->exec(QStringLiteral("UPDATE MonAccountAction SET Amount = 90 WHERE Amount = -90")),
        QString());
    EXPECT_NEAR(number(QStringLiteral("SELECT ActualCost FROM Task WHERE PKey=1")), 200, 1e-9);
    ASSERT_EQ(m_db->exec(QStringLiteral("DELETE FROM MonAccountAction WHERE TaskKey = 1; "
                                        "DELETE FROM MaterialAction WHERE TaskKey = 1; "
                                        "DELETE FROM PersonJob WHERE TaskKey = 1;")),
              QString());
    EXPECT_EQ(m_db->value(QStringLiteral("SELECT EstimateCost FROM Task WHERE PKey=1")),
              QVariant(0.0));

    // Everywhere, the stored totals equal the live sums.
    EXPECT_EQ(
        m_db->value(QStringLiteral("SELECT count(*) FROM Task t JOIN TaskInfo i ON i.PKey = t.PKey "
                                   "WHERE abs(t.EstimateCost - i.EstimateExpenses) > 1e-9 "
                                   "OR abs(t.ActualCost - i.ActualExpenses) > 1e-9")),
        QVariant(0LL));
}

// A material row or money row moved to another owner leaves the old owner's total as true as the
// new one's.
TEST_F(Fixture, MovedRowsRecomputeTheOldAndTheNewOwner)
{
    auto onHand = [this](int material) {
        return number(QStringLiteral("SELECT OnHand FROM Material WHERE PKey=%1").arg(material));
    };
    auto cost = [this](const char *column, int task) {
        return number(QStringLiteral("SELECT %1 FROM Task WHERE PKey=%2")
                          .arg(QString::fromLatin1(column))
                          .arg(task));
    };
    ASSERT_DOUBLE_EQ(onHand(1), 60);
    ASSERT_DOUBLE_EQ(onHand(2), 5);

    // The use of 10 on Build booked against Glue instead of Steel.
    ASSERT_EQ(m_db->exec(
                  QStringLiteral("UPDATE MaterialAction SET MaterialKey = 2 WHERE Quantity = -10")),
              QString());
    EXPECT_DOUBLE_EQ(onHand(1), 70);
    EXPECT_DOUBLE_EQ(onHand(2), -5);
    EXPECT_NEAR(cost("ActualCost", 2), 30, 1e-9) << "the task keeps the use";

    // The use of 30 at 2 moved from Design to Build.
    ASSERT_EQ(
        m_db->exec(QStringLiteral("UPDATE MaterialAction SET TaskKey = 2 WHERE Quantity = -30")),
        QString());
    EXPECT_NEAR(cost("ActualCost", 1), 468, 1e-9);
    EXPECT_NEAR(cost("ActualCost", 2), 90, 1e-9);
    EXPECT_DOUBLE_EQ(onHand(1), 70);

    // A payment of 90 at 1.2 moved from Design to Build, an estimated one of 100 at 1.1 to Idle.
    ASSERT_EQ(m_db->exec(
                  QStringLiteral("UPDATE MonAccountAction SET TaskKey = 2 WHERE Amount = -90;"
                                 "UPDATE MonAccountAction SET TaskKey = 3 WHERE EstAmount = -100")),
              QString());
    EXPECT_NEAR(cost("ActualCost", 1), 360, 1e-9);
    EXPECT_NEAR(cost("ActualCost", 2), 198, 1e-9);
    EXPECT_NEAR(cost("EstimateCost", 1), 434, 1e-9);
    EXPECT_NEAR(cost("EstimateCost", 3), 110, 1e-9);

    // Taken off every task: no task keeps it.
    ASSERT_EQ(
        m_db->exec(QStringLiteral("UPDATE MonAccountAction SET TaskKey = 0 WHERE TaskKey = 3")),
        QString());
    EXPECT_NEAR(cost("EstimateCost", 3), 0, 1e-9);

    EXPECT_EQ(
        m_db->value(QStringLiteral("SELECT count(*) FROM Task t JOIN TaskInfo i ON i.PKey = t.PKey "
                                   "WHERE abs(t.EstimateCost - i.EstimateExpenses) > 1e-9 "
                                   "OR abs(t.ActualCost - i.ActualExpenses) > 1e-9")),
        QVariant(0LL));
}

TEST_F(Fixture, DetailAndCalendarViewsGiveTheirReadersTheRightRows)
{
    // Predecessor grid by position.
    ASSERT_EQ(
        m_db->exec(QStringLiteral("INSERT INTO Predecessor (TaskKey, PredTask, PredType, Lag) "
                                  "VALUES (2, 1, 1, '2d')")),
        QString());
    const auto pred = m_db->rows(QStringLiteral("select * from PredTaskList where TaskKey=2"));
    ASSERT_EQ(pred.size(), 1u);
    EXPECT_EQ(pred[0][1].toInt(), 1);
    EXPECT_EQ(pred[0][2].toString(), QStringLiteral("Design"));
    EXPECT_EQ(pred[0][3].toString(), QStringLiteral("Finish to start"));
    EXPECT_EQ(pred[0][4].toString(), QStringLiteral("2d"));
    EXPECT_DOUBLE_EQ(pred[0][8].toDouble(), 45002);
    const auto links =
        m_db->rows(QStringLiteral("select TaskKey, StartTask, DeliveryPred from PredTaskO"));
    ASSERT_EQ(links.size(), 1u);
    EXPECT_DOUBLE_EQ(links[0][2].toDouble(), 45002);

    EXPECT_EQ(
        m_db->value(QStringLiteral("select TaskName from ProjTaskName where PKey=4")).toString(),
        QStringLiteral("Loose"));

    // The person time sheet: one row per person and task, a person's rows together.
    const auto usage = m_db->rows(QStringLiteral(
        "select PersonKey,PersonName,TaskName,Estimate,Actual,TaskKey from PersonUsage "));
    ASSERT_EQ(usage.size(), 3u);
    EXPECT_EQ(usage[0][0].toInt(), 2);
    EXPECT_DOUBLE_EQ(usage[0][3].toDouble(), 15);
    EXPECT_EQ(usage[1][0].toInt(), 3);
    EXPECT_EQ(usage[2][0].toInt(), 3);

    // "StatusR >0" keeps the tasks that have a status.
    ASSERT_EQ(m_db->exec(QStringLiteral("UPDATE Task SET Status = 0 WHERE PKey = 3")), QString());
    EXPECT_EQ(m_db->value(QStringLiteral("select count(*) from tasklist where StatusR >0")).toInt(),
              3);
    EXPECT_EQ(m_db->value(QStringLiteral(
                              "select count(*) from persontask where PersonKey=3 and StatusR >0"))
                  .toInt(),
              2);

    // Events: SDate is the start's day, STime its time; participants have their own reminder.
    ASSERT_EQ(m_db->exec(QStringLiteral(
                             "INSERT INTO Calendar (PKey, ESubject, StartDate, Initiator, "
                             "UserRecord, Remind, RemDate) "
                             "VALUES (1, 'Review', %1, 2, 1, 1, %1);"
                             "INSERT INTO CalParticipant (CalendarKey, PersonKey, Remind, RemDate) "
                             "VALUES (1, 3, 1, %1);")
                             .arg(kDay + 14.5 / 24, 0, 'f', 10)),
              QString());
    const auto repr =
        m_db->rows(QStringLiteral("select PKey,ESubject,SDate, STime,CalPartKey,Initiator from "
                                  "CalendarRepr where PersonKey=3 AND "
                                  "Remind=1"));
    ASSERT_EQ(repr.size(), 1u);
    EXPECT_DOUBLE_EQ(repr[0][2].toDouble(), kDay);
    EXPECT_EQ(repr[0][3].toString(), QStringLiteral("14:30"));
    EXPECT_EQ(repr[0][5].toString(), QStringLiteral("Anna Berg"));
    const auto part =
        m_db->rows(QStringLiteral("select * from calparticipantlist where CalendarKey=1"));
    ASSERT_EQ(part.size(), 1u);
    EXPECT_EQ(part[0][1].toString(), QStringLiteral("Carl Dahl"));
    EXPECT_EQ(part[0][4].toInt(), 3);
}
