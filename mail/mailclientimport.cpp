/*
 * Imports contacts, tasks and calendar items read from mail-store folders into the database. Each
 * import opens one transaction, reads every folder's files, and reports to the observer once per
 * folder and once per item. It commits only after the last item, so a failure or an observer
 * refusal ends the run without a commit. Contacts load every Person row up front and match by name
 * in memory. New persons and company links are saved together at the end, while companies, tasks
 * and events are saved one by one as each item is handled. importSummaryText turns the counts
 * gathered along the way into the message shown to the user.
 */
#include "mail/mailclientimport.h"

#include "core/conversions.h"
#include "core/dataaccess.h"
#include "core/localtime.h"
#include "core/recordset.h"
#include "core/session.h"
#include "mail/mailclientitems.h"
#include "mail/vcardreader.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

namespace velmora {
namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("MailClientImport", text);
}

using Summary = Result<ImportSummary>;

// Failure carries the path and the device's error string, and readContacts and readICalendarFolder
// add that text to the unreadable list as is.
Result<QByteArray> readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Result<QByteArray>::failure(
            tr("The file \"%1\" cannot be read: %2").arg(path, file.errorString()));
    return file.readAll();
}

// The items of the kind in the files of one folder, in file order. A file that cannot be read
// is named in `unreadable` with the reason, and the others are read all the same.
Result<QVector<ContactItem>> readContacts(const MailClientFolder &folder, QStringList *unreadable)
{
    QVector<ContactItem> items;
    for (const QString &path : folder.files) {
        const auto bytes = readFile(path);
        if (!bytes) {
            unreadable->append(bytes.error());
            continue;
        }
        for (const VCard &card : readVCards(bytes.value()))
            items.append(contactFromVCard(card));
    }
    return items;
}

// Merges the tasks and events of all files. A file that opens but does not parse is also listed as
// unreadable, prefixed with its path, and the remaining files are still read.
Result<ICalendarItems> readICalendarFolder(const MailClientFolder &folder, QStringList *unreadable)
{
    ICalendarItems items;
    for (const QString &path : folder.files) {
        const auto bytes = readFile(path);
        if (!bytes) {
            unreadable->append(bytes.error());
            continue;
        }
        auto read = readICalendar(bytes.value());
        if (!read) {
            unreadable->append(QStringLiteral("%1: %2").arg(path, read.error()));
            continue;
        }
        items.tasks += read->tasks;
        items.events += read->events;
    }
    return items;
}

// An invalid date, such as a missing birthday or due date, is stored as a null variant rather than
// an invalid date-time.
QVariant dateOrNull(const QDate &day)
{
    return day.isValid() ? QVariant(startOfDay(day)) : QVariant();
}

// Marks a row with the session's current user key and the one time taken at the start of the
// import, so all rows of a run share the same stamp.
void stamp(Recordset &rs, const QDateTime &now)
{
    rs.setValue(QStringLiteral("UserRecord"), qlonglong(Session::current().CurrentUserKey));
    rs.setValue(QStringLiteral("TimeRecord"), now);
}

