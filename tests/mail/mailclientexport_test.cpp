// Contacts and calendar going out: the files read by independent readers (Python's vobject and
// icalendar, as Debian ships them), and read back by our own imports without adding anything.
#include "core/conversions.h"
#include "mail/calendarexport.h"
#include "mail/contactexport.h"
#include "mail/mailclientimport.h"
#include "mail/mailclientitems.h"
#include "tests/edit/editorsession.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTimeZone>

using namespace velmora;
using namespace velmora::test;

namespace {

// A sample mail store set at build time. One person in it is checked below with an organisation
// and a birthday.
const QString kStore = QStringLiteral(VELMORA_MAILSTORE);

// Every property of every card: {name: [{v: value, type: [types]}]}, structured values as lists.
const char *kReadVCards = R"(
import sys, json, vobject
out = []
for c in vobject.readComponents(open(sys.argv[1], encoding='utf-8', newline='').read()):
    d = {}
    for name, items in c.contents.items():
        vals = []
        for it in items:
            v = it.value
            if name == 'n': v = [v.family, v.given, v.additional, v.prefix, v.suffix]
            elif name == 'adr': v = [v.box, v.extended, v.street, v.city, v.region, v.code, v.country]
            types = sorted(t.lower() for ts in it.params.get('TYPE', []) for t in ts.split(','))
            vals.append({'v': v, 'type': types})
        d[name] = vals
    out.append(d)
print(json.dumps(out))
)";

} // namespace

