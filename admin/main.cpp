// velmora-admin COMMAND [options]: backups, restores and new databases from scripts and cron.
#include "admin/admincommands.h"

#include <QCoreApplication>
#include <QLocale>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("velmora-admin"));
    QLocale::setDefault(QLocale::c());
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    return velmora::admin::run(arguments);
}
