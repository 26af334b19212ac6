// The e-mail import window driven as a user would: a mail-store folder, a folder of files and a
// POP3 mailbox and an IMAP folder, each to the summary, against a real database (and a real
// dovecot).
#include "mail/importemailwindow.h"

#include "core/inifile.h"
#include "core/programfolder.h"
#include "dovecot.h"
#include "mailfixture.h"
#include "tests/support/testsupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace velmora;

namespace {

// Message n is multipart, with an HTML part and two attachments, subject "Note n" and Message-ID
// note<n>@x. expectWhole counts three DocumentFiles rows for each such document.
QByteArray withFiles(int n)
{
    const QByteArray id = QByteArray::number(n);
    return "From: \"Ann Lee\" <ann@x.com>\r\nTo: office@firm.example\r\nSubject: Note " + id +
           "\r\nDate: Tue, 17 Mar 2009 10:00:00 +0000\r\nMessage-ID: <note" + id +
           "@x>\r\nContent-Type: multipart/mixed; boundary=\"b\"\r\n\r\n"
           "--b\r\nContent-Type: text/html\r\n\r\n<p>Note " +
           id +
           "</p>\r\n"
           "--b\r\nContent-Type: application/octet-stream\r\n"
           "Content-Disposition: attachment; filename=\"a.pdf\"\r\n\r\nPDF\r\n"
           "--b\r\nContent-Type: application/octet-stream\r\n"
           "Content-Disposition: attachment; filename=\"b.pdf\"\r\n\r\nPDF2\r\n--b--\r\n";
}

// Finds a descendant widget by object name. A missing one is reported by name as a non-fatal
// failure, and nullptr is returned.
template <class T> T *child(QWidget *w, const char *name)
{
    T *c = w->findChild<T *>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

class ImportEmailWindowTest : public test::MailDatabase
{
protected:
    // Installing m_prompter captures message-box texts for the checks instead of showing them.
    // Group 4 'Mail' gives cmbCategory an entry; the first test expects index 0 to file mail under
    // Categories=4. m_attach is a folder under the test home for saved attachments.
    void SetUp() override
    {
        MailDatabase::SetUp();
        Session::current().setPrompter(&m_prompter);
        run("INSERT INTO DocumentGroup (GroupID, GroupName) VALUES (4, 'Mail')");
        m_attach = m_home.file("attach");
    }
    // Every document with all three of its files on disk and in its rows.
    void expectWhole(long documents)
    {
        EXPECT_EQ(count("select count(*) from Document"), documents);
        // Three file rows per document, each pointing at a file on disk, show that no document was
        // left half written.
        EXPECT_EQ(count("select count(*) from DocumentFiles"), 3 * documents);
        for (const QVariantList &row : rows("select FileLocation from DocumentFiles"))
            EXPECT_TRUE(QFileInfo::exists(row.value(0).toString()))
                << row.value(0).toString().toStdString();
    }
    // Each test calls this before importing: the first category, and the attachment folder
    // switched on and pointed at m_attach.
    void chooseRules(QWidget &w)
    {
        child<QComboBox>(&w, "cmbCategory")->setCurrentIndex(0);
        child<QCheckBox>(&w, "chkAttachFolder")->setChecked(true);
        child<QLineEdit>(&w, "txtAttachFolder")->setText(m_attach);
    }
    QString m_attach;
};

TEST_F(ImportEmailWindowTest, AStoreFolderIsListedChosenFromAndImported)
{
    // A maildir-style store with cur, new and tmp. Messages go into cur with a ":2,S" suffix, and
    // the MailStore setting below makes the window offer Inbox as its only store folder.
    const QString inbox = m_home.file("Mail/Inbox");
    for (const char *sub : {"cur", "new", "tmp"})
        QDir().mkpath(inbox + "/" + sub);
    for (int n = 1; n <= 3; ++n)
        writeMessage(QString("Mail/Inbox/cur/17000000%1.host:2,S").arg(n), withFiles(n));
    ASSERT_TRUE(WriteIni(settingsFile(), "PlanMain", "MailStore", m_home.file("Mail")));

    ImportEmailWindow w;
    auto *store = child<QRadioButton>(&w, "Option1_0");
    ASSERT_TRUE(store->isEnabled());
    auto *folders = child<QComboBox>(&w, "cmbOutlookFolder");
    ASSERT_EQ(folders->count(), 1);
    EXPECT_EQ(folders->itemText(0), "Inbox");
    store->setChecked(true);
    folders->setCurrentIndex(0);
    chooseRules(w);

    bool listShown = false, modalWhileImporting = false;
    // exec() blocks, so each step is a timer. This one fires inside exec(). Each inner timer is
    // posted before the click that opens a nested modal loop, so it fires inside that loop: first
    // the list dialog, then the running import.
    QTimer::singleShot(0, &w, [&] {
        test::savePng(&w, "mail_importemail_store");
        QTimer::singleShot(0, &w, [&] {
            auto *list = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(list, nullptr);
            listShown = list->objectName() == "frmListEmail";
            EXPECT_EQ(list->windowTitle(), "Inbox");
            auto *messages = list->findChild<QTreeWidget *>();
            ASSERT_EQ(messages->topLevelItemCount(), 3);
            EXPECT_EQ(messages->topLevelItem(1)->text(1), "Note 2");
            // Rows 0 and 2 are checked, so only Note 1 and Note 3 are imported, giving "2 added".
            messages->topLevelItem(0)->setCheckState(0, Qt::Checked);
            messages->topLevelItem(2)->setCheckState(0, Qt::Checked);
            test::savePng(list, "mail_importemail_list");
            QTimer::singleShot(0, &w, [&] {
                modalWhileImporting = QApplication::activeModalWidget() == &w &&
                                      child<QProgressBar>(&w, "ProgressBar1")->isVisible();
                test::savePng(&w, "mail_importemail_running");
            });
            QTest::mouseClick(list->findChild<QPushButton *>("cmdImport"), Qt::LeftButton);
        });
        QTest::mouseClick(child<QPushButton>(&w, "OKButton"), Qt::LeftButton);
    });
    EXPECT_EQ(w.exec(), QDialog::Accepted);
    EXPECT_TRUE(listShown);
    EXPECT_TRUE(modalWhileImporting);
    EXPECT_EQ(m_prompter.texts(), QStringList{"2 added, 0 updated, 0 already imported."});
    expectWhole(2);
    EXPECT_EQ(count("select count(*) from Document where subject in ('Note 1', 'Note 3') and "
                    "Categories=4"),
              2);
    // Known by its Message-ID, as the same mail from any other source would be.
    EXPECT_EQ(value("select MessageID from Document order by PKey").toString(), "note1@x");
    // The choices are remembered for the next time.
    EXPECT_EQ(ReadIni(settingsFile(), "ImportEmail", "Regim", ""), "0");
    EXPECT_EQ(ReadIni(settingsFile(), "ImportEmail", "AttachmentFolder", ""), m_attach);
}

TEST_F(ImportEmailWindowTest, CancelStopsBetweenMessagesAndKeepsTheImportedOnesWhole)
{
    const QString drop = m_home.file("drop");
    QDir().mkpath(drop);
    for (int n = 1; n <= 6; ++n)
        writeMessage(QString("drop/%1.eml").arg(n), withFiles(n));
    ImportEmailWindow w;
    child<QRadioButton>(&w, "Option1_1")->setChecked(true);
    child<QLineEdit>(&w, "txtFolder")->setText(drop);
    chooseRules(w);
    w.show(); // even without exec() the window is modal while it imports

    bool modal = false, stillOpen = false;
    // The OK click below runs the import and processes events while it works, so this timer fires
    // mid-import. Escape then only asks to stop between messages.
    QTimer::singleShot(0, &w, [&] {
        modal = QApplication::activeModalWidget() == &w;
        QTest::keyClick(&w, Qt::Key_Escape);
        stillOpen = w.isVisible(); // Escape asks to stop; the window stays
    });
    QTest::mouseClick(child<QPushButton>(&w, "OKButton"), Qt::LeftButton);
    EXPECT_TRUE(modal);
    EXPECT_TRUE(stillOpen);
    EXPECT_TRUE(w.isVisible());
    // At least one message finished before the stop and not all six did; the exact number depends
    // on timing.
    const int added = w.tally().added;
    EXPECT_GE(added, 1);
    EXPECT_LT(added, 6);
    ASSERT_EQ(m_prompter.texts().size(), 1);
    EXPECT_TRUE(m_prompter.texts().first().startsWith("Cancelled. "))
        << m_prompter.texts().first().toStdString();
    // After a cancel only whole documents exist: each added one has all three file rows and files.
    expectWhole(added);
    test::savePng(&w, "mail_importemail_cancelled");

    // The rest is untouched and comes in on the next run; the first ones are not added again.
    m_prompter.clear();
    // The next OK imports the remaining 6 - added files and counts the first ones as already
    // imported. For example, with 2 added it reports "4 added, 0 updated, 2 already imported." A
    // complete import closes the window, unlike the cancelled one.
    QTest::mouseClick(child<QPushButton>(&w, "OKButton"), Qt::LeftButton);
    EXPECT_EQ(m_prompter.texts(),
              QStringList{
                  QString("%1 added, 0 updated, %2 already imported.").arg(6 - added).arg(added)});
    expectWhole(6);
    EXPECT_FALSE(w.isVisible());
}

TEST_F(ImportEmailWindowTest, APop3MailboxIsListedThenTheCheckedMessagesAreImported)
{
    test::Dovecot server;
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    for (int n = 1; n <= 3; ++n)
        ASSERT_TRUE(server.deliver(withFiles(n)));

    ImportEmailWindow w;
    child<QRadioButton>(&w, "Option1_2")->setChecked(true);
    child<QLineEdit>(&w, "txtHost")->setText("127.0.0.1");
    // With POP3, OK only lists the mailbox and fills ListView1 in the background. The test waits
    // up to 20 s and shows lblImport on timeout.
    child<QSpinBox>(&w, "txtPort")->setValue(server.pop3Port());
    auto *security = child<QComboBox>(&w, "cmbSecurity");
    security->setCurrentIndex(security->findData("plain"));
    child<QLineEdit>(&w, "txtUsername")->setText("user");
    child<QLineEdit>(&w, "txtPass")->setText("secret");
    chooseRules(w);
    w.resize(760, 600);
    w.show();
    QTest::mouseClick(child<QPushButton>(&w, "OKButton"), Qt::LeftButton);
    auto *list = child<QTreeWidget>(&w, "ListView1");
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->topLevelItemCount() == 3; }, 20000))
        << child<QLabel>(&w, "lblImport")->text().toStdString();
    EXPECT_TRUE(child<QGroupBox>(&w, "FramePOP3")->isVisible());
    EXPECT_EQ(child<QLabel>(&w, "lblImport")->text(), "All 3 messages");
    EXPECT_EQ(list->topLevelItem(2)->text(1), "Note 3");
    test::savePng(&w, "mail_importemail_pop3");

    // Checking Note 2 and pressing cmdReceive imports just that message, tagged with POP3 and the
    // host in Attachments.
    list->topLevelItem(1)->setCheckState(0, Qt::Checked);
    QTest::mouseClick(child<QPushButton>(&w, "cmdReceive"), Qt::LeftButton);
    EXPECT_EQ(m_prompter.texts(), QStringList{"1 added, 0 updated, 0 already imported."});
    expectWhole(1);
    EXPECT_EQ(value("select MessageID from Document").toString(), "note2@x");
    EXPECT_TRUE(value("select Attachments from Document").toString().contains("POP3 127.0.0.1"));

    // Everything, then: the one imported is known again.
    m_prompter.clear();
    // Select all, then receive: the message imported before counts as already imported and is not
    // added again, and the server keeps all three messages.
    QTest::mouseClick(child<QPushButton>(&w, "cmdSelectAll"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(&w, "cmdReceive"), Qt::LeftButton);
    EXPECT_EQ(m_prompter.texts(), QStringList{"2 added, 0 updated, 1 already imported."});
    expectWhole(3);
    EXPECT_EQ(server.messagesOnServer(), 3);
    // The password is remembered enciphered, never as typed.
    EXPECT_NE(ReadIni(settingsFile(), "ImportEmail", "Password", ""), "secret");
    EXPECT_FALSE(ReadIni(settingsFile(), "ImportEmail", "Password", "").isEmpty());
}

