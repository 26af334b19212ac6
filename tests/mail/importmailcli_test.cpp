// velmora-admin import-mail run as a process, as scripts run it: folders of files, a Maildir, an
// mbox file and a real POP3 server.
#include "core/inifile.h"
#include "core/programfolder.h"
#include "data/schema.h"
#include "dovecot.h"
#include "mail/weborder.h"
#include "tests/files/filesfixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace velmora;
using namespace velmora::test;

namespace {

// Builds a minimal message with CRLF line ends and fixed sender, recipient and date, so two
// messages differ only in id, subject and extra headers. The subject is also used in the body, as
// "Body of <subject>", so a test can find a document by its text.
QByteArray mail(const QByteArray &id, const QByteArray &subject = "Hello",
                const QByteArray &extra = QByteArray())
{
    QByteArray m =
        "From: \"Ann Lee\" <ann@x.com>\r\nTo: office@firm.example\r\nSubject: " + subject +
        "\r\nDate: Tue, 17 Mar 2009 10:00:00 +0000\r\n";
    // An empty id leaves the Message-ID header out, so the importer has to identify the message
    // some other way, such as a Maildir file name, or report it as not imported.
    if (!id.isEmpty()) m += "Message-ID: <" + id + ">\r\n";
    // Extra headers go before the blank line that ends the header block, so they are read as
    // headers and not as body.
    return m + extra + "\r\nBody of " + subject + "\r\n";
}

// A multipart message with an HTML part and two attachments. The second attachment's file name
// climbs out with parent-directory steps. The first test expects three file rows for it: the HTML
// part saved as HTMLPart.htm, offer.pdf, and that name cut down to "evil" inside the document's
// own folder.
const QByteArray kWithFiles = "From: ann@x.com\r\nTo: office@firm.example\r\nSubject: Files\r\n"
                              "Date: Tue, 17 Mar 2009 10:00:00 +0000\r\nMessage-ID: <files@x>\r\n"
                              "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n"
                              "--b\r\nContent-Type: text/html\r\n\r\n<p>Hi</p>\r\n"
                              "--b\r\nContent-Type: application/octet-stream\r\n"
                              "Content-Disposition: attachment; filename=\"offer.pdf\"\r\n\r\n"
                              "PDF\r\n"
                              "--b\r\nContent-Type: application/x-sh\r\n"
                              "Content-Disposition: attachment; filename=\"../../evil\"\r\n\r\n"
                              "#!/bin/sh\r\n--b--\r\n";

// Each test gets a fresh temporary home and an empty database file. The tool runs as a separate
// process, so tests only see its effects through the exit code, the captured output and SQL
// queries on that file.
class ImportMailCli : public ::testing::Test
{
protected:
    // An ASSERT in SetUp stops the test before its body runs, so no test works on a database that
    // failed to open.
    void SetUp() override
    {
        m_db = m_home.file("plan.mdb");
        const Status st = createDatabaseFile(m_db);
        ASSERT_TRUE(st.ok()) << st.error().toStdString();
    }

    // velmora-admin import-mail on the test's database; stdout and stderr kept.
    int importMail(const QStringList &args, const QString &pop3Password = QString())
    {
        // Both buffers are cleared first, so the checks after a call see only that run's output
        // and never text left from an earlier run.
        m_out.clear();
        m_err.clear();
        // The same password is given to both the POP3 and the IMAP variable, so one argument
        // serves either protocol. VELMORA_PASSWORD is passed empty.
        return runTool(VELMORA_ADMIN, QStringList{"import-mail", "--db", m_db} + args, &m_out,
                       &m_err,
                       {"VELMORA_PASSWORD=", "VELMORA_POP3_PASSWORD=" + pop3Password,
                        "VELMORA_IMAP_PASSWORD=" + pop3Password});
    }
    // The summary is the first line of stdout. Tests compare it word for word, for example "2
    // added, 0 updated, 0 already imported.".
    QString firstLine() const { return QString::fromUtf8(m_out).section('\n', 0, 0); }
    // Results come back as text, so a count is compared as "2" and not as a number. Any SQL can be
    // passed, including an update.
    QString query(const QString &sql) const { return queryText(m_db, sql); }

