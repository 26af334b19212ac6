/*
 * Checks the category tree store against a fresh BrowseDb. A list kind and a mode give a tree
 * state, and buildTree turns that state's lookup table into nodes keyed 'gr' plus an id under the
 * root 'gr'. The entry functions add, rename and delete entries, and file records, through the
 * same tables. Deletion is refused while records still use an entry and otherwise lifts the
 * entry's children one level. Letter tables are filled on first use, and project headings load
 * their members only on request.
 */
#include "browse/categorystore.h"
#include "browse/columncatalog.h"
#include "tests/browse/browsefixture.h"

#include <gtest/gtest.h>

using namespace velmora;

namespace {

// The result is dereferenced without a check, so the name must be one findListKind knows.
const ListKind &kind(const char *regim)
{
    return *findListKind(QString::fromLatin1(regim));
}

QStringList keysOf(const QVector<TreeNode> &nodes)
{
    QStringList keys;
    for (const TreeNode &n : nodes)
        keys << n.key;
    return keys;
}

} // namespace

TEST(CategoryStore, EmptyLetterTableIsSeededOnce)
{
    test::BrowseDb fx;
    const ListKind &person = kind("Person");
    const TreeState state = treeStateFor(person, kModeLetters);
    auto first = buildTree(person, state);
    ASSERT_TRUE(first.ok()) << first.error().toStdString();
    auto second = buildTree(person, state);
    ASSERT_TRUE(second.ok());
    // The first build fills the empty PersonABC table with codes 65 to 90, the letters A to Z. The
    // second build must not add them again, so the count stays 26.
    EXPECT_EQ(fx.scalar("select count(*) from PersonABC"), 26);
    EXPECT_EQ(fx.scalar("select min(code) from PersonABC"), 65);
    EXPECT_EQ(fx.scalar("select max(code) from PersonABC"), 90);
    ASSERT_EQ(second.value().size(), 27); // the root and A to Z
    EXPECT_EQ(second.value()[0].text, "Person in alphabetical");
    EXPECT_EQ(second.value()[1].text, "A");
    EXPECT_EQ(second.value()[26].text, "Z");
}

TEST(CategoryStore, ACategoryWithRecordsIsKeptUntilItIsEmpty)
{
    test::BrowseDb fx;
    const ListKind &task = kind("Task");
    const TreeState state = treeStateFor(task, kModeCategories);
    auto urgent = addEntry("TaskGroup", "Urgent", 0);
    ASSERT_TRUE(urgent.ok()) << urgent.error().toStdString();
    auto sub = addEntry("TaskGroup", "Very urgent", urgent.value());
    ASSERT_TRUE(sub.ok());
    const long t =
        fx.run(QStringLiteral("insert into Task (TskName, Categories) values ('Pour', %1)")
                   .arg(urgent.value()));
    const QString base = QueryString("Task").sql;

    // Urgent is still used by the task inserted above, so the call succeeds but returns a refusal
    // instead of deleting, and the table keeps both entries.
    auto refused = deleteEntry(task, state, urgent.value(), "Urgent", base);
    ASSERT_TRUE(refused.ok()) << refused.error().toStdString();
    EXPECT_FALSE(refused.value().deleted);
    EXPECT_EQ(refused.value().refusal, "You cannot delete this Category. Category has items");
    EXPECT_EQ(fx.scalar("select count(*) from TaskGroup"), 2);

    // Setting Categories to 0 detaches the task, which leaves Urgent empty and deletable.
    fx.run(QStringLiteral("update Task set Categories=0 where PKey=%1").arg(t));
    auto done = deleteEntry(task, state, urgent.value(), "Urgent", base);
    ASSERT_TRUE(done.ok());
    EXPECT_TRUE(done.value().deleted);
    // The sub-category moves up instead of dropping out of the tree.
    auto tree = buildTree(task, state);
    ASSERT_TRUE(tree.ok());
    ASSERT_EQ(tree.value().size(), 2);
    // Very urgent now hangs from the root key 'gr' under its own key, 'gr' plus its id.
    EXPECT_EQ(tree.value()[1].key, QStringLiteral("gr%1").arg(sub.value()));
    EXPECT_EQ(tree.value()[1].parentKey, "gr");
}

