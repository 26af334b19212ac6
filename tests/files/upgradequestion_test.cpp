// The question after login on a database file of an earlier version, as the running program asks
// it: a message box that shows its text whole; No leaves the file as it was, Yes upgrades it
// with a backup beside it, and a user who is no administrator is told to ask one.

#include "core/dataaccess.h"
#include "core/database.h"
#include "core/schemaversion.h"
#include "core/session.h"
#include "files/databaseupgrade.h"
#include "files/progress.h"
#include "shell/messageboxprompter.h"
#include "tests/support/scriptedprompter.h"
#include "tests/support/testsupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>

#include <gtest/gtest.h>

using namespace velmora;

namespace {

class UpgradeQuestion : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_path = m_home.file(QStringLiteral("plan.ddb"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(VELMORA_UPGRADE_FIXTURES "/v1-first.ddb"), m_path));
        QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner);
    }
    void TearDown() override
    {
        Session::current().reset();
        Database::close(m_path);
    }
    void logOn(int status)
    {
        Session &s = Session::current();
        s.reset();
        s.loginHook = nullptr;
        s.ConnectString = BuildConnectionString(QStringLiteral("1"), m_path, QString(), QString(),
                                                QString());
        s.LoggedOn = true;
        s.CurrentUserKey = 1;
        s.CurrentUserStatus = status;
        s.rights.grantAll();
    }
    int version()
    {
        Database::close(m_path);
        const Result<int> v = databaseFileVersion(m_path);
        EXPECT_TRUE(v.ok()) << v.error().toStdString();
        return v.valueOr(-1);
    }

    test::TempHome m_home;
    QString m_path;
    NoProgress m_progress;
};

} // namespace

TEST_F(UpgradeQuestion, TheBoxShowsItsTextWholeAndNoLeavesTheFile)
{
    logOn(0);
    MessageBoxPrompter boxes;
    QStringList seen;
    bool readable = false;
    // Every box that comes up is looked at, its picture kept, and answered No (or OK).
    std::function<void()> answer = [&] {
        QMessageBox *box = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *b = qobject_cast<QMessageBox *>(w); b && b->isVisible()) box = b;
        if (!box || seen.size() == 2) {
            if (seen.size() < 2) QTimer::singleShot(10, answer);
            return;
        }
        seen << box->text();
        const QString picture = test::savePng(box, QStringLiteral("upgrade-question-%1").arg(seen.size()));
        if (seen.size() == 1) {
            // Readable: no wider than a small screen, and the text's label shows every line.
            const QRect screen = box->screen()->availableGeometry();
            auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
            readable = label && box->width() <= std::min(screen.width(), 1024) &&
                       label->height() >= label->heightForWidth(label->width()) &&
                       box->height() <= screen.height();
            EXPECT_TRUE(readable) << "size " << box->width() << "x" << box->height() << ", see "
                                  << picture.toStdString();
        }
        QAbstractButton *no = box->button(QMessageBox::No);
        (no ? no : box->button(QMessageBox::Ok))->click();
        QTimer::singleShot(10, answer); // the next box, if one comes
    };
    QTimer::singleShot(0, answer);
    EXPECT_FALSE(offerDatabaseUpgrade(boxes, m_progress));
    ASSERT_EQ(seen.size(), 2);
    EXPECT_TRUE(seen[0].contains(QStringLiteral("database version 1"))) << seen[0].toStdString();
    EXPECT_TRUE(seen[0].endsWith(QStringLiteral("Upgrade it now?"))) << seen[0].toStdString();
    EXPECT_TRUE(seen[1].contains(QStringLiteral("left as it is")));
    EXPECT_TRUE(readable);
    EXPECT_EQ(version(), 1);
    EXPECT_FALSE(QFileInfo::exists(upgradeBackupPath(m_path, 1)));
}

TEST_F(UpgradeQuestion, YesUpgradesWithABackupAndOthersAreToldToAskAnAdministrator)
{
    test::ScriptedPrompter prompter;
    logOn(1);
    EXPECT_FALSE(offerDatabaseUpgrade(prompter, m_progress));
    ASSERT_EQ(prompter.texts().size(), 1);
    EXPECT_TRUE(prompter.texts()[0].contains(QStringLiteral("ask an administrator")));
    EXPECT_EQ(version(), 1);

    prompter.clear();
    logOn(0);
    prompter.answer(true);
    const QString backup = upgradeBackupPath(m_path, 1);
    EXPECT_TRUE(offerDatabaseUpgrade(prompter, m_progress)) << prompter.texts().join('\n').toStdString();
    EXPECT_EQ(version(), kSchemaVersion);
    EXPECT_TRUE(QFileInfo::exists(backup)) << backup.toStdString();
    EXPECT_TRUE(prompter.texts().last().contains(QStringLiteral("was upgraded")));
}
