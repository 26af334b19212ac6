/*
 * An in-memory record set: rows of cells in a CellStore, a status per row, and a view of row
 * indexes that sorting and filtering rebuild and the cursor moves over. Writes go through
 * convertForField into stored form, with dates as serial numbers and integers and booleans as
 * qint64. The first value of each edited field is recorded in m_originals, so changedFields,
 * cancelBatch and acceptChanges can tell what a save must write or undo. Deleting takes a row out
 * of the view and leaves the cursor "on deleted" until the next move. Reads turn stored values
 * back into dates or bools through cooked.
 */
#include "core/recordset.h"

#include "core/conversions.h"
#include "core/recordsetfilter.h"

#include <QCoreApplication>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace velmora {
namespace {

// Bool is not listed, so booleans take their own branches wherever conversion happens.
bool isIntegral(int typeId)
{
    switch (typeId) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

bool isFloating(int typeId)
{
    return typeId == QMetaType::Double || typeId == QMetaType::Float;
}

// Stored values are equal when a save would have nothing to write: same type class and the
// same value, texts with case, doubles exactly.
template <class T> const T &held(const QVariant &v)
{
    // Reads the payload without conversion; each caller first checks that the variant's typeId is
    // T.
    return *static_cast<const T *>(v.constData());
}

// qlonglong 5 and double 5.0 have different types, neither is null, and one is integral and one
// floating, so they are compared as doubles and are equal. The QStrings "a" and "A" differ.
bool sameStored(const QVariant &a, const QVariant &b)
{
    // The stored kinds first: a save compares every field of every changed row.
    const int type = a.typeId();
    if (type == b.typeId()) {
        switch (type) {
        case QMetaType::LongLong:
            return held<qlonglong>(a) == held<qlonglong>(b);
        case QMetaType::Double:
            return held<double>(a) == held<double>(b);
        case QMetaType::QString:
            return held<QString>(a) == held<QString>(b);
        // Two invalid variants are equal.
        case QMetaType::UnknownType:
            return true;
        default:
            break;
        }
    }
    const bool an = isNull(a), bn = isNull(b);
    // A null equals only another null, so null and 0 count as a change.
    if (an || bn) return an == bn;
    const int ta = a.typeId(), tb = b.typeId();
    if ((isIntegral(ta) || isFloating(ta)) && (isIntegral(tb) || isFloating(tb))) {
        if (isIntegral(ta) && isIntegral(tb)) return a.toLongLong() == b.toLongLong();
        return a.toDouble() == b.toDouble();
    }
    // Remaining mixed types never match: QString "5" against qlonglong 5 is a difference.
    if (ta != tb) return false;
    return a == b;
}

// Text that the user's locale rejects is tried again in the C locale. Infinity and NaN are
// refused, so they never reach a numeric cell.
bool readNumberText(const QString &text, double *out)
{
    const QString t = text.trimmed();
    bool ok = false;
    *out = QLocale().toDouble(t, &ok);
    if (!ok) *out = QLocale::c().toDouble(t, &ok);
    return ok && std::isfinite(*out);
}

struct SortKey
{
    int field;
    bool descending;
};

} // namespace

bool isNumericAdoType(int type)
{
    return type < 6 || type == AdoType::BigInt || type == AdoType::Boolean;
}

// The new set is open, with the given fields and no rows.
Recordset::Recordset(QVector<Field> fields)
{
    const int n = int(fields.size());
    loadCells(std::move(fields), CellStore(n), RecordsetSource());
}

// The whole object is replaced by a default-constructed one, dropping rows, view, pending changes,
// sort, filter and source.
void Recordset::close()
{
    *this = Recordset();
}

// Both names are trimmed and compared without case, and the first match wins; a blank name gives
// -1.
int Recordset::fieldIndex(const QString &name) const
{
    const QString wanted = name.trimmed();
    if (wanted.isEmpty()) return -1;
    for (int i = 0; i < m_fields.size(); ++i) {
        if (QStringView(m_fields[i].name).trimmed().compare(wanted, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// ---- position ----------------------------------------------------------------------------

void Recordset::moveFirst()
{
    m_onDeleted = false;
    m_pos = m_view.isEmpty() ? -1 : 0;
}

void Recordset::moveLast()
{
    m_onDeleted = false;
    // On an empty view this gives -1, the same as moveFirst.
    m_pos = int(m_view.size()) - 1;
}

void Recordset::moveNext()
{
    // m_pos stops at the view size, which marks the position past the last row; further calls
    // leave it there.
    if (m_onDeleted) // m_pos already names the row after the deleted one
        m_onDeleted = false;
    else if (m_pos < m_view.size())
        ++m_pos;
}

void Recordset::movePrevious()
{
    // After a delete, m_pos already names the following row, so one step back lands on the row
    // before the deleted one. Deleting at view position 2 leaves m_pos at 2, and movePrevious
    // gives 1.
    if (m_onDeleted) {
        m_onDeleted = false;
        --m_pos;
    } else if (m_pos >= 0) {
        --m_pos;
    }
    // Clamped so that the position before the first row is always -1.
    if (m_pos < -1) m_pos = -1;
}

int Recordset::absolutePosition() const
{
    // One-based position; 0 when there is no current row.
    return currentRow() < 0 ? 0 : m_pos + 1;
}

bool Recordset::setAbsolutePosition(int position)
{
    if (position < 1 || position > m_view.size()) return false;
    m_onDeleted = false;
    m_pos = position - 1;
    return true;
}

// The bookmark is the underlying row index, so it survives re-sorting and filtering. setBookmark
// fails when that row is filtered out or deleted. acceptChanges renumbers rows when any go, so a
// bookmark taken before it can name another row afterwards.
int Recordset::bookmark() const
{
    return currentRow();
}

bool Recordset::setBookmark(int bookmark)
{
    const int at = int(m_view.indexOf(bookmark));
    if (at < 0) return false;
    m_onDeleted = false;
    m_pos = at;
    return true;
}

int Recordset::currentRow() const
{
    // -1 while on a deleted row, before the first row, or past the last.
    if (m_onDeleted || m_pos < 0 || m_pos >= m_view.size()) return -1;
    return m_view[m_pos];
}

// ---- values ------------------------------------------------------------------------------

QVariant Recordset::cooked(int field, const QVariant &raw) const
{
    // Turns stored form into reading form. A numeric Date cell becomes a QDateTime through
    // dateTimeFromSerial, and date text is parsed. Values that give no valid date stay raw. Any
    // non-zero Boolean number, such as -1, reads as true.
    if (isNull(raw)) return QVariant();
    switch (m_fields[field].type) {
    case AdoType::Date:
        if (isIntegral(raw.typeId()) || isFloating(raw.typeId())) {
            const QDateTime dt = dateTimeFromSerial(raw.toDouble());
            return dt.isValid() ? QVariant(dt) : raw;
        }
        if (raw.typeId() == QMetaType::QString) {
            const QDateTime dt = parseDateText(raw.toString());
            return dt.isValid() ? QVariant(dt) : raw;
        }
        return raw;
    case AdoType::Boolean:
        if (isIntegral(raw.typeId()) || isFloating(raw.typeId())) return raw.toDouble() != 0;
        return raw;
    default:
        return raw;
    }
}

QVariant Recordset::value(int field) const
{
    const int row = currentRow();
    if (row < 0 || field < 0 || field >= m_fields.size()) return QVariant();
    return cooked(field, storedValue(row, field));
}

QVariant Recordset::rawValue(int field) const
{
    const int row = currentRow();
    if (row < 0 || field < 0 || field >= m_fields.size()) return QVariant();
    return storedValue(row, field);
}

QVariant Recordset::valueAt(int row, int field) const
{
    // row here is a view position, not an underlying row index; it goes through m_view first.
    if (row < 0 || row >= m_view.size() || field < 0 || field >= m_fields.size()) return QVariant();
    return cooked(field, storedValue(m_view[row], field));
}

QVariant Recordset::rawValueAt(int row, int field) const
{
    if (row < 0 || row >= m_view.size() || field < 0 || field >= m_fields.size()) return QVariant();
    return storedValue(m_view[row], field);
}

QVariant Recordset::originalValue(int field) const
{
    const int row = currentRow();
    if (row < 0 || field < 0 || field >= m_fields.size()) return QVariant();
    return cooked(field, storedOriginal(row, field));
}

// Gives the first recorded value of the field when the row has one; otherwise the current value,
// so an unedited field reports itself.
QVariant Recordset::storedOriginal(int row, int field) const
{
    const auto it = m_originals.constFind(row);
    if (it != m_originals.constEnd()) {
        for (const auto &[f, value] : *it)
            if (f == field) return value;
    }
    return storedValue(row, field);
}

bool Recordset::storedFieldChanged(int row, int field) const
{
    const auto it = m_originals.constFind(row);
    // An added row has no originals, so every non-null field counts as changed.
    if (it == m_originals.constEnd())
        return m_status[row] == RowStatus::New && !isNull(storedValue(row, field));
    for (const auto &[f, value] : *it)
        if (f == field) return !sameStored(value, storedValue(row, field));
    // A Modified row's unedited field is unchanged.
    return false;
}

QVector<int> Recordset::changedFields(int row) const
{
    QVector<int> changed;
    const auto it = m_originals.constFind(row);
    if (it == m_originals.constEnd()) {
        // Rows without originals that are not New report no changes. Deleted rows do have
        // originals, because touchRow ran before they were marked Deleted.
        if (m_status[row] != RowStatus::New) return changed;
        for (int f = 0; f < m_fields.size(); ++f)
            if (!isNull(m_cells.value(row, f))) changed.append(f);
        return changed;
    }
    for (const auto &[f, value] : *it)
        if (!sameStored(value, m_cells.value(row, f))) changed.append(f);
    // Originals are kept in first-edit order, so the result is sorted to give field order.
    std::sort(changed.begin(), changed.end());
    return changed;
}

// Gives false when the value cannot be stored in the field's type; a null input stores null for
// every type.
bool Recordset::convertForField(int field, const QVariant &in, QVariant *out) const
{
    if (isNull(in)) {
        *out = QVariant();
        return true;
    }
    const int t = in.typeId();
    double d = 0;
    switch (m_fields[field].type) {
    case AdoType::Date:
        if (t == QMetaType::QDateTime) {
            if (!in.toDateTime().isValid()) return false;
            *out = serialFromDateTime(in.toDateTime());
        } else if (t == QMetaType::QDate) {
            if (!in.toDate().isValid()) return false;
            *out = serialFromDate(in.toDate());
        } else if (isIntegral(t) || isFloating(t)) {
            *out = in.toDouble();
        } else if (t == QMetaType::QString) {
            const QDateTime dt = parseDateText(in.toString());
            if (!dt.isValid()) return false;
            *out = serialFromDateTime(dt);
        } else {
            return false;
        }
        return true;
    case AdoType::SmallInt:
    case AdoType::Integer:
    case AdoType::BigInt:
        if (t == QMetaType::Bool) {
            *out = qint64(in.toBool() ? 1 : 0);
            return true;
        }
        if (isIntegral(t)) {
            *out = in.toLongLong();
            return true;
        }
        if (isFloating(t))
            d = in.toDouble();
        else if (t != QMetaType::QString || !readNumberText(in.toString(), &d))
            return false;
        // 9.2e18 lies just under the qint64 limit, so the cast stays in range. Under the default
        // rounding, text "12.6" for an Integer field is stored as 13.
        if (!std::isfinite(d) || std::fabs(d) > 9.2e18) return false;
        *out = qint64(std::nearbyint(d));
        return true;
    case AdoType::Single:
    case AdoType::Double:
    case AdoType::Currency:
        if (t == QMetaType::Bool)
            d = in.toBool() ? 1 : 0;
        else if (isIntegral(t) || isFloating(t))
            d = in.toDouble();
        else if (t == QMetaType::QDateTime)
            d = serialFromDateTime(in.toDateTime());
        else if (t != QMetaType::QString || !readNumberText(in.toString(), &d))
            return false;
        *out = d;
        return true;
    case AdoType::Boolean:
        if (t == QMetaType::Bool) {
            *out = qint64(in.toBool() ? 1 : 0);
        } else if (isIntegral(t) || isFloating(t)) {
            *out = qint64(in.toDouble() != 0 ? 1 : 0);
        } else if (t == QMetaType::QString) {
            const QString s = in.toString().trimmed().toLower();
            // "-1" counts as true, alongside "1"; any other text, such as "y", is refused.
            if (s == u"true" || s == u"yes" || s == u"-1" || s == u"1")
                *out = qint64(1);
            else if (s == u"false" || s == u"no" || s == u"0")
                *out = qint64(0);
            else
                return false;
        } else {
            return false;
        }
        return true;
    case AdoType::LongVarBinary:
        *out = t == QMetaType::QByteArray ? in : QVariant(in.toString().toUtf8());
        return true;
    case AdoType::VarWChar:
    case AdoType::LongVarWChar:
        if (t == QMetaType::Bool)
            *out = in.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        else if (t == QMetaType::QDateTime || t == QMetaType::QDate)
            *out = NullToEmpty(in);
        else
            *out = in.toString();
        return true;
    default:
        *out = in;
        return true;
    }
}

// Only Unmodified rows get an empty originals list and a pending count, so each changed row is
// counted once; New and Modified rows pass through unchanged.
void Recordset::touchRow(int row)
{
    if (m_status[row] != RowStatus::Unmodified) return;
    m_originals.insert(row, Originals());
    m_status[row] = RowStatus::Modified;
    ++m_pendingCount;
}

void Recordset::readFields(int row, const QVector<int> &fields, QVector<QVariant> &out) const
{
    for (int f : fields)
        out[f] = m_cells.value(row, f);
}

bool Recordset::setValue(int field, const QVariant &value)
{
    const int row = currentRow();
    if (row < 0 || field < 0 || field >= m_fields.size()) return false;
    QVariant stored;
    if (!convertForField(field, value, &stored)) return false;
    // Writing the current value into an unmodified row succeeds without marking the row Modified.
    if (m_status[row] == RowStatus::Unmodified && sameStored(m_cells.value(row, field), stored))
        return true;
    touchRow(row);
    const auto it = m_originals.find(row); // none for an added row
    if (it != m_originals.end()) {
        // Only the first original of a field is kept: editing 5 to 7 and then to 9 keeps 5, and
        // setting it back to 5 makes the field unchanged again.
        bool kept = false;
        for (const auto &entry : std::as_const(*it))
            kept = kept || entry.first == field;
        if (!kept) it->emplace_back(field, m_cells.value(row, field));
    }
    m_cells.setValue(row, field, stored);
    return true;
}

// Writes without conversion or status change, and overwrites a recorded original too, so the field
// stops counting as changed.
void Recordset::setStoredValue(int row, int field, const QVariant &raw)
{
    m_cells.setValue(row, field, raw);
    const auto it = m_originals.find(row);
    if (it == m_originals.end()) return;
    for (auto &entry : *it)
        if (entry.first == field) entry.second = raw;
}

// ---- changes -----------------------------------------------------------------------------

void Recordset::addNew()
{
    // Ignored on a closed set. The new row goes at the end of the view, even when the view is
    // sorted or filtered, and becomes current.
    if (!m_open) return;
    const int row = int(m_status.size());
    m_cells.appendNullRow();
    m_status.append(RowStatus::New);
    ++m_pendingCount;
    m_view.append(row);
    m_onDeleted = false;
    m_pos = int(m_view.size()) - 1;
}

bool Recordset::deleteRecord()
{
    const int row = currentRow();
    if (row < 0) return false;
    // A New row was counted by addNew, so discarding it takes the count back. An Unmodified row is
    // first counted and given originals by touchRow, and then marked Deleted.
    switch (m_status[row]) {
    case RowStatus::New:
        m_status[row] = RowStatus::Discarded;
        --m_pendingCount;
        break;
    case RowStatus::Unmodified:
        touchRow(row);
        m_status[row] = RowStatus::Deleted;
        break;
    case RowStatus::Modified:
        m_status[row] = RowStatus::Deleted;
        break;
    default:
        return false;
    }
    // m_pos is left in place, so it now names the view entry that followed the deleted row.
    m_view.removeAt(m_pos);
    m_onDeleted = true;
    m_deletedRow = row;
    return true;
}

Recordset::RowStatus Recordset::status() const
{
    // Right after a delete this reports Deleted or Discarded for the removed row.
    if (m_onDeleted) return m_status[m_deletedRow];
    const int row = currentRow();
    return row < 0 ? RowStatus::Unmodified : m_status[row];
}

// Writes the originals back and marks those rows Unmodified, which also brings back deleted rows.
// Added rows become Discarded so that acceptChanges drops them.
void Recordset::cancelBatch()
{
    for (auto it = m_originals.cbegin(); it != m_originals.cend(); ++it) {
        for (const auto &[f, value] : *it)
            m_cells.setValue(it.key(), f, value);
        m_status[it.key()] = RowStatus::Unmodified;
    }
    for (RowStatus &s : m_status) {
        if (s == RowStatus::New) s = RowStatus::Discarded;
    }
    m_originals.clear();
    m_pendingCount = 0;
    acceptChanges(); // drops the added rows
}

void Recordset::acceptChanges()
{
    // The current row is kept across the rebuild. After a delete there is none to keep, so the
    // cursor goes to the first row.
    const int keep = m_onDeleted ? -1 : currentRow();
    QVector<int> newIndex(m_status.size(), -1);
    QVector<bool> kept(m_status.size(), false);
    int out = 0;
    // Statuses [Unmodified, Deleted, Modified, New] keep rows 0, 2 and 3 as 0, 1 and 2, all
    // Unmodified, and newIndex becomes [0, -1, 1, 2].
    for (int row = 0; row < m_status.size(); ++row) {
        if (m_status[row] == RowStatus::Deleted || m_status[row] == RowStatus::Discarded) continue;
        m_status[out] = RowStatus::Unmodified;
        kept[row] = true;
        newIndex[row] = out++;
    }
    if (out < m_status.size()) m_cells.keepRows(kept); // rows went
    m_status.resize(out);
    m_originals.clear();
    m_pendingCount = 0;
    // The view is rebuilt under the current sort and filter.
    rebuildView(keep < 0 ? -1 : newIndex[keep]);
}

// ---- loading -----------------------------------------------------------------------------

void Recordset::load(QVector<Field> fields, QVector<QVariant> cells, RecordsetSource source)
{
    // cells is flat and row-major: each run of fields.size() values fills one row.
    CellStore store(int(fields.size()));
    for (const QVariant &v : std::as_const(cells))
        store.append(v);
    loadCells(std::move(fields), std::move(store), std::move(source));
}

void Recordset::loadCells(QVector<Field> fields, CellStore cells, RecordsetSource source)
{
    // Any earlier sort, filter and pending changes are dropped. The view is every row in order,
    // and the cursor is on the first row, or -1 when there are none.
    Q_ASSERT(cells.columns() == fields.size());
    m_open = true;
    m_fields = std::move(fields);
    m_cells = std::move(cells);
    const qsizetype rows = m_cells.rows();
    m_status = QVector<RowStatus>(rows, RowStatus::Unmodified);
    m_originals.clear();
    m_pendingCount = 0;
    m_sort.clear();
    m_filterText.clear();
    m_filter.reset();
    m_source = std::move(source);
    m_view.resize(rows);
    std::iota(m_view.begin(), m_view.end(), 0);
    m_onDeleted = false;
    m_pos = rows > 0 ? 0 : -1;
}

void Recordset::appendLoadedRow(const QVector<QVariant> &values, RowStatus status,
                                const QVector<QVariant> &originals)
{
    // Missing values are padded with nulls. Modified and Deleted rows get an original for every
    // field, so every field of those rows is compared on save.
    const int row = int(m_status.size());
    const qsizetype n = m_fields.size();
    for (qsizetype i = 0; i < n; ++i)
        m_cells.append(i < values.size() ? values[i] : QVariant());
    m_status.append(status);
    if (status == RowStatus::Modified || status == RowStatus::Deleted) {
        Originals orig;
        orig.reserve(n);
        for (qsizetype i = 0; i < n; ++i)
            orig.emplace_back(int(i), i < originals.size() ? originals[i] : QVariant());
        m_originals.insert(row, std::move(orig));
    }
    if (status != RowStatus::Unmodified && status != RowStatus::Discarded) ++m_pendingCount;
    // Deleted and Discarded rows are kept but stay out of the view. Visible rows are appended at
    // the end without sorting or filtering.
    if (status != RowStatus::Deleted && status != RowStatus::Discarded) {
        m_view.append(row);
        if (m_pos < 0) m_pos = 0;
    }
}

// ---- sort, filter, find ------------------------------------------------------------------

void Recordset::rebuildView(int keepRow)
{
    QVector<int> view;
    view.reserve(m_status.size());
    // The filter reads only the fields it names, into a scratch vector indexed by field number.
    const QVector<int> filterFields = m_filter ? m_filter->fields() : QVector<int>();
    QVector<QVariant> values(m_fields.size());
    for (int row = 0; row < m_status.size(); ++row) {
        if (m_status[row] == RowStatus::Deleted || m_status[row] == RowStatus::Discarded) continue;
        if (m_filter) {
            readFields(row, filterFields, values);
            if (!m_filter->matches(values.constData())) continue;
        }
        view.append(row);
    }
    if (!m_sort.isEmpty()) {
        QVector<SortKey> keys;
        // "Name desc, [Due Date]" gives the keys Name descending and Due Date ascending. An
        // unknown name gives field index -1; setSort refuses such names before they get here.
        for (const QString &part : m_sort.split(u',', Qt::SkipEmptyParts)) {
            QString name = part.trimmed();
            bool descending = false;
            if (name.endsWith(QLatin1String(" desc"), Qt::CaseInsensitive)) {
                descending = true;
                name.chop(5);
            } else if (name.endsWith(QLatin1String(" asc"), Qt::CaseInsensitive)) {
                name.chop(4);
            }
            name = name.trimmed();
            if (name.startsWith(u'[') && name.endsWith(u']')) name = name.mid(1, name.size() - 2);
            keys.append({fieldIndex(name), descending});
        }
        // Each key's values are read once, not at every comparison.
        QVector<QVector<QVariant>> columns(keys.size());
        // Each column is indexed by underlying row and sized to the row count, so the comparator
        // can look up values directly.
        for (qsizetype k = 0; k < keys.size(); ++k) {
            columns[k].resize(m_status.size());
            for (int row : std::as_const(view))
                columns[k][row] = m_cells.value(row, keys[k].field);
        }
        // A stable sort keeps equal rows in row order; a descending key flips the comparison.
        std::stable_sort(view.begin(), view.end(), [&](int a, int b) {
            for (qsizetype k = 0; k < keys.size(); ++k) {
                const int c = RecordsetFilter::compareStored(columns[k][a], columns[k][b]);
                if (c != 0) return keys[k].descending ? c > 0 : c < 0;
            }
            return false;
        });
    }
    m_view = std::move(view);
    m_onDeleted = false;
    const int at = keepRow < 0 ? -1 : int(m_view.indexOf(keepRow));
    // The cursor stays on keepRow while it is still visible; otherwise it goes to the first row,
    // or -1 when the view is empty.
    m_pos = at >= 0 ? at : (m_view.isEmpty() ? -1 : 0);
}

Status Recordset::setSort(const QString &sort)
{
    // Every name is checked before anything changes, so a bad name leaves the current sort and
    // view in place. An empty string clears the sort.
    for (const QString &part : sort.split(u',', Qt::SkipEmptyParts)) {
        QString name = part.trimmed();
        if (name.endsWith(QLatin1String(" desc"), Qt::CaseInsensitive))
            name.chop(5);
        else if (name.endsWith(QLatin1String(" asc"), Qt::CaseInsensitive))
            name.chop(4);
        name = name.trimmed();
        if (name.startsWith(u'[') && name.endsWith(u']')) name = name.mid(1, name.size() - 2);
        if (fieldIndex(name) < 0)
            return Status::failure(
                QCoreApplication::translate("velmora", "The record set cannot be sorted by \"%1\": "
                                                       "there is no such field.")
                    .arg(name));
    }
    m_sort = sort.trimmed();
    rebuildView(-1);
    return {};
}

Status Recordset::setFilter(const QString &criteria)
{
    // Blank criteria clear the filter. A parse failure returns before anything changes, so the old
    // filter stays.
    if (criteria.trimmed().isEmpty()) {
        m_filter.reset();
        m_filterText.clear();
    } else {
        auto parsed = RecordsetFilter::parse(criteria, m_fields);
        if (!parsed) return Status::failure(parsed.error());
        m_filter = parsed.value();
        m_filterText = criteria;
    }
    rebuildView(-1);
    return {};
}

bool Recordset::find(const QString &criteria, int skip, bool forward)
{
    auto parsed = RecordsetFilter::parse(criteria, m_fields);
    if (!parsed) return false;
    const RecordsetFilter &f = *parsed.value();
    const QVector<int> fields = f.fields();
    QVector<QVariant> values(m_fields.size());
    auto matches = [&](int row) {
        readFields(row, fields, values);
        return f.matches(values.constData());
    };
    // skip counts from the current position: going forward from position 3 with skip 1 starts the
    // search at 4.
    int start = m_pos;
    if (m_onDeleted) // the row after the deleted one is the next candidate
        start = forward ? m_pos : m_pos - 1;
    // With no current row, forward search starts at 0; backward search starts at -1 and finds
    // nothing.
    if (start < 0) start = forward ? 0 : -1;
    start += forward ? skip : -skip;
    m_onDeleted = false;
    if (forward) {
        for (int i = qMax(0, start); i < m_view.size(); ++i) {
            if (matches(m_view[i])) {
                m_pos = i;
                return true;
            }
        }
        // No match leaves the cursor past the last row going forward, or before the first going
        // back. Unparseable criteria return false earlier, with the cursor untouched.
        m_pos = int(m_view.size());
    } else {
        for (int i = qMin(start, int(m_view.size()) - 1); i >= 0; --i) {
            if (matches(m_view[i])) {
                m_pos = i;
                return true;
            }
        }
        m_pos = -1;
    }
    return false;
}

// Copies the rows in the source's view order, so its sort and filter carry over, optionally
// narrowed further by criteria. The copy holds the current values of pending edits, has no source,
// and marks every row Unmodified. Unparseable criteria give a failure.
Result<Recordset> CopyRecordset(const Recordset &source, const QString &criteria)
{
    std::shared_ptr<const RecordsetFilter> filter;
    if (!criteria.trimmed().isEmpty()) {
        auto parsed = RecordsetFilter::parse(criteria, source.fields());
        if (!parsed) return Result<Recordset>::failure(parsed.error());
        filter = parsed.value();
    }
    const QVector<int> fields = filter ? filter->fields() : QVector<int>();
    QVector<QVariant> values(source.fieldCount());
    CellStore cells(source.fieldCount());
    for (int row : source.m_view) {
        if (filter) {
            source.readFields(row, fields, values);
            if (!filter->matches(values.constData())) continue;
        }
        cells.appendRow(source.m_cells, row);
    }
    Recordset copy;
    copy.loadCells(source.fields(), std::move(cells), RecordsetSource());
    return copy;
}

} // namespace velmora
