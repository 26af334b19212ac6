#pragma once

#include <QListWidget>

namespace velmora {

class EditGrid;

// A list that drops down over a grid cell and hands back the item double-clicked (its text and
// item data); it closes when it loses the focus.
class DropDownList : public QListWidget
{
    Q_OBJECT
public:
    explicit DropDownList(QWidget *parent = nullptr);

    // Opens below the cell (row, column) of `grid`, as wide as the column, or above it when it
    // would end near the bottom of `window`; takes the focus.
    void dropDown(EditGrid *grid, int column, int row, QWidget *window);

signals:
    void chosen(const QString &text, const QVariant &data);

protected:
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void take(QListWidgetItem *item);
};

} // namespace velmora
