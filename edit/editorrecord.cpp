#include "edit/editorrecord.h"

#include "core/conversions.h"
#include "core/dataaccess.h"
#include "core/recordset.h"
#include "core/session.h"
#include "edit/newrecord.h"

#include <QDateTime>
#include <QStringList>

namespace velmora::EditorRecord {

Result<long> save(Recordset &record, const QString &table, long key, bool early)
{
    if (key <= 0 && early) return NewRecord::insertMarked(record, table);
    if (key <= 0) return SaveNewRecord(record, table);
    record.setValue(QStringLiteral("UserRecord"), qlonglong(Session::current().CurrentUserKey));
    record.setValue(QStringLiteral("TimeRecord"), QDateTime::currentDateTime());
    if (Status st = SaveRecordset(record); !st) return Result<long>::failure(st.error());
    return key;
}

Result<bool> discardEarly(const QString &table, long key, const QStringList &references)
{
    for (const QString &sql : references) {
        Recordset rs;
        if (Status st = OpenRecordset(rs, sql + QString::number(key)); !st)
            return Result<bool>::failure(st.error());
        if (!rs.eof()) return false;
    }
    if (Status st = NewRecord::deleteMarked(table, key); !st)
        return Result<bool>::failure(st.error());
    return true;
}

Result<QString> companyName(long key)
{
    if (key <= 0) return QString();
    Recordset rs;
    if (Status st = OpenRecordset(rs, QStringLiteral("select CompanyName,FullName from Company "
                                                     "where PKey=") +
                                          QString::number(key));
        !st)
        return Result<QString>::failure(st.error());
    if (rs.eof()) return QString();
    const QString full = NullToEmpty(rs.value(1));
    return full.trimmed().isEmpty() ? NullToEmpty(rs.value(0)) : full;
}

Result<QString> personName(long key, bool preferFullname)
{
    if (key <= 0) return QString();
    Recordset rs;
    if (Status st = OpenRecordset(rs, QStringLiteral("select FirstName,MiddleName,LastName,"
                                                     "Fullname from Person where PKey=") +
                                          QString::number(key));
        !st)
        return Result<QString>::failure(st.error());
    if (rs.eof()) return QString();
    if (preferFullname && !NullToEmpty(rs.value(3)).trimmed().isEmpty())
        return NullToEmpty(rs.value(3));
    QStringList parts;
    for (int f : {0, 1, 2})
        if (!NullToEmpty(rs.value(f)).isEmpty()) parts << NullToEmpty(rs.value(f));
    return parts.join(QLatin1Char(' '));
}

} // namespace velmora::EditorRecord
