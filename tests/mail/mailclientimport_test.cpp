// The three imports of the mail store against a real database file.
#include "core/conversions.h"
#include "mail/mailclientimport.h"
#include "tests/edit/editorsession.h"

#include <QDir>
#include <QFile>

using namespace velmora;
using namespace velmora::test;

namespace {

// The path of the shared sample store, fixed at build time through the VELMORA_MAILSTORE macro;
// the counts expected from it below, such as four contacts and six tasks, depend on its contents.
const QString kStore = QStringLiteral(VELMORA_MAILSTORE);

// Stops after `limit` items.
class StopAfter final : public ImportObserver
{
public:
    explicit StopAfter(int limit)
        : m_limit(limit)
    {}
    // Records each reported name, then returns whether fewer than m_limit calls have been made;
    // with a limit of 3 the calls return true, true, false, and the false on the third call is
    // what the import treats as a request to stop.
    bool itemDone(int, const QString &added) override
    {
        shown.append(added);
        return ++m_done < m_limit;
    }
    // Names in the order the import reported them, including the one on whose call the stop was
    // requested.
    QStringList shown;

private:
    int m_limit;
    // Number of itemDone calls so far, counted before the comparison with m_limit.
    int m_done = 0;
};

} // namespace

// Fixture on top of EditorSession, which supplies m_home, run, rows, scalar and the session used
// below; its helpers feed the imports the same folder lists that collectMailClientFolders gives.
class MailClientImport : public EditorSession
{
protected:
    // Lists the folders under path that hold files of kind; a failure is reported as a failed
    // expectation with its error text.
    QVector<MailClientFolder> folders(const QString &path, MailItemKind kind)
    {
        auto f = collectMailClientFolders(path, kind);
        EXPECT_TRUE(f.ok()) << f.error().toStdString();
        // On failure the empty vector is returned, so the calling test still reaches its own
        // checks.
        return f.valueOr({});
    }
    // A file the test writes into its own store.
    QString write(const QString &name, const QByteArray &text)
    {
        // Files go under store/ in the test's home, so passing m_home.file("store") imports only
        // what the test wrote; a name such as "../outside/o.vcf" lands beside that folder instead.
        const QString path = m_home.file(QStringLiteral("store/") + name);
        // Creates any subfolders named in name, such as "a/sub" for "a/sub/y.vcf", before the file
        // is opened.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        // The file is closed when f leaves scope, so its text is flushed before the caller imports
        // it.
        return path;
    }
    // Runs the contact import on path with the given options and a no-op observer, so the run
    // cannot be cancelled.
    Result<ImportSummary> contacts(const QString &path, const ContactImportOptions &o = {})
    {
        NoImportObserver none;
        return importContacts(folders(path, MailItemKind::Contact), o, none);
    }
    // Everything the imports could touch, to compare before and after.
    QString snapshot()
    {
        QString out;
        // Joins every value of every row of the four tables the imports write, each followed by
        // '|'; equal strings before and after show that nothing was added, removed or changed.
        for (const char *table : {"Person", "Company", "Task", "Calendar"})
            for (const QVariantList &row : rows(QStringLiteral("select * from ") + table))
                for (const QVariant &v : row)
                    out += v.toString() + u'|';
        return out;
    }
};

