#pragma once

#include <QString>

namespace velmora {

// HTTP GET of one address; the body as text, "" on failure. A connection that cannot be made
// is tried again until 5 seconds have passed since the first try; after those 5 seconds the
// request is given up also when the server took the connection and never answered, and what
// arrived so far is returned. The body is read as the reply's charset says, else as UTF-8.
// No proxy, no cache, agent "Velmora". The program goes on answering events while it waits.
QString HttpGetText(const QString &address);

} // namespace velmora
