/*
 * Turns list kinds and tree modes into tree data without touching widgets or the database. It
 * decides which modes a kind offers, which table and captions a mode uses, and which SQL condition
 * a selected node adds to the list query. It also builds flat vectors of TreeNode from table rows.
 * Node keys are strings beginning with "gr" that carry a number, with "grcat" marking headings and
 * "grmon" marking months, and dates are serial day numbers. classificationNodes, headingNodes and
 * memberNodes turn rows into Pending items and hand them to placeAll, which emits each parent
 * before its children.
 */
#include "browse/categorytree.h"

#include "core/conversions.h"

#include <QHash>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace velmora {
namespace {

// Day 0 of the serial count, shared by serialDay and dateOfSerial; the next calendar day is day 1.
const QDate kSerialEpoch(1899, 12, 30);
constexpr long kTimeSpanLimit = 36525; // days: a hundred years of day nodes at most

bool is(const ListKind &kind, const char *regim)
{
    return kind.regim == QLatin1String(regim);
}

QString num(long value)
{
    return QString::number(value);
}

// One node waiting for placement; placeAll picks its parent from wanted when possible, otherwise
// from fallback.
struct Pending
{
    QString key;
    QString text;
    QString wanted;   // the parent node it asks for; "" = the fallback
    QString fallback; // where it goes when the wanted parent is not in the tree
    TreeNode::Look look = TreeNode::Plain;
};

// Puts every item under its wanted parent when that is in the tree or among the items, else under
// its fallback; parents come before their children, siblings keep the order of the items. Items
// caught in a loop of parents are hung under their fallback at the first of them.
QVector<TreeNode> placeAll(const QVector<Pending> &items, const QSet<QString> &present)
{
    // The first item with a given key wins. Later duplicates, and keys already present in the
    // tree, are skipped entirely.
    const int n = items.size();
    QHash<QString, int> index;
    QVector<bool> skip(n, false);
    for (int i = 0; i < n; ++i) {
        if (present.contains(items[i].key) || index.contains(items[i].key))
            skip[i] = true;
        else
            index.insert(items[i].key, i);
    }
    QVector<QString> parentOf(n);
    QHash<QString, QVector<int>> children;
    for (int i = 0; i < n; ++i) {
        if (skip[i]) continue;
        // An empty, self-referencing or unknown wanted parent is replaced by the fallback. An
        // entry whose parent entry is not among the rows therefore lands under the root.
        QString p = items[i].wanted;
        if (p.isEmpty() || p == items[i].key || (!present.contains(p) && !index.contains(p)))
            p = items[i].fallback;
        parentOf[i] = p;
        children[p].append(i);
    }

    QVector<TreeNode> out;
    out.reserve(n);
    QVector<bool> done(n, false);
    // A depth-first walk with an explicit stack. Children are pushed in reverse, so the first
    // child is popped first and siblings keep their item order. The done flags keep any item from
    // being emitted twice.
    auto visit = [&](int start) {
        QVector<int> stack{start};
        while (!stack.isEmpty()) {
            const int i = stack.takeLast();
            if (done[i]) continue;
            done[i] = true;
            out.append(TreeNode{items[i].key, parentOf[i], items[i].text, items[i].look});
            const QVector<int> kids = children.value(items[i].key);
            for (auto it = kids.rbegin(); it != kids.rend(); ++it)
                if (!done[*it]) stack.append(*it);
        }
    };
    // The walk starts from items whose parent is not itself an item, i.e. a node already in the
    // tree or a fallback. Each such item is followed by all its descendants.
    for (int i = 0; i < n; ++i)
        if (!skip[i] && !index.contains(parentOf[i])) visit(i);
    // Items still not done lie on or below a loop, e.g. A wanting B and B wanting A. The first
    // such item is hung under its fallback, and its subtree, including the rest of the loop, is
    // emitted below it.
    for (int i = 0; i < n; ++i) {
        if (skip[i] || done[i]) continue;
        // A loop of parents: it reaches nothing in the tree, so it starts under its fallback.
        const QString p = items[i].fallback;
        // Removing the item from its old parent's child list keeps the walk from reaching it a
        // second time through that parent.
        children[parentOf[i]].removeAll(i);
        parentOf[i] = p;
        visit(i);
    }
    return out;
}

} // namespace

