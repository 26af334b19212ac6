/*
 * Imports mail messages as Document records. EmailImporter builds one MessageImport per message;
 * its run reads the message, derives an identifier and, inside a transaction, finds or creates the
 * document by that identifier. It then resolves sender and recipient to companies and persons and
 * fills fields from the ImportRules. For senders listed as order addresses it parses the body as
 * an order, which may add companies, persons, a material and a stock movement. FileBatch stages
 * the attachment files, places them after all database writes and keeps them once the commit
 * succeeds; any earlier return undoes them.
 */
#include "mail/mailimport.h"

#include "core/conversions.h"
#include "core/dataaccess.h"
#include "core/programfolder.h"
#include "core/recordset.h"
#include "core/session.h"
#include "mail/htmltext.h"
#include "mail/mailrecords.h"
#include "mail/mailtext.h"
#include "mail/weborder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>

#include <cstdio>

namespace velmora {

namespace {

using Outcome = Result<MessageOutcome>;

// The name under which a message's HTML body is saved among its attachment files.
const QString kHtmlPart = QStringLiteral("HTMLPart.htm");

// The files one message brings. They are written beside their places first and put in place just
// before the transaction commits; when anything fails, every file is as it was before.
class FileBatch
{
public:
    // Any file still tracked when the batch is destroyed is rolled back, so an early return from
    // run leaves the disk as it was. keep() empties the list first, which makes this a no-op after
    // success.
    ~FileBatch() { undo(); }

    Status stage(const QString &finalPath, const QByteArray &bytes)
    {
        // A random hex suffix with NewOnly means the temp file never overwrites an existing file;
        // if the name is taken, open fails and so does the message.
        const QString temp = finalPath + QStringLiteral(".part-") +
                             QString::number(QRandomGenerator::global()->generate(), 16);
        QFile f(temp);
        if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return Status::failure(QStringLiteral("The file %1 cannot be written: %2")
                                       .arg(finalPath, f.errorString()));
        // Recorded before writing, so undo also removes a temp file that was only partly written.
        m_files.append({finalPath, temp, QString()});
        // Saved mail is data: never executable, whatever the message claimed.
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                         QFile::ReadOther);
        if (f.write(bytes) != bytes.size() || !f.flush()) {
            const QString why = f.errorString();
            return Status::failure(
                QStringLiteral("The file %1 cannot be written: %2").arg(finalPath, why));
        }
        f.close();
        return Status();
    }

    // Puts every staged file in its place; a file it replaces is kept aside until keep().
    Status place()
    {
        for (Staged &s : m_files) {
            // An existing file is renamed to the temp name plus ".old" instead of being deleted,
            // so undo can bring it back.
            if (QFileInfo::exists(s.finalPath)) {
                s.backup = s.tempPath + QStringLiteral(".old");
                if (std::rename(QFile::encodeName(s.finalPath).constData(),
                                QFile::encodeName(s.backup).constData()) != 0) {
                    // Cleared so undo does not try to restore a backup that was never made.
                    s.backup.clear();
                    return Status::failure(
                        QStringLiteral("The file %1 cannot be replaced.").arg(s.finalPath));
                }
            }
            if (std::rename(QFile::encodeName(s.tempPath).constData(),
                            QFile::encodeName(s.finalPath).constData()) != 0)
                return Status::failure(
                    QStringLiteral("The file %1 cannot be written.").arg(s.finalPath));
            // From here on, undo must delete the final path rather than the temp file.
            s.placed = true;
        }
        return Status();
    }

    // Called after the commit: it removes the backups and forgets the files, so the destructor's
    // undo then does nothing.
    void keep()
    {
        for (const Staged &s : m_files) {
            if (!s.backup.isEmpty()) QFile::remove(s.backup);
        }
        m_files.clear();
    }

