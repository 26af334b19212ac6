#pragma once

#include "browse/categorytree.h"
#include "core/result.h"

namespace velmora {

// The database side of a list's tree: reading the classification tables and the records that
// member trees show, changing the entries, and filing records under a node. Everything goes
// through the session's data source.

// The nodes of a freshly built tree, root included. An empty letter table is first filled with
// "A" to "Z" (once, even when two copies of the program build the tree at the same moment).
Result<QVector<TreeNode>> buildTree(const ListKind &kind, const TreeState &state);
// The records filed under category heading `groupId` of a member tree that `existing` lacks.
Result<QVector<TreeNode>> loadMembers(const ListKind &kind, int mode, long groupId,
                                      const QSet<QString> &existing);

// The entries of a classification table ("PersonGroup", ...), in tree order.
Result<QVector<TreeRow>> readEntries(const QString &table);
// A new entry; its GroupID.
Result<long> addEntry(const QString &table, const QString &name, long parent);
// New name and parent of an entry; refused when the entry would become its own ancestor.
Status renameEntry(const QString &table, long id, const QString &name, long parent);

// Deleting an entry: refused with "You cannot delete this <label>. <label> has items" while a
// record of the list (`baseQuery`) is filed under it. Its sub-entries move up to its parent, so
// that neither they nor their records drop out of the tree.
struct EntryDeletion
{
    bool deleted = false;
    QString refusal; // the message when records are still filed under the entry
};
Result<EntryDeletion> deleteEntry(const ListKind &kind, const TreeState &state, long id,
                                  const QString &nodeText, const QString &baseQuery);

// Files a record under a category or type node (a grid row dropped on the tree). Other modes
// and the root change nothing. Needs the kind's Edit right.
Status fileRecord(const ListKind &kind, const TreeState &state, long recordKey, long nodeNumber);

// The row of the first record a clause selects exists (a check of a list query).
Result<bool> queryHasRow(const QString &sql);

} // namespace velmora
