#pragma once

#include "server/webpages.h"

#include <QByteArray>

namespace velmora {

// One request as the HTTP layer hands it over: what the pages need of it, no socket.
struct WebRequest
{
    QByteArray method; // "GET", "POST"
    QByteArray target; // path and raw query: "/getdata.asp?ID=select%20..."
    QByteArray cookie; // the Cookie header, "" when none
    QByteArray body;
};

// Routes a request to its page: the query's values percent-decoded, "+" kept (a plus in SQL is
// a plus). An unknown page or method answers 404.
PageReply handleWebRequest(WebPages &pages, const WebRequest &request);

} // namespace velmora
