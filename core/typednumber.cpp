/*
 * Reads a typed number by trying three locales in turn; a static local holds the fallback locale,
 * which tests can replace.
 */
#include "core/typednumber.h"

#include <QLocale>

#include <cmath>

namespace velmora {

namespace {

QLocale &typedNumberLocale()
{
    static QLocale locale = QLocale::system();
    return locale;
}

} // namespace

std::optional<double> ReadTypedNumber(const QString &typed)
{
    const QString text = typed.trimmed();
    if (text.isEmpty()) return std::nullopt;
    // The first locale that accepts the text decides; an infinite or NaN result then gives
    // nothing, and no later locale is tried.
    for (const QLocale &locale : {QLocale(), typedNumberLocale(), QLocale::c()}) {
        bool ok = false;
        const double d = locale.toDouble(text, &ok);
        if (ok) return std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
    }
    return std::nullopt;
}

void setTypedNumberLocale(const QLocale &locale)
{
    typedNumberLocale() = locale;
}

} // namespace velmora
