/*
 * Saves a company row and its money and material grids inside one transaction opened with
 * BeginTransaction. save first checks the name and that the chosen parent does not lie under the
 * company, then builds the full name from the parent's full name as stored now. It writes the row
 * through a copy of the editor's record set, by an early marked insert, a plain insert or an
 * update. For a stored company the full name is written by its own statement and passed on to
 * descendants when it changed. Unless the save is early, the two grids are then synced by key
 * against their baselines, and any failure returns before the commit.
 */
#include "edit/companysave.h"

#include "core/conversions.h"
#include "core/dataaccess.h"
#include "core/recordset.h"
#include "core/session.h"
#include "edit/detailsync.h"
#include "edit/moneygrid.h"
#include "edit/newrecord.h"
#include "edit/projectname.h"

#include <QCoreApplication>
#include <QDateTime>

namespace velmora::CompanySave {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("CompanySave", text);
}

QString num(long value)
{
    return QString::number(value);
}

} // namespace

QString moneyRowsSql(long company)
{
    // Person=0 keeps rows that belong to a person out of the company's money grid, so the sync,
    // which deletes stored rows that no grid row names, never touches them.
    return QStringLiteral("select * from monaccountaction where Person=0 and Company=") +
           QString::number(company);
}

QString materialRowsSql(long company)
{
    // TaskKey = 0 keeps task material rows out of the company's grid, so a sync over these rows
    // can neither rewrite nor delete them.
    return QStringLiteral("select * from materialaction where TaskKey = 0 and Company=") +
           QString::number(company);
}

Result<long> save(const Recordset &record, const CompanySaveRequest &request)
{
    using R = Result<long>;
    const CompanyFields &f = request.fields;
    // Checked before the transaction opens: a name of blanks only fails without touching the
    // database.
    if (f.name.trimmed().isEmpty()) return R::failure(QStringLiteral("Company Name is empty!"));
    // Any key of 0 or below counts as a new company.
    const bool isNew = request.key <= 0;
    // One user and one moment stamp the company row and every detail row this save writes, so they
    // all carry the same stamp.
    const long user = Session::current().CurrentUserKey;
    const QDateTime now = QDateTime::currentDateTime();

    Transaction tx = BeginTransaction();
    if (!tx.ok()) return R::failure(tx.error());
    // Checked inside the transaction, on the tree as stored now.
    auto allowed = ProjectName::canBeParent(request.key, f.parent, kCompanyTree);
    // The check can fail as a read apart from answering no; either way the save returns before the
    // commit.
    if (!allowed) return R::failure(allowed.error());
    if (!*allowed)
        return R::failure(
            tr("A company cannot be under itself or under one of the companies it holds."));
    // Read inside the transaction, so the name comes from the parent as stored now, not as the
    // editor showed it.
    auto parentName = ProjectName::storedFullName(f.parent, kCompanyTree);
    if (!parentName) return R::failure(parentName.error());
    const QString fullName = ProjectName::fullName(*parentName, f.name);

    Recordset rs = record;
    // Taken before any setValue, so the comparison further down sees the full name as loaded.
    const QString storedFullName = NullToEmpty(rs.value(QStringLiteral("Fullname")));
    rs.setValue(QStringLiteral("CompanyName"), f.name);
    // The full name is derived: a parent renamed elsewhere rewrites it, which is no conflict for
    // a user who changed something else, so a stored company's is written on its own below.
    if (isNew) rs.setValue(QStringLiteral("Fullname"), fullName);
    rs.setValue(QStringLiteral("Parent"), qlonglong(f.parent));
    // Text fields come by column name, so each one on the tab is written without a line of its own
    // here.
    for (const auto &[column, text] : f.texts)
        rs.setValue(column, text);
    rs.setValue(QStringLiteral("CreditLimit"), f.creditLimit);
    rs.setValue(QStringLiteral("ContactKey"), qlonglong(f.contactKey));
    rs.setValue(QStringLiteral("AltContactKey"), qlonglong(f.altContactKey));
    rs.setValue(QStringLiteral("Categories"), qlonglong(f.category));
    rs.setValue(QStringLiteral("cType"), qlonglong(f.type));
    rs.setValue(QStringLiteral("InActive"), f.inactive ? 1 : 0);

    long key = request.key;
    // An early save inserts the row marked as being created, so the tabs get a key; the grids are
    // skipped below until the real save.
    if (isNew && request.preSave) {
        auto saved = NewRecord::insertMarked(rs, QStringLiteral("company"));
        if (!saved) return R::failure(saved.error());
        key = *saved;
    } else if (isNew) {
        auto saved = SaveNewRecord(rs, QStringLiteral("company"));
        if (!saved) return R::failure(saved.error());
        key = *saved;
    } else {
        // Stamps are set here only for an update; the insert paths write the row as it is.
        rs.setValue(QStringLiteral("UserRecord"), qlonglong(user));
        rs.setValue(QStringLiteral("TimeRecord"), now);
        if (Status st = SaveRecordset(rs); !st) return R::failure(st.error());
        // Written by key with its own statement rather than through the record set, so a full name
        // rewritten elsewhere meanwhile is replaced, not treated as a changed field.
        if (Status st = WebExecute(QStringLiteral("update Company set Fullname='") +
                                   QuoteSql(fullName) + QStringLiteral("' where PKey=") + num(key));
            !st)
            return R::failure(st.error());
        // Compared with the value loaded: a parent renamed elsewhere since the load changes
        // fullName too, so the descendants follow on this save as well.
        if (storedFullName != fullName)
            if (Status st = ProjectName::updateDescendants(key, fullName, kCompanyTree); !st)
                return R::failure(st.error());
    }

    // A null grid means its tab was not loaded or not changed; its stored rows then stay as they
    // are.
    if (!request.preSave && request.money) {
        auto keys = syncDetails(
            moneyRowsSql(key),
            MoneyGrid::detailRows(*request.money, {{QStringLiteral("Company"), qlonglong(key)}},
                                  user, now),
            request.moneyBase);
        if (!keys) return R::failure(keys.error());
    }
    if (!request.preSave && request.materials) {
        QVector<DetailRow> rows;
        for (const CompanyMaterialEntry &e : *request.materials) {
            // A document's row goes only with the document, whatever its amounts.
            if (e.estimate == 0 && e.actual == 0 && e.document == 0) continue;
            // An empty date is stored as today, at midnight.
            const QDate day = e.date.isValid() ? e.date : QDate::currentDate();
            rows.append({e.key,
                         {{QStringLiteral("MaterialKey"), qlonglong(e.material)},
                          {QStringLiteral("DateAct"), QDateTime(day, QTime(0, 0))},
                          {QStringLiteral("EstQuantity"), e.estimate},
                          {QStringLiteral("Quantity"), e.actual},
                          {QStringLiteral("EstPrice"), e.estimatePrice},
                          {QStringLiteral("Price"), e.actualPrice},
                          {QStringLiteral("Company"), qlonglong(key)},
                          {QStringLiteral("TaskKey"), 0}},
                         {{QStringLiteral("TimeRecord"), now},
                          {QStringLiteral("UserRecord"), qlonglong(user)}}});
        }
        auto keys = syncDetails(materialRowsSql(key), rows, request.materialsBase);
        if (!keys) return R::failure(keys.error());
    }
    // The key is returned only once the commit succeeds; every earlier failure returns without
    // committing.
    if (Status st = tx.commit(); !st) return R::failure(st.error());
    return key;
}

} // namespace velmora::CompanySave