// Builds on EditorSession, whose run, scalar, rows and m_home these tests use. It adds helpers to
// write files, have Python read them, and take snapshots of the contact and calendar tables.
class MailClientExport : public EditorSession
{
protected:
    // Parent folders are created first. The path is returned so callers can hand it to a reader or
    // an import.
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_home.file(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // The JSON a Python script prints about `file`.
    QJsonArray readWithPython(const char *script, const QString &file)
    {
        // The script is written again on each call, so different readers can share one file name.
        const QString py = writeFile("reader.py", script);
        QProcess p;
        // Fixed interpreter path; the file to read is passed as the script's only argument.
        p.start("/usr/bin/python3", {py, file});
        // Waits up to 60 seconds.
        EXPECT_TRUE(p.waitForFinished(60000));
        const QByteArray err = p.readAllStandardError();
        // On a non-zero exit the error output, such as a Python traceback, is shown with the
        // failure.
        EXPECT_EQ(p.exitCode(), 0) << err.toStdString();
        // If the output is not a JSON array, an empty array is returned, and the size checks that
        // follow fail.
        return QJsonDocument::fromJson(p.readAllStandardOutput()).array();
    }
    // Joins every column of every row of four tables with '|'. Any added row or changed value
    // gives a different string, so comparing before and after shows whether an import changed
    // anything.
    QString snapshot()
    {
        QString out;
        for (const char *table : {"Person", "Company", "Task", "Calendar"})
            for (const QVariantList &row : rows(QStringLiteral("select * from ") + table))
                for (const QVariant &v : row)
                    out += v.toString() + u'|';
        return out;
    }
    Result<ImportSummary> importContactFile(const QString &path)
    {
        // Reads the exported file as a contact folder. If collecting fails the test is marked
        // failed, and the import still runs with no folders.
        auto folders = collectMailClientFolders(path, MailItemKind::Contact);
        EXPECT_TRUE(folders.ok()) << folders.error().toStdString();
        NoImportObserver none;
        return importContacts(folders.valueOr({}), {}, none);
    }
};

namespace {

// Matches on the first FN value. If none matches, the test fails and an empty object is returned,
// so later lookups find nothing instead of crashing.
QJsonObject cardNamed(const QJsonArray &cards, const QString &fn)
{
    for (const QJsonValue &c : cards)
        if (c["fn"][0]["v"].toString() == fn) return c.toObject();
    ADD_FAILURE() << "no card " << fn.toStdString();
    return {};
}

// Anything that is not an array gives an empty list.
QStringList strings(const QJsonValue &v)
{
    QStringList out;
    for (const QJsonValue &s : v.toArray())
        out << s.toString();
    return out;
}

// "value [types]" of each occurrence of a property.
QStringList values(const QJsonObject &card, const char *name)
{
    // For example, a mobile number gives "+49 170 30 [cell]", and a value without TYPE gives
    // "value []".
    QStringList out;
    for (const QJsonValue &p : card[name].toArray())
        out << p["v"].toString() + " [" + strings(p["type"]).join(',') + "]";
    return out;
}

} // namespace

// Exports the persons and companies of the sample store and of rows typed in here, checks each
// field as vobject reads it, then imports the file again and expects no change.
TEST_F(MailClientExport, ContactsAreVCardsEveryFieldReadByVobjectAndTheRoundTripAddsNothing)
{
    // The contacts of the mail store, and rows typed in the program with what a file must escape.
    NoImportObserver none;
    // The store is imported first, so its persons and companies are among the exported cards too.
    auto store = collectMailClientFolders(kStore, MailItemKind::Contact);
    ASSERT_TRUE(store.ok());
    ASSERT_TRUE(importContacts(store.value(), {}, none).ok());
    // The company name holds a comma and a semicolon, and the comment holds CRLF. vCard has to
    // escape all of these.
    run("INSERT INTO Company (CompanyName, Fullname, BillingAddress1, BillingAddress2, "
        "BillingCity, BillingState, BillingPostalCode, BillingCountry, Phone1, Phone2, Fax, Email, "
        "Webpage, Comments, Categories) VALUES ('Acme, Inc.; Werk 2', 'Acme', 'Hof 3', 'Halle B', "
        "'Köln', 'NRW', '50667', 'Germany', '+49 221 1', '+49 221 2', '+49 221 9', "
        "'info@acme.example', 'https://acme.example', 'Pays late;\r\nask Jo', 7)");
    const long acme = scalar("select PKey from Company where Fullname='Acme'").toLongLong();
    // About 197 characters with multibyte letters, well over 75 octets, so the line must be folded
    // and unfolded without splitting a character.
    const QString longNote = QString("Grüße aus Köln, Łódź und Zürich. ").repeated(6).trimmed();
    // O''Brien is SQL escaping for one quote. The birthday serial is written with 17 significant
    // digits so the stored date keeps its exact value.
    run(QStringLiteral(
            "INSERT INTO Person (Title, FirstName, MiddleName, LastName, Suffix, Fullname, "
            "JobTitle, "
            "Department, CompanyKey, Street, Street2, City, State, PostalCode, Country, Phone, "
            "Phone2, MobilePhone, Fax, EmailAddress, Webpage, Birthday, Notes, Categories) VALUES "
            "('Dr.', 'Siobhán', 'Marie', 'O''Brien', 'PhD', 'Siobhán Marie O''Brien', "
            "'Head of Sales; EMEA', 'Vertrieb', %1, 'Ring 5', '3. Stock', 'Köln', 'NRW', '50667', "
            "'Germany', '+49 221 10', '+49 221 20', '+49 170 30', '+49 221 40', "
            "'siobhan@acme.example', 'https://siobhan.example', %3, '%2', 7)")
            .arg(acme)
            .arg(longNote)
            .arg(QString::number(serialFromDate(QDate(1975, 2, 28)), 'g', 17)));

    ContactExportCount count;
    // Default options export every person and company.
    auto vcf = exportContacts({}, &count);
    ASSERT_TRUE(vcf.ok()) << vcf.error().toStdString();
    EXPECT_EQ(count.persons, int(scalar("select count(*) from Person").toLongLong()));
    // Three Company rows are expected in the export.
    EXPECT_EQ(count.companies, 3);
    for (const QByteArray &line : vcf->split('\n'))
        EXPECT_LE(line.size(), 76) << line.toStdString(); // 75 octets and the CR
    const QString file = writeFile("out/contacts.vcf", vcf.value());
    const QJsonArray cards = readWithPython(kReadVCards, file);
    // One card per exported person and one per company.
    ASSERT_EQ(cards.size(), count.persons + count.companies);

    const QJsonObject s = cardNamed(cards, "Siobhán Marie O'Brien");
    // Cards are written as vCard 4.0.
    EXPECT_EQ(s["version"][0]["v"].toString(), "4.0");
    EXPECT_EQ(s["kind"][0]["v"].toString(), "individual");
    // N comes in the order family, given, additional, prefix, suffix, taken from LastName,
    // FirstName, MiddleName, Title and Suffix.
    EXPECT_EQ(strings(s["n"][0]["v"]), (QStringList{"O'Brien", "Siobhán", "Marie", "Dr.", "PhD"}));
    // ORG is the linked company's name followed by the person's department.
    EXPECT_EQ(strings(s["org"][0]["v"]), (QStringList{"Acme, Inc.; Werk 2", "Vertrieb"}));
    // The semicolon in the job title comes back as text, so it was escaped.
    EXPECT_EQ(values(s, "title"), QStringList{"Head of Sales; EMEA []"});
    // Street and Street2 share the street field, joined by a newline. PO box and extended stay
    // empty.
    EXPECT_EQ(strings(s["adr"][0]["v"]),
              (QStringList{"", "", "Ring 5\n3. Stock", "Köln", "NRW", "50667", "Germany"}));
    EXPECT_EQ(strings(s["adr"][0]["type"]), QStringList{"home"});
    // Phone gives voice,work; Phone2 gives home,voice; MobilePhone gives cell; Fax gives fax,work.
    // Types appear sorted, as the script sorts them.
    EXPECT_EQ(values(s, "tel"), (QStringList{"+49 221 10 [voice,work]", "+49 221 20 [home,voice]",
                                             "+49 170 30 [cell]", "+49 221 40 [fax,work]"}));
    EXPECT_EQ(values(s, "email"), QStringList{"siobhan@acme.example []"});
    EXPECT_EQ(values(s, "url"), QStringList{"https://siobhan.example []"});
    // The serial for 28 Feb 1975 is written as a plain date, 19750228.
    EXPECT_EQ(values(s, "bday"), QStringList{"19750228 []"});
    // The folded note comes back whole after unfolding.
    EXPECT_EQ(values(s, "note"), QStringList{longNote + " []"});
    EXPECT_TRUE(s["uid"][0]["v"].toString().startsWith("urn:uuid:"));

    // A company card is named by CompanyName, not by its Fullname.
    const QJsonObject a = cardNamed(cards, "Acme, Inc.; Werk 2");
    EXPECT_EQ(a["kind"][0]["v"].toString(), "org");
    // An organisation card has no N property.
    EXPECT_FALSE(a.contains("n"));
    EXPECT_EQ(strings(a["org"][0]["v"]), QStringList{"Acme, Inc.; Werk 2"});
    EXPECT_EQ(strings(a["adr"][0]["v"]),
              (QStringList{"", "", "Hof 3\nHalle B", "Köln", "NRW", "50667", "Germany"}));
    // Company address, phone, email and URL are typed work, while the person's email and URL have
    // no type.
    EXPECT_EQ(strings(a["adr"][0]["type"]), QStringList{"work"});
    EXPECT_EQ(values(a, "tel"), (QStringList{"+49 221 1 [voice,work]", "+49 221 2 [voice,work]",
                                             "+49 221 9 [fax,work]"}));
    EXPECT_EQ(values(a, "email"), QStringList{"info@acme.example [work]"});
    EXPECT_EQ(values(a, "url"), QStringList{"https://acme.example [work]"});
    // The CRLF in the comment comes back as a single newline.
    EXPECT_EQ(values(a, "note"), QStringList{"Pays late;\nask Jo []"});

    // A person of the store, as the import stored it.
    const QJsonObject zoe = cardNamed(cards, "Zoë Ångström");
    // The store person's company and department, and below the birthday, as the store import saved
    // them.
    EXPECT_EQ(strings(zoe["org"][0]["v"]), (QStringList{"Nordlicht Bau GmbH", "Planung"}));
    EXPECT_EQ(values(zoe, "bday"), QStringList{"19800517 []"});

    // Our own import finds every person and company it describes.
    const QString before = snapshot();
    auto again = importContactFile(file);
    ASSERT_TRUE(again.ok()) << again.error().toStdString();
    // Every card was matched, and nothing was added, created or linked. The snapshot proves no
    // column changed.
    EXPECT_EQ(again->items, count.persons + count.companies);
    EXPECT_EQ(again->added, 0);
    EXPECT_EQ(again->companiesAdded, 0);
    EXPECT_EQ(again->personsLinked, 0);
    EXPECT_EQ(snapshot(), before);

    // Into an empty database the same file brings the same people, linked to their companies.
    run("DELETE FROM Person WHERE PKey > 1");
    run("DELETE FROM Company");
    auto fresh = importContactFile(file);
    ASSERT_TRUE(fresh.ok()) << fresh.error().toStdString();
    // The person is linked again to a company with the exported name, so ORG recreates the link.
    EXPECT_EQ(scalar("select c.CompanyName from Person p, Company c where c.PKey = p.CompanyKey "
                     "and p.LastName = 'O''Brien'")
                  .toString(),
              "Acme, Inc.; Werk 2");
    // The newline between Street and Street2 survives, and Phone2 and Fax return to their own
    // columns.
    EXPECT_EQ(scalar("select Street || '|' || Phone2 || '|' || Fax from Person where "
                     "LastName = 'O''Brien'")
                  .toString(),
              "Ring 5\n3. Stock|+49 221 20|+49 221 40");
}

// The only person in category 9 is exported, with the one company that person links to. The other
// person and the unlinked company stay out.
TEST_F(MailClientExport, ACategoryExportsItsPersonsAndTheirCompaniesOnly)
{
    run("INSERT INTO Company (CompanyName) VALUES ('Kept GmbH')");
    run("INSERT INTO Company (CompanyName) VALUES ('Other AG')");
    const long kept = scalar("select PKey from Company where CompanyName='Kept GmbH'").toLongLong();
    run(QStringLiteral("INSERT INTO Person (FirstName, LastName, Categories, CompanyKey) VALUES "
                       "('In', 'Side', 9, %1)")
            .arg(kept));
    run("INSERT INTO Person (FirstName, LastName, Categories) VALUES ('Out', 'Side', 8)");
    ContactExportOptions o;
    o.personCategory = 9;
    ContactExportCount count;
    auto vcf = exportContacts(o, &count);
    ASSERT_TRUE(vcf.ok()) << vcf.error().toStdString();
    EXPECT_EQ(count.persons, 1);
    EXPECT_EQ(count.companies, 1);
    EXPECT_TRUE(vcf->contains("FN:In Side"));
    EXPECT_TRUE(vcf->contains("FN:Kept GmbH"));
    // "Out" appears nowhere in the file, not even as part of another value.
    EXPECT_FALSE(vcf->contains("Out"));
    EXPECT_FALSE(vcf->contains("Other AG"));
}

namespace {

// The events and to-dos of a calendar as the icalendar package reads them, zones resolved.
const char *kReadICalendar = R"(
import sys, json, datetime, icalendar
cal = icalendar.Calendar.from_ical(open(sys.argv[1], 'rb').read())
out = {'events': [], 'todos': [], 'zones': [], 'prodid': str(cal.get('PRODID', ''))}
def people(c, name):
    v = c.get(name, [])
    if not isinstance(v, list): v = [v]
    return [str(a) + ' ' + str(a.params.get('CN', '')) for a in v]
for c in cal.walk():
    if c.name == 'VTIMEZONE':
        out['zones'].append(str(c['TZID']))
    elif c.name == 'VEVENT':
        e = {k: str(c.get(k, '')) for k in ('SUMMARY', 'LOCATION', 'DESCRIPTION', 'UID')}
        for k in ('DTSTART', 'DTEND'):
            d = c.decoded(k)
            e[k] = d.astimezone(datetime.timezone.utc).strftime('%Y-%m-%dT%H:%M:%SZ')
            e[k + '_TZID'] = str(c[k].params.get('TZID', ''))
        e['ORGANIZER'] = people(c, 'ORGANIZER')
        e['ATTENDEE'] = people(c, 'ATTENDEE')
        alarms = []
        for a in c.walk('VALARM'):
            t = a.decoded('TRIGGER')
            alarms.append(str(a['ACTION']) + ' ' + (str(int(t.total_seconds())) if isinstance(t, datetime.timedelta)
                          else t.astimezone(datetime.timezone.utc).strftime('%Y-%m-%dT%H:%M:%SZ')))
        e['VALARM'] = alarms
        out['events'].append(e)
    elif c.name == 'VTODO':
        t = {k: str(c.get(k, '')) for k in ('SUMMARY', 'DESCRIPTION', 'STATUS')}
        t['PERCENT'] = int(c.get('PERCENT-COMPLETE', -1))
        for k in ('DTSTART', 'DUE'):
            t[k] = c.decoded(k).isoformat() if k in c else ''
        out['todos'].append(t)
print(json.dumps([out]))
)";

// Matches on SUMMARY. If none matches, the test fails and an empty object is returned.
QJsonObject named(const QJsonArray &list, const QString &summary)
{
    for (const QJsonValue &v : list)
        if (v["SUMMARY"].toString() == summary) return v.toObject();
    ADD_FAILURE() << "no item " << summary.toStdString();
    return {};
}

// Reads the wall time in the given zone and converts it to UTC. For example, 09:30 in Berlin on 14
// July gives "2026-07-14T07:30:00Z".
QString utc(const QDateTime &wall, const QTimeZone &zone)
{
    return QDateTime(wall.date(), wall.time(), zone).toUTC().toString("yyyy-MM-dd'T'HH:mm:ss'Z'");
}

} // namespace

