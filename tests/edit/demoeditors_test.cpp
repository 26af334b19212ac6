// Every editor on the demo database, each on a record whose detail grids hold rows, every tab
// saved as a picture to look at.

#include "bench/databasegenerator.h"
#include "core/conversions.h"
#include "core/dataaccess.h"
#include "core/database.h"
#include "core/session.h"
#include "edit/accounteditor.h"
#include "edit/documenteditor.h"
#include "edit/editgrid.h"
#include "edit/editorframe.h"
#include "edit/companyeditor.h"
#include "edit/materialeditor.h"
#include "edit/personeditor.h"
#include "edit/projecteditor.h"
#include "edit/taskeditor.h"
#include "tests/support/scriptedprompter.h"
#include "tests/support/testsupport.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTabWidget>

#include <gtest/gtest.h>

using namespace velmora;

namespace {

// Builds a fresh demo database in a temporary home for each test and logs a session on with every
// right granted, so every editor can load and show its data.
class DemoEditors : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_path = m_home.file(QStringLiteral("plandb.mdb"));
        GeneratorOptions options;
        options.demo = true;
        // Gives the generator a fixed day, as a date serial, to use as today.
        options.today = serialFromDate(QDate(2026, 12, 14));
        // Stops the test with the generator's error text if the database could not be made.
        auto made = generateDatabase(m_path, options);
        ASSERT_TRUE(made.ok()) << made.error().toStdString();
        Session &s = Session::current();
        // Resets first so that nothing from an earlier test is left in the shared session.
        s.reset();
        s.LoggedOn = true;
        s.CurrentUserKey = 1;
        s.CurrentUserStatus = 0;
        s.rights.grantAll();
        s.ConnectString =
            BuildConnectionString(QStringLiteral("1"), m_path, QString(), QString(), QString());
    }
    void TearDown() override
    {
        Session::current().reset();
        // Resets the session before closing the database file; the guard skips the close when no
        // path was set.
        if (!m_path.isEmpty()) Database::close(m_path);
    }
    // The key the query's first row names, 0 when none. The rows counted are the detail rows
    // the editor shows, so the pictures are of grids with something in them.
    long busiest(const QString &sql)
    {
        Recordset rs;
        EXPECT_TRUE(OpenRecordset(rs, sql).ok());
        // Only the first column of the first row counts; a result that could not be opened or
        // holds no rows gives 0, which each caller's ASSERT_GT then reports.
        return rs.isOpen() && !rs.eof() ? ToLong(rs.value(0)) : 0;
    }
    void pictures(EditorFrame *editor, const QString &name)
    {
        // Showing the editor and processing events before each grab lets the layout and the tab's
        // grids settle.
        editor->show();
        QApplication::processEvents();
        for (int tab = 0; tab < editor->TabStrip1->count(); ++tab) {
            editor->TabStrip1->setCurrentIndex(tab);
            QApplication::processEvents();
            const QString picture =
                test::savePng(editor, QStringLiteral("demo-%1-%2").arg(name).arg(tab));
            // Only visible grids are checked, so grids on tabs that are not shown are skipped.
            for (EditGrid *grid : editor->findChildren<EditGrid *>()) {
                if (grid->isVisible()) readable(grid, picture);
            }
        }
        // Viewing every tab must neither enable OK nor show any prompt.
        EXPECT_FALSE(editor->OKButton->isEnabled()) << name.toStdString();
        EXPECT_TRUE(m_prompter.texts().isEmpty()) << m_prompter.texts().join('\n').toStdString();
    }

    // What a user must be able to read in a grid: every heading whole, and the totals under
    // the columns they sum.
    static void readable(EditGrid *grid, const QString &picture)
    {
        SCOPED_TRACE(picture.toStdString());
        QTableView *view = grid->view();
        // Headings are measured in the bold version of the header font, so a column passes only if
        // its width holds the bold text whole.
        QFont bold = view->horizontalHeader()->font();
        bold.setBold(true);
        const QFontMetrics head(bold);
        for (int c = 0; c < view->model()->columnCount(); ++c) {
            if (view->isColumnHidden(c)) continue;
            const QString heading = view->model()->headerData(c, Qt::Horizontal).toString();
            EXPECT_GE(view->columnWidth(c), head.horizontalAdvance(heading))
                << heading.toStdString();
        }
        auto *estimate = grid->findChild<QLineEdit *>(QStringLiteral("txtEstJob"));
        auto *actual = grid->findChild<QLineEdit *>(QStringLiteral("txtActJob"));
        // The totals are checked only when the estimate box exists, is visible and the grid names
        // an estimate column (EstNumber above 0).
        if (!estimate || !estimate->isVisible() || grid->EstNumber() <= 0) return;
        // Maps a column's left edge from the viewport into grid coordinates, the same coordinates
        // the total boxes are mapped into.
        const auto left = [&](int column) {
            return view->viewport()->mapTo(grid, QPoint(view->columnViewportPosition(column), 0)).x();
        };
        // Each total box must start exactly at the left edge of the column it sums.
        EXPECT_EQ(estimate->mapTo(grid, QPoint()).x(), left(grid->EstNumber()));
        EXPECT_EQ(actual->mapTo(grid, QPoint()).x(), left(grid->ActNumber()));
    }

    test::TempHome m_home;
    QString m_path;
    test::ScriptedPrompter m_prompter;
};

} // namespace

