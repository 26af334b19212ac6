/*
 * Builds a plain main window titled Velmora, with an empty MDI area as its centre, a fixed
 * starting size and the program's font.
 */
#include "app/startwindow.h"

#include "shell/fontsettings.h"

#include <QMdiArea>

namespace velmora {

std::unique_ptr<QMainWindow> createStartWindow()
{
    auto window = std::make_unique<QMainWindow>();
    window->setWindowTitle(QStringLiteral("Velmora"));
    window->setCentralWidget(new QMdiArea(window.get()));
    window->resize(667, 467); // 10000 x 7000 twips at 96 dpi
    ApplyFont(window.get());
    return window;
}

} // namespace velmora