// Deleting an entry in the middle of a branch moves its children up one level, not to the root.
TEST(CategoryStore, DeletingAMiddleEntryPutsItsChildrenUnderItsParent)
{
    test::BrowseDb fx;
    const ListKind &task = kind("Task");
    const TreeState state = treeStateFor(task, kModeCategories);
    auto a = addEntry("TaskGroup", "A", 0);
    ASSERT_TRUE(a.ok()) << a.error().toStdString();
    auto b = addEntry("TaskGroup", "B", a.value());
    ASSERT_TRUE(b.ok());
    auto c = addEntry("TaskGroup", "C", b.value());
    ASSERT_TRUE(c.ok());
    auto d = addEntry("TaskGroup", "D", c.value());
    ASSERT_TRUE(d.ok());

    auto done = deleteEntry(task, state, b.value(), "B", QueryString("Task").sql);
    ASSERT_TRUE(done.ok()) << done.error().toStdString();
    EXPECT_TRUE(done.value().deleted);
    EXPECT_EQ(
        fx.scalar(QStringLiteral("select Parent from TaskGroup where GroupID=%1").arg(c.value())),
        a.value());
    EXPECT_EQ(
        fx.scalar(QStringLiteral("select Parent from TaskGroup where GroupID=%1").arg(d.value())),
        c.value())
        << "grandchildren stay where they were";

    auto tree = buildTree(task, state);
    ASSERT_TRUE(tree.ok());
    QStringList shape;
    for (const TreeNode &n : tree.value())
        shape << n.parentKey + QStringLiteral(">") + n.text;
    // Each item reads parentKey>text: the root has no parent key, A hangs from 'gr', C from A's
    // key, and D still from C's.
    EXPECT_EQ(shape,
              QStringList({">Task Categories", "gr>A", QStringLiteral("gr%1>C").arg(a.value()),
                           QStringLiteral("gr%1>D").arg(c.value())}));
}

TEST(CategoryStore, LetterAndTypeChecksUseTheirOwnClauses)
{
    test::BrowseDb fx;
    const ListKind &company = kind("Company");
    const QString base = QueryString("Company").sql;
    fx.run("insert into CompanyType (GroupName) values ('Bank')");
    fx.run("insert into Company (CompanyName, Fullname, cType) values ('x', 'O''Neil Ltd', 1)");
    // CompanyType was empty, so Bank got GroupID 1, the id that both the company's cType and this
    // delete call use.
    auto type = deleteEntry(company, treeStateFor(company, kModeTypes), 1, "Bank", base);
    ASSERT_TRUE(type.ok());
    EXPECT_EQ(type.value().refusal, "You cannot delete this Type. Type has items");
    const TreeState letters = treeStateFor(company, kModeLetters);
    ASSERT_TRUE(buildTree(company, letters).ok());
    const long o = fx.scalar("select GroupID from CompanyABC where GroupName='O'");
    // Renaming letter O to O' puts an apostrophe in the value the letter clause must quote. The
    // only company field starting with O' is Fullname, so the refusal shows the letter check reads
    // it.
    fx.run(QStringLiteral("update CompanyABC set GroupName='O''' where GroupID=%1").arg(o));
    auto letter = deleteEntry(company, letters, o, "O'", base);
    ASSERT_TRUE(letter.ok()) << letter.error().toStdString();
    EXPECT_EQ(letter.value().refusal, "You cannot delete this Letter. Letter has items");
}

