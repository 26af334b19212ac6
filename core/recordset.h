#pragma once

#include "core/cellstore.h"
#include "core/result.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <QVector>

#include <memory>
#include <utility>

namespace velmora {

class RecordsetFilter;

// Field types as ADO numbers them: the grids (numeric below 6, date 7) and the XML rowset format
// speak these numbers.
namespace AdoType {
constexpr int SmallInt = 2;
constexpr int Integer = 3;
constexpr int Single = 4;
constexpr int Double = 5;
constexpr int Currency = 6;
constexpr int Date = 7;
constexpr int Boolean = 11;
constexpr int BigInt = 20;
constexpr int VarWChar = 202;
constexpr int LongVarWChar = 203;
constexpr int LongVarBinary = 205;
} // namespace AdoType

bool isNumericAdoType(int type);

struct Field
{
    QString name;
    int type = AdoType::VarWChar;
    QString baseTable;  // "" for a column the query computes
    QString baseColumn; // the column's name in baseTable
    bool key = false;   // the primary key of baseTable
    bool autoIncrement = false;
    bool nullable = true;
};

// Where a record set's rows came from, so that its changes go back to the same place.
struct RecordsetSource
{
    enum Kind { None, Local, Remote, Postgres };
    Kind kind = None;
    QString database; // the file of a local source, the connection of a PostgreSQL one
};

// The client-side record set: fields, rows held in memory, a current position, sort, filter and
// find, and the pending changes (added, changed and deleted rows) that a save writes back in one
// batch. Field names are compared without case and after trimming blanks.
//
// Values: Null is an invalid QVariant. Date fields give QDateTime (local time) and are stored as
// serial day numbers; Boolean fields give bool and are stored as 1/0; integers come as qint64.
// A deleted row stays current until the position moves, as record sets have always done, so
// "delete, then move next" visits every row once.
class Recordset
{
public:
    enum class RowStatus : quint8 { Unmodified, Modified, New, Deleted, Discarded };

    Recordset() = default;
    // A record set with these fields and no rows, not read from any database.
    explicit Recordset(QVector<Field> fields);

    bool isOpen() const { return m_open; }
    void close();
    const RecordsetSource &source() const { return m_source; }
    void setSource(RecordsetSource source) { m_source = std::move(source); }

    // Fields.
    int fieldCount() const { return int(m_fields.size()); }
    const Field &field(int index) const { return m_fields[index]; }
    const QVector<Field> &fields() const { return m_fields; }
    int fieldIndex(const QString &name) const; // -1 when absent or empty

    // Position among the rows that the filter shows, in sort order.
    int recordCount() const { return int(m_view.size()); }
    bool bof() const { return !m_onDeleted && (m_pos < 0 || m_view.isEmpty()); }
    bool eof() const { return !m_onDeleted && (m_pos >= m_view.size() || m_view.isEmpty()); }
    void moveFirst();
    void moveLast();
    void moveNext();
    void movePrevious();
    int absolutePosition() const; // 1-based; 0 at BOF, EOF or on a deleted row
    bool setAbsolutePosition(int position);
    // A handle of the current row that survives sorting and filtering; -1 without a row.
    int bookmark() const;
    bool setBookmark(int bookmark);

    // Values of the current row. Reading a field that does not exist gives Null; writing one
    // (or a value the field's type cannot take) changes nothing and returns false.
    QVariant value(int field) const;
    QVariant value(const QString &name) const { return value(fieldIndex(name)); }
    bool setValue(int field, const QVariant &value);
    bool setValue(const QString &name, const QVariant &value)
    {
        return setValue(fieldIndex(name), value);
    }
    QVariant originalValue(int field) const; // the value as read, before pending changes
    // The value of row `row` (0-based in the current order) without moving.
    QVariant valueAt(int row, int field) const;
    // Serial numbers for dates and 1/0 for Booleans, as stored; for fast readers.
    QVariant rawValue(int field) const;
    QVariant rawValueAt(int row, int field) const;

    // Pending changes.
    void addNew();            // appends an empty row and makes it current
    bool deleteRecord();      // the current row
    RowStatus status() const; // of the current row
    bool hasPendingChanges() const { return m_pendingCount > 0; }
    void cancelBatch(); // forgets every pending change

    // "Name asc, PKey desc"; "" restores the order of reading. Fails on an unknown field.
    Status setSort(const QString &sort);
    const QString &sort() const { return m_sort; }
    // "TaskKey=5 AND PersonKey =7", with =, <>, <, >, <=, >=, LIKE, IS [NOT] NULL, AND, OR, NOT and
    // brackets; texts in apostrophes, dates in #...#. "" shows every row. Moves to the first row.
    Status setFilter(const QString &criteria);
    const QString &filter() const { return m_filterText; }
    // Moves to the first row from the current one (skipping `skip` rows) that meets one
    // criterion; on no match the position is EOF (or BOF searching backward).
    bool find(const QString &criteria, int skip = 0, bool forward = true);

    // For data sources: the stored rows in reading order, with their pending state.
    void load(QVector<Field> fields, QVector<QVariant> cells, RecordsetSource source);
    void loadCells(QVector<Field> fields, CellStore cells, RecordsetSource source);
    void appendLoadedRow(const QVector<QVariant> &values, RowStatus status,
                         const QVector<QVariant> &originals = {});
    int storedRowCount() const { return int(m_status.size()); }
    RowStatus storedStatus(int row) const { return m_status[row]; }
    QVariant storedValue(int row, int field) const { return m_cells.value(row, field); }
    QVariant storedOriginal(int row, int field) const;
    bool storedFieldChanged(int row, int field) const;
    // The fields of a row whose values differ from the values as read (every non-Null field
    // of an added row).
    QVector<int> changedFields(int row) const;
    // A value the database assigned (a new key), not a pending change.
    void setStoredValue(int row, int field, const QVariant &raw);
    // After a successful save: deleted rows go, every other row becomes unmodified.
    void acceptChanges();

private:
    int currentRow() const; // storage index, -1 when there is none
    void rebuildView(int keepRow);
    QVariant cooked(int field, const QVariant &raw) const;
    bool convertForField(int field, const QVariant &in, QVariant *out) const;
    void touchRow(int row);
    // The current values of `fields` of a row, at their places in `out` (one per field).
    void readFields(int row, const QVector<int> &fields, QVector<QVariant> &out) const;
    friend Result<Recordset> CopyRecordset(const Recordset &source, const QString &criteria);

    bool m_open = false;
    QVector<Field> m_fields;
    CellStore m_cells; // rows x fields, as stored
    QVector<RowStatus> m_status;
    // Rows with changes or deleted: the values as read of the fields set since, so that a save
    // of a batch neither copies nor compares the fields a row kept.
    using Originals = QVector<std::pair<int, QVariant>>;
    QHash<int, Originals> m_originals;
    int m_pendingCount = 0;

    QVector<int> m_view; // storage rows shown, in order
    int m_pos = -1;
    bool m_onDeleted = false; // the current row was deleted; m_pos already points past it
    int m_deletedRow = -1;

    QString m_sort;
    QString m_filterText;
    std::shared_ptr<const RecordsetFilter> m_filter; // parsed once, shared by copies
    RecordsetSource m_source;
};

// The record set's rows that meet `criteria`, as a new record set with no pending changes.
Result<Recordset> CopyRecordset(const Recordset &source, const QString &criteria = QString());

} // namespace velmora
