/*
 * Writes a record set's pending deletes, updates and inserts back to the tables its fields come
 * from, through an engine that spells and runs the statements. BatchSave first maps each field to
 * a table plan (base table, columns, key column), then runs deletes, updates and inserts row by
 * row inside one transaction. Each delete and update is keyed on the row's original key and must
 * touch a row, or the save stops as a conflict. Only after the commit does the record set get the
 * new keys and drop its pending changes.
 */
#include "core/batchsave.h"

#include "core/conversions.h"
#include "core/database.h"
#include "core/recordset.h"

#include <QCoreApplication>
#include <QHash>

namespace velmora {
namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("velmora", text);
}

// One base table of the record set. keyField is the record set's field index of that table's key
// column, or -1 when the record set does not hold it.
struct TablePlan
{
    QString table;
    int keyField = -1;
    QVector<int> fields; // the record set's fields that are columns of this table
};

// A key the table handed out for an inserted row. It is kept until the commit succeeds, then
// written into the row's key field.
struct NewKey
{
    int row;
    int field;
    QVariant key;
};

class BatchSave
{
public:
    BatchSave(Recordset &rs, BatchSaveEngine &engine)
        : m_rs(rs)
        , m_engine(engine)
    {}

    Status save();

private:
    void plan();
    Status deleteRows();
    Status updateRows();
    Status insertRows();
    Status updateRow(int row, int p, const QVector<int> &changedInRow);
    Status keyMissing(const TablePlan &plan);
    Status conflict(const TablePlan &plan, const QVariant &key);
    Status fail(const QString &message) { return m_engine.fail(message, false); }
    // The one table whose columns hold the row's non-Null values; -2 for several, -1 for none
    // (0 when there is only one table anyway).
    int singlePlan(int row, bool useOriginals) const;
    QString quotedColumn(int field) const
    {
        return m_engine.quoteName(m_rs.field(field).baseColumn);
    }

    Recordset &m_rs;
    BatchSaveEngine &m_engine;
    QVector<TablePlan> m_plans;
    // For each record set field, the index of its plan, or -1 for a field with no base table
    // (computed by the query).
    QVector<int> m_planOfField;
    QVector<NewKey> m_newKeys;
    // Rows of one batch mostly change the same columns: their statement is built once.
    QHash<QVector<int>, QString> m_updates;
    // Reused from row to row, so that a row costs no allocations of its own.
    QVector<int> m_signature;
    QVector<QVariant> m_values;
};

void BatchSave::plan()
{
    // Tables are matched by name regardless of case, so fields of orders and ORDERS share one
    // plan. With fields A.id, A.name, a computed total and B.x, the plans are A {0, 1} and B {3},
    // and m_planOfField is [0, 0, -1, 1].
    m_planOfField.fill(-1, m_rs.fieldCount());
    for (int f = 0; f < m_rs.fieldCount(); ++f) {
        const Field &field = m_rs.field(f);
        if (field.baseTable.isEmpty()) continue;
        int p = 0;
        while (p < m_plans.size() &&
               m_plans[p].table.compare(field.baseTable, Qt::CaseInsensitive) != 0)
            ++p;
        if (p == m_plans.size()) m_plans.append({field.baseTable, -1, {}});
        m_plans[p].fields.append(f);
        m_planOfField[f] = p;
        if (m_plans[p].keyField < 0 && m_engine.isKeyField(field)) m_plans[p].keyField = f;
    }
}

Status BatchSave::keyMissing(const TablePlan &plan)
{
    return fail(tr("The changes to table %1 cannot be saved: the record set does not hold its "
                   "key column.")
                    .arg(plan.table));
}

Status BatchSave::conflict(const TablePlan &plan, const QVariant &key)
{
    return m_engine.fail(tr("Someone else changed or deleted the record %1 of table %2 after it "
                            "was read; nothing of this save was written. Reload the record and "
                            "make the changes again.")
                             .arg(NullToEmpty(key), plan.table),
                         true);
}

int BatchSave::singlePlan(int row, bool useOriginals) const
{
    // With plans A and B: a row whose non-Null values all lie in A's fields gives 0, one with
    // values in both gives -2, and an all-Null row gives -1.
    int found = -1;
    for (int f = 0; f < m_rs.fieldCount(); ++f) {
        const QVariant v = useOriginals ? m_rs.storedOriginal(row, f) : m_rs.storedValue(row, f);
        if (m_planOfField[f] < 0 || isNull(v)) continue;
        if (found >= 0 && found != m_planOfField[f]) return -2;
        found = m_planOfField[f];
    }
    return found < 0 && m_plans.size() == 1 ? 0 : found;
}

