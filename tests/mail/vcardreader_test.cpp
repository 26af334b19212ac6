// The vCard reader and the contact fields it gives, on the mail store of tests/data and on
// small cards written here.
#include "mail/mailclientitems.h"
#include "mail/vcardreader.h"
#include "tests/support/testsupport.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace velmora;

namespace {

// Uses EXPECT rather than ASSERT, because gtest's ASSERT works only in void functions. A failed
// open is recorded, and the empty result of readAll lets the test go on.
QByteArray fixture(const QString &name)
{
    QFile f(QStringLiteral(VELMORA_MAILSTORE "/") + name);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    return f.readAll();
}

} // namespace

TEST(VCardReader, Version30WithFoldsInsideCharactersAndEscapes)
{
    // The N components come in vCard order: family name, given name, additional names, prefix,
    // suffix. NOTE's folded lines are joined without the fold.
    const QVector<VCard> cards = readVCards(fixture("Contacts/work.vcf"));
    ASSERT_EQ(cards.size(), 2);
    EXPECT_EQ(cards[0].version, "3.0");
    EXPECT_EQ(cards[0].first("N")->components(), (QStringList{"Ångström", "Zoë", "", "Dr.", ""}));
    EXPECT_EQ(cards[0].first("NOTE")->text(),
              "A long note that is folded over several lines because it is longer than "
              "seventy-five octets; it ends here.");

    // contactFromVCard takes the title from the prefix, the first name from the given name and the
    // last name from the family name.
    const ContactItem c = contactFromVCard(cards[0]);
    EXPECT_EQ(c.title, "Dr.");
    EXPECT_EQ(c.firstName, "Zoë");
    EXPECT_EQ(c.middleName, "");
    EXPECT_EQ(c.lastName, "Ångström");
    EXPECT_EQ(c.companyName, "Nordlicht Bau GmbH");
    EXPECT_EQ(c.department, "Planung");
    EXPECT_EQ(c.jobTitle, "Bauleiterin");
    EXPECT_EQ(c.businessAddressStreet, "Hafenstraße 12");
    EXPECT_EQ(c.businessAddressCity, "Hamburg");
    EXPECT_EQ(c.businessAddressState, "HH");
    EXPECT_EQ(c.businessAddressPostalCode, "20457");
    EXPECT_EQ(c.businessAddressCountry, "Germany");
    EXPECT_EQ(c.homeAddressStreet, "Elbchaussee 1, Hinterhaus");
    EXPECT_EQ(c.homeAddressPostalCode, "22763");
    EXPECT_EQ(c.businessTelephoneNumber, "+49 40 1234-0");
    EXPECT_EQ(c.business2TelephoneNumber, "+49 40 1234-99");
    EXPECT_EQ(c.homeTelephoneNumber, "+49 40 555");
    EXPECT_EQ(c.mobileTelephoneNumber, "+49 170 1");
    EXPECT_EQ(c.businessFaxNumber, "+49 40 1234-1");
    EXPECT_EQ(c.email1Address, "z.angstrom@nordlicht.example"); // the preferred one
    EXPECT_EQ(c.webpage, "https://nordlicht.example");
    EXPECT_EQ(c.businessHomePage, "https://nordlicht.example");
    EXPECT_EQ(c.birthday, QDate(1980, 5, 17));
    // A card not marked as an organisation is a person.
    EXPECT_FALSE(c.organization);
}

TEST(VCardReader, Version40WithQuotedParametersUrisAndOrganisations)
{
    const QVector<VCard> cards = readVCards(fixture("Contacts/Friends/friends.vcf"));
    ASSERT_EQ(cards.size(), 2);
    const VCardProperty *tel = cards[0].first("TEL");
    ASSERT_TRUE(tel);
    // The "item1" group is split off the property name, and TYPE values match without case.
    EXPECT_EQ(tel->group, "item1");
    EXPECT_TRUE(tel->hasType("WORK"));
    EXPECT_TRUE(tel->hasType("voice"));
    // The quoted parameter keeps its colon, and its escaped newline becomes a real one.
    EXPECT_EQ(cards[0].first("ADR")->param("label"), "ul. Floriańska 3: Hof\nKraków");

    const ContactItem jan = contactFromVCard(cards[0]);
    EXPECT_EQ(jan.firstName, "Jan");
    EXPECT_EQ(jan.middleName, "Maria");
    EXPECT_EQ(jan.lastName, "Łukasiewicz");
    EXPECT_EQ(jan.businessTelephoneNumber, "+48-12-555-0100");
    EXPECT_EQ(jan.mobileTelephoneNumber, "+48-600-100-200");
    EXPECT_EQ(jan.homeAddressStreet, "ul. Floriańska 3");
    EXPECT_EQ(jan.homeAddressCity, "Kraków");
    EXPECT_EQ(jan.homeAddressCountry, "Poland");
    EXPECT_EQ(jan.email1Address, "jan@example.pl");
    EXPECT_FALSE(jan.birthday.isValid()); // --0412 has no year

    // The second card describes an organisation, so organization is set and its URL fills the
    // business home page.
    const ContactItem org = contactFromVCard(cards[1]);
    EXPECT_TRUE(org.organization);
    EXPECT_EQ(org.companyName, "Kraków Tools");
    EXPECT_EQ(org.businessHomePage, "https://krakow-tools.example.pl");
}

