/*
 * Drives EmailImporter against the test database. Messages are written as .eml or Outlook .msg
 * files or passed as bytes, and each test then reads the Document, Person, Company and
 * DocumentFiles rows and the attachment folder. The tests cover the naming rules for document
 * fields, making persons and companies from senders, skipping or updating a message already
 * imported with the same Message-ID, and that a failed insert or update leaves no new rows and
 * keeps the files on disk. The rules from rules() save attachments under attach in the test home,
 * with one DocumentN folder per document.
 */
#include "mail/mailimport.h"

#include "core/conversions.h"
#include "mailfixture.h"
#include "msgwriter.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace velmora;

namespace {

// The message has a text and an HTML alternative and two attachments. The second attachment is
// named with parent-directory steps, so its saved file shows whether names are kept inside the
// document's folder. Three files are expected: the HTML part plus the two attachments.
const QByteArray kHtmlTwoAttachments =
    "From: \"Ann Lee\" <ann@x.com>\r\n"
    "To: office@firm.example\r\n"
    "Subject: Offer\r\n"
    "Date: Tue, 17 Mar 2009 10:00:00 +0000\r\n"
    "Message-ID: <offer-1@x.com>\r\n"
    "Content-Type: multipart/mixed; boundary=\"b1\"\r\n"
    "\r\n"
    "--b1\r\n"
    "Content-Type: multipart/alternative; boundary=\"b2\"\r\n"
    "\r\n"
    "--b2\r\n"
    "Content-Type: text/plain\r\n"
    "\r\n"
    "Please see the offer.\r\n"
    "--b2\r\n"
    "Content-Type: text/html\r\n"
    "\r\n"
    "<p>Please see the offer.</p>\r\n"
    "--b2--\r\n"
    "--b1\r\n"
    "Content-Type: application/octet-stream\r\n"
    "Content-Disposition: attachment; filename=\"offer.pdf\"\r\n"
    "\r\n"
    "PDFDATA\r\n"
    "--b1\r\n"
    "Content-Type: application/x-sh\r\n"
    "Content-Disposition: attachment; filename=\"../../evil\"\r\n"
    "\r\n"
    "#!/bin/sh\r\n"
    "--b1--\r\n";

class MailImport : public test::MailDatabase
{
protected:
    // Category 0 and saved attachments, which go under the test home's attach folder.
    ImportRules rules()
    {
        ImportRules r;
        r.category = 0;
        r.saveAttachments = true;
        r.attachFolder = m_home.file("attach");
        return r;
    }
    // The rows are ordered by PKey, so comparing lists also checks the order in which the files
    // were recorded.
    QStringList fileRows(long key)
    {
        QStringList out;
        for (const QVariantList &row :
             rows(QString(
                      "select FileLocation from DocumentFiles where DocumentKey=%1 order by PKey")
                      .arg(key)))
            out << row.value(0).toString();
        return out;
    }
};

TEST_F(MailImport, HtmlAndTwoAttachmentsGiveThreeFilesInsideTheFolderAndStayThreeOnUpdate)
{
    const QString path = writeMessage("offer.eml", kHtmlTwoAttachments);
    EmailImporter importer(rules());
    auto first = importer.importFile(path);
    ASSERT_TRUE(first.ok()) << first.error().toStdString();
    EXPECT_EQ(first->kind, MessageOutcome::Added);
    const long key = first->documentKey;
    // Each document's files are expected in attach/Document followed by its key.
    const QString folder = m_home.file(QString("attach/Document%1").arg(key));
    const QStringList files = fileRows(key);
    // The HTML body is saved first as HTMLPart.htm, then the attachments in message order. The
    // second attachment loses its directory steps and is saved as evil inside the folder.
    EXPECT_EQ(files,
              (QStringList{folder + "/HTMLPart.htm", folder + "/offer.pdf", folder + "/evil"}));
    for (const QString &f : files) {
        SCOPED_TRACE(f.toStdString());
        const QFileInfo info(f);
        EXPECT_TRUE(info.exists());
        EXPECT_EQ(info.absolutePath(), folder);
        // No saved file may carry an execute permission, not even the shell script part.
        EXPECT_FALSE(info.permissions() & (QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther));
    }
    // Nothing may land in the test home itself through the directory steps in the name.
    EXPECT_FALSE(QFileInfo::exists(m_home.file("evil")));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 3); // no temporary files left

    // Again without update: the document is left alone.
    run("update Document set subject='kept' where PKey=" + QString::number(key));
    // The subject was changed just before, so a second import without update must leave that
    // change alone.
    auto again = importer.importFile(path);
    ASSERT_TRUE(again.ok());
    // The same Message-ID without update is reported as Skipped, and there is still only one
    // document.
    EXPECT_EQ(again->kind, MessageOutcome::Skipped);
    EXPECT_EQ(count("select count(*) from Document"), 1);
    EXPECT_EQ(value("select subject from Document").toString(), "kept");

