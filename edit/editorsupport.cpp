/*
 * Helpers the record editors share for detail grids, class combos and name boxes. Grid row 0 holds
 * the headings and records start at row 1, while the grid's model has no heading row. Model calls
 * therefore use row - 1, so grid row 3 is model row 2. Name boxes keep the chosen record's key in
 * a "Tag" property beside the shown name. "ChosenName" and "ChosenKey" remember the last choice so
 * that the key can come back.
 */
#include "edit/editorsupport.h"

#include "core/conversions.h"
#include "core/dataaccess.h"
#include "core/displayformat.h"
#include "core/hierarchy.h"
#include "core/recordset.h"
#include "core/session.h"
#include "edit/editgrid.h"
#include "edit/editgridmodel.h"
#include "shell/gridfill.h"
#include "shell/winunits.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QWidget>

namespace velmora::EditorSupport {

// A failed query returns before the grid is touched. An empty result gets one added row so the
// headings stand over a blank line. Date and fractional columns are then rewritten cell by cell,
// each keeping its value and getting a new display text, before the data replaces the grid's
// contents.
Status loadGrid(EditGrid *grid, const QString &sql, bool withTime)
{
    Recordset rs;
    if (Status st = OpenRecordset(rs, sql); !st) return st;
    if (rs.eof()) rs.addNew(); // one empty row under the headings
    GridData data;
    FillGridFromRecordset(rs, data, withTime);
    // Dates and numbers in the forms of every other window, so that one column never mixes two.
    for (int c = 0; c < data.columnCount(); ++c) {
        const bool dates = data.isDateColumn(c);
        const int type = data.fieldType(c);
        const bool fractions = type == AdoType::Single || type == AdoType::Double ||
                               type == AdoType::Currency;
        if (!dates && !fractions) continue;
        for (int r = 0; r < data.rowCount(); ++r) {
            const QVariant v = data.value(r, c);
            // Only valid QDateTime values are rewritten; other cells in a date column keep the
            // text FillGridFromRecordset gave them.
            if (dates && v.typeId() == QMetaType::QDateTime && v.toDateTime().isValid())
                data.setCell(r, c, v, withTime ? formatDateTime(v.toDateTime())
                                               : formatDate(v.toDateTime().date()));
            else if (fractions && !isNull(v))
                data.setCell(r, c, v, formatPlainNumber(v.toDouble()));
        }
    }
    grid->loadGridData(std::move(data));
    return {};
}

// The combo is cleared before the query, so a failure leaves it empty. Rows are sorted by
// GroupName and then indented by IndentHierarchy using the GroupID, Parent and Ierarch fields.
// Each row becomes an item showing GroupName with GroupID as data.
Status fillClassCombo(QComboBox *combo, const QString &table)
{
    combo->clear();
    Recordset rs;
    if (Status st = OpenRecordset(rs, QStringLiteral("select * from ") + table); !st) return st;
    if (Status st = rs.setSort(QStringLiteral("GroupName asc")); !st) return st;
    IndentHierarchy(rs, QStringLiteral("GroupID"), QStringLiteral("GroupName"),
                    QStringLiteral("Parent"), QStringLiteral("Ierarch"));
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        combo->addItem(rs.value(QStringLiteral("GroupName")).toString(),
                       rs.value(QStringLiteral("GroupID")));
    // Index -1 leaves no class selected; the caller picks the current one.
    combo->setCurrentIndex(-1);
    return {};
}

void showError(const QString &message, const QString &title)
{
    Session::current().prompter().message(message, title, Prompter::Icon::Critical);
}

// Adds exactly one row and returns the old row count, which is the new row's index: with Rows 5
// (rows 0 to 4) the new row is 5.
int appendRow(EditGrid *grid)
{
    const int row = grid->Rows();
    grid->setRows(row + 1);
    return row;
}

int rowOfKey(const EditGrid *grid, int column, long key)
{
    // Key 0 or less returns "none" at once, so blank key cells, which read as 0, can never match.
    if (key <= 0) return 0;
    // The search starts below the heading row and returns the first matching row.
    for (int row = 1; row < grid->Rows(); ++row)
        if (grid->TextMatrix(row, column).toLong() == key) return row;
    return 0;
}

void selectRowAtTop(EditGrid *grid, int row)
{
    // The heading row and rows outside the grid are ignored.
    if (row < 1 || row >= grid->Rows()) return;
    grid->setRow(row);
    grid->setTopRow(row);
}

void clearRow(EditGrid *grid, int row)
{
    for (int c = 0; c < grid->Cols(); ++c)
        grid->setTextMatrix(row, c, QString());
}

void setupColumns(EditGrid *grid, const QVector<int> &widths, const QHash<int, QString> &headings,
                  const QHash<int, int> &kinds)
{
    // Headings and kinds first: a column is never narrower than its heading or a date, which
    // the width can only know once they are given.
    for (auto it = headings.begin(); it != headings.end(); ++it)
        if (it.key() < grid->Cols()) grid->ColName(it.key(), it.value());
    for (int c = 0; c < grid->Cols(); ++c) {
        // Columns missing from kinds get kind 0, and columns past the widths list get width 0.
        grid->setColData(c, kinds.value(c, 0));
        grid->setColWidth(c, c < widths.size() ? widths[c] : 0);
    }
}

void recolour(EditGrid *grid)
{
    // row + 1 < Rows walks the model rows, one fewer than the grid rows: with Rows 4, model rows 0
    // to 2 are recoloured.
    for (int row = 0; row + 1 < grid->Rows(); ++row)
        for (int c = 0; c < grid->Cols(); ++c)
            grid->model()->colourCell(row, c);
}

bool holdsRecord(const EditGrid *grid, int row, int column)
{
    const QString text = grid->TextMatrix(row, column);
    return !text.isEmpty() && text != QLatin1String("0");
}

void appendRowAfter(EditGrid *grid, int row)
{
    // Only filling the last row adds a row, so editing an inner row never lengthens the grid.
    if (row == grid->Rows() - 1) appendRow(grid);
}

bool refuseDocumentRow(bool fromDocument, QWidget *window)
{
    // When fromDocument is false, nothing is shown and editing goes on.
    if (!fromDocument) return false;
    Session::current().prompter().message(
        QStringLiteral("This record from document.You can not edit this field."),
        window->windowTitle(), Prompter::Icon::Information);
    return true;
}

EditorRequest editorRequest(const QString &kind, long key, QWidget *window)
{
    EditorRequest request;
    request.kind = kind;
    request.key = key;
    request.modal = true;
    request.parent = window;
    return request;
}

void opensEditor(EditGrid *grid, int column, int keyColumn, const QString &kind, QWidget *window)
{
    // The lambda copies its arguments and uses window as context, so the connection ends with the
    // window. The key is read from the grid's current row on each double click.
    QObject::connect(grid, &EditGrid::DblClick, window, [=] {
        const long key = ToLong(grid->TextMatrix(grid->Row(), keyColumn));
        if (grid->Col() != column || key <= 0) return;
        Navigator::current().openEditorFor(editorRequest(kind, key, window));
    });
}

void keepTrailingRow(EditGrid *grid, int keyColumn)
{
    const int last = grid->Rows() - 1;
    // last < 1 means only the heading row exists, so a first data row is added. A last row holding
    // a record gets an empty row under it. Otherwise the existing last row is kept and emptied.
    if (last < 1 || holdsRecord(grid, last, keyColumn))
        appendRow(grid);
    else
        clearRow(grid, last); // the row an empty query shows has zeros in its number cells
}

void twoDecimals(EditGrid *grid, const QVector<int> &columns, int keyColumn)
{
    for (int row = 1; row < grid->Rows(); ++row) {
        if (!holdsRecord(grid, row, keyColumn)) continue;
        // Columns past Cols are skipped. The value is read back from the model (row - 1), so the
        // exact number is kept and only its text changes.
        for (int c : columns)
            if (c < grid->Cols()) showTwoDecimals(grid, row, c, grid->model()->number(row - 1, c));
    }
}

void showTwoDecimals(EditGrid *grid, int row, int column, double value)
{
    // The model stores the value and its display text separately: 2.456 keeps 2.456 but shows
    // "2.46".
    grid->model()->setCell(row - 1, column, value, QString::number(value, 'f', 2));
}

void setBackColor(QWidget *window, long rgb)
{
    QPalette p = window->palette();
    p.setColor(QPalette::Window, colorFromWinRgb(rgb));
    window->setPalette(p);
    // Without auto-fill the palette's Window colour would not be painted behind the widget.
    window->setAutoFillBackground(true);
}

long tagOf(const QWidget *box)
{
    return ToLong(box->property("Tag"));
}

void setTag(QWidget *box, long key)
{
    box->setProperty("Tag", qlonglong(key));
}

void keepKeyWithName(QLineEdit *box)
{
    // textEdited fires only for user typing, not for setText, so choose's own setText leaves the
    // tag alone. After choose(box, 12, "North"), typing "Nort" sets the tag to 0, and typing the
    // "h" back sets it to 12 again.
    QObject::connect(box, &QLineEdit::textEdited, box, [box](const QString &text) {
        setTag(box, text == box->property("ChosenName").toString()
                        ? ToLong(box->property("ChosenKey"))
                        : 0);
    });
}

void choose(QLineEdit *box, long key, const QString &name)
{
    box->setProperty("ChosenName", name);
    box->setProperty("ChosenKey", qlonglong(key));
    box->setText(name);
    setTag(box, key);
}

QLineEdit *lockedBox(QWidget *parent)
{
    auto *box = new QLineEdit(parent);
    box->setReadOnly(true);
    // ClickFocus keeps Tab navigation from stopping on the box while it can still be clicked and
    // copied from.
    box->setFocusPolicy(Qt::ClickFocus);
    return box;
}

QPushButton *chooserButton(QWidget *parent)
{
    auto *b = new QPushButton(QStringLiteral("..."), parent);
    // A fixed width keeps the button from growing when the row stretches.
    b->setFixedWidth(28);
    return b;
}

QWidget *inRow(QWidget *parent, std::initializer_list<QWidget *> widgets, bool stretchFirst)
{
    auto *w = new QWidget(parent);
    auto *l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(4);
    bool first = true;
    for (QWidget *x : widgets) {
        // Stretch 1 lets only the first widget take the spare width; the others keep their
        // preferred size.
        l->addWidget(x, first && stretchFirst ? 1 : 0);
        first = false;
    }
    return w;
}

} // namespace velmora::EditorSupport