// A stored date: the serial number the database keeps.
QString at(int y, int m, int d, int h, int min)
{
    // Written with 17 significant digits so the serial loses no minutes when put into SQL text.
    return QString::number(serialFromDateTime(QDateTime(QDate(y, m, d), QTime(h, min))), 'g', 17);
}

// Adds two persons, a user for the first of them, three events, and three tasks, one of which has
// no dates.
class CalendarExport : public MailClientExport
{
protected:
    void SetUp() override
    {
        // The base SetUp runs first, so these rows go into the fixture's own database.
        MailClientExport::SetUp();
        run("INSERT INTO Person (PKey, FirstName, LastName, Fullname, EmailAddress) VALUES "
            "(21, 'Ann', 'Lee', 'Ann Lee', 'ann@x.example')");
        // This person has no email address and has quotes in Fullname. As an attendee they get a
        // urn:uuid address and a name without quotes.
        run("INSERT INTO Person (PKey, FirstName, LastName, Fullname) VALUES "
            "(22, 'Bo', 'Nø', 'Bo \"B\" Nø')");
        // User 7 is tied to person 21, which the user filter test relies on.
        run("INSERT INTO users (PKey, UserName, PersonKey, Status) VALUES (7, 'ann', 21, 1)");
        // Summer and winter time in Berlin; a reminder in hours; one in months (a date).
        run("INSERT INTO Calendar (PKey, ESubject, ELocation, StartDate, FinishDate, Initiator, "
            "Remind, RemPeriod, RemUnit, RemDate, Notes, UserRecord) VALUES "
            "(1, 'Site visit, phase 2', 'Köln; Hall B', " +
            at(2026, 7, 14, 9, 30) +
            ", "
            "" +
            at(2026, 7, 14, 11, 0) + ", 21, 1, 2, 2, " + at(2026, 7, 14, 7, 30) +
            ", 'Bring boots\nand "
            "helmet', 7)");
        // The organiser is person 22. The reminder date is a month before the start.
        run("INSERT INTO Calendar (PKey, ESubject, StartDate, FinishDate, Initiator, Remind, "
            "RemPeriod, RemUnit, RemDate, UserRecord) VALUES (2, 'Year review', "
            "" +
            at(2026, 12, 15, 14, 0) + ", " + at(2026, 12, 15, 15, 30) + ", 22, 1, 1, 5, " +
            at(2026, 11, 15, 14, 0) + ", 1)");
        // No reminder, so this event gets no alarm.
        run("INSERT INTO Calendar (PKey, ESubject, StartDate, FinishDate, UserRecord) VALUES "
            "(3, 'Old meeting', " +
            at(2025, 1, 10, 8, 0) + ", " + at(2025, 1, 10, 9, 0) + ", 1)");
        run("INSERT INTO CalParticipant (CalendarKey, PersonKey) VALUES (1, 22)");
        run("INSERT INTO CalParticipant (CalendarKey, PersonKey) VALUES (2, 21)");
        // Task 11 is managed by person 21 and runs 1–20 July. Status 2 is expected to come out as
        // IN-PROCESS.
        run("INSERT INTO Task (PKey, TskName, StartDate, DeliveryDate, PercentComplete, Status, "
            "Manager, Notes) VALUES (11, 'Pour foundation', " +
            at(2026, 7, 1, 0, 0) + ", " + at(2026, 7, 20, 0, 0) +
            ", 40, 2, "
            "21, 'Concrete; C25/30')");
        // Status 4 with 100 percent is expected to come out as COMPLETED.
        run("INSERT INTO Task (PKey, TskName, StartDate, DeliveryDate, PercentComplete, Status, "
            "Manager) VALUES (12, 'Hand over', " +
            at(2026, 8, 1, 0, 0) + ", " + at(2026, 8, 1, 0, 0) + ", 100, 4, 22)");
        // No dates at all.
        run("INSERT INTO Task (PKey, TskName, Status) VALUES (13, 'Someday', 1)");
    }
};

