#pragma once

#include "edit/detailsync.h"
#include "edit/tasksave.h"

#include <QDateTime>

class QWidget;

namespace velmora {

class EditGrid;

// Where the money grids of the person and company editors keep what: the date, account,
// currency, amounts and rates are columns 1 to 7 in both, the hidden keys differ.
struct MoneyGridColumns
{
    int key = 0;
    int date = 1;
    int account = 2;
    int currency = 3;
    int estimate = 4;
    int actual = 5;
    int estRate = 6;
    int actRate = 7;
    int task = 8;
    int taskKey = 0;
    int documentKey = 0;
    int accountKey = 0;
};

// The account and task choosers and the rows of a money grid whose owner (a person or a
// company) is fixed by the editor.
namespace MoneyGrid {

// A row made from a document is changed in the document editor: its choosers do nothing here.
bool fromDocument(const EditGrid *grid, int row, const MoneyGridColumns &c);

// Column names, widths, kinds and colours shared by the money grids, after the grid was loaded.
void setup(EditGrid *grid, const MoneyGridColumns &c, const QVector<int> &widths,
           const QHash<int, QString> &headings);

// The account chooser: the account's name, currency and last rate; amounts typed stay. True
// when the row changed. Failures are shown in `window`'s caption.
bool chooseAccount(EditGrid *grid, int row, const MoneyGridColumns &c, QWidget *window);
// The task chooser: the task's "Project:Task" and key; an empty date becomes today and rates
// still 0 take the account's last rate. True when the row changed.
bool chooseTask(EditGrid *grid, int row, const MoneyGridColumns &c, QWidget *window);
// After a chooser or an edit: a row that holds something is marked as new until stored, and an
// empty row stays at the end.
void rowEdited(EditGrid *grid, int row, const MoneyGridColumns &c);

// The grid's rows with a key or an amount; party is the task.
QVector<MoneyEntry> entries(const EditGrid *grid, const MoneyGridColumns &c);

// The stored rows for `entries` (rows with both amounts 0 are left out, so they go): the grid's
// fields and `owner`, stamped when new or changed. Other fields of a stored row (its document,
// the other party) stay as they are.
QVector<DetailRow> detailRows(const QVector<MoneyEntry> &entries,
                              const QVector<QPair<QString, QVariant>> &owner, long user,
                              const QDateTime &now);

} // namespace MoneyGrid

} // namespace velmora
