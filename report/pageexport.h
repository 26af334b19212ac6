#pragma once

#include "core/result.h"
#include "report/pageitems.h"

namespace velmora {

// Replaces `path` with `bytes` only once all of them are on the disk: a failure (a full disk
// among them, which QSaveFile alone may take for a short write) leaves the old file as it was
// and no partial one beside it, and says why in the system's words.
Status writeWholeFile(const QString &path, const QByteArray &bytes);

// Writes every page as a PDF in the pages' own orientation. The file is replaced only by a
// complete document; a failure leaves what was there and says why.
Status writePdf(const PageSet &pages, const QString &path);

// Encodes an image as a baseline JPEG, quality 90, 4:2:0 (luminance 2x2, both colour planes
// 1x1), with libjpeg-turbo.
Result<QByteArray> encodeJpeg(const QImage &image, int quality = 90);

// Writes a JPEG of one page as the preview shows it at `zoom`, atomically.
Status writeJpegPage(const PageSet &pages, int index, double zoom, const QString &path,
                     double dpi = 96);

} // namespace velmora
