/*
 * Reads and changes the database tables behind a list's tree, always through OpenRecordset,
 * SaveRecordset and WebExecute. buildTree starts from the root node and adds one of three shapes:
 * classification entries, a month-and-day calendar spanning the task dates, or the headings and
 * top-level records of a member mode. In each case the rows go to the node builders of
 * categorytree. loadMembers later fills in the records under one heading and passes the keys
 * already shown, so no record appears twice. addEntry, renameEntry and deleteEntry edit a
 * classification table, and fileRecord writes a node number into a record. Letter seeding,
 * renaming and deleting run their check and their writes inside one transaction.
 */
#include "browse/categorystore.h"

#include "browse/listkind.h"
#include "core/conversions.h"
#include "core/dataaccess.h"
#include "core/recordset.h"
#include "core/session.h"

#include <QCoreApplication>

namespace velmora {
namespace {

// Looks the text up in the "velmora" translation context, so every message in this file shares
// that one context.
QString tr(const char *text)
{
    return QCoreApplication::translate("velmora", text);
}

// Reads rows of (key, caption, parent[, category]) from a query whose first three columns are
// the key, the caption and the parent.
Result<QVector<TreeRow>> readRows(const QString &sql, bool withFirstName = false,
                                  bool withCategory = false)
{
    Recordset rs;
    if (Status st = OpenRecordset(rs, sql); !st)
        return Result<QVector<TreeRow>>::failure(st.error());
    QVector<TreeRow> rows;
    rows.reserve(rs.recordCount());
    // Optional columns follow the three fixed ones in a fixed order. With both flags the first
    // name is column 3 and the category is column 4; with only the category flag, the category is
    // column 3.
    int next = 3;
    const int firstName = withFirstName ? next++ : -1;
    const int category = withCategory ? next++ : -1;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        TreeRow r;
        r.key = ToLong(rs.value(0));
        r.text = NullToEmpty(rs.value(1));
        // The first name is appended after one space, so the caption reads "LastName FirstName".
        if (firstName >= 0) r.text += QLatin1Char(' ') + NullToEmpty(rs.value(firstName));
        r.parent = ToLong(rs.value(2));
        if (category >= 0) r.category = ToLong(rs.value(category));
        rows.append(r);
    }
    return rows;
}

Status seedLetters(const QString &table)
{
    // The check and the 26 rows in one write transaction, so that two copies never both seed.
    Transaction tx = BeginTransaction();
    if (!tx.ok()) return Status::failure(tx.error());
    Recordset rs;
    if (Status st = OpenRecordset(rs, QStringLiteral("select * from ") + table); !st) return st;
    // Any row at all counts as already seeded, so an existing table is never added to.
    if (rs.recordCount() > 0) return {};
    // One timestamp is taken before the loop, so all 26 rows carry the same TimeRecord.
    const double now = serialNow();
    const long user = Session::current().CurrentUserKey;
    for (char c = 'A'; c <= 'Z'; ++c) {
        rs.addNew();
        rs.setValue(QStringLiteral("GroupName"), QString(QLatin1Char(c)));
        rs.setValue(QStringLiteral("Parent"), 0);
        // code holds the letter's character value, 65 for "A" through 90 for "Z".
        rs.setValue(QStringLiteral("code"), int(c));
        rs.setValue(QStringLiteral("TimeRecord"), dateTimeFromSerial(now));
        rs.setValue(QStringLiteral("UserRecord"), qlonglong(user));
    }
    // All 26 added rows are saved in one call, before the commit.
    if (Status st = SaveRecordset(rs); !st) return st;
    return tx.commit();
}

// Sorting by Parent and then by name gives the siblings their alphabetical order; the node
// builders keep that order among siblings.
QString entrySelect(const QString &table)
{
    return QStringLiteral("select GroupID, GroupName, Parent from ") + table +
           QStringLiteral(" order by Parent, GroupName");
}

// Member modes: the records shown at the top of the tree before any heading is opened.
QString topMembersSql(const MemberSource &source, bool *withFirstName)
{
    *withFirstName = source.table == QLatin1String("Person");
    // Person captions need the first name as column 3, so the flag tells readRows to read it. The
    // Person query sorts by last name only.
    if (*withFirstName)
        return QStringLiteral("select PKey, LastName, Parent, FirstName from Person "
                              "where Categories = 0 order by LastName");
    // Only records with Categories = 0 appear at the top. Records filed under a heading arrive
    // later through loadMembers.
    return QStringLiteral("select PKey, ") + source.captionField +
           QStringLiteral(", Parent from ") + source.table +
           QStringLiteral(" where Categories = 0 order by Parent, ") + source.captionField;
}

} // namespace

