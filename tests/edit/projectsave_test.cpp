/*
 * Exercises ProjectSave directly, without a window. It covers saving new and stored projects with
 * their parent, and refusing bad parents, blank names and missing rights. It also covers giving up
 * a provisionally saved new project. The helpers open a project or task recordset by key and add a
 * new record when none matches. saveProject fills a request with fixed dates and status, so each
 * test varies only the key, name, parent and pre-save flag. discardNew receives a ledger of the
 * projects and tasks the editing created and removes them, refusing when rows that existed before
 * hang under the new project.
 */
#include "core/conversions.h"
#include "edit/projectsave.h"
#include "edit/tasksave.h"
#include "editorsession.h"

using namespace velmora;

namespace {

class ProjectSaveTest : public test::EditorSession
{
protected:
    // Key 0 matches no row, so the recordset gets a new record and the save inserts.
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
        // Start and delivery are serial day numbers; the tests vary only the other fields.
        request.fields.start = 45000;
        request.fields.delivery = 45005;
        request.fields.status = 1;
        return ProjectSave::save(openProject(key), request);
    }

    Recordset openTask(long key)
    {
        Recordset rs;
        EXPECT_TRUE(
            OpenRecordset(rs, "select * from task where PKey=" + QString::number(key)).ok());
        if (rs.eof()) rs.addNew();
        return rs;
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
    // Each save builds the full name from the parent's stored full name, so three levels give
    // A:B:C.
    EXPECT_EQ(c->fullName, "A:B:C");
    EXPECT_EQ(fullName(c->key), "A:B:C");
    EXPECT_EQ(scalar("select count(*) from Project where UserRecord <> 1").toLongLong(), 0);

    // Renaming the top project rewrites both levels below it.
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
    // A snapshot of every row before the refused saves lets the test show that none of them wrote
    // anything.
    const auto before = rows("select * from Project order by PKey");
    // Each of these is refused with the same message: under the grandchild, under the child and
    // under itself.
    for (long parent : {3L, 2L, 1L}) {
        auto refused = saveProject(1, "A", parent);
        ASSERT_FALSE(refused.ok());
        EXPECT_EQ(refused.error().toStdString(),
                  "A project cannot be a subproject of itself or of one of its own subprojects.");
    }
    // A parent key with no row is refused as well.
    auto missing = saveProject(3, "C", 99);
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(rows("select * from Project order by PKey"), before);
    // A name made only of blanks counts as no name.
    EXPECT_EQ(saveProject(1, " ", 0).error(), "You should enter Project Name");
}

TEST_F(ProjectSaveTest, TheEditRightIsNeededForStoredProjects)
{
    Session &s = Session::current();
    s.rights.clear();
    // With only ProjectNew, changing stored project 1 is refused, while a new project may still go
    // under it.
    s.rights.set(Right::ProjectNew, 1);
    run("INSERT INTO Project (PKey, ProjectName, PrFullname) VALUES (1,'A','A');");
    EXPECT_EQ(saveProject(1, "A2", 0).error(), "You have no right to change projects.");
    EXPECT_TRUE(saveProject(0, "B", 1).ok());
}

TEST_F(ProjectSaveTest, GivingUpANewProjectRemovesOnlyWhatItsEditingCreated)
{
    // Project A with task Walls (a job line, and task Roof follows it) and subproject B.
    run("INSERT INTO Project (PKey, ProjectName, PrFullname, Parent, UserRecord) VALUES"
        " (1,'A','A',0,1),(2,'B','A:B',1,1);"
        "INSERT INTO Task (PKey, TskName, Project, UserRecord) VALUES (10,'Walls',1,1),"
        " (11,'Roof',1,1);"
        "INSERT INTO PersonJob (TaskKey, PersonKey, JobHours) VALUES (10,1,3);"
        "INSERT INTO Predecessor (TaskKey, PredTask, PredType) VALUES (11,10,1);");
    // The new project is created with preSave set, and it is the one discardNew later removes.
    auto created = saveProject(0, "New one", 0, true);
    ASSERT_TRUE(created.ok()) << created.error().toStdString();
    const long key = created->key;
    // Made from its tabs: a subproject with a task that has a job line and a document.
    auto sub = saveProject(0, "Sub", key);
    ASSERT_TRUE(sub.ok());
    Recordset task = openTask(0);
    task.setValue("TskName", "Survey");
    task.setValue("Project", qlonglong(sub->key));
    auto survey = SaveNewRecord(task, "Task");
    ASSERT_TRUE(survey.ok());
    const QString t = QString::number(*survey);
    // The survey task gets a job line and document 9, so the discard must handle the child rows of
    // a created task.
    run("INSERT INTO PersonJob (TaskKey, PersonKey, JobHours) VALUES (" + t +
        ",1,2);"
        "INSERT INTO Document (PKey, DocumentName, TaskKey) VALUES (9,'d'," +
        t + ");");
    // The ledger lists the projects and tasks this editing created, Sub and Survey. The new
    // project itself reaches discardNew by its key.
    const ProjectSave::CreatedRecords ledger{{sub->key}, {*survey}};
    // Moved under it from other windows meanwhile: Walls and B.
    const QString k = QString::number(key);
    // Walls and B existed before, so moving them under the new project makes them rows the discard
    // would take along.
    run("UPDATE Task SET Project=" + k + " WHERE PKey=10; UPDATE Project SET Parent=" + k +
        " WHERE PKey=2;");

    const auto before = rows("select PKey, Project from Task order by PKey") +
                        rows("select PKey, Parent from Project order by PKey");
    // The refusal names each foreign row by its full name or task name and changes no Parent or
    // Project column.
    const Status refused = ProjectSave::discardNew(key, ledger);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().toStdString(),
              "The new project cannot be given up: project \"A:B\", task \"Walls\" existed "
              "before and would be lost with it. Move them to another project first, or keep the "
              "new project with OK.");
    EXPECT_EQ(rows("select PKey, Project from Task order by PKey") +
                  rows("select PKey, Parent from Project order by PKey"),
              before);