// Distinct category and type codes for persons (3, 4) and companies (5, 6) let each stored value
// be traced to its option; a second run must then leave all four tables exactly as they were.
TEST_F(MailClientImport, ContactsGiveStampedPersonsAndCompaniesOnceEach)
{
    ContactImportOptions o;
    o.personCategory = 3;
    o.personType = 4;
    o.companyCategory = 5;
    o.companyType = 6;
    // One second before now, so a TimeRecord written within the same second still compares as not
    // earlier.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    auto first = contacts(kStore, o);
    ASSERT_TRUE(first.ok()) << first.error().toStdString();
    EXPECT_EQ(first->items, 4);
    EXPECT_EQ(first->added, 3);
    // Four cards give three new persons and two new companies, because Zoë and Bob share Nordlicht
    // Bau GmbH.
    EXPECT_EQ(first->companiesAdded, 2);

    // Column indexes used below follow this select list: 15 Birthday, 16 EmailAddress, 17 Webpage,
    // 18 Categories, 19 cType, 20 CompanyKey, 21 UserRecord, 22 TimeRecord; PKey > 1 leaves out
    // rows with key 1 or lower.
    const auto persons =
        rows("select Title, FirstName, MiddleName, LastName, Fullname, Department, JobTitle, "
             "Street, City, PostalCode, Country, Phone, Phone2, MobilePhone, Fax, Birthday, "
             "EmailAddress, Webpage, Categories, cType, CompanyKey, UserRecord, TimeRecord "
             "from Person where PKey > 1 order by PKey");
    ASSERT_EQ(persons.size(), 3);
    const long nordlicht =
        scalar("select PKey from Company where CompanyName='Nordlicht Bau GmbH'").toLongLong();
    const long krakow =
        scalar("select PKey from Company where CompanyName='Kraków Tools'").toLongLong();
    const QVariantList &zoe = persons[0];
    // Covers Title through Fax; Fullname joins first, middle and last name with a blank each, so
    // the empty middle name leaves two blanks in "Zoë  Ångström".
    const QVariantList expectedZoe = {"Dr.",
                                      "Zoë",
                                      "",
                                      "Ångström",
                                      "Zoë  Ångström",
                                      "Planung",
                                      "Bauleiterin",
                                      "Elbchaussee 1, Hinterhaus",
                                      "Hamburg",
                                      "22763",
                                      "Germany",
                                      "+49 40 1234-0",
                                      "+49 40 555",
                                      "+49 170 1",
                                      "+49 40 1234-1"};
    for (int i = 0; i < expectedZoe.size(); ++i)
        EXPECT_EQ(zoe[i].toString(), expectedZoe[i].toString()) << i;
    EXPECT_EQ(zoe[15].toDateTime(), QDateTime(QDate(1980, 5, 17), QTime(0, 0)));
    EXPECT_EQ(zoe[16].toString(), "z.angstrom@nordlicht.example");
    EXPECT_EQ(zoe[17].toString(), "https://nordlicht.example");
    // Categories and cType come from personCategory 3 and personType 4; CompanyKey is the key
    // looked up by company name above.
    EXPECT_EQ(zoe[18].toLongLong(), 3);
    EXPECT_EQ(zoe[19].toLongLong(), 4);
    EXPECT_EQ(zoe[20].toLongLong(), nordlicht);
    EXPECT_EQ(persons[1][4].toString(), "Bob  Miller"); // two blanks without a middle name
    EXPECT_EQ(persons[1][20].toLongLong(), nordlicht);
    EXPECT_EQ(persons[2][4].toString(), "Jan Maria Łukasiewicz");
    EXPECT_TRUE(persons[2][15].isNull()); // a birthday without a year is none
    EXPECT_EQ(persons[2][20].toLongLong(), krakow);
    for (const QVariantList &p : persons) {
        EXPECT_EQ(p[21].toLongLong(), 1); // the user's stamps
        EXPECT_GE(p[22].toDateTime(), before);
    }

    // Indexes follow this list: 10 Categories, 11 cType, 12 UserRecord, 13 TimeRecord.
    const auto companies =
        rows("select CompanyName, Fullname, BillingAddress1, BillingCity, BillingState, "
             "BillingCountry, BillingPostalCode, Webpage, Phone1, Phone2, Categories, cType, "
             "UserRecord, TimeRecord from Company order by PKey");
    ASSERT_EQ(companies.size(), 2);
    // The numbers 5 and 6 are companyCategory and companyType, and 1 is UserRecord; all are
    // compared as text, so 5 must read back as "5".
    const QVariantList expectedCompany = {"Nordlicht Bau GmbH",
                                          "Nordlicht Bau GmbH",
                                          "Hafenstraße 12",
                                          "Hamburg",
                                          "HH",
                                          "Germany",
                                          "20457",
                                          "https://nordlicht.example",
                                          "+49 40 1234-0",
                                          "+49 40 1234-99",
                                          5,
                                          6,
                                          1};
    for (int i = 0; i < expectedCompany.size(); ++i)
        EXPECT_EQ(companies[0][i].toString(), expectedCompany[i].toString()) << i;
    EXPECT_GE(companies[0][13].toDateTime(), before);
    EXPECT_EQ(companies[1][7].toString(), ""); // Jan's own page is not his company's

    // The second run adds nothing.
    const QString all = snapshot();
    // Same store and options again: nothing may be added, created or linked, and no stamp
    // rewritten.
    auto second = contacts(kStore, o);
    ASSERT_TRUE(second.ok()) << second.error().toStdString();
    EXPECT_EQ(second->added, 0);
    EXPECT_EQ(second->companiesAdded, 0);
    EXPECT_EQ(second->personsLinked, 0);
    EXPECT_EQ(snapshot(), all);
}

