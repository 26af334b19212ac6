/*
 * Table model behind a list window's grid. It reads either a Recordset copied into memory
 * (setRecordset) or a SQLite query read lazily in pages of kPageSize rows (setQuery). Pages sit in
 * m_pages, at most kPagesKept of them, and the least recently used one is dropped. Page cells keep
 * raw values, and text is made only for the cells shown. An unsorted query first reads a short
 * first screen and counts the rest later on a zero-delay timer; finishCount also settles that
 * count whenever an accessor needs it. Sorted lists and far pages switch to a full key list and
 * read pages by key. scan, rowOfKey and findText walk rows without the cache.
 */
#include "browse/listmodel.h"

#include "browse/categorytree.h"
#include "core/conversions.h"
#include "core/database.h"
#include "core/recordset.h"
#include "core/sqldialect.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTimer>

#include <sqlite3.h>

#include <memory>

namespace velmora {
namespace {

// page() drops the page with the smallest `used` tick once this many are held.
constexpr int kPagesKept = 64;

struct StatementDeleter
{
    // Lets a Statement finalize its handle when it goes out of scope, on every return path.
    void operator()(sqlite3_stmt *s) const { sqlite3_finalize(s); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

// The database layer's words for the last failure: they name the file and say what is wrong.
QString sqliteError(const Database *db)
{
    return db->describe(sqlite3_extended_errcode(db->handle()));
}

// The SQL is first passed through translateJetSql. On failure the statement is finalized, which
// does nothing for a null handle, and the error is worded from SQLite's extended code.
Result<Statement> prepare(Database *db, const QString &sql)
{
    if (!db || !db->handle())
        return Result<Statement>::failure(
            QCoreApplication::translate("velmora", "No database is open."));
    const QByteArray text = translateJetSql(sql).toUtf8();
    sqlite3_stmt *stmt = nullptr;
    const int rc =
        sqlite3_prepare_v2(db->handle(), text.constData(), int(text.size()), &stmt, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return Result<Statement>::failure(sqliteError(db));
    }
    return Statement(stmt);
}

// The text a grid cell shows: Null numbers "0", Null texts "", dates as the short date.
QString cellText(sqlite3_stmt *stmt, int column, int type, const GridText &text)
{
    const int storage = sqlite3_column_type(stmt, column);
    if (storage == SQLITE_NULL)
        return type > 0 && type < AdoType::Currency ? QStringLiteral("0") : QString();
    if (type == AdoType::Date) {
        if (storage != SQLITE_INTEGER && storage != SQLITE_FLOAT) return QString();
        return text.shortDate(sqlite3_column_double(stmt, column));
    }
    if (type == AdoType::Boolean)
        return sqlite3_column_int64(stmt, column) != 0 ? QStringLiteral("True")
                                                       : QStringLiteral("False");
    switch (storage) {
    case SQLITE_INTEGER:
        return QString::number(sqlite3_column_int64(stmt, column));
    case SQLITE_FLOAT:
        return text.number(sqlite3_column_double(stmt, column));
    default:
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, column)),
                                 sqlite3_column_bytes(stmt, column));
    }
}

// A cell as read, kept raw: the text of dates and numbers is made only for the cells shown.
QVariant cellValue(sqlite3_stmt *stmt, int column)
{
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_NULL:
        return QVariant();
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(stmt, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt, column));
    default:
        return QVariant(
            QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, column)),
                              sqlite3_column_bytes(stmt, column)));
    }
}

// The text a grid cell shows for a raw value, by the same rules as cellText.
QString displayText(const QVariant &value, int type, const GridText &text)
{
    // Recordset pages may hold QDateTime and Bool values, which cellValue never makes. A Boolean
    // column whose value is already a Bool falls through to NullToEmpty.
    if (isNull(value))
        return type > 0 && type < AdoType::Currency ? QStringLiteral("0") : QString();
    const int id = value.typeId();
    const bool number = id == QMetaType::LongLong || id == QMetaType::Double;
    if (type == AdoType::Date) {
        if (id == QMetaType::QDateTime) return text.shortDate(value.toDateTime().date());
        return number ? text.shortDate(value.toDouble()) : QString();
    }
    if (type == AdoType::Boolean && id != QMetaType::Bool)
        return value.toLongLong() != 0 ? QStringLiteral("True") : QStringLiteral("False");
    if (id == QMetaType::LongLong) return QString::number(value.toLongLong());
    if (id == QMetaType::QString) return value.toString();
    if (id == QMetaType::Double) return text.number(value.toDouble());
    return NullToEmpty(value);
}

