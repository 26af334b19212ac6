/*
 * Writes and reads zip backups through libzip: one call packs a single file into a new archive,
 * and two others list an archive's directory and copy one entry out to a new file. Each public
 * function opens its own libzip handle, and ZipPtr discards that handle unless it has been closed
 * successfully. libzip reports progress and asks about cancelling through C callbacks that share a
 * CallbackState. A cancel or failure removes any partial output, and a new archive takes the
 * target name only after it has been written completely and synced.
 */
#include "files/archive.h"

#include "files/filesystem.h"
#include "files/progress.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <zip.h>

#include <memory>

namespace velmora {
namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("DatabaseFiles", text);
}

constexpr zip_uint32_t kDeflateLevel = 6; // the zip command's default

QString zipError(zip_t *za)
{
    return QString::fromUtf8(zip_strerror(za));
}

// Converts the error code that zip_open fills in into text; zip_open returns no handle, so
// zipError cannot be used for that case.
QString openError(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

struct ZipCloser
{
    // Used for every handle that was never closed successfully; zip_discard frees the handle
    // without writing anything.
    void operator()(zip_t *za) const { zip_discard(za); }
};
using ZipPtr = std::unique_ptr<zip_t, ZipCloser>;

Result<ZipPtr> openForReading(const QString &archivePath)
{
    int code = 0;
    zip_t *za = zip_open(QFile::encodeName(archivePath).constData(), ZIP_RDONLY, &code);
    if (!za)
        return Result<ZipPtr>::failure(
            tr("The backup file \"%1\" cannot be read: %2").arg(archivePath, openError(code)));
    return ZipPtr(za);
}

// libzip reports through plain C callbacks; this carries the progress and the user's cancel.
struct CallbackState
{
    Progress *progress;
    bool cancelled = false;
};

// Scales libzip's fraction to permille for Progress, for example 0.25 becomes update(250, 1000). A
// refusal only sets a flag, and onCancel passes that flag back to libzip.
void onProgress(zip_t *, double fraction, void *state)
{
    auto *s = static_cast<CallbackState *>(state);
    if (!s->progress->update(qint64(fraction * 1000), 1000)) s->cancelled = true;
}

int onCancel(zip_t *, void *state)
{
    return static_cast<CallbackState *>(state)->cancelled ? 1 : 0;
}

} // namespace

// Checks the name character by character: "C:x" and "a/b" are rejected, and so is any control
// character below 0x20.
bool isPlainEntryName(const QString &name)
{
    if (name.isEmpty() || name == u"." || name == u"..") return false;
    if (name.contains(u'/') || name.contains(u'\\')) return false; // a folder or a path
    if (name.size() >= 2 && name.at(1) == u':') return false;      // a drive letter
    for (QChar c : name)
        if (c.unicode() < 0x20) return false;
    return true;
}

