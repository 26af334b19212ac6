/*
 * Brings the stored detail rows of one grid in line with the rows an editor holds, matching them
 * by key. Without a baseline, applyDetailRows walks the stored rows, writes each from the first
 * grid row naming its key, deletes the rest and adds every grid row left unwritten. With a
 * baseline, applyOverBaseline writes only the fields the editor changed, and only over stored rows
 * that still hold what it loaded; anything else is a conflict that fails the whole sync. syncWith
 * opens the record set, runs one of the two, saves, and gives each grid row its key, reading fresh
 * keys from the rows appended last. sameDetailValue decides both what counts as a change and what
 * counts as a conflict.
 */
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

// Stops at the first field the record set lacks or refuses; fields set before it stay set in the
// pending row, and the failure keeps the caller from saving.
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

// Null counts as the number 0, so a stored Null equals a held 0 or 0.0; text such as "5" is not a
// number here and falls through to the text comparison.
QVariant numberOf(const QVariant &v, bool *ok)
{
    *ok = true;
    if (isNull(v)) return 0.0;
    switch (v.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return v.toDouble();
    default:
        *ok = false;
        return {};
    }
}

bool isDateValue(const QVariant &v)
{
    return v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate;
}

// A value that is neither date nor datetime is tried as a serial number, so a day held as a double
// compares with a stored date; an unreadable value gives an invalid moment.
QDateTime momentOf(const QVariant &v)
{
    if (v.typeId() == QMetaType::QDate) return QDateTime(v.toDate(), QTime(0, 0));
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime();
    bool ok = false;
    const double serial = v.toDouble(&ok);
    return ok ? dateTimeFromSerial(serial) : QDateTime();
}

} // namespace

bool sameDetailValue(const QVariant &held, const QVariant &stored)
{
    if (isDateValue(held) || isDateValue(stored)) {
        // Once either side is a date, Null equals only Null: a date never matches an empty value.
        if (isNull(held) || isNull(stored)) return isNull(held) && isNull(stored);
        const QDateTime a = momentOf(held);
        const QDateTime b = momentOf(stored);
        if (a == b) return true;
        // A grid holds days: a day it shows at midnight says the same as the stored moment.
        return a.date() == b.date() && (a.time() == QTime(0, 0) || b.time() == QTime(0, 0));
    }
    bool heldNumber = false, storedNumber = false;
    const QVariant x = numberOf(held, &heldNumber);
    const QVariant y = numberOf(stored, &storedNumber);
    // Both numeric: 3 and 3.0 compare equal, and so do Null and 0.
    if (heldNumber && storedNumber) return x.toDouble() == y.toDouble();
    // Anything else compares as text, where Null and an empty string are the same.
    return NullToEmpty(held) == NullToEmpty(stored);
}

Result<DetailBaseline> DetailBaseline::read(const QString &storedRowsSql, const QString &keyField)
{
    Recordset rs;
    if (Status s = OpenRecordset(rs, storedRowsSql); !s)
        return Result<DetailBaseline>::failure(s.error());
    return of(rs, keyField);
}

DetailBaseline DetailBaseline::forOwner(long owner, const QString &storedRowsSql)
{
    // A record not stored yet has no rows, so the empty baseline makes every grid row an insert.
    if (owner <= 0) return {};
    auto read = DetailBaseline::read(storedRowsSql);
    // A failed read also yields the empty baseline; the error is left for the grid's own load to
    // report.
    return read ? *read : DetailBaseline();
}

DetailBaseline DetailBaseline::of(const Recordset &rows, const QString &keyField)
{
    DetailBaseline b;
    const int keyIndex = rows.fieldIndex(keyField);
    // Without the key field nothing is kept, so every grid row will look unloaded.
    if (keyIndex < 0) return b;
    for (int r = 0; r < rows.recordCount(); ++r) {
        QHash<QString, QVariant> row;
        for (int f = 0; f < rows.fieldCount(); ++f)
            row.insert(rows.field(f).name.trimmed().toLower(), rows.valueAt(r, f));
        // A key read twice keeps the last row read, since QHash::insert replaces.
        b.m_rows.insert(ToLong(rows.valueAt(r, keyIndex)), row);
    }
    return b;
}

QVariant DetailBaseline::value(long key, const QString &field) const
{
    return m_rows.value(key).value(field.trimmed().toLower());
}