// The returned order is the combo order. Task lacks the letters mode, Document offers every mode
// except Time, and unlisted kinds get only the three classification modes.
QVector<TreeModeItem> treeModeItems(const ListKind &kind)
{
    const TreeModeItem categories{QStringLiteral("Categories"), kModeCategories};
    const TreeModeItem letters{QStringLiteral("ABC...Z"), kModeLetters};
    const TreeModeItem types{QStringLiteral("Types"), kModeTypes};
    const TreeModeItem projects{QStringLiteral("Projects"), kModeProjects};
    if (is(kind, "Task")) return {projects, categories, {QStringLiteral("Time"), kModeTime}, types};
    if (is(kind, "Person"))
        return {categories, letters, types, {QStringLiteral("Companies"), kModeCompanies}};
    // Material labels its company mode "Vendors" but uses the same mode number, so both share one
    // SQL branch.
    if (is(kind, "Material"))
        return {categories, letters, types, {QStringLiteral("Vendors"), kModeCompanies}};
    if (is(kind, "Document"))
        return {categories,
                letters,
                types,
                {QStringLiteral("Companies"), kModeCompanies},
                {QStringLiteral("Persons"), kModePersons},
                projects};
    return {categories, letters, types};
}

bool kindHasMode(const ListKind &kind, int mode)
{
    // A linear scan over the kind's combo items, so only modes offered for the kind count.
    for (const TreeModeItem &item : treeModeItems(kind))
        if (item.mode == mode) return true;
    return false;
}

TreeState treeStateFor(const ListKind &kind, int mode)
{
    TreeState s;
    s.mode = mode;
    switch (mode) {
    case kModeCategories:
        // Classification tables are named from the kind's stem plus "Group", "ABC" or "Type".
        s.TreeMode = kind.stem + QStringLiteral("Group");
        s.RootCaption = kind.regim + QStringLiteral(" Categories");
        break;
    case kModeLetters:
        s.TreeMode = kind.stem + QStringLiteral("ABC");
        s.RootCaption = kind.regim + QStringLiteral(" in alphabetical");
        break;
    case kModeTypes:
        s.TreeMode = kind.stem + QStringLiteral("Type");
        s.RootCaption = kind.regim + QStringLiteral(" Types");
        break;
    case kModeCompanies:
        s.TreeMode = QStringLiteral("Company");
        s.RootCaption = kind.regim + QStringLiteral("s by Companies");
        break;
    case kModeProjects:
        s.TreeMode = QStringLiteral("Project");
        s.RootCaption = kind.regim + QStringLiteral("s by Projects");
        break;
    case kModeTime:
        s.TreeMode = QStringLiteral("Time");
        s.RootCaption = QStringLiteral("Time");
        break;
    case kModePersons:
        s.TreeMode = QStringLiteral("Person");
        s.RootCaption = kind.regim + QStringLiteral("s by Persons");
        break;
    // An unknown mode resets mode to 0 and leaves the table and captions empty, so
    // isClassification is false.
    default:
        s.mode = 0;
        return s;
    }
    s.GroupTableSelect = QStringLiteral("select * from ") + s.TreeMode;
    // Only the three classification modes get group buttons.
    s.groupButtons = s.isClassification();
    return s;
}

QString monthKey(const QDate &date)
{
    return QStringLiteral("grmon") + date.toString(QStringLiteral("yyyy-MM"));
}

bool isHeadingKey(const QString &key)
{
    // The test is case-insensitive, so "GRCAT3" also counts as a heading.
    return key.startsWith(QLatin1String("grcat"), Qt::CaseInsensitive);
}

bool isMonthKey(const QString &key)
{
    return key.startsWith(QLatin1String("grmon"), Qt::CaseInsensitive);
}

long nodeNumber(const QString &key)
{
    // Drops the two-character prefix, so "gr12" gives 12.
    return ToLong(key.mid(2));
}

long serialDay(const QDate &date)
{
    // An invalid date maps to 0, the same value as the epoch day.
    return date.isValid() ? static_cast<long>(kSerialEpoch.daysTo(date)) : 0;
}

QDate dateOfSerial(double serial)
{
    // The value is floored first, so a serial with a time of day maps to that day and a negative
    // fraction maps to the earlier day.
    return kSerialEpoch.addDays(static_cast<qint64>(std::floor(serial)));
}

long FirstOfMonth(int m, int y)
{
    // A month outside 1..12 or a year outside 100..9999 gives 0 instead of a day number.
    if (m < 1 || m > 12 || y < 100 || y > 9999) return 0;
    return serialDay(QDate(y, m, 1));
}

