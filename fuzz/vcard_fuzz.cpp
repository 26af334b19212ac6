// Contact files (.vcf) of the mail store: any bytes, read as vCards (2.1 to 4.0) and mapped to
// the contact items the import writes.
#include "fuzzsupport.h"

#include "mail/mailclientitems.h"
#include "mail/vcardreader.h"

using namespace velmora;

VELMORA_FUZZ_APPLICATION

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 128 * 1024) return 0;
    const QVector<VCard> cards = readVCards(fuzz::bytesOf(data, size));
    for (const VCard &card : cards) {
        for (const VCardProperty &p : card.properties) {
            FUZZ_CHECK(p.name == p.name.toUpper());
            p.components();
            p.text();
            p.hasType(QStringLiteral("work"));
            p.param(QStringLiteral("TYPE"));
        }
        const ContactItem c = contactFromVCard(card);
        FUZZ_CHECK(!c.birthday.isValid() || c.birthday.year() != 0);
    }
    return 0;
}
