#pragma once

#include <QString>

namespace velmora {

// The address of the remote web database as the settings keep it ("WebService"): the typed
// text trimmed, without a leading "http://" (in any case), ending with "/" or "\"; an address
// typed with "https://" keeps its scheme, so that it stays encrypted. "" stays "".
QString normalizeWebAddress(const QString &typed);

// The base of the server pages for a stored address: "http://" + the address, or the address
// as it stands when it starts with "https://". Backslashes become slashes, as the old Windows
// client's HTTP library read them.
QString webBaseUrl(const QString &stored);

} // namespace velmora