// Names of existing persons match only with equal case, while company names match as the database
// compares them, so "acme" finds ACME.
TEST_F(MailClientImport, ExistingPersonsAreLinkedAndNamesCompareWithCase)
{
    // Two persons with UserRecord 7 and CompanyKey 0, and company ACME at key 20.
    run("INSERT INTO Person (PKey, FirstName, LastName, Fullname, CompanyKey, UserRecord) VALUES "
        "(10, 'Ann', 'Berg', 'Ann  Berg', 0, 7), (11, 'carl', 'west', 'carl  west', 0, 7);"
        "INSERT INTO Company (PKey, CompanyName) VALUES (20, 'ACME');");
    write("c.vcf", "BEGIN:VCARD\nVERSION:3.0\nN:Berg;Ann;;;\nORG:Nova Ltd\nEND:VCARD\n"
                   "BEGIN:VCARD\nVERSION:3.0\nN:West;Carl;;;\nORG:acme\nEND:VCARD\n"
                   // The same name at two companies: one person, of the later company.
                   "BEGIN:VCARD\nVERSION:3.0\nN:Dahl;Eva;;;\nORG:ACME\nEND:VCARD\n"
                   "BEGIN:VCARD\nVERSION:3.0\nN:Dahl;Eva;;;\nORG:Nova Ltd\nEND:VCARD\n");
    auto r = contacts(m_home.file("store"));
    ASSERT_TRUE(r.ok()) << r.error().toStdString();
    const long nova = scalar("select PKey from Company where CompanyName='Nova Ltd'").toLongLong();
    // Nova Ltd is the one new company; "acme" and "ACME" both reuse key 20, which keeps the count
    // at 2.
    EXPECT_GT(nova, 20);
    EXPECT_EQ(scalar("select count(*) from Company").toLongLong(), 2);
    // The existing Ann gets the new company; "Carl West" is not "carl west".
    EXPECT_EQ(scalar("select CompanyKey from Person where PKey=10").toLongLong(), nova);
    // Linking rewrites the stamp of the existing person, here from 7 to 1.
    EXPECT_EQ(scalar("select UserRecord from Person where PKey=10").toLongLong(), 1);
    EXPECT_EQ(scalar("select CompanyKey from Person where PKey=11").toLongLong(), 0);
    // collate binary picks only the new "Carl West", since the stored "carl west" stays unlinked
    // with CompanyKey 0.
    EXPECT_EQ(scalar("select CompanyKey from Person where FirstName='Carl' and LastName='West' "
                     "collate binary")
                  .toLongLong(),
              20); // the company's name compares as the database does
    // Eva appears on two cards but yields one row, carrying the key of the later card's company.
    const auto eva = rows("select CompanyKey from Person where LastName='Dahl'");
    ASSERT_EQ(eva.size(), 1);
    EXPECT_EQ(eva[0][0].toLongLong(), nova);
    // The new persons are Carl West and Eva Dahl; Ann counts as linked, not added.
    EXPECT_EQ(r->added, 2);
    EXPECT_EQ(r->personsLinked, 1);
}

