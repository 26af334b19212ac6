#include "edit/detailsync.h"

#include "core/conversions.h"
#include "core/dataaccess.h"
#include "core/database.h"
#include "core/recordset.h"

#include <QCoreApplication>
#include <QHash>

namespace velmora {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("DetailSync", text);
}

Status writeValues(Recordset &rs, const QVector<QPair<QString, QVariant>> &values)
{
    for (const auto &[name, value] : values) {
        const int field = rs.fieldIndex(name);
        if (field < 0)
            return Status::failure(tr("The detail rows have no field \"%1\".").arg(name));
        if (!rs.setValue(field, value))
            return Status::failure(
                tr("The value \"%1\" does not fit the field \"%2\".").arg(value.toString(), name));
    }
    return {};
}

} // namespace

Status applyDetailRows(Recordset &stored, const QVector<DetailRow> &rows, const QString &keyField,
                       DetailSyncCounts *counts)
{
    DetailSyncCounts local;
    DetailSyncCounts &n = counts ? *counts : local;
    const int keyIndex = stored.fieldIndex(keyField);
    if (keyIndex < 0)
        return Status::failure(tr("The detail rows have no field \"%1\".").arg(keyField));

    QHash<long, int> rowOfKey; // the first grid row naming each stored key
    for (int i = 0; i < rows.size(); ++i)
        if (rows[i].key > 0 && !rowOfKey.contains(rows[i].key)) rowOfKey.insert(rows[i].key, i);

    QVector<bool> written(rows.size(), false);
    if (Status s = stored.setFilter(QString()); !s) return s;
    for (stored.moveFirst(); !stored.eof(); stored.moveNext()) {
        const long key = ToLong(stored.value(keyIndex));
        const auto it = rowOfKey.constFind(key);
        if (it == rowOfKey.constEnd() || written[*it]) {
            stored.deleteRecord();
            ++n.deleted;
            continue;
        }
        const DetailRow &row = rows[*it];
        written[*it] = true;
        if (Status s = writeValues(stored, row.values); !s) return s;
        if (stored.status() == Recordset::RowStatus::Modified) {
            if (Status s = writeValues(stored, row.stamps); !s) return s;
            ++n.updated;
        }
    }
    // Rows not stored yet, and rows whose stored row has gone meanwhile, are added.
    for (int i = 0; i < rows.size(); ++i) {
        if (written[i]) continue;
        stored.addNew();
        if (Status s = writeValues(stored, rows[i].values); !s) return s;
        if (Status s = writeValues(stored, rows[i].stamps); !s) return s;
        ++n.inserted;
    }
    return {};
}

namespace {

// Reads, applies and saves through the given procedures; the keys of the rows in order.
template <class Open, class Save>
Result<QVector<long>> syncWith(Open open, Save save, const QVector<DetailRow> &rows,
                               const QString &keyField, DetailSyncCounts *counts)
{
    Recordset rs;
    if (Status s = open(rs); !s) return Result<QVector<long>>::failure(s.error());
    const int keyIndex = rs.fieldIndex(keyField);
    QHash<long, bool> storedKeys;
    for (int r = 0; keyIndex >= 0 && r < rs.storedRowCount(); ++r)
        storedKeys.insert(ToLong(rs.storedValue(r, keyIndex)), true);

    DetailSyncCounts local;
    DetailSyncCounts &n = counts ? *counts : local;
    if (Status s = applyDetailRows(rs, rows, keyField, &n); !s)
        return Result<QVector<long>>::failure(s.error());
    if (Status s = save(rs); !s) return Result<QVector<long>>::failure(s.error());

    // New rows were appended in grid order and keep their order after the save.
    QVector<long> keys(rows.size(), 0);
    int next = rs.storedRowCount() - n.inserted;
    QHash<long, bool> used;
    for (int i = 0; i < rows.size(); ++i) {
        if (rows[i].key > 0 && storedKeys.contains(rows[i].key) && !used.contains(rows[i].key)) {
            keys[i] = rows[i].key;
            used.insert(rows[i].key, true);
        } else {
            keys[i] = ToLong(rs.storedValue(next++, keyIndex));
        }
    }
    return keys;
}

} // namespace

Result<QVector<long>> syncDetails(Database &db, const QString &storedRowsSql,
                                  const QVector<DetailRow> &rows, const QString &keyField,
                                  DetailSyncCounts *counts)
{
    return syncWith([&](Recordset &rs) { return db.openRecordset(rs, storedRowsSql); },
                    [&](Recordset &rs) { return db.saveRecordset(rs); }, rows, keyField, counts);
}

Result<QVector<long>> syncDetails(const QString &storedRowsSql, const QVector<DetailRow> &rows,
                                  const QString &keyField, DetailSyncCounts *counts)
{
    return syncWith([&](Recordset &rs) { return OpenRecordset(rs, storedRowsSql); },
                    [&](Recordset &rs) { return SaveRecordset(rs); }, rows, keyField, counts);
}

} // namespace velmora
