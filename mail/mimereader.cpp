/*
 * Parses raw e-mail bytes into a MailMessage with GMime, and also offers a hand parser for text
 * GMime refuses and values derived from a message. readMimeMessage fills the header fields, then
 * walks every MIME part with visit. visit takes the first plain and the first HTML text as body
 * and html and turns other parts into attachments. readHeaderLines instead builds the fields from
 * ParseEmlHeaders. importId gives the key an import uses to recognise a message again: the
 * Message-ID, else sender and date, else a digest of the raw bytes.
 */
#include "mail/mailmessage.h"

#include "mail/mailtext.h"

#include "core/conversions.h"

#include <QCryptographicHash>

#include <gmime/gmime.h>

#include <mutex>

namespace velmora {

namespace {

void initGMime()
{
    static std::once_flag once;
    // g_mime_init runs once per process, however many threads start reading mail.
    std::call_once(once, [] { g_mime_init(); });
}

// Deleter that drops one GObject reference, so GPtr can own objects that carry a reference for the
// caller.
template <class T> struct GUnref
{
    void operator()(T *p) const
    {
        if (p) g_object_unref(p);
    }
};
template <class T> using GPtr = std::unique_ptr<T, GUnref<T>>;

QString fromUtf8(const char *s)
{
    return s ? QString::fromUtf8(s) : QString();
}

// The header's value as written, unfolded, with its RFC 2047 words decoded: keeps the quotes of
// a display name, which the address formatter would drop.
QString headerText(GMimeObject *object, const char *name)
{
    GMimeHeaderList *headers = g_mime_object_get_header_list(object);
    GMimeHeader *header = headers ? g_mime_header_list_get_header(headers, name) : nullptr;
    if (!header) return QString();
    const char *raw = g_mime_header_get_raw_value(header);
    if (!raw) return QString();
    char *unfolded = g_mime_utils_header_unfold(raw);
    char *decoded = g_mime_utils_header_decode_text(nullptr, unfolded);
    const QString out = fromUtf8(decoded).trimmed();
    g_free(decoded);
    g_free(unfolded);
    return out;
}

// Writes the part's content through its data wrapper, which undoes the transfer encoding, into a
// memory stream, and copies the bytes out before the stream is released.
QByteArray partBytes(GMimePart *part)
{
    GMimeDataWrapper *content = g_mime_part_get_content(part);
    if (!content) return QByteArray();
    GPtr<GMimeStream> mem(g_mime_stream_mem_new());
    g_mime_data_wrapper_write_to_stream(content, mem.get());
    GByteArray *bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(mem.get()));
    return QByteArray(reinterpret_cast<const char *>(bytes->data), int(bytes->len));
}

// State shared across visit calls: the message being filled, and a counter that numbers
// attachments without a file name.
struct Walk
{
    MailMessage *msg;
    int unnamed = 0;
};

void visit(GMimeObject *, GMimeObject *part, gpointer data)
{
    auto *walk = static_cast<Walk *>(data);
    if (GMIME_IS_MESSAGE_PART(part)) {
        // An attached message is an attachment as a whole (.eml), not parts of this one.
        GMimeMessage *inner = g_mime_message_part_get_message(GMIME_MESSAGE_PART(part));
        if (!inner) return;
        GPtr<GMimeStream> mem(g_mime_stream_mem_new());
        // The attached message is written out whole, headers included, and these bytes become the
        // .eml attachment.
        g_mime_object_write_to_stream(GMIME_OBJECT(inner), nullptr, mem.get());
        GByteArray *bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(mem.get()));
        QString name = fromUtf8(g_mime_message_get_subject(inner)).trimmed();
        walk->msg->attachments.append(
            {(name.isEmpty() ? QStringLiteral("message") : name) + QStringLiteral(".eml"),
             QByteArray(reinterpret_cast<const char *>(bytes->data), int(bytes->len))});
        return;
    }
    if (!GMIME_IS_PART(part)) return;
    GMimePart *p = GMIME_PART(part);
    const QString fileName = fromUtf8(g_mime_part_get_filename(p));
    // A part counts as an attachment when its disposition says so or when it has any file name, so
    // a named inline text is not taken as the body.
    const bool attachment = g_mime_part_is_attachment(p) || !fileName.isEmpty();
    GMimeContentType *type = g_mime_object_get_content_type(part);
    if (!attachment && GMIME_IS_TEXT_PART(part)) {
        char *text = g_mime_text_part_get_text(GMIME_TEXT_PART(part));
        const QString value = fromUtf8(text);
        g_free(text);
        if (g_mime_content_type_is_type(type, "text", "html")) {
            // Only the first unattached HTML part is kept; later ones are dropped, not attached. A
            // second plain text part falls through and becomes an attachment instead.
            if (walk->msg->html.isEmpty()) walk->msg->html = value;
            return;
        }
        if (g_mime_content_type_is_type(type, "text", "plain") && walk->msg->body.isEmpty()) {
            walk->msg->body = value;
            return;
        }
    }
    if (!attachment && g_mime_content_type_is_type(type, "multipart", "*")) return;
    QString name = fileName;
    if (name.isEmpty()) {
        const char *sub = g_mime_content_type_get_media_subtype(type);
        // Unnamed parts are numbered across the whole message, with their subtype as the
        // extension: the first unnamed image/png becomes "part1.png".
        name = QStringLiteral("part%1.%2").arg(++walk->unnamed).arg(fromUtf8(sub));
    }
    walk->msg->attachments.append({name, partBytes(p)});
}

} // namespace

