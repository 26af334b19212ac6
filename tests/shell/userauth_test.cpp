/*
 * Tests for logging on, user rights and the login dialog, each run against a freshly created
 * database in a temporary program folder. The UserAuthTest fixture resets the shared Session,
 * creates the database file, points the session's connection string at it and keeps the opened
 * Database. Tests then set up rows with run and check stored values with scalar, without going
 * through the code under test. Logon fills the Session, which can, isAdministrator and the
 * data-changing calls consult afterwards. The ScriptedPrompter records every message the code
 * shows instead of displaying it.
 */
#include "core/cipher.h"
#include "core/conversions.h"
#include "core/dataaccess.h"
#include "core/inifile.h"
#include "core/passwordhash.h"
#include "core/programfolder.h"
#include "core/session.h"
#include "core/userauth.h"
#include "data/schema.h"
#include "shell/logindialog.h"
#include "tests/support/scriptedprompter.h"
#include "tests/support/testsupport.h"

#include <QCheckBox>
#include <QLineEdit>

#include <gtest/gtest.h>

using namespace velmora;

namespace {

// Members are constructed in declaration order, so m_home exists before SetUp builds m_path from
// it, and m_prompter is in place before any code under test shows a message.
class UserAuthTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Session is process-wide, so it is reset here and in TearDown to keep a logon from one
        // test out of the next.
        Session::current().reset();
        m_path = m_home.file("plandb.mdb");
        const Status created = createDatabaseFile(m_path);
        ASSERT_TRUE(created.ok()) << created.error().toStdString();
        // Must be set before sessionDatabase is called, since that call opens the database named
        // by this connection string.
        Session::current().ConnectString = BuildConnectionString("1", m_path, "", "", "");
        auto db = sessionDatabase();
        ASSERT_TRUE(db.ok()) << db.error().toStdString();
        m_db = *db;
    }
    void TearDown() override
    {
        Session::current().reset();
        // Closes every open Database before the fixture's TempHome member is destroyed.
        Database::closeAll();
    }
    void run(const QString &sql)
    {
        const Status s = m_db->executeScript(sql);
        ASSERT_TRUE(s.ok()) << s.error().toStdString();
    }
    // Returns the first column of the first row, or an invalid QVariant when the query yields no
    // rows; a failed query is recorded as a non-fatal failure.
    QVariant scalar(const QString &sql)
    {
        Recordset rs;
        EXPECT_TRUE(m_db->openRecordset(rs, sql).ok());
        return rs.eof() ? QVariant() : rs.value(0);
    }

    test::TempHome m_home;
    test::ScriptedPrompter m_prompter;
    QString m_path;
    Database *m_db = nullptr;
};

} // namespace

// The delivered admin user logs on with an empty password, and Logon replaces the stored plain
// text with a hash on success. The second logon shows that the hash is then verified.
TEST_F(UserAuthTest, NameMatchesWithoutCaseAndPlainPasswordBecomesAHash)
{
    auto r = Logon("ADMIN", "");
    ASSERT_TRUE(r.ok()) << r.error().toStdString();
    EXPECT_TRUE(r.value());
    const Session &s = Session::current();
    EXPECT_TRUE(s.LoggedOn);
    EXPECT_EQ(s.CurrentUserKey, 1);
    // Status 0 is the administrator status; the restricted users in these tests use 1.
    EXPECT_EQ(s.CurrentUserStatus, 0);
    EXPECT_GT(s.CurrentPersonKey, 0);
    const QString stored = scalar("select UPassword from users where PKey=1").toString();
    EXPECT_TRUE(isPasswordHash(stored));
    Logout();
    EXPECT_FALSE(s.LoggedOn);
    EXPECT_EQ(s.CurrentUserKey, 0);
    ASSERT_TRUE(Logon("admin", "").value()); // the hash verifies the second time
}

TEST_F(UserAuthTest, WrongPasswordSetsNothing)
{
    // A hashed password must match exactly: a different case, an empty string or a trailing space
    // all fail. A failed logon leaves the session logged off with no rights.
    run(QString("update users set UPassword='%1' where PKey=1").arg(hashPassword("Secret", 1000)));
    for (const char *wrong : {"secret", "", "Secret "}) {
        auto r = Logon("admin", wrong);
        ASSERT_TRUE(r.ok());
        EXPECT_FALSE(r.value()) << wrong;
        EXPECT_FALSE(Session::current().LoggedOn);
        EXPECT_EQ(Session::current().CurrentUserKey, 0);
        EXPECT_FALSE(Session::current().can(Right::TaskEdit));
    }
    EXPECT_FALSE(Logon("nobody", "").value());
    // A name containing quotes and a condition matches no user, just like an unknown name.
    EXPECT_FALSE(Logon("x' or '1'='1", "").value());
    EXPECT_TRUE(Logon("admin", "Secret").value());
}

