/*
 * Reads Outlook .msg files, which are compound documents opened with libgsf, into a MailMessage.
 * readMsgFile and readMsgData only wrap a file or memory input; readMsg does the work. It first
 * parses the stored transport headers with readMimeMessage when they are present. It then fills
 * whatever is still empty from MAPI property streams, takes the body and HTML from the properties,
 * and collects the data streams of the attachment storages. propertyText decodes a property from
 * whichever of three stream types is present, and propertyTime reads dates from the fixed-size
 * property table.
 */
#include "mail/mailmessage.h"

#include "mail/mailtext.h"

#include <QFile>
#include <QStringDecoder>
#include <QtEndian>

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-utils.h>

#include <memory>
#include <mutex>

namespace velmora {

namespace {

// MAPI property ids the import reads; each is a stream "__substg1.0_<id><type>".
constexpr const char *kSubject = "0037";
constexpr const char *kHeaders = "007D";
constexpr const char *kSenderName = "0C1A";
constexpr const char *kSenderAddress = "0C1F";
constexpr const char *kSenderSmtp = "5D01";
constexpr const char *kDisplayTo = "0E04";
constexpr const char *kBody = "1000";
constexpr const char *kHtml = "1013";
constexpr const char *kMessageId = "1035";
constexpr const char *kAttachLongName = "3707";
constexpr const char *kAttachName = "3704";
constexpr const char *kAttachData = "3701";
// Unlike the string ids above, these time properties live in the fixed property table and are
// matched by number in propertyTime.
constexpr quint16 kClientSubmitTime = 0x0039;
constexpr quint16 kDeliveryTime = 0x0E06;

// Drops one GObject reference; used for inputs and infiles alike.
struct Unref
{
    void operator()(void *p) const
    {
        if (p) g_object_unref(p);
    }
};
using InputPtr = std::unique_ptr<GsfInput, Unref>;

void initGsf()
{
    static std::once_flag once;
    std::call_once(once, [] { gsf_init(); });
}

QByteArray readAll(GsfInput *in)
{
    QByteArray out;
    const gsf_off_t size = gsf_input_size(in);
    // Streams that are empty, of unknown size or larger than 1 GiB read as empty, which bounds the
    // allocation below.
    if (size <= 0 || size > (1 << 30)) return out;
    out.resize(qsizetype(size));
    // A failed read gives empty bytes rather than part of the stream.
    if (!gsf_input_read(in, size_t(size), reinterpret_cast<guint8 *>(out.data())))
        return QByteArray();
    return out;
}

// The bytes of one property stream of a storage, trying the given types in order.
QByteArray propertyBytes(GsfInfile *storage, const char *id, const char *type, bool *found)
{
    // Id "0037" with type "001F" names the stream "__substg1.0_0037001F".
    const QByteArray name = QByteArray("__substg1.0_") + id + type;
    InputPtr child(gsf_infile_child_by_name(storage, name.constData()));
    *found = child != nullptr;
    return child ? readAll(child.get()) : QByteArray();
}

QString propertyText(GsfInfile *storage, const char *id)
{
    bool found = false;
    // A 001F stream is read as UTF-16 code units of two bytes each, so an odd final byte is
    // dropped; trailing NULs are cut.
    QByteArray bytes = propertyBytes(storage, id, "001F", &found);
    if (found) {
        QString s = QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData()),
                                       bytes.size() / 2);
        while (s.endsWith(QChar(0)))
            s.chop(1);
        return s;
    }
    bytes = propertyBytes(storage, id, "001E", &found);
    if (found) {
        while (bytes.endsWith('\0'))
            bytes.chop(1);
        // A 001E stream is 8-bit text decoded with the system's local encoding, so the result
        // depends on the machine's locale.
        auto decode = QStringDecoder(QStringDecoder::System);
        return decode(bytes);
    }
    bytes = propertyBytes(storage, id, "0102", &found);
    // The raw 0102 form, tried last, is read as UTF-8.
    return found ? QString::fromUtf8(bytes) : QString();
}

// A fixed-size time property from the "__properties_version1.0" stream (32-byte header at the
// top of a message, 16 bytes per property after it).
QDateTime propertyTime(GsfInfile *message, quint16 wanted)
{
    InputPtr props(gsf_infile_child_by_name(message, "__properties_version1.0"));
    if (!props) return QDateTime();
    const QByteArray bytes = readAll(props.get());
    // Entries start after the 32-byte header, so the third entry sits at 32 + 2 × 16 = 64. Each
    // entry's first four bytes are its tag: the type in the low 16 bits and the id in the high 16
    // bits; the value follows at offset 8.
    for (qsizetype at = 32; at + 16 <= bytes.size(); at += 16) {
        const quint32 tag = qFromLittleEndian<quint32>(bytes.constData() + at);
        if ((tag & 0xFFFF) != 0x0040 || (tag >> 16) != wanted) continue;
        const quint64 fileTime = qFromLittleEndian<quint64>(bytes.constData() + at + 8);
        // FILETIME counts 100 ns steps since 1601-01-01 UTC.
        const qint64 msecs = qint64(fileTime / 10000) - 11644473600000LL;
        return QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC).toLocalTime();
    }
    return QDateTime();
}

