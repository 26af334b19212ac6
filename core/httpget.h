#pragma once

#include <QByteArray>
#include <QString>

namespace velmora {

// HTTP GET of one address; the body as text, "" on failure. A connection that cannot be made
// is tried again until 5 seconds have passed since the first try; after those 5 seconds the
// request is given up also when the server took the connection and never answered, and what
// arrived so far is returned. The body is read as the reply's charset says, else as UTF-8.
// No proxy, no cache, agent "Velmora". The program goes on answering events while it waits.
// HTTPS addresses trust the system's certificates and the file named by the setting "CAFile"
// of section "PlanMain".
QString HttpGetText(const QString &address);

// One request as HttpGetText makes it, with what the remote database needs besides: a cookie,
// a posted body and the reply's status and headers.
struct HttpRequest
{
    QString address;
    QByteArray cookie; // sent as the Cookie header when not empty
    bool post = false; // POST `body` instead of GET
    QByteArray body;
    QByteArray contentType; // of the posted body
    int deadlineMs = 5000;  // the whole exchange, connection retries included
};

struct HttpReply
{
    bool answered = false; // the server sent an HTTP status
    int status = 0;
    QByteArray body;
    QByteArray contentType;
    QByteArray setCookie; // the Set-Cookie header, "" when none
    int retryAfter = 0;   // the Retry-After header in seconds, 0 when none
    QString error;        // why there is no answer (or "")
};

HttpReply httpExchange(const HttpRequest &request);

// The body of a reply as text: as its charset says, else as UTF-8.
QString httpBodyText(const HttpReply &reply);

} // namespace velmora
