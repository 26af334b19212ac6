/*
 * A spreadsheet-like editing grid. An EditGridModel holds the cells, an EditGridDelegate opens and
 * checks editors, and an EditGridView table shows them, with tool buttons, a hint label and a
 * totals bar laid over it. The public members use 1-based rows, where row 0 is the heading, and
 * map them to 0-based model rows. A value the delegate refuses keeps its editor open, shows the
 * hint and blocks any move away. An accepted close emits CellChanged for each cell the delegate
 * wrote. Leaving a cell recolours it, emits LeaveCell and recalculates the totals.
 */
#include "edit/editgrid.h"

#include "core/displayformat.h"
#include "core/dataaccess.h"
#include "core/recordset.h"
#include "edit/editgriddelegate.h"
#include "shell/gridfill.h"
#include "shell/winunits.h"

#include <QStyle>

#include <algorithm>
#include <QFontMetrics>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QTableView>
#include <QToolButton>

namespace velmora {

namespace {

constexpr long kTotalsBack = 0x00C0FFFF; // Windows RGB
// The minimum row height in twips, about 21 px at 96 dpi.
constexpr int kMinRowTwips = 315;

// Paints a 12x12 red cross at run time for the delete button, so no image file is needed.
QIcon deleteIcon()
{
    QPixmap pm(12, 12);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0xC0, 0x20, 0x20), 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(2.5, 2.5), QPointF(9.5, 9.5));
    p.drawLine(QPointF(9.5, 2.5), QPointF(2.5, 9.5));
    return QIcon(pm);
}

// Paints three horizontal lines at run time for the action button.
QIcon actionIcon()
{
    QPixmap pm(12, 12);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QPen(QColor(0x20, 0x40, 0x90), 1.5));
    for (int y : {3, 6, 9})
        p.drawLine(QPointF(2, y), QPointF(10, y));
    return QIcon(pm);
}

} // namespace

// The table inside the edit grid: it keeps a refused editor open and reports moves to the grid.
class EditGridView : public QTableView
{
public:
    explicit EditGridView(EditGrid *grid)
        : QTableView(grid)
        , m_grid(grid)
    {}

    using QTableView::edit;