    // With update: the same record, the same three files and rows.
    ImportRules r = rules();
    // With update on, the same key is reused, and the same three file rows and files are
    // rewritten, not added a second time. The subject is taken from the message again.
    r.update = true;
    EmailImporter updating(r);
    auto updated = updating.importFile(path);
    ASSERT_TRUE(updated.ok()) << updated.error().toStdString();
    EXPECT_EQ(updated->kind, MessageOutcome::Updated);
    EXPECT_EQ(updated->documentKey, key);
    EXPECT_EQ(fileRows(key), files);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 3);
    EXPECT_EQ(value("select subject from Document").toString(), "Offer");
    EXPECT_EQ(value("select MessageID from Document").toString(), "offer-1@x.com");
    // The Attachments field records the file the message was imported from.
    EXPECT_EQ(value("select Attachments from Document").toString(), "import from " + path);
}

TEST_F(MailImport, FieldsFollowTheNamingRules)
{
    // nameChoice 2 gives the fixed text, a blank and the From header. subjectChoice 3 gives the
    // first body line, trimmed. notesChoice 3 gives From, Subject and the body, joined by CRLF.
    // The rows checked below show each layout.
    ImportRules r;
    r.txtName = "Mail:";
    r.nameChoice = 2;
    r.txtSubject = "";
    r.subjectChoice = 3;
    r.notesChoice = 3;
    r.projectKey = 5;
    r.status = 2;
    EmailImporter importer(r);
    const QByteArray raw = message("\"Ann Lee\" <Ann@X.com>", "Bob <bob@y.com>", "Hello",
                                   "  First row\r\nsecond row", "id-7@x");
    ASSERT_TRUE(importBytes(importer, raw, "POP3 mail.example.com").ok());
    const auto row = rows("select DocumentName, subject, Notes, EmailFrom, EmailTo, ProjectKey, "
                          "Status, DateCreate, UserRecord from Document")
                         .value(0);
    EXPECT_EQ(row[0].toString(), "Mail: \"Ann Lee\" <Ann@X.com>");
    EXPECT_EQ(row[1].toString(), "First row"); // no leading blank from an empty fixed text
    EXPECT_EQ(row[2].toString(), "\"Ann Lee\" <Ann@X.com>\r\nHello\r\n  First row\r\nsecond row");
    // Addresses are taken from inside the angle brackets, and their case is kept.
    EXPECT_EQ(row[3].toString(), "Ann@X.com");
    EXPECT_EQ(row[4].toString(), "bob@y.com");
    EXPECT_EQ(ToLong(row[5]), 5);
    EXPECT_EQ(ToLong(row[6]), 2);
    // DateCreate comes from the Date header, and UserRecord is the session's user 1.
    EXPECT_EQ(row[7].toDateTime().toUTC(), QDateTime(QDate(2009, 3, 17), QTime(10, 0), Qt::UTC));
    EXPECT_EQ(ToLong(row[8]), 1);
}

TEST_F(MailImport, SendersBecomePersonsOnlyFromQuotedNamesAndMatchWholeAddresses)
{
    // Both stored addresses would match the test recipients only as a substring, or with '_' taken
    // as a LIKE wildcard.
    run("insert into Person (LastName, EmailAddress) values ('Jo', 'joann@x'), ('Wild', 'a_n@x')");
    const long persons = count("select count(*) from Person");
    ImportRules r;
    r.parseFrom = true;
    r.personCategory = 3;
    EmailImporter importer(r);

    // Only the first sender has a quoted display name, so only that sender becomes a person. The
    // name is split into first, middle and last name, and the person gets category 3.
    ASSERT_TRUE(
        importBytes(importer, message("\"John Q Public\" <j@x>", "ann@x", "1", "b", "1@x")).ok());
    ASSERT_TRUE(
        importBytes(importer, message("John Public <j2@x>", "aXn@x", "2", "b", "2@x")).ok());

    // Exactly one person is added across both messages.
    EXPECT_EQ(count("select count(*) from Person"), persons + 1);
    const auto p =
        rows("select FirstName, MiddleName, LastName, Fullname, EmailAddress, Categories "
             "from Person where EmailAddress='j@x'")
            .value(0);
    EXPECT_EQ(p, (QVariantList{"John", "Q", "Public", "John Q Public", "j@x", qlonglong(3)}));
    // Here count reads the single PKey value, not a count of rows.
    const long john = count("select PKey from Person where EmailAddress='j@x'");
    // ann@x is not joann@x, and "_" in a stored address is no wildcard for aXn@x.
    EXPECT_EQ(count("select PersonFrom from Document where MessageID='1@x'"), john);
    EXPECT_EQ(count("select PersonTo from Document where MessageID='1@x'"), 0);
    EXPECT_EQ(count("select PersonTo from Document where MessageID='2@x'"), 0);
    EXPECT_EQ(count("select PersonFrom from Document where MessageID='2@x'"), 0);

    // A later message from the same address finds the person by it, whatever the name says.
    ASSERT_TRUE(importBytes(importer, message("J@X", "b@y", "3", "b", "3@x")).ok());
    // The sender address was given in upper case and still finds the same person, so the address
    // lookup ignores case.
    EXPECT_EQ(count("select PersonFrom from Document where MessageID='3@x'"), john);
}