    // Moved back, the project goes with what its editing made, and with nothing else.
    run("UPDATE Task SET Project=1 WHERE PKey=10; UPDATE Project SET Parent=1 WHERE PKey=2;");
    const Status discarded = ProjectSave::discardNew(key, ledger);
    ASSERT_TRUE(discarded.ok()) << discarded.error().toStdString();
    // Only A and B remain, because the new project and Sub are deleted.
    EXPECT_EQ(rows("select PKey from Project order by PKey"), (QVector<QVariantList>{{1}, {2}}));
    EXPECT_EQ(rows("select PKey from Task order by PKey"), (QVector<QVariantList>{{10}, {11}}));
    // The survey's job line is deleted with it. The job line of Walls and the predecessor link
    // between the older tasks stay.
    EXPECT_EQ(rows("select TaskKey, JobHours from PersonJob"), (QVector<QVariantList>{{10, 3}}));
    EXPECT_EQ(rows("select TaskKey, PredTask from Predecessor"), (QVector<QVariantList>{{11, 10}}));
    // Document 9 is kept, but its TaskKey is set to 0, detaching it from the deleted task.
    EXPECT_EQ(rows("select PKey, TaskKey from Document"), (QVector<QVariantList>{{9, 0}}));
}

TEST_F(ProjectSaveTest, ANewProjectWithANewTaskIsGivenUpWithTheNewRightsAlone)
{
    Session &s = Session::current();
    s.rights.clear();
    s.rights.set(Right::ProjectNew, 1);
    // Only the two New rights are granted, and TaskEdit is withheld.
    s.rights.set(Right::TaskNew, 1); // but not TaskEdit
    auto created = saveProject(0, "New one", 0, true);
    ASSERT_TRUE(created.ok()) << created.error().toStdString();
    // A task made from its Tasks tab, saved by the task editor's OK.
    TaskSaveRequest request;
    request.fields.name = "Survey";
    request.fields.project = created->key;
    request.fields.start = 45001;
    request.fields.delivery = 45002;
    // TaskSave stores the task as the task editor's OK does.
    auto task = TaskSave::save(openTask(0), request);
    ASSERT_TRUE(task.ok()) << task.error().toStdString();

    // Given an empty project list and the one task, discardNew removes both the task and the
    // project using the New rights alone.
    const Status discarded = ProjectSave::discardNew(created->key, {{}, {task->key}});
    ASSERT_TRUE(discarded.ok()) << discarded.error().toStdString();
    EXPECT_EQ(scalar("select count(*) from Task").toLongLong(), 0);
    EXPECT_EQ(scalar("select count(*) from Project").toLongLong(), 0);

    // A task that someone else changed after this session made it still needs TaskEdit.
    created = saveProject(0, "Another", 0, true);
    request.fields.project = created->key;
    task = TaskSave::save(openTask(0), request);
    ASSERT_TRUE(task.ok());
    // Stamping user 7 and a time marks the task as changed by someone else after this session made
    // it.
    run("UPDATE Task SET UserRecord=7, TimeRecord=45003 WHERE PKey=" + QString::number(task->key));
    // Now the discard needs TaskEdit, so it fails and leaves the task in place.
    EXPECT_FALSE(ProjectSave::discardNew(created->key, {{}, {task->key}}).ok());
    EXPECT_EQ(scalar("select count(*) from Task").toLongLong(), 1);
}