    // The commit goes through the commitData override, so a refused value is not written. NoHint
    // then lets the closeEditor override decide whether the editor really closes.
    void commitAndClose(QWidget *editor)
    {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
    // Collects the 0-based cells the delegate wrote while an editor was open. closeEditor reports
    // them and empties the list.
    void cellWritten(int row, int column) { m_written.append({row, column}); }

protected:
    void commitData(QWidget *editor) override
    {
        QString why;
        // On refusal the model keeps its old value and the editor stays open with the hint beside
        // it.
        if (!m_grid->m_delegate->acceptable(editor, &why)) {
            m_grid->showHint(editor, why);
            return;
        }
        QTableView::commitData(editor);
    }

    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override
    {
        // RevertModelCache skips the check, so a discarding close always succeeds; setCellLocked
        // relies on this to drop refused text.
        if (hint != QAbstractItemDelegate::RevertModelCache &&
            !m_grid->m_delegate->acceptable(editor)) {
            // The cell refuses what was typed: the editor stays, the cell stays current.
            const QPersistentModelIndex at = m_grid->m_delegate->openIndex();
            // The current index is moved back on a later pass of the event loop, after the view
            // has finished the change that triggered this close, so the open cell is current
            // again.
            if (at.isValid() && at != currentIndex()) {
                QMetaObject::invokeMethod(
                    this,
                    [this, at] {
                        // The persistent index turns invalid if its row was removed in the
                        // meantime; the move is then skipped.
                        if (at.isValid())
                            selectionModel()->setCurrentIndex(at,
                                                              QItemSelectionModel::ClearAndSelect);
                    },
                    Qt::QueuedConnection);
            }
            return;
        }
        m_grid->hideHint();
        QTableView::closeEditor(editor, hint);
        // The list is emptied before anything is emitted, so a slot that opens and closes another
        // editor starts from an empty list and no cell is reported twice. Rows are reported
        // 1-based.
        const auto written = std::exchange(m_written, {});
        for (const auto &[row, column] : written)
            emit m_grid->CellChanged(row + 1, column);
    }

    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override
    {
        QTableView::currentChanged(current, previous);
        // The grid learns of the move only after the table has handled it, so visualRect already
        // gives the new cell.
        m_grid->currentMoved(current, previous);
    }

    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override
    {
        // While the cell is locked, every trigger is refused: double-click, F2, typing and
        // clicking a selected cell.
        if (m_grid->m_model->cellLocked()) return false;
        return QTableView::edit(index, trigger, event);
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        // The grid handles Enter, Space, F4, Alt+Down and Delete first; any key it declines gets
        // the table's default navigation.
        if (m_grid->cellKey(event->key(), event->modifiers())) {
            event->accept();
            return;
        }
        QTableView::keyPressEvent(event);
    }

    void mousePressEvent(QMouseEvent *event) override
    {
        // A click while the open editor holds refused text is swallowed, so the current cell
        // cannot change.
        if (refusesToLeave()) {
            event->accept();
            return;
        }
        QTableView::mousePressEvent(event);
    }

    void mouseDoubleClickEvent(QMouseEvent *event) override
    {
        if (refusesToLeave()) {
            event->accept();
            return;
        }
        QTableView::mouseDoubleClickEvent(event);
    }

    void changeEvent(QEvent *event) override
    {
        QTableView::changeEvent(event);
        // The null event makes EditGrid::changeEvent skip its base handler and only recompute the
        // row height and the totals bar.
        if (event->type() == QEvent::FontChange)
            m_grid->changeEvent(nullptr); // row heights follow the grid's font
    }

    void scrollContentsBy(int dx, int dy) override
    {
        QTableView::scrollContentsBy(dx, dy);
        // The buttons and the hint are positioned by cell rectangles, so they must move whenever
        // the cells scroll.
        m_grid->placeButtons();
        m_grid->placeHint();
    }

private:
    bool refusesToLeave()
    {
        QWidget *editor = m_grid->m_delegate->openEditor();
        QString why;
        // Refuses only when an editor is open and its text fails the check; otherwise the click
        // goes through.
        if (!editor || m_grid->m_delegate->acceptable(editor, &why)) return false;
        m_grid->showHint(editor, why);
        return true;
    }

    EditGrid *m_grid;
    QVector<QPair<int, int>> m_written;
};

// The delegate is built on m_model. The three tool buttons are children of the view's viewport, so
// they share the coordinate frame of visualRect().
EditGrid::EditGrid(QWidget *parent)
    : QWidget(parent)
    , m_model(new EditGridModel(this))
    , m_delegate(new EditGridDelegate(m_model, this))
    , m_view(new EditGridView(this))
    , m_chooser(new QToolButton(m_view->viewport()))
    , m_delete(new QToolButton(m_view->viewport()))
    , m_action(new QToolButton(m_view->viewport()))
    , m_totals(new QWidget(this))
    , m_lblTotal(new QLabel(QStringLiteral("Total job,$:"), m_totals))
    , m_txtEstJob(new QLineEdit(m_totals))
    , m_txtActJob(new QLineEdit(m_totals))
    , m_hint(new QLabel(this))
{
    // Until data is loaded the grid has two columns and one empty data row.
    m_model->setColumnCount(2);
    m_model->setRowCount(1);

    m_view->setModel(m_model);
    m_view->setItemDelegate(m_delegate);
    m_view->verticalHeader()->hide();
    m_view->setWordWrap(false);
    // Editing starts on a double-click, on the edit key, on any typed key, or on a click on the
    // already selected cell.
    m_view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    m_view->setSelectionMode(QAbstractItemView::ContiguousSelection);
    m_view->horizontalHeader()->setHighlightSections(false);
    m_view->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    m_view->setObjectName(QStringLiteral("DataGridStaff"));

    m_chooser->setText(QStringLiteral("..."));
    m_chooser->setObjectName(QStringLiteral("cmdStaff"));
    m_delete->setIcon(deleteIcon());
    m_delete->setToolTip(QStringLiteral("Delete"));
    m_delete->setObjectName(QStringLiteral("cmdDeleteStaff"));
    m_action->setIcon(actionIcon());
    m_action->setObjectName(QStringLiteral("cmdActualJ"));
    // NoFocus keeps the focus in the view or the open editor when a button is clicked. The buttons
    // stay hidden until placeButtons shows the ones the current cell's kind needs.
    for (QToolButton *b : {m_chooser, m_delete, m_action}) {
        b->setFocusPolicy(Qt::NoFocus);
        b->setCursor(Qt::ArrowCursor);
        b->hide();
    }
    connect(m_chooser, &QToolButton::clicked, this, &EditGrid::chooserPressed);
    connect(m_delete, &QToolButton::clicked, this, &EditGrid::deletePressed);
    connect(m_action, &QToolButton::clicked, this, &EditGrid::actionPressed);

    QFont bold = m_lblTotal->font();
    bold.setBold(true);
    m_lblTotal->setFont(bold);
    m_lblTotal->setObjectName(QStringLiteral("lblTotal"));
    m_txtEstJob->setObjectName(QStringLiteral("txtEstJob"));
    m_txtActJob->setObjectName(QStringLiteral("txtActJob"));
    for (QLineEdit *box : {m_txtEstJob, m_txtActJob}) {
        box->setReadOnly(true);
        box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // ClickFocus leaves the read-only totals out of the Tab order.
        box->setFocusPolicy(Qt::ClickFocus);
        QPalette p = box->palette();
        p.setColor(QPalette::Base, colorFromWinRgb(kTotalsBack));
        box->setPalette(p);
    }

    m_hint->setObjectName(QStringLiteral("editHint"));
    m_hint->setWordWrap(true);
    m_hint->setStyleSheet(QStringLiteral("QLabel { background: #fff1f0; color: #8a1010; "
                                         "border: 1px solid #c03030; padding: 3px; }"));
    m_hint->hide();

    connect(m_delegate, &EditGridDelegate::refused, this, &EditGrid::showHint);
    connect(m_delegate, &EditGridDelegate::acceptedAgain, this, [this] { hideHint(); });
    connect(m_delegate, &EditGridDelegate::editing, this, &EditGrid::CellEditing);
    connect(m_delegate, &EditGridDelegate::cellWritten, this,
            [this](int row, int column) { m_view->cellWritten(row, column); });
    // The sign of the step chooses UpClick or DownClick. These signals take (column, row) while
    // TextEditDBClick takes (row, column); in both cases the row is made 1-based.
    connect(m_delegate, &EditGridDelegate::spun, this, [this](int row, int column, int step) {
        if (step > 0)
            emit UpClick(column, row + 1);
        else
            emit DownClick(column, row + 1);
    });
    connect(m_delegate, &EditGridDelegate::textDoubleClicked, this,
            [this](int row, int column) { emit TextEditDBClick(row + 1, column); });
    // After Enter commits an edit, the current cell moves one row down, except on the last row.
    connect(m_delegate, &EditGridDelegate::enterCommitted, this, [this] {
        const QModelIndex at = m_view->currentIndex();
        if (at.isValid() && at.row() + 1 < m_model->rowCount())
            m_view->setCurrentIndex(m_model->index(at.row() + 1, at.column()));
    });

    connect(m_model, &EditGridModel::totalsChanged, this, &EditGrid::CalcJob);
    // Edits, inserts and removals can change whether a chooser row's first column is blank, and
    // that decides whether the delete button shows.
    connect(m_model, &QAbstractItemModel::dataChanged, this, [this] { placeButtons(); });
    connect(m_model, &QAbstractItemModel::rowsInserted, this, [this] { placeButtons(); });
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, [this] { placeButtons(); });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        applyColumnWidths();
        placeButtons();
    });
    connect(m_model, &QAbstractItemModel::columnsInserted, this, [this] { applyColumnWidths(); });
    connect(m_view, &QAbstractItemView::doubleClicked, this, [this] { emit DblClick(); });
    connect(m_view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { emit SelChange(); });
    connect(m_view->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int column, int, int size) {
                // m_applyingWidths is set while setColWidth resizes a column itself, so only a
                // user's drag is stored back into the model in twips. A size of zero, as for a
                // hidden column, is never stored.
                if (!m_applyingWidths && column < m_model->columnCount() && size > 0)
                    m_model->setColumnWidth(column, int(pixelsToTwips(size, logicalDpiX())));
                placeButtons();
                placeTotals();
            });
    connect(m_view->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { placeTotals(); });

    m_view->verticalHeader()->setMinimumSectionSize(toPixels(kMinRowTwips));
    // The null event runs the font branch once, setting the first row height and the totals
    // layout.
    changeEvent(nullptr);
    applyColumnWidths();
    CalcJob();
}