TEST_F(ImportEmailWindowTest, AnImapFolderIsPickedListedAndImportedWithoutBodiesOfKnownMail)
{
    test::Dovecot server;
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    // One message in INBOX and three in Projects, so the folder list should hold exactly these two
    // folders.
    ASSERT_TRUE(server.deliver(withFiles(9)));
    for (int n = 1; n <= 3; ++n)
        ASSERT_TRUE(server.deliverTo("Projects", withFiles(n)));
    // The POP3 account the settings keep stays apart from the IMAP one.
    ASSERT_TRUE(WriteIni(settingsFile(), "ImportEmail", "POP3", "pop.example"));

    // Option1_3 chooses IMAP; its connection fields are the same widgets the POP3 test fills.
    auto fill = [&](ImportEmailWindow &w) {
        child<QRadioButton>(&w, "Option1_3")->setChecked(true);
        child<QLineEdit>(&w, "txtHost")->setText("127.0.0.1");
        child<QSpinBox>(&w, "txtPort")->setValue(server.imapPort());
        auto *security = child<QComboBox>(&w, "cmbSecurity");
        security->setCurrentIndex(security->findData("plain"));
        child<QLineEdit>(&w, "txtUsername")->setText("user");
        child<QLineEdit>(&w, "txtPass")->setText("secret");
    };
    {
        ImportEmailWindow w;
        fill(w);
        chooseRules(w);
        w.resize(760, 600);
        w.show();
        // Before any listing the box shows INBOX. cmdImapFolders fetches the server's folders in
        // the background, hence the wait for two entries.
        auto *folders = child<QComboBox>(&w, "cmbImapFolder");
        EXPECT_EQ(folders->currentText(), "INBOX");
        QTest::mouseClick(child<QPushButton>(&w, "cmdImapFolders"), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return folders->count() == 2; }, 20000))
            << child<QLabel>(&w, "lblImport")->text().toStdString();
        folders->setCurrentIndex(folders->findText("Projects"));
        QTest::mouseClick(child<QPushButton>(&w, "OKButton"), Qt::LeftButton);
        auto *list = child<QTreeWidget>(&w, "ListView1");
        ASSERT_TRUE(QTest::qWaitFor([&] { return list->topLevelItemCount() == 3; }, 20000))
            << child<QLabel>(&w, "lblImport")->text().toStdString();
        list->topLevelItem(1)->setCheckState(0, Qt::Checked);
        QTest::mouseClick(child<QPushButton>(&w, "cmdReceive"), Qt::LeftButton);
        EXPECT_EQ(m_prompter.texts(), QStringList{"1 added, 0 updated, 0 already imported."});
        expectWhole(1);
        EXPECT_EQ(value("select MessageID from Document").toString(), "note2@x");
        EXPECT_TRUE(value("select Attachments from Document")
                        .toString()
                        .contains("IMAP 127.0.0.1 user Projects"));
        // The host field follows the chosen protocol: POP3 shows the kept pop.example, and
        // switching back to IMAP restores the typed 127.0.0.1.
        child<QRadioButton>(&w, "Option1_2")->setChecked(true);
        EXPECT_EQ(child<QLineEdit>(&w, "txtHost")->text(), "pop.example");
        child<QRadioButton>(&w, "Option1_3")->setChecked(true);
        EXPECT_EQ(child<QLineEdit>(&w, "txtHost")->text(), "127.0.0.1");
        w.close();
    }

    // A second window: the settings kept the IMAP account and folder; the known message is
    // listed from its header, greyed, and cannot be received again.
    m_prompter.clear();
    // A fresh window reads the IMAP host, the password as typed and the Projects folder back from
    // the settings.
    ImportEmailWindow w;
    child<QRadioButton>(&w, "Option1_3")->setChecked(true);
    EXPECT_EQ(child<QLineEdit>(&w, "txtHost")->text(), "127.0.0.1");
    EXPECT_EQ(child<QLineEdit>(&w, "txtPass")->text(), "secret");
    EXPECT_EQ(child<QComboBox>(&w, "cmbImapFolder")->currentText(), "Projects");
    w.resize(760, 600);
    w.show();
    QTest::mouseClick(child<QPushButton>(&w, "OKButton"), Qt::LeftButton);
    auto *list = child<QTreeWidget>(&w, "ListView1");
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->topLevelItemCount() == 3; }, 20000))
        << child<QLabel>(&w, "lblImport")->text().toStdString();
    // The listing counts the known message and disables its row. Select all, then receive,
    // therefore adds only the other two and, unlike the POP3 run, reports none as already
    // imported.
    EXPECT_EQ(child<QLabel>(&w, "lblImport")->text(), "All 3 messages, 1 already imported");
    EXPECT_TRUE(list->topLevelItem(1)->isDisabled());
    EXPECT_EQ(list->topLevelItem(1)->text(1), "Note 2");
    test::savePng(&w, "mail_importemail_imap");
    QTest::mouseClick(child<QPushButton>(&w, "cmdSelectAll"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(&w, "cmdReceive"), Qt::LeftButton);
    EXPECT_EQ(m_prompter.texts(), QStringList{"2 added, 0 updated, 0 already imported."});
    expectWhole(3);
    EXPECT_EQ(server.seenOnServer(), 0);
    // The POP3 host is kept separately, and the IMAP password is stored under its own key,
    // non-empty and not as typed.
    EXPECT_EQ(ReadIni(settingsFile(), "ImportEmail", "POP3", ""), "pop.example");
    EXPECT_NE(ReadIni(settingsFile(), "ImportEmail", "IMAPPassword", ""), "secret");
    EXPECT_FALSE(ReadIni(settingsFile(), "ImportEmail", "IMAPPassword", "").isEmpty());
}

} // namespace