    // For each file, removes what was written (the placed file or the temp file) and then moves
    // any backup back to the final path. Files after one that failed in place() still have only
    // their temp file to remove.
    void undo()
    {
        for (const Staged &s : m_files) {
            if (s.placed)
                QFile::remove(s.finalPath);
            else
                QFile::remove(s.tempPath);
            if (!s.backup.isEmpty())
                std::rename(QFile::encodeName(s.backup).constData(),
                            QFile::encodeName(s.finalPath).constData());
        }
        m_files.clear();
    }

private:
    struct Staged
    {
        QString finalPath;
        QString tempPath;
        QString backup;
        bool placed = false;
    };
    QVector<Staged> m_files;
};

// Puts the rule's fixed text before the message part with one space. With empty fixed text only
// the trimmed part remains; e.g. "Order" and " 12 " give "Order 12".
QString joinFixed(const QString &fixed, const QString &part)
{
    const QString f = fixed.trimmed();
    return f.isEmpty() ? part.trimmed() : (f + u' ' + part).trimmed();
}

// The first line of the trimmed body, cut to 100 characters; the whole trimmed body when it has no
// newline.
QString firstRow(const QString &body)
{
    const QString t = body.trimmed();
    const int end = t.indexOf(u'\n');
    return (end < 0 ? t : t.left(end)).trimmed().left(100);
}

long longValue(const Recordset &rs, const char *field)
{
    return ToLong(rs.value(QString::fromLatin1(field)));
}

// The import note: where the document was imported from, each source once.
QString importNote(const QString &note, const QString &origin)
{
    // E.g. an empty note and origin "inbox.eml" give "import from inbox.eml"; a later import from
    // "pop3" appends " Import from pop3 <date time>; ".
    if (note.trimmed().isEmpty()) return QStringLiteral("import from ") + origin;
    if (note.contains(origin)) return note;
    return note + QStringLiteral(" Import from ") + origin + u' ' +
           QDateTime::currentDateTime().toString(QStringLiteral("dd MMM yyyy hh:mm")) +
           QStringLiteral("; ");
}

// Imports one message. importMessage makes a fresh instance for each message, so order values, the
// material key, staged files and the outcome never carry over; run drives the other members.
class MessageImport
{
public:
    MessageImport(const ImportRules &rules, const EmailImporter::ProductNamePrompt &prompt)
        : r(rules)
        , m_prompt(prompt)
    {}

    Outcome run(const IncomingMessage &in);

private:
    Status senderNameRule(const QString &text, const QString &address, bool fromSide, long &company,
                          long &person);
    Status orderStep(Recordset &doc, const QString &sender);
    Status orderProduct(const QString &documentName);
    Status movement(long documentKey, const Recordset &doc);
    Status attachments(long documentKey, const MailMessage &m);