TEST_F(DemoEditors, EveryTabOfTheBusiestRecords)
{
    MaterialEditor material;
    // The material with the most MaterialAction rows.
    material.pbTekKey = busiest(QStringLiteral(
        "select MaterialKey from MaterialAction group by MaterialKey order by count(*) desc"));
    ASSERT_GT(material.pbTekKey, 0);
    ASSERT_TRUE(material.load());
    pictures(&material, QStringLiteral("material"));

    AccountEditor account;
    account.pbTekKey = busiest(QStringLiteral(
        "select AccountKey from MonAccountAction group by AccountKey order by count(*) desc"));
    ASSERT_GT(account.pbTekKey, 0);
    ASSERT_TRUE(account.load());
    pictures(&account, QStringLiteral("account"));

    DocumentEditor document;
    // Ranks documents by how many of four detail tables hold rows for them, then by how many
    // parties and links they set, then by key, so ties resolve the same way each run.
    document.pbTekKey = busiest(QStringLiteral(
        "select d.PKey from Document d order by"
        " exists (select 1 from MaterialAction m where m.DocumentKey = d.PKey)"
        " + exists (select 1 from MonAccountAction a where a.DocumentKey = d.PKey)"
        " + exists (select 1 from DocumentAssign s where s.DocumentKey = d.PKey)"
        " + exists (select 1 from DocumentFiles f where f.DocumentKey = d.PKey) desc,"
        " (CompanyFrom > 0) + (CompanyTo > 0) + (TaskKey > 0) + (PersonFrom > 0) desc, d.PKey"));
    ASSERT_GT(document.pbTekKey, 0);
    ASSERT_TRUE(document.load());
    pictures(&document, QStringLiteral("document"));
}

TEST_F(DemoEditors, EveryTabOfTheBusiestTaskProjectPersonAndCompany)
{
    TaskEditor task;
    // Sums each task's rows in four detail tables and takes the largest, with the key breaking
    // ties.
    task.pbTekKey = busiest(QStringLiteral(
        "select t.PKey from Task t order by"
        " (select count(*) from PersonJob j where j.TaskKey = t.PKey)"
        " + (select count(*) from MaterialAction m where m.TaskKey = t.PKey)"
        " + (select count(*) from MonAccountAction a where a.TaskKey = t.PKey)"
        " + (select count(*) from Predecessor p where p.TaskKey = t.PKey) desc, t.PKey"));
    ASSERT_GT(task.pbTekKey, 0);
    ASSERT_TRUE(task.load());
    pictures(&task, QStringLiteral("task"));

    ProjectEditor project;
    project.pbTekKey = busiest(QStringLiteral(
        "select Project from Task where Project > 0 group by Project order by count(*) desc"));
    ASSERT_GT(project.pbTekKey, 0);
    ASSERT_TRUE(project.load());
    pictures(&project, QStringLiteral("project"));

    PersonEditor person;
    person.pbTekKey = busiest(QStringLiteral(
        "select p.PKey from Person p order by"
        " (select count(*) from PersonJob j where j.PersonKey = p.PKey)"
        " + (select count(*) from MonAccountAction a where a.Person = p.PKey) desc, p.PKey"));
    ASSERT_GT(person.pbTekKey, 0);
    ASSERT_TRUE(person.load());
    pictures(&person, QStringLiteral("person"));

    CompanyEditor company;
    // The company with the most material rows, money rows and persons together.
    company.pbTekKey = busiest(QStringLiteral(
        "select c.PKey from Company c order by"
        " (select count(*) from MaterialAction m where m.Company = c.PKey)"
        " + (select count(*) from MonAccountAction a where a.Company = c.PKey)"
        " + (select count(*) from Person p where p.CompanyKey = c.PKey) desc, c.PKey"));
    ASSERT_GT(company.pbTekKey, 0);
    ASSERT_TRUE(company.load());
    pictures(&company, QStringLiteral("company"));
}
