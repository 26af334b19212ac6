#include "report/pageexport.h"

#include <QFileInfo>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

namespace velmora {

namespace {

Status commit(QSaveFile &file, const QString &path)
{
    if (!file.commit()) {
        return Status::failure(QObject::tr("Could not write %1: %2").arg(path, file.errorString()));
    }
    return {};
}

} // namespace

Status writePdf(const PageSet &pages, const QString &path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return Status::failure(QObject::tr("Could not write %1: %2").arg(path, file.errorString()));
    }
    constexpr int kResolution = 1200;
    {
        QPdfWriter writer(&file);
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
        if (!painter.begin(&writer)) {
            file.cancelWriting();
            return Status::failure(QObject::tr("Could not start the PDF document %1.").arg(path));
        }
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
    if (file.error() != QFileDevice::NoError) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return Status::failure(QObject::tr("Could not write %1: %2").arg(path, reason));
    }
    return commit(file, path);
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
bool compress(const unsigned char *pixels, int width, int height, int stride, int quality,
              unsigned char **buffer, unsigned long *size, char *message)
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
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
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
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(pixels + size_t(info.next_scanline) * size_t(stride));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

} // namespace

Result<QByteArray> encodeJpeg(const QImage &source, int quality)
{
    const QImage image = source.convertToFormat(QImage::Format_RGB888);
    if (image.isNull()) return Result<QByteArray>::failure(QObject::tr("The page is empty."));
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    char message[JMSG_LENGTH_MAX] = {};
    const bool ok = compress(image.constBits(), image.width(), image.height(),
                             int(image.bytesPerLine()), quality, &buffer, &size, message);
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
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(*jpeg) != jpeg->size()) {
        return Status::failure(QObject::tr("Could not write %1: %2").arg(path, file.errorString()));
    }
    return commit(file, path);
}

} // namespace velmora
