#include "app/startwindow.h"
#include "shell/fontsettings.h"
#include "shell/programfolder.h"
#include "shell/startup.h"

#include <QApplication>
#include <QMessageBox>
#include <QStyleFactory>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    QApplication::setOrganizationName(QStringLiteral("Velmora"));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setWindowIcon(QIcon(velmora::shareFolder() + QStringLiteral("/velmora.svg")));

    const velmora::Status prepared = velmora::PrepareStartup();
    auto window = velmora::createStartWindow();
    window->show();
    if (!prepared)
        QMessageBox::warning(window.get(), QStringLiteral("Velmora"), prepared.error());
    return app.exec();
}