// A stored Null is no password at all: neither the empty password nor any other opens it, and
// nothing is written over it. The delivered empty text still is the empty password.
TEST_F(UserAuthTest, NullPasswordMatchesNothing)
{
    // The tries include spellings of null as text, and none of them may open a Null password.
    run("insert into users (UserName, UPassword, Status, PersonKey) values ('ghost', NULL, 0, 1)");
    for (const char *tried : {"", " ", "null", "NULL"}) {
        auto r = Logon("ghost", tried);
        ASSERT_TRUE(r.ok()) << r.error().toStdString();
        EXPECT_FALSE(r.value()) << tried;
        EXPECT_FALSE(Session::current().LoggedOn);
    }
    EXPECT_TRUE(isNull(scalar("select UPassword from users where UserName='ghost'")));
    EXPECT_TRUE(Logon("admin", "").value());
}

TEST_F(UserAuthTest, RightsOfAdministratorsAndUsers)
{
    // Rights columns count as granted only when they hold 1, so the 2 in TaskEdit and the 0 in
    // ProjectShow both deny.
    run("insert into users (UserName, UPassword, Status, PersonKey, TaskShow, TaskEdit, PersonNew, "
        "ProjectShow) values ('clerk', 'pw', 1, 1, 1, 2, 1, 0)");
    ASSERT_TRUE(Logon("Clerk", "pw").value());
    const Session &s = Session::current();
    EXPECT_EQ(s.CurrentUserStatus, 1);
    EXPECT_TRUE(s.can(Right::TaskShow));
    EXPECT_FALSE(s.can(Right::TaskEdit)); // 2 is not a granted right
    EXPECT_TRUE(s.can(Right::PersonNew));
    EXPECT_FALSE(s.can(Right::ProjectShow));
    EXPECT_FALSE(s.isAdministrator());

    // An administrator gets every right whatever is stored.
    run("update users set TaskEdit=0, ProjectShow=0 where PKey=1");
    ASSERT_TRUE(Logon("admin", "").value());
    // allRights enumerates every right, and rightName labels whichever one fails.
    for (Right r : allRights())
        EXPECT_TRUE(s.can(r)) << rightName(r).toStdString();

    // A key without a row leaves the flags as they are.
    ASSERT_TRUE(LoadUserRights(999).ok());
    // After LoadUserRights with a key that has no row, the administrator's rights from the
    // previous logon remain.
    EXPECT_TRUE(s.can(Right::TaskEdit));
}

TEST_F(UserAuthTest, LoginDialogFirstStartAndRememberedPassword)
{
    {
        // On first start, with nothing remembered, the dialog proposes "admin" with an empty
        // password and Check1 unticked.
        LoginDialog dialog;
        dialog.load();
        EXPECT_EQ(dialog.txtUserName->text(), "admin");
        EXPECT_EQ(dialog.txtPassword->text(), "");
        EXPECT_FALSE(dialog.Check1->isChecked());
        test::savePng(&dialog, "login-dialog");
    }
    run(QString("update users set UPassword='%1' where PKey=1")
            .arg(hashPassword("Pa55 w0rd", 1000)));
    const QString ini = settingsFile();
    {
        LoginDialog dialog;
        dialog.load();
        dialog.txtPassword->setText("wrong");
        // A wrong password shows one message titled "Login", selects the typed text for retyping
        // and writes nothing to the settings file.
        dialog.ok();
        EXPECT_FALSE(dialog.LoginSucceeded);
        ASSERT_EQ(m_prompter.texts(), QStringList{"Invalid Password, try again!"});
        EXPECT_EQ(m_prompter.shown().front().title, "Login");
        EXPECT_EQ(dialog.txtPassword->selectedText(), "wrong");
        EXPECT_EQ(ReadIni(ini, "PlanMain", "USN", "absent"), "absent");

        dialog.txtPassword->setText("Pa55 w0rd");
        dialog.Check1->setChecked(true);
        // With Check1 ticked, a successful login stores the user name under USN in section
        // PlanMain. The password goes under PWD, encrypted with kLoginCipherKey.
        dialog.ok();
        EXPECT_TRUE(dialog.LoginSucceeded);
    }
    EXPECT_EQ(ReadIni(ini, "PlanMain", "USN", ""), "admin");
    EXPECT_EQ(ReadIni(ini, "PlanMain", "PWD", ""), EncryptText("Pa55 w0rd", kLoginCipherKey));
    {
        LoginDialog dialog;
        dialog.load();
        // A remembered password is decrypted back into the field, and Check1 starts ticked.
        EXPECT_EQ(dialog.txtPassword->text(), "Pa55 w0rd");
        EXPECT_TRUE(dialog.Check1->isChecked());
        dialog.Check1->setChecked(false);
        // Unticking Check1 before a successful login writes both entries back as empty strings
        // rather than removing them, so the next dialog shows an empty user name.
        dialog.ok();
        EXPECT_TRUE(dialog.LoginSucceeded);
    }
    EXPECT_EQ(ReadIni(ini, "PlanMain", "USN", "absent"), "");
    EXPECT_EQ(ReadIni(ini, "PlanMain", "PWD", "absent"), "");
    LoginDialog next;
    next.load();
    EXPECT_EQ(next.txtUserName->text(), "");
}

