/*
 * Runs the Python script below as a child process in a temporary folder, and reads back the files
 * it writes there. The constructor writes the script, makes a self-signed certificate with openssl
 * for the TLS modes, picks free ports, starts python3, and polls for a "ready" file; only then is
 * started() true. The read-back methods just open files under the folder and give empty results
 * when nothing was written. The destructor kills the process, since the script otherwise sleeps
 * for 300 seconds.
 */
#include "smtppeer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

namespace velmora::test {

namespace {

// The arguments are mode, SMTP port, output folder and POP3 port, where 0 means no POP3 server.
// Recipients starting with "refuse" get 550, and each accepted DATA makes the next msg<n> folder
// before writing its files. The authenticator accepts one login pair and appends each attempt to
// auth.txt. Auth and starttls require login, while plain and auth allow it without TLS. Starttls
// offers STARTTLS through tls_context, and smtps wraps the socket at once through ssl_context.
const char *const kScript = R"PY(
import sys, os, ssl, time, email, email.policy, socketserver, threading
from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult

mode, port, out, pop_port = sys.argv[1], int(sys.argv[2]), sys.argv[3], int(sys.argv[4])
count = [0]

def note(line):
    with open(os.path.join(out, 'log.txt'), 'a') as f:
        f.write(line + '\n')

class Handler:
    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address.startswith('refuse'):
            return '550 no such user here'
        envelope.rcpt_tos.append(address)
        return '250 OK'

    async def handle_DATA(self, server, session, envelope):
        count[0] += 1
        d = os.path.join(out, 'msg%d' % count[0])
        os.mkdir(d)
        def put(name, data):
            with open(os.path.join(d, name), 'wb') as f:
                f.write(data if isinstance(data, bytes) else data.encode('utf-8'))
        put('raw.eml', envelope.content)
        put('envelope.txt', envelope.mail_from + '\n' + '\n'.join(envelope.rcpt_tos))
        msg = email.message_from_bytes(envelope.content, policy=email.policy.default)
        put('headers.txt', '\n'.join('%s: %s' % (k, v) for k, v in msg.items()))
        put('subject.txt', str(msg['subject']))
        body = msg.get_body(preferencelist=('plain',))
        put('body.txt', (body.get_content() if body is not None else '').replace('\r\n', '\n').rstrip('\n'))
        for part in msg.iter_attachments():
            put('att-' + part.get_filename(), part.get_payload(decode=True))
        note('message %d' % count[0])
        return '250 OK'

def authenticator(server, session, envelope, mechanism, auth_data):
    ok = auth_data.login == b'mailer' and auth_data.password == b'S3cret pw'
    with open(os.path.join(out, 'auth.txt'), 'a') as f:
        f.write('%s %s %s\n' % (mechanism, auth_data.login.decode(), 'ok' if ok else 'refused'))
    return AuthResult(success=ok, handled=False)

class Pop3(socketserver.StreamRequestHandler):
    def handle(self):
        self.wfile.write(b'+OK ready\r\n')
        user = b''
        for line in self.rfile:
            words = line.strip().split(b' ', 1)
            verb = words[0].upper()
            arg = words[1] if len(words) > 1 else b''
            if verb == b'USER':
                user = arg
                self.wfile.write(b'+OK\r\n')
            elif verb == b'PASS':
                if user == b'mailer' and arg == b'S3cret pw':
                    note('pop3 login mailer')
                    self.wfile.write(b'+OK logged in\r\n')
                else:
                    self.wfile.write(b'-ERR wrong login\r\n')
            elif verb == b'QUIT':
                self.wfile.write(b'+OK bye\r\n')
                return
            else:
                self.wfile.write(b'-ERR unknown\r\n')

kw = {}
if mode in ('auth', 'starttls'):
    kw.update(authenticator=authenticator, auth_required=True)
if mode in ('plain', 'auth'):
    kw['auth_require_tls'] = False
if mode in ('starttls', 'smtps'):
    ctx = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    ctx.load_cert_chain(os.path.join(out, 'cert.pem'), os.path.join(out, 'key.pem'))
    kw['tls_context' if mode == 'starttls' else 'ssl_context'] = ctx
controller = Controller(Handler(), hostname='127.0.0.1', port=port, **kw)
controller.start()
if pop_port:
    socketserver.TCPServer.allow_reuse_address = True
    pop = socketserver.ThreadingTCPServer(('127.0.0.1', pop_port), Pop3)
    threading.Thread(target=pop.serve_forever, daemon=True).start()
open(os.path.join(out, 'ready'), 'w').write('1')
time.sleep(300)  # the test stops it long before; never left behind
controller.stop()
)PY";

// Listening on port 0 lets the system choose. The probe closes when it leaves scope, which leaves
// the number for the script to bind.
quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

} // namespace

