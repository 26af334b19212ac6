/*
 * Looks up single values by a record's key. Each function builds one select from a fixed text plus
 * the key, takes its first row through firstRow, and reads named fields with text or number. Those
 * two helpers turn a closed record set into "" or 0, so a key of 0, a missing row and a failed
 * query all give the same blank result without a branch in the callers.
 */
#include "core/lookups.h"

#include "core/conversions.h"
#include "core/dataaccess.h"

namespace velmora {
namespace {

// The first row of "sql + key", or a closed record set.
Recordset firstRow(const char *sql, long key)
{
    Recordset rs;
    // Key 0 never queries; a failed open or an empty result closes the set, which is what text and
    // number test.
    if (key == 0 || !OpenRecordset(rs, QLatin1String(sql) + QString::number(key)).ok() || rs.eof())
        rs.close();
    return rs;
}

QString text(const Recordset &rs, const char *field)
{
    return rs.isOpen() ? NullToEmpty(rs.value(QLatin1String(field))) : QString();
}

double number(const Recordset &rs, const char *field)
{
    return rs.isOpen() ? ToDouble(NullToZero(rs.value(QLatin1String(field)))) : 0.0;
}

} // namespace

QString GetPersonName(long key, bool withMiddleName)
{
    const Recordset rs =
        firstRow("select FirstName,LastName,MiddleName from Person where PKey=", key);
    if (!rs.isOpen()) return QString();
    QString name = text(rs, "FirstName") + u' ';
    const QString middle = text(rs, "MiddleName");
    // With middle name "J" and the flag set the result is "Ann J Lee"; without the flag, or with
    // an empty middle name, it is "Ann Lee".
    if (withMiddleName && !middle.isEmpty()) name += middle + u' ';
    return name + text(rs, "LastName");
}

QString GetPersonFirstName(long key)
{
    return text(firstRow("select FirstName from Person where PKey=", key), "FirstName");
}

QString GetPersonSalutation(long key, bool withTitle)
{
    const Recordset rs = firstRow("select Title,LastName from Person where PKey=", key);
    const QString title = text(rs, "Title");
    return (withTitle && !title.isEmpty() ? title + u' ' : QString()) + text(rs, "LastName");
}

double GetPersonHourlyRate(long key)
{
    return number(firstRow("select HourlyRate from Person where PKey=", key), "HourlyRate");
}

QString GetCompanyFullName(long key)
{
    return text(firstRow("select FullName from Company where PKey=", key), "FullName");
}

QString GetProjectFullName(long key)
{
    return text(firstRow("select PrFullName from Project where PKey=", key), "PrFullName");
}

double GetMaterialCost(long key)
{
    return number(firstRow("select Cost from Material where PKey=", key), "Cost");
}

double GetLastCurrencyRate(long accountKey)
{
    Recordset rs;
    if (accountKey == 0 ||
        !OpenRecordset(rs, QStringLiteral("select top 1 CurrRate from MonAccountAction where "
                                          "AccountKey=") +
                               QString::number(accountKey) +
                               QStringLiteral(" order by DateAct desc"))
             .ok() ||
        rs.eof())
        return 1.0;
    // Null reads as 0, and 0 becomes 1, so an amount multiplied by the rate is left as it is.
    const double rate = ToDouble(NullToZero(rs.value(0)));
    return rate == 0 ? 1.0 : rate;
}

} // namespace velmora