// The key of the company of that name (equal as the database compares names), added with the
// contact's business fields when there is none.
Result<long> findOrAddCompany(const ContactItem &c, const ContactImportOptions &options,
                              bool *added)
{
    using R = Result<long>;
    // Both the lookup and the new row use the trimmed name, so " Acme " and "Acme" find the same
    // company.
    const QString name = c.companyName.trimmed();
    Recordset rs;
    if (Status st = OpenRecordset(
            rs, QStringLiteral("select PKey,CompanyName,FullName,BillingAddress1,BillingAddress2,"
                               "BillingCity,BillingState,BillingCountry,BillingPostalCode,Phone1,"
                               "Phone2,WebPage,UserRecord,Categories,CType,TimeRecord from Company "
                               "where CompanyName='") +
                    QuoteSql(name) + QStringLiteral("' order by PKey"));
        !st)
        return R::failure(st.error());
    // With several companies of that name, ordering by PKey returns the lowest key.
    if (!rs.eof()) return ToLong(rs.value(QStringLiteral("PKey")));
    rs.addNew();
    rs.setValue(QStringLiteral("CompanyName"), name);
    rs.setValue(QStringLiteral("FullName"), name);
    rs.setValue(QStringLiteral("BillingAddress1"), c.businessAddressStreet);
    rs.setValue(QStringLiteral("BillingCity"), c.businessAddressCity);
    rs.setValue(QStringLiteral("BillingState"), c.businessAddressState);
    rs.setValue(QStringLiteral("BillingCountry"), c.businessAddressCountry);
    rs.setValue(QStringLiteral("BillingPostalCode"), c.businessAddressPostalCode);
    rs.setValue(QStringLiteral("WebPage"), c.businessHomePage);
    rs.setValue(QStringLiteral("Phone1"), c.businessTelephoneNumber);
    rs.setValue(QStringLiteral("Phone2"), c.business2TelephoneNumber);
    rs.setValue(QStringLiteral("Categories"), qlonglong(options.companyCategory));
    rs.setValue(QStringLiteral("CType"), qlonglong(options.companyType));
    *added = true;
    // Only the company's own fields are set here; Phone1 takes the first business number and
    // Phone2 the second.
    return SaveNewRecord(rs, QStringLiteral("Company"));
}

QString nameKey(const QString &first, const QString &middle, const QString &last)
{
    // The 0x1f separator keeps the name parts apart: first "Ann" with empty middle gives
    // "Ann\x1f\x1f", while first "An" and middle "n" gives "An\x1fn\x1f", so the two do not
    // collide.
    return first + QChar(0x1f) + middle + QChar(0x1f) + last;
}

// Shared person fields; Phone takes the business number and Phone2 the home number. Category and
// type come from the options, and the stamp is written separately by the caller.
void writePerson(Recordset &p, const ContactItem &c, const ContactImportOptions &options)
{
    p.setValue(QStringLiteral("Department"), c.department);
    p.setValue(QStringLiteral("JobTitle"), c.jobTitle);
    p.setValue(QStringLiteral("Street"), c.homeAddressStreet);
    p.setValue(QStringLiteral("Country"), c.homeAddressCountry);
    p.setValue(QStringLiteral("State"), c.homeAddressState);
    p.setValue(QStringLiteral("City"), c.homeAddressCity);
    p.setValue(QStringLiteral("PostalCode"), c.homeAddressPostalCode);
    p.setValue(QStringLiteral("Phone"), c.businessTelephoneNumber);
    p.setValue(QStringLiteral("Phone2"), c.homeTelephoneNumber);
    p.setValue(QStringLiteral("MobilePhone"), c.mobileTelephoneNumber);
    p.setValue(QStringLiteral("Fax"), c.businessFaxNumber);
    p.setValue(QStringLiteral("Birthday"), dateOrNull(c.birthday));
    p.setValue(QStringLiteral("EmailAddress"), c.email1Address);
    p.setValue(QStringLiteral("Webpage"), c.webpage);
    p.setValue(QStringLiteral("Categories"), qlonglong(options.personCategory));
    p.setValue(QStringLiteral("cType"), qlonglong(options.personType));
}

} // namespace