long LastOfMonth(int m, int y)
{
    if (m < 1 || m > 12 || y < 100 || y > 9999) return 0;
    const QDate first(y, m, 1);
    // The last day is the first plus the number of days in the month minus one, so a 30-day month
    // ends 29 days after its first.
    return serialDay(first.addDays(first.daysInMonth() - 1));
}

QString letterCondition(const ListKind &kind, const QString &letter)
{
    // The caption is trimmed and quoted before it enters the LIKE pattern; the trailing % makes it
    // a prefix match.
    return kind.letterField + QStringLiteral(" Like '") + QuoteSql(letter.trimmed()) +
           QStringLiteral("%'");
}

QString nodeCondition(const ListKind &kind, int mode, const QString &key, const QString &text)
{
    // A heading returns an empty condition, so selecting it leaves the list unfiltered.
    if (isHeadingKey(key)) return QString();
    long k = nodeNumber(key);
    switch (mode) {
    case kModeCategories:
        return QStringLiteral("Categories=") + num(k);
    case kModeTypes:
        return QStringLiteral("CType=") + num(k);
    case kModeLetters:
        return letterCondition(kind, text);
    case kModeCompanies:
        if (k == 0) k = -99; // the root lists nothing
        if (is(kind, "Document"))
            return QStringLiteral("CompanyFrom=") + num(k) + QStringLiteral(" OR CompanyTo=") +
                   num(k);
        if (is(kind, "Material")) return QStringLiteral("Vendor=") + num(k);
        if (is(kind, "Person")) return QStringLiteral("CompanyKey=") + num(k);
        break;
    case kModePersons:
        if (is(kind, "Document"))
            return QStringLiteral("PersonFrom=") + num(k) + QStringLiteral(" OR PersonTo=") +
                   num(k);
        break;
    case kModeProjects:
        // As in the company mode, the root becomes key -99 rather than 0.
        if (k == 0) k = -99;
        if (is(kind, "Document")) return QStringLiteral("ProjectKey=") + num(k);
        if (is(kind, "Task")) return QStringLiteral("Project=") + num(k);
        break;
    // For day k = 100 the condition is StartDate < 101 AND DeliveryDate >= 100, so a task starting
    // at 100.9 is included.
    case kModeTime:
        if (isMonthKey(key)) {
            // mid(5) skips "grmon", leaving the yyyy-MM part to parse.
            const QDate month = QDate::fromString(key.mid(5), QStringLiteral("yyyy-MM"));
            const long first = FirstOfMonth(month.month(), month.year());
            // Tasks that overlap the month, including those that start late on its last day.
            const long next = first ? LastOfMonth(month.month(), month.year()) + 1 : 0;
            return QStringLiteral("Not (DeliveryDate < ") + num(first) +
                   QStringLiteral(" or StartDate >= ") + num(next) + QStringLiteral(")");
        }
        // A task belongs to every day it touches, its start day too whatever the hour.
        return QStringLiteral("StartDate < ") + num(k + 1) +
               QStringLiteral(" AND DeliveryDate >= ") + num(k);
    default:
        break;
    }
    return QString();
}

QString NodeWhereClause(const ListKind &kind, int mode, const QString &key, const QString &text)
{
    // Unlike composeListQuery, this does not wrap the condition in parentheses.
    const QString c = nodeCondition(kind, mode, key, text);
    return c.isEmpty() ? QString() : QStringLiteral(" where ") + c;
}

QString composeListQuery(const QString &base, const QString &condition, const QString &filter)
{
    QString sql = base;
    // Base "select * from T", condition "A=1 OR B=1" and filter "C=2" give "select * from T where
    // (A=1 OR B=1) AND (C=2)".
    if (!condition.isEmpty()) sql += QStringLiteral(" where (") + condition + QStringLiteral(")");
    if (!filter.isEmpty())
        sql += (condition.isEmpty() ? QStringLiteral(" where (") : QStringLiteral(" AND (")) +
               filter + QStringLiteral(")");
    return sql;
}

QVector<TreeNode> classificationNodes(const QVector<TreeRow> &rows)
{
    QVector<Pending> items;
    items.reserve(rows.size());
    for (const TreeRow &r : rows)
        items.append({nodeKey(r.key), r.text, r.parent > 0 ? nodeKey(r.parent) : QString(),
                      rootKey(), TreeNode::Plain});
    return placeAll(items, {rootKey()});
}

