/*
 * Shows a one-column tree of keyed nodes and files dragged grid rows onto them. Every item made by
 * makeItem is recorded in m_items under its key, and lookup, selection, loading marks and drops
 * all find items through that map; setNodes rebuilds it from scratch while addNodes only extends
 * it. A drag travels as a serialized RecordDrag: mimeForRecordDrag writes it and
 * recordDragFromMime reads it. Before dropEvent emits recordsDropped, acceptsDrop compares the
 * drag's origin with the kind and database identity given to setDropTarget.
 */
#include "browse/categorytreeview.h"

#include "core/session.h"
#include "shell/winunits.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDataStream>
#include <QDragEnterEvent>
#include <QMimeData>

namespace velmora {
namespace {

// Each item stores its node key under this role, so keyOf can recover the key from any item,
// including the one under the mouse during a drop.
constexpr int KeyRole = Qt::UserRole + 1;
constexpr long kLoadedHeadingColor = 0xC000C0; // magenta, Windows RGB

void setBold(QTreeWidgetItem *item)
{
    QFont f = item->font(0);
    f.setBold(true);
    item->setFont(0, f);
}

} // namespace

CategoryTreeView::CategoryTreeView(QWidget *parent)
    : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setAcceptDrops(true);
    setDropIndicatorShown(false);
    setDragDropMode(QAbstractItemView::DropOnly);
    setUniformRowHeights(true);
}

QTreeWidgetItem *CategoryTreeView::makeItem(const TreeNode &node)
{
    auto *item = new QTreeWidgetItem(QStringList(node.text));
    item->setData(0, KeyRole, node.key);
    // Items can be selected and dropped on but not edited or dragged, which matches the view's
    // drop-only mode.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDropEnabled);
    switch (node.look) {
    case TreeNode::Root:
    case TreeNode::Month:
        setBold(item);
        break;
    case TreeNode::Heading:
        setBold(item);
        item->setForeground(0, QColor(Qt::blue));
        // A heading shows an expander even before its members are added, so it can be opened to
        // load them; markLoaded hides the expander again if loading brings none.
        item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
        break;
    case TreeNode::Weekend:
        item->setForeground(0, QColor(Qt::red));
        break;
    case TreeNode::Plain:
        break;
    }
    // Registering the item here is what lets setNodes and addNodes attach later nodes under it.
    m_items.insert(node.key, item);
    return item;
}

void CategoryTreeView::setNodes(const QVector<TreeNode> &nodes)
{
    setUpdatesEnabled(false);
    clear();
    // clear() deletes the items, so the map and the loaded set are emptied with them; otherwise
    // they would keep pointers and marks for items that no longer exist.
    m_items.clear();
    m_loaded.clear();
    QList<QTreeWidgetItem *> top;
    for (const TreeNode &node : nodes) {
        // A repeated key keeps the first node. A node whose parent key is not yet in the map is
        // dropped, so parents must come earlier in the list than their children.
        if (m_items.contains(node.key)) continue;
        QTreeWidgetItem *parent =
            node.parentKey.isEmpty() ? nullptr : m_items.value(node.parentKey);
        if (!node.parentKey.isEmpty() && !parent) continue;
        QTreeWidgetItem *item = makeItem(node);
        if (parent)
            parent->addChild(item);
        else
            top.append(item);
    }
    // Top-level items are gathered and added in a single call while updates are still off.
    addTopLevelItems(top);
    setUpdatesEnabled(true);
}

void CategoryTreeView::addNodes(const QVector<TreeNode> &nodes)
{
    for (const TreeNode &node : nodes) {
        if (m_items.contains(node.key)) continue;
        // Nodes are only added below an item already shown; a node whose parent key names no item
        // is skipped, as is one whose key is already present.
        QTreeWidgetItem *parent = m_items.value(node.parentKey);
        if (!parent) continue;
        parent->addChild(makeItem(node));
    }
}

QSet<QString> CategoryTreeView::keys() const
{
    QSet<QString> result;
    for (auto it = m_items.cbegin(); it != m_items.cend(); ++it)
        result.insert(it.key());
    return result;
}

QString CategoryTreeView::keyOf(const QTreeWidgetItem *item)
{
    return item ? item->data(0, KeyRole).toString() : QString();
}