Result<ImportSummary> importContacts(const QVector<MailClientFolder> &folders,
                                     const ContactImportOptions &options, ImportObserver &observer)
{
    ImportSummary summary;
    // The transaction must be open before the first read, so that a cancel or error return leaves
    // nothing stored.
    Transaction tx = BeginTransaction();
    if (!tx.ok()) return Summary::failure(tx.error());
    // Every person, so that a contact met twice in the run gives one person; the new persons
    // and the changed links are stored together at the end.
    Recordset persons;
    if (Status st = OpenRecordset(
            persons, QStringLiteral("select PKey,Title,FirstName,MiddleName,LastName,Fullname,"
                                    "Department,JobTitle,Street,Country,State,City,PostalCode,"
                                    "Phone,Phone2,MobilePhone,Fax,Birthday,EmailAddress,Webpage,"
                                    "Categories,cType,CompanyKey,UserRecord,TimeRecord from Person "
                                    "order by PKey"));
        !st)
        return Summary::failure(st.error());
    QHash<QString, int> byName; // the first person of each name
    // Persons come in PKey order, so the first one inserted for a key, the lowest PKey, wins, and
    // later duplicates are never matched.
    for (persons.moveFirst(); !persons.eof(); persons.moveNext()) {
        const QString key = nameKey(NullToEmpty(persons.value(QStringLiteral("FirstName"))),
                                    NullToEmpty(persons.value(QStringLiteral("MiddleName"))),
                                    NullToEmpty(persons.value(QStringLiteral("LastName"))));
        if (!byName.contains(key)) byName.insert(key, persons.bookmark());
    }

    // The companies the run's cards give each person; applied once at the end, so that a person
    // on two cards at two companies does not change (and count) twice on every run.
    struct Link
    {
        QSet<long> companies;
        long last = 0;
    };
    // Keyed by the person's bookmark in `persons`, which covers new rows that are not yet saved as
    // well as existing ones.
    QHash<int, Link> links;

    const QDateTime now = QDateTime::currentDateTime();
    int n = 0;
    for (const MailClientFolder &folder : folders) {
        const auto items = readContacts(folder, &summary.unreadable);
        if (!items) return Summary::failure(items.error());
        observer.beginFolder(folder.path, int(items->size()));
        for (int i = 0; i < items->size(); ++i) {
            const ContactItem &c = items->at(i);
            ++summary.items;
            QString shown;
            int row = -1;
            // Organization cards never create a person, even when they carry a name. Such a card
            // with no company name counts as neither added nor skipped.
            const bool named =
                !c.organization && !(c.firstName + c.middleName + c.lastName).trimmed().isEmpty();
            if (named) {
                const QString key = nameKey(c.firstName, c.middleName, c.lastName);
                // An exact, case-sensitive match on the untrimmed parts, so "anna" and "Anna" give
                // two persons.
                row = byName.value(key, -1);
                if (row < 0) {
                    persons.addNew();
                    // Parts are joined with single spaces even when empty, so "Anna", "" and
                    // "Berg" give "Anna  Berg" with two spaces.
                    const QString fullName = c.firstName + u' ' + c.middleName + u' ' + c.lastName;
                    persons.setValue(QStringLiteral("Title"), c.title);
                    persons.setValue(QStringLiteral("FirstName"), c.firstName);
                    persons.setValue(QStringLiteral("MiddleName"), c.middleName);
                    persons.setValue(QStringLiteral("LastName"), c.lastName);
                    persons.setValue(QStringLiteral("Fullname"), fullName);
                    writePerson(persons, c, options);
                    stamp(persons, now);
                    // The new row's bookmark goes into byName, so a later card of the same name in
                    // this run counts as skipped instead of adding a second person.
                    row = persons.bookmark();
                    byName.insert(key, row);
                    ++summary.added;
                    shown = QStringLiteral("#%1 %2").arg(++n).arg(fullName);
                } else {
                    ++summary.skipped;
                }
            } else if (!c.organization) {
                ++summary.skipped; // nobody to add: a card without a name
            }
            // A company is looked up or added for every card that has a company name, whether or
            // not a person was found.
            if (!c.companyName.trimmed().isEmpty()) {
                bool added = false;
                const auto company = findOrAddCompany(c, options, &added);
                if (!company) return Summary::failure(company.error());
                if (added) {
                    ++summary.companiesAdded;
                    // The company name is shown only when the card added no person, so a new
                    // person's "#n name" text takes priority.
                    if (shown.isEmpty()) shown = c.companyName.trimmed();
                }
                // Without a person row, for example an organization card, the company is created
                // but nobody is linked to it.
                if (row >= 0) {
                    Link &link = links[row];
                    link.companies.insert(company.value());
                    link.last = company.value();
                }
            }
            // The index counts from 1 within the current folder, matching the range given to
            // beginFolder.
            if (!observer.itemDone(i + 1, shown)) {
                summary.cancelled = true;
                return summary; // the transaction rolls back
            }
        }
    }
    for (auto it = links.cbegin(); it != links.cend(); ++it) {
        persons.setBookmark(it.key());
        // Example: stored company 5 with card companies {5, 7} keeps 5; stored 3 with the last
        // card at 7 becomes 7.
        const long stored = ToLong(persons.value(QStringLiteral("CompanyKey")));
        // A person already at one of the card's companies stays there; else the later card wins.
        const long company = it->companies.contains(stored) ? stored : it->last;
        // No change, no stamp and no count when the person is already at the chosen company.
        if (company == stored) continue;
        persons.setValue(QStringLiteral("CompanyKey"), qlonglong(company));
        // A person added in this run already has its stamp and is counted in `added`, so only
        // existing persons count as linked.
        if (persons.status() != Recordset::RowStatus::New) {
            stamp(persons, now);
            ++summary.personsLinked;
        }
    }
    // All new persons and changed links are written here in one save, before the commit.
    if (persons.hasPendingChanges())
        if (Status st = SaveRecordset(persons); !st) return Summary::failure(st.error());
    if (Status st = tx.commit(); !st) return Summary::failure(st.error());
    return summary;
}

