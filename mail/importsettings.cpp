/*
 * Reads and writes the "ImportEmail" section of the settings file, and turns the list positions
 * stored there into database keys. The lists come from recordsets: classification tables are
 * sorted by name and passed through IndentHierarchy, while status and priority are read as the
 * query returns them. `load` reads every key with a default and deciphers the two passwords;
 * `save` writes every key in one call, enciphering passwords it can keep. `rulesFromSettings`
 * reads all lists afresh, so a position maps to whatever entry sits there now. The order sender
 * addresses live in a separate file in the program folder.
 */
#include "mail/importsettings.h"

#include "core/cipher.h"
#include "core/conversions.h"
#include "core/dataaccess.h"
#include "core/hierarchy.h"
#include "core/inifile.h"
#include "core/programfolder.h"
#include "core/recordset.h"
#include "core/safefile.h"

#include <QFile>

namespace velmora {

namespace {

// The one section name used by both load and save, so each reads the keys the other writes.
const QString kSection = QStringLiteral("ImportEmail");

using Choices = Result<QVector<ListChoice>>;

// Entries are kept in recordset order, each key from "pKey" and the text from the given field,
// with null read as empty; a failed open returns that open's error.
Choices plainChoices(const QString &sql, const QString &textField)
{
    Recordset rs;
    if (Status st = OpenRecordset(rs, sql); !st) return Choices::failure(st.error());
    QVector<ListChoice> out;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        out.append({ToLong(rs.value(QStringLiteral("pKey"))), NullToEmpty(rs.value(textField))});
    return out;
}

// Turns a stored position into the key at that place in the current list; -1 (none) or a position
// past the end gives 0, e.g. position 5 in a three-entry list gives 0.
long keyAt(const QVector<ListChoice> &list, int position)
{
    return position >= 0 && position < list.size() ? list[position].key : 0;
}

} // namespace

// Keys come from GroupID and texts from GroupName, read only after the sort and IndentHierarchy
// have run, so the order and names are the ones they leave in the recordset.
Result<QVector<ListChoice>> classChoices(const QString &table)
{
    Recordset rs;
    if (Status st = OpenRecordset(rs, QStringLiteral("select * from ") + table); !st)
        return Choices::failure(st.error());
    // A failed sort returns the error instead of a list in some other order, since a stored
    // position must mean the same entry each time.
    if (Status st = rs.setSort(QStringLiteral("GroupName asc")); !st)
        return Choices::failure(st.error());
    IndentHierarchy(rs, QStringLiteral("GroupID"), QStringLiteral("GroupName"),
                    QStringLiteral("Parent"), QStringLiteral("Ierarch"));
    QVector<ListChoice> out;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        out.append({ToLong(rs.value(QStringLiteral("GroupID"))),
                    NullToEmpty(rs.value(QStringLiteral("GroupName")))});
    return out;
}

// Status and priority are left unsorted, in the order the table query gives them.
Result<QVector<ListChoice>> statusChoices()
{
    return plainChoices(QStringLiteral("select * from Statusn"), QStringLiteral("StatusDesc"));
}

Result<QVector<ListChoice>> priorityChoices()
{
    return plainChoices(QStringLiteral("select * from Priority"), QStringLiteral("PriorityDesc"));
}

// Every missing key reads as its default: empty texts except IMAPFolder ("INBOX"), Regim 1, list
// positions -1, and the other numbers 0; a flag is true only when the stored number is exactly 1.
ImportSettings ImportSettings::load(const QString &file)
{
    ImportSettings s;
    auto text = [&](const char *key, const QString &def = QString()) {
        return ReadIni(file, kSection, QString::fromLatin1(key), def);
    };
    auto number = [&](const char *key, int def) {
        return ReadIniInt(file, kSection, QString::fromLatin1(key), def);
    };
    s.emailDir = text("EmailDir");
    s.txtName = text("txtName");
    s.txtSubject = text("txtSubject");
    s.txtNotes = text("txtNotes");
    s.name = number("Name", 0);
    s.subject = number("Subject", 0);
    s.notes = number("Notes", 0);
    s.update = number("Update", 0) == 1;
    s.project = number("Project", 0);
    s.task = number("Task", 0);
    s.regim = number("Regim", 1);
    s.saveAttachment = number("SaveAttachment", 0) == 1;
    s.attachmentFolder = text("AttachmentFolder");
    s.parseFrom = number("ParseFrom", 0) == 1;
    s.addCompany = number("AddCompany", 0) == 1;
    s.pop3 = text("POP3");
    s.userName = text("UserName");
    // Both passwords are deciphered with the same login key, so the struct holds them as typed.
    s.password = DecryptText(text("Password"), kLoginCipherKey);
    s.port = number("Port", 0);
    s.security = mailSecurityFromKey(text("Security"));
    s.caFile = text("CAFile");
    s.imap = text("IMAP");
    s.imapUserName = text("IMAPUserName");
    s.imapPassword = DecryptText(text("IMAPPassword"), kLoginCipherKey);
    s.imapPort = number("IMAPPort", 0);
    s.imapSecurity = mailSecurityFromKey(text("IMAPSecurity"));
    s.imapCaFile = text("IMAPCAFile");
    s.imapFolder = text("IMAPFolder", QStringLiteral("INBOX"));
    s.category = number("Category", -1);
    s.type = number("Type", -1);
    s.status = number("Status", -1);
    s.priority = number("Priority", -1);
    s.categoryP = number("CategoryP", -1);
    s.categoryP2 = number("CategoryP2", -1);
    s.categoryC = number("CategoryC", -1);
    s.categoryC2 = number("CategoryC2", -1);
    s.categoryM = number("CategoryM", -1);
    s.olFolder = number("OLFolder", -1);
    return s;
}

Status ImportSettings::save(const QString &file) const
{
    // An empty password always counts as keepable; any other password passes only if
    // CanRememberPassword accepts it with the login key.
    auto canKeep = [](const QString &p) {
        return p.isEmpty() || CanRememberPassword(p, kLoginCipherKey);
    };
    // A password that is empty or cannot be kept is written as an empty value, so any older stored
    // password under that key is overwritten, not left behind.
    auto enciphered = [&](const QString &p) {
        return canKeep(p) && !p.isEmpty() ? EncryptText(p, kLoginCipherKey) : QString();
    };
    // This is false if either password cannot be kept, and it is used only after the write.
    const bool remember = canKeep(password) && canKeep(imapPassword);
    auto n = [](long v) { return QString::number(v); };
    const QVector<IniKey> keys{
        {QStringLiteral("EmailDir"), emailDir},
        {QStringLiteral("txtName"), txtName},
        {QStringLiteral("txtSubject"), txtSubject},
        {QStringLiteral("txtNotes"), txtNotes},
        {QStringLiteral("Name"), n(name)},
        {QStringLiteral("Subject"), n(subject)},
        {QStringLiteral("Notes"), n(notes)},
        {QStringLiteral("Update"), n(update ? 1 : 0)},
        {QStringLiteral("Project"), n(project)},
        {QStringLiteral("Task"), n(task)},
        {QStringLiteral("Regim"), n(regim)},
        {QStringLiteral("SaveAttachment"), n(saveAttachment ? 1 : 0)},
        {QStringLiteral("AttachmentFolder"), attachmentFolder},
        {QStringLiteral("ParseFrom"), n(parseFrom ? 1 : 0)},
        {QStringLiteral("AddCompany"), n(addCompany ? 1 : 0)},
        {QStringLiteral("POP3"), pop3},
        {QStringLiteral("UserName"), userName},
        // Remembered enciphered, as every remembered password is; never as typed.
        {QStringLiteral("Password"), enciphered(password)},
        {QStringLiteral("Port"), n(port)},
        {QStringLiteral("Security"), mailSecurityKey(security)},
        {QStringLiteral("CAFile"), caFile},
        {QStringLiteral("IMAP"), imap},
        {QStringLiteral("IMAPUserName"), imapUserName},
        {QStringLiteral("IMAPPassword"), enciphered(imapPassword)},
        {QStringLiteral("IMAPPort"), n(imapPort)},
        {QStringLiteral("IMAPSecurity"), mailSecurityKey(imapSecurity)},
        {QStringLiteral("IMAPCAFile"), imapCaFile},
        {QStringLiteral("IMAPFolder"), imapFolder},
        {QStringLiteral("Category"), n(category)},
        {QStringLiteral("Type"), n(type)},
        {QStringLiteral("Status"), n(status)},
        {QStringLiteral("Priority"), n(priority)},
        {QStringLiteral("CategoryP"), n(categoryP)},
        {QStringLiteral("CategoryP2"), n(categoryP2)},
        {QStringLiteral("CategoryC"), n(categoryC)},
        {QStringLiteral("CategoryC2"), n(categoryC2)},
        {QStringLiteral("CategoryM"), n(categoryM)},
        {QStringLiteral("OLFolder"), n(olFolder)},
    };
    // A write error is returned at once, so it takes precedence over the password message.
    if (Status st = writeIniKeys(file, kSection, keys); !st) return st;
    // By this point the other keys have been written, so the rest of the settings is saved even
    // when a password is dropped.
    if (!remember)
        return Status::failure(QStringLiteral("The password holds characters the settings file "
                                              "cannot keep, so it was not remembered."));
    return Status();
}

// All seven lists are read before any is checked; the first failure, in the order listed, gives
// the error.
Result<ImportRules> rulesFromSettings(const ImportSettings &s)
{
    using R = Result<ImportRules>;
    auto documents = classChoices(QStringLiteral("DocumentGroup"));
    auto types = classChoices(QStringLiteral("DocumentType"));
    auto persons = classChoices(QStringLiteral("PersonGroup"));
    auto companies = classChoices(QStringLiteral("CompanyGroup"));
    auto materials = classChoices(QStringLiteral("MaterialGroup"));
    auto statuses = statusChoices();
    auto priorities = priorityChoices();
    for (const auto *r :
         {&documents, &types, &persons, &companies, &materials, &statuses, &priorities}) {
        if (!r->ok()) return R::failure(r->error());
    }
    ImportRules r;
    r.update = s.update;
    r.projectKey = s.project;
    r.taskKey = s.task;
    r.category = keyAt(*documents, s.category);
    r.type = keyAt(*types, s.type);
    r.status = keyAt(*statuses, s.status);
    r.priority = keyAt(*priorities, s.priority);
    r.txtName = s.txtName;
    r.txtSubject = s.txtSubject;
    r.txtNotes = s.txtNotes;
    // A list without a selection counts as its first choice.
    r.nameChoice = qBound(0, s.name, 2) + 1;
    // Each choice is the position clamped to 0..2 plus one: -1 gives 1, 1 gives 2, and 7 gives 3.
    r.subjectChoice = qBound(0, s.subject, 2) + 1;
    r.notesChoice = qBound(0, s.notes, 2) + 1;
    r.parseFrom = s.parseFrom;
    // Persons and companies added from a message use CategoryP2 and CategoryC2, while the order
    // rules below use CategoryP and CategoryC against the same two lists.
    r.personCategory = keyAt(*persons, s.categoryP2);
    r.addCompany = s.addCompany;
    r.companyCategory = keyAt(*companies, s.categoryC2);
    r.saveAttachments = s.saveAttachment;
    r.attachFolder = s.attachmentFolder;
    // The addresses are read from the file each time rules are built, so edits to it apply to the
    // next import.
    r.orderAddresses = LoadOrderAddresses();
    r.orderCompanyCategory = keyAt(*companies, s.categoryC);
    r.orderPersonCategory = keyAt(*persons, s.categoryP);
    r.materialCategory = keyAt(*materials, s.categoryM);
    return r;
}

// A file that is missing or cannot be opened gives an empty list.
QStringList LoadOrderAddresses()
{
    QFile f(programFile(QStringLiteral("listemail.dat")));
    if (!f.open(QIODevice::ReadOnly)) return {};
    QStringList out;
    for (QString line : decodeProgramText(f.readAll()).split(u'\n')) {
        // Lines may end in CRLF or LF; each is trimmed and blank lines are dropped.
        if (line.endsWith(u'\r')) line.chop(1);
        if (!line.trimmed().isEmpty()) out.append(line.trimmed());
    }
    return out;
}

Status WriteOrderAddresses(const QStringList &addresses)
{
    QByteArray text;
    for (const QString &a : addresses) {
        // Each kept address is trimmed, written as UTF-8 and ended with CRLF.
        if (!a.trimmed().isEmpty()) text += a.trimmed().toUtf8() + "\r\n";
    }
    // When no address is left, nothing is written: any existing file stays as it was, and success
    // is returned.
    if (text.isEmpty()) return Status();
    return replaceFile(programFile(QStringLiteral("listemail.dat")), text);
}

} // namespace velmora
