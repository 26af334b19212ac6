/*
 * A popup list that is placed over one cell of an EditGrid, preselects the item matching that
 * cell's text, and reports the chosen item through `chosen`. Double-clicking an item or pressing
 * Enter chooses it and hides the list. Escape or any loss of focus hides it without emitting
 * anything.
 */
#include "edit/dropdownlist.h"

#include "edit/editgrid.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QTableView>

namespace velmora {

DropDownList::DropDownList(QWidget *parent)
    : QListWidget(parent)
{
    hide();
    setFrameShape(QFrame::Box);
    connect(this, &QListWidget::itemDoubleClicked, this, &DropDownList::take);
}

void DropDownList::dropDown(EditGrid *grid, int column, int row, QWidget *window)
{
    QTableView *view = grid->view();
    // `row` is 1-based, as in the grid's TextMatrix, where row 0 is the heading; the model row is
    // therefore row - 1.
    const QModelIndex index = view->model()->index(row - 1, column);
    const QRect cell = view->visualRect(index);
    const int rows = qMin(count(), 8);
    // The list shows at most 8 rows, each at least 16 px tall, plus the frame on both sides and 2
    // px. For example, 3 items with 18-px rows and a 1-px frame give 3*18 + 2 + 2 = 58.
    const int height = rows * qMax(sizeHintForRow(0), 16) + 2 * frameWidth() + 2;
    // Both candidate points are mapped into the list's parent, because setGeometry places the list
    // in that parent's coordinates.
    const QPoint below = view->viewport()->mapTo(parentWidget(), cell.bottomLeft());
    QPoint at = below;
    const QPoint bottom = window->mapTo(parentWidget(), QPoint(0, window->height()));
    // 200 twips are about 13 pixels: a list that would end closer to the window's bottom
    // opens above its cell.
    if (below.y() + height > bottom.y() - 13)
        at = view->viewport()->mapTo(parentWidget(), cell.topLeft()) - QPoint(0, height);
    // The list is never narrower than 80 px, even under a narrower column.
    setGeometry(at.x(), at.y(), qMax(cell.width(), 80), height);
    const QString current = grid->TextMatrix(row, column);
    const auto found = findItems(current, Qt::MatchExactly);
    // Without an exact match the first item is preselected. On an empty list item(0) is null, so
    // no item is current.
    setCurrentItem(found.isEmpty() ? item(0) : found.first());
    show();
    raise();
    setFocus();
}

void DropDownList::take(QListWidgetItem *item)
{
    // currentItem() is null when Enter is pressed with no item current, so nothing is chosen.
    if (!item) return;
    hide();
    emit chosen(item->text(), item->data(Qt::UserRole));
}

void DropDownList::focusOutEvent(QFocusEvent *event)
{
    QListWidget::focusOutEvent(event);
    // Any loss of focus closes the list, including focus going back to the grid.
    hide();
}

void DropDownList::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        take(currentItem());
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    QListWidget::keyPressEvent(event);
}

} // namespace velmora