Result<ImportSummary> importTasks(const QVector<MailClientFolder> &folders,
                                  const TaskImportOptions &options, ImportObserver &observer)
{
    ImportSummary summary;
    Transaction tx = BeginTransaction();
    if (!tx.ok()) return Summary::failure(tx.error());
    const QDateTime now = QDateTime::currentDateTime();
    for (const MailClientFolder &folder : folders) {
        const auto items = readICalendarFolder(folder, &summary.unreadable);
        if (!items) return Summary::failure(items.error());
        observer.beginFolder(folder.path, int(items->tasks.size()));
        for (int i = 0; i < items->tasks.size(); ++i) {
            const TaskItem &t = items->tasks.at(i);
            ++summary.items;
            // The trimmed subject is used for the emptiness check, the duplicate lookup and the
            // stored name alike.
            const QString subject = t.subject.trimmed();
            QString shown;
            if (subject.isEmpty()) {
                ++summary.skipped;
            } else {
                Recordset rs;
                // The lookup ignores project, category and user, so any task with this name blocks
                // the import.
                if (Status st = OpenRecordset(rs, QStringLiteral("select * from task where "
                                                                 "TskName='") +
                                                      QuoteSql(subject) + u'\'');
                    !st)
                    return Summary::failure(st.error());
                if (!rs.eof()) {
                    ++summary.skipped;
                } else {
                    rs.addNew();
                    rs.setValue(QStringLiteral("TskName"), subject);
                    rs.setValue(QStringLiteral("StartDate"), dateOrNull(t.startDate));
                    rs.setValue(QStringLiteral("DeliveryDate"), dateOrNull(t.dueDate));
                    rs.setValue(QStringLiteral("Notes"), t.body);
                    rs.setValue(QStringLiteral("Status"), t.status);
                    rs.setValue(QStringLiteral("Categories"), qlonglong(options.category));
                    rs.setValue(QStringLiteral("cType"), qlonglong(options.type));
                    rs.setValue(QStringLiteral("Project"), qlonglong(options.project));
                    stamp(rs, now);
                    // Each task is saved at once, still within the transaction, which is committed
                    // only after all folders.
                    if (Status st = SaveRecordset(rs); !st) return Summary::failure(st.error());
                    ++summary.added;
                    shown = subject;
                }
            }
            if (!observer.itemDone(i + 1, shown)) {
                summary.cancelled = true;
                return summary;
            }
        }
    }
    if (Status st = tx.commit(); !st) return Summary::failure(st.error());
    return summary;
}

