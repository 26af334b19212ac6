/*
 * Runs a dovecot POP3 and IMAP server for tests from a private temporary folder. The constructor
 * lays out a Maildir owned by nobody:nogroup and picks free loopback ports. With TLS it also makes
 * a self-signed certificate with openssl. It then writes the configuration and password file,
 * starts the daemon and waits for its pid file. Tests drop messages straight into the Maildir with
 * deliver or deliverTo and read the server's effects back from the same folders. Any setup failure
 * leaves m_pid at 0 with the reason in m_error, and the destructor stops the daemon by pid.
 */
#include "dovecot.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QThread>

#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora::test {

namespace {

// Listening on port 0 lets the system pick an unused loopback port; the probe closes when it
// leaves scope, which frees the number for dovecot.
quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// The static userdb runs mail access as nobody:nogroup, so the Maildir parts must belong to them;
// if either name is unknown or chown fails, the path keeps its owner.
void chownNobody(const QString &path)
{
    const passwd *pw = getpwnam("nobody");
    const group *gr = getgrnam("nogroup");
    if (pw && gr) (void)::chown(QFile::encodeName(path).constData(), pw->pw_uid, gr->gr_gid);
}

bool writeText(const QString &path, const QByteArray &text)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
}

} // namespace

// Runs a helper program to its end; a timeout after 30 s or a nonzero exit stores the program name
// and its stderr in m_error and returns false.
bool Dovecot::run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        m_error = program + ": " + QString::fromLocal8Bit(p.readAllStandardError());
        return false;
    }
    return true;
}

Dovecot::Dovecot(Tls tls, const QString &user, const QString &password)
    : m_dir(QDir::tempPath() + "/velmora-dovecot-XXXXXX")
{
    // The chmod to 0755 lets processes that do not run as the test's user reach the configuration
    // and the Maildir below this folder.
    const QString d = m_dir.path();
    ::chmod(QFile::encodeName(d).constData(), 0755);
    for (const char *sub : {"run", "state", "mail/user/Maildir/new", "mail/user/Maildir/cur",
                            "mail/user/Maildir/tmp"})
        QDir().mkpath(d + "/" + sub);
    // Only mail and below change owner; run and state stay the test user's.
    for (const char *sub : {"mail", "mail/user", "mail/user/Maildir", "mail/user/Maildir/new",
                            "mail/user/Maildir/cur", "mail/user/Maildir/tmp"})
        chownNobody(d + "/" + sub);
    // Without TLS the pop3s and imaps ports stay 0, and that 0 is still written into their
    // listeners below.
    m_pop3 = freePort();
    m_pop3s = tls == Tls::Enabled ? freePort() : 0;
    m_imap = freePort();
    m_imaps = tls == Tls::Enabled ? freePort() : 0;
    if (tls == Tls::Enabled &&
        !run("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", d + "/key.pem",
                         "-out", d + "/cert.pem", "-days", "1", "-subj", "/CN=127.0.0.1", "-addext",
                         "subjectAltName=IP:127.0.0.1"}))
        return;
    const QByteArray D = QFile::encodeName(d);
    QByteArray conf = "protocols = pop3 imap\n"
                      "listen = 127.0.0.1\n"
                      "base_dir = " +
                      D +
                      "/run\n"
                      "state_dir = " +
                      D +
                      "/state\n"
                      "log_path = " +
                      D + "/dovecot.log\n";
    // The '<' prefix makes dovecot read the certificate and key from those files.
    if (tls == Tls::Enabled)
        conf += "ssl = yes\nssl_cert = <" + D + "/cert.pem\nssl_key = <" + D + "/key.pem\n";
    else
        conf += "ssl = no\n";
    // The static userdb gives every login the home mail/<login>, where mail_location finds
    // Maildir; the empty chroot settings keep the login and anvil services in the normal file
    // system.
    conf += "disable_plaintext_auth = no\n"
            "auth_mechanisms = plain\n"
            "passdb {\n  driver = passwd-file\n  args = scheme=PLAIN " +
            D +
            "/passwd\n}\n"
            "userdb {\n  driver = static\n  args = uid=nobody gid=nogroup home=" +
            D +
            "/mail/%u\n}\n"
            "mail_location = maildir:~/Maildir\n"
            "first_valid_uid = 1\n"
            "default_login_user = dovenull\n"
            "default_internal_user = root\n"
            "default_internal_group = root\n"
            "service pop3-login {\n"
            "  inet_listener pop3 {\n    port = " +
            QByteArray::number(m_pop3) +
            "\n  }\n"
            "  inet_listener pop3s {\n    port = " +
            QByteArray::number(m_pop3s) + "\n" + (tls == Tls::Enabled ? "    ssl = yes\n" : "") +
            "  }\n  chroot =\n}\n"
            "service imap-login {\n"
            "  inet_listener imap {\n    port = " +
            QByteArray::number(m_imap) +
            "\n  }\n"
            "  inet_listener imaps {\n    port = " +
            QByteArray::number(m_imaps) + "\n" + (tls == Tls::Enabled ? "    ssl = yes\n" : "") +
            "  }\n  chroot =\n}\n"
            "service anvil {\n  chroot =\n}\n";
    // passwd-file fields: user, {PLAIN}password, empty uid, gid and gecos, the home folder, then
    // empty shell and extra fields.
    if (!writeText(d + "/dovecot.conf", conf) ||
        !writeText(d + "/passwd", user.toUtf8() + ":{PLAIN}" + password.toUtf8() + "::::" + D +
                                      "/mail/user::\n")) {
        m_error = "cannot write the configuration";
        return;
    }
    if (!run("dovecot", {"-c", d + "/dovecot.conf"})) return;
    // The master daemonises; it is ready once it has written its pid and listens.
    for (int i = 0; i < 100 && m_pid == 0; ++i) {
        QFile pidFile(d + "/run/master.pid");
        if (pidFile.open(QIODevice::ReadOnly)) m_pid = pidFile.readAll().trimmed().toLongLong();
        if (m_pid == 0) QThread::msleep(50);
    }
    if (m_pid == 0) m_error = "dovecot did not start: " + log();
}

