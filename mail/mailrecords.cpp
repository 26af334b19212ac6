/*
 * Finds and creates the records the mail import needs: documents by message id, and persons and
 * companies by address or name. Every query goes through findRows, which sends it to the session's
 * SQLite handle with bound parameters, or, in web mode or on PostgreSQL, to OpenRecordset as SQL
 * text with each value spliced in. findKeys and firstKey reduce the rows to keys; since each
 * lookup orders by PKey, the lowest matching key wins. The FindOrAdd functions search first and
 * add a row only when nothing matches and the caller allows it. A failed query passes its error
 * up, never a key of 0.
 */
#include "mail/mailrecords.h"

#include "core/conversions.h"
#include "core/dataaccess.h"
#include "core/database.h"
#include "core/recordset.h"
#include "core/session.h"

#include <sqlite3.h>

namespace velmora {

namespace {

using Keys = Result<QVector<long>>;
using Rows = Result<QVector<QVariantList>>;

// Maps a column of the current row by its stored type: integers become qlonglong, reals double,
// NULL an invalid QVariant, and anything else UTF-8 text of the column's byte length.
QVariant columnValue(sqlite3_stmt *stmt, int i)
{
    switch (sqlite3_column_type(stmt, i)) {
    case SQLITE_INTEGER:
        return qlonglong(sqlite3_column_int64(stmt, i));
    case SQLITE_FLOAT:
        return sqlite3_column_double(stmt, i);
    case SQLITE_NULL:
        return QVariant();
    default:
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, i)),
                                 sqlite3_column_bytes(stmt, i));
    }
}

// Prepares, binds, steps through every row and finalizes. A QString value is bound as text; every
// other value goes through toLongLong as a whole number, so an invalid QVariant binds as 0.
Rows localRows(Database *db, const QString &sql, const QVariantList &values)
{
    sqlite3_stmt *stmt = nullptr;
    const QByteArray text = sql.toUtf8();
    // On a failed prepare there is no statement to finalize, so the reason comes from
    // sqlite3_errmsg.
    if (sqlite3_prepare_v2(db->handle(), text.constData(), int(text.size()), &stmt, nullptr) !=
        SQLITE_OK)
        return Rows::failure(QString::fromUtf8(sqlite3_errmsg(db->handle())));
    for (int i = 0; i < values.size(); ++i) {
        const QVariant &v = values[i];
        if (v.typeId() == QMetaType::QString) {
            const QByteArray bytes = v.toString().toUtf8();
            // Parameters count from 1. SQLITE_TRANSIENT makes SQLite copy the text, because
            // `bytes` is destroyed at the end of each pass.
            sqlite3_bind_text(stmt, i + 1, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        } else {
            sqlite3_bind_int64(stmt, i + 1, v.toLongLong());
        }
    }
    QVector<QVariantList> rows;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        QVariantList row;
        for (int c = 0; c < sqlite3_column_count(stmt); ++c)
            row.append(columnValue(stmt, c));
        rows.append(row);
    }
    // Any result but SQLITE_DONE is an error, described before the statement is finalized; both
    // paths finalize it.
    if (rc != SQLITE_DONE) {
        const QString why = db->describe(rc);
        sqlite3_finalize(stmt);
        return Rows::failure(why);
    }
    sqlite3_finalize(stmt);
    return rows;
}

// A remote or PostgreSQL database takes SQL text here: each value goes in through QuoteSql.
Rows remoteRows(QString sql, const QVariantList &values)
{
    // Replaces each '?' in turn with the next value: a text as a quote, QuoteSql(v) and a quote,
    // anything else as a whole number. For example, "a = ? and b = ?" with {5, "x"} becomes "a = 5
    // and b = '" + QuoteSql("x") + "'". A '?' beyond the last value stays as it is.
    QString text;
    int next = 0;
    for (QChar c : sql) {
        if (c == u'?' && next < values.size()) {
            const QVariant &v = values[next++];
            text += v.typeId() == QMetaType::QString ? u'\'' + QuoteSql(v) + u'\''
                                                     : QString::number(v.toLongLong());
        } else {
            text += c;
        }
    }
    Recordset rs;
    if (Status st = OpenRecordset(rs, text); !st) return Rows::failure(st.error());
    QVector<QVariantList> rows;
    // Copies every field by index, so both paths hand back rows of the same shape.
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        QVariantList row;
        for (int c = 0; c < rs.fieldCount(); ++c)
            row.append(rs.value(c));
        rows.append(row);
    }
    return rows;
}

// 0 means no row matched, so callers can treat 0 as "not found" and keep a failure apart.
Result<long> firstKey(const QString &sql, const QVariantList &values)
{
    auto keys = findKeys(sql, values);
    if (!keys) return Result<long>::failure(keys.error());
    return keys->isEmpty() ? 0L : keys->first();
}

} // namespace

Result<QVector<QVariantList>> findRows(const QString &sql, const QVariantList &values)
{
    // Web mode 1 or a PostgreSQL session takes the remote path; otherwise the session's SQLite
    // database is used, and its own error is returned when it cannot be had.
    if (Session::current().WebMode == 1 || sessionOnPostgres()) return remoteRows(sql, values);
    auto db = sessionDatabase();
    if (!db) return Rows::failure(db.error());
    return localRows(db.value(), sql, values);
}

Result<QVector<long>> findKeys(const QString &sql, const QVariantList &values)
{
    auto rows = findRows(sql, values);
    if (!rows) return Keys::failure(rows.error());
    QVector<long> keys;
    for (const QVariantList &row : rows.value())
        keys.append(ToLong(row.value(0)));
    return keys;
}

Result<long> findDocumentByMessageId(const QString &messageId)
{
    // When several documents share a message id, the one with the lowest key is returned.
    return firstKey(QStringLiteral("select PKey from Document where MessageID = ? order by PKey"),
                    {messageId});
}