TEST_F(MailClientImport, CancelOrFailureLeavesTheDatabaseAsItWas)
{
    // An existing Zoë Ångström with a different Fullname, so the run meets a known person as well
    // as new ones.
    run("INSERT INTO Person (PKey, FirstName, LastName, Fullname) VALUES (10, 'Zoë', "
        "'Ångström', 'x')");
    const QString all = snapshot();

    // Stopped after the third contact: two companies were already stored in the transaction.
    StopAfter stop(3);
    // StopAfter(3) returns false on the third item; the result is still ok() with cancelled set,
    // and the unchanged snapshot shows that the companies written before the stop were not kept.
    auto cancelled =
        importContacts(folders(kStore, MailItemKind::Contact), ContactImportOptions(), stop);
    ASSERT_TRUE(cancelled.ok()) << cancelled.error().toStdString();
    EXPECT_TRUE(cancelled->cancelled);
    EXPECT_EQ(stop.shown,
              (QStringList{"Nordlicht Bau GmbH", "#1 Bob  Miller", "#2 Jan Maria Łukasiewicz"}));
    EXPECT_EQ(snapshot(), all);

    // Without the right to create persons the save is refused, companies included.
    Session::current().rights.set(Right::PersonNew, 0);
    auto refused = contacts(kStore);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(snapshot(), all);
}

TEST_F(MailClientImport, TasksSkipEmptyAndKnownNames)
{
    // A known task name in project 9 while the import targets project 7; one of the two skips is a
    // name known in another project.
    run("INSERT INTO Task (PKey, TskName, Project) VALUES (5, 'approve PLANS', 9)");
    TaskImportOptions o;
    o.category = 2;
    o.type = 3;
    o.project = 7;
    NoImportObserver none;
    auto r = importTasks(folders(kStore, MailItemKind::Task), o, none);
    ASSERT_TRUE(r.ok()) << r.error().toStdString();
    // Six items: four added and two skipped.
    EXPECT_EQ(r->items, 6);
    EXPECT_EQ(r->added, 4);
    EXPECT_EQ(r->skipped, 2); // the empty subject, and a name known in another project
    // Indexes: 1 StartDate, 2 DeliveryDate, 3 Notes, 4 Status, 5 Categories, 6 cType, 7 Project, 8
    // UserRecord, 9 TimeRecord.
    const auto t = rows("select TskName, StartDate, DeliveryDate, Notes, Status, Categories, "
                        "cType, Project, UserRecord, TimeRecord from Task where PKey <> 5 "
                        "order by PKey");
    ASSERT_EQ(t.size(), 4);
    EXPECT_EQ(t[0][0].toString(), "Order steel");
    EXPECT_EQ(t[0][1].toDateTime(), QDateTime(QDate(2026, 12, 1), QTime(0, 0)));
    EXPECT_EQ(t[0][2].toDateTime(), QDateTime(QDate(2026, 12, 10), QTime(0, 0)));
    EXPECT_EQ(t[0][3].toString(), "Beams for hall B");
    // Categories, cType and Project come from the options 2, 3 and 7.
    EXPECT_EQ(t[0][5].toLongLong(), 2);
    EXPECT_EQ(t[0][6].toLongLong(), 3);
    EXPECT_EQ(t[0][7].toLongLong(), 7);
    EXPECT_EQ(t[0][8].toLongLong(), 1);
    EXPECT_TRUE(t[0][9].toDateTime().isValid());
    QStringList names;
    QList<qlonglong> statuses;
    for (const QVariantList &row : t) {
        names.append(row[0].toString());
        statuses.append(row[4].toLongLong());
    }
    EXPECT_EQ(names,
              (QStringList{"Order steel", "Pour foundation", "Old idea", "Ask about crane"}));
    // Statuses in the same key order as the names above.
    EXPECT_EQ(statuses, (QList<qlonglong>{1, 2, 5, 1}));
    EXPECT_TRUE(t[3][1].isNull()); // no dates at all

    // Every name is now known, so the second run adds nothing.
    auto again = importTasks(folders(kStore, MailItemKind::Task), o, none);
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again->added, 0);
}