Status writeSingleFileArchive(const QString &archivePath, const QString &sourcePath,
                              const QString &entryName, Progress &progress)
{
    const QString temp = temporaryNameBeside(archivePath, QStringLiteral("part"));
    int code = 0;
    // ZIP_EXCL makes the open fail when `temp` already exists, so an existing file is never used
    // as the archive.
    ZipPtr za(zip_open(QFile::encodeName(temp).constData(), ZIP_CREATE | ZIP_EXCL, &code));
    if (!za)
        return Status::failure(
            tr("The backup file \"%1\" cannot be written: %2").arg(archivePath, openError(code)));
    zip_source_t *source =
        zip_source_file(za.get(), QFile::encodeName(sourcePath).constData(), 0, -1);
    // An early return lets ZipCloser discard the handle, so nothing has been written to `temp`
    // yet.
    if (!source) return Status::failure(zipError(za.get()));
    const QByteArray name = entryName.toUtf8();
    const zip_int64_t index = zip_file_add(za.get(), name.constData(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        // A failed zip_file_add leaves `source` owned by the caller, so it is freed here. On
        // success the archive owns it.
        zip_source_free(source);
        return Status::failure(zipError(za.get()));
    }
    if (zip_set_file_compression(za.get(), zip_uint64_t(index), ZIP_CM_DEFLATE, kDeflateLevel) != 0)
        return Status::failure(zipError(za.get()));

    CallbackState state{&progress};
    // libzip calls onProgress each time the fraction moves by at least 0.002, which is about two
    // of the 1000 steps reported.
    zip_register_progress_callback_with_state(za.get(), 0.002, onProgress, nullptr, &state);
    zip_register_cancel_callback_with_state(za.get(), onCancel, nullptr, &state);
    // zip_close writes the whole archive under a name of its own and renames it to `temp`;
    // on failure it leaves nothing behind.
    if (zip_close(za.get()) != 0) {
        const QString error = state.cancelled
                                  ? cancelledMessage()
                                  : tr("The backup file \"%1\" could not be written: %2")
                                        .arg(archivePath, zipError(za.get()));
        QFile::remove(temp);
        return Status::failure(error);
    }
    // After a successful zip_close the handle is already freed, so it must not reach ZipCloser. On
    // the failure path above, the handle is still open and ZipCloser discards it.
    za.release(); // closed and freed by zip_close
    // A cancel noticed in the last progress report can come after zip_close has succeeded; the
    // finished archive is thrown away all the same.
    if (state.cancelled) {
        QFile::remove(temp);
        return Status::failure(cancelledMessage());
    }
    // `archivePath` changes only if both the sync and the rename succeed. Otherwise the temporary
    // file is removed.
    Status st = syncFile(temp);
    if (st) st = replaceFile(temp, archivePath);
    if (!st) QFile::remove(temp);
    return st;
}

// The first entry whose stat fails aborts the whole listing. A missing name gives an empty string,
// and a missing size gives -1.
Result<QVector<ArchiveEntry>> listArchive(const QString &archivePath)
{
    auto za = openForReading(archivePath);
    if (!za) return Result<QVector<ArchiveEntry>>::failure(za.error());
    QVector<ArchiveEntry> entries;
    const zip_int64_t count = zip_get_num_entries(za->get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(za->get(), zip_uint64_t(i), 0, &st) != 0)
            return Result<QVector<ArchiveEntry>>::failure(zipError(za->get()));
        ArchiveEntry e;
        e.name = (st.valid & ZIP_STAT_NAME) ? QString::fromUtf8(st.name) : QString();
        e.size = (st.valid & ZIP_STAT_SIZE) ? qint64(st.size) : -1;
        e.encrypted =
            (st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE;
        entries.append(e);
    }
    return entries;
}

Status extractEntry(const QString &archivePath, int index, const QString &outPath, qint64 maxBytes,
                    Progress &progress)
{
    auto za = openForReading(archivePath);
    if (!za) return Status::failure(za.error());
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(za->get(), zip_uint64_t(index), 0, &st) != 0)
        return Status::failure(zipError(za->get()));
    const qint64 declared = (st.valid & ZIP_STAT_SIZE) ? qint64(st.size) : -1;
    zip_file_t *entry = zip_fopen_index(za->get(), zip_uint64_t(index), 0);
    if (!entry)
        return Status::failure(
            tr("The backup file \"%1\" cannot be read: %2").arg(archivePath, zipError(za->get())));
    std::unique_ptr<zip_file_t, int (*)(zip_file_t *)> entryCloser(entry, zip_fclose);

    QFile out(outPath);
    // NewOnly makes the open fail if `outPath` already exists, so an existing file is never
    // overwritten or removed by `fail`.
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return Status::failure(tr("\"%1\" cannot be written: %2").arg(outPath, out.errorString()));
    auto fail = [&](const QString &message) {
        out.close();
        out.remove();
        return Status::failure(message);
    };
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    qint64 written = 0;
    for (;;) {
        const zip_int64_t n = zip_fread(entry, buffer.data(), zip_uint64_t(buffer.size()));
        if (n < 0)
            return fail(tr("The backup file \"%1\" is damaged: %2")
                            .arg(archivePath, QString::fromUtf8(zip_file_strerror(entry))));
        if (n == 0) break;
        written += n;
        // The check comes before the write, so an oversized chunk never reaches the file. For
        // example, with 500,000 bytes declared, the eighth 65,536-byte read brings `written` to
        // 524,288 and the extraction stops.
        if (written > maxBytes || (declared >= 0 && written > declared))
            return fail(tr("The entry in the backup file \"%1\" is larger than the free space "
                           "allows or than it claims; nothing was restored.")
                            .arg(archivePath));
        if (out.write(buffer.constData(), n) != n)
            return fail(tr("\"%1\" could not be written: %2").arg(outPath, out.errorString()));
        // When the size is unknown, `written` is reported as the total, so the bar shows full.
        if (!progress.update(written, declared > 0 ? declared : written))
            return fail(cancelledMessage());
    }
    if (!out.flush())
        return fail(tr("\"%1\" could not be written: %2").arg(outPath, out.errorString()));
    out.close();
    return {};
}

} // namespace velmora
