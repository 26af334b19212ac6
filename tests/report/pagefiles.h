#pragma once

#include "tests/support/testsupport.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace velmora::test {

// Runs a real tool on a file we wrote; its standard output, or "" when it failed.
inline QString toolOutput(const QString &program, const QStringList &arguments)
{
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

inline QString pdfText(const QString &pdf)
{
    return toolOutput(QStringLiteral("pdftotext"),
                      {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
}

inline QString pdfInfo(const QString &pdf)
{
    return toolOutput(QStringLiteral("pdfinfo"), {pdf});
}

// Renders the first page of a PDF to <out>-1.png for a look by eye.
inline void pdfPng(const QString &pdf, const QString &outPrefix)
{
    toolOutput(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"),
                                            QStringLiteral("60"), pdf, outPrefix});
}

inline QString testOutput(const QString &name)
{
    return testOutputPath(name);
}

// The frame header of a JPEG: whether it is baseline (SOF0), its size, the sampling factors of
// its components and its first luminance quantisation value (3 at quality 90).
struct JpegHeader
{
    bool baseline = false;
    int width = 0, height = 0;
    QString sampling;
    int firstLuma = -1;
};

inline JpegHeader readJpegHeader(const QByteArray &b)
{
    JpegHeader h;
    int i = 2;
    while (i + 4 < b.size() && uchar(b[i]) == 0xFF) {
        const uchar marker = uchar(b[i + 1]);
        const int len = (uchar(b[i + 2]) << 8) | uchar(b[i + 3]);
        const char *seg = b.constData() + i + 4;
        if (marker == 0xDB && h.firstLuma < 0 && (uchar(seg[0]) & 0x0F) == 0)
            h.firstLuma = uchar(seg[1]);
        if (marker == 0xC0 || marker == 0xC2) {
            h.baseline = marker == 0xC0;
            h.height = (uchar(seg[1]) << 8) | uchar(seg[2]);
            h.width = (uchar(seg[3]) << 8) | uchar(seg[4]);
            const int n = uchar(seg[5]);
            QStringList parts;
            for (int c = 0; c < n; ++c) {
                const uchar f = uchar(seg[6 + c * 3 + 1]);
                parts << QStringLiteral("%1x%2").arg(f >> 4).arg(f & 0x0F);
            }
            h.sampling = parts.join(u',');
        }
        if (marker == 0xDA) break;
        i += 2 + len;
    }
    return h;
}

} // namespace velmora::test
