/*
 * Checks the project rollup and naming helpers against a small fixed tree, using figures computed
 * by hand. The fixture adds two trees plus staff, material and money lines with known rates. Some
 * lines must not count: a task in the other tree, a material receipt with task 0, and a money
 * credit. Tests run the SQL the rollup builds through read, which turns a recordset into rows of
 * values. They then compare subtree sums, per-branch rows, weighted per-tab rates, loop handling,
 * full-name rewriting and the parent check.
 */
#include "core/conversions.h"
#include "edit/projectname.h"
#include "edit/projectrollup.h"
#include "editorsession.h"

using namespace velmora;

namespace {

// A (1) holds B (2) and D (4); B holds C (3); E (5) is another tree. Tasks: 11 in A, 12 in B,
// 13 in C, 14 in D, 15 in E. Persons 21, 22; material 31; company 41; account 51 in EUR.
class ProjectRollupTest : public test::EditorSession
{
protected:
    void SetUp() override
    {
        EditorSession::SetUp();
        // Every Parent column points up, with 0 marking a top project. PrFullname is already
        // colon-joined, so the rename tests start from consistent names.
        run("INSERT INTO Project (PKey, ProjectName, PrFullname, Parent) VALUES"
            " (1,'A','A',0),(2,'B','A:B',1),(3,'C','A:B:C',2),(4,'D','A:D',1),(5,'E','E',0);"
            "INSERT INTO Task (PKey, TskName, Project) VALUES"
            " (11,'t1',1),(12,'t2',2),(13,'t3',3),(14,'t4',4),(15,'t5',5);"
            "INSERT INTO Person (PKey, FirstName, LastName) VALUES (21,'Ann','Lee'),"
            " (22,'Bob','Ray');"
            "INSERT INTO Material (PKey, MaterialName) VALUES (31,'Cement');"
            "INSERT INTO Company (PKey, CompanyName) VALUES (41,'Xco');"
            "INSERT INTO MonAccount (PKey, AccountName, CurrencyName) VALUES (51,'Main','EUR');"
            // Staff: estimates and actuals at different rates.
            "INSERT INTO PersonJob (TaskKey, PersonKey, EstJobHours, EstRate, JobHours, ActRate)"
            " VALUES (11,21,10,20,0,0),(11,21,0,0,8,25),(12,21,5,30,0,0),(12,22,0,0,4,50),"
            " (13,22,2,40,0,0),(13,22,0,0,6,45),(15,21,100,1,0,0);"
            // Material: use is stored negative; a receipt (task 0) is not a task's.
            "INSERT INTO MaterialAction (TaskKey, MaterialKey, EstQuantity, EstPrice, Quantity,"
            " Price) VALUES (12,31,-3,10,0,0),(12,31,0,0,-2,12),(14,31,0,0,-1,15),"
            " (0,31,0,0,100,9);"
            // Money: debits are expenses, a credit is not.
            "INSERT INTO MonAccountAction (TaskKey, AccountKey, Company, Person, EstAmount,"
            " EstCurrRate, Amount, CurrRate) VALUES (13,51,41,0,-100,1.5,0,1),"
            " (13,51,41,0,0,1,-80,1.5),(14,51,41,0,0,1,50,1),(11,51,0,22,0,1,-40,1);");
    }

    // Runs a query and copies each row's fields in column order. A failed open is reported but
    // still returns whatever rows were read.
    QVector<QVariantList> read(const QString &sql)
    {
        Recordset rs;
        const Status st = OpenRecordset(rs, sql);
        EXPECT_TRUE(st.ok()) << st.error().toStdString();
        QVector<QVariantList> out;
        for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
            QVariantList row;
            for (int f = 0; f < rs.fieldCount(); ++f)
                row.append(rs.value(f));
            out.append(row);
        }
        return out;
    }
};

} // namespace

