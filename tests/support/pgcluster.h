#pragma once

#include <QString>

#include <memory>

class QTemporaryDir;

namespace velmora::test {

// A PostgreSQL cluster of its own on 127.0.0.1 and a free port, in a temporary folder, for the
// tests that meet a real server. PostgreSQL refuses to run as root, so as root initdb and pg_ctl
// run as the user postgres. Stopped and removed when the object goes.
class PgCluster
{
public:
    PgCluster();
    ~PgCluster();
    PgCluster(const PgCluster &) = delete;
    PgCluster &operator=(const PgCluster &) = delete;

    // Empty when the cluster runs, else why it does not.
    const QString &error() const { return m_error; }
    // Creates an empty database; empty on success, else the reason.
    QString createDatabase(const QString &name);
    QString conninfo(const QString &database) const;

private:
    QString run(const QString &command);
    std::unique_ptr<QTemporaryDir> m_dir;
    int m_port = 0;
    bool m_started = false;
    QString m_error;
};

} // namespace velmora::test