// `what` names the source in messages: the file's path, or "" for bytes in memory.
Result<MailMessage> readMsg(GsfInput *input, const QString &what)
{
    GError *error = nullptr;
    // The library's error text is not used: any failure to open the input as a compound file gives
    // the same message.
    std::unique_ptr<GsfInfile, Unref> ole(gsf_infile_msole_new(input, &error));
    if (!ole) {
        g_clear_error(&error);
        return Result<MailMessage>::failure(
            what.isEmpty()
                ? QStringLiteral("The data is not an Outlook message file.")
                : QStringLiteral("The file %1 is not an Outlook message file.").arg(what));
    }
    GsfInfile *root = ole.get();

    MailMessage m;
    // The transport headers, when the message came over the internet, are the message's own
    // header lines: read them as such, then let the properties fill what they lack.
    const QString headers = propertyText(root, kHeaders);
    if (!headers.trimmed().isEmpty()) {
        // The appended blank line lets GMime see a complete message with an empty body. The body,
        // HTML and attachments from that parse are discarded because the properties supply them.
        auto parsed = readMimeMessage((headers.trimmed() + QStringLiteral("\r\n\r\n")).toUtf8());
        if (parsed.ok()) {
            m = parsed.value();
            m.body.clear();
            m.html.clear();
            m.attachments.clear();
        }
    }
    const QString subject = propertyText(root, kSubject).trimmed();
    // The subject property wins when present; the header subject stays only when the property is
    // empty.
    if (!subject.isEmpty() || m.subject.isEmpty()) m.subject = subject;
    if (m.from.isEmpty()) {
        const QString name = propertyText(root, kSenderName).trimmed();
        QString address = propertyText(root, kSenderSmtp).trimmed();
        // The SMTP address property is preferred, and each candidate counts only if it contains
        // "@".
        if (!address.contains(u'@')) address = propertyText(root, kSenderAddress).trimmed();
        if (!address.contains(u'@')) address.clear();
        if (!name.isEmpty() && !address.isEmpty() && name != address)
            m.from = QStringLiteral("\"%1\" <%2>").arg(name, address);
        else
            m.from = address.isEmpty() ? name : address;
    }
    if (m.to.isEmpty()) m.to = propertyText(root, kDisplayTo).trimmed();
    if (m.messageId.isEmpty()) {
        QString id = propertyText(root, kMessageId).trimmed();
        // Angle brackets are stripped to match the bracket-less id taken from parsed headers.
        if (id.startsWith(u'<') && id.endsWith(u'>')) id = id.mid(1, id.size() - 2);
        m.messageId = id;
    }
    if (!m.date.isValid()) {
        m.date = propertyTime(root, kClientSubmitTime);
        if (!m.date.isValid()) m.date = propertyTime(root, kDeliveryTime);
        // dateText is filled here from the property date only when the headers gave none.
        if (m.date.isValid() && m.dateText.isEmpty()) m.dateText = m.date.toString(Qt::RFC2822Date);
    }
    // The body and HTML always come from the properties, even when the headers were parsed.
    m.body = propertyText(root, kBody);
    m.html = propertyText(root, kHtml);

    const int children = gsf_infile_num_children(root);
    for (int i = 0; i < children; ++i) {
        const QByteArray name = gsf_infile_name_by_index(root, i);
        // Attachment storages are the root's children whose names start with
        // "__attach_version1.0_"; all other children are skipped.
        if (!name.startsWith("__attach_version1.0_")) continue;
        InputPtr child(gsf_infile_child_by_index(root, i));
        if (!child || !GSF_IS_INFILE(child.get())) continue;
        auto *storage = GSF_INFILE(child.get());
        QString fileName = propertyText(storage, kAttachLongName).trimmed();
        if (fileName.isEmpty()) fileName = propertyText(storage, kAttachName).trimmed();
        bool found = false;
        // Only the binary data form is read; an attachment with neither name property keeps an
        // empty file name.
        const QByteArray data = propertyBytes(storage, kAttachData, "0102", &found);
        if (!found) continue; // an embedded message or OLE object: no bytes of its own to save
        m.attachments.append({fileName, data});
    }
    return m;
}

} // namespace

Result<MailMessage> readMsgFile(const QString &path)
{
    initGsf();
    GError *error = nullptr;
    // QFile::encodeName gives the path in the encoding used for local file names.
    InputPtr file(gsf_input_stdio_new(QFile::encodeName(path).constData(), &error));
    if (!file) {
        // The library's message is kept as the reason when one is given.
        const QString why = error ? QString::fromUtf8(error->message) : QString();
        g_clear_error(&error);
        return Result<MailMessage>::failure(
            QStringLiteral("The file %1 cannot be read: %2").arg(path, why));
    }
    return readMsg(file.get(), path);
}

Result<MailMessage> readMsgData(const QByteArray &bytes)
{
    initGsf();
    // The input reads the bytes in place; `bytes` outlives it.
    InputPtr input(gsf_input_memory_new(reinterpret_cast<const guint8 *>(bytes.constData()),
                                        gsf_off_t(bytes.size()), FALSE));
    if (!input)
        return Result<MailMessage>::failure(
            QStringLiteral("The data is not an Outlook message file."));
    // An empty `what` selects the failure message that names no file.
    return readMsg(input.get(), QString());
}

} // namespace velmora
