#pragma once

#include "core/result.h"
#include "edit/detailsync.h"
#include "edit/tasksave.h"

#include <QDate>
#include <QString>
#include <QVector>

namespace velmora {

class Recordset;

// What the company editor's General tab holds when it saves: every text field by its column
// name, and the keys and numbers beside them.
struct CompanyFields
{
    QString name;
    long parent = 0;                        // 0 = a company at the top
    QVector<QPair<QString, QString>> texts; // column, text as typed
    long contactKey = 0;
    long altContactKey = 0;
    double creditLimit = 0;
    bool inactive = false;
    long category = 0;
    long type = 0;
};

// A row of the material grid: a receipt or shipment of the company outside tasks.
struct CompanyMaterialEntry
{
    long key = 0; // the stored MaterialAction row; 0 for a new one
    QDate date;   // invalid: today
    long material = 0;
    double estimate = 0;
    double actual = 0;
    double estimatePrice = 0;
    double actualPrice = 0;
    long document = 0; // the document that made the row: it stays while the document has it
};

struct CompanySaveRequest
{
    long key = 0; // 0 = a new company
    CompanyFields fields;
    // Only the row, to give a new company its key for the tabs; it stays marked as being created
    // until the OK.
    bool preSave = false;
    // The editable grids: null when their tab was not loaded or nothing in it changed.
    const QVector<MoneyEntry> *money = nullptr; // party = the task
    const QVector<CompanyMaterialEntry> *materials = nullptr;
    // The stored rows of each grid as the editor loaded them: rows changed elsewhere since are
    // a conflict.
    const DetailBaseline *moneyBase = nullptr;
    const DetailBaseline *materialsBase = nullptr;
};

// Saving a company in one transaction: the row with its full name taken from the parent as
// stored, the full names of all its descendants when its own changed, and the money and
// material rows by their keys. A failure rolls all of it back.
namespace CompanySave {

// The stored rows behind the money and material grids of a company.
QString moneyRowsSql(long company);
QString materialRowsSql(long company);

// `record` is the editor's open row ("select * from Company where PKey=" & key, with a new row
// added for a new company); it is written through a copy. Returns the company's key.
Result<long> save(const Recordset &record, const CompanySaveRequest &request);

} // namespace CompanySave

} // namespace velmora