TEST_F(MailClientImport, CalendarItemsWithTheirReminders)
{
    // Another user's event with the same subject on the same day keeps "Site meeting" out.
    run("INSERT INTO Calendar (ESubject, StartDate, UserRecord) VALUES ('SITE MEETING', " +
        QString::number(serialFromDateTime(QDateTime(QDate(2026, 12, 14), QTime(18, 0))), 'f', 6) +
        ", 2)");
    NoImportObserver none;
    // Initiator of each imported event is this key, checked at index 10 below.
    Session::current().CurrentPersonKey = 1;
    auto r = importCalendar(folders(kStore, MailItemKind::Calendar), none);
    ASSERT_TRUE(r.ok()) << r.error().toStdString();
    // The first run gives 3 added and 2 skipped; after the table is emptied it adds 4, so one item
    // of the store stays out even against an empty table.
    EXPECT_EQ(r->added, 3);
    EXPECT_EQ(r->skipped, 2);

    run("DELETE FROM Calendar");
    auto all = importCalendar(folders(kStore, MailItemKind::Calendar), none);
    ASSERT_TRUE(all.ok());
    EXPECT_EQ(all->added, 4);
    // Indexes: 4 Remind, 5 RemPeriod, 6 RemUnit, 7 RemDate, 8 UserRecord, 9 TimeRecord, 10
    // Initiator.
    const auto e = rows("select ESubject, StartDate, FinishDate, Notes, Remind, RemPeriod, "
                        "RemUnit, RemDate, UserRecord, TimeRecord, Initiator from Calendar "
                        "order by PKey");
    ASSERT_EQ(e.size(), 4);
    EXPECT_EQ(e[0][0].toString(), "Site meeting");
    EXPECT_EQ(e[0][1].toDateTime(), QDateTime(QDate(2026, 12, 14), QTime(10, 0)));
    EXPECT_EQ(e[0][2].toDateTime(), QDateTime(QDate(2026, 12, 14), QTime(11, 0)));
    EXPECT_EQ(e[0][3].toString(), "Bring the plans, please.\nAnd the helmets.");
    EXPECT_EQ(e[0][4].toLongLong(), 1);
    EXPECT_EQ(e[0][5].toDouble(), 15);
    EXPECT_EQ(e[0][6].toLongLong(), 1);
    // RemDate is the start less RemPeriod: 10:00 minus 15 minutes gives 9:45.
    EXPECT_EQ(e[0][7].toDateTime(), QDateTime(QDate(2026, 12, 14), QTime(9, 45)));
    EXPECT_EQ(e[0][8].toLongLong(), 1);
    EXPECT_TRUE(e[0][9].toDateTime().isValid());
    EXPECT_EQ(e[0][10].toLongLong(), 1);
    // Without an alarm the reminder is off with its minutes ready.
    EXPECT_EQ(e[1][4].toLongLong(), 0);
    EXPECT_EQ(e[1][5].toDouble(), 15);
    EXPECT_EQ(e[2][0].toString(), "Weekly review");

    // All events now match existing rows, so nothing more is added.
    auto again = importCalendar(folders(kStore, MailItemKind::Calendar), none);
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again->added, 0);
}

