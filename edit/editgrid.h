#pragma once

#include "core/result.h"
#include "edit/editgridmodel.h"
#include "report/gridreport.h"
#include "shell/readonlycontrol.h"

#include <QPalette>
#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QTableView;
class QToolButton;

namespace velmora {

class EditGridDelegate;
class PreviewWindow;
class EditGridView;

// The reusable detail grid of the record editors: in-place editors per column kind, a totals row,
// colouring of numbers, and fixed events. It decides nothing about records; its owner reacts to
// the events. Rows and columns count as in a flex grid: row 0 is the heading row, data rows are
// 1 .. Rows() - 1; column 0 is normally a hidden key column. Positions given to the owner
// (x, y of the buttons, CellLeft ...) are pixels inside this control.
class EditGrid : public QWidget, public ReadOnlyControl
{
    Q_OBJECT
public:
    explicit EditGrid(QWidget *parent = nullptr);
    ~EditGrid() override;

    EditGridModel *model() const { return m_model; }
    QTableView *view() const;

    // --- loading
    // Fills the grid from SQL text through the session's data access: headings are the field
    // names, an empty result shows one empty row, Nulls show as 0 in numeric fields. A query that
    // cannot be opened leaves the grid as it was and comes back as the failure.
    Status Show_Recordset(const QString &sql);
    // Shows content read by a query (what the query's fill leaves): an empty result shows one
    // empty row; doubles are coloured; the totals are recomputed.
    void loadGridData(GridData data);

    // --- flex-grid properties
    int Col() const;
    void setCol(int column);
    int Row() const;
    void setRow(int row);
    int Cols() const { return m_model->columnCount(); }
    void setCols(int columns);
    int Rows() const { return m_model->rowCount() + 1; }
    void setRows(int rows);
    int ColSel() const;
    void setColSel(int column);
    int RowSel() const;
    void setRowSel(int row); // also sets the selection mode to free
    int TopRow() const;
    void setTopRow(int row);
    bool Redraw() const;
    void setRedraw(bool on);
    int SelectionMode() const { return m_selectionMode; } // 0 free, 1 by row, 2 by column
    void setSelectionMode(int mode);
    int FixedCols() const { return m_model->fixedColumns(); }
    void setFixedCols(int columns);
    int FixedRows() const { return 1; }
    QString TextMatrix(int row, int column) const;
    void setTextMatrix(int row, int column, const QString &text);
    // The cell's value (a double in number columns, a QDate in date columns); row >= 1.
    QVariant CellValue(int row, int column) const;
    void setCellValue(int row, int column, const QVariant &value);
    int ColWidth(int column) const { return m_model->columnWidth(column); } // twips
    void setColWidth(int column, int twips);
    int ColData(int column) const { return m_model->kind(column); }
    void setColData(int column, int kind) { m_model->setKind(column, kind); }
    void ColName(int column, const QString &name) { m_model->setHeading(column, name); }
    int CellLeft() const;
    int CellTop() const;
    int CellHeight() const;
    // Makes `column` current, then reads or sets the current cell's fore colour.
    long CellForeColor(int column);
    void setCellForeColor(int column, long rgb);
    // The text of the open text box.
    QString CellText() const;
    void setCellText(const QString &text);
    bool TotalVisible() const;
    void setTotalVisible(bool visible);
    long ColForeColor(int column) const { return m_model->columnColor(column); }
    void setColForeColor(int column, long rgb) { m_model->setColumnColor(column, rgb); }
    long PositiveColor() const { return m_model->positiveColor(); }
    void setPositiveColor(long rgb) { m_model->setPositiveColor(rgb); }
    long NegativeColor() const { return m_model->negativeColor(); }
    void setNegativeColor(long rgb) { m_model->setNegativeColor(rgb); }
    bool CellLocked() const { return m_model->cellLocked(); }
    void setCellLocked(bool locked);
    void setCellsLocked(bool locked) override { setCellLocked(locked); } // read-only forms