SmtpPeer::SmtpPeer(Mode mode, bool withPop3)
{
    const QString dir = m_dir.path();
    QFile script(m_dir.filePath(QStringLiteral("peer.py")));
    script.open(QIODevice::WriteOnly);
    script.write(kScript);
    script.close();
    if (mode == StartTls || mode == Smtps) {
        QProcess openssl;
        openssl.setStandardOutputFile(QProcess::nullDevice());
        openssl.setStandardErrorFile(QProcess::nullDevice());
        openssl.start(QStringLiteral("openssl"),
                      {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                       QStringLiteral("rsa:2048"), QStringLiteral("-nodes"),
                       QStringLiteral("-keyout"), m_dir.filePath(QStringLiteral("key.pem")),
                       QStringLiteral("-out"), caFile(), QStringLiteral("-days"),
                       QStringLiteral("1"), QStringLiteral("-subj"),
                       QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                       QStringLiteral("subjectAltName=IP:127.0.0.1")});
        // Waits up to 30 s; returning here leaves m_started false with the error set.
        if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0) {
            m_error = QStringLiteral("openssl could not make a test certificate");
            return;
        }
    }
    m_port = freePort();
    m_pop3Port = withPop3 ? freePort() : 0;
    // Indexed by Mode, so this order must match Plain, Auth, StartTls, Smtps.
    static const char *const modes[] = {"plain", "auth", "starttls", "smtps"};
    // The server's own warnings and tracebacks go to a file beside its messages.
    m_process.setStandardOutputFile(m_dir.filePath(QStringLiteral("peer.log")));
    m_process.setStandardErrorFile(m_dir.filePath(QStringLiteral("peer.log")));
    m_process.start(QStringLiteral("/usr/bin/python3"),
                    {script.fileName(), QLatin1String(modes[mode]), QString::number(m_port), dir,
                     QString::number(m_pop3Port)});
    // Polls every 50 ms for up to 15 s. A script that exits early ends the wait at once, with the
    // same error.
    const QDeadlineTimer deadline(15000);
    while (!deadline.hasExpired()) {
        if (m_process.state() == QProcess::NotRunning) break;
        if (QFile::exists(m_dir.filePath(QStringLiteral("ready")))) {
            m_started = true;
            return;
        }
        QThread::msleep(50);
    }
    m_error = QStringLiteral("aiosmtpd did not start");
}

// m_process is declared after m_dir, so it is destroyed first, and the folder is removed only
// after the process has gone.
SmtpPeer::~SmtpPeer()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

// Counts the msg* folders. Because the script makes a folder before writing its files, a message
// still being written already counts.
int SmtpPeer::messageCount() const
{
    return int(QDir(m_dir.path())
                   .entryList({QStringLiteral("msg*")}, QDir::Dirs | QDir::NoDotAndDotDot)
                   .size());
}

QByteArray SmtpPeer::file(int n, const QString &name) const
{
    // n is 1-based, as the script counts; a missing file gives empty bytes.
    QFile f(m_dir.filePath(QStringLiteral("msg%1/").arg(n) + name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList SmtpPeer::attachments(int n) const
{
    QStringList names;
    // Entries come sorted by name, with the 4-character "att-" prefix cut off.
    for (const QString &f : QDir(m_dir.filePath(QStringLiteral("msg%1").arg(n)))
                                .entryList({QStringLiteral("att-*")}, QDir::Files, QDir::Name))
        names << f.mid(4);
    return names;
}

QString SmtpPeer::log() const
{
    QFile f(m_dir.filePath(QStringLiteral("log.txt")));
    // Empty when no login or message has been noted yet.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

QString SmtpPeer::auth() const
{
    QFile f(m_dir.filePath(QStringLiteral("auth.txt")));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace velmora::test
