#pragma once

#include "core/result.h"

#include <QPair>
#include <QString>
#include <QVariant>
#include <QVector>

namespace velmora {

class Database;
class Recordset;

// One row of a detail grid as it is to be stored.
struct DetailRow
{
    long key = 0; // the stored row it was read from; 0 for a row not stored yet
    // The fields the grid owns. Every other field of a stored row stays as it is.
    QVector<QPair<QString, QVariant>> values;
    // Written only when the row is new or one of its values changed (UserRecord, TimeRecord).
    QVector<QPair<QString, QVariant>> stamps;
};

struct DetailSyncCounts
{
    int updated = 0;
    int inserted = 0;
    int deleted = 0;
};

// Makes the stored rows of one detail grid equal to the grid's rows, matching them by key: a row
// whose key is among the stored rows updates that row (only the values that differ), any other
// row is inserted, and stored rows that no row names are deleted. Overwriting stored rows in
// query order instead would move content between rows whose other fields (a document key, a
// company) stay behind.
//
// `stored` is the open record set of exactly the rows the grid owns; the changes stay pending in
// it for the caller's save.
Status applyDetailRows(Recordset &stored, const QVector<DetailRow> &rows,
                       const QString &keyField = QStringLiteral("PKey"),
                       DetailSyncCounts *counts = nullptr);

// Reads the rows the grid owns with `storedRowsSql`, applies `rows` and saves, inside the
// transaction open on `db` (or one of its own). Returns the key of every row, in order; new rows
// have their fresh keys.
Result<QVector<long>> syncDetails(Database &db, const QString &storedRowsSql,
                                  const QVector<DetailRow> &rows,
                                  const QString &keyField = QStringLiteral("PKey"),
                                  DetailSyncCounts *counts = nullptr);

// The same through the session's data access (the local file or the remote database), joining the
// transaction the caller opened with BeginTransaction.
Result<QVector<long>> syncDetails(const QString &storedRowsSql, const QVector<DetailRow> &rows,
                                  const QString &keyField = QStringLiteral("PKey"),
                                  DetailSyncCounts *counts = nullptr);

} // namespace velmora
