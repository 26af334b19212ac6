/*
 * Builds one vCard 4.0 byte stream from the Person and Company tables, limited by the session's
 * show rights. All companies are read first into a key-to-name map, so each person card can name
 * its employer in ORG. Person cards follow in key order, then company cards. CardWriter gathers
 * folded, CRLF-ended content lines, and each card opened with begin must be closed with end before
 * the next one starts. When a person category is given, only the companies that some exported
 * person works at are written.
 */
#include "mail/contactexport.h"

#include "core/conversions.h"
#include "core/dataaccess.h"
#include "core/recordset.h"
#include "core/safefile.h"
#include "core/session.h"
#include "mail/contentline.h"

#include <QCoreApplication>
#include <QHash>
#include <QSet>
#include <QUuid>

namespace velmora {
namespace {

// Cards keep the same UID from one export to the next, so that a phone updates its contact
// instead of adding another.
const QUuid kUidSpace(QStringLiteral("{5b0e7c2a-3f41-4e55-9a53-6d1c0b7f2e90}"));

// The UUID is a version 5 (name-based) hash of the fixed namespace and a text such as "person:42",
// so the same kind and key give the same UID on every export. The kind prefix keeps a person and a
// company with equal keys apart.
QString uid(const char *kind, long key)
{
    return QStringLiteral("urn:uuid:") +
           QUuid::createUuidV5(kUidSpace, QStringLiteral("%1:%2").arg(QLatin1String(kind)).arg(key))
               .toString(QUuid::WithoutBraces);
}

// Null reads as empty text, and surrounding spaces are dropped, so a blank field counts as absent
// everywhere below.
QString text(const Recordset &rs, const char *field)
{
    return NullToEmpty(rs.value(QLatin1String(field))).trimmed();
}

// Accepts a stored date, a date-time (only its day is kept) or text read by parseDateText; null
// gives an invalid date, which the caller takes as no birthday.
QDate dateOf(const QVariant &v)
{
    if (v.isNull()) return {};
    if (v.metaType().id() == QMetaType::QDate) return v.toDate();
    if (v.metaType().id() == QMetaType::QDateTime) return v.toDateTime().date();
    return parseDateText(v.toString()).date();
}

// Appends whole cards to one buffer that bytes returns; begin writes BEGIN, VERSION, KIND and UID,
// and nothing closes a card but end.
class CardWriter
{
public:
    void begin(const QString &kind, const QString &id)
    {
        m_out += "BEGIN:VCARD\r\nVERSION:4.0\r\n";
        line(QStringLiteral("KIND:") + kind);
        line(QStringLiteral("UID:") + id);
    }
    void end() { m_out += "END:VCARD\r\n"; }
    void line(const QString &l) { m_out += foldContentLine(l); }
    // A property with a text value, left out when the value is empty.
    void textProperty(const QString &nameAndParams, const QString &value)
    {
        if (!value.isEmpty()) line(nameAndParams + u':' + escapeContentText(value));
    }
    void address(const QString &type, const QStringList &street, const QString &city,
                 const QString &state, const QString &postalCode, const QString &country)
    {
        // Blank street lines are dropped and the rest joined by a line break, which
        // escapeContentText turns into "\n" in the value. If the street and every other part are
        // empty, no ADR line is written at all.
        QStringList lines;
        for (const QString &s : street)
            if (!s.isEmpty()) lines << s;
        const QString streetText = lines.join(u'\n');
        if ((streetText + city + state + postalCode + country).isEmpty()) return;
        // post office box; extended address; street; locality; region; postal code; country
        line(QStringLiteral("ADR;TYPE=") + type + u':' +
             structuredValue({QString(), QString(), streetText, city, state, postalCode, country}));
    }
    const QByteArray &bytes() const { return m_out; }

private:
    QByteArray m_out;
};

} // namespace

Result<QByteArray> exportContacts(const ContactExportOptions &options, ContactExportCount *count)
{
    using R = Result<QByteArray>;
    // What the user may not see in the program does not leave it in a file either.
    const Rights &rights = Session::current().rights;
    const bool showPersons = rights.has(Right::PersonShow);
    const bool showCompanies = rights.has(Right::CompanyShow);
    // Without either right the export fails, instead of producing an empty file.
    if (!showPersons && !showCompanies)
        return R::failure(QCoreApplication::translate(
            "Export", "You have no right to see persons or companies, so there is nothing to "
                      "export."));
    Recordset companies;
    if (Status st = OpenRecordset(companies, QStringLiteral("select * from Company order by PKey"));
        !st)
        return R::failure(st.error());
    // Keyed by PKey; a person whose CompanyKey is not in this map gets an empty name and therefore
    // no ORG line.
    QHash<long, QString> companyNames;
    for (companies.moveFirst(); !companies.eof(); companies.moveNext())
        companyNames.insert(ToLong(companies.value(QStringLiteral("PKey"))),
                            text(companies, "CompanyName"));

    QString personSql = QStringLiteral("select * from Person");
    if (options.personCategory > 0)
        personSql += QStringLiteral(" where Categories=%1").arg(options.personCategory);
    Recordset persons;
    // Without PersonShow the query still runs but 1=0 yields no rows, so only companies are
    // exported. For example, category 3 gives "select * from Person where Categories=3 and 1=0
    // order by PKey", and no category gives "... where 1=0 ...".
    if (!showPersons)
        personSql +=
            options.personCategory > 0 ? QStringLiteral(" and 1=0") : QStringLiteral(" where 1=0");
    if (Status st = OpenRecordset(persons, personSql + QStringLiteral(" order by PKey")); !st)
        return R::failure(st.error());

    CardWriter w;
    ContactExportCount n;
    QSet<long> usedCompanies;
    for (persons.moveFirst(); !persons.eof(); persons.moveNext()) {
        const long key = ToLong(persons.value(QStringLiteral("PKey")));
        const QString first = text(persons, "FirstName");
        const QString middle = text(persons, "MiddleName");
        const QString last = text(persons, "LastName");
        // FN must not be empty: the stored full name comes first, then first, middle and last name
        // joined, then the e-mail address.
        QString full = text(persons, "Fullname").simplified();
        if (full.isEmpty()) full = QStringList{first, middle, last}.join(u' ').simplified();
        if (full.isEmpty()) full = text(persons, "EmailAddress");
        w.begin(QStringLiteral("individual"), uid("person", key));
        w.line(QStringLiteral("FN:") + escapeContentText(full));
        // family; given; additional; honorific prefix; honorific suffix
        w.line(QStringLiteral("N:") + structuredValue({last, first, middle, text(persons, "Title"),
                                                       text(persons, "Suffix")}));
        const long companyKey = ToLong(persons.value(QStringLiteral("CompanyKey")));
        const QString company = companyNames.value(companyKey);
        const QString department = text(persons, "Department");
        // Company names stay out of the file without CompanyShow; usedCompanies records which
        // company cards the category filter lets through later.
        if (!company.isEmpty() && showCompanies) {
            usedCompanies.insert(companyKey);
            w.line(QStringLiteral("ORG:") +
                   structuredValue(department.isEmpty() ? QStringList{company}
                                                        : QStringList{company, department}));
        }
        w.textProperty(QStringLiteral("TITLE"), text(persons, "JobTitle"));
        w.address(QStringLiteral("home"),
                  {text(persons, "Street"), text(persons, "Street2"), text(persons, "Street3")},
                  text(persons, "City"), text(persons, "State"), text(persons, "PostalCode"),
                  text(persons, "Country"));
        w.textProperty(QStringLiteral("TEL;TYPE=work,voice"), text(persons, "Phone"));
        w.textProperty(QStringLiteral("TEL;TYPE=home,voice"), text(persons, "Phone2"));
        w.textProperty(QStringLiteral("TEL;TYPE=cell"), text(persons, "MobilePhone"));
        w.textProperty(QStringLiteral("TEL;TYPE=work,fax"), text(persons, "Fax"));
        w.textProperty(QStringLiteral("EMAIL"), text(persons, "EmailAddress"));
        w.textProperty(QStringLiteral("URL"), text(persons, "Webpage"));
        const QDate birthday = dateOf(persons.value(QStringLiteral("Birthday")));
        // Written in the basic date form, which the vCard reader's birthday pattern accepts with
        // or without hyphens.
        if (birthday.isValid())
            w.line(QStringLiteral("BDAY:") + birthday.toString(QStringLiteral("yyyyMMdd")));
        w.textProperty(QStringLiteral("NOTE"), NullToEmpty(persons.value(QStringLiteral("Notes"))));
        w.end();
        ++n.persons;
    }

    for (companies.moveFirst(); !companies.eof(); companies.moveNext()) {
        const long key = ToLong(companies.value(QStringLiteral("PKey")));
        const QString name = text(companies, "CompanyName");
        // A company without a name the import could not tell from any other.
        if (name.isEmpty() || !showCompanies) continue;
        // With a category, a company is written only when a person exported above works there.
        // Without CompanyShow this set stays empty, but such companies are already skipped by the
        // check before.
        if (options.personCategory > 0 && !usedCompanies.contains(key)) continue;
        w.begin(QStringLiteral("org"), uid("company", key));
        w.line(QStringLiteral("FN:") + escapeContentText(name));
        w.line(QStringLiteral("ORG:") + structuredValue({name}));
        w.address(QStringLiteral("work"),
                  {text(companies, "BillingAddress1"), text(companies, "BillingAddress2"),
                   text(companies, "BillingAddress3"), text(companies, "BillingAddress4")},
                  text(companies, "BillingCity"), text(companies, "BillingState"),
                  text(companies, "BillingPostalCode"), text(companies, "BillingCountry"));
        // Phone1 and Phone2 both go out as work voice numbers, with Phone1 first.
        w.textProperty(QStringLiteral("TEL;TYPE=work,voice"), text(companies, "Phone1"));
        w.textProperty(QStringLiteral("TEL;TYPE=work,voice"), text(companies, "Phone2"));
        w.textProperty(QStringLiteral("TEL;TYPE=work,fax"), text(companies, "Fax"));
        w.textProperty(QStringLiteral("EMAIL;TYPE=work"), text(companies, "Email"));
        w.textProperty(QStringLiteral("URL;TYPE=work"), text(companies, "Webpage"));
        w.textProperty(QStringLiteral("NOTE"),
                       NullToEmpty(companies.value(QStringLiteral("Comments"))));
        w.end();
        ++n.companies;
    }
    // The count is filled only on success, after both loops have run.
    if (count) *count = n;
    return w.bytes();
}

Status writeExportFile(const QString &path, const QByteArray &content)
{
    // The error from replaceFile is kept, prefixed with the path, so the message says which file
    // failed.
    if (Status st = replaceFile(path, content); !st)
        return Status::failure(
            QCoreApplication::translate("Export", "The file %1 could not be written: %2")
                .arg(path, st.error()));
    return Status();
}

} // namespace velmora
