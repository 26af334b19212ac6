#pragma once

#include <QHash>
#include <QString>
#include <QVariant>
#include <QVector>

namespace velmora {

// The content of a grid without any widget: column headings, widths in twips, the record-set
// field type behind each column, and per cell a value with its display text. FillGridFromRecordset
// fills it; the edit grid and the list window show it.
//
// Rows here are data rows only, counted from 0; the heading is kept apart (a flex grid's row 0).
// A cell's value is what the program computes with (a double, a date as QDate/QDateTime, a key);
// its text is what the user sees and types. setText() alone keeps the two in step for typed text.
class GridData
{
public:
    // The ADO type numbers the fillers use: numeric below 6, date 7, text otherwise.
    enum FieldType { adEmpty = 0, adInteger = 3, adDouble = 5, adDate = 7, adVarWChar = 202 };

    static constexpr int kNumericWidth = 1200; // twips, numeric and date columns
    static constexpr int kTextWidth = 1700;    // twips, every other column
    static constexpr long kDefaultColor = -1;  // no colour of its own: the grid's fore colour

    GridData() = default;
    GridData(int rows, int columns) { resize(rows, columns); }

    // Empties everything: no rows, no columns.
    void clear();
    // Keeps what fits; new columns get empty headings, type adEmpty and the text width.
    void resize(int rows, int columns);
    void setRowCount(int rows) { resize(rows, m_columns.size()); }
    void setColumnCount(int columns) { resize(rowCount(), columns); }

    int rowCount() const { return m_rows; }
    int columnCount() const { return m_columns.size(); }

    // Rows move with their cells and colours.
    void insertRow(int row);
    void appendRow() { insertRow(rowCount()); }
    void removeRow(int row);

    // --- columns
    QString heading(int column) const { return m_columns.at(column).heading; }
    void setHeading(int column, const QString &heading) { m_columns[column].heading = heading; }
    // The record-set field name behind a column (the heading may be renamed later).
    QString fieldName(int column) const { return m_columns.at(column).fieldName; }
    void setFieldName(int column, const QString &name) { m_columns[column].fieldName = name; }
    int fieldType(int column) const { return m_columns.at(column).fieldType; }
    void setFieldType(int column, int adoType) { m_columns[column].fieldType = adoType; }
    bool isNumericColumn(int column) const;
    bool isDateColumn(int column) const { return fieldType(column) == adDate; }
    int columnWidth(int column) const { return m_columns.at(column).widthTwips; }
    void setColumnWidth(int column, int twips) { m_columns[column].widthTwips = twips; }
    // Field number of a name, without regard to case; -1 when there is none.
    int columnOf(const QString &fieldName) const;

    // --- cells
    const QVariant &value(int row, int column) const { return cell(row, column).value; }
    const QString &text(int row, int column) const { return cell(row, column).text; }
    void setCell(int row, int column, const QVariant &value, const QString &text);
    // Typed text: the value becomes the same text (an empty text a null value).
    void setText(int row, int column, const QString &text);

    // Fore colour of one cell as a Windows RGB long; kDefaultColor when it has none.
    long foreColor(int row, int column) const;
    void setForeColor(int row, int column, long rgb);

    bool operator==(const GridData &other) const;

private:
    struct Cell
    {
        QVariant value;
        QString text;
        bool operator==(const Cell &o) const { return value == o.value && text == o.text; }
    };
    struct Column
    {
        QString heading;
        QString fieldName;
        int fieldType = adEmpty;
        int widthTwips = kTextWidth;
        bool operator==(const Column &o) const
        {
            return heading == o.heading && fieldName == o.fieldName && fieldType == o.fieldType &&
                   widthTwips == o.widthTwips;
        }
    };

    const Cell &cell(int row, int column) const;
    Cell &cell(int row, int column);
    static quint64 colorKey(int row, int column)
    {
        return (quint64(quint32(row)) << 32) | quint32(column);
    }

    QVector<Column> m_columns;
    QVector<Cell> m_cells; // row-major, rowCount() * columnCount()
    int m_rows = 0;
    QHash<quint64, long> m_colors; // few cells carry a colour of their own
};

} // namespace velmora
