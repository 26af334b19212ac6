/*
 * Helpers for bulk e-mail. findRecipients picks the persons to write to, salutationLine and
 * messageText assemble each message body, and addMarketingRow records each send. rangeHistoryText
 * and historyLine build the readable log text; the last-name range is written as quoted SQL that
 * mirrors the query findRecipients binds.
 */
#include "mail/emailsend.h"

#include "core/conversions.h"
#include "core/dataaccess.h"
#include "core/recordset.h"
#include "core/session.h"
#include "mail/mailrecords.h"

#include <QLocale>

namespace velmora {

namespace {

// Parts are trimmed and blanks dropped, so a missing middle name leaves no double space.
QString joined(const QStringList &parts)
{
    QStringList kept;
    for (const QString &p : parts)
        if (!p.trimmed().isEmpty()) kept << p.trimmed();
    return kept.join(u' ');
}

QString text(const QVariant &v)
{
    return NullToEmpty(v).trimmed();
}

// An "@" after the address's first character.
bool usableAddress(const QString &address)
{
    return address.indexOf(u'@') > 0;
}

} // namespace

QString RecipientName::fullName() const
{
    return joined({first, middle, last});
}

QString salutationLine(const QString &before, int form, const QString &after,
                       const RecipientName &name)
{
    QString person;
    switch (form) {
    case SalutFirstName:
        person = name.first.trimmed();
        break;
    case SalutFullName:
        person = name.fullName();
        break;
    case SalutLastName:
        person = name.last.trimmed();
        break;
    case SalutTitleLastName:
        person = joined({name.title, name.last});
        break;
    // An unknown form drops both the name and the space before it, giving before directly followed
    // by after.
    default:
        return before + after;
    }
    return before + u' ' + person + after;
}

QString messageText(const QString &salutation, const QString &message, const QString &signature)
{
    return salutation + QStringLiteral("\r\n") + message + QStringLiteral("\r\n") + signature;
}

Result<QVector<Recipient>> findRecipients(const RecipientQuery &query)
{
    QString sql;
    // The key is always the first bound value; any last-name bounds follow in order.
    QVariantList values{qlonglong(query.key)};
    if (query.kind == RecipientQuery::Assigned) {
        // A LEFT JOIN can return rows without person data; only rows with a positive person key
        // and a usable address are kept below.
        sql = QStringLiteral("SELECT Person.PKey, Person.Title, Person.FirstName, "
                             "Person.MiddleName, Person.LastName, Person.EmailAddress FROM "
                             "DocumentAssign LEFT JOIN Person ON DocumentAssign.PersonKey = "
                             "Person.PKey where DocumentKey=?");
    } else {
        // query.kind indexes this table, so every kind other than Assigned must be 0, 1 or 2.
        static const char *const columns[] = {"Categories", "CType", "CompanyKey"};
        sql = QStringLiteral("select Pkey, Title,FirstName,MiddleName,LastName,EmailAddress "
                             "from Person where ") +
              QLatin1String(columns[query.kind]) + QStringLiteral("=?");
        // With both bounds, last names between from and to (inclusive, as in SQL BETWEEN) are
        // taken; with only from it acts as a prefix, so "Mü" matches "Müller".
        if (query.byLastName && !query.from.trimmed().isEmpty()) {
            if (!query.to.trimmed().isEmpty()) {
                sql += QStringLiteral(" And LastName Between ? AND ?");
                values << query.from.trimmed() << query.to.trimmed();
            } else {
                sql += QStringLiteral(" And LastName Like ?");
                values << query.from.trimmed() + u'%';
            }
        }
    }
    auto rows = findRows(sql, values);
    if (!rows) return Result<QVector<Recipient>>::failure(rows.error());
    QVector<Recipient> out;
    for (const QVariantList &row : *rows) {
        Recipient r;
        r.personKey = ToLong(row.value(0));
        r.name = {text(row.value(1)), text(row.value(2)), text(row.value(3)), text(row.value(4))};
        r.address = text(row.value(5));
        if (r.personKey > 0 && usableAddress(r.address)) out << r;
    }
    return out;
}

QString rangeHistoryText(const RecipientQuery &query)
{
    if (query.kind == RecipientQuery::Assigned || !query.byLastName ||
        query.from.trimmed().isEmpty())
        return QString();
    static const char *const columns[] = {"Categories", "CType", "CompanyKey"};
    QString t = QStringLiteral(" where ") + QLatin1String(columns[query.kind]) + u'=' +
                QString::number(query.key);
    // Values are quoted with QuoteSql because this text is built by hand rather than bound.
    const QString from = QuoteSql(query.from.trimmed());
    if (!query.to.trimmed().isEmpty())
        return t + QStringLiteral(" And LastName Between '") + from + QStringLiteral("' AND '") +
               QuoteSql(query.to.trimmed()) + u'\'';
    return t + QStringLiteral(" And LastName Like '") + from + QStringLiteral("%'");
}

QString historyLine(const QDateTime &when, int count, const QString &part)
{
    // The C locale keeps the month abbreviation in English whatever the user's locale is.
    return QLocale::c().toString(when, QStringLiteral("dd-MMM-yyyy hh:mm")) + u' ' +
           QString::number(count) + QStringLiteral(" messages are sent ") + part;
}

QString timingMessage(int count, double seconds)
{
    // For example, 12 and 3.46 give "12 messages are sent in 3.5 seconds."; US English fixes the
    // decimal point.
    QLocale en(QLocale::English, QLocale::UnitedStates);
    return QString::number(count) + QStringLiteral(" messages are sent in ") +
           en.toString(seconds, 'f', 1) + QStringLiteral(" seconds.");
}

Status addMarketingRow(long documentKey, long personKey)
{
    Recordset rs;
    // The filter only serves to open a recordset that addNew can append to; the rows it selects
    // are not changed.
    if (Status st = OpenRecordset(rs, QStringLiteral("select * from Marketing where PersonKey=0"));
        !st)
        return st;
    // DateSent and TimeRecord get the same instant.
    const QDateTime now = QDateTime::currentDateTime();
    rs.addNew();
    rs.setValue(QStringLiteral("DateSent"), now);
    rs.setValue(QStringLiteral("DocumentKey"), qlonglong(documentKey));
    rs.setValue(QStringLiteral("PersonKey"), qlonglong(personKey));
    rs.setValue(QStringLiteral("SendType"), QStringLiteral("Email"));
    rs.setValue(QStringLiteral("TimeRecord"), now);
    rs.setValue(QStringLiteral("UserRecord"), qlonglong(Session::current().CurrentUserKey));
    return SaveRecordset(rs);
}

Result<Recipient> personRecipient(long personKey)
{
    auto rows = findRows(QStringLiteral("select PKey, Title,FirstName,MiddleName,LastName,"
                                        "EmailAddress from Person where PKey=?"),
                         {qlonglong(personKey)});
    if (!rows) return Result<Recipient>::failure(rows.error());
    Recipient r;
    // An unknown key is not a failure: a default-constructed Recipient is returned.
    if (rows->isEmpty()) return r;
    const QVariantList &row = rows->first();
    r.personKey = personKey;
    r.name = {text(row.value(1)), text(row.value(2)), text(row.value(3)), text(row.value(4))};
    r.address = text(row.value(5));
    return r;
}

} // namespace velmora
