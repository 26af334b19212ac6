/*
 * Runs a throwaway PostgreSQL server for tests through initdb and pg_ctl. The constructor
 * initialises a data folder and starts the server, leaving m_error empty only when that succeeded.
 * run turns each failed command into a message, and conninfo and createDatabase reach the server
 * over TCP on m_port.
 */
#include "tests/support/pgcluster.h"

#include "core/pgconnection.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>

#include <unistd.h>

namespace velmora::test {
namespace {

const QString kBin = QStringLiteral("/usr/lib/postgresql/15/bin/");

// Gets an unused port by listening on port 0, and returns 0 if listening fails; the port is freed
// again when probe goes out of scope.
int freePort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0)) return 0;
    return probe.serverPort();
}

} // namespace

PgCluster::PgCluster()
    : m_dir(std::make_unique<QTemporaryDir>(QStringLiteral("/tmp/velmora-pg-XXXXXX")))
{
    if (!m_dir->isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return;
    }
    // Widens the folder to 0755 so that the postgres user can enter it when commands run under su.
    QFile::setPermissions(m_dir->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                             QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                             QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                             QFileDevice::ExeOther);
    const QString data = m_dir->filePath(QStringLiteral("pg"));
    if (geteuid() == 0) {
        QDir().mkpath(data);
        // As root the data folder is made first and handed to postgres, since initdb then runs as
        // that user.
        if (const QString e = run(QStringLiteral("chown postgres %1").arg(data)); !e.isEmpty()) {
            m_error = e;
            return;
        }
    }
    m_error = run(QStringLiteral("%1initdb -D %2 -A trust -U postgres").arg(kBin, data));
    if (!m_error.isEmpty()) return;
    // The probed port may be taken before pg_ctl binds it, so up to three fresh ports are tried.
    for (int attempt = 0; attempt < 3 && !m_started; ++attempt) {
        m_port = freePort();
        m_error = run(QStringLiteral("%1pg_ctl -D %2 -l %2/log -w start -o "
                                     "'-p %3 -k %2 -c listen_addresses=127.0.0.1 -c fsync=off'")
                          .arg(kBin, data)
                          .arg(m_port));
        m_started = m_error.isEmpty();
    }
}

PgCluster::~PgCluster()
{
    // The server is stopped here, before m_dir is destroyed and removes the data folder.
    if (m_started)
        run(QStringLiteral("%1pg_ctl -D %2 -m immediate stop")
                .arg(kBin, m_dir->filePath(QStringLiteral("pg"))));
}

QString PgCluster::run(const QString &command)
{
    QProcess p;
    if (geteuid() == 0 && !command.startsWith(u"chown"))
        p.start(QStringLiteral("su"), {QStringLiteral("postgres"), QStringLiteral("-s"),
                                       QStringLiteral("/bin/sh"), QStringLiteral("-c"), command});
    else
        p.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command});
    // Waits up to two minutes; a timeout, a crash or a nonzero exit returns the command followed
    // by its standard error.
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return command + QStringLiteral(": ") + QString::fromLocal8Bit(p.readAllStandardError());
    return {};
}

QString PgCluster::conninfo(const QString &database) const
{
    return QStringLiteral("host=127.0.0.1 port=%1 user=postgres dbname=%2")
        .arg(m_port)
        .arg(database);
}

QString PgCluster::createDatabase(const QString &name)
{
    auto db = velmora::PgConnection::open(conninfo(QStringLiteral("postgres")));
    if (!db) return db.error();
    const Status st = (*db)->exec(QStringLiteral("CREATE DATABASE %1").arg(name));
    return st ? QString() : st.error();
}

} // namespace velmora::test
