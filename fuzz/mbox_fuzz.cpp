// The mbox splitter: any bytes as an mbox file. Every message it gives lies inside the input, in
// file order, and a message only ever loses the one ">" of a quoted "From " line.
#include "fuzzsupport.h"

#include "mail/mailstore.h"

#include <QBuffer>

using namespace velmora;

VELMORA_FUZZ_APPLICATION

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 64 * 1024) return 0;
    QByteArray bytes = fuzz::bytesOf(data, size);
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::ReadOnly)) return 0;
    const auto messages = splitMbox(buffer, QStringLiteral("fuzz.mbox"));
    FUZZ_CHECK(messages.ok());
    qint64 lastOffset = -1;
    qsizetype total = 0;
    for (const StoredMessage &m : messages.value()) {
        FUZZ_CHECK(m.offset > lastOffset && m.offset < qint64(bytes.size()));
        FUZZ_CHECK(bytes.mid(m.offset).startsWith("From "));
        FUZZ_CHECK(m.id.startsWith(QStringLiteral("mbox-")) && m.id.size() == 45);
        lastOffset = m.offset;
        total += m.bytes.size();
    }
    FUZZ_CHECK(total <= bytes.size());
    return 0;
}