Result<QVector<TreeNode>> buildTree(const ListKind &kind, const TreeState &state)
{
    using R = Result<QVector<TreeNode>>;
    // The root node comes first and every branch appends to it, so it is always the vector's first
    // element.
    QVector<TreeNode> nodes{{rootKey(), QString(), state.RootCaption, TreeNode::Root}};
    if (state.isClassification()) {
        // Only the letter mode seeds its table; category and type tables can stay empty and show
        // just the root.
        if (state.mode == kModeLetters)
            if (Status st = seedLetters(state.TreeMode); !st) return R::failure(st.error());
        auto rows = readRows(entrySelect(state.TreeMode));
        if (!rows) return R::failure(rows.error());
        nodes += classificationNodes(rows.value());
        return nodes;
    }
    if (state.mode == kModeTime) {
        // Two queries: each is one step down its date index, a combined one reads every task.
        Recordset first;
        Recordset last;
        if (Status st =
                OpenRecordset(first, QStringLiteral("select min(StartDate) as sDate from Task"));
            !st)
            return R::failure(st.error());
        if (Status st =
                OpenRecordset(last, QStringLiteral("select max(DeliveryDate) as fDate from Task"));
            !st)
            return R::failure(st.error());
        // min and max over an empty Task table still return one row, holding null. Both null
        // checks are therefore needed besides the count. With no dates, the tree is only the root.
        if (first.recordCount() > 0 && last.recordCount() > 0 && !isNull(first.rawValue(0)) &&
            !isNull(last.rawValue(0))) {
            first.moveFirst();
            last.moveFirst();
            // Serial dates can carry a time of day. floor keeps the whole day, so 45000.75 becomes
            // day 45000.
            nodes += timeNodes(long(std::floor(ToDouble(first.rawValue(0)))),
                               long(std::floor(ToDouble(last.rawValue(0)))));
        }
        return nodes;
    }
    const MemberSource source = memberSource(kind, state.mode);
    // A kind and mode without a member source show only the root.
    if (source.table.isEmpty()) return nodes;
    auto headings = readRows(entrySelect(source.headingTable));
    if (!headings) return R::failure(headings.error());
    nodes += headingNodes(headings.value());
    bool withFirstName = false;
    const QString sql = topMembersSql(source, &withFirstName);
    auto members = readRows(sql, withFirstName);
    if (!members) return R::failure(members.error());
    // Each key built so far goes into present. memberNodes skips any member whose key is already
    // there and accepts those keys as parents.
    QSet<QString> present;
    for (const TreeNode &n : nodes)
        present.insert(n.key);
    // byCategory is false here, so a record without a parent record goes straight under the root
    // rather than under a heading.
    nodes += memberNodes(members.value(), rootKey(), present, false);
    return nodes;
}