Dovecot::~Dovecot()
{
    // No pid was read, so there is nothing to stop.
    if (m_pid <= 0) return;
    ::kill(pid_t(m_pid), SIGTERM);
    // The master is not our child: it is gone once it is no process or only a zombie left for
    // whoever adopted it.
    auto alive = [this] {
        QFile stat(QString("/proc/%1/stat").arg(m_pid));
        if (!stat.open(QIODevice::ReadOnly)) return false;
        const QByteArray s = stat.readAll();
        // The state letter follows ") " after the command name; the last ')' is used in case the
        // name holds one, e.g. "123 (dovecot) S ..." gives "S".
        const qsizetype close = s.lastIndexOf(')');
        return close > 0 && s.mid(close + 2, 1) != "Z";
    };
    // Waits at most 200 × 25 ms = 5 s, so the server is down before m_dir's destructor removes the
    // folder after this body.
    for (int i = 0; i < 200 && alive(); ++i)
        QThread::msleep(25);
}

// Each call writes a fresh key pair over other-key.pem and other.pem; the path comes back whether
// or not openssl succeeded, with a failure left in m_error.
QString Dovecot::otherCertFile()
{
    const QString d = m_dir.path();
    run("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout",
                    d + "/other-key.pem", "-out", d + "/other.pem", "-days", "1", "-subj",
                    "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"});
    return d + "/other.pem";
}

QString Dovecot::log() const
{
    QFile f(m_dir.filePath("dovecot.log"));
    return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()) : QString();
}

// Maildir-style names use a made-up time of 1700000000 + count: the first two are
// 1700000000.M0P1.test and 1700000001.M1P1.test, so they sort in delivery order.
bool Dovecot::deliver(const QByteArray &message)
{
    const QString path = m_dir.filePath(QString("mail/user/Maildir/new/%1.M%2P1.test")
                                            .arg(1700000000 + m_delivered)
                                            .arg(m_delivered));
    // Counted before writing, so a failed write still uses up its number; deliverTo shares the
    // counter, keeping names unique across folders.
    ++m_delivered;
    if (!writeText(path, message)) return false;
    chownNobody(path);
    return true;
}

bool Dovecot::deliverTo(const QString &folder, const QByteArray &message)
{
    // Maildir++: a folder is ".name" beside new/, cur/ and tmp/.
    const QString base = m_dir.filePath("mail/user/Maildir/." + folder);
    for (const char *sub : {"", "/new", "/cur", "/tmp"}) {
        QDir().mkpath(base + sub);
        chownNobody(base + sub);
    }
    const QString path =
        base + QString("/new/%1.M%2P1.test").arg(1700000000 + m_delivered).arg(m_delivered);
    ++m_delivered;
    if (!writeText(path, message)) return false;
    chownNobody(path);
    return true;
}

int Dovecot::seenOnServer() const
{
    // A message the server has looked at moves to cur/ as "name:2,FLAGS"; S is \Seen.
    int seen = 0;
    for (const QString &name :
         QDir(m_dir.filePath("mail/user/Maildir/cur")).entryList(QDir::Files)) {
        // Only flags after ":2," count: "x:2,RS" is seen, while "x:2,R" and a name without ":2,"
        // are not.
        const qsizetype info = name.indexOf(":2,");
        if (info >= 0 && name.mid(info + 3).contains('S')) ++seen;
    }
    return seen;
}

// Only INBOX is counted, not tmp or other folders; a move from new to cur keeps the total.
int Dovecot::messagesOnServer() const
{
    const QString base = m_dir.filePath("mail/user/Maildir/");
    return QDir(base + "new").entryList(QDir::Files).size() +
           QDir(base + "cur").entryList(QDir::Files).size();
}

} // namespace velmora::test