    const ImportRules &r;
    const EmailImporter::ProductNamePrompt &m_prompt;
    FileBatch m_files;
    MessageOutcome m_out;
    // Set only while the message is being read as an order. It is reset when the subject or
    // delimiter test rejects it, and orderProduct dereferences it.
    std::optional<OrderOptions> m_order;
    OrderValues m_values;
    QString m_body;
    // Key of the material the order names; while it is 0, movement() writes nothing.
    long m_material = 0;
};

Status MessageImport::senderNameRule(const QString &text, const QString &address, bool fromSide,
                                     long &company, long &person)
{
    // A display name containing "Limited" or "Inc." is taken as a company. On the sender side this
    // happens only when no company was found by address; on the recipient side it happens whenever
    // addCompany is set. Such a name never creates a person.
    if (text.contains(QStringLiteral("Limited")) || text.contains(QStringLiteral("Inc."))) {
        if (r.addCompany && (!fromSide || company == 0)) {
            CompanyDetails c;
            c.name = DisplayNameOfAddress(text).name;
            c.email = address;
            c.category = r.companyCategory;
            auto key = FindOrAddCompany(c, true);
            if (!key) return Status::failure(key.error());
            // A key of 0 or less leaves the company found by address unchanged.
            if (*key > 0) company = *key;
        }
        return Status();
    }
    // Runs only when no person matched the address; a name whose split has no last name creates
    // nobody.
    if (person == 0 && r.parseFrom) {
        const PersonName n = SplitPersonName(text);
        if (!n.last.isEmpty()) {
            PersonDetails p;
            p.first = n.first;
            p.middle = n.middle;
            p.last = n.last;
            p.email = address;
            p.category = r.personCategory;
            auto key = FindOrAddPerson(p, true);
            if (!key) return Status::failure(key.error());
            person = *key;
        }
    }
    return Status();
}

Status MessageImport::orderStep(Recordset &doc, const QString &sender)
{
    // Only senders listed among the order addresses go on. For any other sender, m_order stays
    // empty and the message is plain mail.
    if (FindComboText(r.orderAddresses, sender) < 0) return Status();
    // An order read as plain mail would count as imported and never be read as an order again.
    auto options = orderOptionsOf(sender);
    if (!options) return Status::failure(options.error());
    m_order = std::move(options).value();
    const OrderOptions &o = *m_order;
    const QString subject = NullToEmpty(doc.value(QStringLiteral("subject")));
    // The subject must contain the options' include text (case-sensitive; an empty include text
    // matches any subject) and a delimiter must be set. Otherwise the message falls back to plain
    // mail.
    if (!subject.contains(o.include.trimmed(), Qt::CaseSensitive) ||
        o.delimiter.trimmed().isEmpty()) {
        m_order.reset();
        return Status();
    }
    const bool shopvane = sender.contains(QStringLiteral("shopvane"), Qt::CaseInsensitive);
    const QString body = m_body;
    // chooseOrderDelimiter picks between the main and the alternative delimiter for this body; the
    // options' rows then map the parsed fields.
    const QString d = chooseOrderDelimiter(body, o.delimiter, o.altDelimiter);
    m_values = applyOrderMapping(ParseOrderBody(body, d, shopvane), o.rows);
    const OrderValues &v = m_values;

    // Parsed values replace the ones set from the rule choices only when they are present.
    if (!v.documentName.isEmpty())
        doc.setValue(QStringLiteral("DocumentName"), v.documentName.trimmed());
    if (!v.subject.isEmpty()) doc.setValue(QStringLiteral("subject"), v.subject.trimmed());
    if (v.hasDate) doc.setValue(QStringLiteral("DateCreate"), v.date);

    // A category the options file leaves at 0 falls back to the import's own choice.
    const long companyCat = o.companyCategory > 0 ? o.companyCategory : r.orderCompanyCategory;
    const long personCat = o.personCategory > 0 ? o.personCategory : r.orderPersonCategory;
    // An empty name leaves the field as it was set by the address lookup. Otherwise the key of the
    // found or added company overwrites CompanyFrom or CompanyTo, with first and last name joined
    // by a space as the contact.
    auto company = [&](const QString &name, const QString &first, const QString &last,
                       const char *field) -> Status {
        if (name.trimmed().isEmpty()) return Status();
        CompanyDetails c{
            name,    v.email,   companyCat, v.address1, v.address2, v.address3,         v.city,
            v.state, v.country, v.zip,      v.phone1,   v.phone2,   first + u' ' + last};
        auto key = FindOrAddCompany(c, true);
        if (!key) return Status::failure(key.error());
        doc.setValue(QString::fromLatin1(field), qlonglong(*key));
        return Status();
    };
    // Needs a last name. The person is linked to the company key the document holds in
    // companyField, which is why both companies are resolved before any person.
    auto person = [&](const QString &first, const QString &middle, const QString &last,
                      const char *companyField, const char *field) -> Status {
        if (last.trimmed().isEmpty()) return Status();
        PersonDetails p{
            first,      middle,     last,       v.email, personCat, longValue(doc, companyField),
            v.address1, v.address2, v.address3, v.city,  v.state,   v.country,
            v.zip,      v.phone1,   v.phone2};
        auto key = FindOrAddPerson(p, true);
        if (!key) return Status::failure(key.error());
        doc.setValue(QString::fromLatin1(field), qlonglong(*key));
        return Status();
    };
    // The first failing step ends the message's import and skips the rest.
    if (Status s = company(v.fromCompany, v.fromFirst, v.fromLast, "CompanyFrom"); !s) return s;
    if (Status s = company(v.toCompany, v.toFirst, v.toLast, "CompanyTo"); !s) return s;
    if (Status s = person(v.toFirst, v.toMiddle, v.toLast, "CompanyTo", "PersonTo"); !s) return s;
    if (Status s = person(v.fromFirst, v.fromMiddle, v.fromLast, "CompanyFrom", "PersonFrom"); !s)
        return s;
    // Reads the name back from the record, so a document name the order supplied wins over the
    // rule's.
    return orderProduct(NullToEmpty(doc.value(QStringLiteral("DocumentName"))));
}

Status MessageImport::orderProduct(const QString &documentName)
{
    const OrderValues &v = m_values;
    const long materialCat =
        m_order->materialCategory > 0 ? m_order->materialCategory : r.materialCategory;
    auto byName = [&](const QString &name, Recordset &rs) {
        return OpenRecordset(rs, QStringLiteral("select * from Material where MaterialName='") +
                                     QuoteSql(name) + u'\'');
    };
    auto addMaterial = [&](Recordset &rs, const QString &name, const QString &id) -> Status {
        rs.addNew();
        rs.setValue(QStringLiteral("MaterialName"), name);
        if (!id.isEmpty()) rs.setValue(QStringLiteral("MaterialID"), id);
        rs.setValue(QStringLiteral("SalesPrice"), v.price);
        rs.setValue(QStringLiteral("Categories"), qlonglong(materialCat));
        auto key = SaveNewRecord(rs, QStringLiteral("Material"));
        if (!key) return Status::failure(key.error());
        m_material = *key;
        return Status();
    };
    auto stamp = [&](Recordset &rs) {
        rs.setValue(QStringLiteral("UserRecord"), qlonglong(Session::current().CurrentUserKey));
        rs.setValue(QStringLiteral("TimeRecord"), QDateTime::currentDateTime());
    };

    // With a product id, an existing material that lists the id wins. Failing that, the product
    // name, or a name from the prompt, finds or creates the material and adds the id to its list.
    if (!v.productId.isEmpty()) {
        // The id is one entry of a material's comma-separated list: "12" is not in "123".
        auto rows = findRows(QStringLiteral("select PKey, MaterialID from Material where "
                                            "instr(lower(MaterialID), lower(?)) > 0 order by PKey"),
                             {v.productId});
        if (!rows) return Status::failure(rows.error());
        for (const QVariantList &row : rows.value()) {
            if (materialIdListHas(row.value(1).toString(), v.productId)) {
                m_material = ToLong(row.value(0));
                return Status();
            }
        }
        QString name = v.productName.trimmed();
        if (name.isEmpty()) {
            std::optional<QString> answer;
            if (m_prompt) answer = m_prompt(documentName);
            // With no prompt, or a prompt that returns no answer, the order gets no material and a
            // pendingOrder note; the document is still imported.
            if (!answer) {
                m_out.pendingOrder =
                    QStringLiteral("%1: product %2 needs a name").arg(documentName, v.productId);
                return Status();
            }
            name = answer->trimmed();
            // An empty answer skips the product without any pending note.
            if (name.isEmpty()) return Status();
        }
        Recordset rs;
        if (Status s = byName(name, rs); !s) return s;
        if (rs.eof()) return addMaterial(rs, name, v.productId);
        m_material = longValue(rs, "PKey");
        const QString list = NullToEmpty(rs.value(QStringLiteral("MaterialID"))).trimmed();
        // The id is appended with a comma unless it is already listed; e.g. list "A1" and id "B2"
        // give "A1,B2".
        if (!materialIdListHas(list, v.productId))
            rs.setValue(QStringLiteral("MaterialID"),
                        list.isEmpty() ? v.productId : list + u',' + v.productId);
        rs.setValue(QStringLiteral("SalesPrice"), v.price);
        stamp(rs);
        return SaveRecordset(rs);
    }
    // Without an id the product name alone is used; an existing material is saved only when its
    // price differs.
    if (v.productName.trimmed().isEmpty()) return Status();
    Recordset rs;
    if (Status s = byName(v.productName.trimmed(), rs); !s) return s;
    if (rs.eof()) return addMaterial(rs, v.productName.trimmed(), QString());
    m_material = longValue(rs, "PKey");
    if (ToDouble(rs.value(QStringLiteral("SalesPrice"))) != v.price) {
        rs.setValue(QStringLiteral("SalesPrice"), v.price);
        stamp(rs);
        return SaveRecordset(rs);
    }
    return Status();
}

Status MessageImport::movement(long documentKey, const Recordset &doc)
{
    if (m_material <= 0 || documentKey <= 0) return Status();
    const OrderValues &v = m_values;
    Recordset rs;
    if (Status s = OpenRecordset(rs, QStringLiteral("select * from MaterialAction where "
                                                    "DocumentKey=%1 order by PKey")
                                         .arg(documentKey));
        !s)
        return s;
    // Keeps one MaterialAction row per document: on re-import the first row by PKey is updated,
    // and a new row is added only when none exists.
    if (rs.eof()) rs.addNew();
    rs.setValue(QStringLiteral("DocumentKey"), qlonglong(documentKey));
    rs.setValue(QStringLiteral("MaterialKey"), qlonglong(m_material));
    // Goods to a customer leave the stock, goods from a supplier come in.
    const long companyTo = longValue(doc, "CompanyTo");
    const long companyFrom = longValue(doc, "CompanyFrom");
    int sign = 0;
    long company = 0;
    // The recipient side is checked first, so a document with both sides counts as outgoing. With
    // neither side, sign stays 0, and Quantity, Company and EstQuantity keep their old values.
    if (companyTo > 0 || longValue(doc, "PersonTo") > 0) {
        sign = -1;
        company = companyTo;
    } else if (companyFrom > 0 || longValue(doc, "PersonFrom") > 0) {
        sign = 1;
        company = companyFrom;
    }
    if (sign != 0) {
        rs.setValue(QStringLiteral("Quantity"), sign * v.quantity);
        rs.setValue(QStringLiteral("Company"), qlonglong(company));
    }
    rs.setValue(QStringLiteral("Price"), v.price);
    // Estimates are written only for a non-zero estimated quantity; EstPrice then takes the actual
    // price.
    if (v.estQuantity != 0) {
        if (sign != 0) rs.setValue(QStringLiteral("EstQuantity"), sign * v.estQuantity);
        rs.setValue(QStringLiteral("EstPrice"), v.price);
    }
    rs.setValue(QStringLiteral("DateAct"), doc.value(QStringLiteral("DateCreate")));
    rs.setValue(QStringLiteral("TimeRecord"), QDateTime::currentDateTime());
    rs.setValue(QStringLiteral("UserRecord"), qlonglong(Session::current().CurrentUserKey));
    return SaveRecordset(rs);
}

Status MessageImport::attachments(long key, const MailMessage &m)
{
    // Nothing is saved without the option, a folder, or any HTML or attachment; in that case the
    // document's earlier file rows stay as they are.
    if (!r.saveAttachments || r.attachFolder.trimmed().isEmpty() ||
        (m.html.isEmpty() && m.attachments.isEmpty()))
        return Status();
    // Each document gets its own folder under the absolute attachment folder; e.g. key 42 under
    // /data/att gives /data/att/Document42.
    const QString folder = QDir::cleanPath(QFileInfo(r.attachFolder.trimmed()).absoluteFilePath() +
                                           QStringLiteral("/Document") + QString::number(key));
    if (!QDir().mkpath(folder))
        return Status::failure(QStringLiteral("The folder %1 cannot be made.").arg(folder));

    Recordset rows;
    if (Status s = OpenRecordset(rows, QStringLiteral("select * from DocumentFiles where "
                                                      "DocumentKey=%1 order by PKey")
                                           .arg(key));
        !s)
        return s;
    // Files this document already owns may be written over; any other file keeps its name.
    QSet<QString> owned;
    for (rows.moveFirst(); !rows.eof(); rows.moveNext())
        owned.insert(QDir::cleanPath(NullToEmpty(rows.value(QStringLiteral("FileLocation")))));
    QSet<QString> taken;
    // Finds a free name for one file: first the cleaned name, then "stem (2).ext", "stem (3).ext"
    // and so on, up to 9999 tries. For example, "report.pdf" becomes "report (2).pdf" when taken.
    auto place = [&](const QString &name) -> Result<QString> {
        const QString safe = safeBaseName(name, QStringLiteral("attachment"));
        const int dot = safe.lastIndexOf(u'.');
        const QString stem = dot > 0 ? safe.left(dot) : safe;
        const QString ext = dot > 0 ? safe.mid(dot) : QString();
        for (int n = 1; n < 10000; ++n) {
            const QString candidate =
                n == 1 ? safe : QStringLiteral("%1 (%2)%3").arg(stem).arg(n).arg(ext);
            const QString path = QDir::cleanPath(folder + u'/' + candidate);
            // Rejects any name that cleanPath resolves to a place outside the document's own
            // folder.
            if (QFileInfo(path).absolutePath() != folder)
                return Result<QString>::failure(
                    QStringLiteral("The attachment name \"%1\" leads outside %2.")
                        .arg(name, folder));
            // Names already chosen for this message are compared case-insensitively, so two
            // attachments that differ only in case get distinct files.
            const QString key = path.toLower();
            if (taken.contains(key)) continue;
            const QFileInfo info(path);
            // An existing path may be reused only when this document already owns it and it is not
            // a symbolic link. Any other existing file or link is skipped.
            if ((info.exists() || info.isSymLink()) && (!owned.contains(path) || info.isSymLink()))
                continue;
            taken.insert(key);
            return path;
        }
        return Result<QString>::failure(QStringLiteral("No free file name for %1.").arg(name));
    };

    QStringList locations;
    QVector<QPair<QString, QByteArray>> files;
    // The HTML part comes first, so it takes the name HTMLPart.htm before any attachment of that
    // name.
    if (!m.html.isEmpty()) files.append({kHtmlPart, m.html.toUtf8()});
    for (const MailAttachment &a : m.attachments)
        files.append({a.fileName, a.data});
    for (const auto &[name, bytes] : files) {
        auto path = place(name);
        if (!path) return Status::failure(path.error());
        // Files are only staged here; place() gives them their final names just before the commit.
        if (Status s = m_files.stage(*path, bytes); !s) return s;
        locations.append(*path);
    }
    // Rewrites the document's file rows in order: existing rows are reused, missing ones added,
    // and rows past the new count deleted. For example, 3 old rows and 2 files leave 2 rows.
    rows.moveFirst();
    for (const QString &location : locations) {
        if (rows.eof()) rows.addNew();
        rows.setValue(QStringLiteral("DocumentKey"), qlonglong(key));
        rows.setValue(QStringLiteral("FileLocation"), location);
        rows.moveNext();
    }
    while (!rows.eof()) {
        rows.deleteRecord();
        rows.moveNext();
    }
    return SaveRecordset(rows);
}

Outcome MessageImport::run(const IncomingMessage &in)
{
    MailMessage m;
    bool fromHeaders = false;
    // A message that is already parsed (from a .msg file) is used as is. Otherwise the MIME reader
    // runs; when it fails, only the header lines are read and the error is kept as a warning.
    if (in.parsed) {
        m = *in.parsed;
    } else if (auto read = readMimeMessage(in.raw); read) {
        m = std::move(read).value();
    } else {
        m_out.warning = read.error();
        m = readHeaderLines(in.raw);
        fromHeaders = true;
    }
    // A message is known by its Message-ID wherever it comes from, so that the same mail from a
    // folder, a mail store and POP3 is one document; a store message imported earlier under its
    // store name is still found by that name.
    QString id;
    QString earlierId;
    if (!m.messageId.isEmpty()) {
        id = m.messageId;
        earlierId = in.storeId;
    } else if (!in.storeId.isEmpty()) {
        id = in.storeId;
    } else if (fromHeaders) {
        // Without a Message-ID or store id, a message read from header lines is known by
        // KeepAbove45 of sender and date text; an empty result refuses the message.
        id = KeepAbove45(m.from + m.dateText);
        if (id.isEmpty())
            return Outcome::failure(
                QStringLiteral("The message has no identifier and was not imported."));
    } else {
        // A fully parsed message with neither id is known by its importId of the raw bytes.
        id = m.importId(in.raw);
    }
    // Mail written as HTML only still has its text in the notes.
    if (m.body.trimmed().isEmpty() && !m.html.trimmed().isEmpty()) m.body = htmlToText(m.html);
    m_body = m.body;

    // Everything from the lookup to the file placement runs inside this transaction; an early
    // return leaves it uncommitted, and the FileBatch undoes its files.
    Transaction tx = BeginTransaction();
    if (!tx.ok()) return Outcome::failure(tx.error());
    auto existing = findDocumentByMessageId(id);
    if (existing && *existing == 0 && !earlierId.isEmpty() && earlierId != id)
        existing = findDocumentByMessageId(earlierId);
    if (!existing) return Outcome::failure(existing.error());
    // A known message without the update rule is answered with its document key only; nothing is
    // written.
    if (*existing > 0 && !r.update) {
        m_out.documentKey = *existing;
        return m_out;
    }
    Recordset doc;
    // For an unknown message the key is 0; the document counts as new exactly when this select
    // returns no row.
    if (Status s = OpenRecordset(
            doc, QStringLiteral("select * from Document where PKey=%1").arg(*existing));
        !s)
        return Outcome::failure(s.error());
    const bool isNew = doc.eof();
    if (isNew) {
        doc.addNew();
        // The id is set only on new documents; an updated document keeps the MessageID it was
        // found by, even an earlier store id.
        doc.setValue(QStringLiteral("MessageID"), id);
    }

    const QString sender = m.senderAddress();
    long companyFrom = 0, personFrom = 0, companyTo = 0, personTo = 0;
    // The address lookups need an @ after the first character. Otherwise both keys start at 0, and
    // only the name rule can fill them.
    if (sender.indexOf(u'@') > 0) {
        auto c = FindCompanyByEmail(sender);
        auto p = FindPersonByEmail(sender);
        // A failed lookup of either kind fails the message; when both fail, the company error is
        // reported.
        if (!c || !p) return Outcome::failure(!c ? c.error() : p.error());
        companyFrom = *c;
        personFrom = *p;
    }
    if (Status s = senderNameRule(m.from, sender, true, companyFrom, personFrom); !s)
        return Outcome::failure(s.error());
    const QString recipient = m.recipientAddress();
    if (recipient.indexOf(u'@') > 0) {
        auto c = FindCompanyByEmail(recipient);
        auto p = FindPersonByEmail(recipient);
        if (!c || !p) return Outcome::failure(!c ? c.error() : p.error());
        companyTo = *c;
        personTo = *p;
    }
    if (Status s = senderNameRule(m.to, recipient, false, companyTo, personTo); !s)
        return Outcome::failure(s.error());

    doc.setValue(QStringLiteral("EmailFrom"), sender);
    doc.setValue(QStringLiteral("EmailTo"), recipient);
    doc.setValue(QStringLiteral("EmailReplyTo"), m.replyTo);
    doc.setValue(QStringLiteral("CompanyFrom"), qlonglong(companyFrom));
    doc.setValue(QStringLiteral("PersonFrom"), qlonglong(personFrom));
    doc.setValue(QStringLiteral("CompanyTo"), qlonglong(companyTo));
    doc.setValue(QStringLiteral("PersonTo"), qlonglong(personTo));
    doc.setValue(QStringLiteral("Attachments"),
                 importNote(NullToEmpty(doc.value(QStringLiteral("Attachments"))), in.origin));
    // A message without a valid date takes whatever ToDateOrToday gives for an empty value.
    doc.setValue(QStringLiteral("DateCreate"),
                 m.date.isValid() ? m.date : ToDateOrToday(QVariant()));

    const QString from = m.from;
    const QString crlf = QStringLiteral("\r\n");
    // notesChoice 1 is the body alone, 2 the sender line and the body, and any other value sender,
    // subject and body, all joined by CRLF.
    const QString notes = r.notesChoice == 1   ? m.body
                          : r.notesChoice == 2 ? from + crlf + m.body
                                               : from + crlf + m.subject + crlf + m.body;
    doc.setValue(QStringLiteral("Notes"), joinFixed(r.txtNotes, notes));
    // subjectChoice 1 takes the subject, 2 the sender, and any other value the body's first line.
    const QString subject = r.subjectChoice == 1   ? m.subject
                            : r.subjectChoice == 2 ? from
                                                   : firstRow(m.body);
    doc.setValue(QStringLiteral("subject"), joinFixed(r.txtSubject, subject));
    // nameChoice 1 takes the subject, 2 the sender, and any other value the file name, which drops
    // its folder when the message was read from header lines only.
    const QString file = fromHeaders ? QFileInfo(in.fileName).fileName() : in.fileName;
    const QString name = r.nameChoice == 1 ? m.subject : r.nameChoice == 2 ? from : file;
    doc.setValue(QStringLiteral("DocumentName"), joinFixed(r.txtName, name));

    // Runs after the rule-based fields, so an order can overwrite name, subject, date and parties.
    if (Status s = orderStep(doc, sender); !s) return Outcome::failure(s.error());

    // An order's own category applies only when its options enable categories and give a key above
    // 0.
    const long category = m_order && m_order->hasCategories && m_order->orderCategory > 0
                              ? m_order->orderCategory
                              : r.category;
    doc.setValue(QStringLiteral("Categories"), qlonglong(category));
    doc.setValue(QStringLiteral("cType"), qlonglong(r.type));
    doc.setValue(QStringLiteral("Status"), qlonglong(r.status));
    doc.setValue(QStringLiteral("Priority"), qlonglong(r.priority));
    doc.setValue(QStringLiteral("ProjectKey"), qlonglong(r.projectKey));
    doc.setValue(QStringLiteral("TaskKey"), qlonglong(r.taskKey));

    long key = *existing;
    Recordset saved = doc; // SaveNewRecord closes its record set; the movement reads the fields
    if (isNew) {
        auto added = SaveNewRecord(doc, QStringLiteral("Document"));
        if (!added) return Outcome::failure(added.error());
        key = *added;
    } else {
        // Only an updated document is stamped with user and time here.
        doc.setValue(QStringLiteral("UserRecord"), qlonglong(Session::current().CurrentUserKey));
        doc.setValue(QStringLiteral("TimeRecord"), QDateTime::currentDateTime());
        if (Status s = SaveRecordset(doc); !s) return Outcome::failure(s.error());
    }
    // Order matters: the attachment rows and the movement need the document key, files are placed
    // only after every database write succeeded, and keep() follows the commit, so a failed commit
    // still restores the files.
    if (Status s = attachments(key, m); !s) return Outcome::failure(s.error());
    if (Status s = movement(key, saved); !s) return Outcome::failure(s.error());
    if (Status s = m_files.place(); !s) return Outcome::failure(s.error());
    if (Status s = tx.commit(); !s) return Outcome::failure(s.error());
    m_files.keep();
    m_out.kind = isNew ? MessageOutcome::Added : MessageOutcome::Updated;
    m_out.documentKey = key;
    return m_out;
}

} // namespace