TEST_F(UserAuthTest, LoginFromTheUsersButtonRemembersNothing)
{
    const QString ini = settingsFile();
    WriteIni(ini, "PlanMain", "USN", "admin");
    WriteIni(ini, "PlanMain", "PWD", EncryptText("x", kLoginCipherKey));
    LoginDialog dialog;
    // pbEmptyPsw, set before load, keeps the remembered password out of the field. Even with
    // Check1 ticked, the stored PWD stays untouched.
    dialog.pbEmptyPsw = true;
    dialog.load();
    EXPECT_EQ(dialog.txtPassword->text(), "");
    dialog.Check1->setChecked(true);
    dialog.ok();
    EXPECT_TRUE(dialog.LoginSucceeded);
    EXPECT_EQ(ReadIni(ini, "PlanMain", "PWD", ""), EncryptText("x", kLoginCipherKey));
}

TEST_F(UserAuthTest, EmptyPasswordSavedAsEmptyAndUnrememberablePasswordIsToldAbout)
{
    const QString ini = settingsFile();
    LoginDialog dialog;
    dialog.load();
    dialog.Check1->setChecked(true);
    // An empty password is remembered as an empty PWD entry next to the user name.
    dialog.ok();
    EXPECT_EQ(ReadIni(ini, "PlanMain", "PWD", "absent"), "");
    EXPECT_EQ(ReadIni(ini, "PlanMain", "USN", ""), "admin");

    const QString cyrillic = QString::fromUtf8("пароль");
    run(QString("update users set UPassword='%1' where PKey=1").arg(hashPassword(cyrillic, 1000)));
    LoginDialog other;
    other.load();
    other.txtPassword->setText(cyrillic);
    other.Check1->setChecked(true);
    // The Cyrillic password logs on, but the dialog shows exactly one message, and PWD keeps the
    // empty value from the earlier login instead of taking the new password.
    other.ok();
    EXPECT_TRUE(other.LoginSucceeded);
    EXPECT_EQ(m_prompter.shown().size(), 1);
    EXPECT_EQ(ReadIni(ini, "PlanMain", "PWD", "absent"), "");
}

TEST_F(UserAuthTest, RightsAreEnforcedWhereDataChanges)
{
    // One existing task and two restricted users: maker has TaskShow and TaskNew, viewer only
    // TaskShow.
    run("insert into Task (TskName) values ('Existing')");
    run("insert into users (UserName, UPassword, Status, PersonKey, TaskShow, TaskNew) "
        "values ('maker', 'pw', 1, 1, 1, 1)");
    run("insert into users (UserName, UPassword, Status, PersonKey, TaskShow) "
        "values ('viewer', 'pw', 1, 1, 1)");

    // Without TaskNew nothing is created; without TaskEdit nothing is changed or deleted.
    ASSERT_TRUE(Logon("viewer", "pw").value());
    Recordset rs;
    // A query for key 0 opens an empty recordset, to which addNew appends the row to be created.
    ASSERT_TRUE(OpenRecordset(rs, "select * from Task where PKey=0").ok());
    rs.addNew();
    rs.setValue("TskName", "Sneaked in");
    // SaveNewRecord and SaveRecordset both refuse without the needed right, and WebExecute refuses
    // deletes and updates, including one on users.
    auto created = SaveNewRecord(rs, "Task");
    EXPECT_FALSE(created.ok());
    ASSERT_TRUE(OpenRecordset(rs, "select * from Task").ok());
    rs.setValue("TskName", "Renamed");
    EXPECT_FALSE(SaveRecordset(rs).ok());
    EXPECT_FALSE(WebExecute("delete from Task where PKey=1").ok());
    EXPECT_FALSE(WebExecute("update users set Status=0").ok());
    // The table still holds only the original task, under its original name.
    EXPECT_EQ(scalar("select count(*) from Task").toInt(), 1);
    EXPECT_EQ(scalar("select TskName from Task").toString(), "Existing");

    // TaskNew alone creates a task through the whole new-record protocol, but edits nothing.
    ASSERT_TRUE(Logon("maker", "pw").value());
    ASSERT_TRUE(OpenRecordset(rs, "select * from Task where PKey=0").ok());
    rs.addNew();
    rs.setValue("TskName", "Made");
    // SaveNewRecord returns the new key, and the row records the creating user's key in
    // UserRecord.
    created = SaveNewRecord(rs, "Task");
    ASSERT_TRUE(created.ok()) << created.error().toStdString();
    EXPECT_EQ(scalar(QString("select UserRecord from Task where PKey=%1").arg(created.value()))
                  .toLongLong(),
              Session::current().CurrentUserKey);
    // The right to create does not include deleting, even for the user's own new task.
    EXPECT_FALSE(WebExecute(QString("delete from Task where PKey=%1").arg(created.value())).ok());

    // An administrator may do everything.
    ASSERT_TRUE(Logon("admin", "").value());
    // The administrator deletes the original task that the viewer could not.
    EXPECT_TRUE(WebExecute("delete from Task where PKey=1").ok());
}
