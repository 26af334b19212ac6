#include "core/pgsettings.h"

#include "core/cipher.h"

#include <QCoreApplication>

#include <libpq-fe.h>

namespace velmora {
namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("velmora::PgSettings", text);
}

const QString kPassword = QStringLiteral("password");
constexpr int kLongestSettingsValue = 199;

Result<QMap<QString, QString>> parse(const QString &conninfo)
{
    using R = Result<QMap<QString, QString>>;
    char *error = nullptr;
    PQconninfoOption *options = PQconninfoParse(conninfo.toUtf8().constData(), &error);
    if (!options) {
        const QString why = QString::fromUtf8(error ? error : "").trimmed();
        PQfreemem(error);
        return R::failure(tr("The PostgreSQL connection cannot be read: %1").arg(why));
    }
    QMap<QString, QString> values;
    // Only options the text sets carry a value, so the map holds just the keywords given.
    for (PQconninfoOption *o = options; o->keyword; ++o)
        if (o->val) values.insert(QString::fromUtf8(o->keyword), QString::fromUtf8(o->val));
    PQconninfoFree(options);
    return values;
}

} // namespace

QMap<QString, QString> parsePgConninfo(const QString &conninfo)
{
    return parse(conninfo).valueOr({});
}

QString buildPgConninfo(const QMap<QString, QString> &values)
{
    QStringList parts;
    // QMap iterates in key order, so keywords come out sorted. Backslashes are doubled before
    // quotes are escaped; otherwise the backslash added for a quote would be doubled too. A
    // password it's becomes password='it\'s'.
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (it.value().isEmpty()) continue;
        QString v = it.value();
        v.replace(u'\\', QStringLiteral("\\\\"));
        v.replace(u'\'', QStringLiteral("\\'"));
        parts << it.key() + QStringLiteral("='") + v + u'\'';
    }
    return parts.join(u' ');
}

Result<QString> encodePgConnection(const QString &conninfo)
{
    // A blank text is stored as "" without being parsed.
    if (conninfo.trimmed().isEmpty()) return QString();
    auto parsed = parse(conninfo);
    if (!parsed) return Result<QString>::failure(parsed.error());
    QMap<QString, QString> &values = parsed.value();
    const QString password = values.value(kPassword);
    if (!password.isEmpty()) {
        if (!CanRememberPassword(password, kLoginCipherKey))
            return Result<QString>::failure(
                tr("This password cannot be remembered; leave it out and keep it in the "
                   "PostgreSQL password file (~/.pgpass) instead."));
        values[kPassword] = EncryptText(password, kLoginCipherKey);
    }
    const QString stored = buildPgConninfo(values);
    // The limit counts the stored text, with the cipher text in place of the password, so a short
    // password can still exceed it once enciphered.
    if (stored.size() > kLongestSettingsValue)
        return Result<QString>::failure(
            tr("The PostgreSQL connection is too long to be kept in the settings file (at most "
               "%1 characters with the password enciphered).")
                .arg(kLongestSettingsValue));
    return stored;
}

Result<QString> decodePgConnection(const QString &stored)
{
    if (stored.trimmed().isEmpty()) return QString();
    auto parsed = parse(stored);
    if (!parsed) return Result<QString>::failure(parsed.error());
    QMap<QString, QString> &values = parsed.value();
    const QString cipher = values.value(kPassword);
    if (!cipher.isEmpty()) {
        const QString password = DecryptText(cipher, kLoginCipherKey);
        // An empty result from DecryptText means the cipher text could not be read. The whole
        // decode then fails rather than yielding a connection without its password.
        if (password.isEmpty())
            return Result<QString>::failure(
                tr("The PostgreSQL password in the settings file cannot be read; choose the "
                   "PostgreSQL database again and enter it."));
        values[kPassword] = password;
    }
    return buildPgConninfo(values);
}

} // namespace velmora
