#pragma once

#include "core/result.h"
#include "shell/navigator.h"

#include <QHash>
#include <QString>
#include <QVector>

#include <initializer_list>

class QComboBox;
class QDateTime;
class QLineEdit;
class QPushButton;
class QWidget;

namespace velmora {

class EditGrid;

// Small pieces the record editors share.
namespace EditorSupport {

// Fills a detail grid from a query (one empty row when it returns none); dates with their time
// of day when `withTime`. On failure the grid stays as it was.
Status loadGrid(EditGrid *grid, const QString &sql, bool withTime = false);

// A category or type combo from a classification table ("TaskGroup", "ProjectType", ...), in
// tree order with indented names, item data GroupID.
Status fillClassCombo(QComboBox *combo, const QString &table);

// Shows a failure of a user action in a message box through the session's prompter.
void showError(const QString &message, const QString &title);

// Adds `count` more rows to the grid and returns the first new flex row.
int appendRow(EditGrid *grid);
// A row just filled in at the end gets an empty row under it.
void appendRowAfter(EditGrid *grid, int row);

// The flex row of the grid whose column `column` holds `key`, 0 when none.
int rowOfKey(const EditGrid *grid, int column, long key);

// Selects a grid row and scrolls it to the top.
void selectRowAtTop(EditGrid *grid, int row);

// Empties every cell of a grid row (the row stays).
void clearRow(EditGrid *grid, int row);

// Widths (twips; 0 hides, columns past the list too), headings and column kinds of a loaded grid.
void setupColumns(EditGrid *grid, const QVector<int> &widths, const QHash<int, QString> &headings,
                  const QHash<int, int> &kinds = {});

// Colours every number again after column colours were set, so that negative numbers show in
// the negative colour even in a coloured column.
void recolour(EditGrid *grid);

// Whether a row holds a record: its key column is neither empty nor the "0" an empty row shows.
bool holdsRecord(const EditGrid *grid, int row, int column);

// One empty row, with no zeros in it, under the last one that holds a record.
void keepTrailingRow(EditGrid *grid, int keyColumn);

// Shows the numbers of columns with two decimals in every row that holds a record; the cells
// keep their exact values, so totals are not thrown off by the rounding.
void twoDecimals(EditGrid *grid, const QVector<int> &columns, int keyColumn);
void showTwoDecimals(EditGrid *grid, int row, int column, double value);

// A row a document made is changed in that document: says so in `window` and returns true when
// the row is one.
bool refuseDocumentRow(bool fromDocument, QWidget *window);

// A modal editor of `kind` over `window` for the record `key` (0 = a new one), for the caller to
// complete and hand to the navigator.
EditorRequest editorRequest(const QString &kind, long key, QWidget *window);
// A double click on column `column` of `grid` opens the editor of `kind` for the key the row
// holds in `keyColumn`; a row without one opens nothing.
void opensEditor(EditGrid *grid, int column, int keyColumn, const QString &kind, QWidget *window);

// A window's back colour from a Windows RGB long.
void setBackColor(QWidget *window, long rgb);

// The key a box shows the name of, kept in its "Tag" property (0 = none).
long tagOf(const QWidget *box);
void setTag(QWidget *box, long key);
// A box that shows the name of a chosen record and also takes typed text: `choose` shows the
// record's name with its key in the tag; text typed over that name is no longer that record, so
// the tag becomes 0 (typing the name back restores it).
void keepKeyWithName(QLineEdit *box);
void choose(QLineEdit *box, long key, const QString &name);

// A box the user reads but does not type into (a chooser fills it).
QLineEdit *lockedBox(QWidget *parent);
// The small "..." button beside a box that opens a selection window.
QPushButton *chooserButton(QWidget *parent);
// Widgets side by side without margins, the first one stretching unless told otherwise.
QWidget *inRow(QWidget *parent, std::initializer_list<QWidget *> widgets, bool stretchFirst = true);

} // namespace EditorSupport

} // namespace velmora
