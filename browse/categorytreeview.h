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
    static constexpr const char *kRecordDragMimeType = "application/x-velmora-record-drag";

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

    // Rows are filed here only when dragged from a list of `kind` on `database`
    // (databaseIdentity() when the list loaded) in this program; anything else is refused.
    void setDropTarget(const QString &kind, const QByteArray &database);
    bool acceptsDrop(const QMimeData *mime) const;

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
    QString m_dropKind;
    QByteArray m_dropDatabase;
};

// What a drag of grid rows carries: the keys, and where they come from, because a key means
// nothing in another kind's table or another database.
struct RecordDrag
{
    QString kind;        // pbRegim of the list the rows were dragged from
    QByteArray database; // databaseIdentity() of that list
    qint64 process = 0;  // the program that started the drag
    QList<long> keys;
};
QMimeData *mimeForRecordDrag(const RecordDrag &drag);
// No keys when the data is not a drag of grid rows.
RecordDrag recordDragFromMime(const QMimeData *mime);
// Names the database the session works on without showing its connection text (which may
// hold a password) to whoever looks at the drag.
QByteArray databaseIdentity();

} // namespace velmora
