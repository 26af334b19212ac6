#pragma once

#include <QHash>
#include <QString>

namespace velmora {

// The connections of one kind that this thread opened, by what names the database; each is
// deleted when the thread ends. A connection with a transaction alive is never closed.
template <class Connection> class ConnectionRegistry
{
public:
    static QHash<QString, Connection *> &connections()
    {
        thread_local Holder holder;
        return holder.connections;
    }

    // False while a transaction is alive on the connection.
    static bool close(const QString &key)
    {
        Connection *c = connections().value(key);
        if (!c) return true;
        if (c->transactionAlive()) return false;
        connections().remove(key);
        delete c;
        return true;
    }

    static void closeAll()
    {
        auto &all = connections();
        for (auto it = all.begin(); it != all.end();) {
            if (it.value()->transactionAlive()) {
                ++it;
                continue;
            }
            delete it.value();
            it = all.erase(it);
        }
    }

private:
    struct Holder
    {
        QHash<QString, Connection *> connections;
        ~Holder() { qDeleteAll(connections); }
    };
};

} // namespace velmora
