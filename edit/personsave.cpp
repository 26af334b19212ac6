/*
 * Copies the editor's person fields into a record set and stores the person row together with the
 * payment, marketing and assignment rows that the request carries, all in one transaction. save
 * fills a local Recordset through writeFields. It then does one of three things: a marked insert
 * for a pre-save, a plain insert for a new person, or an update stamped with the current user and
 * time. A pre-save commits right after the row. Otherwise each non-null sub-list becomes
 * DetailRows keyed to the person and goes to syncDetails with its baseline. The caller's pending
 * work is replaced only after the final commit succeeds.
 */
#include "edit/personsave.h"

#include "core/conversions.h"
#include "core/dataaccess.h"
#include "core/recordset.h"
#include "core/session.h"
#include "edit/detailsync.h"
#include "edit/moneygrid.h"
#include "edit/newrecord.h"
#include "edit/pendingwork.h"

#include <QDateTime>

namespace velmora::PersonSave {

namespace {

QString num(long value)
{
    return QString::number(value);
}

// Detail dates are stored as midnight of the chosen day, and an invalid (unset) date becomes
// today. For example, an empty assignment end date is saved as today at 00:00, not as null.
QVariant day(const QDate &date)
{
    return QDateTime(date.isValid() ? date : QDate::currentDate(), QTime(0, 0));
}

void writeFields(Recordset &rs, const PersonFields &f)
{
    // Names, streets, country, state, postal code, email and webpage are trimmed before writing.
    // Title, suffix, phones, city, department, job title, fax and company go in exactly as typed.
    const auto set = [&rs](const char *field, const QVariant &value) {
        rs.setValue(QLatin1String(field), value);
    };
    set("Title", f.title);
    set("FirstName", f.firstName.trimmed());
    set("MiddleName", f.middleName.trimmed());
    set("LastName", f.lastName.trimmed());
    set("Fullname", fullName(f.firstName, f.middleName, f.lastName));
    set("Suffix", f.suffix);
    set("Street", f.street.trimmed());
    set("Street2", f.street2.trimmed());
    set("Street3", f.street3.trimmed());
    set("Phone", f.phone);
    set("Phone2", f.phone2);
    set("MobilePhone", f.mobilePhone);
    set("City", f.city);
    set("Country", f.country.trimmed());
    set("State", f.state.trimmed());
    set("PostalCode", f.postalCode.trimmed());
    set("EmailAddress", f.email.trimmed());
    set("Webpage", f.webpage.trimmed());
    set("Department", f.department);
    set("JobTitle", f.jobTitle);
    set("Fax", f.fax);
    set("CompanyKey", qlonglong(f.companyKey));
    set("Company", f.company);
    set("Birthday", f.birthday ? QVariant(QDateTime(*f.birthday, QTime(0, 0))) : QVariant());
    set("HourlyRate", f.hourlyRate);
    set("cType", qlonglong(f.type));
    set("Categories", qlonglong(f.category));
    // Notes is set only when the open record set has that column, so a person table without it
    // still saves.
    if (FieldIndex(rs, QStringLiteral("Notes")) >= 0) set("Notes", f.notes);
}

} // namespace

// Each part is trimmed and a blank middle name is skipped. The final trim drops the leading blank
// left by an empty first name: ("", " ", "Smith") gives "Smith", and ("Ann", "", "Lee") gives "Ann
// Lee".
QString fullName(const QString &first, const QString &middle, const QString &last)
{
    QString name = first.trimmed();
    if (!middle.trimmed().isEmpty()) name += QLatin1Char(' ') + middle.trimmed();
    name += QLatin1Char(' ') + last.trimmed();
    return name.trimmed();
}

// These queries select one person's stored detail rows; syncDetails compares the grid rows against
// them.
QString paymentRowsSql(long person)
{
    return QStringLiteral("select * from monaccountaction where Person=") + num(person);
}

QString marketingRowsSql(long person)
{
    return QStringLiteral("select * from marketing where PersonKey=") + num(person);
}

QString assignmentRowsSql(long person)
{
    return QStringLiteral("select * from DocumentAssign where PersonKey=") + num(person);
}

Result<long> save(const Recordset &record, const PersonSaveRequest &request)
{
    using R = Result<long>;
    const PersonFields &f = request.fields;
    // Blank first and last names stop the save before any transaction opens; a middle name alone
    // does not count as a name.
    if (f.firstName.trimmed().isEmpty() && f.lastName.trimmed().isEmpty())
        return R::failure(QStringLiteral("You should enter Person Name"));
    // Any key of 0 or below is treated as a new person.
    const bool isNew = request.key <= 0;
    const long user = Session::current().CurrentUserKey;
    const QDateTime now = QDateTime::currentDateTime();

    Transaction tx = BeginTransaction();
    if (!tx.ok()) return R::failure(tx.error());
    // All writes go to this local record set, not to the caller's.
    Recordset rs = record;
    writeFields(rs, f);
    long key = request.key;
    // A pre-save of a new person inserts the row marked as being created, so the tabs can use its
    // key before the OK. The plain insert is the path for a new person saved in full.
    if (isNew && request.preSave) {
        auto saved = NewRecord::insertMarked(rs, QStringLiteral("person"));
        if (!saved) return R::failure(saved.error());
        key = *saved;
    } else if (isNew) {
        auto saved = SaveNewRecord(rs, QStringLiteral("person"));
        if (!saved) return R::failure(saved.error());
        key = *saved;
    } else {
        // Only updates stamp UserRecord and TimeRecord here; new rows take their key from the
        // insert helpers.
        rs.setValue(QStringLiteral("UserRecord"), qlonglong(user));
        rs.setValue(QStringLiteral("TimeRecord"), now);
        if (Status st = SaveRecordset(rs); !st) return R::failure(st.error());
    }
    // A pre-save stores only the person row and commits, skipping every sub-list, whether the key
    // is new or existing.
    if (request.preSave) {
        if (Status st = tx.commit(); !st) return R::failure(st.error());
        return key;
    }

    PendingWork jobs;
    if (request.jobs) {
        jobs = *request.jobs; // the editor keeps its lines as they were on failure
        if (Status st = jobs.save(user, now); !st) return R::failure(st.error());
    }
    const QDateTime stamp = now;
    // Payment rows get Person set to the key just saved or updated. The user and the same stamp
    // are passed to MoneyGrid for each row.
    if (request.payments) {
        auto keys = syncDetails(
            paymentRowsSql(key),
            MoneyGrid::detailRows(*request.payments, {{QStringLiteral("Person"), qlonglong(key)}},
                                  user, stamp),
            request.paymentsBase);
        // Any failed sync returns before the commit below, so this save does not take effect.
        if (!keys) return R::failure(keys.error());
    }
    if (request.marketing) {
        QVector<DetailRow> rows;
        for (const MarketingEntry &e : *request.marketing) {
            // Grid rows with no document chosen (0) are left out of the rows handed to
            // syncDetails.
            if (e.document == 0) continue;
            // Each DetailRow holds the stored row key (0 for a new one), the fields to write and a
            // second field set carrying the stamp and user. Assignment rows pass that second set
            // empty.
            rows.append({e.key,
                         {{QStringLiteral("PersonKey"), qlonglong(key)},
                          {QStringLiteral("DocumentKey"), qlonglong(e.document)},
                          {QStringLiteral("DateSent"), day(e.date)},
                          {QStringLiteral("SendType"), e.sendType},
                          {QStringLiteral("Notes"), e.notes}},
                         {{QStringLiteral("TimeRecord"), stamp},
                          {QStringLiteral("UserRecord"), qlonglong(user)}}});
        }
        auto keys = syncDetails(marketingRowsSql(key), rows, request.marketingBase);
        if (!keys) return R::failure(keys.error());
    }
    if (request.assignments) {
        QVector<DetailRow> rows;
        for (const AssignmentEntry &e : *request.assignments) {
            if (e.document == 0) continue;
            // Both assignment dates go through day(), so an unset assigned or end date is stored
            // as today.
            rows.append({e.key,
                         {{QStringLiteral("PersonKey"), qlonglong(key)},
                          {QStringLiteral("DocumentKey"), qlonglong(e.document)},
                          {QStringLiteral("DateAssign"), day(e.assigned)},
                          {QStringLiteral("DateEnd"), day(e.end)},
                          {QStringLiteral("Resolution"), e.resolution},
                          {QStringLiteral("Notes"), e.notes},
                          {QStringLiteral("Status"), qlonglong(e.status)}},
                         {}});
        }
        auto keys = syncDetails(assignmentRowsSql(key), rows, request.assignmentsBase);
        if (!keys) return R::failure(keys.error());
    }
    // The person row and every sub-list share the one transaction opened above, and this commit is
    // where the whole save takes effect.
    if (Status st = tx.commit(); !st) return R::failure(st.error());
    // Only after a successful commit does the caller's pending work take the saved copy.
    if (request.jobs) *request.jobs = jobs;
    return key;
}

} // namespace velmora::PersonSave
