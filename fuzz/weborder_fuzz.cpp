// Web-shop order e-mails: any body, any delimiters the options file may hold. The first three
// lines of an input are the delimiter, the alternative and "1" for a Shopvane sender; the rest
// is the body. Every field found is sent through every destination of the mapping.
#include "fuzzsupport.h"

#include "mail/mailtext.h"
#include "mail/weborder.h"

#include <QSet>

#include <cmath>

using namespace velmora;

VELMORA_FUZZ_APPLICATION

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 16 * 1024) return 0;
    const QString text = QString::fromUtf8(fuzz::bytesOf(data, size));
    const QStringList parts = text.split(u'\n');
    if (parts.size() < 4) return 0;
    const QString body = parts.mid(3).join(u'\n');
    const bool shopvane = parts[2].startsWith(u'1');

    const QString d = chooseOrderDelimiter(body, parts[0], parts[1]);
    FUZZ_CHECK(d == parts[0].trimmed() || d == parts[1].trimmed());
    const QVector<OrderField> fields = ParseOrderBody(body, d, shopvane);
    if (d.trimmed().isEmpty()) FUZZ_CHECK(fields.isEmpty());

    QVector<OrderMappingRow> rows;
    QSet<QString> labels;
    for (const OrderField &f : fields) {
        if (labels.size() >= 6 || labels.contains(f.label)) continue;
        labels.insert(f.label);
        for (const OrderDestination &dest : orderDestinations())
            rows.append({f.label, QString::fromLatin1(dest.caption), dest.code});
    }
    const OrderValues values = applyOrderMapping(fields, rows);
    for (double v : {values.quantity, values.price, values.total, values.estQuantity})
        FUZZ_CHECK(std::isfinite(v));
    for (const OrderField &f : fields) {
        materialIdListHas(f.value, f.label);
        ExtractNumber(f.value);
        SplitPersonName(f.value);
    }
    return 0;
}
