/*
 * Two stacked, auto-repeating arrow buttons that emit up or down when clicked, or when the arrow
 * keys are pressed while the widget itself has the focus. The buttons never take the focus, and
 * they follow the widget's enabled state.
 */
#include "edit/spinbuttons.h"

#include <QKeyEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora {

SpinButtons::SpinButtons(QWidget *parent)
    : QWidget(parent)
    , m_up(new QToolButton(this))
    , m_down(new QToolButton(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (QToolButton *b : {m_up, m_down}) {
        b->setArrowType(b == m_up ? Qt::UpArrow : Qt::DownArrow);
        b->setAutoRepeat(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setFixedSize(16, 11);
        layout->addWidget(b);
    }
    // The focus comes only by Tab, which is when keyPressEvent sees the arrow keys.
    setFocusPolicy(Qt::TabFocus);
    connect(m_up, &QToolButton::clicked, this, &SpinButtons::up);
    connect(m_down, &QToolButton::clicked, this, &SpinButtons::down);
}

void SpinButtons::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Up) {
        emit up();
        return;
    }
    if (event->key() == Qt::Key_Down) {
        emit down();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SpinButtons::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::EnabledChange) {
        // Makes sure the child buttons follow the widget when it is enabled or disabled.
        m_up->setEnabled(isEnabled());
        m_down->setEnabled(isEnabled());
    }
    QWidget::changeEvent(event);
}

} // namespace velmora