QString MailMessage::senderAddress() const
{
    return CleanEmailAddress(from);
}

QString MailMessage::recipientAddress() const
{
    // Lower-cased and trimmed, so comparisons of recipients ignore case.
    return CleanEmailAddress(to).trimmed().toLower();
}

QString MailMessage::importId(const QByteArray &raw) const
{
    if (!messageId.isEmpty()) return messageId;
    // The date is kept whole and a long address cut instead: cutting the date would give every
    // message of one sender the same id, and the second would be taken for the first.
    const QString when =
        KeepAbove45(date.isValid() ? date.toUTC().toString(QStringLiteral("yyyyMMddhhmmss"))
                                   : dateText)
            .left(50);
    // The address is cut to whatever is left of 50 characters: a 14-digit date leaves 36, so the
    // id never exceeds 50 characters.
    const QString built = KeepAbove45(senderAddress()).left(50 - when.size()) + when;
    if (!built.isEmpty()) return built;
    // Nothing to build an id from: the bytes themselves, so that two such messages stay apart.
    return QString::fromLatin1(
        QCryptographicHash::hash(raw, QCryptographicHash::Sha256).toHex().left(40));
}

// Each field is taken from ParseEmlHeaders and trimmed, except the body, which is kept as it is.
MailMessage readHeaderLines(const QByteArray &raw)
{
    const QStringList f = ParseEmlHeaders(QString::fromUtf8(raw));
    MailMessage m;
    m.subject = f[FieldSubject].trimmed();
    m.from = f[FieldFrom].trimmed();
    m.dateText = f[FieldDate].trimmed();
    m.body = f[FieldBody];
    m.to = f[FieldTo].trimmed();
    m.messageId = f[FieldMessageId].trimmed();
    m.replyTo = f[FieldReplyTo].trimmed();
    m.date = QDateTime::fromString(m.dateText, Qt::RFC2822Date);
    if (!m.date.isValid()) // "Tue, 17 Mar 2009 10:00 ...": the day, month and year
        m.date = ToDateOrToday(m.dateText.mid(5, 11).trimmed());
    return m;
}

Result<MailMessage> readMimeMessage(const QByteArray &bytes)
{
    initGMime();
    GPtr<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(bytes.constData(), bytes.size()));
    GPtr<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
    GPtr<GMimeMessage> message(g_mime_parser_construct_message(parser.get(), nullptr));
    if (!message)
        return Result<MailMessage>::failure(QStringLiteral("The text is not an e-mail message."));
    GMimeObject *object = GMIME_OBJECT(message.get());
    // A parse that yields a message without any header line is refused.
    if (!g_mime_object_get_header_list(object) ||
        g_mime_header_list_get_count(g_mime_object_get_header_list(object)) == 0)
        return Result<MailMessage>::failure(QStringLiteral("The message has no headers."));

    MailMessage m;
    m.subject = fromUtf8(g_mime_message_get_subject(message.get())).trimmed();
    // From, To and Date are kept as written, with display-name quotes, for CleanEmailAddress and
    // DisplayNameOfAddress to read later; Reply-To is reduced to its bare address at once.
    m.from = headerText(object, "From");
    m.to = headerText(object, "To");
    const QString replyTo = headerText(object, "Reply-To");
    m.replyTo = CleanEmailAddress(replyTo);
    m.dateText = headerText(object, "Date");
    if (GDateTime *d = g_mime_message_get_date(message.get())) {
        // Converted through seconds since the epoch and shown in local time; without a readable
        // date header, the date stays invalid.
        m.date = QDateTime::fromSecsSinceEpoch(g_date_time_to_unix(d)).toLocalTime();
    }
    m.messageId = fromUtf8(g_mime_message_get_message_id(message.get())).trimmed();
    Walk walk{&m};
    // visit receives each part of the message and fills m through the Walk.
    g_mime_message_foreach(message.get(), visit, &walk);
    return m;
}

} // namespace velmora