EditGrid::~EditGrid()
{
    delete m_view; // before the model and the delegate it uses
}

QTableView *EditGrid::view() const
{
    return m_view;
}

int EditGrid::toPixels(int twips) const
{
    return twipsToPixels(twips, logicalDpiX());
}

// --- loading

Status EditGrid::Show_Recordset(const QString &sql)
{
    Recordset rs;
    // A failed open returns its Status unchanged and leaves the grid as it was.
    if (Status s = OpenRecordset(rs, sql); !s) return s;
    if (rs.recordCount() == 0) rs.addNew(); // one empty row to type into
    GridData data;
    FillGridFromRecordset(rs, data, false);
    loadGridData(std::move(data));
    return {};
}

void EditGrid::loadGridData(GridData data)
{
    hideHint();
    m_model->loadGridData(std::move(data));
    // The first row's first non-fixed column becomes current, clamped to the last column. With 3
    // fixed columns and 2 columns in all, that is column 1.
    if (m_model->rowCount() > 0 && m_model->columnCount() > 0)
        m_view->setCurrentIndex(
            m_model->index(0, qMin(m_model->fixedColumns(), m_model->columnCount() - 1)));
    CalcJob();
}

// --- flex-grid properties

int EditGrid::Col() const
{
    const QModelIndex at = m_view->currentIndex();
    return at.isValid() ? at.column() : 0;
}

