#include "core/cellstore.h"

#include <QString>

#include <bit>
#include <cstring>

namespace velmora {

CellStore::CellStore(int columns)
    : m_columns(columns)
{}

void CellStore::reserveRows(qsizetype rows)
{
    m_kinds.reserve(rows * m_columns);
    m_payload.reserve(rows * m_columns);
}

void CellStore::appendNull()
{
    m_kinds.append(Null);
    m_payload.append(0);
}

void CellStore::appendInteger(qint64 value)
{
    m_kinds.append(Integer);
    m_payload.append(value);
}

void CellStore::appendReal(double value)
{
    m_kinds.append(Real);
    m_payload.append(std::bit_cast<qint64>(value));
}

void CellStore::appendBytes(Kind kind, const char *data, qsizetype bytes)
{
    const quint32 size = quint32(bytes);
    m_kinds.append(kind);
    m_payload.append(m_bytes.size());
    m_bytes.append(reinterpret_cast<const char *>(&size), sizeof size);
    m_bytes.append(data, bytes);
}

void CellStore::appendText(const char *utf8, qsizetype bytes)
{
    appendBytes(Text, utf8, bytes);
}

void CellStore::appendBlob(const char *data, qsizetype bytes)
{
    appendBytes(Blob, data, bytes);
}

void CellStore::append(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        appendNull();
        break;
    case QMetaType::LongLong:
        appendInteger(*static_cast<const qlonglong *>(value.constData()));
        break;
    case QMetaType::Double:
        appendReal(*static_cast<const double *>(value.constData()));
        break;
    default:
        m_kinds.append(Other);
        m_payload.append(m_others.size());
        m_others.append(value);
        break;
    }
}

void CellStore::appendNullRow()
{
    m_kinds.resize(m_kinds.size() + m_columns, Null);
    m_payload.resize(m_payload.size() + m_columns, 0);
}

void CellStore::appendRow(const CellStore &from, qsizetype row)
{
    for (int c = 0; c < m_columns; ++c) {
        const qsizetype i = from.cell(row, c);
        const qint64 p = from.m_payload[i];
        switch (Kind(from.m_kinds[i])) {
        case Text:
        case Blob: {
            quint32 size = 0;
            std::memcpy(&size, from.m_bytes.constData() + p, sizeof size);
            appendBytes(Kind(from.m_kinds[i]), from.m_bytes.constData() + p + sizeof size, size);
            break;
        }
        case Other:
            append(from.m_others[p]);
            break;
        default:
            m_kinds.append(from.m_kinds[i]);
            m_payload.append(p);
            break;
        }
    }
}

QVariant CellStore::value(qsizetype row, int column) const
{
    const qsizetype i = cell(row, column);
    const qint64 p = m_payload[i];
    switch (Kind(m_kinds[i])) {
    case Integer:
        return QVariant(qlonglong(p));
    case Real:
        return QVariant(std::bit_cast<double>(p));
    case Text:
    case Blob: {
        quint32 size = 0;
        std::memcpy(&size, m_bytes.constData() + p, sizeof size);
        const char *data = m_bytes.constData() + p + sizeof size;
        if (m_kinds[i] == Text) return QVariant(QString::fromUtf8(data, size));
        // SQLite gives no pointer for an empty blob, so it has always read as a null array.
        return QVariant(size == 0 ? QByteArray() : QByteArray(data, size));
    }
    case Other:
        return m_others[p];
    default:
        return QVariant();
    }
}

void CellStore::setValue(qsizetype row, int column, const QVariant &value)
{
    const qsizetype i = cell(row, column);
    if (m_kinds[i] == Other) { // the value's own slot: a cell set again does not grow the store
        m_others[m_payload[i]] = value;
        return;
    }
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        m_kinds[i] = Null;
        m_payload[i] = 0;
        break;
    case QMetaType::LongLong:
        m_kinds[i] = Integer;
        m_payload[i] = *static_cast<const qlonglong *>(value.constData());
        break;
    case QMetaType::Double:
        m_kinds[i] = Real;
        m_payload[i] = std::bit_cast<qint64>(*static_cast<const double *>(value.constData()));
        break;
    default:
        // A text set by the program stays the QString it was, not UTF-8 that may differ.
        m_kinds[i] = Other;
        m_payload[i] = m_others.size();
        m_others.append(value);
        break;
    }
}

void CellStore::keepRows(const QVector<bool> &keep)
{
    qsizetype out = 0;
    for (qsizetype row = 0; row < keep.size(); ++row) {
        if (!keep[row]) continue;
        if (out != row) {
            std::memmove(m_kinds.data() + out * m_columns, m_kinds.constData() + row * m_columns,
                         m_columns);
            std::memmove(m_payload.data() + out * m_columns,
                         m_payload.constData() + row * m_columns, m_columns * sizeof(qint64));
        }
        ++out;
    }
    m_kinds.resize(out * m_columns);
    m_payload.resize(out * m_columns);
}

} // namespace velmora
