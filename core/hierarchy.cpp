/*
 * Lays out a record set as a tree for display. It reads each row's key, parent and name into
 * arrays, ranks all rows by name without regard to case, and links each row under its parent's
 * row. It then walks every tree depth-first from its roots to build dotted order paths, writes
 * those paths and the indented names back row by row, and sorts the set on the order field. Each
 * rank is six digits wide, so a plain text sort of the paths gives parent before child and
 * siblings by name.
 */
#include "core/hierarchy.h"

#include "core/conversions.h"
#include "core/recordset.h"

#include <QHash>
#include <QVector>

#include <algorithm>
#include <numeric>

namespace velmora {

bool IndentHierarchy(Recordset &rs, const QString &keyField, const QString &nameField,
                     const QString &parentField, const QString &orderField)
{
    const int keyCol = rs.fieldIndex(keyField);
    const int nameCol = rs.fieldIndex(nameField);
    const int parentCol = rs.fieldIndex(parentField);
    const int orderCol = rs.fieldIndex(orderField);
    if (keyCol < 0 || nameCol < 0 || parentCol < 0 || orderCol < 0) return false;
    const int n = rs.recordCount();
    if (n == 0) return true;
    const bool hadChanges = rs.hasPendingChanges();

    QVector<long> keys(n), parents(n);
    QVector<QString> names(n);
    QHash<long, int> rowOfKey;
    rowOfKey.reserve(n);
    for (int i = 0; i < n; ++i) {
        // When two rows share a key, insert replaces the earlier row, so children attach to the
        // last row with that key.
        keys[i] = ToLong(rs.rawValueAt(i, keyCol));
        parents[i] = ToLong(rs.rawValueAt(i, parentCol));
        names[i] = NullToEmpty(rs.valueAt(i, nameCol));
        rowOfKey.insert(keys[i], i);
    }

    // Position of every row among all rows sorted by name.
    QVector<int> byName(n);
    std::iota(byName.begin(), byName.end(), 0);
    // stable_sort keeps rows whose names are equal apart from case in record order, so their ranks
    // follow the set.
    std::stable_sort(byName.begin(), byName.end(), [&](int a, int b) {
        return names[a].compare(names[b], Qt::CaseInsensitive) < 0;
    });
    QVector<QString> own(n);
    for (int p = 0; p < n; ++p)
        own[byName[p]] = QStringLiteral("%1").arg(p + 1, 6, 10, QChar(u'0'));

    // Children of each row in name order; the rest are roots.
    QVector<QVector<int>> children(n);
    QVector<bool> isChild(n, false);
    // Rows are visited in name order, so each parent's children list is built already sorted by
    // name.
    for (int i : std::as_const(byName)) {
        const auto parent = rowOfKey.constFind(parents[i]);
        // A parent key of 0 or less, a key with no row, or a row naming itself leaves the row a
        // root.
        if (parents[i] > 0 && parent != rowOfKey.constEnd() && *parent != i) {
            children[*parent].append(i);
            isChild[i] = true;
        }
    }

    QVector<QString> order(n);
    QVector<int> depth(n, -1);
    QVector<int> stack;
    auto walkFrom = [&](int root) {
        order[root] = own[root];
        depth[root] = 0;
        stack = {root};
        while (!stack.isEmpty()) {
            const int at = stack.takeLast();
            const QVector<int> &kids = children[at];
            // Children are pushed in reverse so the stack pops them in name order.
            for (auto it = kids.crbegin(); it != kids.crend(); ++it) {
                if (depth[*it] >= 0) continue; // reached already: a circle of parents
                order[*it] = order[at] + u'.' + own[*it];
                depth[*it] = depth[at] + 1;
                stack.append(*it);
            }
        }
    };
    for (int i : std::as_const(byName)) {
        if (!isChild[i]) walkFrom(i);
    }
    for (int i : std::as_const(byName)) {
        if (depth[i] < 0) // only rows in a circle are left: the first by name stands as a root
            walkFrom(i);
    }

    for (int i = 0; i < n; ++i) {
        // setValue writes the current row, so each row is made current first; positions count from
        // 1.
        rs.setAbsolutePosition(i + 1);
        rs.setValue(orderCol, order[i]);
        // The blanks come from the length of the order value: a child at depth 1 has
        // "000001.000003", 13 characters, 13 / 6 = 2 blanks, then "-"; each level adds 7
        // characters.
        if (depth[i] > 0)
            rs.setValue(nameCol, QString(int(order[i].size()) / 6, u' ') + u'-' + names[i]);
    }
    if (!hadChanges) rs.acceptChanges(); // display values, never to be saved as changes
    (void)rs.setSort(rs.field(orderCol).name + QStringLiteral(" asc"));
    rs.moveFirst();
    return true;
}

} // namespace velmora
