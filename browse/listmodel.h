#pragma once

#include "browse/gridtext.h"
#include "core/result.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>
#include <memory>

struct sqlite3_stmt;

namespace velmora {

class Database;
class Recordset;

// What a list shows: the kind's base query, the clause of the clicked node and a filter's
// condition, each kept apart so that neither can widen the other.
struct ListQuery
{
    QString base;      // "select PKey , ... from TaskList "
    QString condition; // the node's, without "where"; "" for none
    QString filter;    // a filter's condition; "" for none
    QString view;      // the list view, whose registry knows the types of computed columns
    QString table;     // the record table under the view (one view row per record)
    QString sql() const;
};

// The rows of a list query, read from the database a page at a time as they scroll into view, so
// that a list of a million records opens at once. The database sorts; Find and the search for a
// key step through the query without holding its rows. Column 0 is the record key.
//
// An empty result shows one empty row, whose key is 0.
class ListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    static constexpr int kPageSize = 128;
    // Pages read by their position; further down, the keys of the whole list in order are read
    // once and every page is then read by its keys, so a jump into the middle costs no more
    // than the first screen did.
    static constexpr int kPagesByPosition = 2;
    // Rows read when a list opens unsorted, unless the window says how many it shows; the
    // rest of the first page is read when it is scrolled to.
    static constexpr int kFirstScreenRows = 40;

    explicit ListModel(QObject *parent = nullptr);
    ~ListModel() override;

    // Shows the query's rows (its first column is the key) on `db`. The sort set before is kept
    // when its field is still a column. On failure the model is empty and closed.
    Status setQuery(Database *db, const ListQuery &query);
    const ListQuery &query() const { return m_query; }
    // Shows rows already read into a record set (the remote database, which sends whole record
    // sets); the record set sorts and searches them in memory.
    Status setRecordset(const Recordset &rs, const ListQuery &query);
    // The rows the window shows at once (1 to kPageSize), for the next setQuery.
    void setFirstScreenRows(int rows);
    // Forgets the query (no list open).
    void clear();
    // Re-reads the same query: the count and the rows as they are now.
    Status reload();

    bool isOpen() const { return m_open; }
    // Rows the query returned (0 when it returned none, although one empty row shows).
    // Counting a long list waits until the first screen is out; this finishes it at once.
    int recordCount() const;
    // The rows known so far: the exact count, or while it is still pending the first page.
    int countSoFar() const { return m_count; }
    bool countPending() const { return m_countPending; }
    const QStringList &fields() const { return m_fields; }
    int fieldType(int column) const { return m_types.value(column); }
    void setCaptions(const QStringList &captions);

    // "TskName asc"; "" for the order of the query.
    QString sortText() const;
    int sortColumn() const { return m_sortColumn; }
    bool sortDescending() const { return m_sortDescending; }
    // Sorts by a column through the database; -1 restores the order of the query.
    Status sortBy(int column, bool descending);
    // Takes a remembered sort text back when its field is a column ("" otherwise).
    void setSortText(const QString &sortText);

    long keyAt(int row) const;
    QString textAt(int row, int column) const;
    // The row of a key in the current order; -1 when the list does not hold it.
    Result<int> rowOfKey(long key) const;
    // The first row from `startRow` on whose cell in one of `columns` contains `text`, without
    // regard to case; -1 when none does.
    Result<int> findText(const QString &text, int startRow, const QVector<int> &columns) const;

    // Failure of the last page read (shown rows are then empty), else "".
    const QString &lastError() const { return m_error; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    static constexpr int KeyRole = Qt::UserRole + 1;

signals:
    // The count of a long list arrived (rows may have been added to the model).
    void countKnown();

private:
    struct Page
    {
        QVector<QVariant> cells; // rows x columns, as read; shown through displayText
        QVector<qint64> keys;
        quint64 used = 0;
        bool partial = false; // the first screen only: the page is read whole when scrolled to
    };

    QString whereClause(bool sorted) const;
    QString orderedSql() const;
    Status readCount();
    void finishCount() const;
    const Page *page(int index) const;
    const Page *pageOfRow(int row) const;
    // Steps a statement to its end, appending its rows to `page`; SQLite's code at the end.
    int readRows(sqlite3_stmt *stmt, Page &page) const;
    bool loadKeys() const;
    void readPageByKeys(int index, Page &page) const;
    void forgetKeys() const;
    // Steps through the ordered query from `offset`; `visit` returns true to stop.
    Status
    scan(int offset, int columns,
         const std::function<bool(int row, const QStringList &texts, qint64 key)> &visit) const;

    // The file, not the connection: a connection closed and opened again is found anew.
    QString m_dbPath;
    Database *database() const;
    std::unique_ptr<Recordset> m_rows; // the rows of a record set, when they came as one
    ListQuery m_query;
    mutable bool m_wide = false; // most of the table matches: let the sort's index lead
    bool m_open = false;
    mutable int m_count = 0;
    mutable bool m_countPending = false;
    int m_generation = 0;
    QStringList m_fields;
    QVector<int> m_types;
    QStringList m_captions;
    GridText m_text; // the locale of the last open
    int m_firstRows = kFirstScreenRows;
    int m_sortColumn = -1;
    bool m_sortDescending = false;
    QString m_pendingSort;
    mutable QHash<int, Page> m_pages;
    mutable QVector<qint64> m_keys; // every key in list order, once read
    mutable bool m_keysLoaded = false;
    mutable quint64 m_tick = 0;
    mutable QString m_error;
};

} // namespace velmora
