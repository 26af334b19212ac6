#pragma once

#include "core/result.h"

#include <QString>
#include <QStringList>

#include <QHash>

#include <memory>
#include <mutex>

namespace velmora {

class Recordset;
class Session;

// The database behind velmora-webdb. Every call runs on a worker thread for the session that
// acts on it (Session::current()), on that thread's own connection. A back end answers for what
// reaches its engine: only reads from "getdata.asp", passwords never read, and every write
// with the acting user's rights.
class WebStore
{
public:
    virtual ~WebStore() = default;

    // Points a fresh session at this database (its connection state).
    virtual void bind(Session &session) const = 0;
    // Checks the pair as the local logon does and fills the acting session; false for a wrong
    // pair. Both stores use the data layer's own logon against the bound database.
    Result<bool> logon(const QString &userName, const QString &password);
    // Reads the acting user's status and rights afresh; false when the user is gone.
    Result<bool> refreshUser();
    // One statement that only reads; password columns are left out of the rows.
    virtual Status query(const QString &sql, Recordset &rs) = 0;
    // The posted changes in one transaction, with the optimistic check and the rights of the
    // local save; new rows get their keys in `rs`. A client never sees a password, so a
    // password it sets is a plain set: only its other changes are compared with what it read.
    Status save(Recordset &rs);
    // One DELETE or UPDATE, with the acting user's Edit right on every table it writes.
    // `written` gets the tables it writes (or would have), for the log.
    virtual Status execute(const QString &sql, QStringList *written) = 0;
    // Each statement of a client ends with an error after `seconds`.
    void setQuerySeconds(int seconds) { m_querySeconds = seconds; }
    int querySeconds() const { return m_querySeconds; }
    // The server is stopping: statements that run end now.
    static void stopStatements();
    static bool stopping();
    // The message of a statement that ran past its limit.
    QString overTimeMessage() const;

    // Before serving: passwords still stored as plain text are replaced by their hashes; the
    // names of the administrators whose password is empty.
    Result<QStringList> secureUsers();

protected:
    // Writes `rs` to this store's database (inside the transaction save() holds).
    virtual Status saveRows(Recordset &rs) = 0;
    // The primary key column of `table` as the database defines it; fails for a table that is
    // not there.
    virtual Result<QString> keyColumnOf(const QString &table) = 0;

private:
    // Tables' keys, asked once per table: the schema does not change under a running server.
    Result<QString> cachedKeyColumnOf(const QString &table);

    int m_querySeconds = 30;
    std::mutex m_keysMutex;
    QHash<QString, QString> m_keys;
    // The posted rows with the keys of their tables as the database says, whatever the post
    // claims; refuses a key given to a new row and the names by which a file's rows alias it.
    Status withTrueKeys(Recordset &rs);
};

// The SQLite file `path`; fails when it is not a Velmora database that can be opened.
Result<std::unique_ptr<WebStore>> openSqliteWebStore(const QString &path);

// The PostgreSQL database `conninfo` (libpq's connection string). Sets up the two roles web
// clients' SQL runs as (velmora_web_reader, velmora_web_writer), which never read a password;
// fails when that is not allowed or when the database is not a Velmora database.
Result<std::unique_ptr<WebStore>> openPgWebStore(const QString &conninfo);

// Whether a column holds passwords and must never leave the server.
bool isSecretColumn(const QString &table, const QString &column);
// The rows of `rs` with every value of its password columns Null; the columns stay, so that a
// client can set a password.
Recordset withSecretsBlanked(const Recordset &rs);

} // namespace velmora
