#pragma once

#include "core/result.h"

#include <QHash>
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

// The stored rows of one detail grid as its editor loaded them, by key. A save writes only what
// the editor changed since, and only over rows that still hold what it loaded.
class DetailBaseline
{
public:
    // Reads the rows `storedRowsSql` selects now: the text the save will read them with.
    static Result<DetailBaseline> read(const QString &storedRowsSql,
                                       const QString &keyField = QStringLiteral("PKey"));
    // What an editor loads beside a grid of `owner`'s rows: nothing for a record not stored yet,
    // and nothing when the read fails (the grid's own load reports that).
    static DetailBaseline forOwner(long owner, const QString &storedRowsSql);
    // The rows of an open record set as it shows them.
    static DetailBaseline of(const Recordset &rows, const QString &keyField = QStringLiteral("PKey"));

    bool contains(long key) const { return m_rows.contains(key); }
    QList<long> keys() const { return m_rows.keys(); }
    // The field of a loaded row (name without case); invalid when not loaded.
    QVariant value(long key, const QString &field) const;
    const QHash<QString, QVariant> row(long key) const { return m_rows.value(key); }

private:
    QHash<long, QHash<QString, QVariant>> m_rows; // field names in lower case
};

// Whether a value the editor holds says the same as a stored one: numbers by value (Null is 0),
// texts by text (Null is ""), dates by moment, a day written at midnight by its day alone.
bool sameDetailValue(const QVariant &held, const QVariant &stored);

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
//
// With a `baseline`, a stored row is written only in the fields whose value differs from the
// loaded one, deleted only when the editor loaded it and no row names it any more, and a row
// that was changed or deleted elsewhere since it was loaded is a conflict: the result is a
// failure and the caller's transaction writes nothing. Rows stored since the load are left alone.
Result<QVector<long>> syncDetails(Database &db, const QString &storedRowsSql,
                                  const QVector<DetailRow> &rows,
                                  const DetailBaseline *baseline = nullptr,
                                  const QString &keyField = QStringLiteral("PKey"),
                                  DetailSyncCounts *counts = nullptr);

// The same through the session's data access (the local file or the remote database), joining the
// transaction the caller opened with BeginTransaction.
Result<QVector<long>> syncDetails(const QString &storedRowsSql, const QVector<DetailRow> &rows,
                                  const DetailBaseline *baseline = nullptr,
                                  const QString &keyField = QStringLiteral("PKey"),
                                  DetailSyncCounts *counts = nullptr);

} // namespace velmora
