#include "edit/editorprint.h"

#include <QHBoxLayout>
#include <QStyle>
#include <QToolButton>

namespace velmora {

QToolButton *printButton(QWidget *editor, QHBoxLayout *buttonRow)
{
    auto *b = new QToolButton(editor);
    b->setObjectName(QStringLiteral("cmdPrint"));
    b->setIcon(editor->style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    b->setText(QStringLiteral("Print"));
    b->setToolTip(QStringLiteral("Print report"));
    buttonRow->insertWidget(0, b);
    return b;
}

} // namespace velmora
