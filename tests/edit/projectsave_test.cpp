#include "core/conversions.h"
#include "edit/projectsave.h"
#include "editorsession.h"

using namespace velmora;

namespace {

class ProjectSaveTest : public test::EditorSession
{
protected:
    Recordset openProject(long key)
    {
        Recordset rs;
        EXPECT_TRUE(
            OpenRecordset(rs, "select * from project where PKey=" + QString::number(key)).ok());
        if (rs.eof()) rs.addNew();
        return rs;
    }

    Result<ProjectSaveOutcome> saveProject(long key, const QString &name, long parent,
                                           bool preSave = false)
    {
        ProjectSaveRequest request;
        request.preSave = preSave;
        request.key = key;
        request.fields.name = name;
        request.fields.parent = parent;
        request.fields.start = 45000;
        request.fields.delivery = 45005;
        request.fields.status = 1;
        return ProjectSave::save(openProject(key), request);
    }

    QString fullName(long key)
    {
        return scalar("select PrFullname from Project where PKey=" + QString::number(key))
            .toString();
    }
};

} // namespace

TEST_F(ProjectSaveTest, FullNamesFollowRenamesAndMoves)
{
    auto a = saveProject(0, "A", 0);
    ASSERT_TRUE(a.ok()) << a.error().toStdString();
    auto b = saveProject(0, "B", a->key);
    ASSERT_TRUE(b.ok());
    auto c = saveProject(0, "C", b->key);
    ASSERT_TRUE(c.ok());
    EXPECT_EQ(c->fullName, "A:B:C");
    EXPECT_EQ(fullName(c->key), "A:B:C");
    EXPECT_EQ(scalar("select count(*) from Project where UserRecord <> 1").toLongLong(), 0);

    ASSERT_TRUE(saveProject(a->key, "Alpha", 0).ok());
    EXPECT_EQ(fullName(b->key), "Alpha:B");
    EXPECT_EQ(fullName(c->key), "Alpha:B:C");

    auto e = saveProject(0, "E", 0);
    ASSERT_TRUE(e.ok());
    ASSERT_TRUE(saveProject(b->key, "B", e->key).ok()); // B moves with C under E
    EXPECT_EQ(fullName(c->key), "E:B:C");
    ASSERT_TRUE(saveProject(b->key, "B", 0).ok()); // "Parent Project" unticked
    EXPECT_EQ(
        scalar("select Parent from Project where PKey=" + QString::number(b->key)).toLongLong(), 0);
    EXPECT_EQ(fullName(b->key), "B");
    EXPECT_EQ(fullName(c->key), "B:C");
}

TEST_F(ProjectSaveTest, ADescendantOrItselfIsRefusedAsParent)
{
    run("INSERT INTO Project (PKey, ProjectName, PrFullname, Parent) VALUES (1,'A','A',0),"
        "(2,'B','A:B',1),(3,'C','A:B:C',2);");
    const auto before = rows("select * from Project order by PKey");
    for (long parent : {3L, 2L, 1L}) {
        auto refused = saveProject(1, "A", parent);
        ASSERT_FALSE(refused.ok());
        EXPECT_EQ(refused.error().toStdString(),
                  "A project cannot be a subproject of itself or of one of its own subprojects.");
    }
    auto missing = saveProject(3, "C", 99);
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(rows("select * from Project order by PKey"), before);
    EXPECT_EQ(saveProject(1, " ", 0).error(), "You should enter Project Name");
}

TEST_F(ProjectSaveTest, RightsAndAnAbandonedNewProject)
{
    Session &s = Session::current();
    s.rights.clear();
    s.rights.set(Right::ProjectNew, 1);
    run("INSERT INTO Project (PKey, ProjectName, PrFullname) VALUES (1,'A','A');");
    EXPECT_EQ(saveProject(1, "A2", 0).error(), "You have no right to change projects.");

    auto created = saveProject(0, "New one", 1, true);
    ASSERT_TRUE(created.ok()) << created.error().toStdString();
    const QString key = QString::number(created->key);
    // What was made under it while its editor was open goes with it; documents stay.
    run("INSERT INTO Project (PKey, ProjectName, PrFullname, Parent) VALUES (7,'Sub','A:New "
        "one:Sub'," +
        key +
        ");"
        "INSERT INTO Task (PKey, TskName, Project) VALUES (70,'t'," +
        key +
        "),(71,'u',7);"
        "INSERT INTO PersonJob (TaskKey, PersonKey, JobHours) VALUES (71,1,3);"
        "INSERT INTO Document (PKey, DocumentName, ProjectKey, TaskKey) VALUES (9,'d',7,71);");
    // Only the administrator's rights could remove what others made under it.
    s.rights.grantAll();
    const Status discarded = ProjectSave::discardNew(created->key);
    ASSERT_TRUE(discarded.ok()) << discarded.error().toStdString();
    EXPECT_EQ(scalar("select count(*) from Project").toLongLong(), 1);
    EXPECT_EQ(scalar("select count(*) from Task").toLongLong(), 0);
    EXPECT_EQ(scalar("select count(*) from PersonJob").toLongLong(), 0);
    EXPECT_EQ(rows("select ProjectKey, TaskKey from Document"), (QVector<QVariantList>{{0, 0}}));
}
