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
    QByteArray address; // the client's address, for throttling and the log
};

// Routes a request to its page: the query's values percent-decoded, "+" kept (a plus in SQL is
// a plus); getdata and exedata take their statement from a POST body "ID=..." too. A known page
// asked by a method it does not take answers 405, an unknown page 404.
PageReply handleWebRequest(WebPages &pages, const WebRequest &request);

} // namespace velmora