TEST_F(MailImport, CompaniesFromSenderNamesAreAddedOnceInTheirCategory)
{
    // addCompany makes a Company from the sender's quoted name, in category 4.
    ImportRules r;
    r.addCompany = true;
    r.companyCategory = 4;
    EmailImporter importer(r);
    // There are two messages with different Message-IDs from one sender. Both become documents
    // that point at the single company row.
    for (const char *id : {"a@1", "a@2"}) {
        auto done = importBytes(
            importer, message("\"Acme Inc.\" <sales@acme.com>", "me@x", "Order", "b", id));
        ASSERT_TRUE(done.ok()) << done.error().toStdString();
    }
    EXPECT_EQ(count("select count(*) from Company"), 1);
    EXPECT_EQ(value("select CompanyName from Company").toString(), "Acme Inc.");
    EXPECT_EQ(count("select Categories from Company"), 4);
    EXPECT_EQ(count("select count(*) from Document where CompanyFrom = (select PKey from Company)"),
              2);
}

TEST_F(MailImport, AMsgFileBecomesADocumentWithItsFiles)
{
    // MsgFixture and writeMsgFile build an Outlook .msg file on disk from the given fields.
    test::MsgFixture f;
    f.subject = "From Outlook";
    f.senderName = "Ann Lee";
    f.senderAddress = "ann@x.com";
    f.body = "Body";
    f.html = "<p>Body</p>";
    // Both attachments have the same name. The second is saved as 'a (2).txt', and its content B
    // shows it is the second one.
    f.attachments = {{"a.txt", "A"}, {"a.txt", "B"}};
    const QString path = m_home.file("saved.msg");
    ASSERT_TRUE(test::writeMsgFile(path, f));
    EmailImporter importer(rules());
    auto done = importer.importFile(path);
    ASSERT_TRUE(done.ok()) << done.error().toStdString();
    const QString folder = m_home.file(QString("attach/Document%1").arg(done->documentKey));
    EXPECT_EQ(fileRows(done->documentKey),
              (QStringList{folder + "/HTMLPart.htm", folder + "/a.txt", folder + "/a (2).txt"}));
    QFile second(folder + "/a (2).txt");
    ASSERT_TRUE(second.open(QIODevice::ReadOnly));
    EXPECT_EQ(second.readAll(), "B");
    // Without a Message-ID the id is built from the sender (no date in this file).
    EXPECT_EQ(value("select MessageID from Document").toString(), "ann@x.com");
    EXPECT_EQ(value("select subject from Document").toString(), "From Outlook");
}

TEST_F(MailImport, AFailedMessageLeavesNoDocumentAndNoFiles)
{
    // The trigger aborts every insert into DocumentFiles with a disk-full message, so the import
    // fails after it has begun saving attachments.
    run("create trigger refuse before insert on DocumentFiles begin "
        "select raise(abort, 'database or disk is full'); end");
    const QString path = writeMessage("offer.eml", kHtmlTwoAttachments);
    EmailImporter importer(rules());
    auto done = importer.importFile(path);
    ASSERT_FALSE(done.ok());
    EXPECT_TRUE(done.error().contains("full")) << done.error().toStdString();
    // No Document row may remain, and no file, hidden ones included, may be left in any folder
    // under attach.
    EXPECT_EQ(count("select count(*) from Document"), 0);
    QStringList left;
    QDir attach(m_home.file("attach"));
    for (const QString &sub : attach.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        left += QDir(attach.filePath(sub)).entryList(QDir::Files | QDir::Hidden);
    EXPECT_TRUE(left.isEmpty()) << left.join(", ").toStdString();
}

TEST_F(MailImport, AnUpdateThatFailsKeepsTheFilesItWouldReplace)
{
    const QString path = writeMessage("offer.eml", kHtmlTwoAttachments);
    EmailImporter importer(rules());
    auto first = importer.importFile(path);
    ASSERT_TRUE(first.ok());
    const QString pdf = m_home.file(QString("attach/Document%1/offer.pdf").arg(first->documentKey));
    {
        QFile f(pdf);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("edited by the user");
    }
    // The stored rows differ from what the update writes, so the update reaches them and fails.
    run("update DocumentFiles set FileLocation='moved' where FileLocation like '%evil'");
    // The trigger aborts every update on DocumentFiles, so rewriting the changed row fails part
    // way through the update.
    run("create trigger refuse before update on DocumentFiles begin "
        "select raise(abort, 'database or disk is full'); end");
    ImportRules r = rules();
    r.update = true;
    EmailImporter updating(r);
    ASSERT_FALSE(updating.importFile(path).ok());
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "edited by the user");
    // The folder still holds exactly the three files, with no extra files left by the failed
    // rewrite.
    EXPECT_EQ(QDir(QFileInfo(pdf).path()).entryList(QDir::Files | QDir::Hidden).size(), 3);
}

} // namespace
