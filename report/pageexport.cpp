#include "report/pageexport.h"

#include <QBuffer>
#include <QFile>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QSysInfo>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

namespace velmora {

namespace {

Status writeFailure(const QString &path, const QString &reason)
{
    return Status::failure(QObject::tr("Could not write %1: %2").arg(path, reason));
}

// Qt words some failed writes, a full disk among them, as its generic "Unknown error"; the
// system's own reason, taken right after the call that failed, is then the one to show.
QString failureReason(const QFileDevice &file, int error)
{
    const QString reason = file.errorString();
    if (error != 0 && (reason.isEmpty() || reason == QFile().errorString()))
        return qt_error_string(error);
    return reason;
}

} // namespace

Status writeWholeFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly)) return writeFailure(path, failureReason(file, errno));
    errno = 0;
    if (file.write(bytes) != bytes.size()) {
        const int error = errno;
        const QString reason = failureReason(file, error);
        file.cancelWriting();
        return writeFailure(path, reason);
    }
    errno = 0;
    if (!file.commit()) return writeFailure(path, failureReason(file, errno));
    return {};
}

Status writePdf(const PageSet &pages, const QString &path)
{
    // The document is made in memory and written in one piece, so that a failing disk is told
    // with its own reason and never leaves half a document.
    QByteArray pdf;
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    constexpr int kResolution = 1200;
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(kResolution);
        writer.setTitle(pages.title);
        writer.setCreator(QStringLiteral("Velmora"));
        const QPageSize size(QSizeF(pages.widthTwips / 20.0, pages.heightTwips / 20.0),
                             QPageSize::Point, QString(), QPageSize::ExactMatch);
        QPageSize portrait = size;
        if (pages.orientation == QPageLayout::Landscape)
            portrait = QPageSize(size.size(QPageSize::Point).transposed(), QPageSize::Point,
                                 QString(), QPageSize::ExactMatch);
        writer.setPageLayout(QPageLayout(portrait, pages.orientation, QMarginsF()));
        QPainter painter;
        if (!painter.begin(&writer))
            return Status::failure(QObject::tr("Could not start the PDF document %1.").arg(path));
        const double scale = double(kResolution) / kTwipsPerInch;
        for (int i = 0; i < pages.count(); ++i) {
            if (i > 0) writer.newPage();
            painter.save();
            painter.scale(scale, scale);
            paintPage(painter, pages.pages[i]);
            painter.restore();
        }
        painter.end();
    }
    return writeWholeFile(path, pdf);
}

namespace {

struct JpegError
{
    jpeg_error_mgr mgr;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void jpegFail(j_common_ptr info)
{
    auto *err = reinterpret_cast<JpegError *>(info->err);
    (*info->err->format_message)(info, err->message);
    longjmp(err->jump, 1);
}

// Plain C data only between setjmp and longjmp: no destructor is skipped.
bool compress(const unsigned char *pixels, int width, int height, int stride, J_COLOR_SPACE space,
              int quality, unsigned char **buffer, unsigned long *size, char *message)
{
    jpeg_compress_struct info;
    JpegError err;
    info.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpegFail;
    err.message[0] = 0;
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&info);
        memcpy(message, err.message, JMSG_LENGTH_MAX);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, buffer, size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = space == JCS_RGB ? 3 : 4;
    info.in_color_space = space;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    // The defaults already sample 4:2:0; set it anyway so that a library built otherwise writes
    // the same file.
    info.comp_info[0].h_samp_factor = 2;
    info.comp_info[0].v_samp_factor = 2;
    for (int c = 1; c < 3; ++c) {
        info.comp_info[c].h_samp_factor = 1;
        info.comp_info[c].v_samp_factor = 1;
    }
    jpeg_start_compress(&info, TRUE);
    // Rows in batches: each call of jpeg_write_scanlines has its own overhead.
    constexpr int kBatch = 32;
    JSAMPROW rows[kBatch];
    while (info.next_scanline < info.image_height) {
        const int n = int(std::min<JDIMENSION>(kBatch, info.image_height - info.next_scanline));
        for (int i = 0; i < n; ++i)
            rows[i] = const_cast<JSAMPROW>(pixels + size_t(info.next_scanline + JDIMENSION(i)) *
                                                        size_t(stride));
        jpeg_write_scanlines(&info, rows, JDIMENSION(n));
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

} // namespace

Result<QByteArray> encodeJpeg(const QImage &source, int quality)
{
    // A page is rendered as 32-bit RGB: libjpeg-turbo reads those pixels as they lie in memory
    // (B, G, R, X on a little-endian machine), so nothing is converted or copied first.
    const bool rgb32 = source.format() == QImage::Format_RGB32;
    const QImage image = rgb32 ? source : source.convertToFormat(QImage::Format_RGB888);
    if (image.isNull()) return Result<QByteArray>::failure(QObject::tr("The page is empty."));
    const J_COLOR_SPACE space = !rgb32                                          ? JCS_RGB
                                : QSysInfo::ByteOrder == QSysInfo::LittleEndian ? JCS_EXT_BGRX
                                                                                : JCS_EXT_XRGB;
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    char message[JMSG_LENGTH_MAX] = {};
    const bool ok = compress(image.constBits(), image.width(), image.height(),
                             int(image.bytesPerLine()), space, quality, &buffer, &size, message);
    QByteArray bytes;
    if (ok) bytes = QByteArray(reinterpret_cast<const char *>(buffer), qsizetype(size));
    free(buffer);
    if (!ok) {
        return Result<QByteArray>::failure(
            QObject::tr("JPEG encoding failed: %1").arg(QString::fromLocal8Bit(message)));
    }
    return bytes;
}

Status writeJpegPage(const PageSet &pages, int index, double zoom, const QString &path, double dpi)
{
    const Result<QByteArray> jpeg = encodeJpeg(renderPage(pages, index, zoom, dpi));
    if (!jpeg) return Status::failure(jpeg.error());
    return writeWholeFile(path, *jpeg);
}

} // namespace velmora