// Exports with the Berlin zone and has Python's icalendar read it back. Times, zone, organiser,
// attendees, alarms and task fields are checked, and the program's own reader is checked on the
// same text.
TEST_F(CalendarExport, EventsAndTasksReadByIcalendarWithZonesAttendeesAndAlarms)
{
    const QTimeZone berlin("Europe/Berlin");
    ASSERT_TRUE(berlin.isValid());
    CalendarExportOptions o;
    o.zone = berlin;
    CalendarExportCount count;
    auto ics = exportCalendar(o, &count);
    ASSERT_TRUE(ics.ok()) << ics.error().toStdString();
    // All three events are exported, including the 2025 meeting, since no date range is given.
    EXPECT_EQ(count.events, 3);
    EXPECT_EQ(count.tasks, 2); // the task without dates has nowhere to show
    const QString file = writeFile("out/calendar.ics", ics.value());
    const QJsonArray read = readWithPython(kReadICalendar, file);
    // The script prints a one-element array holding the whole calendar.
    ASSERT_EQ(read.size(), 1);
    const QJsonObject cal = read[0].toObject();
    // Exactly one VTIMEZONE, for the zone the file uses.
    EXPECT_EQ(strings(cal["zones"]), QStringList{"Europe/Berlin"});

    const QJsonObject visit = named(cal["events"].toArray(), "Site visit, phase 2");
    EXPECT_EQ(visit["LOCATION"].toString(), "Köln; Hall B");
    // The comma, the semicolon and the newline survive escaping.
    EXPECT_EQ(visit["DESCRIPTION"].toString(), "Bring boots\nand helmet");
    EXPECT_EQ(visit["DTSTART_TZID"].toString(), "Europe/Berlin");
    // Checked both against the zone database and as a literal string.
    EXPECT_EQ(visit["DTSTART"].toString(),
              utc(QDateTime(QDate(2026, 7, 14), QTime(9, 30)), berlin));
    EXPECT_EQ(visit["DTSTART"].toString(), "2026-07-14T07:30:00Z"); // summer time: UTC+2
    EXPECT_EQ(visit["DTEND"].toString(), "2026-07-14T09:00:00Z");
    // The Initiator (person 21) becomes the ORGANIZER, with a mailto address and the CN from
    // Fullname.
    EXPECT_EQ(strings(visit["ORGANIZER"]), QStringList{"mailto:ann@x.example Ann Lee"});
    ASSERT_EQ(visit["ATTENDEE"].toArray().size(), 1);
    // Person 22 has no email, so the attendee address falls back to a urn:uuid.
    EXPECT_TRUE(visit["ATTENDEE"][0].toString().startsWith("urn:uuid:"));
    EXPECT_TRUE(visit["ATTENDEE"][0].toString().endsWith(" Bo B Nø"));
    // A relative trigger in seconds: two hours before the 09:30 start is -7200, which is the
    // stored 07:30 reminder.
    EXPECT_EQ(strings(visit["VALARM"]), QStringList{"DISPLAY -7200"});

    const QJsonObject review = named(cal["events"].toArray(), "Year review");
    EXPECT_EQ(review["DTSTART"].toString(), "2026-12-15T13:00:00Z"); // winter time: UTC+1
    EXPECT_EQ(strings(review["ATTENDEE"]), QStringList{"mailto:ann@x.example Ann Lee"});
    // The month-based reminder is an absolute time: 15 Nov 14:00 Berlin, which is 13:00 UTC.
    EXPECT_EQ(strings(review["VALARM"]), QStringList{"DISPLAY 2026-11-15T13:00:00Z"});
    EXPECT_TRUE(named(cal["events"].toArray(), "Old meeting")["VALARM"].toArray().isEmpty());

    const QJsonObject pour = named(cal["todos"].toArray(), "Pour foundation");
    EXPECT_EQ(pour["STATUS"].toString(), "IN-PROCESS");
    EXPECT_EQ(pour["PERCENT"].toInt(), 40);
    // The task dates are read back as plain dates, not date-times.
    EXPECT_EQ(pour["DTSTART"].toString(), "2026-07-01");
    EXPECT_EQ(pour["DUE"].toString(), "2026-07-20");
    EXPECT_EQ(pour["DESCRIPTION"].toString(), "Concrete; C25/30");
    const QJsonObject hand = named(cal["todos"].toArray(), "Hand over");
    EXPECT_EQ(hand["STATUS"].toString(), "COMPLETED");
    EXPECT_EQ(hand["PERCENT"].toInt(), 100);

    // Our own reader follows the zone the file defines, in summer and in winter.
    auto ours = readICalendar(ics.value());
    ASSERT_TRUE(ours.ok()) << ours.error().toStdString();
    ASSERT_EQ(ours->events.size(), 3);
    // The 2025 meeting reads back first, so index 1 is the visit and index 2 the review.
    EXPECT_EQ(ours->events[1].start.toUTC(),
              QDateTime(QDate(2026, 7, 14), QTime(7, 30), QTimeZone::utc()));
    EXPECT_EQ(ours->events[2].start.toUTC(),
              QDateTime(QDate(2026, 12, 15), QTime(13, 0), QTimeZone::utc()));
    // 120 minutes, the same two hours as the -7200-second trigger.
    EXPECT_DOUBLE_EQ(ours->events[1].reminderMinutesBeforeStart, 120);
}

