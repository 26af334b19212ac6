#pragma once

#include <QWidget>

class QToolButton;

namespace velmora {

// The up/down buttons beside a field (the editors' UpDown controls): a press of either arrow,
// or the arrow keys while the buttons have the focus.
class SpinButtons : public QWidget
{
    Q_OBJECT
public:
    explicit SpinButtons(QWidget *parent = nullptr);
    QToolButton *upButton() const { return m_up; }
    QToolButton *downButton() const { return m_down; }

signals:
    void up();
    void down();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QToolButton *m_up;
    QToolButton *m_down;
};

} // namespace velmora