EmailImporter::EmailImporter(ImportRules rules)
    : m_rules(std::move(rules))
{}

Result<MessageOutcome> EmailImporter::importMessage(const IncomingMessage &message)
{
    MessageImport run(m_rules, m_prompt);
    return run.run(message);
}

Result<MessageOutcome> EmailImporter::importFile(const QString &path)
{
    IncomingMessage in;
    in.origin = path;
    in.fileName = path;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return Outcome::failure(
            QStringLiteral("The file %1 cannot be read: %2").arg(path, f.errorString()));
    in.raw = f.readAll();
    // The raw bytes are read even for a .msg file, because the MIME and header readers use them
    // when readMsgFile fails.
    if (path.endsWith(QStringLiteral(".msg"), Qt::CaseInsensitive)) {
        auto msg = readMsgFile(path);
        if (msg) in.parsed = std::move(msg).value();
        // else: the raw bytes go to the MIME reader, and to the header lines after it
    }
    return importMessage(in);
}

// Returns full paths: every readable .msg file sorted by name, then every .eml file sorted by
// name; subfolders are not searched.
QStringList ListFiles(const QString &folder)
{
    QStringList out;
    const QDir dir(folder);
    for (const char *ext : {"*.msg", "*.eml"}) {
        const QStringList names =
            dir.entryList({QString::fromLatin1(ext)}, QDir::Files | QDir::Readable, QDir::Name);
        for (const QString &n : names)
            out.append(dir.filePath(n));
    }
    return out;
}

} // namespace velmora