// All row stepping goes through this one call.
int stepRow(sqlite3_stmt *stmt)
{
    return sqlite3_step(stmt);
}

} // namespace

QString ListQuery::sql() const
{
    return composeListQuery(base, condition, filter);
}

// The same text for a value a record set holds.
static QString variantText(const QVariant &value, int type, const GridText &text)
{
    if (isNull(value))
        return type > 0 && type < AdoType::Currency ? QStringLiteral("0") : QString();
    if (type == AdoType::Date) {
        const QDateTime moment = value.toDateTime();
        return moment.isValid() ? text.shortDate(moment.date()) : QString();
    }
    if (value.typeId() == QMetaType::Double) return text.number(value.toDouble());
    return NullToEmpty(value);
}

ListModel::ListModel(QObject *parent)
    : QAbstractTableModel(parent)
{}

ListModel::~ListModel() = default;

// Resolves the database by the stored path on each call. With no path, as in recordset mode or
// after clear(), it gives nullptr, so prepare reports that no database is open.
Database *ListModel::database() const
{
    if (m_dbPath.isEmpty()) return nullptr;
    auto db = Database::open(m_dbPath);
    return db ? db.value() : nullptr;
}

// The model works on its own copy of the recordset and clears m_dbPath, so pages, scans and counts
// all read from m_rows.
Status ListModel::setRecordset(const Recordset &rs, const ListQuery &query)
{
    beginResetModel();
    // setSortText needs the new m_fields to find its column, so the text is saved before the
    // reset. clear() leaves m_pendingSort alone, so a sort chosen for one list carries over to the
    // next.
    const QString keepSort = m_pendingSort; // survives a clear() between two lists
    m_dbPath.clear();
    m_rows = std::make_unique<Recordset>(rs);
    m_query = query;
    m_wide = false;
    m_countPending = false;
    // Bumping the generation makes any count timer still pending from the previous list do
    // nothing.
    ++m_generation;
    m_fields.clear();
    m_types.clear();
    m_sortColumn = -1;
    m_pages.clear();
    forgetKeys();
    m_error.clear();
    // Rebuilding GridText picks up the current default locale for each new list.
    m_text = GridText();
    for (const Field &f : rs.fields()) {
        m_fields << f.name;
        m_types << f.type;
    }
    m_open = true;
    setSortText(keepSort);
    // Any failure to sort is dropped here; the rows then stay in the recordset's order.
    if (m_sortColumn >= 0) (void)m_rows->setSort(sortText());
    m_count = m_rows->recordCount();
    endResetModel();
    return {};
}