Result<ImportSummary> importCalendar(const QVector<MailClientFolder> &folders,
                                     ImportObserver &observer)
{
    ImportSummary summary;
    Transaction tx = BeginTransaction();
    if (!tx.ok()) return Summary::failure(tx.error());
    const Session &s = Session::current();
    const QDateTime now = QDateTime::currentDateTime();
    for (const MailClientFolder &folder : folders) {
        const auto items = readICalendarFolder(folder, &summary.unreadable);
        if (!items) return Summary::failure(items.error());
        observer.beginFolder(folder.path, int(items->events.size()));
        for (int i = 0; i < items->events.size(); ++i) {
            const CalendarItem &e = items->events.at(i);
            ++summary.items;
            const QString subject = e.subject.trimmed();
            QString shown;
            // A start without a valid date-time cannot be matched by day, so such items are
            // skipped with the nameless ones.
            if (subject.isEmpty() || !e.start.isValid()) {
                ++summary.skipped;
            } else {
                const QDate day = e.start.date();
                Recordset rs;
                // Duplicates match on subject and the calendar day of StartDate only; the time of
                // day and the user are ignored.
                if (Status st = OpenRecordset(
                        rs, QStringLiteral("select * from calendar where ESubject='%1' and "
                                           "day(StartDate)=%2 and month(StartDate)=%3 and "
                                           "year(StartDate)=%4")
                                .arg(QuoteSql(subject))
                                .arg(day.day())
                                .arg(day.month())
                                .arg(day.year()));
                    !st)
                    return Summary::failure(st.error());
                if (!rs.eof()) {
                    ++summary.skipped;
                } else {
                    const double lead = e.reminderMinutesBeforeStart;
                    rs.addNew();
                    rs.setValue(QStringLiteral("ESubject"), subject);
                    rs.setValue(QStringLiteral("StartDate"), e.start);
                    // A finish before the start is clamped to the start, so a stored event never
                    // ends before it begins.
                    rs.setValue(QStringLiteral("FinishDate"), e.end < e.start ? e.start : e.end);
                    rs.setValue(QStringLiteral("Notes"), e.body);
                    rs.setValue(QStringLiteral("Remind"), e.reminderSet ? 1 : 0);
                    rs.setValue(QStringLiteral("RemPeriod"), lead);
                    rs.setValue(QStringLiteral("RemUnit"), 1); // minutes
                    // The reminder date is the start minus the lead in seconds: a 15-minute lead
                    // on a 10:00 start gives 09:45.
                    rs.setValue(QStringLiteral("RemDate"), e.start.addSecs(-qRound64(lead * 60)));
                    // The current session's person is recorded as the initiator of every imported
                    // event.
                    rs.setValue(QStringLiteral("Initiator"), qlonglong(s.CurrentPersonKey));
                    stamp(rs, now);
                    if (Status st = SaveRecordset(rs); !st) return Summary::failure(st.error());
                    ++summary.added;
                    shown = subject;
                }
            }
            if (!observer.itemDone(i + 1, shown)) {
                summary.cancelled = true;
                return summary;
            }
        }
    }
    if (Status st = tx.commit(); !st) return Summary::failure(st.error());
    return summary;
}

QString importSummaryText(MailItemKind kind, const ImportSummary &s)
{
    // With no items and no unreadable files, the message only says that nothing was found. When
    // every file was unreadable, the counts and the file list are shown instead.
    if (s.items == 0 && s.unreadable.isEmpty())
        return kind == MailItemKind::Contact ? tr("No contacts were found.")
               : kind == MailItemKind::Task  ? tr("No tasks were found.")
                                             : tr("No calendar items were found.");
    QString text;
    switch (kind) {
    case MailItemKind::Contact:
        text = tr("%1 of %2 contacts added as new persons, %3 new companies, %4 persons linked "
                  "to their company.")
                   .arg(s.added)
                   .arg(s.items)
                   .arg(s.companiesAdded)
                   .arg(s.personsLinked);
        break;
    case MailItemKind::Task:
        text = tr("%1 of %2 tasks added.").arg(s.added).arg(s.items);
        break;
    case MailItemKind::Calendar:
        text = tr("%1 of %2 calendar items added.").arg(s.added).arg(s.items);
        break;
    }
    // A single number covers both duplicates and nameless items, since the summary does not keep
    // them apart.
    if (s.skipped > 0) text += u' ' + tr("%1 were already there or had no name.").arg(s.skipped);
    if (!s.unreadable.isEmpty())
        text += u'\n' + tr("These files could not be read:") + u'\n' + s.unreadable.join(u'\n');
    return text;
}

} // namespace velmora