TEST_F(MailClientImport, ABrokenFileIsNamedAndTheOthersAreImported)
{
    // Builds a calendar file with one event and one task named after subject, so each good file
    // gives one item to each import.
    auto event = [](const char *subject) {
        return QByteArray("BEGIN:VCALENDAR\nVERSION:2.0\nPRODID:-//t//EN\nBEGIN:VEVENT\n"
                          "UID:") +
               subject +
               "@t\nDTSTAMP:20261201T000000Z\nDTSTART:20261214T100000\n"
               "DTEND:20261214T110000\nSUMMARY:" +
               subject + "\nEND:VEVENT\nBEGIN:VTODO\nUID:t" + subject + "\nSUMMARY:Task " +
               subject + "\nEND:VTODO\nEND:VCALENDAR\n";
    };
    write("a.ics", event("First"));
    // Text that is no calendar: each import must list this file as unreadable and go on with the
    // others.
    write("b.ics", "this is no calendar\n");
    write("c.ics", event("Third"));
    NoImportObserver none;
    for (MailItemKind kind : {MailItemKind::Calendar, MailItemKind::Task}) {
        SCOPED_TRACE(kind == MailItemKind::Calendar ? "calendar" : "tasks");
        // The same three files are run through both imports, each expecting the two good files
        // added.
        auto r = kind == MailItemKind::Calendar
                     ? importCalendar(folders(m_home.file("store"), kind), none)
                     : importTasks(folders(m_home.file("store"), kind), {}, none);
        ASSERT_TRUE(r.ok()) << r.error().toStdString();
        EXPECT_EQ(r->added, 2);
        ASSERT_EQ(r->unreadable.size(), 1);
        EXPECT_TRUE(r->unreadable[0].contains("b.ics")) << r->unreadable[0].toStdString();
        // The summary text must end with the heading and the unreadable file's entry.
        const QString text = importSummaryText(kind, r.value());
        EXPECT_TRUE(text.endsWith("These files could not be read:\n" + r->unreadable[0]))
            << text.toStdString();
    }
    EXPECT_EQ(
        scalar("select count(*) from Calendar where ESubject in ('First', 'Third')").toLongLong(),
        2);
    EXPECT_EQ(scalar("select count(*) from Task").toLongLong(), 2);

    // A contacts folder with a file gone since it was listed: the others are imported.
    QVector<MailClientFolder> f = folders(kStore, MailItemKind::Contact);
    // A folder whose list names gone.vcf, which was never written; it is reported as unreadable
    // while the store's contacts are still added.
    f.append({m_home.path(), {m_home.file("gone.vcf")}});
    auto contacts = importContacts(f, ContactImportOptions(), none);
    ASSERT_TRUE(contacts.ok()) << contacts.error().toStdString();
    EXPECT_GT(contacts->added, 0);
    ASSERT_EQ(contacts->unreadable.size(), 1);
    EXPECT_TRUE(contacts->unreadable[0].contains("gone.vcf"));
}

TEST_F(MailClientImport, APersonOnTwoCardsIsLinkedOnceAndStampedOnlyWhenChanged)
{
    // Ann exists with UserRecord 7 and TimeRecord 100, and both companies exist, so only a link
    // can change.
    run("INSERT INTO Person (PKey, FirstName, LastName, Fullname, CompanyKey, UserRecord, "
        "TimeRecord) VALUES (10, 'Ann', 'Berg', 'Ann  Berg', 0, 7, 100);"
        "INSERT INTO Company (PKey, CompanyName) VALUES (20, 'ACME'), (21, 'Nova Ltd');");
    write("c.vcf", "BEGIN:VCARD\nVERSION:3.0\nN:Berg;Ann;;;\nORG:ACME\nEND:VCARD\n"
                   "BEGIN:VCARD\nVERSION:3.0\nN:Berg;Ann;;;\nORG:Nova Ltd\nEND:VCARD\n");
    auto first = contacts(m_home.file("store"));
    ASSERT_TRUE(first.ok()) << first.error().toStdString();
    EXPECT_EQ(first->personsLinked, 1);
    // Two cards for Ann give one link, to the company of the later card, key 21.
    EXPECT_EQ(scalar("select CompanyKey from Person where PKey=10").toLongLong(), 21);
    EXPECT_EQ(scalar("select UserRecord from Person where PKey=10").toLongLong(), 1);

    // Restoring the old stamps lets the snapshot show whether the second run writes again; Ann
    // already points at 21, so it must not.
    run("UPDATE Person SET UserRecord=7, TimeRecord=100 WHERE PKey=10");
    const QString before = snapshot();
    auto second = contacts(m_home.file("store"));
    ASSERT_TRUE(second.ok()) << second.error().toStdString();
    EXPECT_EQ(second->personsLinked, 0);
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(
        importSummaryText(MailItemKind::Contact, second.value()).contains("0 persons linked"));
}