void EditGrid::setCol(int column)
{
    // An out-of-range column is ignored. The current row is kept, or row 0 is used when no cell is
    // current.
    if (column < 0 || column >= m_model->columnCount() || m_model->rowCount() == 0) return;
    const QModelIndex at = m_view->currentIndex();
    m_view->setCurrentIndex(m_model->index(at.isValid() ? at.row() : 0, column));
}

int EditGrid::Row() const
{
    const QModelIndex at = m_view->currentIndex();
    // Returns 0 when no cell is current; otherwise the model row plus 1.
    return at.isValid() ? at.row() + 1 : 0;
}

void EditGrid::setRow(int row)
{
    if (row < 1 || row > m_model->rowCount() || m_model->columnCount() == 0) return;
    const QModelIndex at = m_view->currentIndex();
    // With no current cell, the first non-fixed column is used, clamped to Cols() - 1, as in
    // loadGridData.
    const int column = at.isValid() ? at.column() : qMin(m_model->fixedColumns(), Cols() - 1);
    m_view->setCurrentIndex(m_model->index(row - 1, column));
}

void EditGrid::setCols(int columns)
{
    m_model->setColumnCount(columns);
    applyColumnWidths();
}

void EditGrid::setRows(int rows)
{
    // The count includes the heading row: setRows(5) gives 4 model rows, and 0 or 1 gives none.
    m_model->setRowCount(qMax(0, rows - 1));
}

int EditGrid::ColSel() const
{
    const QItemSelection sel = m_view->selectionModel()->selection();
    // Takes the right edge of the last selection range, or the current column when nothing is
    // selected.
    return sel.isEmpty() ? Col() : sel.last().right();
}

void EditGrid::setColSel(int column)
{
    if (Row() < 1 || column < 0 || column >= Cols()) return;
    const QModelIndex from = m_view->currentIndex();
    // Selects the rectangle from the current cell to (RowSel, column) and replaces any earlier
    // selection.
    m_view->selectionModel()->select(QItemSelection(from, m_model->index(RowSel() - 1, column)),
                                     QItemSelectionModel::ClearAndSelect);
}

int EditGrid::RowSel() const
{
    const QItemSelection sel = m_view->selectionModel()->selection();
    return sel.isEmpty() ? Row() : sel.last().bottom() + 1;
}

void EditGrid::setRowSel(int row)
{
    // Switches back to single-cell selection before selecting, even when the row is then rejected.
    setSelectionMode(0);
    if (Row() < 1 || row < 1 || row >= Rows()) return;
    const QModelIndex from = m_view->currentIndex();
    m_view->selectionModel()->select(QItemSelection(from, m_model->index(row - 1, ColSel())),
                                     QItemSelectionModel::ClearAndSelect);
}

int EditGrid::TopRow() const
{
    const int row = m_view->rowAt(0);
    // rowAt(0) is -1 when no row is at the top, for example with no rows; TopRow then reports 1.
    return row < 0 ? 1 : row + 1;
}

void EditGrid::setTopRow(int row)
{
    if (row < 1 || row >= Rows() || Cols() == 0) return;
    m_view->scrollTo(m_model->index(row - 1, 0), QAbstractItemView::PositionAtTop);
}

bool EditGrid::Redraw() const
{
    return m_view->updatesEnabled();
}

void EditGrid::setRedraw(bool on)
{
    m_view->setUpdatesEnabled(on);
}

void EditGrid::setSelectionMode(int mode)
{
    m_selectionMode = mode;
    // Mode 1 selects whole rows, mode 2 whole columns, and any other value single cells.
    m_view->setSelectionBehavior(mode == 1   ? QAbstractItemView::SelectRows
                                 : mode == 2 ? QAbstractItemView::SelectColumns
                                             : QAbstractItemView::SelectItems);
}

void EditGrid::setFixedCols(int columns)
{
    // Fixed columns never get a button and are skipped when a starting column is chosen.
    m_model->setFixedColumns(columns);
    m_view->viewport()->update();
}

