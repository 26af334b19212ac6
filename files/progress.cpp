/*
 * Supplies the translated message shown for file work the user stopped.
 */
#include "files/progress.h"

#include <QCoreApplication>

namespace velmora {

QString cancelledMessage()
{
    return QCoreApplication::translate("DatabaseFiles", "Cancelled; nothing was changed.");
}

} // namespace velmora
