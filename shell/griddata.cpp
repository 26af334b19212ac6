/*
 * Holds an in-memory table of cells stored row by row in one flat vector, with column descriptions
 * and a sparse map of per-cell text colours. Cell (r, c) sits at r * columnCount + c. Each colour
 * key holds the row in its high 32 bits and the column in its low 32 bits. resize, insertRow and
 * removeRow keep both the cells and the colour keys in line with this layout.
 */
#include "shell/griddata.h"

#include <QtGlobal>

namespace velmora {

void GridData::clear()
{
    m_columns.clear();
    m_cells.clear();
    m_colors.clear();
    m_rows = 0;
}

// A change in column count changes the stride, so the overlapping block is moved into a new
// vector. For example, going from 2x3 to 2x2 moves old cell (1,1) from index 4 to index 3 and
// drops column 2. With the same column count, the vector is simply cut or extended at the end by
// whole rows. Colours outside the new bounds are erased.
void GridData::resize(int rows, int columns)
{
    Q_ASSERT(rows >= 0 && columns >= 0);
    const int oldRows = m_rows;
    const int oldColumns = m_columns.size();
    if (columns != oldColumns) {
        QVector<Cell> cells(qsizetype(rows) * columns);
        const int keepRows = qMin(rows, oldRows);
        const int keepColumns = qMin(columns, oldColumns);
        for (int r = 0; r < keepRows; ++r)
            for (int c = 0; c < keepColumns; ++c)
                cells[qsizetype(r) * columns + c] =
                    std::move(m_cells[qsizetype(r) * oldColumns + c]);
        m_cells = std::move(cells);
        m_columns.resize(columns);
    } else {
        m_cells.resize(qsizetype(rows) * columns);
    }
    m_rows = rows;
    for (auto it = m_colors.begin(); it != m_colors.end();) {
        const int r = int(it.key() >> 32);
        const int c = int(it.key() & 0xFFFFFFFFu);
        if (r >= rows || c >= columns)
            it = m_colors.erase(it);
        else
            ++it;
    }
}

// Inserting at row == m_rows appends a row. Colour keys at or after the row move down: inserting
// at 2 moves (2,0) to (3,0) and leaves (1,0) where it is.
void GridData::insertRow(int row)
{
    Q_ASSERT(row >= 0 && row <= m_rows);
    const int columns = m_columns.size();
    m_cells.insert(qsizetype(row) * columns, columns, Cell{});
    ++m_rows;
    if (m_colors.isEmpty()) return;
    QHash<quint64, long> moved;
    for (auto it = m_colors.cbegin(); it != m_colors.cend(); ++it) {
        const int r = int(it.key() >> 32);
        const int c = int(it.key() & 0xFFFFFFFFu);
        moved.insert(colorKey(r >= row ? r + 1 : r, c), it.value());
    }
    m_colors = std::move(moved);
}

// The removed row's colours are dropped and later rows move up, so (3,0) becomes (2,0) when row 1
// is removed.
void GridData::removeRow(int row)
{
    Q_ASSERT(row >= 0 && row < m_rows);
    const int columns = m_columns.size();
    m_cells.remove(qsizetype(row) * columns, columns);
    --m_rows;
    if (m_colors.isEmpty()) return;
    QHash<quint64, long> moved;
    for (auto it = m_colors.cbegin(); it != m_colors.cend(); ++it) {
        const int r = int(it.key() >> 32);
        const int c = int(it.key() & 0xFFFFFFFFu);
        if (r != row) moved.insert(colorKey(r > row ? r - 1 : r, c), it.value());
    }
    m_colors = std::move(moved);
}

// Type codes below 6 count as numeric, except adEmpty.
bool GridData::isNumericColumn(int column) const
{
    const int type = fieldType(column);
    return type != adEmpty && type < 6;
}

// Case-insensitive search where the first match wins; -1 is returned when no column has that name.
int GridData::columnOf(const QString &fieldName) const
{
    for (int c = 0; c < m_columns.size(); ++c)
        if (m_columns.at(c).fieldName.compare(fieldName, Qt::CaseInsensitive) == 0) return c;
    return -1;
}

const GridData::Cell &GridData::cell(int row, int column) const
{
    Q_ASSERT(row >= 0 && row < m_rows && column >= 0 && column < m_columns.size());
    return m_cells.at(qsizetype(row) * m_columns.size() + column);
}

GridData::Cell &GridData::cell(int row, int column)
{
    Q_ASSERT(row >= 0 && row < m_rows && column >= 0 && column < m_columns.size());
    return m_cells[qsizetype(row) * m_columns.size() + column];
}

void GridData::setCell(int row, int column, const QVariant &value, const QString &text)
{
    Cell &c = cell(row, column);
    c.value = value;
    c.text = text;
}

// Empty text stores a null QVariant instead of an empty string, so a cleared cell compares equal
// to one that was never set.
void GridData::setText(int row, int column, const QString &text)
{
    Cell &c = cell(row, column);
    c.value = text.isEmpty() ? QVariant() : QVariant(text);
    c.text = text;
}

// A cell with no entry in the map reports kDefaultColor.
long GridData::foreColor(int row, int column) const
{
    return m_colors.value(colorKey(row, column), kDefaultColor);
}

// Setting the default removes the entry, so the map holds only non-default colours, and operator==
// sees two grids with the same visible colours as equal.
void GridData::setForeColor(int row, int column, long rgb)
{
    Q_ASSERT(row >= 0 && row < m_rows && column >= 0 && column < m_columns.size());
    if (rgb == kDefaultColor)
        m_colors.remove(colorKey(row, column));
    else
        m_colors.insert(colorKey(row, column), rgb);
}

// Equality compares the row count, the column descriptions, every cell and the colour map.
bool GridData::operator==(const GridData &other) const
{
    return m_rows == other.m_rows && m_columns == other.m_columns && m_cells == other.m_cells &&
           m_colors == other.m_colors;
}

} // namespace velmora
