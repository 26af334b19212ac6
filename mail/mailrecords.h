#pragma once

#include "core/result.h"

#include <QSet>
#include <QString>
#include <QVariant>
#include <QVector>

namespace velmora {

// The records the mail procedures find and create: documents by message id, persons and
// companies by address or name, materials by product id or name. Every text from mail reaches
// SQL as a bound value (or through QuoteSql on a remote database); callers run these inside
// their own transaction.

// The rows a query finds; `sql` has "?" for each of `values` (texts or whole numbers).
Result<QVector<QVariantList>> findRows(const QString &sql, const QVariantList &values);
// The first column of each row, as keys.
Result<QVector<long>> findKeys(const QString &sql, const QVariantList &values);

Result<long> findDocumentByMessageId(const QString &messageId);
// The message ids of every document imported from mail, for a mailbox import that leaves known
// messages on the server unread.
Result<QSet<QString>> importedMessageIds();

// Matched by the whole address without case, never by a part of one.
Result<long> FindCompanyByEmail(const QString &address);
Result<long> FindPersonByEmail(const QString &address);

struct PersonDetails
{
    QString first, middle, last, email;
    long category = 0;
    long company = 0;
    QString street, street2, street3, city, state, country, postalCode, phone, phone2;
};
// The person with these names (and this address, when one is given); else a new one when
// `mayAdd`; 0 when both first and last name are blank or nobody is found.
Result<long> FindOrAddPerson(const PersonDetails &person, bool mayAdd);

struct CompanyDetails
{
    QString name, email;
    long category = 0;
    QString address1, address2, address3, city, state, country, postalCode, phone1, phone2, contact;
};
// The company with this name; else a new one when `mayAdd`; 0 for a blank name.
Result<long> FindOrAddCompany(const CompanyDetails &company, bool mayAdd);

} // namespace velmora