namespace {

QString tableOf(const Recordset &rs, int keyIndex)
{
    // The conflict message names the base table of the key field, or "details" when the record set
    // gives none.
    const QString table = keyIndex >= 0 ? rs.field(keyIndex).baseTable : QString();
    return table.isEmpty() ? tr("details") : table;
}

Status conflictAt(const Recordset &rs, int keyIndex, long key)
{
    return Status::failure(tr("The row %1 of table %2 was changed or deleted by someone else after "
                              "this window read it; nothing of this save was written. Reopen the "
                              "record and make the changes again.")
                               .arg(key)
                               .arg(tableOf(rs, keyIndex)));
}

// Applies `rows` over what the editor loaded: see syncDetails.
Status applyOverBaseline(Recordset &stored, const QVector<DetailRow> &rows,
                         const DetailBaseline &baseline, int keyIndex, DetailSyncCounts &n,
                         QVector<bool> *inserted)
{
    // The filter is cleared so that the bookmark scan sees every stored row.
    if (Status s = stored.setFilter(QString()); !s) return s;
    QHash<long, int> bookmarkOf;
    // Bookmarks are taken once, before any delete or insert, so go() reaches a row by key without
    // scanning again.
    for (stored.moveFirst(); !stored.eof(); stored.moveNext())
        bookmarkOf.insert(ToLong(stored.value(keyIndex)), stored.bookmark());
    const auto go = [&](long key) {
        const auto at = bookmarkOf.constFind(key);
        // False when the key is no longer stored or its bookmark cannot be set; for a loaded row
        // that means it was deleted elsewhere.
        return at != bookmarkOf.constEnd() && stored.setBookmark(*at);
    };
    // Whether the stored row still holds what was loaded in every field of `fields`.
    const auto unchangedSince = [&](long key, const QStringList &fields) {
        for (const QString &f : fields) {
            const int index = stored.fieldIndex(f);
            // A field the stored rows lack is skipped, not reported as a conflict.
            if (index >= 0 && !sameDetailValue(baseline.value(key, f), stored.value(index)))
                return false;
        }
        return true;
    };

    QHash<long, bool> named;
    QVector<int> inserts;
    for (int i = 0; i < rows.size(); ++i) {
        const DetailRow &row = rows[i];
        const long key = row.key;
        // Three cases come here: key 0, a key an earlier grid row already used, and a key the
        // baseline does not hold.
        if (key <= 0 || named.contains(key) || !baseline.contains(key)) {
            // New here, or a second grid row with one key: a row of its own.
            if (key > 0 && !named.contains(key) && go(key)) {
                // Stored but not loaded by this window (a key it learnt by saving): write over.
                named.insert(key, true);
                if (Status s = writeValues(stored, row.values); !s) return s;
                // Stamps and the count follow only when writing left the row Modified, that is
                // when some value differed.
                if (stored.status() == Recordset::RowStatus::Modified) {
                    if (Status s = writeValues(stored, row.stamps); !s) return s;
                    ++n.updated;
                }
                continue;
            }
            inserts.append(i);
            continue;
        }
        named.insert(key, true);
        QVector<QPair<QString, QVariant>> changed;
        QStringList fields;
        for (const auto &[name, value] : row.values) {
            // Only values that differ from the loaded ones are written, so fields this editor left
            // alone keep whatever another window stored.
            if (sameDetailValue(value, baseline.value(key, name))) continue;
            changed.append({name, value});
            fields.append(name);
        }
        if (changed.isEmpty()) continue; // never written: what another window did there stays
        // Checked on the changed fields alone: another window's change to a field this one did not
        // touch is no conflict, but a row gone from storage is.
        if (!go(key) || !unchangedSince(key, fields)) return conflictAt(stored, keyIndex, key);
        if (Status s = writeValues(stored, changed); !s) return s;
        if (Status s = writeValues(stored, row.stamps); !s) return s;
        ++n.updated;
    }
    // Rows the window loaded and no longer has: deleted, unless changed elsewhere since.
    for (long key : baseline.keys()) {
        // Skipped when a grid row still names the key, or when the stored row is already gone.
        if (named.contains(key) || !go(key)) continue;
        // Every loaded field must still match before a delete: a row loaded with Quantity 5 and
        // now stored with 6 stops the whole save.
        if (!unchangedSince(key, baseline.row(key).keys())) return conflictAt(stored, keyIndex, key);
        stored.deleteRecord();
        ++n.deleted;
    }
    // Inserts come last, in grid order, and inserted marks which grid rows they were, so syncWith
    // can hand out fresh keys in that order.
    inserted->fill(false, rows.size());
    for (int i : std::as_const(inserts)) {
        (*inserted)[i] = true;
        stored.addNew();
        if (Status s = writeValues(stored, rows[i].values); !s) return s;
        if (Status s = writeValues(stored, rows[i].stamps); !s) return s;
        ++n.inserted;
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

    // A key named by two grid rows maps to the first; the second is added later as a new row.
    QHash<long, int> rowOfKey; // the first grid row naming each stored key
    for (int i = 0; i < rows.size(); ++i)
        if (rows[i].key > 0 && !rowOfKey.contains(rows[i].key)) rowOfKey.insert(rows[i].key, i);

    QVector<bool> written(rows.size(), false);
    if (Status s = stored.setFilter(QString()); !s) return s;
    for (stored.moveFirst(); !stored.eof(); stored.moveNext()) {
        const long key = ToLong(stored.value(keyIndex));
        const auto it = rowOfKey.constFind(key);
        // A stored row that no grid row names, or a second stored row with a key already written,
        // is deleted.
        if (it == rowOfKey.constEnd() || written[*it]) {
            stored.deleteRecord();
            ++n.deleted;
            continue;
        }
        const DetailRow &row = rows[*it];
        written[*it] = true;
        if (Status s = writeValues(stored, row.values); !s) return s;
        // An unchanged row gets no new stamps and is not counted.
        if (stored.status() == Recordset::RowStatus::Modified) {
            if (Status s = writeValues(stored, row.stamps); !s) return s;
            ++n.updated;
        }
    }
    // Rows not stored yet, and rows whose stored row has gone meanwhile, are added.
    for (int i = 0; i < rows.size(); ++i) {
        // Left unwritten are rows with key 0, keys not stored, and second rows with an already
        // used key.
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
                               const DetailBaseline *baseline, const QString &keyField,
                               DetailSyncCounts *counts)
{
    Recordset rs;
    if (Status s = open(rs); !s) return Result<QVector<long>>::failure(s.error());
    const int keyIndex = rs.fieldIndex(keyField);
    QHash<long, bool> storedKeys;
    // Stored keys are noted before the apply changes the record set, for the key mapping after the
    // save.
    for (int r = 0; keyIndex >= 0 && r < rs.storedRowCount(); ++r)
        storedKeys.insert(ToLong(rs.storedValue(r, keyIndex)), true);

    DetailSyncCounts local;
    DetailSyncCounts &n = counts ? *counts : local;
    // With a baseline the key field is needed up front; without one, applyDetailRows reports it
    // itself.
    if (baseline && keyIndex < 0)
        return Result<QVector<long>>::failure(
            tr("The detail rows have no field \"%1\".").arg(keyField));
    QVector<bool> inserted;
    const Status applied = baseline
                               ? applyOverBaseline(rs, rows, *baseline, keyIndex, n, &inserted)
                               : applyDetailRows(rs, rows, keyField, &n);
    if (!applied) return Result<QVector<long>>::failure(applied.error());
    if (Status s = save(rs); !s) return Result<QVector<long>>::failure(s.error());

    // New rows were appended in grid order and keep their order after the save.
    QVector<long> keys(rows.size(), 0);
    // The new rows are taken to be the last n.inserted stored rows: 5 stored rows with 2 inserted
    // put the first new grid row at index 3 and the second at 4.
    int next = rs.storedRowCount() - n.inserted;
    QHash<long, bool> used;
    for (int i = 0; i < rows.size(); ++i) {
        if (baseline) {
            // With a baseline, inserted tells which grid rows took fresh keys; every other row
            // keeps the key it had.
            keys[i] = inserted[i] ? ToLong(rs.storedValue(next++, keyIndex)) : rows[i].key;
        } else if (rows[i].key > 0 && storedKeys.contains(rows[i].key) &&
                   !used.contains(rows[i].key)) {
            // Without a baseline the rule of applyDetailRows is replayed: the first row naming a
            // stored key keeps it, and every other row takes the next fresh key in turn.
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
                                  const QVector<DetailRow> &rows, const DetailBaseline *baseline,
                                  const QString &keyField, DetailSyncCounts *counts)
{
    // Opens and saves through db, so the sync runs in whatever transaction is open on it.
    return syncWith([&](Recordset &rs) { return db.openRecordset(rs, storedRowsSql); },
                    [&](Recordset &rs) { return db.saveRecordset(rs); }, rows, baseline,
                    keyField, counts);
}

Result<QVector<long>> syncDetails(const QString &storedRowsSql, const QVector<DetailRow> &rows,
                                  const DetailBaseline *baseline, const QString &keyField,
                                  DetailSyncCounts *counts)
{
    // Opens and saves through OpenRecordset and SaveRecordset, the same calls the caller's other
    // writes use.
    return syncWith([&](Recordset &rs) { return OpenRecordset(rs, storedRowsSql); },
                    [&](Recordset &rs) { return SaveRecordset(rs); }, rows, baseline, keyField,
                    counts);
}

} // namespace velmora