    // Parent folders are created first, so one call can write into a nested path such as a
    // Maildir's cur folder. A failed open fails the test and skips the write.
    void write(const QString &path, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // Owns the temporary folder. The database, the dropped mail files and the attachment folders
    // are all placed inside it.
    TempHome m_home;
    QString m_db;
    // Output of the last importMail call only.
    QByteArray m_out, m_err;
};

// Only mail files count: notes.txt is neither added nor reported as not imported, so two files
// give "2 added". A second run leaves rows alone unless --update is given.
TEST_F(ImportMailCli, AFolderOfFilesIsImportedOnceWithItsAttachmentsInsideTheFolder)
{
    const QString dir = m_home.file("drop");
    write(dir + "/a.eml", mail("a@x", "First"));
    write(dir + "/files.eml", kWithFiles);
    write(dir + "/notes.txt", "not mail");
    const QString attach = m_home.file("attach");

    ASSERT_EQ(importMail({"--folder", dir, "--attach-dir", attach}), 0) << m_err.toStdString();
    EXPECT_EQ(firstLine(), "2 added, 0 updated, 0 already imported.");
    EXPECT_EQ(query("select count(*) from Document"), "2");
    // Attachments go to <attach-dir>/Document<PKey>, so the folder name is built from the key of
    // the document for files@x.
    const QString key = query("select PKey from Document where MessageID='files@x'");
    const QString folder = attach + "/Document" + key;
    // The HTML part comes first, then the attachments in message order. The climbing name keeps
    // only its last part.
    EXPECT_EQ(query("select group_concat(FileLocation, '|') from DocumentFiles where "
                    "DocumentKey=" +
                    key),
              folder + "/HTMLPart.htm|" + folder + "/offer.pdf|" + folder + "/evil");
    // Resolved as written, attach/Document<key>/../../evil would land in the home folder itself.
    // The next check proves nothing was written there.
    EXPECT_TRUE(QFileInfo::exists(folder + "/evil"));
    EXPECT_FALSE(QFileInfo::exists(m_home.file("evil")));
    // A document imported with no user on the command line gets UserRecord 1.
    EXPECT_EQ(query("select UserRecord from Document where MessageID='a@x'"), "1");

    // Again without --update: nothing added, nothing changed.
    execOn(m_db, "update Document set subject='kept'");
    // Both subjects were set to 'kept' just before, so a run that rewrote rows would be visible.
    ASSERT_EQ(importMail({"--folder", dir, "--attach-dir", attach}), 0) << m_err.toStdString();
    EXPECT_EQ(firstLine(), "0 added, 0 updated, 2 already imported.");
    EXPECT_EQ(query("select count(*) from Document"), "2");
    // Both rows still say 'kept', so already-imported messages are counted and left untouched.
    EXPECT_EQ(query("select count(*) from Document where subject='kept'"), "2");

    // With --update: the same documents, their files rewritten, still three rows.
    ASSERT_EQ(importMail({"--folder", dir, "--attach-dir", attach, "--update"}), 0)
        << m_err.toStdString();
    // --update counts the same two messages as updated, not added, and keeps their keys.
    EXPECT_EQ(firstLine(), "0 added, 2 updated, 0 already imported.");
    EXPECT_EQ(query("select count(*) from Document"), "2");
    // The subject is read again from the file, which replaces the 'kept' set by hand.
    EXPECT_EQ(query("select subject from Document where MessageID='a@x'"), "First");
    // Still three file rows and three files on disk. Rewriting replaces a document's attachments
    // instead of adding a second copy.
    EXPECT_EQ(query("select count(*) from DocumentFiles where DocumentKey=" + key), "3");
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 3);
}

// Without settings, attachments go to a Documents folder in the program folder. Settings written
// the way the import window writes them add a name prefix, the naming choice, an attachment folder
// and web-order handling.
TEST_F(ImportMailCli, RulesAndTheAttachmentFolderComeFromTheSettings)
{
    const QString dir = m_home.file("drop");
    write(dir + "/files.eml", kWithFiles);
    // No folder in the settings: Documents in the program folder.
    ASSERT_EQ(importMail({"--folder", dir}), 0) << m_err.toStdString();
    // Only one document exists at this point, so the query returns a single key.
    const QString key = query("select PKey from Document");
    EXPECT_TRUE(QFileInfo::exists(programFile("Documents") + "/Document" + key + "/offer.pdf"));

    // The import window's settings: fixed texts, naming choices, the attachment folder, and an
    // order address whose product needs a name, which is listed rather than asked for.
    const QString settings = settingsFile();
    ASSERT_TRUE(WriteIni(settings, "ImportEmail", "txtName", "Mail:"));
    ASSERT_TRUE(WriteIni(settings, "ImportEmail", "Name", "1")); // From:
    // This folder only takes effect when files are written again, which is why it is checked after
    // the --update run.
    ASSERT_TRUE(WriteIni(settings, "ImportEmail", "AttachmentFolder", m_home.file("kept")));
    // The address listed in listemail.dat gets its own order options saved under its name, so its
    // mails are read as orders.
    write(programFile("listemail.dat"), "shop@x.com\r\n");
    OrderOptions o;
    // ":" splits a body line such as "ID: 555" into a label and a value. Each row maps one label
    // to a destination.
    o.delimiter = ":";
    o.rows = {{"ID", orderDestinationCaption(23), 23}, {"Qty", orderDestinationCaption(20), 20}};
    ASSERT_TRUE(SaveOrderOptions(orderOptionsFile("shop@x.com"), o).ok());
    write(dir + "/order.eml", "From: shop@x.com\r\nTo: me@firm\r\nSubject: Order 9\r\n"
                              "Message-ID: <order9@x>\r\n\r\nID: 555\r\nQty: 2\r\n");

    ASSERT_EQ(importMail({"--folder", dir}), 0) << m_err.toStdString();
    // files.eml was imported by the first run, so only order.eml is added.
    EXPECT_EQ(firstLine(), "1 added, 0 updated, 1 already imported.");
    // The product 555 has no name in the database, so the run lists it in its output instead of
    // asking for one.
    EXPECT_TRUE(m_out.contains("Orders whose product needs a name:")) << m_out.toStdString();
    EXPECT_TRUE(m_out.contains("555")) << m_out.toStdString();
    EXPECT_EQ(query("select DocumentName from Document where MessageID='order9@x'"),
              "Mail: shop@x.com");
    // No Material row is created for the unnamed product.
    EXPECT_EQ(query("select count(*) from Material"), "0");

    ASSERT_EQ(importMail({"--folder", dir, "--update"}), 0) << m_err.toStdString();
    // Same key as before, so the update moved the existing document's files into the folder from
    // the settings.
    EXPECT_TRUE(QFileInfo::exists(m_home.file("kept") + "/Document" + key + "/offer.pdf"));
}

// Maildir messages keep their identity when a mail program moves or flags them. mbox messages are
// recognised on a second run too, including one without a Message-ID.
TEST_F(ImportMailCli, MaildirAndMboxMessagesAreKnownAgainOnTheSecondRun)
{
    const QString maildir = m_home.file("Mail/Inbox");
    for (const char *sub : {"cur", "new", "tmp"})
        QDir().mkpath(maildir + "/" + sub);
    // A Maildir name is a unique part, then ":2," and flags when the file is in cur.
    write(maildir + "/cur/1700000000.1.host:2,S", mail("m1@x", "Read"));
    write(maildir + "/new/1700000001.2.host", mail("", "No id")); // known by its file's name
    ASSERT_EQ(importMail({"--maildir", maildir}), 0) << m_err.toStdString();
    // The message without an id is still added, so a Maildir file name is enough to identify it.
    EXPECT_EQ(firstLine(), "2 added, 0 updated, 0 already imported.");

    // A mail program read the new message and flagged the other: the names stay the same.
    ASSERT_TRUE(
        QFile::rename(maildir + "/new/1700000001.2.host", maildir + "/cur/1700000001.2.host:2,S"));
    // Moving from new to cur and changing the flags leaves only the part before ":2," unchanged.
    // The next run expects both messages to be recognised by that part.
    ASSERT_TRUE(QFile::rename(maildir + "/cur/1700000000.1.host:2,S",
                              maildir + "/cur/1700000000.1.host:2,FS"));
    ASSERT_EQ(importMail({"--maildir", maildir}), 0) << m_err.toStdString();
    EXPECT_EQ(firstLine(), "0 added, 0 updated, 2 already imported.");
    EXPECT_EQ(query("select count(*) from Document"), "2");

    // An mbox separates messages with "From " lines and uses plain LF, so the CRs are removed. The
    // second message has no id and ends with a body line that starts with ">From".
    const QString mbox = m_home.file("Mail/archive");
    write(mbox, "From ann@x.com Tue Mar 17 10:00:00 2009\n" +
                    mail("b1@x", "One").replace("\r", "") +
                    "\nFrom bob@y.com Tue Mar 17 11:00:00 2009\n" +
                    mail("", "Two").replace("\r", "") + ">From the start of a line\n");
    ASSERT_EQ(importMail({"--mbox", mbox}), 0) << m_err.toStdString();
    EXPECT_EQ(firstLine(), "2 added, 0 updated, 0 already imported.");
    ASSERT_EQ(importMail({"--mbox", mbox}), 0) << m_err.toStdString();
    EXPECT_EQ(firstLine(), "0 added, 0 updated, 2 already imported.");
    // Four documents: two from the Maildir and two from the mbox, none counted twice.
    EXPECT_EQ(query("select count(*) from Document"), "4");
    // A plain mbox keeps what its writer wrote: it cannot tell a quoted line from a quoted one.
    EXPECT_TRUE(query("select Notes from Document where subject='Two'")
                    .contains("\n>From the start of a line"));
}

// A Message-ID found in a folder, an mbox or a Maildir always maps to one document. A Maildir
// document stored under its file name is still matched by that name.
TEST_F(ImportMailCli, OneMessageIsOneDocumentWhereverItComesFrom)
{
    // A Maildir message imported by an older version under its file's name.
    const QString maildir = m_home.file("Mail/Inbox");
    for (const char *sub : {"cur", "new", "tmp"})
        QDir().mkpath(maildir + "/" + sub);
    write(maildir + "/cur/1700000000.1.host:2,S", mail("old@x", "Old"));
    ASSERT_EQ(importMail({"--maildir", maildir}), 0) << m_err.toStdString();
    // The stored id is replaced by the Maildir file's unique part, as if the document had been
    // identified by its file name.
    query("update Document set MessageID='1700000000.1.host'");
    ASSERT_EQ(query("select count(*) from Document where MessageID='1700000000.1.host'"), "1");
    // The file still carries Message-ID old@x, yet the stored file-name key alone is enough to
    // match it.
    ASSERT_EQ(importMail({"--maildir", maildir}), 0) << m_err.toStdString();
    EXPECT_EQ(firstLine(), "0 added, 0 updated, 1 already imported.");

    // The same mail as a file, in an mbox and in the Maildir: one document.
    const QString dir = m_home.file("files");
    write(dir + "/a.eml", mail("same@x", "Same"));
    ASSERT_EQ(importMail({"--folder", dir}), 0) << m_err.toStdString();
    EXPECT_EQ(firstLine(), "1 added, 0 updated, 0 already imported.");
    // The same message in mbox form, recognised by its Message-ID although the separator line and
    // line ends differ.
    const QString mbox = m_home.file("Mail/archive");
    write(mbox,
          "From ann@x.com Tue Mar 17 10:00:00 2009\n" + mail("same@x", "Same").replace("\r", ""));
    write(maildir + "/new/1700000002.3.host", mail("same@x", "Same"));
    ASSERT_EQ(importMail({"--mbox", mbox}), 0) << m_err.toStdString();
    EXPECT_EQ(firstLine(), "0 added, 0 updated, 1 already imported.");
    ASSERT_EQ(importMail({"--maildir", maildir}), 0) << m_err.toStdString();
    // Two already imported: the old file by its name key and the new file by its Message-ID.
    // Neither is added.
    EXPECT_EQ(firstLine(), "0 added, 0 updated, 2 already imported.");
    // Two documents in all: old@x and same@x, which came from three sources.
    EXPECT_EQ(query("select count(*) from Document"), "2");
}

TEST_F(ImportMailCli, HtmlOnlyMailHasItsTextAndAMailWithoutIdentifierIsNotImported)
{
    const QString dir = m_home.file("files");
    // An HTML-only body has to yield plain text. Head, style, script and comments are dropped,
    // entities are decoded, runs of spaces and line breaks inside a paragraph shrink to one space,
    // and paragraphs, divs, br and list items start new lines.
    write(dir + "/html.eml",
          "From: ann@x.com\r\nTo: office@firm.example\r\nSubject: Html\r\n"
          "Message-ID: <html@x>\r\nContent-Type: text/html; charset=utf-8\r\n\r\n"
          "<html><head><title>T</title><style>p {color: red}</style></head><body>"
          "<p>Gr&uuml;&szlig;e   aus\r\n<b>K&#246;ln</b></p><div>Preis: 5&nbsp;&euro; &amp; "
          "&lt;mehr&gt;</div>Zeile<br>zwei<!-- hidden --><script>alert(1)</script>"
          "<ul><li>eins</li><li>zwei</li></ul></body></html>\r\n");
    // No headers and so no Message-ID: this file cannot be identified.
    write(dir + "/noid.eml", "just some words without any header\r\n");
    // One file failed, so the exit code is non-zero even though the other file was added.
    EXPECT_NE(importMail({"--folder", dir}), 0);
    // Files that could not be imported get their own count, added only to this summary.
    EXPECT_EQ(firstLine(), "1 added, 0 updated, 0 already imported, 1 not imported.");
    EXPECT_TRUE(m_err.contains("noid.eml")) << m_err.toStdString();
    // For example, "Gr&uuml;&szlig;e   aus\r\n<b>K&#246;ln</b>" becomes "Grüße aus Köln", and
    // &nbsp; becomes an ordinary space in "5 €".
    EXPECT_EQ(query("select Notes from Document where MessageID='html@x'"),
              "Grüße aus Köln\nPreis: 5 € & <mehr>\nZeile\nzwei\neins\nzwei");
}

// Runs against a real POP3 server started for the test. A second run finds every message already
// imported. A failed login or a refused plain connection exits with 1 and writes nothing.
TEST_F(ImportMailCli, Pop3MailboxesAreImportedOnceAndRefusalsSayWhy)
{
    Dovecot server;
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    for (int n = 1; n <= 3; ++n)
        ASSERT_TRUE(server.deliver(
            mail("pop" + QByteArray::number(n) + "@x", "Mail " + QByteArray::number(n))));
    const QString host = "127.0.0.1:" + QString::number(server.pop3Port());
    // --plain allows the unencrypted connection this server needs. Without it the run fails, as
    // checked below.
    const QStringList args{"--pop3", host, "--pop3-user", "user", "--plain"};

    ASSERT_EQ(importMail(args, "secret"), 0) << m_err.toStdString();
    EXPECT_EQ(firstLine(), "3 added, 0 updated, 0 already imported.");
    ASSERT_EQ(importMail(args, "secret"), 0) << m_err.toStdString();
    EXPECT_EQ(firstLine(), "0 added, 0 updated, 3 already imported.");
    EXPECT_EQ(query("select count(*) from Document"), "3");
    // All three messages are still on the server, so importing does not delete them.
    EXPECT_EQ(server.messagesOnServer(), 3);

    // Exit code 1 means the run itself failed. Usage errors give 2, as in the last test.
    EXPECT_EQ(importMail(args, "wrong"), 1);
    EXPECT_TRUE(m_err.contains("Authentication failed")) << m_err.toStdString();
    // No summary is printed when the login fails.
    EXPECT_TRUE(m_out.isEmpty());
    // STARTTLS unless told otherwise: this server offers none, so nothing is sent in the clear.
    EXPECT_EQ(importMail({"--pop3", host, "--pop3-user", "user"}, "secret"), 1);
    EXPECT_FALSE(m_err.isEmpty());
    // Neither failed run added a document.
    EXPECT_EQ(query("select count(*) from Document"), "3");
}

TEST_F(ImportMailCli, StartTlsIsTheDefaultAndChecksTheCertificate)
{
    // This server offers STARTTLS and POP3S with a certificate the system does not trust. Only
    // --ca-file makes it acceptable.
    Dovecot server(Dovecot::Tls::Enabled);
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    ASSERT_TRUE(server.deliver(mail("tls@x")));
    const QStringList args{"--pop3", "127.0.0.1:" + QString::number(server.pop3Port()),
                           "--pop3-user", "user"};
    // The default STARTTLS refuses the unknown certificate, so the run stops before it logs in.
    EXPECT_EQ(importMail(args, "secret"), 1);
    EXPECT_TRUE(m_err.contains("secure connection")) << m_err.toStdString();
    ASSERT_EQ(importMail(args + QStringList{"--ca-file", server.certFile()}, "secret"), 0)
        << m_err.toStdString();
    // The one message delivered is now the only document.
    EXPECT_EQ(query("select MessageID from Document"), "tls@x");
    // POP3S on its own port.
    ASSERT_EQ(importMail({"--pop3", "127.0.0.1:" + QString::number(server.pop3sPort()),
                          "--pop3-user", "user", "--tls", "--ca-file", server.certFile()},
                         "secret"),
              0)
        << m_err.toStdString();
    // The same mailbox through the POP3S port finds the message already imported.
    EXPECT_EQ(firstLine(), "0 added, 0 updated, 1 already imported.");
}

// Uses an IMAP server with TLS. The default folder and a named folder are imported once each. An
// order in the named folder is handled as from any other source. --since filters by date, and
// messages are never marked read.
TEST_F(ImportMailCli, ImapFoldersAreImportedOnceWithOrdersAndLeftUnread)
{
    Dovecot server(Dovecot::Tls::Enabled);
    ASSERT_TRUE(server.started()) << server.error().toStdString();
    for (int n = 1; n <= 2; ++n)
        ASSERT_TRUE(server.deliver(
            mail("imap" + QByteArray::number(n) + "@x", "Mail " + QByteArray::number(n))));
    // A web-shop order in another folder works as from any other source.
    OrderOptions o;
    o.delimiter = ":";
    o.rows = {{"ID", orderDestinationCaption(23), 23}, {"Qty", orderDestinationCaption(20), 20}};
    ASSERT_TRUE(SaveOrderOptions(orderOptionsFile("shop@x.com"), o).ok());
    write(programFile("listemail.dat"), "shop@x.com\r\n");
    ASSERT_TRUE(server.deliverTo("Shop", "From: shop@x.com\r\nTo: me@firm\r\nSubject: Order 9\r\n"
                                         "Message-ID: <order9@x>\r\n\r\nID: 555\r\nQty: 2\r\n"));
    const QString host = "127.0.0.1:" + QString::number(server.imapPort());
    // No --tls here: STARTTLS is used on the plain IMAP port, with the test CA trusted.
    const QStringList args{"--imap", host, "--imap-user", "user", "--ca-file", server.certFile()};

    ASSERT_EQ(importMail(args, "secret"), 0) << m_err.toStdString();
    EXPECT_EQ(firstLine(), "2 added, 0 updated, 0 already imported.");
    ASSERT_EQ(importMail(args, "secret"), 0) << m_err.toStdString();
    EXPECT_EQ(firstLine(), "0 added, 0 updated, 2 already imported.");
    // With --imap, --folder names a folder on the server, not a local directory.
    ASSERT_EQ(importMail(args + QStringList{"--folder", "Shop"}, "secret"), 0)
        << m_err.toStdString();
    EXPECT_EQ(firstLine(), "1 added, 0 updated, 0 already imported.");
    EXPECT_TRUE(m_out.contains("Orders whose product needs a name:")) << m_out.toStdString();
    EXPECT_TRUE(m_out.contains("555")) << m_out.toStdString();
    EXPECT_EQ(query("select count(*) from Document"), "3");
    // The Attachments column records where the mail came from: protocol, host, user and folder.
    EXPECT_TRUE(query("select Attachments from Document where MessageID='order9@x'")
                    .contains("IMAP 127.0.0.1 user Shop"));
    // IMAPS on its own port; --since leaves out what came before.
    ASSERT_EQ(importMail({"--imap", "127.0.0.1:" + QString::number(server.imapsPort()),
                          "--imap-user", "user", "--tls", "--ca-file", server.certFile(), "--since",
                          QDate::currentDate().addDays(2).toString(Qt::ISODate)},
                         "secret"),
              0)
        << m_err.toStdString();
    // --since two days ahead matches nothing, and messages before that date are not even counted
    // as already imported.
    EXPECT_EQ(firstLine(), "0 added, 0 updated, 0 already imported.");
    // No run marked any message as read on the server.
    EXPECT_EQ(server.seenOnServer(), 0);
    // Still two messages, so no run removed any.
    EXPECT_EQ(server.messagesOnServer(), 2);

    // Without the CA file the certificate is refused; a wrong password says the server's words.
    EXPECT_EQ(importMail({"--imap", host, "--imap-user", "user"}, "secret"), 1);
    // Without --ca-file the certificate is refused, just as for POP3.
    EXPECT_TRUE(m_err.contains("secure connection")) << m_err.toStdString();
    EXPECT_EQ(importMail(args, "wrong"), 1);
    // The server's own words come through in the error output.
    EXPECT_TRUE(m_err.contains("Authentication failed")) << m_err.toStdString();
    // The failed runs added nothing to the three documents.
    EXPECT_EQ(query("select count(*) from Document"), "3");
}

// Every bad argument list is rejected with exit code 2 and a message prefixed with the tool name.
// A folder that does not exist is a run failure with code 1. None of these runs imports anything.
TEST_F(ImportMailCli, WrongCommandLinesChangeNothing)
{
    const QString dir = m_home.file("drop");
    write(dir + "/a.eml", mail("a@x"));
    // Cases include no source; two sources; a port that is not a number; a server without a user;
    // --tls with a folder, or together with --plain; a user for the other protocol; and --since
    // not in ISO form or used with a folder.
    const QList<QStringList> usage{
        {},
        {"--folder", dir, "--mbox", dir},
        {"--pop3", "host:port", "--pop3-user", "u"},
        {"--pop3", "host"},
        {"--folder", dir, "--tls"},
        {"--pop3", "host", "--pop3-user", "u", "--tls", "--plain"},
        {"--imap", "host"},
        {"--imap", "host", "--imap-user", "u", "--pop3", "host"},
        {"--imap", "host", "--imap-user", "u", "--since", "17.3.2009"},
        {"--pop3", "host", "--pop3-user", "u", "--imap-user", "u"},
        {"--folder", dir, "--since", "2009-03-17"},
    };
    for (const QStringList &args : usage) {
        SCOPED_TRACE(args.join(' ').toStdString());
        // Code 2 is kept for command lines that cannot run at all.
        EXPECT_EQ(importMail(args), 2);
        EXPECT_TRUE(m_err.startsWith("velmora-admin: ")) << m_err.toStdString();
    }
    // A folder that does not exist is a run failure (1), not a usage error, and the message names
    // the path.
    EXPECT_EQ(importMail({"--folder", m_home.file("nowhere")}), 1);
    EXPECT_TRUE(m_err.contains("nowhere")) << m_err.toStdString();
    // dir held a valid a.eml, yet no run added it.
    EXPECT_EQ(query("select count(*) from Document"), "0");
}

} // namespace
