/*
 * Saves an editor's own row and looks up display names of linked records. save chooses one of
 * three write paths from the key and the early flag. discardEarly checks every non-owned reference
 * to a table before it deletes a row that was saved early. Each name lookup reads one row by
 * primary key. Key 0 or a missing row gives an empty string, while a failed query comes back as
 * the Result's error. firstRow and firstNotBlank are shared by the task, project and document
 * lookups.
 */
#include "edit/editorrecord.h"

#include "core/conversions.h"
#include "core/dataaccess.h"
#include "core/recordreferences.h"
#include "core/recordset.h"
#include "core/session.h"
#include "edit/newrecord.h"

#include <QDateTime>
#include <QLocale>
#include <QStringList>

namespace velmora::EditorRecord {

// A key of 0 or less means the row is not stored yet. With early it is inserted through
// insertMarked, otherwise through SaveNewRecord, and that call's Result is returned as it is. A
// stored row is stamped with the session user and the current time before SaveRecordset, and its
// own key comes back unchanged.
Result<long> save(Recordset &record, const QString &table, long key, bool early)
{
    if (key <= 0 && early) return NewRecord::insertMarked(record, table);
    if (key <= 0) return SaveNewRecord(record, table);
    record.setValue(QStringLiteral("UserRecord"), qlonglong(Session::current().CurrentUserKey));
    record.setValue(QStringLiteral("TimeRecord"), QDateTime::currentDateTime());
    if (Status st = SaveRecordset(record); !st) return Result<long>::failure(st.error());
    return key;
}

// Checks the references one at a time and stops at the first non-owned one that has a row naming
// key. It then returns false and deletes nothing. The marked row is deleted, and true returned,
// only when no reference finds a row. A failed query or delete returns the error instead.
Result<bool> discardEarly(const QString &table, long key)
{
    for (const RecordReference &ref : referencesTo(table)) {
        if (ref.owned) continue; // no editor of an early-saved record writes these before its OK
        Recordset rs;
        if (Status st = OpenRecordset(rs, QStringLiteral("select top 1 PKey from ") + ref.table +
                                              QStringLiteral(" where ") + ref.column +
                                              QLatin1Char('=') + QString::number(key));
            !st)
            return Result<bool>::failure(st.error());
        // For example, an early-saved material already named by a row in one referencing table
        // yields false, and the material stays.
        if (!rs.eof()) return false;
    }
    if (Status st = NewRecord::deleteMarked(table, key); !st)
        return Result<bool>::failure(st.error());
    return true;
}

Result<QString> companyName(long key)
{
    // Key 0 or less answers "" without touching the database.
    if (key <= 0) return QString();
    Recordset rs;
    if (Status st = OpenRecordset(rs, QStringLiteral("select CompanyName,FullName from Company "
                                                     "where PKey=") +
                                          QString::number(key));
        !st)
        return Result<QString>::failure(st.error());
    if (rs.eof()) return QString();
    const QString full = NullToEmpty(rs.value(1));
    // The blank test trims, but the FullName returned is untrimmed; null fields read as "" through
    // NullToEmpty.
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
    // Empty parts are skipped, so there are no doubled blanks: "Ann", "" and "Lee" give "Ann Lee".
    // Only fully empty parts are dropped; a middle name of blanks is kept.
    QStringList parts;
    for (int f : {0, 1, 2})
        if (!NullToEmpty(rs.value(f)).isEmpty()) parts << NullToEmpty(rs.value(f));
    return parts.join(QLatin1Char(' '));
}

namespace {

// The first row of `sql` completed with the key; an empty (closed) set for key 0 or no row.
Result<Recordset> firstRow(const QString &sql, long key)
{
    Recordset rs;
    // With key 0 or less the Recordset comes back unopened, which is why the callers test isOpen
    // before eof.
    if (key <= 0) return rs;
    if (Status st = OpenRecordset(rs, sql + QString::number(key)); !st)
        return Result<Recordset>::failure(st.error());
    return rs;
}

// The first field unless it is blank, else the second.
QString firstNotBlank(const Recordset &rs, int first, int second)
{
    const QString a = NullToEmpty(rs.value(first));
    return a.trimmed().isEmpty() ? NullToEmpty(rs.value(second)) : a;
}

} // namespace

// withProject selects ProjTaskName's combined name, otherwise Task's own TskName. An unopened or
// empty set gives "".
Result<QString> taskName(long key, bool withProject)
{
    auto rs = firstRow(withProject ? QStringLiteral("select TaskName from ProjTaskName where PKey=")
                                   : QStringLiteral("select TskName from Task where PKey="),
                       key);
    if (!rs) return Result<QString>::failure(rs.error());
    return rs->isOpen() && !rs->eof() ? NullToEmpty(rs->value(0)) : QString();
}

Result<QString> projectName(long key)
{
    auto rs =
        firstRow(QStringLiteral("select PrFullName,ProjectName from Project where PKey="), key);
    if (!rs) return Result<QString>::failure(rs.error());
    // PrFullName is used unless it is blank after trimming, then ProjectName.
    return rs->isOpen() && !rs->eof() ? firstNotBlank(*rs, 0, 1) : QString();
}

Result<QString> documentTitle(long key)
{
    auto rs =
        firstRow(QStringLiteral("select DocumentName,DateCreate from Document where PKey="), key);
    if (!rs) return Result<QString>::failure(rs.error());
    if (!rs->isOpen() || rs->eof()) return QString();
    // The date is read through ToDateOrToday and shown in the current locale's short date format.
    return NullToEmpty(rs->value(0)) + QStringLiteral(" from ") +
           QLocale().toString(ToDateOrToday(rs->value(1)).date(), QLocale::ShortFormat);
}

} // namespace velmora::EditorRecord
