#pragma once

#include "browse/categorytree.h"

#include <QHash>
#include <QTreeWidget>

class QMimeData;

namespace velmora {

// The tree beside a list's grid: nodes keyed by their node keys, headings that fill on demand,
// and grid rows dropped on a node. Labels change only through the group dialog.
class CategoryTreeView : public QTreeWidget
{
    Q_OBJECT

public:
    static constexpr const char *kKeysMimeType = "application/x-velmora-record-keys";

    explicit CategoryTreeView(QWidget *parent = nullptr);

    // Replaces every node; parents come before their children.
    void setNodes(const QVector<TreeNode> &nodes);
    // Adds nodes under existing ones (a heading's members).
    void addNodes(const QVector<TreeNode> &nodes);

    bool TreeNodeExists(const QString &key) const { return m_items.contains(key); }
    QTreeWidgetItem *item(const QString &key) const { return m_items.value(key); }
    QSet<QString> keys() const;
    static QString keyOf(const QTreeWidgetItem *item);
    // The key of the first "grcat" heading at or above the node (at most 100 levels), else "".
    static QString GetCategoryNodeKey(const QTreeWidgetItem *item);

    QString selectedKey() const;
    QString selectedText() const;
    // Selects and shows a node; false when there is none with that key.
    bool selectNode(const QString &key);

    // A heading whose members were loaded by a double-click and that holds any turns magenta.
    void markLoaded(const QString &headingKey, bool byDoubleClick);
    bool isLoaded(const QString &headingKey) const { return m_loaded.contains(headingKey); }

signals:
    void recordsDropped(const QList<long> &keys, const QString &nodeKey);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    QTreeWidgetItem *makeItem(const TreeNode &node);

    QHash<QString, QTreeWidgetItem *> m_items;
    QSet<QString> m_loaded;
};

// The keys carried by a drag of grid rows.
QList<long> recordKeysFromMime(const QMimeData *mime);
QMimeData *mimeForRecordKeys(const QList<long> &keys);

} // namespace velmora
