// The material, account and document editors on the demo database, every tab saved as a
// picture to look at.

#include "bench/databasegenerator.h"
#include "core/conversions.h"
#include "core/dataaccess.h"
#include "core/database.h"
#include "core/session.h"
#include "edit/accounteditor.h"
#include "edit/documenteditor.h"
#include "edit/editorframe.h"
#include "edit/materialeditor.h"
#include "tests/support/scriptedprompter.h"
#include "tests/support/testsupport.h"

#include <QApplication>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

using namespace velmora;

namespace {

class DemoEditors : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_path = m_home.file(QStringLiteral("plandb.mdb"));
        GeneratorOptions options;
        options.demo = true;
        options.today = serialFromDate(QDate(2026, 12, 14));
        auto made = generateDatabase(m_path, options);
        ASSERT_TRUE(made.ok()) << made.error().toStdString();
        Session &s = Session::current();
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
        if (!m_path.isEmpty()) Database::close(m_path);
    }
    // The key the query's first row names, 0 when none.
    long busiest(const QString &sql)
    {
        Recordset rs;
        EXPECT_TRUE(OpenRecordset(rs, sql).ok());
        return rs.isOpen() && !rs.eof() ? ToLong(rs.value(0)) : 0;
    }
    void pictures(EditorFrame *editor, const QString &name)
    {
        editor->show();
        QApplication::processEvents();
        for (int tab = 0; tab < editor->TabStrip1->count(); ++tab) {
            editor->TabStrip1->setCurrentIndex(tab);
            QApplication::processEvents();
            test::savePng(editor, QStringLiteral("demo-%1-%2").arg(name).arg(tab));
        }
        EXPECT_FALSE(editor->OKButton->isEnabled()) << name.toStdString();
        EXPECT_TRUE(m_prompter.texts().isEmpty()) << m_prompter.texts().join('\n').toStdString();
    }

    test::TempHome m_home;
    QString m_path;
    test::ScriptedPrompter m_prompter;
};

} // namespace

TEST_F(DemoEditors, EveryTabOfTheBusiestRecords)
{
    MaterialEditor material;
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
    document.pbTekKey = busiest(QStringLiteral(
        "select PKey from Document order by (CompanyFrom > 0) + (CompanyTo > 0) + (TaskKey > 0) "
        "+ (PersonFrom > 0) desc, PKey"));
    ASSERT_GT(document.pbTekKey, 0);
    ASSERT_TRUE(document.load());
    pictures(&document, QStringLiteral("document"));
}