QString EditGrid::TextMatrix(int row, int column) const
{
    if (column < 0 || column >= Cols() || row < 0 || row >= Rows()) return {};
    // Row 0 is the heading; rows 1 and up read model row - 1. Out-of-range cells give an empty
    // string.
    return row == 0 ? m_model->heading(column) : m_model->text(row - 1, column);
}

void EditGrid::setTextMatrix(int row, int column, const QString &text)
{
    if (column < 0 || column >= Cols() || row < 0 || row >= Rows()) return;
    if (row == 0)
        m_model->setHeading(column, text);
    else
        m_model->setText(row - 1, column, text);
}

QVariant EditGrid::CellValue(int row, int column) const
{
    // Unlike TextMatrix, only data rows hold values, so row 0 returns a null QVariant.
    if (column < 0 || column >= Cols() || row < 1 || row >= Rows()) return {};
    return m_model->cellValue(row - 1, column);
}

void EditGrid::setCellValue(int row, int column, const QVariant &value)
{
    if (column < 0 || column >= Cols() || row < 1 || row >= Rows()) return;
    m_model->setCellValue(row - 1, column, value);
}

// The model keeps the twips exactly as given; only the pixel width shown may be widened. A width
// of zero or less hides the column.
void EditGrid::setColWidth(int column, int twips)
{
    if (column < 0 || column >= Cols()) return;
    m_model->setColumnWidth(column, twips);
    int px = toPixels(twips);
    // A visible column is never narrower than its heading or, for dates, a whole date: the
    // stored widths come from a wider font's days and cut "22-Jun-2024" to "22 Jun 20…".
    if (px > 0) {
        const QFontMetrics text(m_view->font());
        // Headings may be drawn bold: measured so, they are never cut ("Estimate,hours").
        QFont headFont = m_view->horizontalHeader()->font();
        headFont.setBold(true);
        const QFontMetrics head(headFont);
        // The padding is the focus-frame margin on both sides plus 10 px.
        const int padding = 2 * m_view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 10;
        px = std::max(px, head.horizontalAdvance(m_model->heading(column)) + padding);
        // The widest date is measured with a fixed sample date. Date-kind columns get 18 px more
        // than columns that the loaded data only marks as dates.
        if (m_model->kind(column) == kDateColumn || m_model->gridData().isDateColumn(column))
            px = std::max(px, text.horizontalAdvance(formatDate(QDate(2026, 9, 28))) + padding +
                                  (m_model->kind(column) == kDateColumn ? 18 : 0));
    }
    // The flag stops the sectionResized slot from writing the widened pixel width back as twips.
    m_applyingWidths = true;
    m_view->setColumnHidden(column, px <= 0);
    if (px > 0) m_view->setColumnWidth(column, px);
    m_applyingWidths = false;
    placeButtons();
    placeTotals();
}

void EditGrid::applyColumnWidths()
{
    for (int c = 0; c < m_model->columnCount(); ++c)
        setColWidth(c, m_model->columnWidth(c));
}

int EditGrid::CellLeft() const
{
    // Gives grid coordinates of the current cell's top-left corner; with no current cell
    // visualRect is empty and the point maps from the viewport's origin.
    return m_view->viewport()
        ->mapTo(this, m_view->visualRect(m_view->currentIndex()).topLeft())
        .x();
}

int EditGrid::CellTop() const
{
    return m_view->viewport()
        ->mapTo(this, m_view->visualRect(m_view->currentIndex()).topLeft())
        .y();
}

int EditGrid::CellHeight() const
{
    return m_view->visualRect(m_view->currentIndex()).height();
}

long EditGrid::CellForeColor(int column)
{
    // The current column moves as a side effect, which can emit LeaveCell and RowColChange.
    setCol(column);
    const QModelIndex at = m_view->currentIndex();
    if (!at.isValid()) return 0;
    const long rgb = m_model->cellColor(at.row(), at.column());
    // The model's default colour is reported as 0.
    return rgb == GridData::kDefaultColor ? 0 : rgb;
}

void EditGrid::setCellForeColor(int column, long rgb)
{
    setCol(column);
    const QModelIndex at = m_view->currentIndex();
    if (at.isValid()) m_model->setCellColor(at.row(), at.column(), rgb);
}

QString EditGrid::CellText() const
{
    // Reads the open editor's text through the delegate, not the model.
    return m_delegate->editorText();
}

void EditGrid::setCellText(const QString &text)
{
    m_delegate->setEditorText(text);
}

bool EditGrid::TotalVisible() const
{
    return m_totalsVisible;
}

void EditGrid::setTotalVisible(bool visible)
{
    m_totalsVisible = visible;
    m_totals->setVisible(visible);
    placeTotals();
}