Status BatchSave::deleteRows()
{
    int changes = 0;
    for (int row = 0; row < m_rs.storedRowCount(); ++row) {
        if (m_rs.storedStatus(row) != Recordset::RowStatus::Deleted) continue;
        // The table is judged from the values as read, and the key is the one as read, so edits
        // made before the delete do not change which record goes.
        const int p = singlePlan(row, true);
        if (p < 0) return fail(tr("Rows of a query over several tables cannot be deleted."));
        const TablePlan &plan = m_plans[p];
        if (plan.keyField < 0) return keyMissing(plan);
        const QVariant key = m_rs.storedOriginal(row, plan.keyField);
        const QString sql = QStringLiteral("DELETE FROM ") + m_engine.quoteName(plan.table) +
                            QStringLiteral(" WHERE ") + quotedColumn(plan.keyField) +
                            QStringLiteral(" = ") + m_engine.placeholder(1);
        if (Status st = m_engine.run(sql, {key}, &changes); !st) return st;
        // Zero rows touched means no record with that key remains.
        if (changes == 0) return conflict(plan, key);
    }
    return {};
}

Status BatchSave::updateRows()
{
    for (int row = 0; row < m_rs.storedRowCount(); ++row) {
        if (m_rs.storedStatus(row) != Recordset::RowStatus::Modified) continue;
        const QVector<int> changedInRow = m_rs.changedFields(row);
        for (int f : changedInRow) {
            if (m_planOfField[f] < 0)
                return fail(tr("The field %1 is computed by the query and cannot be saved.")
                                .arg(m_rs.field(f).name));
            // Detail rows point at a record by its key: a changed key leaves them behind.
            if (m_plans[m_planOfField[f]].keyField == f || m_engine.isKeyField(m_rs.field(f)))
                return fail(tr("The key %1 of a record of table %2 cannot be changed; nothing "
                               "was saved.")
                                .arg(m_rs.field(f).name, m_rs.field(f).baseTable));
        }
        // A row spanning several tables gets one UPDATE per table whose columns changed; updateRow
        // skips the other tables.
        for (int p = 0; p < m_plans.size(); ++p) {
            if (Status st = updateRow(row, p, changedInRow); !st) return st;
        }
    }
    return {};
}

Status BatchSave::updateRow(int row, int p, const QVector<int> &changedInRow)
{
    const TablePlan &plan = m_plans[p];
    QVector<int> &signature = m_signature;
    signature.clear();
    signature.append(p);
    for (int f : changedInRow) {
        if (m_planOfField[f] == p) signature.append(f);
    }
    // The signature holds only the plan index, so no column of this table changed in the row.
    if (signature.size() == 1) return {};
    if (plan.keyField < 0) return keyMissing(plan);
    // The key and the values as read of the changed columns: a row that someone else changed in
    // those columns no longer matches. Texts compare with case here.
    const QVariant key = m_rs.storedOriginal(row, plan.keyField);
    const int n = int(signature.size()) - 1;
    // The statement is cached under the signature, so later rows changing the same columns of the
    // same table reuse it. With signature [p, 3, 5] and mark ?, it reads UPDATE t SET c3 = ?1, c5
    // = ?2 WHERE k = ?3, then AND the unchanged terms for c3 with ?4 and for c5 with ?5.
    QString &sql = m_updates[signature];
    if (sql.isEmpty()) {
        sql = QStringLiteral("UPDATE ") + m_engine.quoteName(plan.table) + QStringLiteral(" SET ");
        for (int i = 0; i < n; ++i)
            sql += (i ? QStringLiteral(", ") : QString()) + quotedColumn(signature[i + 1]) +
                   QStringLiteral(" = ") + m_engine.placeholder(i + 1);
        sql += QStringLiteral(" WHERE ") + quotedColumn(plan.keyField) + QStringLiteral(" = ") +
               m_engine.placeholder(n + 1);
        for (int i = 0; i < n; ++i)
            sql += QStringLiteral(" AND ") + m_engine.unchangedTerm(quotedColumn(signature[i + 1]),
                                                                    m_rs.field(signature[i + 1]),
                                                                    n + 2 + i);
    }
    // Values follow the placeholder order: the new values as 1..n, the key as n+1, the originals
    // as n+2..2n+1. For the example that is [new c3, new c5, key, old c3, old c5].
    QVector<QVariant> &values = m_values;
    values.clear();
    for (int i = 0; i < n; ++i)
        values.append(m_rs.storedValue(row, signature[i + 1]));
    values.append(key);
    for (int i = 0; i < n; ++i)
        values.append(m_rs.storedOriginal(row, signature[i + 1]));
    int changes = 0;
    if (Status st = m_engine.run(sql, values, &changes); !st) return st;
    // No row matched: the key is gone, or a changed column no longer holds what was read.
    if (changes == 0) return conflict(plan, key);
    return {};
}

