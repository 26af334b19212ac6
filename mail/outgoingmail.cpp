/*
 * Builds a complete MIME message from an OutgoingMail with GMime, after checking the addresses and
 * the header texts. buildMailMessage validates both addresses and passes names and the subject
 * through oneHeaderLine. It makes a text/plain part and, when files are attached, wraps it with
 * one base64 part per file in multipart/mixed. It then writes everything with CR LF line ends.
 * GMime objects are held in GPtr, so each reference is released on every return path, and
 * initGMime runs before any GMime call.
 */
#include "mail/outgoingmail.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QRegularExpression>

#include <gmime/gmime.h>

#include <memory>
#include <mutex>

namespace velmora {

namespace {

// std::call_once runs g_mime_init once per process, even when several threads build mail.
void initGMime()
{
    static std::once_flag once;
    std::call_once(once, [] { g_mime_init(); });
}

// unique_ptr deleter that drops one GObject reference and ignores null.
struct GObjectUnref
{
    void operator()(gpointer p) const
    {
        if (p) g_object_unref(p);
    }
};
template <class T> using GPtr = std::unique_ptr<T, GObjectUnref>;

QByteArray utf8(const QString &text)
{
    return text.toUtf8();
}

// GMime writes the line ends; the parts hold Unix ones so that none is doubled.
QByteArray unixLines(const QString &text)
{
    // CR LF is replaced before a lone CR, so one line break does not become two. Example:
    // "a\r\nb\rc" gives "a\nb\nc".
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(u'\r', u'\n');
    return t.toUtf8();
}

// The caller owns the returned reference; buildMailMessage wraps it in GPtr.
GMimeObject *textPart(const QString &text)
{
    GMimeTextPart *part = g_mime_text_part_new_with_subtype("plain");
    const QByteArray bytes = unixLines(text);
    // g_mime_text_part_set_text() converts to the smallest charset that holds the text (Latin-1
    // for German); the bytes go in as they are so that they stay UTF-8 like their label.
    GPtr<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(bytes.constData(), bytes.size()));
    GPtr<GMimeDataWrapper> content(
        g_mime_data_wrapper_new_with_stream(stream.get(), GMIME_CONTENT_ENCODING_DEFAULT));
    // The part takes its own reference to the content, so releasing the local GPtr at scope end
    // leaves the content alive.
    g_mime_part_set_content(GMIME_PART(part), content.get());
    g_mime_text_part_set_charset(part, "utf-8");
    // GMime picks the content encoding that fits 7-bit transport for these bytes.
    g_mime_part_set_content_encoding(
        GMIME_PART(part),
        g_mime_part_get_best_content_encoding(GMIME_PART(part), GMIME_ENCODING_CONSTRAINT_7BIT));
    return GMIME_OBJECT(part);
}

// Fails when the file cannot be opened or read. The MIME type comes from both the file name and
// the content. The part always uses base64, is named after the file's base name, and is owned by
// the caller.
Result<GMimeObject *> filePart(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Result<GMimeObject *>::failure(
            QStringLiteral("The file you tried to attach does not exist: %1").arg(path));
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return Result<GMimeObject *>::failure(file.errorString() + QStringLiteral(": ") + path);

    const QString mime = QMimeDatabase().mimeTypeForFileNameAndData(path, data).name();
    // Example: "application/pdf" splits into "application" and "pdf". An empty half falls back to
    // application/octet-stream.
    const QByteArray type = mime.section(u'/', 0, 0).toLatin1();
    const QByteArray subtype = mime.section(u'/', 1).toLatin1();
    GMimePart *part =
        g_mime_part_new_with_type(type.isEmpty() ? "application" : type.constData(),
                                  subtype.isEmpty() ? "octet-stream" : subtype.constData());
    // oneHeaderLine keeps line breaks in a file name out of the header.
    g_mime_part_set_filename(part, utf8(oneHeaderLine(QFileInfo(path).fileName())).constData());
    GPtr<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(data.constData(), data.size()));
    GPtr<GMimeDataWrapper> content(
        g_mime_data_wrapper_new_with_stream(stream.get(), GMIME_CONTENT_ENCODING_DEFAULT));
    g_mime_part_set_content(part, content.get());
    g_mime_part_set_content_encoding(part, GMIME_CONTENT_ENCODING_BASE64);
    return GMIME_OBJECT(part);
}

} // namespace