void EditGrid::setCellLocked(bool locked)
{
    // Locking with an editor open commits acceptable text. Refused text is discarded through
    // RevertModelCache, which the view's closeEditor always lets through.
    if (locked && isEditing()) {
        QWidget *editor = m_delegate->openEditor();
        if (m_delegate->acceptable(editor))
            m_view->commitAndClose(editor);
        else
            emit m_delegate->closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
    }
    m_model->setCellLocked(locked);
    placeButtons();
}

void EditGrid::setDefaultDate(const QDate &date)
{
    m_delegate->setDefaultDate(date);
}

// --- methods

void EditGrid::CalcJob()
{
    const EditGridModel::Totals t = m_model->calcJob();
    // Both totals are recomputed from the model and formatted by it, whatever changed.
    m_txtEstJob->setText(EditGridModel::formatTotal(t.estimate));
    m_txtActJob->setText(EditGridModel::formatTotal(t.actual));
}

QString EditGrid::estimateTotalText() const
{
    return m_txtEstJob->text();
}

QString EditGrid::actualTotalText() const
{
    return m_txtActJob->text();
}

void EditGrid::TotalPos(int x, int estimateWidth, int actualWidth, const QString &caption)
{
    m_estX = x;
    m_estWidth = estimateWidth;
    // The actual box starts 10 twips after the end of the estimate box. All four values are twips,
    // which placeTotals converts to pixels.
    m_actX = x + estimateWidth + 10;
    m_actWidth = actualWidth;
    m_lblTotal->setText(caption);
    placeTotals();
}

bool EditGrid::DataGridStaff_LeaveCell()
{
    // Returns false and keeps the editor when its text is refused. Otherwise it commits, then
    // reports the current cell as left; with no current cell it only recalculates the totals.
    if (QWidget *editor = m_delegate->openEditor()) {
        QString why;
        if (!m_delegate->acceptable(editor, &why)) {
            showHint(editor, why);
            return false;
        }
        m_view->commitAndClose(editor);
    }
    const QModelIndex at = m_view->currentIndex();
    if (at.isValid())
        cellLeft(at);
    else
        CalcJob();
    return true;
}

bool EditGrid::isEditing() const
{
    return m_delegate->openEditor() != nullptr;
}

QString EditGrid::hintText() const
{
    // The text stays readable while an editor is marked, even before the label is shown.
    return m_hint->isVisible() || m_hintEditor ? m_hint->text() : QString();
}

// --- moves and keys

void EditGrid::currentMoved(const QModelIndex &current, const QModelIndex &previous)
{
    // The previous cell counts only if it belongs to this model and differs from the new one.
    if (previous.isValid() && previous.model() == m_model && previous != current)
        cellLeft(previous);
    placeButtons();
    emit RowColChange();
}

void EditGrid::cellLeft(const QModelIndex &previous)
{
    // The cell is recoloured before LeaveCell is emitted, and the totals are recalculated after
    // it.
    m_model->colourCell(previous.row(), previous.column());
    emit LeaveCell(previous.column(), previous.row() + 1);
    CalcJob();
}

bool EditGrid::cellKey(int key, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex at = m_view->currentIndex();
    // While an editor is open, every key goes to the editor.
    if (!at.isValid() || isEditing()) return false;
    // Fixed columns use kind 0 in place of their column's kind.
    const int kind = at.column() < m_model->fixedColumns() ? 0 : m_model->kind(at.column());
    const bool locked = m_model->cellLocked();
    const bool chooser = kind == kChooserColumn || kind == kTextChooserColumn;
    const bool action = kind == kActionColumn || kind == kActionRightColumn || kind == kMemoColumn;
    switch (key) {
    case Qt::Key_Enter:
    case Qt::Key_Return:
        if (!locked && kind == kChooserColumn) {
            chooserPressed();
            return true;
        }
        if (!locked && action) {
            actionPressed();
            return true;
        }
        // Enter moves down, as in a spreadsheet; it never presses the window's default button.
        if (at.row() + 1 < m_model->rowCount())
            m_view->setCurrentIndex(m_model->index(at.row() + 1, at.column()));
        // Enter is consumed even on the last row, where it moves nowhere.
        return true;
    case Qt::Key_Space:
        if (!locked && kind == kChooserColumn) {
            chooserPressed();
            return true;
        }
        if (!locked && action) {
            actionPressed();
            return true;
        }
        return false;
    case Qt::Key_F4:
        if (!locked && chooser) {
            chooserPressed();
            return true;
        }
        return false;
    case Qt::Key_Down:
        if (!locked && chooser && (modifiers & Qt::AltModifier)) {
            chooserPressed();
            return true;
        }
        return false;
    case Qt::Key_Delete:
        if (locked) return false;
        // A text-chooser cell always presses delete. A chooser cell presses it only when the row's
        // first column is not blank, matching when the delete button shows.
        if (kind == kTextChooserColumn ||
            (kind == kChooserColumn && !m_model->isBlank(at.row(), 0))) {
            deletePressed();
            return true;
        }
        if (m_model->isEditableKind(at.column()) &&
            !m_model->text(at.row(), at.column()).isEmpty()) {
            // An editable cell that holds text is emptied through commitTyped, then reported with
            // a 1-based row.
            m_model->commitTyped(at.row(), at.column(), QString());
            emit CellChanged(at.row() + 1, at.column());
            return true;
        }
        return false;
    default:
        return false;
    }
}