TEST(VCardReader, LinesOfEveryDialect)
{
    struct Case
    {
        const char *name;
        QByteArray text;
        const char *property;
        QString value; // text() of the first such property of the first card
    };
    // In the quoted-printable rows, '=' starts a byte only when two hex digits follow, as "=3D"
    // giving "="; "=-1", "=+F", "= 2" and the final "=4" stay as written. A card cut off before
    // END:VCARD still counts, and lines with no name before the colon are skipped.
    const Case cases[] = {
        {"tab continues a line", "BEGIN:VCARD\r\nNOTE:one\r\n\ttwo\r\nEND:VCARD\r\n", "NOTE",
         "onetwo"},
        {"lone CR line ends", "BEGIN:VCARD\rNOTE:a\\nb\\\\c\rEND:VCARD\r", "NOTE", "a\nb\\c"},
        {"property names without case", "begin:vcard\nnote:x\nend:vcard\n", "NOTE", "x"},
        {"byte order mark",
         "\xEF\xBB\xBF"
         "BEGIN:VCARD\nFN:Ann\nEND:VCARD\n",
         "FN", "Ann"},
        {"colon inside a quoted parameter", "BEGIN:VCARD\nNOTE;X-A=\"a:b;c\":value\nEND:VCARD\n",
         "NOTE", "value"},
        {"2.1 quoted-printable with soft break",
         "BEGIN:VCARD\nVERSION:2.1\nNOTE;ENCODING=QUOTED-PRINTABLE;CHARSET=UTF-8:Gr=C3=\n"
         "=BC=C3=9Fe\nEND:VCARD\n",
         "NOTE", "Grüße"},
        {"quoted-printable takes only two hex digits as a byte",
         "BEGIN:VCARD\nNOTE;ENCODING=QUOTED-PRINTABLE:a=-1b=+Fc= 2d=3De=4\nEND:VCARD\n", "NOTE",
         "a=-1b=+Fc= 2d=e=4"},
        {"2.1 Latin-1 charset", "BEGIN:VCARD\nNOTE;CHARSET=ISO-8859-1:M\xFCller\nEND:VCARD\n",
         "NOTE", "Müller"},
        {"card cut off at the end", "BEGIN:VCARD\nFN:Half\n", "FN", "Half"},
        {"lines that are no properties", "BEGIN:VCARD\ngarbage\n:novalue\nFN:Ok\nEND:VCARD", "FN",
         "Ok"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QVector<VCard> cards = readVCards(c.text);
        // Every row, including the cut-off card, must give exactly one card.
        ASSERT_EQ(cards.size(), 1);
        const VCardProperty *p = cards[0].first(c.property);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->text(), c.value);
    }
}

TEST(VCardReader, TwoPointOneTypesAndNamesFromFn)
{
    // Version 2.1 allows bare type words such as TEL;WORK;FAX. The first untyped TEL is the
    // business number and the second is business2. A card with only FN puts it into the last name,
    // an empty card still counts, and a line outside any card is ignored.
    const QVector<VCard> cards = readVCards("BEGIN:VCARD\nVERSION:2.1\nFN:Cher\n"
                                            "TEL;WORK;FAX:1\nTEL;HOME:2\nTEL:3\nTEL:4\n"
                                            "ADR:;;Main St 1;Town;;;\nEND:VCARD\n"
                                            "BEGIN:VCARD\nEND:VCARD\n"
                                            "outside:ignored\n");
    ASSERT_EQ(cards.size(), 2);
    const ContactItem c = contactFromVCard(cards[0]);
    EXPECT_EQ(c.lastName, "Cher");
    EXPECT_EQ(c.businessFaxNumber, "1");
    EXPECT_EQ(c.homeTelephoneNumber, "2");
    EXPECT_EQ(c.businessTelephoneNumber, "3");
    EXPECT_EQ(c.business2TelephoneNumber, "4");
    EXPECT_EQ(c.homeAddressStreet, "Main St 1"); // an address without a type is the home one
    // The empty card gives no name parts at all.
    const ContactItem empty = contactFromVCard(cards[1]);
    EXPECT_TRUE((empty.firstName + empty.middleName + empty.lastName).isEmpty());
}