Result<QVector<TreeNode>> loadMembers(const ListKind &kind, int mode, long groupId,
                                      const QSet<QString> &existing)
{
    using R = Result<QVector<TreeNode>>;
    const MemberSource source = memberSource(kind, mode);
    // An unsupported mode or a group id of zero or less yields an empty list, not a failure.
    if (source.table.isEmpty() || groupId <= 0) return QVector<TreeNode>();
    const bool person = source.table == QLatin1String("Person");
    // The column order must match readRows: key, caption, Parent, then FirstName for Person, then
    // Categories as the category column.
    QString sql =
        QStringLiteral("select PKey, ") + source.captionField + QStringLiteral(", Parent, ") +
        (person ? QStringLiteral("FirstName, ") : QString()) + QStringLiteral("Categories from ") +
        source.table + QStringLiteral(" where Categories=") + QString::number(groupId) +
        QStringLiteral(" order by Parent, ") + source.captionField;
    auto rows = readRows(sql, person, true);
    if (!rows) return R::failure(rows.error());
    // Each record goes under its parent record when that is in the tree or among these rows, and
    // otherwise under the heading of groupId.
    return memberNodes(rows.value(), headingKey(groupId), existing, true);
}

Result<QVector<TreeRow>> readEntries(const QString &table)
{
    return readRows(entrySelect(table));
}

Result<long> addEntry(const QString &table, const QString &name, long parent)
{
    Recordset rs;
    // The recordset selects by GroupID 0 and serves only to append the new row with the table's
    // columns.
    if (Status st = OpenRecordset(rs, QStringLiteral("select * from ") + table +
                                          QStringLiteral(" where GroupID=0"));
        !st)
        return Result<long>::failure(st.error());
    rs.addNew();
    rs.setValue(QStringLiteral("GroupName"), name);
    rs.setValue(QStringLiteral("Parent"), qlonglong(parent));
    rs.setValue(QStringLiteral("code"), 1);
    rs.setValue(QStringLiteral("TimeRecord"), dateTimeFromSerial(serialNow()));
    rs.setValue(QStringLiteral("UserRecord"), qlonglong(Session::current().CurrentUserKey));
    if (Status st = SaveRecordset(rs); !st) return Result<long>::failure(st.error());
    // The new GroupID is read back from the saved row; a value of zero or less is reported as a
    // failure.
    const long id = ToLong(rs.value(QStringLiteral("GroupID")));
    if (id <= 0) return Result<long>::failure(QStringLiteral("Group is not added"));
    return id;
}

Status renameEntry(const QString &table, long id, const QString &name, long parent)
{
    Transaction tx = BeginTransaction();
    if (!tx.ok()) return Status::failure(tx.error());
    // The entries are read inside the transaction, so the ancestor check sees the rows the update
    // is applied against.
    auto rows = readEntries(table);
    if (!rows) return Status::failure(rows.error());
    // If B is under A, giving A the parent B is refused, and so is giving an entry itself as its
    // parent.
    if (wouldBeOwnAncestor(rows.value(), id, parent))
        return Status::failure(tr("An entry cannot be placed under itself or under one of its "
                                  "own sub-entries."));
    Recordset rs;
    if (Status st = OpenRecordset(rs, QStringLiteral("select * from ") + table +
                                          QStringLiteral(" where GroupID=") + QString::number(id));
        !st)
        return st;
    // The entry can have been deleted since the tree was read; that is reported rather than
    // silently ignored.
    if (rs.recordCount() == 0) return Status::failure(tr("The entry no longer exists."));
    rs.moveFirst();
    rs.setValue(QStringLiteral("GroupName"), name);
    rs.setValue(QStringLiteral("Parent"), qlonglong(parent));
    rs.setValue(QStringLiteral("code"), 1);
    rs.setValue(QStringLiteral("TimeRecord"), dateTimeFromSerial(serialNow()));
    rs.setValue(QStringLiteral("UserRecord"), qlonglong(Session::current().CurrentUserKey));
    if (Status st = SaveRecordset(rs); !st) return st;
    return tx.commit();
}

Result<bool> queryHasRow(const QString &sql)
{
    Recordset rs;
    // The clause is wrapped as a subquery and limited to one row, so only existence is fetched.
    if (Status st = OpenRecordset(rs, QStringLiteral("select 1 from (") + sql +
                                          QStringLiteral(") limit 1"));
        !st)
        return Result<bool>::failure(st.error());
    return rs.recordCount() > 0;
}