// --- buttons

QPoint EditGrid::buttonPos(const QToolButton *button) const
{
    // Gives the button's top-left corner in grid coordinates.
    return button->mapTo(this, QPoint(0, 0));
}

void EditGrid::placeButtons()
{
    // Every button is hidden first, so only those for the current cell's kind reappear.
    m_chooser->hide();
    m_delete->hide();
    m_action->hide();
    const QModelIndex at = m_view->currentIndex();
    if (m_model->cellLocked() || !at.isValid() || at.column() < m_model->fixedColumns()) return;
    const QRect cell = m_view->visualRect(at);
    if (cell.isEmpty()) return;
    const int h = cell.height();
    // Buttons are as tall as the cell and at least 18 px wide: a 21-px row gives 21x21 buttons, a
    // 15-px row 18x15.
    const int w = qMax(18, h);
    const QRect right(cell.right() - w + 1, cell.top(), w, h);
    const QRect left(cell.left(), cell.top(), w, h);
    switch (m_model->kind(at.column())) {
    case kChooserColumn:
        m_chooser->setGeometry(right);
        m_chooser->show();
        // In chooser columns, delete shows only when the row's first column is not blank. It sits
        // one button-width left of the chooser.
        if (!m_model->isBlank(at.row(), 0)) {
            m_delete->setGeometry(right.translated(-w, 0));
            m_delete->show();
        }
        break;
    case kTextChooserColumn:
        m_chooser->setGeometry(right);
        m_delete->setGeometry(right.translated(-w, 0));
        m_chooser->show();
        m_delete->show();
        break;
    case kActionColumn:
    case kMemoColumn:
        m_action->setGeometry(left);
        m_action->show();
        break;
    case kActionRightColumn:
        m_action->setGeometry(right);
        m_action->show();
        break;
    default:
        break;
    }
    for (QToolButton *b : {m_chooser, m_delete, m_action})
        if (b->isVisibleTo(m_view->viewport())) b->raise();
}

void EditGrid::chooserPressed()
{
    const QModelIndex at = m_view->currentIndex();
    if (!at.isValid() || m_model->cellLocked()) return;
    // The buttons are placed again first, so the reported point matches the current cell even
    // after a scroll.
    placeButtons();
    const QPoint p = buttonPos(m_chooser);
    // Reports a 0-based column, a 1-based row and the button's position in grid coordinates.
    emit AddClick(at.column(), at.row() + 1, p.x(), p.y());
}

void EditGrid::deletePressed()
{
    const QModelIndex at = m_view->currentIndex();
    if (!at.isValid() || m_model->cellLocked()) return;
    placeButtons();
    const QPoint p = buttonPos(m_delete);
    emit DeleteClick(at.column(), at.row() + 1, p.x(), p.y());
    // In a text-chooser cell with an editor open, the typed text is cleared too.
    if (m_model->kind(at.column()) == kTextChooserColumn && isEditing())
        m_delegate->setEditorText(QString());
    m_delete->hide();
}

void EditGrid::actionPressed()
{
    const QModelIndex at = m_view->currentIndex();
    if (!at.isValid() || m_model->cellLocked()) return;
    placeButtons();
    const QPoint p = buttonPos(m_action);
    // In a memo column the editor is opened before ActionClick is emitted.
    if (m_model->kind(at.column()) == kMemoColumn && !isEditing()) m_view->edit(at);
    emit ActionClick(at.column(), at.row() + 1, p.x(), p.y());
}

// --- hint

