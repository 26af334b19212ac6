#pragma once

class QHBoxLayout;
class QToolButton;
class QWidget;

namespace velmora {

// The editors' Print button ("Print report"), put at the left end of their button row.
QToolButton *printButton(QWidget *editor, QHBoxLayout *buttonRow);

} // namespace velmora