TEST_F(ProjectRollupTest, SubtreeSumsComputedByHand)
{
    auto keys = ProjectRollup::subtreeKeys(1);
    ASSERT_TRUE(keys.ok()) << keys.error().toStdString();
    QVector<long> sorted = *keys;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (QVector<long>{1, 2, 3, 4}));

    auto sums = ProjectRollup::subtreeSums(1);
    ASSERT_TRUE(sums.ok()) << sums.error().toStdString();
    // The staff estimate is hours times rate per line: 10 x 20 in A, 5 x 30 in B and 2 x 40 in C.
    // The 100 hours of task 15 belong to tree E.
    EXPECT_DOUBLE_EQ(sums->estimateJob, 200 + 150 + 80);
    // The staff actuals are 8 x 25, 4 x 50 and 6 x 45.
    EXPECT_DOUBLE_EQ(sums->actualJob, 200 + 200 + 270);
    // Use is stored negative, yet the estimate counts 3 at 10 as a cost of 30.
    EXPECT_DOUBLE_EQ(sums->estimateMaterial, 30);
    EXPECT_DOUBLE_EQ(sums->actualMaterial, 24 + 15);
    // The totals add the money: C's estimate of -100 at rate 1.5 counts as 150, so 430 + 30 + 150
    // = 610.
    EXPECT_DOUBLE_EQ(sums->estimateTotal, 430 + 30 + 150);
    // Actual money is -80 at 1.5, counting 120, plus the payment of 40 to a person. D's credit of
    // 50 is left out, so the total is 869.
    EXPECT_DOUBLE_EQ(sums->actualTotal, 670 + 39 + 120 + 40);
    // The same figures as the per-project view adds up.
    EXPECT_DOUBLE_EQ(
        scalar("select sum(EstimateExpenses) from ProjectInfo where PKey in (1,2,3,4)").toDouble(),
        sums->estimateTotal);
    EXPECT_DOUBLE_EQ(
        scalar("select sum(ActualExpenses) from ProjectInfo where PKey in (1,2,3,4)").toDouble(),
        sums->actualTotal);

    auto leaf = ProjectRollup::subtreeSums(3);
    ASSERT_TRUE(leaf.ok());
    // A leaf's subtree is itself alone: C's staff estimate of 80 plus its money estimate of 150.
    EXPECT_DOUBLE_EQ(leaf->estimateTotal, 80 + 150);
    // No project, no subtree: key 0 never gathers the projects at the top.
    for (long missing : {0L, 999L}) {
        auto none = ProjectRollup::subtreeSums(missing);
        ASSERT_TRUE(none.ok());
        EXPECT_DOUBLE_EQ(none->actualTotal, 0);
        auto noKeys = ProjectRollup::subtreeKeys(missing);
        ASSERT_TRUE(noKeys.ok());
        EXPECT_TRUE(noKeys->isEmpty());
        EXPECT_TRUE(read(ProjectRollup::subprojectsSql(missing)).isEmpty());
        EXPECT_TRUE(read(ProjectRollup::staffSql(missing)).isEmpty());
    }
}

TEST_F(ProjectRollupTest, SubprojectRowsCarryTheirWholeBranch)
{
    // Rows come back only for A's direct children, B and D, and each row sums that child's own
    // subtree.
    const auto rows = read(ProjectRollup::subprojectsSql(1));
    ASSERT_EQ(rows.size(), 2);
    // 0 key, 1 name, 2 status, 3/4 dates, 5..10 costs, 11 parent, 12 full name
    EXPECT_EQ(rows[0][0].toLongLong(), 2);
    EXPECT_EQ(rows[0][1].toString(), "B");
    // Columns run staff, material, then total, each as estimate then actual. With C's lines
    // included, B's branch totals are 410 and 614.
    const double branchB[] = {150 + 80, 200 + 270, 30, 24, 230 + 30 + 150, 470 + 24 + 120};
    for (int c = 0; c < 6; ++c)
        EXPECT_DOUBLE_EQ(rows[0][5 + c].toDouble(), branchB[c]) << "column " << 5 + c;
    EXPECT_EQ(rows[0][11].toLongLong(), 1);
    EXPECT_EQ(rows[0][12].toString(), "A:B");
    EXPECT_EQ(rows[1][0].toLongLong(), 4);
    EXPECT_DOUBLE_EQ(rows[1][8].toDouble(), 15);  // material of D
    EXPECT_DOUBLE_EQ(rows[1][10].toDouble(), 15); // its credit of 50 is no expense
}

TEST_F(ProjectRollupTest, TabsSumOverTheSubtreeWithWeightedRates)
{
    const auto staff = read(ProjectRollup::staffSql(1));
    ASSERT_EQ(staff.size(), 2);
    // Ann: estimate 10 h at 20 and 5 h at 30; actual 8 h at 25. Bob: estimate 2 h at 40;
    // actual 4 h at 50 and 6 h at 45. Task 15 of tree E is not counted.
    EXPECT_EQ(staff[0][1].toString(), "Ann Lee");
    EXPECT_DOUBLE_EQ(staff[0][2].toDouble(), 15);
    EXPECT_DOUBLE_EQ(staff[0][3].toDouble(), 8);
    // The estimate rate is weighted by hours: (10 x 20 + 5 x 30) / 15, about 23.33.
    EXPECT_NEAR(staff[0][4].toDouble(), 350.0 / 15, 1e-9);
    EXPECT_DOUBLE_EQ(staff[0][5].toDouble(), 25);
    EXPECT_EQ(staff[1][1].toString(), "Bob Ray");
    EXPECT_DOUBLE_EQ(staff[1][2].toDouble(), 2);
    EXPECT_DOUBLE_EQ(staff[1][3].toDouble(), 10);
    EXPECT_DOUBLE_EQ(staff[1][4].toDouble(), 40);
    // The actual rate is (4 x 50 + 6 x 45) / 10 = 47.
    EXPECT_DOUBLE_EQ(staff[1][5].toDouble(), 47);

    const auto material = read(ProjectRollup::materialSql(1));
    ASSERT_EQ(material.size(), 1);
    EXPECT_EQ(material[0][1].toString(), "Cement");
    EXPECT_DOUBLE_EQ(material[0][2].toDouble(), 3); // consumption shows positive
    EXPECT_DOUBLE_EQ(material[0][3].toDouble(), 3);
    EXPECT_DOUBLE_EQ(material[0][4].toDouble(), 10);
    EXPECT_DOUBLE_EQ(material[0][5].toDouble(), 13); // (2 x 12 + 1 x 15) / 3

    const auto companies = read(ProjectRollup::companyMoneySql(1));
    ASSERT_EQ(companies.size(), 1);
    EXPECT_EQ(companies[0][1].toString(), "Xco");
    EXPECT_EQ(companies[0][2].toString(), "EUR");
    // Company money keeps its signs and counts credits: the actual amount is -80 + 50 = -30. The
    // expense totals, by contrast, leave the credit out.
    EXPECT_DOUBLE_EQ(companies[0][3].toDouble(), -100);
    EXPECT_DOUBLE_EQ(companies[0][4].toDouble(), -30);
    EXPECT_DOUBLE_EQ(companies[0][5].toDouble(), 1.5);
    // The actual rate is weighted by amount: (-80 x 1.5 + 50 x 1) / -30, about 2.33.
    EXPECT_NEAR(companies[0][6].toDouble(), (-120.0 + 50) / -30, 1e-9);

    const auto persons = read(ProjectRollup::personMoneySql(1));
    ASSERT_EQ(persons.size(), 1);
    EXPECT_EQ(persons[0][1].toString(), "Bob Ray");
    // Only the line with a person set lands here, and the company lines stay on the company tab.
    EXPECT_DOUBLE_EQ(persons[0][4].toDouble(), -40);

    // D has no staff lines, so its staff query yields no row rather than a row of zeros.
    EXPECT_TRUE(read(ProjectRollup::staffSql(4)).isEmpty());
}

