/*
 * Implements Prompter with modal QMessageBox dialogs. Each box is owned by the active modal widget
 * or, when there is none, the active window. askYesNo can tag its box with a help context, so
 * helpContextOf finds that number while the box is up.
 */
#include "shell/messageboxprompter.h"

#include "shell/help.h"

#include <QApplication>
#include <QMessageBox>

namespace velmora {
namespace {

QMessageBox::Icon boxIcon(Prompter::Icon icon)
{
    switch (icon) {
    case Prompter::Icon::Information:
        return QMessageBox::Information;
    case Prompter::Icon::Warning:
        return QMessageBox::Warning;
    case Prompter::Icon::Critical:
        return QMessageBox::Critical;
    case Prompter::Icon::Question:
        return QMessageBox::Question;
    }
    // Reached only for a value outside the four named icons, which then shows no icon.
    return QMessageBox::NoIcon;
}

QWidget *owner()
{
    QWidget *w = QApplication::activeModalWidget();
    return w ? w : QApplication::activeWindow();
}

} // namespace

void MessageBoxPrompter::message(const QString &text, const QString &title, Icon icon)
{
    QMessageBox box(boxIcon(icon), title, text, QMessageBox::Ok, owner());
    box.exec();
}

bool MessageBoxPrompter::askYesNo(const QString &text, const QString &title, bool defaultYes,
                                  int helpContext)
{
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No,
                    owner());
    box.setDefaultButton(defaultYes ? QMessageBox::Yes : QMessageBox::No);
    // Only a positive context is set, since helpContextOf treats zero as none.
    if (helpContext > 0) setHelpContext(&box, helpContext);
    return box.exec() == QMessageBox::Yes;
}

} // namespace velmora
