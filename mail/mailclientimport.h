#pragma once

#include "core/result.h"
#include "mail/mailclientfolders.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace velmora {

// Hears how an import goes: a window shows it and asks the user whether to go on.
class ImportObserver
{
public:
    virtual ~ImportObserver() = default;
    // A folder begins; its items are counted from 1 to `items`.
    virtual void beginFolder(const QString &path, int items)
    {
        Q_UNUSED(path)
        Q_UNUSED(items)
    }
    // One item is done: `added` names the row it added ("#3 Anna  Berg"), "" when it added
    // none. False stops the import, and nothing of it is kept.
    virtual bool itemDone(int index, const QString &added) = 0;
};

class NoImportObserver final : public ImportObserver
{
public:
    bool itemDone(int, const QString &) override { return true; }
};

// The category and type keys of the new rows, 0 for none.
struct ContactImportOptions
{
    long personCategory = 0;
    long personType = 0;
    long companyCategory = 0;
    long companyType = 0;
};

struct TaskImportOptions
{
    long category = 0;
    long type = 0;
    long project = 0;
};

struct ImportSummary
{
    bool cancelled = false; // stopped by the observer: nothing was kept
    int items = 0;          // items read from the store
    int added = 0;          // new persons, tasks or events
    int skipped = 0;        // already in the database, or without a name or subject
    int companiesAdded = 0;
    int personsLinked = 0;  // existing persons now linked to another company
    QStringList unreadable; // "file: reason" for each file that could not be read
};

// The three imports of the mail store. Each only adds, and runs as one transaction: it keeps
// everything or, stopped or failed, nothing. New rows carry the user's stamps.
//
// Contacts: a person is the same when first, middle and last name are equal with case (persons
// added earlier in the run count); a company when its name is equal as the database compares.
// A person, new or existing, is linked to the contact's company.
Result<ImportSummary> importContacts(const QVector<MailClientFolder> &folders,
                                     const ContactImportOptions &options, ImportObserver &observer);
// Tasks (VTODO): skipped when the subject is empty or a task of that name exists anywhere.
Result<ImportSummary> importTasks(const QVector<MailClientFolder> &folders,
                                  const TaskImportOptions &options, ImportObserver &observer);
// Calendar items (VEVENT): skipped without a start or subject, or when an event with that
// subject starts on the same day (of any user).
Result<ImportSummary> importCalendar(const QVector<MailClientFolder> &folders,
                                     ImportObserver &observer);

// What an import did, in one sentence for the user.
QString importSummaryText(MailItemKind kind, const ImportSummary &summary);

} // namespace velmora
