// ADO XML rowsets as a server (or a client, on the server's side) may send them: any bytes.
// A rowset that reads is walked as a window would walk it, then written and read again: the
// second reading is the same record set, row by row, pending changes included.
#include "fuzzsupport.h"

#include "core/recordset.h"
#include "core/rowsetxml.h"

#include <cmath>

using namespace velmora;

VELMORA_FUZZ_APPLICATION

namespace {

bool same(const QVariant &a, const QVariant &b)
{
    const bool aNull = !a.isValid() || a.isNull();
    const bool bNull = !b.isValid() || b.isNull();
    if (aNull || bNull) return aNull == bNull;
    if (a.typeId() != b.typeId()) return false;
    if (a.typeId() == QMetaType::Double) {
        const double x = a.toDouble(), y = b.toDouble();
        return x == y || (std::isnan(x) && std::isnan(y));
    }
    return a == b;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 256 * 1024) return 0;
    Recordset rs;
    if (!readRowsetXml(fuzz::bytesOf(data, size), rs)) return 0;

    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        for (int f = 0; f < rs.fieldCount(); ++f) {
            rs.value(f);
            rs.originalValue(f);
        }

    auto xml = writeRowsetXml(rs);
    FUZZ_CHECK(xml.ok());
    Recordset again;
    const Status reread = readRowsetXml(xml.value(), again);
    if (!reread) std::fprintf(stderr, "%s\n", qPrintable(reread.error()));
    FUZZ_CHECK(reread.ok());
    FUZZ_CHECK(again.fieldCount() == rs.fieldCount());
    for (int f = 0; f < rs.fieldCount(); ++f) {
        FUZZ_CHECK(again.field(f).name == rs.field(f).name);
        FUZZ_CHECK(again.field(f).type == rs.field(f).type);
        FUZZ_CHECK(again.field(f).key == rs.field(f).key);
        FUZZ_CHECK(again.field(f).baseTable == rs.field(f).baseTable);
    }
    // Discarded rows do not travel.
    int r2 = 0;
    for (int r = 0; r < rs.storedRowCount(); ++r) {
        if (rs.storedStatus(r) == Recordset::RowStatus::Discarded) continue;
        FUZZ_CHECK(r2 < again.storedRowCount());
        FUZZ_CHECK(again.storedStatus(r2) == rs.storedStatus(r));
        for (int f = 0; f < rs.fieldCount(); ++f) {
            FUZZ_CHECK(same(again.storedValue(r2, f), rs.storedValue(r, f)));
            FUZZ_CHECK(same(again.storedOriginal(r2, f), rs.storedOriginal(r, f)));
        }
        ++r2;
    }
    FUZZ_CHECK(r2 == again.storedRowCount());
    return 0;
}
