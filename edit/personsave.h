#pragma once

#include "core/result.h"
#include "edit/detailsync.h"
#include "edit/tasksave.h"

#include <QDate>
#include <QString>
#include <QVector>

#include <optional>

namespace velmora {

class PendingWork;
class Recordset;

// What the person editor's General tab holds when it saves.
struct PersonFields
{
    QString title;
    QString firstName;
    QString middleName;
    QString lastName;
    QString suffix;
    QString street;
    QString street2;
    QString street3;
    QString phone;
    QString phone2;
    QString mobilePhone;
    QString city;
    QString country;
    QString state;
    QString postalCode;
    QString email;
    QString webpage;
    QString department;
    QString jobTitle;
    QString fax;
    long companyKey = 0;
    QString company;
    std::optional<QDate> birthday; // none: no birthday is stored
    double hourlyRate = 0;
    long type = 0;
    long category = 0;
    QString notes; // written only when the table has the field
};

// A row of the marketing grid: a document sent to the person.
struct MarketingEntry
{
    long key = 0; // the stored Marketing row; 0 for a new one
    long document = 0;
    QDate date; // invalid: today
    QString sendType;
    QString notes;
};

// A row of the assignments grid: a document the person is to execute.
struct AssignmentEntry
{
    long key = 0; // the stored DocumentAssign row; 0 for a new one
    long document = 0;
    QDate assigned; // invalid: today
    QDate end;      // invalid: today
    QString resolution;
    QString notes;
    long status = 0;
};

struct PersonSaveRequest
{
    long key = 0; // 0 = a new person
    PersonFields fields;
    // Only the row, to give a new person its key for the tabs; it stays marked as being created
    // until the OK.
    bool preSave = false;
    // The sub-lists: null when their tab was not loaded or nothing in it changed.
    PendingWork *jobs = nullptr;
    const QVector<MoneyEntry> *payments = nullptr; // party = the task
    const QVector<MarketingEntry> *marketing = nullptr;
    const QVector<AssignmentEntry> *assignments = nullptr;
    // The stored rows of each grid as the editor loaded them: rows changed elsewhere since are
    // a conflict.
    const DetailBaseline *paymentsBase = nullptr;
    const DetailBaseline *marketingBase = nullptr;
    const DetailBaseline *assignmentsBase = nullptr;
};

// Saving a person with the sub-lists its editor changed, in one transaction; detail rows are
// written by their keys. A failure rolls all of it back and leaves the caller's record set and
// pending work as they were.
namespace PersonSave {

// The stored rows behind the payment, marketing and assignment grids of a person.
QString paymentRowsSql(long person);
QString marketingRowsSql(long person);
QString assignmentRowsSql(long person);

// First name, the middle name when not blank and last name, each trimmed, joined by blanks.
QString fullName(const QString &first, const QString &middle, const QString &last);

// `record` is the editor's open row ("select * from person where PKey=" & key, with a new row
// added for a new person); it is written through a copy. Returns the person's key.
Result<long> save(const Recordset &record, const PersonSaveRequest &request);

} // namespace PersonSave

} // namespace velmora
