#pragma once

#include "core/result.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace velmora {

class Recordset;
class Session;

// Who may write the rows of a table. Every table of the schema has an entry in one map
// (rightsOfTable), which the local save, the remote client and velmora-webdb all ask; a table
// the map does not know is an administrator's.
enum class TableGuard {
    Kind,          // the New and Edit rights of `kind` ("Task", "Account" ...)
    Administrator, // users, lookup lists, tables the map does not know
    EventOwner,    // any user creates an event; only its owner (UserRecord) changes it
    EventPart,     // the event's owner; a participant also snoozes or leaves their own row
    Never,         // the database's own bookkeeping: nobody writes it from outside
};
struct TableRights
{
    TableGuard guard = TableGuard::Administrator;
    QString kind; // with TableGuard::Kind
};
TableRights rightsOfTable(const QString &table);
// The tables the map names, in lower case.
QStringList tablesWithRights();

// Rights are checked where data changes, for the session given (without one, the session the
// calling thread acts for), whatever window asks: creating a record of a kind needs
// its New right, changing or deleting one its Edit right, and table `users` is an
// administrator's. A row that this session inserted by the temporary-mark protocol and that
// still carries its mark counts as part of its creation. So does removing a row that this
// session itself created (Session::ownInsert) while the row is read as the session finished it:
// abandoning one's own new records needs the New right only. What the session recorded is the
// only evidence: a mark or stamp the record set claims proves nothing.
Status checkWriteRights(const Recordset &rs);
Status checkWriteRights(const Recordset &rs, const Session &session);

// A removal granted only because the session created the row; the caller must confirm that the
// stored row is still as the session left it before it deletes.
struct OwnInsertRemoval
{
    QString table;
    QString keyColumn;
    long key = 0;
};
// A row written because the database says it is the user's (an event they own, their own
// participation): the caller runs `sql` inside its transaction, before writing; it must return
// a row.
struct StoredOwnership
{
    QString sql;
    QString table;
    long key = 0;
};
// Without `ownership`, rows that need it are refused.
Status checkWriteRights(const Recordset &rs, const Session &session,
                        QVector<OwnInsertRemoval> *ownRemovals,
                        QVector<StoredOwnership> *ownership = nullptr);
// Two stored values are the same (nulls of any type alike).
bool sameStoredValue(const QVariant &a, const QVariant &b);
// Whether the session may change (or, with `create`, add) any rows of one table, as a statement
// does: rows owned by users (events) are an administrator's here.
Status checkTableWriteRights(const QString &table, bool create, const Session &session);
// While one lives on this thread, a statement that deletes is judged as part of creating a
// record of `table` (its kind's New right): an editor giving up the record it is creating
// removes the detail rows it wrote for it. Only for that: the editor has made sure the record is
// its own and still in creation.
class AbandoningCreation
{
public:
    explicit AbandoningCreation(const QString &table);
    ~AbandoningCreation();
    AbandoningCreation(const AbandoningCreation &) = delete;
    AbandoningCreation &operator=(const AbandoningCreation &) = delete;
};
// The same for one statement of WebExecute ("delete ... from T", "update T", "insert into T").
Status checkStatementRights(const QString &sql);
Status checkStatementRights(const QString &sql, const Session &session);

} // namespace velmora
