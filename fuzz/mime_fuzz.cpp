// E-mail messages as they arrive over POP3 or lie in a mail store: any bytes. The MIME reader
// (GMime) and, for what it refuses, our reader of the raw header lines; then the text
// procedures the import runs on the headers, and the file names of the attachments.
#include "fuzzsupport.h"

#include "mail/mailmessage.h"
#include "mail/mailtext.h"

#include <QFileInfo>

using namespace velmora;

VELMORA_FUZZ_APPLICATION

namespace {

bool wholeCharacters(const QString &s)
{
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate())
            ++i;
        else if (s[i].isSurrogate())
            return false;
    }
    return true;
}

// A name that comes from mail lands in the attachment folder, under a name a file system takes.
void checkFileName(const QString &name)
{
    const QString safe = safeBaseName(name, QStringLiteral("attachment"));
    FUZZ_CHECK(!safe.isEmpty() && safe.size() <= 120);
    FUZZ_CHECK(!safe.startsWith(u'.') && !safe.contains(u'/') && !safe.contains(u'\\'));
    for (QChar c : safe)
        FUZZ_CHECK(c.category() != QChar::Other_Control && !QStringLiteral("<>:\"|?*").contains(c));
    if (wholeCharacters(name)) FUZZ_CHECK(wholeCharacters(safe));
    const auto path = freeFileIn(fuzz::folder(), name);
    if (path)
        FUZZ_CHECK(QFileInfo(path.value()).absolutePath() ==
                   QFileInfo(fuzz::folder()).absoluteFilePath());
}

void useHeaders(const MailMessage &m, const QByteArray &raw)
{
    m.senderAddress();
    m.recipientAddress();
    const QString id = m.importId(raw);
    FUZZ_CHECK(!id.isEmpty());
    const AddressName from = DisplayNameOfAddress(m.from);
    FUZZ_CHECK(!from.name.contains(u'@'));
    SplitPersonName(m.from);
    SplitPersonName(m.to);
    FirstWord(m.subject);
    AfterFirstWord(m.subject);
    ExtractNumber(m.subject);
    KeepAbove30(m.body.left(4096));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 256 * 1024) return 0;
    const QByteArray raw = fuzz::bytesOf(data, size);
    if (auto read = readMimeMessage(raw); read) {
        const MailMessage &m = read.value();
        useHeaders(m, raw);
        for (const MailAttachment &a : m.attachments)
            checkFileName(a.fileName);
    }
    const MailMessage fallback = readHeaderLines(raw);
    useHeaders(fallback, raw);
    FUZZ_CHECK(fallback.date.isValid());
    return 0;
}
