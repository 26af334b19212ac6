#pragma once

#include "core/result.h"

#include <QString>
#include <QVariant>
#include <QVector>

namespace velmora {

class Recordset;
class Session;

// Rights are checked where data changes, for the session given (without one, the session the
// calling thread acts for), whatever window asks: creating a record of a kind needs
// its New right, changing or deleting one its Edit right, and table `users` is an
// administrator's. A row that is still being created (its UserRecord holds a temporary mark)
// counts as part of its creation. So does removing a row that this session itself created
// (Session::ownInsert) while the row is read as the session finished it: abandoning one's own
// new records needs the New right only.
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
Status checkWriteRights(const Recordset &rs, const Session &session,
                        QVector<OwnInsertRemoval> *ownRemovals);
// Two stored values are the same (nulls of any type alike).
bool sameStoredValue(const QVariant &a, const QVariant &b);
// Whether the session may change (or, with `create`, add) rows of one table.
Status checkTableWriteRights(const QString &table, bool create, const Session &session);
// The same for one statement of WebExecute ("delete ... from T", "update T", "insert into T").
Status checkStatementRights(const QString &sql);
Status checkStatementRights(const QString &sql, const Session &session);

} // namespace velmora