TEST(CategoryStore, RenameRefusesToMakeAnEntryItsOwnAncestor)
{
    test::BrowseDb fx;
    auto a = addEntry("PersonGroup", "A", 0);
    auto b = addEntry("PersonGroup", "B", a.value());
    auto c = addEntry("PersonGroup", "C", b.value());
    ASSERT_TRUE(a.ok() && b.ok() && c.ok());
    // C lies below A, so making C A's parent would close a loop. A as its own parent is refused
    // the same way, and A's parent stays 0.
    EXPECT_FALSE(renameEntry("PersonGroup", a.value(), "A", c.value()).ok());
    EXPECT_FALSE(renameEntry("PersonGroup", a.value(), "A", a.value()).ok());
    EXPECT_EQ(fx.scalar("select Parent from PersonGroup where GroupName='A'"), 0);
    // A move elsewhere, and a name with an apostrophe, go through.
    EXPECT_TRUE(renameEntry("PersonGroup", c.value(), "O'Hara", a.value()).ok());
    EXPECT_EQ(fx.scalar(QStringLiteral("select Parent from PersonGroup where GroupName='O''Hara'")),
              a.value());
}

TEST(CategoryStore, MemberTreesLoadHeadingsLazily)
{
    test::BrowseDb fx;
    const ListKind &task = kind("Task");
    const long building = fx.run("insert into ProjectGroup (GroupName) values ('Building')");
    const long loose = fx.run("insert into Project (ProjectName) values ('Loose')");
    const long harbour = fx.run(
        QStringLiteral("insert into Project (ProjectName, Categories) values ('Harbour', %1)")
            .arg(building));
    fx.run(QStringLiteral("insert into Project (ProjectName, Categories, Parent) values ('Quay', "
                          "%1, %2)")
               .arg(building)
               .arg(harbour));
    auto tree = buildTree(task, treeStateFor(task, kModeProjects));
    ASSERT_TRUE(tree.ok()) << tree.error().toStdString();
    // The first build shows only the root, the Building heading keyed 'grcat' plus its id, and the
    // uncategorised project; Harbour and Quay are not built yet.
    EXPECT_EQ(keysOf(tree.value()), QStringList({"gr", QStringLiteral("grcat%1").arg(building),
                                                 QStringLiteral("gr%1").arg(loose)}));
    const QStringList shown = keysOf(tree.value());
    const QSet<QString> present(shown.begin(), shown.end());
    // Given the category and the keys already shown, loadMembers returns Harbour under the heading
    // and Quay under Harbour's key.
    auto members = loadMembers(task, kModeProjects, building, present);
    ASSERT_TRUE(members.ok()) << members.error().toStdString();
    ASSERT_EQ(members.value().size(), 2);
    EXPECT_EQ(members.value()[0].parentKey, QStringLiteral("grcat%1").arg(building));
    EXPECT_EQ(members.value()[1].text, "Quay");
    EXPECT_EQ(members.value()[1].parentKey, QStringLiteral("gr%1").arg(harbour));
}

TEST(CategoryStore, DroppedRecordIsFiledWithTheEditRight)
{
    test::BrowseDb fx;
    const ListKind &material = kind("Material");
    const long m = fx.run("insert into Material (MaterialName) values ('Sand')");
    // In types mode, filing sets the record's cType to the target id 4.
    EXPECT_TRUE(fileRecord(material, treeStateFor(material, kModeTypes), m, 4).ok());
    EXPECT_EQ(fx.scalar("select cType from Material"), 4);
    EXPECT_TRUE(fileRecord(material, treeStateFor(material, kModeCategories), m, 0).ok());
    EXPECT_EQ(fx.scalar("select Categories from Material"), 0); // the root changes nothing
    // With only the show right, filing is refused and Categories keeps its value.
    test::BrowseDb::loginWith({Right::MaterialShow});
    EXPECT_FALSE(fileRecord(material, treeStateFor(material, kModeCategories), m, 3).ok());
    EXPECT_EQ(fx.scalar("select Categories from Material"), 0);
}
