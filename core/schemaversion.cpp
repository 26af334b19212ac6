/*
 * Builds the translated refusal text for a database with a higher version, filling in its name,
 * its version and kSchemaVersion.
 */
#include "core/schemaversion.h"

#include <QCoreApplication>

namespace velmora {

QString newerVersionMessage(const QString &database, int version)
{
    return QCoreApplication::translate("velmora", "%1 was written by a newer version of Velmora "
                                                  "(database version %2; this program knows up "
                                                  "to %3).")
        .arg(database)
        .arg(version)
        .arg(kSchemaVersion);
}

} // namespace velmora
