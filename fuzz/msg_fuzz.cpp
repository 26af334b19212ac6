// Outlook .msg files dropped on the import or found in a folder: any bytes, read through
// libgsf's OLE compound-file reader and our reading of the MAPI property streams.
#include "fuzzsupport.h"

#include "mail/mailmessage.h"
#include "mail/mailtext.h"

using namespace velmora;

VELMORA_FUZZ_APPLICATION

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 512 * 1024) return 0;
    const QByteArray raw = fuzz::bytesOf(data, size);
    auto read = readMsgData(raw);
    if (!read) return 0;
    const MailMessage &m = read.value();
    m.senderAddress();
    m.recipientAddress();
    FUZZ_CHECK(!m.importId(raw).isEmpty());
    SplitPersonName(m.from);
    for (const MailAttachment &a : m.attachments) {
        const QString safe = safeBaseName(a.fileName, QStringLiteral("attachment"));
        FUZZ_CHECK(!safe.isEmpty() && !safe.startsWith(u'.') && !safe.contains(u'/'));
    }
    return 0;
}