TEST_F(ProjectRollupTest, ALoopingParentChainStillEnds)
{
    // Putting A under its own grandchild C closes a loop.
    run("UPDATE Project SET Parent = 3 WHERE PKey = 1;"); // A under C under B under A
    auto keys = ProjectRollup::subtreeKeys(1);
    ASSERT_TRUE(keys.ok());
    // The walk still ends, returning four keys for the four projects.
    EXPECT_EQ(keys->size(), 4);
    auto sums = ProjectRollup::subtreeSums(2);
    ASSERT_TRUE(sums.ok());
    // From B the loop reaches C, then A, then D, so B's sums now equal the whole tree's 610.
    EXPECT_DOUBLE_EQ(sums->estimateTotal, 610);
}

TEST_F(ProjectRollupTest, FullNamesFollowTheTree)
{
    // An empty parent name gives the bare name; otherwise the parent and the name are joined with
    // a colon.
    EXPECT_EQ(ProjectName::fullName("", "A"), "A");
    EXPECT_EQ(ProjectName::fullName("A", "B"), "A:B");
    EXPECT_EQ(ProjectName::fullName("A:B", "C"), "A:B:C");

    // Renaming A to "Alpha" rewrites every descendant, and nothing else.
    run("UPDATE Project SET ProjectName='Alpha', PrFullname='Alpha' WHERE PKey=1;");
    // The caller updates the renamed row itself. updateDescendants receives its new full name and
    // changes only the rows below it.
    ASSERT_TRUE(ProjectName::updateDescendants(1, "Alpha").ok());
    auto names = rows("select PrFullname from Project order by PKey");
    QStringList got;
    for (const auto &r : names)
        got << r[0].toString();
    EXPECT_EQ(got, (QStringList{"Alpha", "Alpha:B", "Alpha:B:C", "Alpha:D", "E"}));

    // B moved under E: its branch follows, apostrophes and all.
    run("UPDATE Project SET ProjectName='E''s', PrFullname='E''s' WHERE PKey=5;"
        "UPDATE Project SET Parent=5, PrFullname='E''s:B' WHERE PKey=2;");
    ASSERT_TRUE(ProjectName::updateDescendants(2, "E's:B").ok());
    EXPECT_EQ(scalar("select PrFullname from Project where PKey=3").toString(), "E's:B:C");
    // storedFullName reads the row back, so the apostrophe is checked on the way out as well as on
    // the way in.
    auto stored = ProjectName::storedFullName(3);
    ASSERT_TRUE(stored.ok());
    EXPECT_EQ(*stored, "E's:B:C");
}

TEST_F(ProjectRollupTest, AProjectIsNeitherItsOwnParentNorItsDescendantsChild)
{
    struct Case
    {
        long project;
        long parent;
        bool allowed;
    };
    // These are refused: a project under itself, and A under its descendants B or C. These are
    // allowed: B under its sibling D, C under its grandparent, A under the other tree, A at the
    // top with parent 0, and a new project with key 0 under any parent.
    const Case cases[] = {{2, 2, false}, {1, 3, false}, {1, 2, false}, {2, 4, true},
                          {3, 1, true},  {1, 5, true},  {1, 0, true},  {0, 3, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.project << " under " << c.parent);
        auto ok = ProjectName::canBeParent(c.project, c.parent);
        // The check itself succeeds in every case, and its value says whether the move is allowed.
        ASSERT_TRUE(ok.ok()) << ok.error().toStdString();
        EXPECT_EQ(*ok, c.allowed);
    }
}
