#pragma once

#include "shell/griddata.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QVector>

#include <optional>

namespace velmora {

// What a column's in-place editor is (an edit grid's ColData); any other value is read-only.
enum ColumnKind : int {
    kReadOnlyColumn = 0,
    kChooserColumn = 1,     // "..." at the right edge, delete beside it when the row has a key
    kNumberColumn = 2,      // text box with spin buttons
    kDateColumn = 3,        // date editor
    kActionColumn = 4,      // action button at the left edge
    kTextColumn = 5,        // text box over the whole cell
    kTextChooserColumn = 6, // text box, "..." and delete always
    kMemoColumn = 7,        // action button at the left edge opens the multi-line editor
    kActionRightColumn = 41 // action button at the right edge
};

// The cells of an edit grid with their column kinds, colours and totals; no widgets. Rows are
// data rows counted from 0 (the grid shows the headings above them).
//
// Values follow the column kind: a number column holds a double (null when empty), a date column
// a QDate; text typed into them that does not convert is refused, never turned into 0 or today.
class EditGridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    struct Totals
    {
        double estimate = 0;
        double actual = 0;
    };

    explicit EditGridModel(QObject *parent = nullptr);

    // --- content
    // Takes a filled grid as the loading of a query leaves it: an empty result gets one empty
    // row, number cells of double fields are coloured, the totals are recomputed.
    void loadGridData(GridData data);
    const GridData &gridData() const { return m_data; }
    void setRowCount(int rows);
    void setColumnCount(int columns);
    void insertDataRow(int row);
    void appendDataRow() { insertDataRow(rowCount()); }
    void removeDataRow(int row);

    QString heading(int column) const { return m_data.heading(column); }
    void setHeading(int column, const QString &text);
    int columnWidth(int column) const { return m_data.columnWidth(column); }
    void setColumnWidth(int column, int twips);

    int kind(int column) const { return column < m_kinds.size() ? m_kinds.at(column) : 0; }
    void setKind(int column, int kind);
    bool isEditableKind(int column) const;
    // Columns left of this count are fixed: never edited, painted as headings.
    int fixedColumns() const { return m_fixedColumns; }
    void setFixedColumns(int columns);

    QString text(int row, int column) const { return m_data.text(row, column); }
    QVariant cellValue(int row, int column) const { return m_data.value(row, column); }
    // Sets a cell from text as the program writes it: number and date columns convert what
    // they can and keep the rest as plain text (it counts as 0 in the totals).
    void setText(int row, int column, const QString &text);
    // Sets a cell from a value (double, QDate, QDateTime, text); the display text follows.
    void setCellValue(int row, int column, const QVariant &value);
    // Sets a cell's value and, apart from it, the text it shows (a rate kept exact for the
    // totals while it shows two decimals).
    void setCell(int row, int column, const QVariant &value, const QString &text);
    // A cell as a number: its value, else its text read as a number, else 0.
    double number(int row, int column) const;
    // A cell as a date: its value, else its text read as a date; invalid when neither.
    QDate date(int row, int column) const;
    // True when the cell is empty or holds 0 (a row without a key).
    bool isBlank(int row, int column) const;

    // What a user typed into a cell's editor: false (with the reason in `hint`) when a number
    // or date column cannot take it; the cell is then left as it was.
    bool commitTyped(int row, int column, const QString &text, QString *hint = nullptr);
    bool commitDate(int row, int column, const QDate &date);

    // --- colours (Windows RGB)
    long positiveColor() const { return m_positiveColor; }
    void setPositiveColor(long rgb) { m_positiveColor = rgb; }
    long negativeColor() const { return m_negativeColor; }
    void setNegativeColor(long rgb) { m_negativeColor = rgb; }
    // 0 = none; setting it paints every data cell of the column.
    long columnColor(int column) const;
    void setColumnColor(int column, long rgb);
    long cellColor(int row, int column) const { return m_data.foreColor(row, column); }
    void setCellColor(int row, int column, long rgb);
    // The colour rule of a cell that was left: above 0 the column colour or PositiveColor,
    // below 0 NegativeColor, 0 (or not a number) unchanged.
    void colourCell(int row, int column);

    // --- totals: quantity and rate columns of the estimate and the actual (0 = none)
    int estNumber() const { return m_estNumber; }
    int estRateNumber() const { return m_estRateNumber; }
    int actNumber() const { return m_actNumber; }
    int actRateNumber() const { return m_actRateNumber; }
    void setEstimateColumns(int quantity, int rate);
    void setActualColumns(int quantity, int rate);
    Totals calcJob() const;
    static QString formatTotal(double value); // "#0.00"

    bool cellLocked() const { return m_cellLocked; }
    void setCellLocked(bool locked) { m_cellLocked = locked; }

    // --- rules shared with the editors
    // The spin buttons' rule: the text as a whole number (not a number = 0) plus `step`.
    static QString spin(const QString &text, int step);
    static std::optional<double> parseNumber(const QString &text);
    static std::optional<QDate> parseDate(const QString &text);
    static QString formatNumber(double value);
    static QString formatDate(const QDate &date);
    // The locale's short date format with a four-digit year.
    static QString dateDisplayFormat();

    // QAbstractItemModel
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

signals:
    void totalsChanged();

private:
    void cellChanged(int row, int column);
    void normaliseColumn(int column);
    void wholeYears(int column);

    GridData m_data;
    QVector<int> m_kinds;
    QVector<long> m_columnColors{0, 0};
    int m_estNumber = 0;
    int m_estRateNumber = 0;
    int m_actNumber = 0;
    int m_actRateNumber = 0;
    long m_positiveColor = 0;
    long m_negativeColor = 0;
    int m_fixedColumns = 1;
    bool m_cellLocked = false;
};

} // namespace velmora
