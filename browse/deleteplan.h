#pragma once

#include <QString>
#include <QVector>

namespace velmora {

// Something that still points at a record and keeps it from being deleted.
struct ReferenceCheck
{
    QString table;
    QString field;
    QString message; // "You can't delete. ..."
    // "select top 1 PKey from <table> where <field>=" followed by the key.
    QString query(long key) const;
};

// Rows that belong to the record alone and go with it.
struct OwnedRows
{
    QString table;
    QString field;
};

// How a record of one kind is deleted: every reference checked in order, then its own rows and
// the record itself removed, all in one transaction.
struct DeletePlan
{
    bool deletable = false; // users are never deleted from their list
    QVector<ReferenceCheck> checks;
    QVector<OwnedRows> owned;
    QString deleteStatement; // followed by the key, e.g. "delete PKey from Task where PKey="
};

// The plan of a kind ("Project", ..., "User"); an unknown kind is not deletable.
DeletePlan deletePlan(const QString &regim);

} // namespace velmora
