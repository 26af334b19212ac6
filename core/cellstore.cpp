/*
 * Stores a table of cell values column by column, each column in the most compact form its data so
 * far allows. Cells are appended in row order, one column after another; advance() counts a row
 * once its last column is filled. A column starts Empty (all Null, no storage), takes the Ints,
 * Reals or Texts form on its first value, and turns Mixed, with a kind byte and an 8-byte payload
 * per row, when kinds meet. Text and Blob bytes live in m_bytes and other values in m_others;
 * payloads hold offsets or slot numbers.
 */
#include "core/cellstore.h"

#include <QString>

#include <bit>
#include <cstring>

namespace velmora {
namespace {

int widthFor(qint64 v)
{
    // Gives the smallest signed width in bytes that holds v: 100 needs 1, -129 needs 2, 40000
    // needs 4, 3000000000 needs 8.
    if (v >= -128 && v <= 127) return 1;
    if (v >= -32768 && v <= 32767) return 2;
    if (v >= -2147483648LL && v <= 2147483647LL) return 4;
    return 8;
}

QVariant bytesValue(const QByteArray &bytes, qint64 offset, CellStore::Kind kind)
{
    quint32 size = 0;
    // Each stored string is a native quint32 byte count followed by its bytes, and offset points
    // at the count.
    std::memcpy(&size, bytes.constData() + offset, sizeof size);
    const char *data = bytes.constData() + offset + sizeof size;
    if (kind == CellStore::Text) return QVariant(QString::fromUtf8(data, size));
    // SQLite gives no pointer for an empty blob, so it has always read as a null array.
    return QVariant(size == 0 ? QByteArray() : QByteArray(data, size));
}

} // namespace

CellStore::CellStore(int columns)
    : m_columns(columns)
{}

// ---- columns -----------------------------------------------------------------------------

void CellStore::advance()
{
    // With 3 columns, the third append of a row wraps m_next to 0 and makes m_rows count that row.
    if (++m_next == m_columns.size()) {
        m_next = 0;
        ++m_rows;
    }
}

bool CellStore::isNullAt(const Column &col, qsizetype row)
{
    // The bitmap has one bit per row, 64 rows to a word: row 130 is bit 2 of word 2. Words past
    // the vector's end read as not Null, so the bitmap grows only when a Null needs a bit.
    const qsizetype word = row / 64;
    return word < col.nulls.size() && (col.nulls[word] >> (row % 64) & 1);
}

void CellStore::setNull(Column &col, qsizetype row, bool null)
{
    const qsizetype word = row / 64;
    if (word >= col.nulls.size()) {
        // A bit that does not exist already reads as not Null, so clearing it needs nothing.
        if (!null) return;
        col.nulls.resize(word + 1, 0);
    }
    const quint64 bit = quint64(1) << (row % 64);
    col.nulls[word] = null ? col.nulls[word] | bit : col.nulls[word] & ~bit;
}

qint64 CellStore::fixedAt(const Column &col, qsizetype row) const
{
    const int width = col.mode == Column::Ints ? col.width : 8;
    const char *p = col.data.constData() + row * width;
    // Each width is read as a signed value and sign-extended, so negative values survive at 64
    // bits.
    switch (width) {
    case 1:
        return qint8(*p);
    case 2: {
        qint16 v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    case 4: {
        qint32 v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    default: {
        qint64 v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    }
}

void CellStore::writeFixed(Column &col, qsizetype row, qint64 value)
{
    const int width = col.mode == Column::Ints ? col.width : 8;
    // Little-endian: the low bytes of the value are the value at its width.
    std::memcpy(col.data.data() + row * width, &value, width);
}

void CellStore::appendFixed(Column &col, qint64 value, int width)
{
    col.data.append(reinterpret_cast<const char *>(&value), width);
}

// Gives an all-Null column (its rows so far) a mode.
void CellStore::begin(Column &col, Column::Mode mode, int width)
{
    // Rows before this one were Null, so each gets a zero payload and is marked Null: with a Null
    // kind byte for Mixed, in the bitmap otherwise.
    const qsizetype rows = m_rows;
    col.mode = mode;
    col.width = width;
    col.data = QByteArray(rows * (mode == Column::Ints ? width : 8), '\0');
    if (mode == Column::Mixed) {
        col.kinds = QByteArray(rows, char(Null));
    } else {
        for (qsizetype r = 0; r < rows; ++r)
            setNull(col, r, true);
    }
}

void CellStore::widen(Column &col, int width)
{
    const Column old = col;
    // Every stored value is re-encoded at the new width with its sign kept. With width 1 holding 5
    // and -3, appending 300 rewrites both as 2-byte values.
    const qsizetype rows = old.data.size() / old.width;
    QByteArray wider;
    wider.reserve(qMax(rows * 2, qsizetype(64)) * width);
    for (qsizetype r = 0; r < rows; ++r) {
        const qint64 v = fixedAt(old, r);
        wider.append(reinterpret_cast<const char *>(&v), width);
    }
    col.data = std::move(wider);
    col.width = width;
}

void CellStore::toMixed(Column &col)
{
    if (col.mode == Column::Mixed) return;
    if (col.mode == Column::Empty) {
        begin(col, Column::Mixed, 8);
        return;
    }
    // Each fixed-form row becomes a kind byte and an 8-byte payload: an Ints value sign-extended,
    // a Reals bit pattern or a Texts offset unchanged. Null rows are marked Null with a zero
    // payload, and the bitmap is dropped.
    const qsizetype rows = col.data.size() / (col.mode == Column::Ints ? col.width : 8);
    const Kind kind = col.mode == Column::Ints ? Integer : col.mode == Column::Reals ? Real : Text;
    QByteArray kinds(rows, char(kind));
    QByteArray data;
    data.reserve(rows * 8);
    for (qsizetype r = 0; r < rows; ++r) {
        const bool null = isNullAt(col, r);
        const qint64 v = null ? 0 : fixedAt(col, r);
        if (null) kinds[r] = char(Null);
        data.append(reinterpret_cast<const char *>(&v), 8);
    }
    col.mode = Column::Mixed;
    col.width = 8;
    col.data = std::move(data);
    col.kinds = std::move(kinds);
    col.nulls.clear();
}

qint64 CellStore::storeBytes(const char *data, qsizetype bytes)
{
    const qint64 offset = m_bytes.size();
    const quint32 size = quint32(bytes);
    m_bytes.append(reinterpret_cast<const char *>(&size), sizeof size);
    m_bytes.append(data, bytes);
    return offset;
}

void CellStore::appendMixed(Column &col, Kind kind, qint64 payload)
{
    col.kinds.append(char(kind));
    appendFixed(col, payload, 8);
}

qint64 CellStore::slotOf(const QVariant &value)
{
    m_others.append(value);
    return m_others.size() - 1;
}

// ---- appending ---------------------------------------------------------------------------

void CellStore::appendNull()
{
    Column &col = next();
    switch (col.mode) {
    case Column::Empty:
        // An Empty column stays Empty, because a Null needs no storage until a value arrives.
        break;
    case Column::Mixed:
        appendMixed(col, Null, 0);
        break;
    default:
        // m_rows is the index of the row being filled, since that row is not counted yet.
        setNull(col, m_rows, true);
        appendFixed(col, 0, col.mode == Column::Ints ? col.width : 8);
        break;
    }
    advance();
}

void CellStore::appendInteger(qint64 value)
{
    Column &col = next();
    const int width = widthFor(value);
    // A first value sets the column's width, and a later wider value widens it. A Real or Text
    // already in the column makes it Mixed instead.
    if (col.mode == Column::Empty) begin(col, Column::Ints, width);
    if (col.mode == Column::Ints) {
        if (width > col.width) widen(col, width);
        appendFixed(col, value, col.width);
    } else {
        toMixed(col);
        appendMixed(col, Integer, value);
    }
    advance();
}

void CellStore::appendReal(double value)
{
    Column &col = next();
    if (col.mode == Column::Empty) begin(col, Column::Reals, 8);
    if (col.mode == Column::Reals) {
        appendFixed(col, std::bit_cast<qint64>(value), 8);
    } else {
        toMixed(col);
        appendMixed(col, Real, std::bit_cast<qint64>(value));
    }
    advance();
}

void CellStore::appendText(const char *utf8, qsizetype bytes)
{
    Column &col = next();
    const qint64 offset = storeBytes(utf8, bytes);
    if (col.mode == Column::Empty) begin(col, Column::Texts, 8);
    if (col.mode == Column::Texts) {
        appendFixed(col, offset, 8);
    } else {
        toMixed(col);
        appendMixed(col, Text, offset);
    }
    advance();
}

void CellStore::appendBlob(const char *data, qsizetype bytes)
{
    Column &col = next();
    // Blobs have no column form of their own, so they always make the column Mixed.
    toMixed(col);
    appendMixed(col, Blob, storeBytes(data, bytes));
    advance();
}

void CellStore::append(const QVariant &value)
{
    // Only qlonglong and double take the typed paths. Any other type, int and QString among them,
    // is kept whole in a slot and makes the column Mixed.
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        appendNull();
        return;
    case QMetaType::LongLong:
        appendInteger(*static_cast<const qlonglong *>(value.constData()));
        return;
    case QMetaType::Double:
        appendReal(*static_cast<const double *>(value.constData()));
        return;
    default: {
        Column &col = next();
        toMixed(col);
        appendMixed(col, Other, slotOf(value));
        advance();
        return;
    }
    }
}

void CellStore::appendNullRow()
{
    // Appends one Null per column, starting at the current column, so from a row boundary this
    // adds one all-Null row.
    for (int c = 0; c < m_columns.size(); ++c)
        appendNull();
}

void CellStore::appendRow(const CellStore &from, qsizetype row)
{
    // Copies the given row of from cell by cell through the typed appends. This store's column
    // forms follow the data it receives, and Text and Blob bytes are copied into its own buffer.
    // from needs at least as many columns as this store.
    for (int c = 0; c < m_columns.size(); ++c) {
        const Column &col = from.m_columns[c];
        const Kind k = from.kind(row, c);
        const qint64 p = k == Null ? 0 : from.fixedAt(col, row);
        switch (k) {
        case Integer:
            appendInteger(p);
            break;
        case Real:
            appendReal(std::bit_cast<double>(p));
            break;
        case Text:
        case Blob: {
            quint32 size = 0;
            std::memcpy(&size, from.m_bytes.constData() + p, sizeof size);
            const char *data = from.m_bytes.constData() + p + sizeof size;
            if (k == Text)
                appendText(data, size);
            else
                appendBlob(data, size);
            break;
        }
        case Other:
            append(from.m_others[p]);
            break;
        default:
            appendNull();
            break;
        }
    }
}

// ---- reading and setting -----------------------------------------------------------------

CellStore::Kind CellStore::kind(qsizetype row, int column) const
{
    const Column &col = m_columns[column];
    switch (col.mode) {
    case Column::Empty:
        return Null;
    case Column::Mixed:
        return Kind(col.kinds[row]);
    default:
        if (isNullAt(col, row)) return Null;
        return col.mode == Column::Ints ? Integer : col.mode == Column::Reals ? Real : Text;
    }
}

QVariant CellStore::value(qsizetype row, int column) const
{
    const Kind k = kind(row, column);
    if (k == Null) return QVariant();
    // Text and Blob payloads are offsets into m_bytes; Other payloads are slot numbers in
    // m_others.
    const qint64 p = fixedAt(m_columns[column], row);
    switch (k) {
    case Integer:
        return QVariant(qlonglong(p));
    case Real:
        return QVariant(std::bit_cast<double>(p));
    case Text:
    case Blob:
        return bytesValue(m_bytes, p, k);
    default:
        return m_others[p];
    }
}

void CellStore::setValue(qsizetype row, int column, const QVariant &value)
{
    Column &col = m_columns[column];
    const int type = value.typeId();
    // In place while the column keeps its form.
    if (type == QMetaType::UnknownType && col.mode != Column::Mixed) {
        // Null into an Empty column needs nothing. In other forms it only sets the row's bit and
        // keeps the old payload.
        if (col.mode != Column::Empty) setNull(col, row, true);
        return;
    }
    if (type == QMetaType::LongLong && col.mode != Column::Mixed) {
        const qint64 v = *static_cast<const qlonglong *>(value.constData());
        // An integer into an Empty column gives it the Ints form at the value's width. Into a
        // Reals or Texts column it falls through to the Mixed path below.
        if (col.mode == Column::Empty) begin(col, Column::Ints, widthFor(v));
        if (col.mode == Column::Ints) {
            if (widthFor(v) > col.width) widen(col, widthFor(v));
            writeFixed(col, row, v);
            setNull(col, row, false);
            return;
        }
    }
    if (type == QMetaType::Double && col.mode != Column::Mixed) {
        const qint64 bits = std::bit_cast<qint64>(*static_cast<const double *>(value.constData()));
        if (col.mode == Column::Empty) begin(col, Column::Reals, 8);
        if (col.mode == Column::Reals) {
            writeFixed(col, row, bits);
            setNull(col, row, false);
            return;
        }
    }
    toMixed(col);
    char &kind = col.kinds[row];
    if (kind == char(Other)) { // the value's own slot: a cell set again does not grow the store
        // The kind stays Other, so even an integer or a Null set into such a cell is kept as a
        // QVariant in its slot.
        m_others[fixedAt(col, row)] = value;
        return;
    }
    switch (type) {
    case QMetaType::UnknownType:
        kind = char(Null);
        writeFixed(col, row, 0);
        break;
    case QMetaType::LongLong:
        kind = char(Integer);
        writeFixed(col, row, *static_cast<const qlonglong *>(value.constData()));
        break;
    case QMetaType::Double:
        kind = char(Real);
        writeFixed(col, row,
                   std::bit_cast<qint64>(*static_cast<const double *>(value.constData())));
        break;
    default:
        // A text set by the program stays the QString it was, not UTF-8 that may differ.
        kind = char(Other);
        writeFixed(col, row, slotOf(value));
        break;
    }
}

void CellStore::keepRows(const QVector<bool> &keep)
{
    for (Column &col : m_columns) {
        if (col.mode == Column::Empty) continue;
        const int width = col.mode == Column::Ints ? col.width : 8;
        QVector<quint64> nulls;
        qsizetype out = 0;
        // Rows are compacted in place. A kept row moves down to the next free position, never
        // above its own, so no kept payload is overwritten before it moves. With keep [true,
        // false, true], row 2 moves to 1, and a Null on row 2 becomes bit 1 of the new bitmap.
        for (qsizetype row = 0; row < keep.size(); ++row) {
            if (!keep[row]) continue;
            if (out != row) {
                std::memmove(col.data.data() + out * width, col.data.constData() + row * width,
                             width);
                if (col.mode == Column::Mixed) col.kinds[out] = col.kinds[row];
            }
            if (col.mode != Column::Mixed && isNullAt(col, row)) {
                const qsizetype word = out / 64;
                if (word >= nulls.size()) nulls.resize(word + 1, 0);
                nulls[word] |= quint64(1) << (out % 64);
            }
            ++out;
        }
        col.data.truncate(out * width);
        if (col.mode == Column::Mixed) col.kinds.truncate(out);
        col.nulls = std::move(nulls);
    }
    // The new row count is the number of true entries, and rows past keep's end are dropped.
    // m_bytes and m_others are not compacted.
    qsizetype kept = 0;
    for (bool k : keep)
        kept += k ? 1 : 0;
    m_rows = kept;
}

} // namespace velmora
