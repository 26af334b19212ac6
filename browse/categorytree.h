#pragma once

#include "browse/listkind.h"

#include <QDate>
#include <QSet>
#include <QString>
#include <QVector>

namespace velmora {

// The ways a list's tree classifies its records; the numbers are the combo's item data.
enum TreeModeId {
    kModeCategories = 1,
    kModeLetters = 2,
    kModeTypes = 3,
    kModeCompanies = 4,
    kModeProjects = 5,
    kModeTime = 6,
    kModePersons = 7,
};

struct TreeModeItem
{
    QString text;
    int mode = 0;
};

// The combo items of a kind, in list order.
QVector<TreeModeItem> treeModeItems(const ListKind &kind);
bool kindHasMode(const ListKind &kind, int mode);

// What a chosen mode means for the tree of a kind.
struct TreeState
{
    int mode = 0;
    QString TreeMode;         // "PersonGroup", "TaskType", "Company", "Time", ...
    QString RootCaption;      // "Person Categories", "Tasks by Projects", ...
    QString GroupTableSelect; // "select * from " + TreeMode
    bool groupButtons = false;
    bool isClassification() const { return mode >= kModeCategories && mode <= kModeTypes; }
};
TreeState treeStateFor(const ListKind &kind, int mode);

// --- node keys: text whose number starts at the third character ("gr12", "grcat3", ...)
inline QString rootKey()
{
    return QStringLiteral("gr");
}
inline QString nodeKey(long key)
{
    return QStringLiteral("gr") + QString::number(key);
}
inline QString headingKey(long groupId)
{
    return QStringLiteral("grcat") + QString::number(groupId);
}
QString monthKey(const QDate &date); // "grmon" + yyyy-mm
bool isHeadingKey(const QString &key);
bool isMonthKey(const QString &key);
// The number after the first two characters; 0 for the root, headings and months.
long nodeNumber(const QString &key);

// --- serial day numbers: whole days since 30 December 1899
long serialDay(const QDate &date);
QDate dateOfSerial(double serial);
// The first, resp. last, day of month m of year y; 0 when the month or year is out of range.
long FirstOfMonth(int m, int y);
long LastOfMonth(int m, int y);

// --- the clause a node adds to the list query
// The condition without "where" ("Categories=3", "CompanyFrom=5 OR CompanyTo=5", ...); "" for a
// category heading, which leaves the list as it is. `text` is the node's caption, which letter
// nodes compare with; it reaches the SQL only quoted.
QString nodeCondition(const ListKind &kind, int mode, const QString &key, const QString &text);
// " where " + the condition, or "" (the form the group checks append to a base query).
QString NodeWhereClause(const ListKind &kind, int mode, const QString &key, const QString &text);
// The condition of a letter node: records whose letter field begins with `letter`.
QString letterCondition(const ListKind &kind, const QString &letter);
// Base query + node condition + filter condition, each condition in parentheses so that an OR
// in one can never widen the other.
QString composeListQuery(const QString &base, const QString &condition, const QString &filter);

// --- building the tree without widgets
struct TreeNode
{
    enum Look { Plain, Root, Heading, Month, Weekend };
    QString key;
    QString parentKey; // "" for the root
    QString text;
    Look look = Plain;
};

// A row of a classification table, or a record placed in a member tree.
struct TreeRow
{
    long key = 0; // GroupID or PKey
    QString text;
    long parent = 0;   // the entry or record it nests under; 0 = none
    long category = 0; // for members: the category heading they belong to
};

// Entries of a classification table under the root, each under its parent entry. Rows come in
// the order to show siblings in; an entry whose parent entry is missing (deleted, or a loop of
// parents) goes under the root, so that no entry and none of its records is ever unreachable.
QVector<TreeNode> classificationNodes(const QVector<TreeRow> &rows);
// Category headings of the member modes ("grcat" keys), nested like the entries.
QVector<TreeNode> headingNodes(const QVector<TreeRow> &rows);
// Records nested by their parent record, else under `fallbackKey` (the root, or the category
// heading they are loaded into). `existing` holds the keys already in the tree: a record that
// is already shown is not added twice.
QVector<TreeNode> memberNodes(const QVector<TreeRow> &rows, const QString &fallbackKey,
                              const QSet<QString> &existing, bool byCategory);
// Month headings and their days from the first to the last day (at most 100 years).
QVector<TreeNode> timeNodes(long firstDay, long lastDay);

// Which records a category heading of a member mode loads: the table, its caption field and
// the tree's category table; empty table when the kind and mode have no headings.
struct MemberSource
{
    QString table;        // "Company", "Project", "Person"
    QString headingTable; // "CompanyGroup", ...
    QString captionField; // "CompanyName", "ProjectName", "LastName"
};
MemberSource memberSource(const ListKind &kind, int mode);

// --- classification entries and their parents
// The entry and every entry below it.
QSet<long> entryWithDescendants(const QVector<TreeRow> &rows, long id);
// True when giving entry `id` the parent `newParent` would make it its own ancestor.
bool wouldBeOwnAncestor(const QVector<TreeRow> &rows, long id, long newParent);

} // namespace velmora
