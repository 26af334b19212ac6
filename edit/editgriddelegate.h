#pragma once

#include <QDate>
#include <QLineEdit>
#include <QPointer>
#include <QStyledItemDelegate>

class QToolButton;

namespace velmora {

class EditGridModel;

// The text box of a number column with its spin buttons inside its right edge.
class NumberCellEditor : public QLineEdit
{
    Q_OBJECT
public:
    explicit NumberCellEditor(QWidget *parent = nullptr);

signals:
    // After the text was stepped by the spin rule; +1 up, -1 down.
    void spun(int step);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void step(int by);

    QToolButton *m_up = nullptr;
    QToolButton *m_down = nullptr;
};

// The in-place editors of an edit grid per column kind. Enter, Tab and Shift+Tab commit (Enter
// then moves down); Escape cancels; text that a number or date column cannot take is refused:
// the editor stays open and `refused` carries the reason for the grid to show.
class EditGridDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit EditGridDelegate(EditGridModel *model, QObject *parent = nullptr);

    // The date a date editor opens with when its cell holds none.
    void setDefaultDate(const QDate &date) { m_defaultDate = date; }
    QDate defaultDate() const;

    // Whether an open editor holds something its cell can take; the reason when not.
    bool acceptable(QWidget *editor, QString *hint = nullptr) const;
    // The editor that is open now (at most one), and its cell.
    QWidget *openEditor() const { return m_open; }
    QModelIndex openIndex() const { return m_openIndex; }
    // The text of the open text box ("" when none is open).
    QString editorText() const;
    void setEditorText(const QString &text);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void destroyEditor(QWidget *editor, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;

signals:
    void refused(QWidget *editor, const QString &hint);
    void acceptedAgain(QWidget *editor);
    // A cell got a new value from its editor (only when it differs from what it held).
    void cellWritten(int row, int column) const;
    // The user changed what an open editor holds; the cell gets it when the editor closes.
    void editing() const;
    void spun(int row, int column, int step) const;
    void textDoubleClicked(int row, int column) const;
    // Enter committed: the grid moves down one row.
    void enterCommitted() const;

protected:
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    bool commitAndClose(QWidget *editor, EndEditHint hint);

    EditGridModel *m_model;
    QDate m_defaultDate;
    mutable QPointer<QWidget> m_open;
    mutable QPersistentModelIndex m_openIndex;
};

} // namespace velmora
