/*
 * Tests for the user editor window, each against a fresh database. The fixture adds a person and a
 * user group, logs on as admin and installs PickPerson as the Navigator. That way the editor's
 * person button receives a scripted key and each saved user is counted. Tests drive the editor
 * through load, field edits and save, read results back with scalar, and check the editor's
 * messages in the ScriptedPrompter in the order they were shown.
 */
#include "core/conversions.h"
#include "core/dataaccess.h"
#include "core/passwordhash.h"
#include "core/session.h"
#include "core/userauth.h"
#include "data/schema.h"
#include "shell/navigator.h"
#include "shell/usereditor.h"
#include "tests/support/scriptedprompter.h"
#include "tests/support/testsupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace velmora;

namespace {

// Navigator that answers pickRecord with the key in chosen, checking that a person is requested,
// and counts recordSaved calls for kind "User". Opening editors and lists does nothing.
class PickPerson final : public Navigator
{
public:
    long chosen = 0;
    int saved = 0;
    long pickRecord(const QString &regim, long, QWidget *) override
    {
        EXPECT_EQ(regim, "Person");
        return chosen;
    }
    long openEditor(const QString &, long, bool, QWidget *) override { return 0; }
    void openList(const QString &) override {}
    void recordSaved(const QString &kind, long, const QString &, int) override
    {
        EXPECT_EQ(kind, "User");
        ++saved;
    }
};

class UserEditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Session::current().reset();
        m_path = m_home.file("plandb.mdb");
        ASSERT_TRUE(createDatabaseFile(m_path).ok());
        Session::current().ConnectString = BuildConnectionString("1", m_path, "", "", "");
        m_db = sessionDatabase().value();
        run("insert into Person (FirstName, MiddleName, LastName) values ('Ada', 'B', 'Smith')");
        run("insert into UsersGroup (GroupName, Parent) values ('Office', 0)");
        ASSERT_TRUE(Logon("admin", "").value());
        // TearDown uninstalls it before the session reset, so the installed Navigator never
        // outlives this fixture's member.
        Navigator::install(&m_nav);
    }
    void TearDown() override
    {
        Navigator::install(nullptr);
        Session::current().reset();
        Database::closeAll();
    }
    void run(const QString &sql)
    {
        ASSERT_TRUE(m_db->executeScript(sql).ok()) << sql.toStdString();
    }
    QVariant scalar(const QString &sql)
    {
        Recordset rs;
        EXPECT_TRUE(m_db->openRecordset(rs, sql).ok());
        return rs.eof() ? QVariant() : rs.value(0);
    }

    test::TempHome m_home;
    test::ScriptedPrompter m_prompter;
    PickPerson m_nav;
    QString m_path;
    Database *m_db = nullptr;
};

} // namespace

TEST_F(UserEditorTest, ValidationMessagesComeInOrderThenTheUserIsSaved)
{
    // An existing user named Smith, so that "smith" in another case counts as a duplicate.
    run("insert into users (UserName, UPassword, Status, PersonKey) values ('Smith', 'x', 1, 2)");
    UserEditor editor;
    ASSERT_TRUE(editor.load());
    // An editor loaded without pbTekKey is a new user, titled "New - User" with OK disabled.
    EXPECT_EQ(editor.windowTitle(), "New - User");
    EXPECT_FALSE(editor.OKButton->isEnabled());
    EXPECT_TRUE(editor.FrameAccess->isVisibleTo(&editor)); // a new user is a "User"

    // Each save fails at the first unmet rule. Four attempts, each fixing one thing, therefore
    // collect four messages in checking order: name, name unique regardless of case, password,
    // person.
    EXPECT_FALSE(editor.save());
    editor.txtUserName->setText("smith");
    EXPECT_FALSE(editor.save());
    editor.txtUserName->setText("Jones");
    EXPECT_FALSE(editor.save());
    editor.txtPassword->setText("s3cret");
    EXPECT_FALSE(editor.save());
    EXPECT_EQ(m_prompter.texts(),
              (QStringList{"You should enter User Name", "This User Name in use.Change it",
                           "You should enter password", "You should select person name"}));

    m_nav.chosen = 2;
    // The person button asks the navigator for a key; key 2 fills in the person's full name and
    // enables OK.
    editor.cmdPerson->click();
    EXPECT_EQ(editor.txtPerson->text(), "Ada B Smith");
    EXPECT_TRUE(editor.OKButton->isEnabled());
    editor.rightBox("TaskShow")->setChecked(true);
    editor.rightBox("TaskEdit")->setChecked(true);
    // On success, pbOk is set, pbTekKey holds the new key and the navigator is told once. The row
    // gets status 1, ticked rights as 1 and unticked ones as 0, a hashed password, and the
    // logged-on admin's key 1 as UserRecord.
    ASSERT_TRUE(editor.save());
    EXPECT_TRUE(editor.pbOk);
    EXPECT_GT(editor.pbTekKey, 0);
    EXPECT_EQ(m_nav.saved, 1);
    const QString where = QString(" from users where PKey=%1").arg(editor.pbTekKey);
    EXPECT_EQ(scalar("select UserName" + where).toString(), "Jones");
    EXPECT_TRUE(verifyPassword("s3cret", scalar("select UPassword" + where).toString()));
    EXPECT_EQ(scalar("select Status" + where).toInt(), 1);
    EXPECT_EQ(scalar("select TaskEdit" + where).toInt(), 1);
    EXPECT_EQ(scalar("select ProjectShow" + where).toInt(), 0);
    EXPECT_EQ(scalar("select UserRecord" + where).toLongLong(), 1);
}

