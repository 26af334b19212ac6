#pragma once

#include <QString>

namespace velmora {

struct ListKind;

// The outcome of deleting one record of a list.
struct RecordDeletion
{
    enum Outcome { Deleted, Refused, Failed };
    Outcome outcome = Failed;
    QString message; // why it was refused or failed; "" when deleted
};

// Deletes one record of a kind unless something still refers to it: the references are checked
// and the record (with the rows that belong to it alone) deleted in one transaction, so another
// copy of the program cannot add a reference in between. Needs the kind's Edit right; users
// are never deleted here.
RecordDeletion deleteListRecord(const ListKind &kind, long key);
// Why no record of the kind may be deleted by the current user at all; "" when some may.
QString deleteRefusal(const ListKind &kind);

} // namespace velmora