TEST_F(CalendarExport, ARoundTripThroughTheImportsAddsNothing)
{
    auto ics = exportCalendar({}); // the zone of this machine, as the rows are stored
    ASSERT_TRUE(ics.ok()) << ics.error().toStdString();
    const QString file = writeFile("out/calendar.ics", ics.value());
    // The exported file is read as a calendar folder, then used by both the event import and the
    // task import.
    auto folders = collectMailClientFolders(file, MailItemKind::Calendar);
    ASSERT_TRUE(folders.ok());
    const QString before = snapshot();
    NoImportObserver none;
    auto events = importCalendar(folders.value(), none);
    ASSERT_TRUE(events.ok()) << events.error().toStdString();
    EXPECT_EQ(events->items, 3);
    // All three events are found and none is added.
    EXPECT_EQ(events->added, 0);
    auto tasks = importTasks(folders.value(), {}, none);
    ASSERT_TRUE(tasks.ok()) << tasks.error().toStdString();
    // Two tasks, since the undated task was never exported.
    EXPECT_EQ(tasks->items, 2);
    EXPECT_EQ(tasks->added, 0);
    // Neither import changed any column of the four tables.
    EXPECT_EQ(snapshot(), before);

    // Into an empty calendar the file brings the events back at the same times.
    run("DELETE FROM Calendar");
    auto fresh = importCalendar(folders.value(), none);
    ASSERT_TRUE(fresh.ok());
    // All three events come back, and the visit is again stored at 09:30 local time.
    EXPECT_EQ(fresh->added, 3);
    EXPECT_EQ(
        scalar("select StartDate from Calendar where ESubject='Site visit, phase 2'").toDateTime(),
        QDateTime(QDate(2026, 7, 14), QTime(9, 30)));
}

