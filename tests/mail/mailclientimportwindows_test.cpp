// The File menu's three import windows, driven as a user would, against a real database.
#include "mail/mailclientimportwindows.h"
#include "shell/combos.h"
#include "shell/navigator.h"
#include "tests/edit/editorsession.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace velmora;
using namespace velmora::test;

namespace {

const QString kStore = QStringLiteral(VELMORA_MAILSTORE);

class ProjectPicker final : public Navigator
{
public:
    long pickRecord(const QString &regim, long, QWidget *) override
    {
        asked = regim;
        return answer;
    }
    long openEditor(const QString &, long, bool, QWidget *) override { return 0; }
    void openList(const QString &) override {}
    QString asked;
    long answer = 0;
};

} // namespace

class ImportWindows : public EditorSession
{
protected:
    void SetUp() override
    {
        EditorSession::SetUp();
        Session::current().setPrompter(&m_prompter);
        run("INSERT INTO PersonGroup (GroupID, GroupName) VALUES (1, 'Staff'), (2, 'Clients');"
            "INSERT INTO PersonGroup (GroupID, GroupName, Parent) VALUES (3, 'Key clients', 2);"
            "INSERT INTO CompanyType (GroupID, GroupName) VALUES (4, 'Supplier');"
            "INSERT INTO TaskGroup (GroupID, GroupName) VALUES (5, 'Imported');"
            "INSERT INTO Project (PKey, ProjectName, PrFullname) VALUES (8, 'Hall', 'Site:Hall');");
    }
    void TearDown() override
    {
        Navigator::install(nullptr);
        EditorSession::TearDown();
    }
    long count(const char *table)
    {
        return scalar(QStringLiteral("select count(*) from ") + table).toLongLong();
    }
};

TEST_F(ImportWindows, ContactsImportIntoTheChosenCategories)
{
    ImportContacts w;
    w.sourcePath = kStore;
    EXPECT_EQ(w.windowTitle(), "Import Contacts from Mail Client");
    EXPECT_EQ(w.cmbCategoryP->count(), 3);
    EXPECT_EQ(w.cmbCategoryP->itemText(1).trimmed(), "-Key clients"); // in tree order
    EXPECT_EQ(w.cmbCategoryP->currentIndex(), -1);                     // nothing chosen at first
    EXPECT_FALSE(w.ProgressBar1->isVisible());
    SelectComboKey(w.cmbCategoryP, 3);
    SelectComboKey(w.cmbTypeC, 4);
    w.show();
    savePng(&w, QStringLiteral("mail_importcontacts"));

    // Halfway through, the window is the modal one and shows its progress.
    bool modal = false;
    QPixmap running;
    QTimer::singleShot(0, &w, [&] {
        modal = QApplication::activeModalWidget() == &w;
        savePng(&w, QStringLiteral("mail_importcontacts_running"));
    });
    QTest::mouseClick(w.OKButton, Qt::LeftButton);
    EXPECT_TRUE(modal);
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(scalar("select count(*) from Person where Categories=3").toLongLong(), 3);
    EXPECT_EQ(scalar("select count(*) from Company where cType=4").toLongLong(), 2);
    ASSERT_EQ(m_prompter.texts().size(), 1);
    EXPECT_TRUE(m_prompter.texts().first().startsWith("3 of 4 contacts added"))
        << m_prompter.texts().first().toStdString();
}

TEST_F(ImportWindows, CancelWhileRunningKeepsNothing)
{
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape" : "Cancel");
        ImportContacts w;
        w.sourcePath = kStore;
        w.show();
        QTimer::singleShot(0, &w, [&] {
            EXPECT_EQ(w.state(), MailImportWindow::Importing);
            if (escape)
                QTest::keyClick(&w, Qt::Key_Escape);
            else
                QTest::mouseClick(w.CancelButton, Qt::LeftButton);
            EXPECT_TRUE(w.isVisible()); // it closes when the import has stopped
        });
        QTest::mouseClick(w.OKButton, Qt::LeftButton);
        EXPECT_FALSE(w.isVisible());
        EXPECT_EQ(w.result(), QDialog::Rejected);
        EXPECT_EQ(count("Person"), 1); // the administrator's person only
        EXPECT_EQ(count("Company"), 0);
        EXPECT_TRUE(m_prompter.texts().isEmpty());
    }
    // Idle, Cancel just closes.
    ImportContacts idle;
    idle.show();
    QTest::mouseClick(idle.CancelButton, Qt::LeftButton);
    EXPECT_FALSE(idle.isVisible());
}

TEST_F(ImportWindows, FailuresAreShownAndKeepNothing)
{
    ImportTasks w;
    w.sourcePath = m_home.file("no-such-store");
    w.show();
    QTest::mouseClick(w.OKButton, Qt::LeftButton);
    ASSERT_EQ(m_prompter.texts().size(), 1);
    EXPECT_TRUE(m_prompter.texts().first().contains("no-such-store"));
    EXPECT_TRUE(w.isVisible()); // the user may still cancel
    m_prompter.clear();

    // A database error half-way: the tasks read before it are gone again.
    Session::current().rights.set(Right::TaskNew, 0);
    w.sourcePath = kStore;
    QTest::mouseClick(w.OKButton, Qt::LeftButton);
    ASSERT_EQ(m_prompter.texts().size(), 1);
    EXPECT_TRUE(m_prompter.texts().first().endsWith(" Import unimpossible"));
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(count("Task"), 0);
}

