/*
 * Saves a new record early under a temporary mark, finds it again by that mark, and later tests or
 * deletes rows by whether they still carry one. isMarked and deleteMarked take a UserRecord below
 * 0 as a mark. insertMarked stamps a copy of the caller's recordset.
 */
#include "edit/newrecord.h"

#include "core/conversions.h"
#include "core/dataaccess.h"
#include "core/recordset.h"

#include <QCoreApplication>
#include <QDateTime>

namespace velmora::NewRecord {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("NewRecord", text);
}

} // namespace

Result<long> insertMarked(const Recordset &record, const QString &table)
{
    using R = Result<long>;
    Recordset rs = record;
    // The mark is the only way back to the new key. The select below must match exactly one row,
    // or no key is returned and the transaction is not committed.
    const long mark = MakeTempRecordMark();
    if (!rs.setValue(QStringLiteral("UserRecord"), qlonglong(mark)) ||
        !rs.setValue(QStringLiteral("TimeRecord"), QDateTime::currentDateTime()))
        return R::failure(
            tr("The record of %1 cannot be saved: it lacks its stamp fields.").arg(table));
    Transaction tx = BeginTransaction();
    if (!tx.ok()) return R::failure(tx.error());
    if (Status st = SaveRecordset(rs); !st) return R::failure(st.error());
    Recordset found;
    if (Status st =
            OpenRecordset(found, QStringLiteral("select pkey from ") + table +
                                     QStringLiteral(" where UserRecord=") + QString::number(mark));
        !st)
        return R::failure(st.error());
    if (found.recordCount() != 1)
        return R::failure(
            tr("The new record of %1 could not be found again; it was not saved.").arg(table));
    const long key = ToLong(found.value(0));
    if (Status st = tx.commit(); !st) return R::failure(st.error());
    return key;
}

bool isMarked(const Recordset &rs)
{
    const int user = rs.fieldIndex(QStringLiteral("UserRecord"));
    // This reads the stored value, not the edited one. A negative bookmark gives false.
    return user >= 0 && rs.bookmark() >= 0 && ToLong(rs.originalValue(user)) < 0;
}

Status deleteMarked(const QString &table, long key)
{
    Recordset rs;
    if (Status st = OpenRecordset(rs, QStringLiteral("select PKey,UserRecord from ") + table +
                                          QStringLiteral(" where PKey=") + QString::number(key));
        !st)
        return st;
    // A row that is gone, or that already holds a user key (0 or more), is left alone, and the
    // call still succeeds.
    if (rs.eof() || ToLong(rs.value(1)) >= 0) return {};
    rs.deleteRecord();
    return SaveRecordset(rs);
}

} // namespace velmora::NewRecord
