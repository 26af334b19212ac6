/*
 * Maps the SendEmail section of the settings file onto SendSettings and back: loading reads every
 * key with defaults and sanitising, while each of the two save functions writes only its own group
 * of keys, so the sending window and the SMTP options can each save their part.
 */
#include "mail/sendsettings.h"

#include "core/cipher.h"
#include "core/inifile.h"

namespace velmora {

namespace {

QString read(const QString &file, const char *key, const QString &def = QString())
{
    return ReadIni(file, kSendSection, QLatin1String(key), def);
}

bool on(const QString &value)
{
    // Any non-zero integer is on: "1" and " 2 " are true, while "0", "" and text such as "yes" are
    // false because toLong returns 0 for them.
    return value.trimmed().toLong() != 0;
}

} // namespace

SendSettings loadSendSettings(const QString &iniFile)
{
    SendSettings s;
    s.fromName = read(iniFile, "FromName");
    s.fromEmail = read(iniFile, "FromEmail");
    s.salut1 = read(iniFile, "Salut1");
    s.salut2 = read(iniFile, "Salut2");
    s.salutName = read(iniFile, "SalutName", QStringLiteral("0")).trimmed().toInt();
    s.signature = read(iniFile, "Signature").replace(QLatin1String("|~"), QLatin1String("\r\n"));

    SmtpAccount &a = s.smtp;
    a.host = read(iniFile, "SMTP").trimmed();
    const uint port = read(iniFile, "Port", QStringLiteral("25")).trimmed().toUInt();
    // A missing, zero, out-of-range or non-numeric port falls back to 25, e.g. "70000" or "abc"
    // gives 25.
    a.port = port > 0 && port < 65536 ? quint16(port) : 25;
    a.security = mailSecurityFromKey(read(iniFile, "Security"));
    a.pop3Security = mailSecurityFromKey(read(iniFile, "POP3Security"));
    a.caFile = read(iniFile, "CAFile").trimmed();
    a.authenticate = on(read(iniFile, "Authentication", QStringLiteral("0")));
    a.user = read(iniFile, "UserName");
    // The stored password is enciphered; it is deciphered here with the same key that
    // saveSmtpSettings enciphers with.
    a.password = DecryptText(read(iniFile, "Pw"), kLoginCipherKey);
    a.popBeforeSmtp = on(read(iniFile, "POPAuthentication", QStringLiteral("0")));
    a.pop3Host = read(iniFile, "POP3").trimmed();
    return s;
}

Status saveSenderSettings(const QString &iniFile, const SendSettings &s)
{
    QString signature = s.signature;
    // Order matters: CR LF pairs go first so each becomes one marker, then lone LF, then any stray
    // CR is dropped; "a\r\nb\nc\r" is stored as "a|~b|~c".
    signature.replace(QLatin1String("\r\n"), QLatin1String("|~"));
    signature.replace(u'\n', QLatin1String("|~"));
    signature.remove(u'\r');
    return writeIniKeys(iniFile, kSendSection,
                        {{QStringLiteral("FromName"), s.fromName},
                         {QStringLiteral("FromEmail"), s.fromEmail},
                         {QStringLiteral("Salut1"), s.salut1},
                         {QStringLiteral("Salut2"), s.salut2},
                         {QStringLiteral("SalutName"), QString::number(s.salutName)},
                         {QStringLiteral("Signature"), signature}});
}

Status saveSmtpSettings(const QString &iniFile, const SmtpAccount &a)
{
    // timeoutMs is not written, so it always loads as the struct's default.
    return writeIniKeys(iniFile, kSendSection,
                        {{QStringLiteral("SMTP"), a.host},
                         {QStringLiteral("Port"), QString::number(a.port)},
                         {QStringLiteral("Security"), mailSecurityKey(a.security)},
                         {QStringLiteral("CAFile"), a.caFile},
                         {QStringLiteral("Authentication"),
                          a.authenticate ? QStringLiteral("1") : QStringLiteral("0")},
                         {QStringLiteral("POPAuthentication"),
                          a.popBeforeSmtp ? QStringLiteral("1") : QStringLiteral("0")},
                         {QStringLiteral("UserName"), a.user},
                         {QStringLiteral("POP3"), a.pop3Host},
                         {QStringLiteral("POP3Security"), mailSecurityKey(a.pop3Security)},
                         {QStringLiteral("Pw"), EncryptText(a.password, kLoginCipherKey)}});
}

} // namespace velmora
