#pragma once

#include "core/result.h"
#include "mail/smtpclient.h"

#include <QString>

namespace velmora {

// Section "SendEmail" of the settings file: the sender, the salutation, the signature and the
// SMTP server. The password is kept enciphered with the program's cipher; "Security" is
// "starttls" (the default), "tls" or "plain", and "CAFile" names certificates trusted besides
// the system's.
struct SendSettings
{
    QString fromName;
    QString fromEmail;
    QString salut1;
    QString salut2;
    int salutName = 0;
    QString signature; // line breaks as CR LF
    SmtpAccount smtp;
};

inline const QString kSendSection = QStringLiteral("SendEmail");

SendSettings loadSendSettings(const QString &iniFile);
// What the sending window writes when it closes: sender, salutation and signature ("|~" for
// each line break).
Status saveSenderSettings(const QString &iniFile, const SendSettings &settings);
// What the SMTP options write: server, port, security, logins and the enciphered password.
Status saveSmtpSettings(const QString &iniFile, const SmtpAccount &smtp);

} // namespace velmora
