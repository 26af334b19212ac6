#pragma once

#include <QString>
#include <QVector>

// Which columns name a record of another table. Deleting a record and giving up one saved early
// both ask this one list, so that a table added later is checked by both or by neither.
namespace velmora {

struct RecordReference
{
    QString table;   // the table holding the column
    QString column;  // holds the key of a row of `refersTo`, 0 for none
    QString refersTo;
    QString message; // why the record cannot go while the column names it
    // The rows belong to the record alone and go with it instead of keeping it.
    bool owned = false;
};

// A column whose name looks like a key of another table but is none, or names a row that is
// never deleted through this list (a user, a calendar event, a classification).
struct NotAReference
{
    QString table; // "" for the column in every table
    QString column;
    QString why;
};

const QVector<RecordReference> &recordReferences();
// The references to rows of `table` (no case), in the order they are checked.
QVector<RecordReference> referencesTo(const QString &table);
const QVector<NotAReference> &columnsThatAreNotReferences();

} // namespace velmora
