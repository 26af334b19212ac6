/*
 * Normalizes a typed remote address for storage and turns a stored address back into a base URL.
 */
#include "core/webaddress.h"

namespace velmora {
namespace {

bool hasScheme(const QString &text, QLatin1String scheme)
{
    return text.startsWith(scheme, Qt::CaseInsensitive);
}

} // namespace

QString normalizeWebAddress(const QString &typed)
{
    QString address = typed.trimmed();
    if (hasScheme(address, QLatin1String("http://"))) address = address.mid(7);
    if (address.isEmpty()) return address;
    // " host/db " becomes "host/db/".
    if (!address.endsWith(u'/') && !address.endsWith(u'\\')) address += u'/';
    return address;
}

QString webBaseUrl(const QString &stored)
{
    QString base = stored.trimmed();
    base.replace(u'\\', u'/');
    if (hasScheme(base, QLatin1String("https://"))) return base;
    return QStringLiteral("http://") + base;
}

} // namespace velmora
