#pragma once

#include <QByteArray>
#include <QVariant>
#include <QVector>

namespace velmora {

// The values of a record set's rows, held by column in the narrowest form that holds every value
// of the column: whole numbers in 1, 2, 4 or 8 bytes, doubles in 8, texts and blobs as their bytes
// in one buffer, Null as one bit. A column whose values are of several kinds (or that a program
// set to a value of another kind) keeps a kind byte and eight bytes per value, and values other
// than numbers, texts and blobs as QVariants beside. A value becomes a QVariant when it is read;
// what was stored comes back with the same type.
//
// Why: a QVariant per value costs 32 bytes, and a text in it its own allocation and a UTF-16
// copy; 100,000 rows of 21 columns then take 70 MB of fresh memory, whose page faults cost more
// than SQLite's reading on virtual machines (tens of microseconds each on some).
class CellStore
{
public:
    enum Kind : quint8 { Null, Integer, Real, Text, Blob, Other };

    CellStore() = default;
    explicit CellStore(int columns);

    int columns() const { return int(m_columns.size()); }
    qsizetype rows() const { return m_rows; }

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

    Kind kind(qsizetype row, int column) const;
    QVariant value(qsizetype row, int column) const;
    void setValue(qsizetype row, int column, const QVariant &value);

    // Keeps the rows whose entry in `keep` is true, in order.
    void keepRows(const QVector<bool> &keep);

private:
    struct Column
    {
        enum Mode : quint8 { Empty, Ints, Reals, Texts, Mixed };
        Mode mode = Empty;      // Empty: every value so far is Null
        int width = 1;          // bytes per value of Ints
        QByteArray data;        // per row: the number, the double, the offset in m_bytes, or
                                // the payload of Mixed (8 bytes)
        QByteArray kinds;       // Mixed: the Kind of each row
        QVector<quint64> nulls; // Ints, Reals, Texts: the rows that are Null, one bit each
    };

    void advance();
    Column &next() { return m_columns[m_next]; }
    void begin(Column &col, Column::Mode mode, int width);
    void appendFixed(Column &col, qint64 value, int width);
    void setNull(Column &col, qsizetype row, bool null);
    static bool isNullAt(const Column &col, qsizetype row);
    qint64 fixedAt(const Column &col, qsizetype row) const;
    void writeFixed(Column &col, qsizetype row, qint64 value);
    void widen(Column &col, int width);
    void toMixed(Column &col);
    qint64 storeBytes(const char *data, qsizetype bytes);
    void appendMixed(Column &col, Kind kind, qint64 payload);
    qint64 slotOf(const QVariant &value);

    QVector<Column> m_columns;
    qsizetype m_rows = 0; // complete rows
    int m_next = 0;       // the column of the next value appended
    QByteArray m_bytes;   // texts (UTF-8) and blobs, each after its length (4 bytes)
    QVector<QVariant> m_others;
};

} // namespace velmora