Status ListModel::setQuery(Database *db, const ListQuery &query)
{
    beginResetModel();
    const QString keepSort = m_pendingSort; // survives a clear() between two lists
    m_dbPath = db ? db->path() : QString();
    m_rows.reset();
    m_query = query;
    m_wide = false;
    m_open = false;
    m_count = 0;
    m_countPending = false;
    ++m_generation;
    m_fields.clear();
    m_types.clear();
    m_sortColumn = -1;
    m_pages.clear();
    forgetKeys();
    m_error.clear();
    m_text = GridText();

    Status status;
    // The statement that reads pages in the query's order also names the columns, so an
    // unsorted list is prepared once for its first screen.
    auto stmt = prepare(db, orderedSql() + QStringLiteral(" limit ?1 offset ?2"));
    if (!stmt) {
        status = Status::failure(stmt.error());
    } else {
        sqlite3_stmt *s = stmt.value().get();
        for (int c = 0; c < sqlite3_column_count(s); ++c) {
            const QString name = QString::fromUtf8(sqlite3_column_name(s, c));
            // Columns whose declared type gives no known type fall back to the type registered for
            // the view's column.
            int type = adoTypeOfDeclared(QString::fromUtf8(sqlite3_column_decltype(s, c)));
            if (type == 0) type = db->registeredColumnType(query.view, name);
            m_fields << name;
            m_types << type;
        }
        m_open = true;
        setSortText(keepSort);
        if (m_sortColumn >= 0) {
            // The count must come first because it sets m_wide, which changes the WHERE clause
            // every sorted read uses.
            status = readCount(); // the count decides how the sorted rows are best read
        } else {
            // The first screen now; a long list is counted once it is out.
            Page first;
            first.used = ++m_tick;
            sqlite3_bind_int(s, 1, m_firstRows);
            sqlite3_bind_int(s, 2, 0);
            const int rc = readRows(s, first);
            sqlite3_reset(s);
            if (rc != SQLITE_DONE) {
                status = Status::failure(m_error);
            } else {
                m_count = int(first.keys.size());
                first.partial = m_count == m_firstRows && m_firstRows < kPageSize;
                m_pages.insert(0, std::move(first));
                if (m_count == m_firstRows) {
                    m_countPending = true;
                    const int generation = m_generation;
                    // The generation check makes a stale timer harmless after clear, reload,
                    // another setQuery or setRecordset.
                    QTimer::singleShot(0, this, [this, generation] {
                        if (generation == m_generation) finishCount();
                    });
                }
            }
        }
        // On failure the model is closed and has no columns, so the grid shows nothing.
        if (!status) {
            m_open = false;
            m_fields.clear();
            m_types.clear();
        }
    }
    endResetModel();
    return status;
}

void ListModel::setFirstScreenRows(int rows)
{
    // The first screen always fits inside page 0.
    m_firstRows = std::clamp(rows, 1, int(kPageSize));
}

void ListModel::clear()
{
    beginResetModel();
    m_open = false;
    m_count = 0;
    m_countPending = false;
    ++m_generation;
    m_fields.clear();
    m_types.clear();
    m_pages.clear();
    forgetKeys();
    m_error.clear();
    m_dbPath.clear();
    m_rows.reset();
    endResetModel();
}

// A recordset is not re-read, only its pages are rebuilt from m_rows. A query recounts right away,
// since the record count may have changed.
Status ListModel::reload()
{
    if (!m_open) return {};
    beginResetModel();
    m_pages.clear();
    forgetKeys();
    m_error.clear();
    m_countPending = false;
    ++m_generation;
    Status st = m_rows ? Status() : readCount();
    endResetModel();
    return st;
}

int ListModel::recordCount() const
{
    finishCount();
    return m_count;
}

// Runs lazily from the accessors and from the timer set up in setQuery. It is const because the
// accessors are, and it changes state through mutable members and a const_cast. Example: 40 rows
// known and 900 counted. m_count is held at 40 while beginInsertRows announces rows 40 to 899, so
// views see the old count until the insertion starts. A failed count keeps the old count and
// stores the message.
void ListModel::finishCount() const
{
    if (!m_countPending) return;
    auto *self = const_cast<ListModel *>(this);
    m_countPending = false;
    const int known = m_count;
    if (Status st = self->readCount(); !st) {
        m_error = st.error();
        m_count = known;
        return;
    }
    if (m_count > known) {
        const int counted = m_count;
        m_count = known;
        self->beginInsertRows(QModelIndex(), known, counted - 1);
        m_count = counted;
        self->endInsertRows();
    } else if (m_count < known) {
        // Rows went while the first page was on screen.
        self->beginResetModel();
        m_pages.clear();
        forgetKeys();
        self->endResetModel();
    }
    emit self->countKnown();
}