Status BatchSave::insertRows()
{
    for (int row = 0; row < m_rs.storedRowCount(); ++row) {
        if (m_rs.storedStatus(row) != Recordset::RowStatus::New) continue;
        for (int f = 0; f < m_rs.fieldCount(); ++f) {
            // A computed field may be Null in a new row but must not carry a value, since it has
            // no column to go to.
            if (m_planOfField[f] < 0 && !isNull(m_rs.storedValue(row, f)))
                return fail(tr("The field %1 is computed by the query and cannot be saved.")
                                .arg(m_rs.field(f).name));
        }
        // The table is chosen from the new values. When only one plan exists, an all-Null row
        // still goes to it.
        const int p = singlePlan(row, false);
        if (p == -2) return fail(tr("Rows of a query over several tables cannot be added."));
        if (p < 0) return fail(tr("The new row cannot be saved: its fields belong to no table."));
        const TablePlan &plan = m_plans[p];
        BatchInsert insert;
        insert.table = plan.table;
        QString columns, params;
        for (int f : plan.fields) {
            if (isNull(m_rs.storedValue(row, f))) continue; // the column's default applies
            insert.values.append(m_rs.storedValue(row, f));
            columns += (columns.isEmpty() ? QString() : QStringLiteral(", ")) + quotedColumn(f);
            // Placeholders are numbered by the count of values taken so far, so skipped Null
            // columns leave no gaps. With only fields 1 and 3 non-Null, they get ?1 and ?2.
            params += (params.isEmpty() ? QString() : QStringLiteral(", ")) +
                      m_engine.placeholder(int(insert.values.size()));
        }
        // A row with every column Null inserts only the table's defaults.
        insert.sql =
            QStringLiteral("INSERT INTO ") + m_engine.quoteName(plan.table) +
            (columns.isEmpty() ? QStringLiteral(" DEFAULT VALUES")
                               : QStringLiteral(" (") + columns + QStringLiteral(") VALUES (") +
                                     params + QStringLiteral(")"));
        if (plan.keyField >= 0) {
            insert.keyField = &m_rs.field(plan.keyField);
            insert.key = m_rs.storedValue(row, plan.keyField);
            // A key the row already brings is sent as a value; only a Null key is asked back from
            // the engine.
            insert.wantsKey = isNull(insert.key);
        }
        QVariant key;
        if (Status st = m_engine.insert(insert, &key); !st) return st;
        if (insert.wantsKey) m_newKeys.append({row, plan.keyField, key});
    }
    return {};
}

Status BatchSave::save()
{
    if (!m_rs.isOpen()) return fail(tr("The record set is not open; nothing was saved."));
    if (!m_rs.hasPendingChanges()) return {};
    if (Status st = m_engine.usable(); !st) return st;

    plan();
    Transaction tx = m_engine.begin();
    if (!tx.ok()) return Status::failure(tx.error());
    // Deletes run before updates, and updates before inserts. The first failure returns at once,
    // skipping the commit.
    if (Status st = deleteRows(); !st) return st;
    if (Status st = updateRows(); !st) return st;
    if (Status st = insertRows(); !st) return st;
    m_engine.finish();
    if (Status st = tx.commit(); !st) return st;
    // The record set is changed only after a successful commit, so any earlier failure leaves its
    // rows and pending changes as they were.
    for (const NewKey &k : std::as_const(m_newKeys))
        m_rs.setStoredValue(k.row, k.field, k.key);
    m_rs.acceptChanges();
    return {};
}

} // namespace

Status saveBatch(Recordset &rs, BatchSaveEngine &engine)
{
    return BatchSave(rs, engine).save();
}

} // namespace velmora