Result<EntryDeletion> deleteEntry(const ListKind &kind, const TreeState &state, long id,
                                  const QString &nodeText, const QString &baseQuery)
{
    using R = Result<EntryDeletion>;
    EntryDeletion outcome;
    // Non-classification modes and ids of zero or less return deleted = false with an empty
    // refusal, meaning nothing happened.
    if (id <= 0 || !state.isClassification()) return outcome;
    QString condition;
    QString label;
    switch (state.mode) {
    case kModeCategories:
        condition = QStringLiteral("Categories=") + QString::number(id);
        label = QStringLiteral("Category");
        break;
    case kModeTypes:
        condition = QStringLiteral("CType=") + QString::number(id);
        label = QStringLiteral("Type");
        break;
    // The letter mode has no stored id on its records, so the condition matches records by the
    // node's caption.
    default:
        condition = letterCondition(kind, nodeText);
        label = QStringLiteral("Letter");
        break;
    }
    // The check and the delete in one transaction: no record can be filed in between.
    Transaction tx = BeginTransaction();
    if (!tx.ok()) return R::failure(tx.error());
    // This is the list's base query plus the node condition, with no filter. Any row means a
    // record is still filed under the entry.
    auto used = queryHasRow(composeListQuery(baseQuery, condition, QString()));
    if (!used) return R::failure(used.error());
    if (used.value()) {
        outcome.refusal = QStringLiteral("You cannot delete this ") + label + QStringLiteral(". ") +
                          label + QStringLiteral(" has items");
        return outcome;
    }
    Recordset rs;
    if (Status st = OpenRecordset(rs, QStringLiteral("select Parent from ") + state.TreeMode +
                                          QStringLiteral(" where GroupID=") + QString::number(id));
        !st)
        return R::failure(st.error());
    // If the row is missing, parent stays 0, and its children become top-level entries.
    const long parent = rs.recordCount() > 0 ? ToLong(rs.value(0)) : 0;
    if (Status st = WebExecute(QStringLiteral("delete from ") + state.TreeMode +
                               QStringLiteral(" where GroupID=") + QString::number(id));
        !st)
        return R::failure(st.error());
    // After the delete, direct children move up one level. Deleting 5, which sits under 2, turns
    // every Parent=5 into Parent=2. Records filed under the deleted entry are not touched, which
    // is why the used check must come first.
    if (Status st = WebExecute(QStringLiteral("update ") + state.TreeMode +
                               QStringLiteral(" set Parent=") + QString::number(parent) +
                               QStringLiteral(" where Parent=") + QString::number(id));
        !st)
        return R::failure(st.error());
    if (Status st = tx.commit(); !st) return R::failure(st.error());
    outcome.deleted = true;
    return outcome;
}

Status fileRecord(const ListKind &kind, const TreeState &state, long recordKey, long nodeNumber)
{
    // A key or node number of zero or less, as for the root, changes nothing and reports success.
    if (recordKey <= 0 || nodeNumber <= 0) return {};
    if (state.mode != kModeCategories && state.mode != kModeTypes) return {};
    // The right is checked before the record is opened, so a refused user causes no database read.
    if (!canChange(kind))
        return Status::failure(tr("You have no right to change %1 records.").arg(kind.regim));
    Recordset rs;
    if (Status st = OpenRecordset(rs, kind.recordSelect() + QString::number(recordKey)); !st)
        return st;
    if (rs.recordCount() == 0) return Status::failure(tr("The record no longer exists."));
    rs.moveFirst();
    // The node number taken from the node key goes to Categories in category mode and to cType in
    // type mode.
    rs.setValue(state.mode == kModeCategories ? QStringLiteral("Categories")
                                              : QStringLiteral("cType"),
                qlonglong(nodeNumber));
    return SaveRecordset(rs);
}

} // namespace velmora