void EditGrid::showHint(QWidget *editor, const QString &text)
{
    if (!editor) return;
    // The palette is saved once per editor, so hideHint restores the original and not the red one.
    // A different editor first gets the previous one restored.
    if (m_hintEditor != editor) {
        hideHint();
        m_hintEditor = editor;
        m_hintEditorPalette = editor->palette();
        QPalette p = m_hintEditorPalette;
        p.setColor(QPalette::Base, QColor(0xFF, 0xD8, 0xD8));
        p.setColor(QPalette::Text, QColor(0x90, 0x00, 0x00));
        editor->setPalette(p);
    }
    editor->setToolTip(text);
    m_hint->setText(text);
    placeHint();
    m_hint->show();
    m_hint->raise();
    // The focus goes back to the refused editor.
    editor->setFocus();
}

void EditGrid::hideHint()
{
    if (m_hintEditor) {
        m_hintEditor->setPalette(m_hintEditorPalette);
        m_hintEditor->setToolTip(QString());
    }
    m_hintEditor = nullptr;
    m_hint->hide();
    m_hint->clear();
}

void EditGrid::placeHint()
{
    if (!m_hintEditor) return;
    const QRect at(m_hintEditor->mapTo(this, QPoint(0, 0)), m_hintEditor->size());
    // The hint is at least 240 px wide but no wider than the grid, and never below 80. An editor
    // 100 px wide in a 600-px grid gives 240; in a 200-px grid, 200.
    const int width = qMin(qMax(at.width(), 240), qMax(80, this->width()));
    m_hint->setFixedWidth(width);
    m_hint->adjustSize();
    // x is clamped so the hint stays inside the grid.
    const int x = qBound(0, at.left(), qMax(0, this->width() - width));
    int y = at.bottom() + 2;
    // When the hint would run past the grid's bottom, it goes above the editor, clamped at 0.
    if (y + m_hint->height() > height()) y = qMax(0, at.top() - m_hint->height() - 2);
    m_hint->move(x, y);
}

// --- layout

void EditGrid::placeTotals()
{
    const int boxHeight = m_txtEstJob->sizeHint().height();
    const int gap = toPixels(30);
    // The bar is one box high plus a gap above and below; when hidden it takes no height and the
    // view fills the grid.
    const int barHeight = m_totalsVisible ? boxHeight + 2 * gap : 0;
    m_view->setGeometry(0, 0, width(), qMax(0, height() - barHeight));
    if (!m_totalsVisible) return;
    m_totals->setGeometry(0, height() - barHeight, width(), barHeight);
    // These start from the TotalPos values, which are twips.
    QRect est(toPixels(m_estX), gap, toPixels(m_estWidth), boxHeight);
    QRect act(toPixels(m_actX), gap, toPixels(m_actWidth), boxHeight);
    // Under the columns they sum when the grid shows them: the editors' positions were made for
    // the stored widths, which a date or a heading may have widened since.
    const auto under = [this](int column, QRect *box) {
        // Column 0, out-of-range and hidden columns fail. The boxes move under their columns only
        // when both succeed, so they are never placed by different rules.
        if (column <= 0 || column >= m_model->columnCount() || m_view->isColumnHidden(column))
            return false;
        const int x = m_view->viewport()->x() + m_view->columnViewportPosition(column);
        // x is clamped so a box one column wide stays inside the grid.
        box->setRect(qBound(0, x, qMax(0, width() - m_view->columnWidth(column))), box->y(),
                     m_view->columnWidth(column), box->height());
        return true;
    };
    QRect estUnder = est, actUnder = act;
    if (under(m_model->estNumber(), &estUnder) && under(m_model->actNumber(), &actUnder)) {
        est = estUnder;
        act = actUnder;
    }
    m_txtEstJob->setGeometry(est);
    m_txtActJob->setGeometry(act);
    const int labelWidth = m_lblTotal->sizeHint().width();
    // The caption ends 300 twips left of the estimate box and is clamped at the grid's left edge.
    const int labelRight = est.x() - toPixels(300);
    m_lblTotal->setGeometry(qMax(0, labelRight - labelWidth), gap + toPixels(10), labelWidth,
                            boxHeight - toPixels(10));
}

void EditGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // placeTotals runs first because it sets the view's geometry, which the buttons and the hint
    // are placed from.
    placeTotals();
    placeButtons();
    placeHint();
}

void EditGrid::changeEvent(QEvent *event)
{
    if (event) QWidget::changeEvent(event);
    if (!event || event->type() == QEvent::FontChange) {
        // A row is the taller of 315 twips and the font's height plus 6 px.
        const int rowHeight = qMax(toPixels(kMinRowTwips), m_view->fontMetrics().height() + 6);
        m_view->verticalHeader()->setDefaultSectionSize(rowHeight);
        placeTotals();
    }
}

} // namespace velmora