    int EstNumber() const { return m_model->estNumber(); }
    int EstRateNumber() const { return m_model->estRateNumber(); }
    int ActNumber() const { return m_model->actNumber(); }
    int ActRateNumber() const { return m_model->actRateNumber(); }
    void setEstNumber(int c) { m_model->setEstimateColumns(c, m_model->estRateNumber()); }
    void setEstRateNumber(int c) { m_model->setEstimateColumns(m_model->estNumber(), c); }
    void setActNumber(int c) { m_model->setActualColumns(c, m_model->actRateNumber()); }
    void setActRateNumber(int c) { m_model->setActualColumns(m_model->actNumber(), c); }

    // Report field positions to total in the grid report ("2,3"), and the totals it prints.
    QString Total;
    QString TotalMnog;
    // The grid as a grid report shows it: headings, widths in twips, typed cells.
    GridContent reportContent() const;
    // Prints the grid as a grid report in the print preview (editgridprint.cpp).
    PreviewWindow *PreviewGrid(const QString &title, const QString &subtitle = QString());

    // The date a date editor opens with when its cell is empty (today when not set).
    void setDefaultDate(const QDate &date);

    // --- methods
    void CalcJob();
    QString estimateTotalText() const; // what txtEstJob shows
    QString actualTotalText() const;   // what txtActJob shows
    // Places the totals: the boxes at `x` (twips) with their widths, the caption left of them.
    void TotalPos(int x, int estimateWidth, int actualWidth, const QString &caption);
    // Commits an open editor into its cell and runs the leave-cell rules, as owners do before
    // they read the grid. False when the editor holds something its cell refuses: the editor
    // stays open with its hint, and the owner must not go on as if the grid were complete.
    bool DataGridStaff_LeaveCell();
    // Whether an in-place editor is open now.
    bool isEditing() const;

    // The buttons over the current cell, for owners that place a window beside them.
    QToolButton *chooserButton() const { return m_chooser; }
    QToolButton *deleteButton() const { return m_delete; }
    QToolButton *actionButton() const { return m_action; }
    // The hint shown beside a refused editor ("" when none is shown).
    QString hintText() const;

signals:
    void DblClick();
    void TextEditDBClick(int row, int column);
    void LeaveCell(int column, int row);
    void RowColChange();
    void SelChange();
    void CellChanged(int row, int column);
    // A cell's open editor was typed into: its value arrives with CellChanged when it closes.
    void CellEditing();
    void UpClick(int column, int row);
    void DownClick(int column, int row);
    void AddClick(int column, int row, int x, int y);
    void ActionClick(int column, int row, int x, int y);
    void DeleteClick(int column, int row, int x, int y);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    friend class EditGridView;

    void applyColumnWidths();
    void placeButtons();
    void placeTotals();
    void placeHint();
    void showHint(QWidget *editor, const QString &text);
    void hideHint();
    void cellLeft(const QModelIndex &previous);
    void currentMoved(const QModelIndex &current, const QModelIndex &previous);
    void chooserPressed();
    void deletePressed();
    void actionPressed();
    // Keys on a cell without an open editor; true when used.
    bool cellKey(int key, Qt::KeyboardModifiers modifiers);
    QPoint buttonPos(const QToolButton *button) const;
    int toPixels(int twips) const;

    EditGridModel *m_model;
    EditGridDelegate *m_delegate;
    EditGridView *m_view;
    QToolButton *m_chooser;
    QToolButton *m_delete;
    QToolButton *m_action;
    QWidget *m_totals;
    QLabel *m_lblTotal;
    QLineEdit *m_txtEstJob;
    QLineEdit *m_txtActJob;
    QLabel *m_hint;
    QPointer<QWidget> m_hintEditor;
    QPalette m_hintEditorPalette;
    bool m_applyingWidths = false;
    int m_selectionMode = 0;
    bool m_totalsVisible = true;
    // Totals placement in twips from the grid's left.
    int m_estX = 1500;
    int m_estWidth = 1500;
    int m_actX = 3000;
    int m_actWidth = 1500;
};

} // namespace velmora