QString CategoryTreeView::GetCategoryNodeKey(const QTreeWidgetItem *item)
{
    // Walks upward from the node, stopping at the top or after 101 items, and returns the first
    // key that isHeadingKey accepts.
    for (int level = 0; item && level <= 100; ++level, item = item->parent())
        if (isHeadingKey(keyOf(item))) return keyOf(item);
    return QString();
}

QString CategoryTreeView::selectedKey() const
{
    return keyOf(currentItem());
}

QString CategoryTreeView::selectedText() const
{
    return currentItem() ? currentItem()->text(0) : QString();
}

bool CategoryTreeView::selectNode(const QString &key)
{
    QTreeWidgetItem *item = m_items.value(key);
    if (!item) return false;
    // Every ancestor is expanded first so that the item is visible when it is scrolled to.
    for (QTreeWidgetItem *p = item->parent(); p; p = p->parent())
        p->setExpanded(true);
    setCurrentItem(item);
    scrollToItem(item);
    return true;
}

void CategoryTreeView::markLoaded(const QString &headingKey, bool byDoubleClick)
{
    QTreeWidgetItem *item = m_items.value(headingKey);
    if (!item) return;
    m_loaded.insert(headingKey);
    // A heading that loaded no members stops showing an expander.
    if (item->childCount() == 0)
        item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
    if (byDoubleClick && item->childCount() > 0) {
        item->setExpanded(true);
        item->setForeground(0, colorFromWinRgb(kLoadedHeadingColor));
    }
}

void CategoryTreeView::setDropTarget(const QString &kind, const QByteArray &database)
{
    m_dropKind = kind;
    m_dropDatabase = database;
}

bool CategoryTreeView::acceptsDrop(const QMimeData *mime) const
{
    const RecordDrag drag = recordDragFromMime(mime);
    // A drop is refused unless the drag carries keys, a target kind has been set, the kinds match,
    // the drag started in this process, it names the database given to setDropTarget, and the
    // session's current database still has that identity.
    return !drag.keys.isEmpty() && !m_dropKind.isEmpty() && drag.kind == m_dropKind &&
           drag.process == QCoreApplication::applicationPid() && drag.database == m_dropDatabase &&
           m_dropDatabase == databaseIdentity();
}

void CategoryTreeView::dragEnterEvent(QDragEnterEvent *event)
{
    if (acceptsDrop(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void CategoryTreeView::dragMoveEvent(QDragMoveEvent *event)
{
    // Empty space below the items is refused, so the cursor only signals a drop over a node.
    if (acceptsDrop(event->mimeData()) && itemAt(event->position().toPoint()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void CategoryTreeView::dropEvent(QDropEvent *event)
{
    QTreeWidgetItem *target = itemAt(event->position().toPoint());
    if (!target || !acceptsDrop(event->mimeData())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    emit recordsDropped(recordDragFromMime(event->mimeData()).keys, keyOf(target));
}

RecordDrag recordDragFromMime(const QMimeData *mime)
{
    RecordDrag drag;
    if (!mime) return drag;
    QByteArray data = mime->data(QLatin1String(CategoryTreeView::kRecordDragMimeType));
    QDataStream in(&data, QIODevice::ReadOnly);
    qint32 count = 0;
    in >> drag.kind >> drag.database >> drag.process >> count;
    for (qint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        qint64 k = 0;
        in >> k;
        if (in.status() == QDataStream::Ok) drag.keys.append(long(k));
    }
    // A payload that ends early or is missing yields no keys, even if some were read before the
    // failure, so acceptsDrop refuses it.
    if (in.status() != QDataStream::Ok) drag.keys.clear();
    return drag;
}

QMimeData *mimeForRecordDrag(const RecordDrag &drag)
{
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    out << drag.kind << drag.database << drag.process << qint32(drag.keys.size());
    // Keys are written as qint64 so that the layout does not depend on the size of long.
    for (long k : drag.keys)
        out << qint64(k);
    // The caller takes ownership of the returned object.
    auto *mime = new QMimeData;
    mime->setData(QLatin1String(CategoryTreeView::kRecordDragMimeType), data);
    return mime;
}

QByteArray databaseIdentity()
{
    const Session &s = Session::current();
    // The prefix keeps a web base URL and a local connection string that read alike from producing
    // the same identity.
    const QString where = s.WebMode == 1 ? QStringLiteral("web ") + s.WebBaseUrl
                                         : QStringLiteral("local ") + s.ConnectString;
    return QCryptographicHash::hash(where.toUtf8(), QCryptographicHash::Sha256).toHex();
}

} // namespace velmora