QVector<TreeNode> headingNodes(const QVector<TreeRow> &rows)
{
    QVector<Pending> items;
    items.reserve(rows.size());
    for (const TreeRow &r : rows)
        items.append({headingKey(r.key), r.text, r.parent > 0 ? headingKey(r.parent) : QString(),
                      rootKey(), TreeNode::Heading});
    return placeAll(items, {rootKey()});
}

QVector<TreeNode> memberNodes(const QVector<TreeRow> &rows, const QString &fallbackKey,
                              const QSet<QString> &existing, bool byCategory)
{
    QVector<Pending> items;
    items.reserve(rows.size());
    for (const TreeRow &r : rows) {
        QString wanted;
        // A parent record takes precedence over the category. With byCategory false the category
        // is ignored, and a record with neither goes to the fallback.
        if (r.parent > 0)
            wanted = nodeKey(r.parent);
        else if (byCategory)
            wanted = headingKey(r.category);
        items.append({nodeKey(r.key), r.text, wanted, fallbackKey, TreeNode::Plain});
    }
    // The fallback is added to present, so placeAll treats it as an existing parent.
    QSet<QString> present = existing;
    present.insert(fallbackKey);
    return placeAll(items, present);
}

QVector<TreeNode> timeNodes(long firstDay, long lastDay)
{
    QVector<TreeNode> out;
    // A reversed range yields no nodes, not even a month heading.
    if (lastDay < firstDay) return out;
    // Caps the span at kTimeSpanLimit days past the first day.
    lastDay = std::min(lastDay, firstDay + kTimeSpanLimit);
    const QLocale locale;
    int lastMonth = -1;
    QString month;
    for (long d = firstDay; d <= lastDay; ++d) {
        const QDate date = dateOfSerial(double(d));
        // A month heading is emitted whenever the month number differs from the previous day's, so
        // it comes just before that month's first day.
        if (date.month() != lastMonth) {
            lastMonth = date.month();
            month = monthKey(date);
            out.append(
                {month, rootKey(),
                 locale.monthName(date.month()) + QLatin1Char('-') + QString::number(date.year()),
                 TreeNode::Month});
        }
        // Qt numbers weekdays 1 to 7 starting on Monday, so 6 and 7 are Saturday and Sunday.
        const bool weekend = date.dayOfWeek() >= 6;
        out.append({nodeKey(d), month,
                    locale.dayName(date.dayOfWeek(), QLocale::ShortFormat) + QLatin1Char('-') +
                        date.toString(QStringLiteral("dd")),
                    weekend ? TreeNode::Weekend : TreeNode::Plain});
    }
    return out;
}

MemberSource memberSource(const ListKind &kind, int mode)
{
    const MemberSource company{QStringLiteral("Company"), QStringLiteral("CompanyGroup"),
                               QStringLiteral("CompanyName")};
    const MemberSource project{QStringLiteral("Project"), QStringLiteral("ProjectGroup"),
                               QStringLiteral("ProjectName")};
    const MemberSource person{QStringLiteral("Person"), QStringLiteral("PersonGroup"),
                              QStringLiteral("LastName")};
    // Companies serve Person, Material and Document, projects serve Task and Document, and persons
    // serve Document only. Any other pair gets an empty table.
    if (mode == kModeCompanies &&
        (is(kind, "Person") || is(kind, "Material") || is(kind, "Document")))
        return company;
    if (mode == kModeProjects && (is(kind, "Task") || is(kind, "Document"))) return project;
    if (mode == kModePersons && is(kind, "Document")) return person;
    return {};
}

QSet<long> entryWithDescendants(const QVector<TreeRow> &rows, long id)
{
    // Children are indexed by parent once, then a stack walk collects everything below id. The
    // result set doubles as the visited set, so a loop of parents cannot make the walk run
    // forever.
    QHash<long, QVector<long>> children;
    for (const TreeRow &r : rows)
        children[r.parent].append(r.key);
    QSet<long> result{id};
    QVector<long> stack{id};
    while (!stack.isEmpty()) {
        const long k = stack.takeLast();
        for (long c : children.value(k))
            if (!result.contains(c)) {
                result.insert(c);
                stack.append(c);
            }
    }
    return result;
}

bool wouldBeOwnAncestor(const QVector<TreeRow> &rows, long id, long newParent)
{
    // If id or newParent is zero or less, false is returned without reading the rows.
    if (id <= 0 || newParent <= 0) return false;
    return entryWithDescendants(rows, id).contains(newParent);
}

} // namespace velmora