void ListModel::setCaptions(const QStringList &captions)
{
    m_captions = captions;
    if (columnCount() > 0) emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

// Example: "LastName desc", which setSortText can read back.
QString ListModel::sortText() const
{
    if (m_sortColumn < 0 || m_sortColumn >= m_fields.size()) return QString();
    return m_fields[m_sortColumn] +
           (m_sortDescending ? QStringLiteral(" desc") : QStringLiteral(" asc"));
}

// Parses text such as "LastName DESC", matching the field name without case. Descending applies
// only when the second word is "desc". An unknown field or column 0 leaves the list unsorted, but
// the text stays in m_pendingSort for the next list.
void ListModel::setSortText(const QString &sortText)
{
    m_pendingSort = sortText;
    m_sortColumn = -1;
    const QStringList parts = sortText.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.isEmpty()) return;
    int column = -1;
    for (int c = 0; c < m_fields.size() && column < 0; ++c)
        if (m_fields[c].compare(parts[0], Qt::CaseInsensitive) == 0) column = c;
    if (column <= 0) return;
    m_sortColumn = column;
    m_sortDescending =
        parts.size() > 1 && parts[1].compare(QLatin1String("desc"), Qt::CaseInsensitive) == 0;
}

Status ListModel::sortBy(int column, bool descending)
{
    if (!m_open) return {};
    // Settling a deferred count first runs its row insertion before this reset rather than inside
    // it.
    finishCount();
    beginResetModel();
    // Column 0 is never a sort column; it leaves the list unsorted, as does any column out of
    // range.
    m_sortColumn = column > 0 && column < m_fields.size() ? column : -1;
    m_sortDescending = descending;
    m_pendingSort = sortText();
    m_pages.clear();
    forgetKeys();
    m_error.clear();
    Status st;
    // A query list only drops its pages here; the next page() reads them with the new ORDER BY.
    if (m_rows) st = m_rows->setSort(sortText());
    endResetModel();
    return st;
}

// Example: condition "Done=0" with filter "Qty>5" gives " where ((Done=0) AND (Qty>5))".
// likelihood() is SQLite's planner hint that the condition is usually true.
QString ListModel::whereClause(bool sorted) const
{
    QString where = m_query.condition;
    if (!m_query.filter.isEmpty())
        where = where.isEmpty() ? m_query.filter
                                : QStringLiteral("(") + where + QStringLiteral(") AND (") +
                                      m_query.filter + QLatin1Char(')');
    if (where.isEmpty()) return QString();
    // When most records match, walking the sort column's index and skipping the few that do not
    // beats sorting nearly the whole table for the first screen.
    if (sorted && m_wide)
        return QStringLiteral(" where likelihood((") + where + QStringLiteral("), 0.9)");
    return QStringLiteral(" where (") + where + QLatin1Char(')');
}

// Sorts by column position. Example: sort column 3 descending gives "order by 4 desc, 1 desc".
// Column 1 holds the key that page rows are read from.
QString ListModel::orderedSql() const
{
    const bool sorted = m_sortColumn >= 0;
    const QString sql = m_query.base + whereClause(sorted);
    if (!sorted) return sql;
    // The key breaks ties, so that pages read apart join without gaps or repeats.
    const QString dir = m_sortDescending ? QStringLiteral(" desc") : QStringLiteral(" asc");
    return QStringLiteral("select * from (") + sql + QStringLiteral(") order by ") +
           QString::number(m_sortColumn + 1) + dir + QStringLiteral(", 1") + dir;
}

// m_wide is set only when more than 5000 records match and they cover more than a quarter of the
// table's rowid range. Example: 6000 matches with max(rowid) 20000 gives 24000 > 20000, so the
// list is wide.
Status ListModel::readCount()
{
    // A list view is its record table with looked-up names beside it, one row per record, so
    // without a filter (which may name a looked-up column) the table alone gives the count.
    QString sql;
    if (m_query.filter.isEmpty() && !m_query.table.isEmpty())
        sql = QStringLiteral("select count(*) from ") + m_query.table + whereClause(false);
    else
        sql = QStringLiteral("select count(*) from (") + m_query.sql() + QLatin1Char(')');
    auto stmt = prepare(database(), sql);
    if (!stmt) return Status::failure(stmt.error());
    if (stepRow(stmt.value().get()) != SQLITE_ROW) return Status::failure(sqliteError(database()));
    m_count = int(sqlite3_column_int64(stmt.value().get(), 0));
    m_wide = false;
    if (m_count > 5000 && !m_query.table.isEmpty()) {
        auto size = prepare(database(), QStringLiteral("select max(rowid) from ") + m_query.table);
        if (size && stepRow(size.value().get()) == SQLITE_ROW)
            m_wide = qint64(m_count) * 4 > sqlite3_column_int64(size.value().get(), 0);
    }
    return {};
}

