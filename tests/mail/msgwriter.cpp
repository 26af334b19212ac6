/*
 * Writes a .msg file for the tests as an OLE compound file through libgsf. Each non-empty text
 * field becomes a UTF-16 stream at the root, named by its property id. The HTML becomes a byte
 * stream, the submit time one entry of a property stream, and each attachment a sub-storage with
 * its own name and data streams. The && chains stop writing at the first failure, and the file is
 * complete only once the root storage is closed.
 */
#include "msgwriter.h"

#include <QFile>
#include <QtEndian>

#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-utils.h>

namespace velmora::test {

namespace {

// FALSE asks for a plain stream rather than a storage. The close result is not checked, so only
// creation and the write decide the answer.
bool writeStream(GsfOutfile *dir, const QByteArray &name, const QByteArray &bytes)
{
    GsfOutput *out = gsf_outfile_new_child(dir, name.constData(), FALSE);
    if (!out) return false;
    const bool ok = gsf_output_write(out, size_t(bytes.size()),
                                     reinterpret_cast<const guint8 *>(bytes.constData()));
    gsf_output_close(out);
    g_object_unref(out);
    return ok;
}

// Returns raw UTF-16 code units in host byte order, two bytes per QChar, with no terminator.
QByteArray utf16(const QString &s)
{
    return QByteArray(reinterpret_cast<const char *>(s.utf16()), s.size() * 2);
}

bool writeText(GsfOutfile *dir, const char *id, const QString &value)
{
    // An empty value writes no stream yet still counts as written, so a reader finds that property
    // absent.
    if (value.isEmpty()) return true;
    return writeStream(dir, QByteArray("__substg1.0_") + id + "001F", utf16(value));
}

} // namespace

bool writeMsgFile(const QString &path, const MsgFixture &m)
{
    gsf_init();
    GError *err = nullptr;
    GsfOutput *sink = gsf_output_stdio_new(QFile::encodeName(path).constData(), &err);
    if (!sink) {
        g_clear_error(&err);
        return false;
    }
    GsfOutfile *root = gsf_outfile_msole_new(sink);
    bool ok = writeText(root, "0037", m.subject) && writeText(root, "0C1A", m.senderName) &&
              writeText(root, "5D01", m.senderAddress) && writeText(root, "0E04", m.displayTo) &&
              writeText(root, "1000", m.body) && writeText(root, "1035", m.messageId);
    if (!m.html.isEmpty()) ok = ok && writeStream(root, "__substg1.0_10130102", m.html);
    if (m.submitted.isValid()) {
        QByteArray props(32, '\0');
        QByteArray entry(16, '\0');
        // The first four bytes pack 0x0039 in the high half and 0x0040 in the low half; the time
        // goes at offset 8.
        qToLittleEndian<quint32>((0x0039u << 16) | 0x0040u, entry.data());
        // This takes milliseconds since 1970, adds the 11644473600000 ms between 1601 and 1970,
        // and multiplies by 10000 for 100-nanosecond ticks. So 1970-01-01 gives
        // 116444736000000000.
        const quint64 ft = quint64(m.submitted.toMSecsSinceEpoch() + 11644473600000LL) * 10000;
        qToLittleEndian<quint64>(ft, entry.data() + 8);
        ok = ok && writeStream(root, "__properties_version1.0", props + entry);
    }
    for (int i = 0; i < m.attachments.size(); ++i) {
        // The index i is written as eight uppercase hex digits, so i = 10 gives
        // "__attach_version1.0_#0000000A".
        const QByteArray name = QByteArray("__attach_version1.0_#") +
                                QByteArray::number(i, 16).rightJustified(8, '0').toUpper();
        // TRUE makes a storage directory; it is closed and released before the next attachment
        // starts.
        GsfOutput *child = gsf_outfile_new_child(root, name.constData(), TRUE);
        auto *dir = GSF_OUTFILE(child);
        ok = ok && writeText(dir, "3707", m.attachments[i].name) &&
             writeStream(dir, "__substg1.0_37010102", m.attachments[i].data);
        gsf_output_close(child);
        g_object_unref(child);
    }
    gsf_output_close(GSF_OUTPUT(root));
    g_object_unref(root); // closing the compound file closed its sink
    // The reference taken by gsf_output_stdio_new is released last.
    g_object_unref(sink);
    return ok;
}

} // namespace velmora::test
