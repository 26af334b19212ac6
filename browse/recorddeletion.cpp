/*
 * Decides whether the current user may delete a record of a list kind and, if so, deletes it
 * together with the rows it owns. The outcome is Deleted, Refused or Failed, with a message.
 * deleteRefusal gives the reasons that apply to every record of a kind, and deleteListRecord
 * repeats that check before its per-record checks.
 */
#include "browse/recorddeletion.h"

#include "browse/deleteplan.h"
#include "browse/listkind.h"
#include "core/dataaccess.h"
#include "core/recordset.h"

#include <QCoreApplication>

namespace velmora {
namespace {

RecordDeletion refused(const QString &message)
{
    return {RecordDeletion::Refused, message};
}

RecordDeletion failed(const QString &detail)
{
    // A failure always carries this line, followed on a second line by the engine's error text
    // when there is one.
    QString message = QStringLiteral("Removing unsuccessful");
    if (!detail.isEmpty()) message += QLatin1Char('\n') + detail;
    return {RecordDeletion::Failed, message};
}

} // namespace

QString deleteRefusal(const ListKind &kind)
{
    if (!deletePlan(kind.regim).deletable)
        return QCoreApplication::translate(
            "velmora", "Users are not deleted from this list; take away their rights instead.");
    if (!canChange(kind))
        return QCoreApplication::translate("velmora", "You have no right to delete %1 records.")
            .arg(kind.regim);
    return QString();
}

RecordDeletion deleteListRecord(const ListKind &kind, long key)
{
    if (const QString refusal = deleteRefusal(kind); !refusal.isEmpty()) return refused(refusal);
    // A key of 0 or less names no record, so it is refused with an empty message.
    if (key <= 0) return refused(QString());
    const DeletePlan plan = deletePlan(kind.regim);

    Transaction tx = BeginTransaction();
    if (!tx.ok()) return failed(tx.error());
    for (const ReferenceCheck &check : plan.checks) {
        Recordset rs;
        if (Status st = OpenRecordset(rs, check.query(key)); !st) return failed(st.error());
        if (rs.recordCount() > 0) return refused(check.message);
    }
    for (const OwnedRows &rows : plan.owned) {
        // Owned rows are deleted before the record itself. With table Lines, field OrderID and key
        // 7 the statement is: delete from Lines where OrderID=7.
        if (Status st =
                WebExecute(QStringLiteral("delete from ") + rows.table + QStringLiteral(" where ") +
                           rows.field + QLatin1Char('=') + QString::number(key));
            !st)
            return failed(st.error());
    }
    if (Status st = WebExecute(plan.deleteStatement + QString::number(key)); !st)
        return failed(st.error());
    if (Status st = tx.commit(); !st) return failed(st.error());
    return {RecordDeletion::Deleted, QString()};
}

} // namespace velmora