TEST_F(UserEditorTest, StoredPasswordIsNeverShownAndBlankKeepsIt)
{
    UserEditor editor;
    editor.pbTekKey = 1;
    // Loading key 1 shows the name in the title but never the stored hash, and saving with the
    // field blank leaves the stored hash exactly as it was.
    ASSERT_TRUE(editor.load());
    const QString before = scalar("select UPassword from users where PKey=1").toString();
    EXPECT_EQ(editor.windowTitle(), "admin - User");
    EXPECT_EQ(editor.txtPassword->text(), "");
    EXPECT_FALSE(editor.FrameAccess->isVisibleTo(&editor)); // hidden for "Admin"
    test::savePng(&editor, "usereditor-admin");
    editor.txtUserName->setText("administrator");
    ASSERT_TRUE(editor.save()) << m_prompter.texts().join("|").toStdString();
    EXPECT_EQ(scalar("select UPassword from users where PKey=1").toString(), before);
    EXPECT_EQ(scalar("select UserName from users where PKey=1").toString(), "administrator");
}

TEST_F(UserEditorTest, TheLastAdministratorIsNeverDemoted)
{
    UserEditor editor;
    editor.pbTekKey = 1;
    ASSERT_TRUE(editor.load());
    // Index 1 of Combo1 switches the user away from administrator and shows FrameAccess.
    editor.Combo1->setCurrentIndex(1);
    EXPECT_TRUE(editor.FrameAccess->isVisibleTo(&editor));
    test::savePng(&editor, "usereditor-user");
    // While admin is the only user with status 0, the change is refused with one message and the
    // row keeps status 0.
    EXPECT_FALSE(editor.save());
    EXPECT_EQ(scalar("select Status from users where PKey=1").toInt(), 0);
    ASSERT_EQ(m_prompter.texts().size(), 1);

    run(QString("insert into users (UserName, UPassword, Status, PersonKey) values ('boss', '%1', "
                "0, 2)")
            .arg(hashPassword("b", 1000)));
    // Once a second administrator exists, the same editor saves, and admin becomes status 1.
    EXPECT_TRUE(editor.save());
    EXPECT_EQ(scalar("select Status from users where PKey=1").toInt(), 1);
}

TEST_F(UserEditorTest, ARestrictedUserCannotSaveUsers)
{
    run(QString("insert into users (UserName, UPassword, Status, PersonKey, PersonShow) values "
                "('clerk', '%1', 1, 2, 1)")
            .arg(hashPassword("pw", 1000)));
    // clerk has only PersonShow, so the editor opens read-only with OK disabled and refuses to
    // save a name set from code.
    ASSERT_TRUE(Logon("clerk", "pw").value());
    UserEditor editor;
    editor.pbTekKey = 1;
    ASSERT_TRUE(editor.load());
    EXPECT_FALSE(editor.OKButton->isEnabled());
    EXPECT_TRUE(editor.txtUserName->isReadOnly());
    editor.txtUserName->setText("hijacked");
    EXPECT_FALSE(editor.save());
    EXPECT_EQ(scalar("select UserName from users where PKey=1").toString(), "admin");
}

TEST_F(UserEditorTest, ClosingWithChangesAsksAndYesSaves)
{
    UserEditor editor;
    editor.pbTekKey = 1;
    ASSERT_TRUE(editor.load());
    editor.show();
    editor.txtUserName->setText("root");
    // setText does not emit textEdited, so the signal is raised by hand to mark the record changed
    // and enable OK.
    editor.txtUserName->textEdited("root");
    ASSERT_TRUE(editor.OKButton->isEnabled());
    // The prompter answers yes to the close question, so closing saves the changed name.
    m_prompter.answer(true);
    editor.close();
    EXPECT_EQ(m_prompter.texts(), QStringList{"Save or don't save?"});
    EXPECT_EQ(scalar("select UserName from users where PKey=1").toString(), "root");
}

// Names holding argument markers stay text in the duplicate check: each saves once, and the
// second user of the same name gets the specified message, not an SQL error.
TEST_F(UserEditorTest, NamesWithPercentMarkersAreCheckedAsText)
{
    // Each name holds a %1 or %2 marker. Each is saved once, then a second editor with the same
    // name must get the duplicate message, with no second row written.
    for (const QString &name : QStringList{"50%1off", "x%2"}) {
        SCOPED_TRACE(name.toStdString());
        m_prompter.clear();
        UserEditor first;
        ASSERT_TRUE(first.load());
        first.txtUserName->setText(name);
        first.txtPassword->setText("pw");
        // chosen stays 2, so the second editor's click picks the same person.
        m_nav.chosen = 2;
        first.cmdPerson->click();
        ASSERT_TRUE(first.save()) << m_prompter.texts().join("|").toStdString();
        EXPECT_EQ(
            scalar(QString("select count(*) from users where UserName='%1'").arg(name)).toInt(), 1);

        UserEditor second;
        ASSERT_TRUE(second.load());
        second.txtUserName->setText(name);
        second.txtPassword->setText("pw");
        second.cmdPerson->click();
        EXPECT_FALSE(second.save());
        EXPECT_EQ(m_prompter.texts(), QStringList{"This User Name in use.Change it"});
        EXPECT_EQ(
            scalar(QString("select count(*) from users where UserName='%1'").arg(name)).toInt(), 1);
    }
}
