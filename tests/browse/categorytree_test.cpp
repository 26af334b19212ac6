/*
 * Exercises the functions that lay out the category tree beside each list: which grouping modes a
 * kind offers, the state each mode sets, the where clause a selected node yields and how that
 * clause joins a filter, serial-day month bounds, and how entry rows, heading members and calendar
 * days are placed under parents. The keys used throughout are the bare root "gr", an entry "gr"
 * plus its number, a heading "grcat" plus its number and a month "grmon" plus year-month. Each
 * test compares literal inputs against literal results, so the tables state the expected behaviour
 * case by case.
 */
#include "browse/categorytree.h"

#include <gtest/gtest.h>

using namespace velmora;

namespace {

// Resolves a kind name to the ListKind the functions under test take, and reports the name when
// the lookup finds nothing.
const ListKind &kind(const char *regim)
{
    const ListKind *k = findListKind(QString::fromLatin1(regim));
    EXPECT_NE(k, nullptr) << regim;
    return *k;
}

} // namespace

TEST(CategoryTree, ComboItemsPerKind)
{
    // Texts and modes are parallel lists: the item at index i shows texts[i] and selects modes[i],
    // so Task's first item "Projects" carries mode 5.
    struct Case
    {
        const char *kind;
        QStringList texts;
        QVector<int> modes;
    };
    // Mode numbers are not positions. Task omits ABC...Z and leads with Projects, Person and
    // Material both use mode 4 under different captions, and Document lists mode 7 before mode 5.
    const Case cases[] = {
        {"Task", {"Projects", "Categories", "Time", "Types"}, {5, 1, 6, 3}},
        {"Project", {"Categories", "ABC...Z", "Types"}, {1, 2, 3}},
        {"Company", {"Categories", "ABC...Z", "Types"}, {1, 2, 3}},
        {"Account", {"Categories", "ABC...Z", "Types"}, {1, 2, 3}},
        {"User", {"Categories", "ABC...Z", "Types"}, {1, 2, 3}},
        {"Person", {"Categories", "ABC...Z", "Types", "Companies"}, {1, 2, 3, 4}},
        {"Material", {"Categories", "ABC...Z", "Types", "Vendors"}, {1, 2, 3, 4}},
        {"Document",
         {"Categories", "ABC...Z", "Types", "Companies", "Persons", "Projects"},
         {1, 2, 3, 4, 7, 5}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        QStringList texts;
        QVector<int> modes;
        for (const TreeModeItem &item : treeModeItems(kind(c.kind))) {
            texts << item.text;
            modes << item.mode;
        }
        EXPECT_EQ(texts, c.texts);
        EXPECT_EQ(modes, c.modes);
    }
}

TEST(CategoryTree, ModeStatePerKind)
{
    struct Case
    {
        const char *kind;
        int mode;
        const char *treeMode;
        const char *root;
        bool buttons;
    };
    // There is one row for each mode from 1 to 7, each on a kind that offers it. In these rows
    // only modes 1 to 3 turn the group buttons on.
    const Case cases[] = {
        {"Account", 1, "MonAccountGroup", "Account Categories", true},
        {"User", 2, "UsersABC", "User in alphabetical", true},
        {"Task", 3, "TaskType", "Task Types", true},
        {"Person", 4, "Company", "Persons by Companies", false},
        {"Task", 5, "Project", "Tasks by Projects", false},
        {"Task", 6, "Time", "Time", false},
        {"Document", 7, "Person", "Documents by Persons", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.treeMode);
        const TreeState s = treeStateFor(kind(c.kind), c.mode);
        EXPECT_EQ(s.TreeMode, QString::fromLatin1(c.treeMode));
        EXPECT_EQ(s.RootCaption, QString::fromLatin1(c.root));
        // The group table for a mode is the whole of the table named by TreeMode, for example
        // "select * from TaskType" for Task mode 3.
        EXPECT_EQ(s.GroupTableSelect, QStringLiteral("select * from ") + c.treeMode);
        EXPECT_EQ(s.groupButtons, c.buttons);
    }
}

// Every mode of every kind, for an entry node, the root and a heading.
TEST(CategoryTree, NodeClauseOfEveryKindAndMode)
{
    struct Case
    {
        const char *kind;
        int mode;
        const char *key;
        const char *text;
        const char *clause;
    };
    // An entry key "gr" plus n puts n into the mode's column. The bare root key yields 0 for
    // categories and for Document mode 7, but -99 for Task and Document mode 5 and for Person mode
    // 4. A "grcat" heading yields no clause at all. Mode 2 takes the letter from the node text
    // instead: the text is trimmed (" M " gives 'M%') and keeps its case ("a" gives 'a%').
    // Document also wraps its name column in trim().
    const Case cases[] = {
        {"Project", 1, "gr7", "Internal", " where Categories=7"},
        {"Project", 1, "gr", "Project Categories", " where Categories=0"},
        {"Project", 2, "gr3", "P", " where ProjectName Like 'P%'"},
        {"Project", 3, "gr4", "Fixed", " where CType=4"},
        {"Task", 5, "gr12", "Harbour", " where Project=12"},
        {"Task", 5, "gr", "Tasks by Projects", " where Project=-99"},
        {"Task", 5, "grcat2", "Building", ""},
        {"Task", 1, "gr2", "Urgent", " where Categories=2"},
        {"Task", 3, "gr9", "Design", " where CType=9"},
        {"Task", 6, "gr45000", "Mon-15", " where StartDate < 45001 AND DeliveryDate >= 45000"},
        {"Task", 6, "grmon2024-02", "February-2024",
         " where Not (DeliveryDate < 45323 or StartDate >= 45352)"},
        {"Person", 1, "gr1", "Staff", " where Categories=1"},
        {"Person", 2, "gr5", " M ", " where LastName Like 'M%'"},
        {"Person", 3, "gr2", "Client", " where CType=2"},
        {"Person", 4, "gr8", "Acme", " where CompanyKey=8"},
        {"Person", 4, "gr", "Persons by Companies", " where CompanyKey=-99"},
        {"Person", 4, "grcat1", "Suppliers", ""},
        {"Company", 1, "gr6", "Banks", " where Categories=6"},
        {"Company", 2, "gr1", "A", " where FullName Like 'A%'"},
        {"Company", 3, "gr3", "Supplier", " where CType=3"},
        {"Material", 1, "gr4", "Steel", " where Categories=4"},
        {"Material", 2, "gr2", "B", " where MaterialName Like 'B%'"},
        {"Material", 3, "gr5", "Raw", " where CType=5"},
        {"Material", 4, "gr11", "Vendor Ltd", " where Vendor=11"},
        {"Account", 1, "gr1", "Bank", " where Categories=1"},
        {"Account", 2, "gr3", "C", " where AccountName Like 'C%'"},
        {"Account", 3, "gr2", "Cash", " where CType=2"},
        {"Document", 1, "gr1", "Letters", " where Categories=1"},
        {"Document", 2, "gr4", "D", " where trim(DocumentName) Like 'D%'"},
        {"Document", 3, "gr2", "Order", " where CType=2"},
        {"Document", 4, "gr5", "Acme", " where CompanyFrom=5 OR CompanyTo=5"},
        {"Document", 7, "gr9", "Smith John", " where PersonFrom=9 OR PersonTo=9"},
        {"Document", 7, "gr", "Documents by Persons", " where PersonFrom=0 OR PersonTo=0"},
        {"Document", 5, "gr3", "Harbour", " where ProjectKey=3"},
        {"Document", 5, "gr", "Documents by Projects", " where ProjectKey=-99"},
        {"User", 1, "gr2", "Office", " where Categories=2"},
        {"User", 2, "gr1", "a", " where UserName Like 'a%'"},
        {"User", 3, "gr1", "Admin", " where CType=1"},
        // A letter typed by a user stays inside its literal.
        {"Person", 2, "gr30", "O'B", " where LastName Like 'O''B%'"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.key);
        // Both key and text are passed because mode 2 reads the text while the other modes read
        // the key. In mode 6 the day node gr45000 keeps tasks that start before day 45001 and are
        // delivered on or after day 45000. The month node grmon2024-02 excludes tasks delivered
        // before 45323 (1 February 2024) or starting on or after 45352, the day after
        // LastOfMonth(2, 2024) = 45351.
        EXPECT_EQ(NodeWhereClause(kind(c.kind), c.mode, QString::fromLatin1(c.key),
                                  QString::fromLatin1(c.text)),
                  QString::fromLatin1(c.clause));
    }
}

TEST(CategoryTree, ListQueryKeepsNodeAndFilterApart)
{
    // The base select ends in a blank and composeListQuery adds " where" itself, so the node
    // clause is passed without it. Each part goes into its own parentheses joined by AND, which
    // keeps the node's OR from binding to the filter. An empty part is left out entirely.
    const QString base = QStringLiteral("select PKey , TskName from TaskList ");
    EXPECT_EQ(composeListQuery(base, QString(), QString()), base);
    EXPECT_EQ(composeListQuery(base, QStringLiteral("CompanyFrom=5 OR CompanyTo=5"),
                               QStringLiteral("Status=1")),
              base + " where (CompanyFrom=5 OR CompanyTo=5) AND (Status=1)");
    EXPECT_EQ(composeListQuery(base, QString(), QStringLiteral("Status=1")),
              base + " where (Status=1)");
}

TEST(CategoryTree, MonthsAndNodeNumbers)
{
    // Months map to serial day numbers. 1 January 2024 is 45292, so 29 February is 45292 + 31 + 28
    // = 45351, and 31 December 2023, the day before, is 45291. A month outside 1 to 12 yields 0.
    EXPECT_EQ(FirstOfMonth(1, 2024), 45292);
    EXPECT_EQ(LastOfMonth(2, 2024), 45351); // leap year
    EXPECT_EQ(LastOfMonth(12, 2023), 45291);
    EXPECT_EQ(FirstOfMonth(0, 2024), 0);
    EXPECT_EQ(LastOfMonth(13, 2024), 0);
    EXPECT_EQ(FirstOfMonth(-1, 2024), 0);
    // Only an entry key yields its number; the root, heading and month keys all give 0.
    EXPECT_EQ(nodeNumber(QStringLiteral("gr")), 0);
    EXPECT_EQ(nodeNumber(QStringLiteral("gr42")), 42);
    EXPECT_EQ(nodeNumber(QStringLiteral("grcat42")), 0);
    EXPECT_EQ(nodeNumber(QStringLiteral("grmon2024-05")), 0);
}

// Rows are key, text and parent key, and each row becomes exactly one node keyed "gr" plus its
// number. A parent's node must come before its child's node.
TEST(CategoryTree, EntriesNestUnderParentsWhateverTheirKeys)
{
    // 2 sits under 5, which was created later; 9 names a parent that no longer exists;
    // 6 and 7 are each other's parent.
    const QVector<TreeRow> rows = {{1, "Alpha", 0},  {5, "Beta", 0},  {2, "Child", 5},
                                   {9, "Orphan", 4}, {6, "LoopA", 7}, {7, "LoopB", 6}};
    const QVector<TreeNode> nodes = classificationNodes(rows);
    QHash<QString, QString> parent;
    QStringList order;
    for (const TreeNode &n : nodes) {
        parent.insert(n.key, n.parentKey);
        order << n.key;
    }
    EXPECT_EQ(nodes.size(), rows.size());
    EXPECT_EQ(parent.value("gr2"), "gr5");
    EXPECT_EQ(parent.value("gr9"), "gr");
    EXPECT_LT(order.indexOf("gr5"), order.indexOf("gr2"));
    // The loop hangs under the root at its first entry.
    EXPECT_EQ(parent.value("gr6"), "gr");
    EXPECT_EQ(parent.value("gr7"), "gr6");
}

// These rows carry a fourth value, the category, which is 3 for all of them. Nodes already in
// existing are skipped. A row whose parent is 0, or names no row in the input and no existing key,
// hangs directly under the heading key passed in. The result keeps input order.
TEST(CategoryTree, MembersOfAHeadingAndOfTheRoot)
{
    // Loading heading 3: a project at the top of the category, its subproject, and a subproject
    // whose parent project is not in the tree.
    const QVector<TreeRow> rows = {{10, "Harbour", 0, 3}, {11, "Quay", 10, 3}, {12, "Pier", 99, 3}};
    QSet<QString> existing{"gr", "grcat3", "gr11"};
    const QVector<TreeNode> nodes = memberNodes(rows, "grcat3", existing, true);
    ASSERT_EQ(nodes.size(), 2); // gr11 is already shown
    EXPECT_EQ(nodes[0].key, "gr10");
    EXPECT_EQ(nodes[0].parentKey, "grcat3");
    EXPECT_EQ(nodes[1].key, "gr12");
    EXPECT_EQ(nodes[1].parentKey, "grcat3");
}

TEST(CategoryTree, TimeTreeHasMonthsAndRedWeekends)
{
    // LastOfMonth(1, 2024) is 45322, 31 January, so first is 45321 and the range 45321 to 45326
    // covers six days at both ends. A month node precedes the first listed day of each month,
    // giving eight keys, and index 6 is day 45325.
    const long first = LastOfMonth(1, 2024) - 1; // 30 January 2024, a Tuesday
    const QVector<TreeNode> nodes = timeNodes(first, first + 5);
    QStringList keys;
    for (const TreeNode &n : nodes)
        keys << n.key;
    EXPECT_EQ(keys, QStringList({"grmon2024-01", "gr45321", "gr45322", "grmon2024-02", "gr45323",
                                 "gr45324", "gr45325", "gr45326"}));
    EXPECT_EQ(nodes[0].text, "January-2024");
    EXPECT_EQ(nodes[1].text, "Tue-30");
    EXPECT_EQ(nodes[3].look, TreeNode::Month);
    EXPECT_EQ(nodes[6].look, TreeNode::Weekend); // Saturday 3 February
    EXPECT_EQ(nodes[6].parentKey, "grmon2024-02");
    EXPECT_TRUE(timeNodes(10, 9).isEmpty());
}

TEST(CategoryTree, AnEntryCannotBecomeItsOwnAncestor)
{
    // The rows form a chain in which 2 sits under 1 and 3 under 2, plus a separate top entry 4.
    // wouldBeOwnAncestor takes the entry being moved and the proposed parent. Moving 1 under
    // itself or under its grandchild 3 is refused. Moving 3 under 1, moving 1 under the unrelated
    // 4, or moving 1 to the root 0 is allowed. entryWithDescendants gathers the entry and every
    // row below it.
    const QVector<TreeRow> rows = {{1, "A", 0}, {2, "B", 1}, {3, "C", 2}, {4, "D", 0}};
    EXPECT_TRUE(wouldBeOwnAncestor(rows, 1, 1));
    EXPECT_TRUE(wouldBeOwnAncestor(rows, 1, 3));
    EXPECT_FALSE(wouldBeOwnAncestor(rows, 3, 1));
    EXPECT_FALSE(wouldBeOwnAncestor(rows, 1, 4));
    EXPECT_FALSE(wouldBeOwnAncestor(rows, 1, 0));
    EXPECT_EQ(entryWithDescendants(rows, 2), QSet<long>({2, 3}));
}
