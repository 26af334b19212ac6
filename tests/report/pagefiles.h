#pragma once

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
    QString dir = qEnvironmentVariable("VELMORA_TEST_OUTPUT");
    if (dir.isEmpty()) dir = QStringLiteral("/tmp/velmora-test-output");
    QProcess::execute(QStringLiteral("mkdir"), {QStringLiteral("-p"), dir});
    return dir + QLatin1Char('/') + name;
}

} // namespace velmora::test
