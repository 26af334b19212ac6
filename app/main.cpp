/*
 * Starts the desktop program. It sets the locale, the names, the Fusion style and the icon, then
 * installs a message-box prompter in the session before running the startup work, so that messages
 * from that work can be shown. A startup failure is reported after the main window is visible, and
 * the window still loads.
 */
#include "app/wiring.h"
#include "core/programfolder.h"
#include "core/session.h"
#include "shell/desktophelpers.h"
#include "shell/messageboxprompter.h"
#include "shell/startup.h"

#include <QApplication>
#include <QIcon>
#include <QLocale>
#include <QStyleFactory>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QLocale::setDefault(velmora::programLocale(QLocale::system()));
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    QApplication::setOrganizationName(QStringLiteral("Velmora"));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setWindowIcon(QIcon(velmora::shareFolder() + QStringLiteral("/velmora.svg")));

    // Lives on main's stack, so it outlasts the event loop that uses it.
    velmora::MessageBoxPrompter prompter;
    velmora::Session::current().setPrompter(&prompter);
    velmora::InstallBusyCursor();

    const velmora::Status prepared = velmora::PrepareStartup();
    auto window = velmora::createMainWindow();
    window->show();
    if (!prepared)
        prompter.message(prepared.error(), QStringLiteral("Velmora"),
                         velmora::Prompter::Icon::Critical);
    window->load();
    return app.exec();
}
