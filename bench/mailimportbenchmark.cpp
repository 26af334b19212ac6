// mail-import: a folder of e-mails with attachments imported into documents through the import
// window's own code, against GMime parsing the same files and SQLite storing the same rows and
// bytes by hand (one transaction per message, as ours).

#include "bench/benchmarks.h"

#include "core/conversions.h"
#include "core/dataaccess.h"
#include "core/database.h"
#include "mail/mailsources.h"

#include <QDir>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gmime/gmime.h>
#include <sqlite3.h>

#include <cstdio>
#include <memory>

namespace velmora::bench {
namespace {

// Messages in the inbox folder that the main runs import.
constexpr int kMessages = 1000;
// The first this many messages are also copied into the "few" folder for the short runs.
constexpr int kWarmUpMessages = 50;
// Run count passed to measure.
constexpr int kRuns = 3;

// A message as a mail program sends it: plain text and HTML, and one attachment of about 6 KB.
QByteArray generatedMessage(int n)
{
    // 6000 letters stepping by 7 from an offset of n: for n = 1 they start "B", "I"; base64 turns
    // them into 8000 characters.
    QByteArray attachment;
    for (int i = 0; i < 6000; ++i)
        attachment += char('A' + (i * 7 + n) % 26);
    const QByteArray id = QByteArray::number(n);
    // Senders repeat every 50 messages. Each Message-ID starts with "bench-", which is the pattern
    // the cleanup deletes by.
    return "From: \"Sender " + id + "\" <sender" + QByteArray::number(n % 50) +
           "@customer.example>\r\n"
           "To: office@firm.example\r\n"
           "Subject: Delivery note " +
           id +
           "\r\n"
           "Date: Tue, 17 Mar 2009 10:00:00 +0000\r\n"
           "Message-ID: <bench-" +
           id +
           "@customer.example>\r\n"
           "MIME-Version: 1.0\r\n"
           "Content-Type: multipart/mixed; boundary=\"outer\"\r\n\r\n"
           "--outer\r\nContent-Type: multipart/alternative; boundary=\"inner\"\r\n\r\n"
           "--inner\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n"
           "Please find delivery note " +
           id +
           " attached.\r\nRegards\r\n"
           "--inner\r\nContent-Type: text/html; charset=utf-8\r\n\r\n"
           "<p>Please find delivery note " +
           id +
           " attached.</p><p>Regards</p>\r\n"
           "--inner--\r\n"
           "--outer\r\nContent-Type: application/octet-stream\r\n"
           "Content-Disposition: attachment; filename=\"note" +
           id +
           ".txt\"\r\n"
           "Content-Transfer-Encoding: base64\r\n\r\n" +
           attachment.toBase64() + "\r\n--outer--\r\n";
}

// unique_ptr deleter that skips null, so a failed GMime constructor can be held without a check.
struct GUnrefObject
{
    void operator()(gpointer p) const
    {
        if (p) g_object_unref(p);
    }
};
using GObjectPtr = std::unique_ptr<void, GUnrefObject>;

// Fields the hand-written path keeps from one parsed message.
struct LimitMessage
{
    QByteArray id, subject, from, body, html;
    QVector<std::pair<QByteArray, QByteArray>> files; // name, bytes
};

// Writes the part's content into a memory stream through its data wrapper and copies the bytes
// out. A part with no content yields an empty array.
QByteArray decodedPart(GMimePart *part)
{
    GMimeDataWrapper *content = g_mime_part_get_content(part);
    GMimeStream *mem = g_mime_stream_mem_new();
    if (content) g_mime_data_wrapper_write_to_stream(content, mem);
    GByteArray *bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(mem));
    // Copied before the stream is released, because the byte array belongs to the stream.
    QByteArray out(reinterpret_cast<const char *>(bytes->data), int(bytes->len));
    g_object_unref(mem);
    return out;
}

// Callback for g_mime_message_foreach; the parent argument is unused. Multipart containers fail
// the GMIME_IS_PART test and are skipped, so only leaf parts are kept.
void collectPart(GMimeObject *, GMimeObject *part, gpointer data)
{
    auto *m = static_cast<LimitMessage *>(data);
    if (!GMIME_IS_PART(part)) return;
    GMimePart *p = GMIME_PART(part);
    GMimeContentType *type = g_mime_object_get_content_type(part);
    // A part with a file name is stored as a file even when it is text.
    if (const char *name = g_mime_part_get_filename(p)) {
        m->files.append({QByteArray(name), decodedPart(p)});
    } else if (GMIME_IS_TEXT_PART(part)) {
        char *text = g_mime_text_part_get_text(GMIME_TEXT_PART(part));
        (g_mime_content_type_is_type(type, "text", "html") ? m->html : m->body) = text;
        // The text returned is an allocated copy, freed here once the QByteArray has its own.
        g_free(text);
    }
}

// The unavoidable work of one message: parse it, keep its fields and its parts' bytes.
bool parseByHand(const QByteArray &raw, LimitMessage *m)
{
    GObjectPtr stream(g_mime_stream_mem_new_with_buffer(raw.constData(), raw.size()));
    GObjectPtr parser(g_mime_parser_new_with_stream(GMIME_STREAM(stream.get())));
    GObjectPtr message(g_mime_parser_construct_message(GMIME_PARSER(parser.get()), nullptr));
    // A message that does not parse returns false, and limit reports it as a failure.
    if (!message) return false;
    GMimeMessage *msg = GMIME_MESSAGE(message.get());
    m->id = g_mime_message_get_message_id(msg);
    m->subject = g_mime_message_get_subject(msg);
    GMimeObject *object = GMIME_OBJECT(msg);
    m->from = g_mime_object_get_header(object, "From");
    g_mime_message_foreach(msg, collectPart, m);
    return true;
}

// True only if the file opened and every byte was written.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Writes 1000 generated messages and a 50-message copy next to the database. It times the
// program's importer against GMime parsing plus hand-written SQLite inserts and file writes,
// cleaning up before each run and again at the end.
Result<Figures> mailImport(const QString &database)
{
    using R = Result<Figures>;
    auto db = sessionDatabase();
    if (!db) return R::failure(db.error());
    auto conn = std::make_shared<RawConnection>();
    if (Status st = conn->open(database, db.value()->handle()); !st) return R::failure(st.error());

    // Created beside the database file; the shared pointer keeps the folder alive while the
    // lambdas hold copies.
    auto work = std::make_shared<QTemporaryDir>(
        QFileInfo(database).absoluteDir().filePath(QStringLiteral("mail-XXXXXX")));
    if (!work->isValid()) return R::failure(work->errorString());
    const QString inbox = work->filePath(QStringLiteral("inbox"));
    const QString few = work->filePath(QStringLiteral("few"));
    QDir().mkpath(inbox);
    QDir().mkpath(few);
    for (int n = 1; n <= kMessages; ++n) {
        // Five-digit padding, for example 7 gives "/00007.eml", makes file-name order equal
        // message order in QDir::Name listings.
        const QString name = QStringLiteral("/%1.eml").arg(n, 5, 10, QLatin1Char('0'));
        if (!writeFile(inbox + name, generatedMessage(n)) ||
            (n <= kWarmUpMessages && !writeFile(few + name, generatedMessage(n))))
            return R::failure(QStringLiteral("The messages cannot be written into %1.").arg(inbox));
    }
    g_mime_init();

    // Every run starts from the same database: the documents of the run before are removed,
    // untimed, with their files.
    auto clean = [conn, work]() -> Status {
        if (Status st = conn->exec("DELETE FROM DocumentFiles WHERE DocumentKey IN (SELECT PKey "
                                   "FROM Document WHERE MessageID LIKE 'bench-%');"
                                   "DELETE FROM Document WHERE MessageID LIKE 'bench-%'");
            !st)
            return st;
        for (const char *dir : {"ours", "limit"})
            QDir(work->filePath(QLatin1String(dir))).removeRecursively();
        return Status();
    };
    auto imported = std::make_shared<int>(0);

    // The cleanup and the importer setup come before the clock starts; listing the folder is
    // timed.
    auto ours = [=](const QString &folder) -> Result<double> {
        using D = Result<double>;
        if (Status st = clean(); !st) return D::failure(st.error());
        ImportRules rules;
        rules.saveAttachments = true;
        rules.attachFolder = work->filePath(QStringLiteral("ours"));
        EmailImporter importer(rules);
        Stopwatch watch;
        auto messages = folderMessages(folder);
        if (!messages) return D::failure(messages.error());
        ImportTally tally;
        for (const IncomingMessage &in : messages.value())
            tally.record(in, importIncoming(importer, in));
        const double ms = watch.ms();
        // Any message not added fails the run, reporting the tally's first problem when there is
        // one.
        if (tally.added != messages->size())
            return D::failure(tally.problems.value(0, QStringLiteral("not every message added")));
        *imported = tally.added;
        return ms;
    };

    auto limit = [=](const QString &folder) -> Result<double> {
        using D = Result<double>;
        if (Status st = clean(); !st) return D::failure(st.error());
        // ?2 fills both DocumentName and subject, and ?5 both DateCreate and TimeRecord.
        auto doc = conn->prepare("INSERT INTO Document (MessageID, DocumentName, subject, "
                                 "EmailFrom, Notes, DateCreate, UserRecord, TimeRecord) "
                                 "VALUES (?1, ?2, ?2, ?3, ?4, ?5, 1, ?5)");
        auto file = conn->prepare("INSERT INTO DocumentFiles (DocumentKey, FileLocation) "
                                  "VALUES (?1, ?2)");
        if (!doc || !file) return D::failure(!doc ? doc.error() : file.error());
        sqlite3_stmt *d = doc.value().get();
        sqlite3_stmt *f = file.value().get();
        const QString attach = work->filePath(QStringLiteral("limit"));
        // The clock starts after both statements are prepared.
        Stopwatch watch;
        const QDir dir(folder);
        const QStringList names = dir.entryList({QStringLiteral("*.eml")}, QDir::Files, QDir::Name);
        for (const QString &name : names) {
            QFile in(dir.filePath(name));
            if (!in.open(QIODevice::ReadOnly)) return D::failure(in.errorString());
            LimitMessage m;
            if (!parseByHand(in.readAll(), &m)) return D::failure(name + " does not parse");
            // One transaction per message, as the import window's path is described as doing.
            if (Status st = conn->exec("BEGIN IMMEDIATE"); !st) return D::failure(st.error());
            const double now = serialFromDateTime(QDateTime::currentDateTime());
            // SQLITE_STATIC is enough here because m outlives the step and reset that use these
            // bytes.
            sqlite3_bind_text(d, 1, m.id.constData(), int(m.id.size()), SQLITE_STATIC);
            sqlite3_bind_text(d, 2, m.subject.constData(), int(m.subject.size()), SQLITE_STATIC);
            sqlite3_bind_text(d, 3, m.from.constData(), int(m.from.size()), SQLITE_STATIC);
            sqlite3_bind_text(d, 4, m.body.constData(), int(m.body.size()), SQLITE_STATIC);
            sqlite3_bind_double(d, 5, now);
            const int rc = sqlite3_step(d);
            sqlite3_reset(d);
            if (rc != SQLITE_DONE) return D::failure(conn->error());
            // The new document's key links its file rows and names its folder, for example
            // "Document12".
            const qint64 key = sqlite3_last_insert_rowid(conn->handle());
            const QString folderOfDoc = attach + QStringLiteral("/Document%1").arg(key);
            QDir().mkpath(folderOfDoc);
            // The HTML body is stored first as HTMLPart.htm, so each message gets that file plus
            // its attachment, for example note1.txt.
            m.files.prepend({QByteArray("HTMLPart.htm"), m.html});
            for (const auto &[fileName, bytes] : m.files) {
                // The same UTF-8 path is used to write the file and to fill FileLocation.
                const QByteArray path = (folderOfDoc + u'/' + QString::fromUtf8(fileName)).toUtf8();
                if (!writeFile(QString::fromUtf8(path), bytes))
                    return D::failure(QStringLiteral("cannot write ") + QString::fromUtf8(path));
                sqlite3_bind_int64(f, 1, key);
                sqlite3_bind_text(f, 2, path.constData(), int(path.size()), SQLITE_STATIC);
                const int frc = sqlite3_step(f);
                sqlite3_reset(f);
                if (frc != SQLITE_DONE) return D::failure(conn->error());
            }
            if (Status st = conn->exec("COMMIT"); !st) return D::failure(st.error());
        }
        return watch.ms();
    };

    // The 50-message folder's runs are given to measure as its last two arguments.
    auto figures = measure(
        kRuns, [=] { return ours(inbox); }, [=] { return limit(inbox); }, [=] { return ours(few); },
        [=] { return limit(few); });
    // The final cleanup leaves no benchmark documents or folders behind, even after a failed
    // measurement.
    if (Status st = clean(); !st) return R::failure(st.error());
    // The rate is messages per second from milliseconds: 1000 messages in 2000 ms gives 500.
    if (figures && figures->ours > 0 && figures->limit > 0)
        std::fprintf(stderr, "mail-import: %d messages; %.0f messages/s ours, %.0f the limit\n",
                     *imported, kMessages * 1000.0 / figures->ours,
                     kMessages * 1000.0 / figures->limit);
    return figures;
}

} // namespace

std::vector<Benchmark> mailBenchmarks()
{
    // Registers this benchmark under the name "mail-import".
    return {Benchmark{QStringLiteral("mail-import"), 3, true, mailImport}};
}

} // namespace velmora::bench
