#pragma once

#include <QIcon>
#include <QString>

namespace velmora {

// The toolbar pictures, drawn so that they need no icon theme.
QIcon toolbarIcon(const QString &buttonName);

} // namespace velmora
