/*
 * Desktop helpers: building and opening "mailto:" links, turning colour names into Windows RGB
 * values, a wait that keeps handling events, and the busy-cursor hook for the data layer. The mail
 * texts pass through one encoder that fixes line breaks before percent-encoding.
 */
#include "shell/desktophelpers.h"

#include "core/dataaccess.h"

#include <QCursor>
#include <QGuiApplication>

#include <QDesktopServices>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QUrl>

namespace velmora {
namespace {

// Line breaks become CRLF in three steps. CRLF goes to LF first, so the bare-CR pass cannot double
// them: "a\r\nb\rc" becomes "a\nb\nc", then "a\r\nb\r\nc", and then %0D%0A once encoded.
QString encoded(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(u'\r', u'\n');
    text.replace(QLatin1String("\n"), QLatin1String("\r\n"));
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

} // namespace

QString mailToUrl(const QString &address, const QString &subject, const QString &body)
{
    QString url = address.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive)
                      ? address
                      : QStringLiteral("mailto:") + address;
    if (!subject.isEmpty()) url += QStringLiteral("?subject=") + encoded(subject);
    // The body takes "?" when no subject came first: an empty subject and body "hi" give
    // "mailto:a?body=hi".
    if (!body.isEmpty())
        url += (subject.isEmpty() ? QStringLiteral("?") : QStringLiteral("&")) +
               QStringLiteral("body=") + encoded(body);
    return url;
}

bool OpenMailTo(const QString &address, const QString &subject, const QString &body)
{
    return QDesktopServices::openUrl(QUrl(mailToUrl(address, subject, body), QUrl::TolerantMode));
}

long ColorByName(const QString &name)
{
    static const struct
    {
        const char *name;
        long rgb;
    } colors[] = {{"blue", 16695740},   {"red", 14149631},       {"green", 14810821},
                  {"black", 12632256},  {"brown", 8438015},      {"yellow", 12254206},
                  {"violet", 16692452}, {"turkuoise", 15464906}, {"amaranth", 15908602}};
    // Case-insensitive linear search; a name not in the table returns 0.
    for (const auto &c : colors) {
        if (name.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0) return c.rgb;
    }
    return 0;
}

void Pause(double seconds)
{
    // The negated test also returns at once for NaN, as well as for zero and negative values.
    if (!(seconds > 0)) return;
    QElapsedTimer clock;
    clock.start();
    const qint64 total = qint64(seconds * 1000);
    QEventLoop loop;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        if (clock.elapsed() >= total) loop.quit();
    });
    // The tick is a twentieth of the wait, kept between 1 and 50 ms: 1.5 s gives 1500 ms and ticks
    // of 50 ms, while 0.01 s gives 10 ms and ticks of 1 ms. The loop quits on the first tick after
    // the time has run, so it can overrun by up to one tick.
    tick.start(int(qBound(qint64(1), total / 20, qint64(50))));
    loop.exec();
}

void InstallBusyCursor()
{
    // Qt stacks override cursors, so each "on" call needs its own "off" call to bring the normal
    // cursor back.
    setBusyIndicator([](bool on) {
        if (on)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        else
            QGuiApplication::restoreOverrideCursor();
    });
}

} // namespace velmora