bool isSendableAddress(const QString &address)
{
    static const QRegularExpression pattern(
        QStringLiteral("^[^\\s\\x00-\\x1f\\x7f<>()\\[\\]\\\\,;:\"@]+@[^\\s\\x00-\\x1f\\x7f<>()"
                       "\\[\\]\\\\,;:\"@]+$"));
    return address.size() <= 254 && pattern.match(address).hasMatch();
}

// Example: "Hi\r\nBcc: x" becomes "Hi  Bcc: x", with two blanks. Only the ends are trimmed.
QString oneHeaderLine(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        out += c.unicode() < 0x20 || c.unicode() == 0x7f || c == QChar::LineSeparator ||
                       c == QChar::ParagraphSeparator
                   ? QChar(u' ')
                   : c;
    return out.trimmed();
}

// Example: "a.pdf; ; b.doc" gives "a.pdf" and "b.doc", because empty pieces are skipped.
QStringList splitAttachments(const QString &text)
{
    QStringList files;
    for (const QString &part : text.split(u';')) {
        const QString path = part.trimmed();
        if (!path.isEmpty()) files << path;
    }
    return files;
}

Result<QByteArray> buildMailMessage(const OutgoingMail &mail)
{
    using R = Result<QByteArray>;
    initGMime();
    const QString from = mail.fromAddress.trimmed();
    const QString to = mail.toAddress.trimmed();
    // The error quotes the untrimmed input, reduced to one line.
    if (!isSendableAddress(from))
        return R::failure(QStringLiteral("The sender address \"%1\" is not valid")
                              .arg(oneHeaderLine(mail.fromAddress)));
    if (!isSendableAddress(to))
        return R::failure(QStringLiteral("The recipient address \"%1\" is not valid")
                              .arg(oneHeaderLine(mail.toAddress)));

    GPtr<GMimeMessage> message(g_mime_message_new(TRUE));
    g_mime_message_add_mailbox(message.get(), GMIME_ADDRESS_TYPE_FROM,
                               utf8(oneHeaderLine(mail.fromName)).constData(),
                               utf8(from).constData());
    g_mime_message_add_mailbox(message.get(), GMIME_ADDRESS_TYPE_TO,
                               utf8(oneHeaderLine(mail.toName)).constData(), utf8(to).constData());
    g_mime_message_set_subject(message.get(), utf8(oneHeaderLine(mail.subject)).constData(),
                               "utf-8");
    // The date is the local time. The local reference is released because the message keeps its
    // own.
    GDateTime *now = g_date_time_new_now_local();
    g_mime_message_set_date(message.get(), now);
    g_date_time_unref(now);
    // The Message-ID uses the sender's domain, which is never empty here because the sender passed
    // isSendableAddress.
    char *id = g_mime_utils_generate_message_id(utf8(from.section(u'@', 1)).constData());
    g_mime_message_set_message_id(message.get(), id);
    g_free(id);

    GPtr<GMimeObject> body(textPart(mail.text));
    if (!mail.attachments.isEmpty()) {
        GPtr<GMimeMultipart> mixed(g_mime_multipart_new_with_subtype("mixed"));
        // The text part is added first, so it comes before the attachments.
        g_mime_multipart_add(mixed.get(), body.get());
        for (const QString &path : mail.attachments) {
            Result<GMimeObject *> part = filePart(path);
            // On a failing file, returning releases the multipart and every part added so far.
            if (!part) return R::failure(part.error());
            GPtr<GMimeObject> owned(*part);
            g_mime_multipart_add(mixed.get(), owned.get());
        }
        g_mime_message_set_mime_part(message.get(), GMIME_OBJECT(mixed.get()));
    } else {
        g_mime_message_set_mime_part(message.get(), body.get());
    }

    // Cloning null gives the default options. DOS newlines make every line end CR LF.
    GMimeFormatOptions *options = g_mime_format_options_clone(nullptr);
    g_mime_format_options_set_newline_format(options, GMIME_NEWLINE_FORMAT_DOS);
    GPtr<GMimeStream> out(g_mime_stream_mem_new());
    const gint64 written =
        g_mime_object_write_to_stream(GMIME_OBJECT(message.get()), options, out.get());
    g_mime_format_options_free(options);
    if (written < 0) return R::failure(QStringLiteral("The message could not be built"));
    GByteArray *bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(out.get()));
    // QByteArray copies the bytes before the stream is freed on return.
    return QByteArray(reinterpret_cast<const char *>(bytes->data), int(bytes->len));
}

} // namespace velmora