TEST_F(ImportWindows, TasksGoIntoTheChosenProject)
{
    ProjectPicker picker;
    picker.answer = 8;
    Navigator::install(&picker);
    ImportTasks w;
    w.sourcePath = kStore;
    w.show();
    QTest::mouseClick(w.cmdProject, Qt::LeftButton);
    EXPECT_EQ(picker.asked, "Project");
    EXPECT_EQ(w.txtProject->text(), "Site:Hall");
    picker.answer = 0; // cancelled in the picker: the project stays
    QTest::mouseClick(w.cmdProject, Qt::LeftButton);
    EXPECT_EQ(w.txtProject->text(), "Site:Hall");
    SelectComboKey(w.cmbCategory, 5);
    savePng(&w, QStringLiteral("mail_importtasks"));
    QTest::mouseClick(w.OKButton, Qt::LeftButton);
    EXPECT_EQ(scalar("select count(*) from Task where Project=8 and Categories=5").toLongLong(), 5);
}

TEST_F(ImportWindows, CalendarTintsTheMainWindowWhileItRuns)
{
    QStringList tints;
    QWidget main;
    bool modalWindow = false;
    QTimer::singleShot(0, [&] {
        auto *w = qobject_cast<ImportCalendar *>(QApplication::activeModalWidget());
        modalWindow = w != nullptr;
        if (w) savePng(w, QStringLiteral("mail_importcalendar_running"));
    });
    ImportOutlookCalendar(
        &main, [&](bool on) { tints.append(on ? "red" : "back"); }, kStore);
    EXPECT_TRUE(modalWindow);
    EXPECT_EQ(tints, (QStringList{"red", "back"}));
    EXPECT_EQ(count("Calendar"), 4);
    EXPECT_EQ(scalar("select RemDate from Calendar where ESubject='Site meeting'").toDateTime(),
              QDateTime(QDate(2026, 12, 14), QTime(9, 45)));

    // A store that is not there: said, and the colour comes back.
    tints.clear();
    m_prompter.clear();
    ImportOutlookCalendar(
        &main, [&](bool on) { tints.append(on ? "red" : "back"); }, m_home.file("nowhere"));
    EXPECT_EQ(tints, (QStringList{"red", "back"}));
    ASSERT_EQ(m_prompter.texts().size(), 1);
    EXPECT_TRUE(m_prompter.texts().first().contains("nowhere"));
}

TEST_F(ImportWindows, TheFileMenusExportsWriteWhatTheUserMaySeeAndSayHowMuch)
{
    run("INSERT INTO Person (FirstName, LastName) VALUES ('Ann', 'Lee')");
    run("INSERT INTO Calendar (ESubject, StartDate, FinishDate, UserRecord) VALUES "
        "('Mine', 46000.5, 46000.6, 1)");
    run("INSERT INTO Calendar (ESubject, StartDate, FinishDate, UserRecord) VALUES "
        "('Theirs', 46000.5, 46000.6, 2)");
    const QString vcf = m_home.file("out/contacts.vcf");
    QDir().mkpath(m_home.file("out"));
    ExportContactsToFile(nullptr, [&](QWidget *, const QString &suggested) {
        EXPECT_TRUE(suggested.endsWith("contacts.vcf"));
        return vcf;
    });
    QFile written(vcf);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.readAll().contains("N:Lee;Ann;;;"));
    EXPECT_EQ(m_prompter.texts(),
              QStringList{QString("%1 persons and 0 companies written to %2.")
                              .arg(scalar("select count(*) from Person").toLongLong())
                              .arg(vcf)});

    // An ordinary user's calendar is their own; a cancelled dialog writes nothing.
    m_prompter.clear();
    Session::current().CurrentUserStatus = 1;
    const QString ics = m_home.file("out/calendar.ics");
    ExportCalendarToFile(nullptr, [&](QWidget *, const QString &) { return ics; });
    QFile cal(ics);
    ASSERT_TRUE(cal.open(QIODevice::ReadOnly));
    const QByteArray text = cal.readAll();
    EXPECT_TRUE(text.contains("SUMMARY:Mine"));
    EXPECT_FALSE(text.contains("Theirs"));
    EXPECT_EQ(m_prompter.texts(), QStringList{"1 events and 0 tasks written to " + ics + "."});
    m_prompter.clear();
    ExportCalendarToFile(nullptr, [](QWidget *, const QString &) { return QString(); });
    EXPECT_TRUE(m_prompter.texts().isEmpty());

    // A file that cannot be written says so.
    ExportContactsToFile(nullptr, [&](QWidget *, const QString &) {
        return m_home.file("missing/folder/contacts.vcf");
    });
    EXPECT_TRUE(m_prompter.texts().value(0).contains("could not be written"))
        << m_prompter.texts().join('|').toStdString();
}
