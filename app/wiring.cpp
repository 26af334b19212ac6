#include "app/wiring.h"

#include "shell/fontsettings.h"

#include <QDesktopServices>
#include <QUrl>

namespace velmora {

std::unique_ptr<MainWindow> createMainWindow()
{
    MainWindow::Hooks hooks;
    hooks.mailTo = [](const QString &address, const QString &subject) {
        QUrl url(QStringLiteral("mailto:") + address);
        url.setQuery(QStringLiteral("subject=") +
                     QString::fromUtf8(QUrl::toPercentEncoding(subject)));
        QDesktopServices::openUrl(url);
    };
    auto window = std::make_unique<MainWindow>(std::move(hooks));
    ApplyFont(window.get());
    return window;
}

} // namespace velmora
