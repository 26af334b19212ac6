#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

namespace velmora {

// One content line of a vCard: "item1.TEL;TYPE=work,voice:+1 555 0100".
struct VCardProperty
{
    QString group;                      // "item1"; "" when none
    QString name;                       // upper case: "TEL"
    QHash<QString, QStringList> params; // upper-case names; quotes and ^-escapes removed
    QString value;                      // as written, backslash escapes still in place

    // Whether a TYPE parameter (or a bare 2.1 type such as ";WORK") names `type`, without case.
    bool hasType(const QString &type) const;
    QString param(const QString &name) const; // the first value, "" when absent
    // The value split at unescaped semicolons, each part unescaped ("N", "ADR", "ORG").
    QStringList components() const;
    // The whole value unescaped.
    QString text() const;
};

// One card between BEGIN:VCARD and END:VCARD, its properties in file order.
struct VCard
{
    QString version; // "3.0", "4.0", ... as the card says
    QVector<VCardProperty> properties;

    const VCardProperty *first(const QString &name) const; // nullptr when absent
    QVector<const VCardProperty *> all(const QString &name) const;
};

// Reads every card of a .vcf file (RFC 6350 and RFC 2426): lines are unfolded on the bytes
// before they are decoded as UTF-8, so a fold inside a multi-byte character is harmless; 2.1
// quoted-printable values are decoded too. Lines that are not properties are skipped; a card
// cut off at the end of the file keeps what it had.
QVector<VCard> readVCards(const QByteArray &data);

// Removes vCard backslash escapes: "\n" and "\N" are line breaks, "\," ";" "\\" themselves.
QString unescapeVCardText(const QString &text);

} // namespace velmora
