/*
 * Turns one parsed vCard into a ContactItem: names come from N (or FN), the company from ORG, and
 * repeated ADR, TEL, EMAIL and URL properties are sorted into fields. For each field the first
 * matching property wins; setIfEmpty and the have flags leave a filled field alone, so later
 * duplicates are ignored. A card counts as an organization through KIND:org or X-ABSHOWAS:COMPANY,
 * and that decides how its company name and business web page fall back.
 */
#include "mail/mailclientitems.h"
#include "mail/vcardreader.h"

#include <QRegularExpression>

namespace velmora {
namespace {

// Missing trailing components read as empty, so short N, ORG or ADR values can be indexed without
// a check.
QString part(const QStringList &parts, int index)
{
    return index < parts.size() ? parts.at(index).trimmed() : QString();
}

// A structured name part may list several values ("Anna,Maria"): they are one name here.
QString namePart(const QStringList &parts, int index)
{
    QString text = part(parts, index);
    text.replace(u',', u' ');
    return text.simplified();
}

// "tel:+1-555-0100" of a 4.0 URI value is the number itself.
QString telephone(const VCardProperty &p)
{
    QString number = p.text().trimmed();
    if (number.startsWith(QLatin1String("tel:"), Qt::CaseInsensitive)) number = number.mid(4);
    return number;
}

bool preferred(const VCardProperty &p)
{
    // Matches a TYPE of pref or a PREF parameter of exactly "1"; any other PREF value does not
    // count.
    return p.hasType(QStringLiteral("pref")) || p.param(QStringLiteral("PREF")) == u'1';
}

QDate birthday(const VCardProperty &p)
{
    // A birthday marked VALUE=text is free text, so no date is read from it.
    if (p.param(QStringLiteral("VALUE")).compare(QLatin1String("text"), Qt::CaseInsensitive) == 0)
        return {};
    // "1980-05-17", "19800517", either with a time after "T"; "--0517" has no year.
    static const QRegularExpression form(QStringLiteral("^(\\d{4})-?(\\d{2})-?(\\d{2})(?:T.*)?$"));
    const QRegularExpressionMatch m = form.match(p.text().trimmed());
    if (!m.hasMatch()) return {};
    // Numbers out of range, such as month 13, give an invalid QDate, which is treated the same as
    // no birthday.
    return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
}

struct Address
{
    QString street, city, state, postalCode, country;
};

Address address(const VCardProperty &p)
{
    // post office box; extended address; street; locality; region; postal code; country
    const QStringList parts = p.components();
    QStringList street;
    // The street comes first, then the extended address, then the post office box, skipping empty
    // ones; for example, ";Apt 4;Main St 1;..." gives "Main St 1, Apt 4".
    for (int i : {2, 1, 0})
        if (!part(parts, i).isEmpty()) street.append(part(parts, i));
    return {street.join(QStringLiteral(", ")), part(parts, 3), part(parts, 4), part(parts, 5),
            part(parts, 6)};
}

void setIfEmpty(QString &field, const QString &value)
{
    if (field.isEmpty()) field = value;
}

} // namespace

ContactItem contactFromVCard(const VCard &card)
{
    ContactItem c;
    if (const VCardProperty *n = card.first(QStringLiteral("N"))) {
        const QStringList parts = n->components();
        c.lastName = namePart(parts, 0);
        c.firstName = namePart(parts, 1);
        c.middleName = namePart(parts, 2);
        c.title = namePart(parts, 3);
    }
    const VCardProperty *kind = card.first(QStringLiteral("KIND"));
    const VCardProperty *showAs = card.first(QStringLiteral("X-ABSHOWAS"));
    c.organization =
        (kind && kind->text().trimmed().compare(QLatin1String("org"), Qt::CaseInsensitive) == 0) ||
        (showAs &&
         showAs->text().trimmed().compare(QLatin1String("COMPANY"), Qt::CaseInsensitive) == 0);
    // A card without name parts, such as a company card, keeps its display name in lastName.
    if (c.firstName.isEmpty() && c.middleName.isEmpty() && c.lastName.isEmpty())
        if (const VCardProperty *fn = card.first(QStringLiteral("FN")))
            c.lastName = fn->text().simplified();

    if (const VCardProperty *org = card.first(QStringLiteral("ORG"))) {
        const QStringList parts = org->components();
        c.companyName = part(parts, 0);
        c.department = part(parts, 1);
    }
    // An organization card without ORG takes its name from lastName, which may have come from FN
    // above.
    if (c.organization && c.companyName.isEmpty()) c.companyName = c.lastName;
    if (const VCardProperty *title = card.first(QStringLiteral("TITLE")))
        c.jobTitle = title->text().trimmed();

    bool haveHome = false;
    bool haveWork = false;
    for (const VCardProperty *p : card.all(QStringLiteral("ADR"))) {
        const bool work = p->hasType(QStringLiteral("work"));
        // An ADR without TYPE=work counts as home. One typed both work and home fills the business
        // address, or the home address if a business address is already set.
        const bool home = p->hasType(QStringLiteral("home")) || !work;
        const Address a = address(*p);
        if (work && !haveWork) {
            haveWork = true;
            c.businessAddressStreet = a.street;
            c.businessAddressCity = a.city;
            c.businessAddressState = a.state;
            c.businessAddressPostalCode = a.postalCode;
            c.businessAddressCountry = a.country;
        } else if (home && !haveHome) {
            haveHome = true;
            c.homeAddressStreet = a.street;
            c.homeAddressCity = a.city;
            c.homeAddressState = a.state;
            c.homeAddressPostalCode = a.postalCode;
            c.homeAddressCountry = a.country;
        }
    }

    for (const VCardProperty *p : card.all(QStringLiteral("TEL"))) {
        const QString number = telephone(*p);
        if (number.isEmpty()) continue;
        if (p->hasType(QStringLiteral("fax"))) {
            // There is no field for a home fax, so such numbers are dropped.
            if (!p->hasType(QStringLiteral("home"))) setIfEmpty(c.businessFaxNumber, number);
        } else if (p->hasType(QStringLiteral("cell"))) {
            setIfEmpty(c.mobileTelephoneNumber, number);
        } else if (p->hasType(QStringLiteral("pager")) || p->hasType(QStringLiteral("video")) ||
                   p->hasType(QStringLiteral("textphone"))) {
            continue;
        } else if (p->hasType(QStringLiteral("home"))) {
            setIfEmpty(c.homeTelephoneNumber, number);
        } else if (c.businessTelephoneNumber.isEmpty()) {
            c.businessTelephoneNumber = number;
        } else {
            setIfEmpty(c.business2TelephoneNumber, number);
        }
    }

    const QVector<const VCardProperty *> emails = card.all(QStringLiteral("EMAIL"));
    // A preferred address wins regardless of order; otherwise the first EMAIL is taken.
    for (const VCardProperty *p : emails)
        if (preferred(*p) && c.email1Address.isEmpty()) c.email1Address = p->text().trimmed();
    if (c.email1Address.isEmpty() && !emails.isEmpty())
        c.email1Address = emails.first()->text().trimmed();

    for (const VCardProperty *p : card.all(QStringLiteral("URL"))) {
        const QString url = p->text().trimmed();
        setIfEmpty(c.webpage, url);
        // The first URL of any type becomes the web page, and the first work URL the business home
        // page. An organization without a work URL uses its web page there as well.
        if (p->hasType(QStringLiteral("work"))) setIfEmpty(c.businessHomePage, url);
    }
    if (c.organization) setIfEmpty(c.businessHomePage, c.webpage);

    if (const VCardProperty *bday = card.first(QStringLiteral("BDAY")))
        c.birthday = birthday(*bday);
    return c;
}

} // namespace velmora
