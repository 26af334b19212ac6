/*
 * Google tests for sending mail, in four groups. Pure text helpers come first: salutations,
 * history and timing lines, header building and masking of login lines. The EmailSendDb fixture
 * then fills a test database with persons, so recipient queries and the stored SMTP settings can
 * be checked. The EmailSender window is driven end to end against a local SmtpPeer; useServer must
 * write the peer's account into the settings file before the window loads. Finally SendJob is run
 * directly through runJob, which collects its signals. SmtpPeer keeps what each message delivered
 * under 1-based numbers in arrival order, and counts messages over all jobs sent to the same peer.
 */
#include "mail/emailsend.h"
#include "mail/emailsender.h"
#include "mail/outgoingmail.h"
#include "mail/sendjob.h"
#include "mail/sendsettings.h"
#include "mail/smtpoptions.h"

#include "core/cipher.h"
#include "core/conversions.h"
#include "core/inifile.h"
#include "core/programfolder.h"
#include "mail/mailrecords.h"
#include "mailfixture.h"
#include "smtppeer.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using namespace velmora;
using velmora::test::SmtpPeer;

namespace {

// A failed open ends only this helper, through the fatal assertion, and the test goes on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// 40 rounds × 256 values = 10240 bytes holding every byte, NUL, CR and LF included, so a binary
// attachment must arrive bit for bit.
QByteArray everyByte()
{
    QByteArray b;
    for (int round = 0; round < 40; ++round)
        for (int c = 0; c < 256; ++c)
            b.append(char(c));
    return b;
}

// The header block of a built message, one line per entry (folded lines joined).
QStringList headerLines(const QByteArray &raw)
{
    // Only the part before the first blank line is the header block.
    const QString head = QString::fromUtf8(raw.left(raw.indexOf("\r\n\r\n")));
    QStringList lines;
    for (const QString &l : head.split(QStringLiteral("\r\n"))) {
        // A line that starts with a space or tab continues the previous entry, so injected text
        // counts as its own header only when it begins an unindented line.
        if ((l.startsWith(u' ') || l.startsWith(u'\t')) && !lines.isEmpty())
            lines.last() += l;
        else
            lines << l;
    }
    return lines;
}

TEST(EmailSend, SalutationLineByNameForm)
{
    const RecipientName brown{QStringLiteral("Dr."), QStringLiteral("Anna"),
                              QStringLiteral("Maria"), QStringLiteral("Brown")};
    const RecipientName plain{QString(), QStringLiteral("Anna"), QString(),
                              QStringLiteral("Brown")};
    struct Case
    {
        int form;
        RecipientName name;
        const char *expected;
    };
    // With no title, "Dear Brown," appears without a stray space, and SalutNone gives "Dear," with
    // the name part left out.
    const Case cases[] = {
        {SalutTitleLastName, brown, "Dear Dr. Brown,"},
        {SalutTitleLastName, plain, "Dear Brown,"},
        {SalutFirstName, brown, "Dear Anna,"},
        {SalutFullName, brown, "Dear Anna Maria Brown,"},
        {SalutFullName, plain, "Dear Anna Brown,"},
        {SalutLastName, brown, "Dear Brown,"},
        {SalutNone, brown, "Dear,"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(salutationLine(QStringLiteral("Dear"), c.form, QStringLiteral(","), c.name),
                  QString::fromUtf8(c.expected));
    }
    EXPECT_EQ(
        messageText(QStringLiteral("Dear Brown,"), QStringLiteral("Text"), QStringLiteral("Sig")),
        QStringLiteral("Dear Brown,\r\nText\r\nSig"));
}

TEST(EmailSend, HistoryAndTimingTexts)
{
    const QDateTime when(QDate(2026, 12, 3), QTime(9, 5));
    // The date prints as dd-MMM-yyyy hh:mm, followed by the count and the recipient description.
    EXPECT_EQ(historyLine(when, 3, QStringLiteral("To persons from Category: Clients")),
              QStringLiteral("03-Dec-2026 09:05 3 messages are sent To persons from Category: "
                             "Clients"));
    // 1234.56 seconds prints rounded to one decimal with a thousands separator: "1,234.6".
    EXPECT_EQ(timingMessage(3, 1234.56), QStringLiteral("3 messages are sent in 1,234.6 seconds."));
}

TEST(EmailSend, HeaderTextsCannotAddHeaders)
{
    OutgoingMail m;
    // CR or LF inside a display name or subject must not start a new header line.
    m.fromName = QStringLiteral("Office\r\nBcc: spy@evil.example");
    m.fromAddress = QStringLiteral("office@firm.example");
    m.toName = QStringLiteral("Ann\nX-Injected: 1");
    m.toAddress = QStringLiteral("ann@client.example");
    m.subject = QStringLiteral("Offer\r\nBcc: spy@evil.example");
    m.text = QStringLiteral("Hello");
    auto built = buildMailMessage(m);
    ASSERT_TRUE(built.ok()) << built.error().toStdString();
    for (const QString &line : headerLines(*built)) {
        EXPECT_FALSE(line.startsWith(QStringLiteral("Bcc"), Qt::CaseInsensitive))
            << line.toStdString();
        EXPECT_FALSE(line.startsWith(QStringLiteral("X-Injected"))) << line.toStdString();
    }

    // Rejected addresses include a CRLF, a space, angle brackets, a missing @, an empty local part
    // or domain, and a comma.
    for (const char *bad : {"ann@client.example\r\nBcc: spy@evil.example", "ann @x.example",
                            "<ann@x.example>", "ann", "@x.example", "ann@", "a,b@x.example"}) {
        SCOPED_TRACE(bad);
        m.toAddress = QString::fromUtf8(bad);
        EXPECT_FALSE(buildMailMessage(m).ok());
    }
    m.toAddress = QStringLiteral("ann@client.example");
    // A missing attachment fails the build itself, before any connection.
    m.attachments = {QStringLiteral("/nonexistent/offer.pdf")};
    auto missing = buildMailMessage(m);
    ASSERT_FALSE(missing.ok());
    EXPECT_TRUE(
        missing.error().startsWith(QStringLiteral("The file you tried to attach does not exist")));
}

TEST(EmailSend, StatusListMasksTheLogin)
{
    // The argument after AUTH LOGIN is hidden, a bare AUTH PLAIN stays as it is, and a line
    // flagged true is hidden whole.
    EXPECT_EQ(SmtpClient::maskedCommand("AUTH LOGIN bWFpbGVy", false),
              QStringLiteral("AUTH LOGIN ****"));
    EXPECT_EQ(SmtpClient::maskedCommand("AUTH PLAIN", false), QStringLiteral("AUTH PLAIN"));
    EXPECT_EQ(SmtpClient::maskedCommand("UzNjcmV0IHB3", true), QStringLiteral("****"));
    EXPECT_EQ(SmtpClient::maskedCommand("MAIL FROM:<a@b.c>", false),
              QStringLiteral("MAIL FROM:<a@b.c>"));
}

class EmailSendDb : public test::MailDatabase
{
protected:
    void SetUp() override
    {
        MailDatabase::SetUp();
        // Category 1 is the one the list tests use; type 1 and company 1 give the other query
        // kinds their members.
        run("insert into PersonGroup (GroupID, GroupName) values (1, 'Clients');"
            "insert into PersonGroup (GroupID, GroupName) values (2, 'Suppliers');"
            "insert into PersonType (GroupID, GroupName) values (1, 'Buyer');"
            "insert into Company (PKey, CompanyName, Email) values (1, 'Acme', "
            "'info@acme.example');");
        // Arguments after the address are category, type and company; Adams is in all three lists,
        // Brown in category and company, O'Brien in category and type.
        m_adams = person("Dr.", "Tom", "", "Adams", "tom@adams.example", 1, 1, 1);
        m_brown = person("Dr.", "Anna", "Maria", "Brown", "anna@brown.example", 1, 0, 1);
        m_obrien = person("", "Sean", "", "O'Brien", "sean@obrien.example", 1, 1, 0);
        m_refused = person("", "Rita", "", "Cane", "refuse@cane.example", 1, 0, 0);
        m_zed = person("", "Zoe", "", "Zed", "zoe@zed.example", 1, 0, 0);
        // An address without '@' keeps this person out of category 1's results.
        person("", "No", "", "Address", "nomail.example", 1, 0, 0);
        // Baker is in category 2, so he turns up only in the type query and never in a category 1
        // range.
        m_other = person("", "Carl", "", "Baker", "carl@baker.example", 2, 1, 0);
    }

    long person(const char *title, const char *first, const char *middle, const char *last,
                const char *email, long category, long type, long company)
    {
        // The insert hands back the new key; on failure the test is marked failed and 0 is
        // returned.
        auto keys =
            findKeys(QStringLiteral("insert into Person (Title, FirstName, MiddleName, "
                                    "LastName, EmailAddress, Categories, cType, "
                                    "CompanyKey) values (?,?,?,?,?,?,?,?) returning PKey"),
                     {QString::fromUtf8(title), QString::fromUtf8(first), QString::fromUtf8(middle),
                      QString::fromUtf8(last), QString::fromUtf8(email), qlonglong(category),
                      qlonglong(type), qlonglong(company)});
        EXPECT_TRUE(keys.ok() && keys->size() == 1) << keys.error().toStdString();
        return keys.ok() && !keys->isEmpty() ? keys->first() : 0;
    }

    // Sorted, so the expected lists do not depend on the order the query returns; a failed result
    // marks the test and gives an empty list.
    static QVector<long> keysOf(const Result<QVector<Recipient>> &found)
    {
        QVector<long> keys;
        EXPECT_TRUE(found.ok()) << found.error().toStdString();
        if (found)
            for (const Recipient &r : *found)
                keys << r.personKey;
        std::sort(keys.begin(), keys.end());
        return keys;
    }

    // Maps the peer's mode to the account's security: only the TLS modes get the peer's CA file,
    // and only Plain skips the login. The account goes into settingsFile(), where the window reads
    // it on load.
    void useServer(const SmtpPeer &peer, SmtpPeer::Mode mode)
    {
        SmtpAccount a;
        a.host = QStringLiteral("127.0.0.1");
        a.port = peer.port();
        a.security = mode == SmtpPeer::StartTls ? MailSecurity::StartTls
                     : mode == SmtpPeer::Smtps  ? MailSecurity::Tls
                                                : MailSecurity::Plain;
        a.caFile =
            mode == SmtpPeer::StartTls || mode == SmtpPeer::Smtps ? peer.caFile() : QString();
        a.authenticate = mode != SmtpPeer::Plain;
        a.user = QStringLiteral("mailer");
        a.password = QStringLiteral("S3cret pw");
        a.timeoutMs = 10000;
        ASSERT_TRUE(saveSmtpSettings(settingsFile(), a).ok());
    }

    // Presses Send and waits until the window has finished (it closes after a send).
    void sendAndWait(EmailSender &w)
    {
        // Polls events for up to 30 s while the window is visible; the send runs in the background
        // and the window closes when it ends.
        w.cmdSend->click();
        const QDeadlineTimer deadline(30000);
        while (w.isVisible() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        ASSERT_FALSE(w.isSending());
        ASSERT_FALSE(w.isVisible()) << "the window closes after a send";
    }

    long m_adams = 0, m_brown = 0, m_obrien = 0, m_refused = 0, m_zed = 0, m_other = 0;
};

TEST_F(EmailSendDb, RecipientsByListAndLastNameRange)
{
    RecipientQuery q;
    q.key = 1;
    // Category 1 yields five persons; the one with the address lacking '@' is left out.
    EXPECT_EQ(keysOf(findRecipients(q)),
              (QVector<long>{m_adams, m_brown, m_obrien, m_refused, m_zed}))
        << "a category reaches its persons with an address, no others";

    q.byLastName = true;
    q.from = QStringLiteral("A");
    q.to = QStringLiteral("C");
    // Between 'A' and 'C' gives Adams and Brown; Cane sorts after the bare "C" and is left out.
    EXPECT_EQ(keysOf(findRecipients(q)), (QVector<long>{m_adams, m_brown}));

    q.from = QStringLiteral("O'B");
    q.to = QStringLiteral("P");
    EXPECT_EQ(keysOf(findRecipients(q)), (QVector<long>{m_obrien}));
    // The quote in O'B is doubled in the history text.
    EXPECT_EQ(rangeHistoryText(q),
              QStringLiteral(" where Categories=1 And LastName Between 'O''B' AND 'P'"));
    // An empty upper bound still finds O'Brien.
    q.to.clear();
    EXPECT_EQ(keysOf(findRecipients(q)), (QVector<long>{m_obrien}));

    // A quote-laden bound finds nobody rather than widening the query.
    q.from = QStringLiteral("x' or '1'='1");
    EXPECT_TRUE(keysOf(findRecipients(q)).isEmpty());

    RecipientQuery type;
    type.kind = RecipientQuery::Type;
    type.key = 1;
    // The type query spans categories, so Baker of category 2 is included.
    EXPECT_EQ(keysOf(findRecipients(type)), (QVector<long>{m_adams, m_obrien, m_other}));
    RecipientQuery company;
    company.kind = RecipientQuery::Company;
    company.key = 1;
    EXPECT_EQ(keysOf(findRecipients(company)), (QVector<long>{m_adams, m_brown}));

    run("insert into Document (PKey, DocumentName) values (7, 'Offer');");
    // The row for document 8 must not leak into document 7's assigned persons.
    run(QStringLiteral(
            "insert into DocumentAssign (DocumentKey, PersonKey) values (7, %1), (7, %2), (8, %3);")
            .arg(m_brown)
            .arg(m_zed)
            .arg(m_adams));
    RecipientQuery assigned;
    assigned.kind = RecipientQuery::Assigned;
    assigned.key = 7;
    EXPECT_EQ(keysOf(findRecipients(assigned)), (QVector<long>{m_brown, m_zed}));
}

TEST_F(EmailSendDb, SettingsKeepThePasswordEnciphered)
{
    SmtpAccount a;
    a.host = QStringLiteral("mail.firm.example");
    a.port = 587;
    a.security = MailSecurity::Tls;
    a.authenticate = true;
    a.user = QStringLiteral("mailer");
    a.password = QStringLiteral("S3cret pw");
    a.popBeforeSmtp = true;
    a.pop3Host = QStringLiteral("pop.firm.example:1110");
    ASSERT_TRUE(saveSmtpSettings(settingsFile(), a).ok());
    SendSettings s;
    s.fromName = QStringLiteral("Office");
    s.signature = QStringLiteral("Regards\r\nThe office");
    s.salutName = 4;
    ASSERT_TRUE(saveSenderSettings(settingsFile(), s).ok());

    QFile file(settingsFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray stored = file.readAll();
    // The ini file holds the password only enciphered with kLoginCipherKey.
    EXPECT_FALSE(stored.contains("S3cret")) << "the password is never stored in clear";
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                            QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                            QFileDevice::WriteOther | QFileDevice::ExeOther;
    EXPECT_FALSE(file.permissions() & others) << "the settings file stays the owner's (0600)";
    EXPECT_EQ(ReadIni(settingsFile(), QStringLiteral("SendEmail"), QStringLiteral("Pw")),
              EncryptText(QStringLiteral("S3cret pw"), kLoginCipherKey));
    // Line breaks in the signature are stored as "|~".
    EXPECT_EQ(ReadIni(settingsFile(), QStringLiteral("SendEmail"), QStringLiteral("Signature")),
              QStringLiteral("Regards|~The office"));
    EXPECT_EQ(
        ReadIni(settingsFile(), QStringLiteral("SendEmail"), QStringLiteral("Authentication")),
        QStringLiteral("1"));

    const SendSettings back = loadSendSettings(settingsFile());
    EXPECT_EQ(back.smtp.password, QStringLiteral("S3cret pw"));
    EXPECT_EQ(back.smtp.host, a.host);
    EXPECT_EQ(back.smtp.port, 587);
    EXPECT_EQ(back.smtp.security, MailSecurity::Tls);
    EXPECT_TRUE(back.smtp.authenticate);
    EXPECT_TRUE(back.smtp.popBeforeSmtp);
    EXPECT_EQ(back.smtp.pop3Host, a.pop3Host);
    EXPECT_EQ(back.signature, s.signature);
    EXPECT_EQ(back.salutName, 4);

    // The options window shows it masked and writes it back enciphered.
    SmtpOptions options;
    options.load();
    EXPECT_EQ(options.txtPassword->echoMode(), QLineEdit::Password);
    EXPECT_EQ(options.txtPassword->text(), QStringLiteral("S3cret pw"));
    options.txtPassword->setText(QStringLiteral("n3w-pass"));
    options.OKButton->click();
    EXPECT_TRUE(options.pbOk);
    EXPECT_EQ(loadSendSettings(settingsFile()).smtp.password, QStringLiteral("n3w-pass"));
    EXPECT_EQ(loadSendSettings(settingsFile()).smtp.host, a.host);
}

TEST_F(EmailSendDb, ListSendRecordsOnlyAcceptedMessages)
{
    SmtpPeer peer(SmtpPeer::Plain);
    ASSERT_TRUE(peer.started()) << peer.error().toStdString();
    useServer(peer, SmtpPeer::Plain);
    const QString pdf = m_home.file(QStringLiteral("Angebot Straße.pdf"));
    const QString notes = m_home.file(QStringLiteral("notes.txt"));
    writeFile(pdf, everyByte());
    // Lines that start with a dot, and a lone dot, test dot-stuffing in transit.
    writeFile(notes, ".starts with a dot\r\n.\r\nend\r\n");
    run("insert into Document (PKey, DocumentName) values (7, 'Offer');");

    EmailSender w;
    w.pbDocumentKey = 7;
    w.EmailSubject = QStringLiteral("Angebot für Straße №5");
    w.EmailBody = QStringLiteral("Please find the offer attached.\r\n.a line with a dot");
    // Several attachments go in one string, separated by " ; ".
    w.EmailAttachment = pdf + QStringLiteral(" ; ") + notes;
    ASSERT_TRUE(w.load());
    w.txtFromName->setText(QStringLiteral("Müller Office"));
    w.txtFromEmail->setText(QStringLiteral("office@firm.example"));
    w.txtSalut1->setText(QStringLiteral("Dear"));
    w.txtSalut2->setText(QStringLiteral(","));
    w.cmbSalut->setCurrentIndex(w.cmbSalut->findData(SalutTitleLastName));
    w.txtSignature->setPlainText(QStringLiteral("Regards\nThe office"));
    w.setOption(EmailSender::ToCategory);
    w.cmbCategory->setCurrentIndex(w.cmbCategory->findData(1));
    w.chkName->setChecked(true);
    // In category 1 the range B to D takes Brown and Cane: Adams sorts before B, while O'Brien and
    // Zed sort after D.
    w.txtFrom->setText(QStringLiteral("B"));
    w.txtTo->setText(QStringLiteral("D"));
    w.show();
    bool grabbed = false;
    // One screenshot is taken at the first accepted message, while the window still shows the send
    // in progress.
    QObject::connect(&w, &EmailSender::messageAccepted, &w, [&] {
        if (!grabbed) test::savePng(&w, QStringLiteral("emailsender-sending"));
        grabbed = true;
    });
    sendAndWait(w);

    // Brown went, Cane was refused by the server: one row, the failure with the server's text.
    ASSERT_EQ(peer.messageCount(), 1);
    // Only Brown's accepted message gets a Marketing row; the refusal from the server reaches the
    // user in the prompt instead.
    EXPECT_EQ(count(QStringLiteral("select count(*) from Marketing")), 1);
    EXPECT_EQ(count(QStringLiteral("select PersonKey from Marketing where DocumentKey=7 and "
                                   "SendType='Email' and UserRecord=1 and DateSent > 0")),
              m_brown);
    const QStringList shown = m_prompter.texts();
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_TRUE(shown.first().startsWith(
        QStringLiteral("You have not sent the mail for the following reasons: \r\n")));
    EXPECT_TRUE(
        shown.first().contains(QStringLiteral("refuse@cane.example: 550 no such user here")))
        << shown.first().toStdString();
    EXPECT_NE(w.lblProgress->text(), QStringLiteral("Send Successful!"));
    EXPECT_TRUE(w.pbOk);
    // The two spaces come from the range text, which starts with its own space.
    EXPECT_TRUE(w.pbHistory.contains(QStringLiteral(" 1 messages are sent  where Categories=1 And "
                                                    "LastName Between 'B' AND 'D'")))
        << w.pbHistory.toStdString();
    EXPECT_FALSE(w.isVisible());

    // What arrived, read by another program's parser.
    EXPECT_EQ(peer.text(1, QStringLiteral("subject.txt")), QStringLiteral("Angebot für Straße №5"));
    EXPECT_EQ(peer.text(1, QStringLiteral("envelope.txt")),
              QStringLiteral("office@firm.example\nanna@brown.example"));
    const QString headers = peer.text(1, QStringLiteral("headers.txt"));
    EXPECT_TRUE(headers.contains(QStringLiteral("From: Müller Office <office@firm.example>")))
        << headers.toStdString();
    // The To header uses the full name, while the salutation uses title and last name.
    EXPECT_TRUE(headers.contains(QStringLiteral("To: Anna Maria Brown <anna@brown.example>")));
    EXPECT_TRUE(headers.contains(QStringLiteral("Message-ID: <"), Qt::CaseInsensitive));
    EXPECT_TRUE(headers.contains(QStringLiteral("Date: ")));
    EXPECT_FALSE(peer.file(1, QStringLiteral("raw.eml")).contains("Stra\xc3\x9f"))
        << "non-ASCII header texts travel encoded";
    // CRLF in the typed text arrives as LF in the parsed body, dot lines intact.
    EXPECT_EQ(peer.text(1, QStringLiteral("body.txt")),
              QStringLiteral("Dear Dr. Brown,\nPlease find the offer attached.\n.a line with a "
                             "dot\nRegards\nThe office"));
    EXPECT_EQ(peer.attachments(1),
              (QStringList{QStringLiteral("Angebot Straße.pdf"), QStringLiteral("notes.txt")}));
    EXPECT_EQ(peer.file(1, QStringLiteral("att-Angebot Straße.pdf")), everyByte());
    EXPECT_EQ(peer.file(1, QStringLiteral("att-notes.txt")),
              QByteArray(".starts with a dot\r\n.\r\nend\r\n"));
    EXPECT_TRUE(grabbed);
}

TEST_F(EmailSendDb, SingleSendWithoutTitleAndSendAgainAfterMissingAddress)
{
    SmtpPeer peer(SmtpPeer::Plain);
    ASSERT_TRUE(peer.started()) << peer.error().toStdString();
    useServer(peer, SmtpPeer::Plain);
    // Settings are written straight into the ini file, so load() must read them; "|~" in the
    // signature should appear as a line break.
    WriteIni(settingsFile(), QStringLiteral("SendEmail"), QStringLiteral("FromEmail"),
             QStringLiteral("office@firm.example"));
    WriteIni(settingsFile(), QStringLiteral("SendEmail"), QStringLiteral("Salut1"),
             QStringLiteral("Dear"));
    WriteIni(settingsFile(), QStringLiteral("SendEmail"), QStringLiteral("Salut2"),
             QStringLiteral(","));
    WriteIni(settingsFile(), QStringLiteral("SendEmail"), QStringLiteral("SalutName"),
             QStringLiteral("4"));
    WriteIni(settingsFile(), QStringLiteral("SendEmail"), QStringLiteral("Signature"),
             QStringLiteral("Regards|~Office"));

    EmailSender w;
    w.EmailSubject = QStringLiteral("Hello");
    w.EmailBody = QStringLiteral("Text");
    ASSERT_TRUE(w.load());
    EXPECT_FALSE(w.optAssigned->isVisibleTo(&w)) << "no document, no assigned persons";
    EXPECT_EQ(w.txtSignature->toPlainText(), QStringLiteral("Regards\nOffice"));
    w.show();

    // No address: a message, nothing sent, Send usable again.
    w.cmdSend->click();
    EXPECT_EQ(m_prompter.texts(),
              QStringList{QStringLiteral("You should enter the person email address")});
    EXPECT_TRUE(w.cmdSend->isEnabled());
    EXPECT_TRUE(w.isVisible());

    // A missing attachment stops before anything goes.
    w.choosePerson(m_zed);
    w.txtAttach->setText(m_home.file(QStringLiteral("gone.pdf")));
    m_prompter.clear();
    w.cmdSend->click();
    ASSERT_EQ(m_prompter.texts().size(), 1);
    EXPECT_TRUE(m_prompter.texts().first().startsWith(
        QStringLiteral("The file you tried to attach does not exist")));
    EXPECT_TRUE(w.cmdSend->isEnabled());
    EXPECT_EQ(peer.messageCount(), 0);

    w.txtAttach->clear();
    m_prompter.clear();
    sendAndWait(w);
    ASSERT_EQ(peer.messageCount(), 1);
    EXPECT_EQ(peer.text(1, QStringLiteral("body.txt")),
              QStringLiteral("Dear Zed,\nText\nRegards\nOffice"));
    EXPECT_EQ(w.lblProgress->text(), QStringLiteral("Send Successful!"));
    ASSERT_EQ(m_prompter.texts().size(), 1);
    EXPECT_TRUE(m_prompter.texts().first().startsWith(QStringLiteral("1 messages are sent in ")));
    EXPECT_TRUE(
        w.pbHistory.endsWith(QStringLiteral(" 1 messages are sent Zoe Zed: zoe@zed.example")))
        << w.pbHistory.toStdString();
    // No document key is set, so no Marketing row is written.
    EXPECT_EQ(count(QStringLiteral("select count(*) from Marketing")), 0)
        << "a single send is no mailing";
    // Closing wrote the sender's fields back.
    EXPECT_EQ(ReadIni(settingsFile(), QStringLiteral("SendEmail"), QStringLiteral("Signature")),
              QStringLiteral("Regards|~Office"));
}

TEST_F(EmailSendDb, DocumentSendToAssignedPersonsGivesTheHistoryLine)
{
    SmtpPeer peer(SmtpPeer::Plain);
    ASSERT_TRUE(peer.started()) << peer.error().toStdString();
    useServer(peer, SmtpPeer::Plain);
    WriteIni(settingsFile(), QStringLiteral("SendEmail"), QStringLiteral("FromEmail"),
             QStringLiteral("office@firm.example"));
    run("insert into Document (PKey, DocumentName) values (7, 'Offer');");
    run(QStringLiteral(
            "insert into DocumentAssign (DocumentKey, PersonKey) values (7, %1), (7, %2);")
            .arg(m_brown)
            .arg(m_zed));

    // The window is modal: it is driven from inside its own event loop.
    QTimer::singleShot(0, [] {
        auto *w = qobject_cast<EmailSender *>(QApplication::activeModalWidget());
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->txtPersonToEmail->text(), QStringLiteral("anna@brown.example"));
        EXPECT_TRUE(w->optAssigned->isVisibleTo(w));
        w->setOption(EmailSender::ToAssigned);
        w->cmdSend->click();
    });
    // Brown's key preselects her address in the window; choosing ToAssigned then sends to both
    // assigned persons.
    const QString history = EmailSender::sendDocument(nullptr, 7, QStringLiteral("Offer"),
                                                      QStringLiteral("Text"), {}, m_brown, 0);
    // The history line, with its trailing space, is what sendDocument returns.
    EXPECT_TRUE(history.endsWith(QStringLiteral(" 2 messages are sent To assigned persons ")))
        << history.toStdString();
    EXPECT_EQ(peer.messageCount(), 2);
    EXPECT_EQ(count(QStringLiteral("select count(*) from Marketing where DocumentKey=7")), 2);
}

// Runs a job to its end and collects what it reported.
struct JobRun
{
    // -1 means the job has not yet reported finished.
    int sent = -1;
    QStringList failures;
    QStringList status;
};

JobRun runJob(const SmtpAccount &account, const QVector<OutgoingMail> &mails)
{
    JobRun r;
    SendJob job(account, mails);
    // The job is the context object, so these connections end with it; the lambdas write into r by
    // reference.
    QObject::connect(&job, &SendJob::failed, &job,
                     [&](int, const QString &why) { r.failures << why; });
    QObject::connect(&job, &SendJob::status, &job, [&](const QString &line) { r.status << line; });
    QObject::connect(&job, &SendJob::finished, &job, [&](int sent, int) { r.sent = sent; });
    job.start();
    const QDeadlineTimer deadline(30000);
    // Polls for up to 30 s; if the job never finishes, sent stays -1.
    while (r.sent < 0 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    job.wait();
    // Handles events posted before the job ended, so late status or failure reports reach r before
    // the job is destroyed.
    QCoreApplication::processEvents();
    return r;
}

OutgoingMail simpleMail(const char *to = "ann@client.example")
{
    OutgoingMail m;
    m.fromAddress = QStringLiteral("office@firm.example");
    m.toAddress = QString::fromUtf8(to);
    m.subject = QStringLiteral("Hi");
    m.text = QStringLiteral("Text");
    return m;
}

TEST(SmtpSending, AuthLoginWithMaskedStatusAndRefusedPassword)
{
    SmtpPeer peer(SmtpPeer::Auth);
    ASSERT_TRUE(peer.started()) << peer.error().toStdString();
    SmtpAccount a;
    a.host = QStringLiteral("127.0.0.1");
    a.port = peer.port();
    a.security = MailSecurity::Plain;
    a.authenticate = true;
    a.user = QStringLiteral("mailer");
    a.password = QStringLiteral("S3cret pw");
    a.timeoutMs = 10000;

    JobRun ok = runJob(a, {simpleMail()});
    EXPECT_EQ(ok.sent, 1) << ok.failures.join(u'|').toStdString();
    // The peer logs each login as method, user and outcome.
    EXPECT_EQ(peer.auth(), QStringLiteral("LOGIN mailer ok\n"));
    EXPECT_TRUE(ok.status.contains(QStringLiteral("AUTH LOGIN")));
    const QString all = ok.status.join(u'\n');
    EXPECT_FALSE(all.contains(QStringLiteral("UzNjcmV0IHB3")))
        << all.toStdString();                                                    // base64 password
    EXPECT_FALSE(all.contains(QStringLiteral("bWFpbGVy"))) << all.toStdString(); // base64 user
    EXPECT_FALSE(all.contains(QStringLiteral("S3cret")));

    a.password = QStringLiteral("wrong");
    JobRun refused = runJob(a, {simpleMail()});
    EXPECT_EQ(refused.sent, 0);
    ASSERT_EQ(refused.failures.size(), 1) << refused.status.join(u'\n').toStdString();
    EXPECT_TRUE(refused.failures.first().startsWith(QStringLiteral("535")))
        << refused.status.join(u'\n').toStdString() << refused.failures.first().toStdString();
    // Still one: the refused login sends nothing, and the peer counts across both runs.
    EXPECT_EQ(peer.messageCount(), 1);
}

TEST(SmtpSending, StartTlsAndSmtpsCheckTheCertificate)
{
    for (SmtpPeer::Mode mode : {SmtpPeer::StartTls, SmtpPeer::Smtps}) {
        SCOPED_TRACE(mode == SmtpPeer::StartTls ? "STARTTLS" : "SMTPS");
        SmtpPeer peer(mode);
        ASSERT_TRUE(peer.started()) << peer.error().toStdString();
        SmtpAccount a;
        a.host = QStringLiteral("127.0.0.1");
        a.port = peer.port();
        a.security = mode == SmtpPeer::StartTls ? MailSecurity::StartTls : MailSecurity::Tls;
        // Only STARTTLS logs in; SMTPS checks the certificate without authentication.
        a.authenticate = mode == SmtpPeer::StartTls;
        a.user = QStringLiteral("mailer");
        a.password = QStringLiteral("S3cret pw");
        a.timeoutMs = 10000;

        // Without caFile the self-signed certificate fails, and the connection ends before any
        // login.
        JobRun untrusted = runJob(a, {simpleMail()});
        EXPECT_EQ(untrusted.sent, 0) << "a certificate nobody trusts is refused";
        EXPECT_EQ(untrusted.failures.size(), 1);
        EXPECT_TRUE(peer.auth().isEmpty()) << "no login before the certificate was checked";

        a.caFile = peer.caFile();
        JobRun trusted = runJob(a, {simpleMail()});
        EXPECT_EQ(trusted.sent, 1) << trusted.failures.join(u'|').toStdString();
        EXPECT_EQ(peer.messageCount(), 1);
        if (mode == SmtpPeer::StartTls) {
            EXPECT_EQ(peer.auth(), QStringLiteral("LOGIN mailer ok\n"));
        }
    }
}

// What the server's own parser decodes must equal what was typed, in every header and part
// that carries the user's text, whatever the script.
TEST(SmtpSending, EveryScriptArrivesAsTyped)
{
    SmtpPeer peer(SmtpPeer::Plain);
    ASSERT_TRUE(peer.started()) << peer.error().toStdString();
    SmtpAccount a;
    a.host = QStringLiteral("127.0.0.1");
    a.port = peer.port();
    a.security = MailSecurity::Plain;
    a.timeoutMs = 10000;
    QTemporaryDir files;
    ASSERT_TRUE(files.isValid());

    // Latin accents, the euro sign, Cyrillic, Japanese and emoji, so characters beyond one byte
    // and beyond the BMP are covered.
    const char *const scripts[] = {
        "Grüße aus Köln von Françoise Ærø", "Preis 12 € netto", "Привет из Москвы",
        "東京の見積もり 見積書",         "Danke 🎉 Grüße 👍",
    };
    QVector<OutgoingMail> mails;
    for (const char *script : scripts) {
        const QString text = QString::fromUtf8(script);
        OutgoingMail m = simpleMail();
        m.fromName = text;
        m.toName = text;
        m.subject = text;
        m.text = QStringLiteral("Dear ") + text + QStringLiteral(",\r\n") + text +
                 QStringLiteral("\r\nÄÖÜ äöü ß é è ç");
        // The attachment's name and content are both the script text, which is why its content is
        // compared with the subject's UTF-8 below.
        const QString path = files.filePath(text + QStringLiteral(".txt"));
        writeFile(path, text.toUtf8());
        m.attachments = {path};
        mails << m;
    }
    JobRun run = runJob(a, mails);
    ASSERT_EQ(run.sent, int(mails.size())) << run.failures.join(u'|').toStdString();

    for (int i = 0; i < mails.size(); ++i) {
        const OutgoingMail &m = mails[i];
        SCOPED_TRACE(m.subject.toStdString());
        // Message numbers start at 1 in send order.
        const QStringList headers = peer.text(i + 1, QStringLiteral("headers.txt")).split(u'\n');
        EXPECT_EQ(peer.text(i + 1, QStringLiteral("subject.txt")), m.subject);
        EXPECT_TRUE(
            headers.contains(QStringLiteral("From: %1 <office@firm.example>").arg(m.fromName)))
            << headers.join(u'|').toStdString();
        EXPECT_TRUE(headers.contains(QStringLiteral("To: %1 <ann@client.example>").arg(m.toName)))
            << headers.join(u'|').toStdString();
        EXPECT_EQ(peer.text(i + 1, QStringLiteral("body.txt")),
                  QString(m.text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        const QString name = QString::fromUtf8(scripts[i]) + QStringLiteral(".txt");
        EXPECT_EQ(peer.attachments(i + 1), QStringList{name});
        EXPECT_EQ(peer.file(i + 1, QStringLiteral("att-") + name), m.subject.toUtf8());
        // The label of every text part names the charset its bytes are in.
        const QByteArray raw = peer.file(i + 1, QStringLiteral("raw.eml"));
        // Either quoted or unquoted form is accepted.
        EXPECT_TRUE(raw.contains("charset=utf-8") || raw.contains("charset=\"utf-8\""))
            << raw.toStdString();
    }
}

TEST(SmtpSending, PopBeforeSmtpAndUnknownHost)
{
    // The second argument makes the peer also serve POP3, on pop3Port().
    SmtpPeer peer(SmtpPeer::Plain, true);
    ASSERT_TRUE(peer.started()) << peer.error().toStdString();
    SmtpAccount a;
    a.host = QStringLiteral("127.0.0.1");
    a.port = peer.port();
    a.security = MailSecurity::Plain;
    a.popBeforeSmtp = true;
    a.pop3Host = QStringLiteral("127.0.0.1:%1").arg(peer.pop3Port());
    a.pop3Security = MailSecurity::Plain;
    a.user = QStringLiteral("mailer");
    a.password = QStringLiteral("S3cret pw");
    a.timeoutMs = 10000;

    JobRun run = runJob(a, {simpleMail(), simpleMail("bob@client.example")});
    EXPECT_EQ(run.sent, 2) << run.failures.join(u'|').toStdString();
    // One POP3 login covers both messages of a job.
    EXPECT_EQ(peer.log(), QStringLiteral("pop3 login mailer\nmessage 1\nmessage 2\n"));
    // The POP3 password is masked in the status list, just as the SMTP login is.
    EXPECT_TRUE(run.status.contains(QStringLiteral("POP3: PASS ****")));

    a.password = QStringLiteral("wrong");
    JobRun refused = runJob(a, {simpleMail()});
    EXPECT_EQ(refused.sent, 0);
    ASSERT_EQ(refused.failures.size(), 1);
    EXPECT_TRUE(refused.failures.first().contains(QStringLiteral("wrong login")))
        << refused.failures.first().toStdString();
    // Still two: the failed POP3 login stops the job before any SMTP mail.
    EXPECT_EQ(peer.messageCount(), 2);

    a.popBeforeSmtp = false;
    // The .invalid top-level domain never resolves, so this tests the message shown for an unknown
    // host.
    a.host = QStringLiteral("no-such-host.invalid");
    JobRun unknown = runJob(a, {simpleMail()});
    EXPECT_EQ(unknown.failures, QStringList{QStringLiteral("Incorrect SMTP Host Name")});
}

} // namespace
