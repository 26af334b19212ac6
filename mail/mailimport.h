#pragma once

#include "core/result.h"
#include "mail/mailmessage.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace velmora {

// The rules of the e-mail import: how a message becomes a document.
struct ImportRules
{
    bool update = false; // "Update existing emails"
    long projectKey = 0;
    long taskKey = 0;
    long category = 0; // keys of the document lists (0 = none)
    long type = 0;
    long status = 0;
    long priority = 0;
    QString txtName, txtSubject, txtNotes; // the fixed texts
    int nameChoice = 1;                    // 1 subject, 2 from, 3 the message file
    int subjectChoice = 1;                 // 1 subject, 2 from, 3 the first row of the body
    int notesChoice = 1;                   // 1 body, 2 from + body, 3 from + subject + body
    bool parseFrom = false;
    long personCategory = 0; // new persons from senders
    bool addCompany = false;
    long companyCategory = 0; // new companies from senders
    bool saveAttachments = false;
    QString attachFolder;
    // Web-shop orders: the sender addresses and the order tab's default categories.
    QStringList orderAddresses;
    long orderCompanyCategory = 0;
    long orderPersonCategory = 0;
    long materialCategory = 0;
};

// One message to import, with where it came from.
struct IncomingMessage
{
    QByteArray raw;   // the message text (for a .msg file its bytes are not read as MIME)
    QString filePath; // a .eml or .msg file, read when the message is imported (raw stays empty)
    QString origin;   // the path, or where else it came from, for the import note
    QString fileName; // the "message file" of the naming rules
    QString storeId;  // a mail-store message's lasting name: its id in the program
    std::optional<MailMessage> parsed; // already read (a .msg file); else `raw` is read
};

struct MessageOutcome
{
    enum Kind { Added, Updated, Skipped };
    Kind kind = Skipped;
    long documentKey = 0;
    QString warning;      // shown, but the message was imported (the reader's complaint)
    QString pendingOrder; // an order that needs a product name the import could not ask for
};

// Reads messages into documents, one transaction per message: a message becomes a document with
// everything it brings (files, persons, companies, material, movement), or nothing at all.
class EmailImporter
{
public:
    // Asks for an order's product name; nullopt when no one can be asked (the order is then
    // listed in MessageOutcome::pendingOrder). An empty answer skips the product.
    using ProductNamePrompt = std::function<std::optional<QString>(const QString &documentName)>;

    explicit EmailImporter(ImportRules rules);
    void setProductNamePrompt(ProductNamePrompt prompt) { m_prompt = std::move(prompt); }

    Result<MessageOutcome> importMessage(const IncomingMessage &message);
    // A .eml or .msg file: read, and imported from its raw header lines when the reader fails.
    Result<MessageOutcome> importFile(const QString &path);

    const ImportRules &rules() const { return m_rules; }

private:
    ImportRules m_rules;
    ProductNamePrompt m_prompt;
};

// The ".msg" and ".eml" files of a folder, by name.
QStringList ListFiles(const QString &folder);

} // namespace velmora
