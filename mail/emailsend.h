#pragma once

#include "core/result.h"

#include <QDateTime>
#include <QString>
#include <QVector>

namespace velmora {

// The name forms of the salutation line, as the settings number them.
enum SalutationForm {
    SalutNone = 0,
    SalutFirstName = 1,
    SalutFullName = 2,
    SalutLastName = 3,
    SalutTitleLastName = 4
};

struct RecipientName
{
    QString title, first, middle, last;
    // First, middle (when there is one) and last name, joined by blanks.
    QString fullName() const;
};

// Text before, a blank and the name in the chosen form, text after: "Dear" + "Dr. Brown" + ","
// gives "Dear Dr. Brown,"; without a title form 4 is the last name alone. No form: the two
// texts alone.
QString salutationLine(const QString &before, int form, const QString &after,
                       const RecipientName &name);

// Salutation line, CR LF, message, CR LF, signature.
QString messageText(const QString &salutation, const QString &message, const QString &signature);

struct Recipient
{
    long personKey = 0;
    RecipientName name;
    QString address;
};

// Who a list send reaches.
struct RecipientQuery
{
    enum Kind { Category, Type, Company, Assigned };
    Kind kind = Category;
    long key = 0; // the category, type, company or document
    // The last-name range: from..to with `to`, else names that begin with `from`. Not for
    // assigned persons.
    bool byLastName = false;
    QString from;
    QString to;
};

// The persons the query reaches that have a usable address (an "@" after the first
// character); every typed text is a bound value.
Result<QVector<Recipient>> findRecipients(const RecipientQuery &query);

// The condition as the history line shows it: " where Categories=3 And LastName Between 'A'
// AND 'C'"; "" when there is no range.
QString rangeHistoryText(const RecipientQuery &query);

// "13-Dec-2026 09:30 3 messages are sent " followed by what the messages went to.
QString historyLine(const QDateTime &when, int count, const QString &part);
// "3 messages are sent in 1.2 seconds."
QString timingMessage(int count, double seconds);

// The record that a document went to a person by e-mail.
Status addMarketingRow(long documentKey, long personKey);

// The person's names and address, for the single send.
Result<Recipient> personRecipient(long personKey);

} // namespace velmora