Result<QSet<QString>> importedMessageIds()
{
    // The empty id is passed as a bound text, so both paths leave out empty as well as null ids; a
    // set merges ids shared by several documents.
    auto rows =
        findRows(QStringLiteral("select MessageID from Document where MessageID is not null "
                                "and MessageID <> ?"),
                 {QString()});
    if (!rows) return Result<QSet<QString>>::failure(rows.error());
    QSet<QString> ids;
    for (const QVariantList &row : rows.value())
        ids.insert(row.value(0).toString());
    return ids;
}

Result<long> FindCompanyByEmail(const QString &address)
{
    const QString a = address.trimmed();
    // A blank address finds nothing without running a query.
    if (a.isEmpty()) return 0L;
    return firstKey(
        QStringLiteral(
            "select PKey from Company where lower(trim(Email)) = lower(?) order by PKey"),
        {a});
}

Result<long> FindPersonByEmail(const QString &address)
{
    const QString a = address.trimmed();
    if (a.isEmpty()) return 0L;
    // The same expression as the index on the address, so that no lookup reads the whole table.
    return firstKey(QStringLiteral("select PKey from Person where lower(trim(EmailAddress)) = "
                                   "lower(?) order by PKey"),
                    {a});
}

Result<long> FindOrAddPerson(const PersonDetails &p, bool mayAdd)
{
    const QString first = p.first.trimmed();
    const QString middle = p.middle.trimmed();
    const QString last = p.last.trimmed();
    const QString email = p.email.trimmed();
    // Blank first and last names return 0 before any query.
    if (first.isEmpty() && last.isEmpty()) return 0L;
    // Without an address the names alone decide, as they always did.
    auto found = firstKey(
        QStringLiteral(
            "select PKey from Person where ifnull(FirstName,'') = ? collate nocase and "
            "ifnull(MiddleName,'') = ? collate nocase and ifnull(LastName,'') = ? collate nocase "
            "and (? = '' or "
            "trim(EmailAddress) = ? collate nocase) order by PKey"),
        {first, middle, last, email, email});
    // Returns on a failure, a found key, or when adding is not allowed (then 0).
    if (!found || *found > 0 || !mayAdd) return found;
    // The recordset is opened only so that addNew has the table's columns to fill.
    Recordset rs;
    if (Status st = OpenRecordset(rs, QStringLiteral("select * from Person where PKey=0")); !st)
        return Result<long>::failure(st.error());
    rs.addNew();
    // Fullname joins the non-blank parts with single spaces: "Ann", "", "Lee" gives "Ann Lee".
    QStringList full;
    for (const QString &part : {first, middle, last}) {
        if (!part.isEmpty()) full << part;
    }
    rs.setValue(QStringLiteral("FirstName"), first);
    rs.setValue(QStringLiteral("MiddleName"), middle);
    rs.setValue(QStringLiteral("LastName"), last);
    rs.setValue(QStringLiteral("Fullname"), full.join(u' '));
    rs.setValue(QStringLiteral("EmailAddress"), email);
    rs.setValue(QStringLiteral("Categories"), qlonglong(p.category));
    rs.setValue(QStringLiteral("Street"), p.street);
    rs.setValue(QStringLiteral("Street2"), p.street2);
    rs.setValue(QStringLiteral("Street3"), p.street3);
    rs.setValue(QStringLiteral("City"), p.city);
    rs.setValue(QStringLiteral("State"), p.state);
    rs.setValue(QStringLiteral("Country"), p.country);
    rs.setValue(QStringLiteral("PostalCode"), p.postalCode);
    rs.setValue(QStringLiteral("Phone"), p.phone);
    rs.setValue(QStringLiteral("Phone2"), p.phone2);
    rs.setValue(QStringLiteral("CompanyKey"), qlonglong(p.company));
    // The key SaveNewRecord gives back is the new person's key.
    return SaveNewRecord(rs, QStringLiteral("Person"));
}

Result<long> FindOrAddCompany(const CompanyDetails &c, bool mayAdd)
{
    const QString name = c.name.trimmed();
    if (name.isEmpty()) return 0L;
    // The trimmed name is compared as written: the stored name is neither trimmed nor case-folded.
    auto found = firstKey(
        QStringLiteral("select PKey from Company where CompanyName = ? order by PKey"), {name});
    if (!found || *found > 0 || !mayAdd) return found;
    Recordset rs;
    if (Status st = OpenRecordset(rs, QStringLiteral("select * from Company where PKey=0")); !st)
        return Result<long>::failure(st.error());
    rs.addNew();
    rs.setValue(QStringLiteral("CompanyName"), name);
    rs.setValue(QStringLiteral("Fullname"), name);
    rs.setValue(QStringLiteral("Email"), c.email.trimmed());
    rs.setValue(QStringLiteral("Categories"), qlonglong(c.category));
    rs.setValue(QStringLiteral("BillingAddress1"), c.address1);
    rs.setValue(QStringLiteral("BillingAddress2"), c.address2);
    rs.setValue(QStringLiteral("BillingAddress3"), c.address3);
    rs.setValue(QStringLiteral("BillingCity"), c.city);
    rs.setValue(QStringLiteral("BillingState"), c.state);
    rs.setValue(QStringLiteral("BillingCountry"), c.country);
    rs.setValue(QStringLiteral("BillingPostalCode"), c.postalCode);
    rs.setValue(QStringLiteral("Phone1"), c.phone1);
    rs.setValue(QStringLiteral("Phone2"), c.phone2);
    rs.setValue(QStringLiteral("Contact"), c.contact.trimmed());
    return SaveNewRecord(rs, QStringLiteral("Company"));
}

} // namespace velmora
