#pragma once

#include <QIcon>
#include <QString>

namespace velmora {

// The pictures of the list windows' image list, by key: "const", "user", "dollar", "enum",
// "product2", "person", "product", "project", "company", "lt". An unknown key gives a null icon.
QIcon kindIcon(const QString &key);

} // namespace velmora
