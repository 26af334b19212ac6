#pragma once

#include "edit/detailsync.h"
#include "edit/tasksave.h"

#include <QDateTime>
#include <QHash>

#include <functional>

class QWidget;

namespace velmora {

class EditGrid;

// Where a money grid keeps what: the date, account, currency, amounts and rates are columns 1
// to 7 in every editor; the party (the task in the person and company editors, the company or
// person in the task editor) and the hidden keys differ.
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
    int party = 8;
    int document = 9;
    int partyKey = 0;
    int documentKey = 0;
    int accountKey = 0;
    QString partyKind = QStringLiteral("Task"); // what the party's chooser chooses
};

// The account and party choosers and the rows of a money grid whose owner (a task, a person or
// a company) is fixed by the editor.
namespace MoneyGrid {

// A row made from a document is changed in the document editor: its choosers do nothing here.
bool fromDocument(const EditGrid *grid, int row, const MoneyGridColumns &c);

// The column captions: "Date", "Account", "curr", the amounts, "Est.Rate", "Act.Rate", the
// party and "Document".
QHash<int, QString> headings(const MoneyGridColumns &c,
                             const QString &party = QStringLiteral("Project:Task"),
                             const QString &estimate = QStringLiteral("Est.Amount"),
                             const QString &actual = QStringLiteral("Act.Amount"));

// Column names, widths, kinds and colours shared by the money grids, after the grid was loaded;
// the totals under the amounts at `totalsLeft` (twips), each `totalsWidth` wide.
void setup(EditGrid *grid, const MoneyGridColumns &c, const QVector<int> &widths,
           const QHash<int, QString> &headings, int totalsLeft, int totalsWidth,
           const QString &totalsCaption);

// What the user does in a money grid of `window`: the account and party choosers, the delete
// button (never on a document's row), typing, and a double click on an account, which opens
// that account's editor. `edited` runs after each change.
void wire(EditGrid *grid, const MoneyGridColumns &c, QWidget *window,
          const std::function<void()> &edited);

// The account chooser: the account's name, currency and last rate; amounts typed stay. True
// when the row changed. Failures are shown in `window`'s caption.
bool chooseAccount(EditGrid *grid, int row, const MoneyGridColumns &c, QWidget *window);
// The party chooser: the party's name ("Project:Task" for a task) and key; an empty date
// becomes today and rates still 0 take the account's last rate. True when the row changed.
bool chooseParty(EditGrid *grid, int row, const MoneyGridColumns &c, QWidget *window);
// After a chooser or an edit: a row that holds something is marked as new until stored, and an
// empty row stays at the end.
void rowEdited(EditGrid *grid, int row, const MoneyGridColumns &c);

// The grid's rows that hold a record.
QVector<MoneyEntry> entries(const EditGrid *grid, const MoneyGridColumns &c);

// The stored rows for `entries` (rows with both amounts 0 are left out, so they go, unless a
// document made them): the grid's
// fields and `owner`, stamped when new or changed. Other fields of a stored row (its document,
// the other party) stay as they are.
QVector<DetailRow> detailRows(const QVector<MoneyEntry> &entries,
                              const QVector<QPair<QString, QVariant>> &owner, long user,
                              const QDateTime &now);

} // namespace MoneyGrid

} // namespace velmora