// A page comes from one of three sources: the in-memory recordset, the loaded key list, or the
// query by position. Pages at index kPagesByPosition and beyond, or any page once the keys are
// loaded, are read by key, so deep offsets do not make SQLite walk every earlier row. A page is
// cached even when reading fails, holding the rows read so far, with the message in m_error.
const ListModel::Page *ListModel::page(int index) const
{
    auto it = m_pages.find(index);
    if (it != m_pages.end()) {
        it->used = ++m_tick;
        return &*it;
    }
    // When full, the page with the oldest `used` tick is dropped to make room.
    if (m_pages.size() >= kPagesKept) {
        auto oldest = m_pages.begin();
        for (auto p = m_pages.begin(); p != m_pages.end(); ++p)
            if (p->used < oldest->used) oldest = p;
        m_pages.erase(oldest);
    }
    Page page;
    page.used = ++m_tick;
    const int columns = int(m_fields.size());
    if (m_rows) {
        const int first = index * kPageSize;
        const int last = std::min(first + kPageSize, m_rows->recordCount());
        for (int r = first; r < last; ++r) {
            page.keys.append(ToLong(m_rows->valueAt(r, 0)));
            for (int c = 0; c < columns; ++c)
                page.cells.append(m_rows->valueAt(r, c));
        }
        return &*m_pages.insert(index, std::move(page));
    }
    if ((index >= kPagesByPosition || m_keysLoaded) && loadKeys()) {
        readPageByKeys(index, page);
        return &*m_pages.insert(index, std::move(page));
    }
    auto stmt = prepare(database(), orderedSql() + QStringLiteral(" limit ?1 offset ?2"));
    if (!stmt) {
        m_error = stmt.error();
    } else {
        sqlite3_stmt *s = stmt.value().get();
        sqlite3_bind_int(s, 1, kPageSize);
        sqlite3_bind_int64(s, 2, qint64(index) * kPageSize);
        page.cells.reserve(kPageSize * columns);
        page.keys.reserve(kPageSize);
        readRows(s, page);
    }
    return &*m_pages.insert(index, std::move(page));
}

// Page 0 may hold only the first screen. Example: with 40 rows on it, a request for row 41 drops
// it, so page() reads the whole page.
const ListModel::Page *ListModel::pageOfRow(int row) const
{
    const int index = row / kPageSize;
    const auto it = m_pages.constFind(index);
    if (it != m_pages.cend() && it->partial && row % kPageSize >= it->keys.size())
        m_pages.erase(it); // scrolled past the first screen: the whole page now
    return page(index);
}

// Keys come from column 0. Cells are appended row by row, all columns of one row before the next,
// which is the layout textAt indexes.
int ListModel::readRows(sqlite3_stmt *stmt, Page &page) const
{
    const int columns = int(m_fields.size());
    int rc;
    while ((rc = stepRow(stmt)) == SQLITE_ROW) {
        page.keys.append(sqlite3_column_int64(stmt, 0));
        for (int c = 0; c < columns; ++c)
            page.cells.append(cellValue(stmt, c));
    }
    if (rc != SQLITE_DONE) m_error = sqliteError(database());
    return rc;
}

void ListModel::forgetKeys() const
{
    m_keys.clear();
    m_keysLoaded = false;
}

