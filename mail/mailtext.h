#pragma once

#include "core/result.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace velmora {

// Text procedures of the e-mail import and the order parser, shared with sending.

// The first address in the text: the run of letters, digits, ".", "_" and "-" on both sides of
// the first "@"; "" when there is none or one side is empty.
QString CleanEmailAddress(const QString &text);

struct AddressName
{
    QString address;
    QString name;
};
// The address and the display name: the text between the first pair of double quotes; the whole
// text without quotes; nothing with a single quote. A name holding "@" is no name.
AddressName DisplayNameOfAddress(const QString &text);

struct PersonName
{
    QString first;
    QString middle;
    QString last;
};
// The display name split at blanks (else "_", else ","): one part is the last name, two are first
// and last, more are first, middle and the rest as last name. First and last start upper case.
PersonName SplitPersonName(const QString &text);

// Only the characters above code 45 (or 30); a result of "=20" becomes "".
QString KeepAbove45(const QString &text);
QString KeepAbove30(const QString &text);

// The number that starts at the text's first digit (the longest run that still reads as one).
double ExtractNumber(const QString &text);
QString FirstWord(const QString &text);
QString AfterFirstWord(const QString &text);
// The index of the entry equal to the trimmed text without case; -1 for blank text or none.
int FindComboText(const QStringList &items, const QString &text);

// The eight message fields every reader gives, by index.
enum MessageField {
    FieldSubject = 0,
    FieldFrom = 1,
    FieldDate = 2,
    FieldBody = 3,
    FieldTo = 4,
    FieldMessageId = 5,
    FieldSender = 6,
    FieldReplyTo = 7,
    MessageFieldCount = 8
};
// The fields of a message read from its raw header lines, for messages the MIME reader refuses.
QStringList ParseEmlHeaders(const QString &text);

// A file name from mail reduced to a safe base name: the last path part only, no control
// characters, no leading dots, no characters a file system or shell treats specially, at most
// 120 characters (the extension kept); `fallback` when nothing is left.
QString safeBaseName(const QString &name, const QString &fallback);
// A path for `name` inside `folder` that no file takes yet ("a.pdf", "a (2).pdf", ...), checked
// to stay inside the folder.
Result<QString> freeFileIn(const QString &folder, const QString &name);

} // namespace velmora
