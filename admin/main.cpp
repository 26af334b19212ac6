// velmora-admin COMMAND [options]: backups, restores and new databases from scripts and cron.
#include "admin/admincommands.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLocale>

#include <memory>

int main(int argc, char **argv)
{
    // Reports lay out text with fonts, which takes Qt Gui; they draw on no screen.
    const bool report = argc > 1 && qstrcmp(argv[1], "report") == 0;
    if (report) qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QCoreApplication> app = report ? std::make_unique<QGuiApplication>(argc, argv)
                                                   : std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("velmora-admin"));
    QLocale::setDefault(QLocale::c());
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    return velmora::admin::run(arguments);
}
