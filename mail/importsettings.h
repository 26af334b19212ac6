#pragma once

#include "core/result.h"
#include "mail/mailimport.h"
#include "mail/pop3client.h"

#include <QString>
#include <QVector>

namespace velmora {

// One entry of a list the import window offers (a category, a type, a status, a priority).
struct ListChoice
{
    long key = 0;
    QString text;
};
// The lists in the order the window shows them, so that a stored position means the same entry
// to the window and to velmora-admin: classification tables in tree order (indented names),
// status and priority as stored.
Result<QVector<ListChoice>> classChoices(const QString &table);
Result<QVector<ListChoice>> statusChoices();
Result<QVector<ListChoice>> priorityChoices();

// Section "ImportEmail" of the settings file: read when the import opens, written on OK.
// List positions are stored as positions (-1: none), as the window shows them.
struct ImportSettings
{
    QString emailDir;
    QString txtName, txtSubject, txtNotes;
    int name = 0, subject = 0, notes = 0; // positions 0..2 of the three naming lists
    bool update = false;
    long project = 0, task = 0;
    int regim = 1; // 0 mail store, 1 disk folder
    bool saveAttachment = false;
    QString attachmentFolder;
    bool parseFrom = false, addCompany = false;
    QString pop3, userName, password; // the password as typed; stored enciphered
    int port = 0;                     // 0: the security's usual port
    MailSecurity security = MailSecurity::StartTls;
    QString caFile;
    // The IMAP account beside the POP3 one: the same kinds of keys with "IMAP" before them.
    QString imap, imapUserName, imapPassword;
    int imapPort = 0;
    MailSecurity imapSecurity = MailSecurity::StartTls;
    QString imapCaFile;
    QString imapFolder = QStringLiteral("INBOX");
    int category = -1, type = -1, status = -1, priority = -1;
    int categoryP = -1, categoryP2 = -1, categoryC = -1, categoryC2 = -1, categoryM = -1;
    int olFolder = -1;

    static ImportSettings load(const QString &file);
    // A password the settings file cannot keep is not remembered (said in the failure text only
    // when nothing else failed; the other keys are written).
    Status save(const QString &file) const;
};

// The rules of an import from the settings, the list positions turned into keys through the
// lists as the database holds them now. Fails when a list cannot be read.
Result<ImportRules> rulesFromSettings(const ImportSettings &settings);

// The order sender addresses of "listemail.dat" in the program folder, and writing them back
// (blank entries dropped; nothing written for an empty list).
QStringList LoadOrderAddresses();
Status WriteOrderAddresses(const QStringList &addresses);

} // namespace velmora