// Reads only the keys of the whole list, in the order orderedSql gives. Here the sort field is
// named and quoted, and PKey breaks ties. Returns false in recordset mode, when closed, or on
// failure, and page() then keeps reading by position.
bool ListModel::loadKeys() const
{
    if (m_keysLoaded) return true;
    if (m_rows || !m_open) return false;
    // Only the key is asked for, so the view's looked-up columns cost nothing here.
    QString sql = QStringLiteral("select PKey from (") + m_query.base +
                  whereClause(m_sortColumn >= 0) + QLatin1Char(')');
    if (m_sortColumn >= 0) {
        const QString dir = m_sortDescending ? QStringLiteral(" desc") : QStringLiteral(" asc");
        sql += QStringLiteral(" order by \"") + m_fields[m_sortColumn] + QLatin1Char('"') + dir +
               QStringLiteral(", PKey") + dir;
    }
    auto stmt = prepare(database(), sql);
    if (!stmt) {
        m_error = stmt.error();
        return false;
    }
    QVector<qint64> keys;
    keys.reserve(m_count);
    int rc;
    while ((rc = stepRow(stmt.value().get())) == SQLITE_ROW)
        keys.append(sqlite3_column_int64(stmt.value().get(), 0));
    if (rc != SQLITE_DONE) {
        m_error = sqliteError(database());
        return false;
    }
    m_keys = std::move(keys);
    m_keysLoaded = true;
    // Pages read by position show the same rows in the same places; any that do not (the list
    // changed meanwhile) are read again by their keys.
    for (auto it = m_pages.begin(); it != m_pages.end();) {
        const qsizetype first = qsizetype(it.key()) * kPageSize;
        bool same = first + it->keys.size() <= m_keys.size();
        for (qsizetype i = 0; same && i < it->keys.size(); ++i)
            same = m_keys[first + i] == it->keys[i];
        it = same ? std::next(it) : m_pages.erase(it);
    }
    return true;
}

// Binds one placeholder per key of the page, up to kPageSize. SQLite returns the rows in any
// order, so they are hashed by key and laid out in m_keys order.
void ListModel::readPageByKeys(int index, Page &page) const
{
    const qsizetype first = qsizetype(index) * kPageSize;
    const qsizetype last = std::min<qsizetype>(first + kPageSize, m_keys.size());
    if (first >= last) return;
    QString placeholders;
    for (qsizetype i = first; i < last; ++i)
        placeholders += (i == first ? QStringLiteral("?") : QStringLiteral(",?"));
    auto stmt = prepare(database(), m_query.base + QStringLiteral(" where PKey in (") +
                                        placeholders + QLatin1Char(')'));
    if (!stmt) {
        m_error = stmt.error();
        return;
    }
    sqlite3_stmt *s = stmt.value().get();
    for (qsizetype i = first; i < last; ++i)
        sqlite3_bind_int64(s, int(i - first + 1), m_keys[i]);
    const int columns = int(m_fields.size());
    QHash<qint64, QVector<QVariant>> rows;
    int rc;
    while ((rc = stepRow(s)) == SQLITE_ROW) {
        QVector<QVariant> cells;
        cells.reserve(columns);
        for (int c = 0; c < columns; ++c)
            cells.append(cellValue(s, c));
        rows.insert(sqlite3_column_int64(s, 0), std::move(cells));
    }
    if (rc != SQLITE_DONE) m_error = sqliteError(database());
    page.keys.reserve(last - first);
    page.cells.reserve((last - first) * columns);
    for (qsizetype i = first; i < last; ++i) {
        // A record deleted since the keys were read shows as an empty row.
        const QVector<QVariant> cells = rows.value(m_keys[i], QVector<QVariant>(columns));
        page.keys.append(rows.contains(m_keys[i]) ? m_keys[i] : 0);
        page.cells += cells;
    }
}

long ListModel::keyAt(int row) const
{
    // Before the deferred count finishes, m_count covers only the first screen, so asking for a
    // later row settles the count first.
    if (row >= m_count) finishCount();
    if (!m_open || row < 0 || row >= m_count) return 0;
    const Page *p = pageOfRow(row);
    const int i = row % kPageSize;
    return i < p->keys.size() ? long(p->keys[i]) : 0;
}

QString ListModel::textAt(int row, int column) const
{
    if (row >= m_count) finishCount();
    if (!m_open || row < 0 || row >= m_count || column < 0 || column >= m_fields.size())
        return QString();
    const Page *p = pageOfRow(row);
    // Example: with 5 columns, column 2 of the page's fourth row is cell 3*5+2 = 17.
    const qsizetype i = qsizetype(row % kPageSize) * m_fields.size() + column;
    return i < p->cells.size() ? displayText(p->cells[i], m_types[column], m_text) : QString();
}

