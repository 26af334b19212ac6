#pragma once

#include <QByteArray>
#include <QVariant>
#include <QVector>

namespace velmora {

// The values of a record set's rows, packed for reading a query fast and holding it small: one
// kind byte and eight bytes per value, the texts and blobs read from the database kept as their
// bytes in one buffer, and only values of other kinds (those a program sets) as QVariants beside.
// A value becomes a QVariant when it is read; what was stored comes back with the same type.
//
// Why: a QVariant per value costs 32 bytes, and a text in it its own allocation and a UTF-16
// copy; on 100,000 rows of 21 columns that is 70 MB of fresh memory, whose page faults cost
// more than SQLite's reading on some machines.
class CellStore
{
public:
    enum Kind : quint8 { Null, Integer, Real, Text, Blob, Other };

    CellStore() = default;
    explicit CellStore(int columns);

    int columns() const { return m_columns; }
    qsizetype rows() const { return m_columns > 0 ? m_kinds.size() / m_columns : 0; }
    void reserveRows(qsizetype rows);

    // Appending a row: one call per column, in order.
    void appendNull();
    void appendInteger(qint64 value);
    void appendReal(double value);
    void appendText(const char *utf8, qsizetype bytes);
    void appendBlob(const char *data, qsizetype bytes);
    void append(const QVariant &value); // Null only for an invalid QVariant
    void appendNullRow();
    // Row `row` of another store with the same columns.
    void appendRow(const CellStore &from, qsizetype row);

    Kind kind(qsizetype row, int column) const { return Kind(m_kinds[cell(row, column)]); }
    QVariant value(qsizetype row, int column) const;
    void setValue(qsizetype row, int column, const QVariant &value);

    // Keeps the rows whose entry in `keep` is true, in order.
    void keepRows(const QVector<bool> &keep);

private:
    qsizetype cell(qsizetype row, int column) const { return row * m_columns + column; }
    void appendBytes(Kind kind, const char *data, qsizetype bytes);

    int m_columns = 0;
    QVector<quint8> m_kinds;   // Kind per value
    QVector<qint64> m_payload; // the integer, the double's bits, or an offset in m_bytes/m_others
    QByteArray m_bytes;        // texts (UTF-8) and blobs, each after its length (4 bytes)
    QVector<QVariant> m_others;
};

} // namespace velmora
