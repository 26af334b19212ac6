/*
 * Tests HttpGetText, which fetches a URL and returns the reply body as text, or an empty string
 * when the address is bad or no answer comes. LocalServer answers from the same thread's event
 * loop, so HttpGetText has to keep processing events while it waits for a reply.
 */
#include "core/httpget.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

using namespace velmora;

namespace {

// A server on 127.0.0.1 that answers each request with `reply` (or never, when it is empty)
// and remembers the requests it got.
class LocalServer
{
public:
    // Listens on a port the system picks; url() reads that port back.
    explicit LocalServer(QByteArray reply)
        : m_reply(std::move(reply))
    {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    m_request += socket->readAll();
                    // Replies only after the blank line that ends the request headers. With an
                    // empty reply it keeps reading and never writes anything.
                    if (!m_request.contains("\r\n\r\n") || m_reply.isEmpty()) return;
                    socket->write(m_reply);
                    // Closing after the reply, together with "Connection: close", marks the end of
                    // the body.
                    socket->disconnectFromHost();
                });
            }
        });
    }
    QString url(const char *path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }
    // Everything read from every client, in order, so tests can check the request line and
    // headers.
    QByteArray m_request;

private:
    QTcpServer m_server;
    QByteArray m_reply;
};

} // namespace

TEST(HttpGetText, ReadsTheBodyInTheCharsetTheReplyNames)
{
    LocalServer latin("HTTP/1.1 200 OK\r\nContent-Type: text/plain; charset=windows-1252\r\n"
                      "Content-Length: 5\r\nConnection: close\r\n\r\ncaf\xe9!");
    // The body is decoded with the charset named in Content-Type, and the query in the request
    // line arrives unchanged.
    EXPECT_EQ(HttpGetText(latin.url("/getdata.asp?ID=select%201")), QString::fromUtf8("café!"));
    EXPECT_TRUE(latin.m_request.startsWith("GET /getdata.asp?ID=select%201 HTTP/1.1"));
    EXPECT_TRUE(latin.m_request.contains("User-Agent: Velmora"));

    LocalServer utf8("HTTP/1.1 404 Not Found\r\nContent-Length: 7\r\nConnection: close\r\n\r\n"
                     "\xc3\xa4 gone");
    EXPECT_EQ(HttpGetText(utf8.url("/x")), QString::fromUtf8("ä gone"))
        << "an error page is the server's answer too";
    // An address that cannot be parsed gives an empty string.
    EXPECT_EQ(HttpGetText("not an address"), "");
}

TEST(HttpGetText, AServerThatNeverAnswersGivesNothingAfterFiveSeconds)
{
    LocalServer silent{QByteArray()};
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(HttpGetText(silent.url("/exedata.asp?ID=x")), "");
    // Bounds of 5 to 7 seconds check that the wait ends at the five-second timeout and not much
    // later.
    EXPECT_GE(clock.elapsed(), 5000);
    EXPECT_LT(clock.elapsed(), 7000);
}