// Calls visit with each row's number, the texts of its first `columns` columns and its key, until
// visit returns true. A stop still returns success. "limit -1" is SQLite's way to put an offset
// without a limit.
Status ListModel::scan(int offset, int columns,
                       const std::function<bool(int, const QStringList &, qint64)> &visit) const
{
    if (m_rows) {
        QStringList texts;
        for (int r = offset; r < m_rows->recordCount(); ++r) {
            texts.clear();
            for (int c = 0; c < columns; ++c)
                texts << variantText(m_rows->valueAt(r, c), m_types[c], m_text);
            if (visit(r, texts, ToLong(m_rows->valueAt(r, 0)))) return {};
        }
        return {};
    }
    auto stmt = prepare(database(), orderedSql() + QStringLiteral(" limit -1 offset ?1"));
    if (!stmt) return Status::failure(stmt.error());
    sqlite3_stmt *s = stmt.value().get();
    sqlite3_bind_int64(s, 1, offset);
    QStringList texts;
    int row = offset;
    int rc;
    while ((rc = stepRow(s)) == SQLITE_ROW) {
        texts.clear();
        for (int c = 0; c < columns; ++c)
            texts << cellText(s, c, m_types[c], m_text);
        if (visit(row, texts, sqlite3_column_int64(s, 0))) return {};
        ++row;
    }
    if (rc != SQLITE_DONE) return Status::failure(sqliteError(database()));
    return {};
}

// Gives -1 when the key is not in the list. The loaded key list answers directly, then the cached
// pages. Only then is the query scanned, with no column texts made, just the keys.
Result<int> ListModel::rowOfKey(long key) const
{
    finishCount();
    if (!m_open || key <= 0 || m_count == 0) return -1;
    if (m_keysLoaded) return int(m_keys.indexOf(key));
    // The rows in memory first; the database is asked only when the key is not among them.
    for (auto it = m_pages.cbegin(); it != m_pages.cend(); ++it) {
        const int i = int(it->keys.indexOf(key));
        if (i >= 0) return it.key() * kPageSize + i;
    }
    int found = -1;
    Status st = scan(0, 0, [&](int row, const QStringList &, qint64 k) {
        if (k != key) return false;
        found = row;
        return true;
    });
    if (!st) return Result<int>::failure(st.error());
    return found;
}

// Searches from startRow, with a negative start read as 0, for the first row where any listed
// column contains the text, ignoring case. Example: columns {1, 3} make texts for columns 0 to 3
// only. Gives -1 when no row matches.
Result<int> ListModel::findText(const QString &text, int startRow,
                                const QVector<int> &columns) const
{
    finishCount();
    if (!m_open || text.isEmpty() || startRow >= m_count) return -1;
    int maxColumn = 0;
    for (int c : columns)
        maxColumn = std::max(maxColumn, c + 1);
    maxColumn = std::min(maxColumn, int(m_fields.size()));
    int found = -1;
    Status st =
        scan(std::max(startRow, 0), maxColumn, [&](int row, const QStringList &texts, qint64) {
            for (int c : columns)
                if (c < texts.size() && texts[c].contains(text, Qt::CaseInsensitive)) {
                    found = row;
                    return true;
                }
            return false;
        });
    if (!st) return Result<int>::failure(st.error());
    return found;
}

int ListModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !m_open) return 0;
    // An open list with no records still has one row; keyAt gives 0 and textAt gives "" for it,
    // since that row is not below m_count.
    return m_count > 0 ? m_count : 1;
}

int ListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_fields.size());
}

QVariant ListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid()) return {};
    // Tooltips repeat the cell text, so cut-off cells can be read in full.
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return textAt(index.row(), index.column());
    if (role == KeyRole) return qlonglong(keyAt(index.row()));
    if (role == Qt::TextAlignmentRole) {
        const int type = m_types.value(index.column());
        // The same numeric types that show Null as "0" are right-aligned.
        if (type > 0 && type < AdoType::Currency)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    }
    return {};
}

QVariant ListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        if (section < m_captions.size() && !m_captions[section].isEmpty())
            return m_captions[section];
        // Without a caption, column 0 stays blank and the others show their field names.
        return section == 0 ? QString() : m_fields.value(section);
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags ListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid()) return Qt::NoItemFlags;
    // Cells cannot be edited; rows can be selected and dragged.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

} // namespace velmora