TEST_F(MailClientImport, FoldersOfTheStore)
{
    // Empty files suffice, since only names and places are listed; a/z.VCF.txt does not count as a
    // contact file, so folder a itself is not listed.
    write("b/x.vcf", "");
    write("a/sub/y.vcf", "");
    write("a/z.VCF.txt", "");
    write("c.ics", "");
    const auto f = folders(m_home.file("store"), MailItemKind::Contact);
    ASSERT_EQ(f.size(), 2);
    // Folders come in path order, a/sub before b.
    EXPECT_TRUE(f[0].path.endsWith("store/a/sub"));
    EXPECT_TRUE(f[1].files.first().endsWith("store/b/x.vcf"));
    // Links to folders outside the store are not followed.
    QDir().mkpath(m_home.file("outside"));
    write("../outside/o.vcf", "");
    // A link inside the store to a folder holding o.vcf; the count stays 2 because the link is not
    // followed.
    ASSERT_TRUE(QFile::link(m_home.file("outside"), m_home.file("store/link")));
    EXPECT_EQ(folders(m_home.file("store"), MailItemKind::Contact).size(), 2);
    // A path that does not exist is an error, not an empty list.
    EXPECT_FALSE(collectMailClientFolders(m_home.file("nothing"), MailItemKind::Task).ok());
    // A file is one folder of itself.
    const auto one = folders(m_home.file("store/c.ics"), MailItemKind::Contact);
    ASSERT_EQ(one.size(), 1);
    EXPECT_EQ(one[0].files.size(), 1);
}

TEST_F(MailClientImport, ApostrophesInNamesAreMatchedNotExecuted)
{
    // Apostrophes and SQL-like text in names; two runs check that the text is stored as written
    // and that the second run matches it instead of adding again.
    write("c.vcf", "BEGIN:VCARD\nVERSION:4.0\nN:O'Neill;Sean;;;\nORG:Smith's & Sons'--\n"
                   "END:VCARD\n");
    write("t.ics", "BEGIN:VCALENDAR\nBEGIN:VTODO\nSUMMARY:Sean's crane'); drop table Task;--\n"
                   "END:VTODO\nBEGIN:VEVENT\nDTSTART:20261214T100000\nSUMMARY:O'Neill's visit\n"
                   "END:VEVENT\nEND:VCALENDAR\n");
    NoImportObserver none;
    const QString store = m_home.file("store");
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        ASSERT_TRUE(contacts(store).ok());
        ASSERT_TRUE(importTasks(folders(store, MailItemKind::Task), {}, none).ok());
        ASSERT_TRUE(importCalendar(folders(store, MailItemKind::Calendar), none).ok());
        // The doubled quote in the SQL literal stands for one apostrophe.
        EXPECT_EQ(scalar("select count(*) from Person where LastName='O''Neill'").toLongLong(), 1);
        EXPECT_EQ(scalar("select CompanyName from Company").toString(), "Smith's & Sons'--");
        EXPECT_EQ(scalar("select TskName from Task").toString(),
                  "Sean's crane'); drop table Task;--");
        EXPECT_EQ(scalar("select count(*) from Calendar").toLongLong(), 1);
    }
}