// A user's export holds the events they own or take part in, and the tasks whose manager is their
// person. A date range then keeps only items that overlap it.
TEST_F(CalendarExport, AUserGetsTheirOwnAndTheirPersonsItemsWithinTheDays)
{
    CalendarExportOptions o;
    o.userKey = 7; // Ann: owns event 1, takes part in 2, manages task 11
    CalendarExportCount count;
    auto ics = exportCalendar(o, &count);
    ASSERT_TRUE(ics.ok()) << ics.error().toStdString();
    // Events 1 and 2; the 2025 meeting belongs to neither person 21 nor user 7.
    EXPECT_EQ(count.events, 2);
    // Only task 11; task 12 is managed by person 22.
    EXPECT_EQ(count.tasks, 1);
    EXPECT_FALSE(ics->contains("Old meeting"));
    EXPECT_FALSE(ics->contains("Hand over"));

    o.from = QDate(2026, 7, 15);
    o.to = QDate(2026, 12, 31);
    // Overlap decides: the foundation task runs 1–20 July, so it reaches into a range that starts
    // on the 15th, and the review on 15 December is inside the range.
    ASSERT_TRUE(exportCalendar(o, &count).ok());
    EXPECT_EQ(count.events, 1); // the visit ended the day before
    EXPECT_EQ(count.tasks, 1);  // the foundation runs to the 20th
}
