#pragma once

#include "core/database.h"
#include "core/datasource.h"
#include "core/result.h"
#include "core/viewcolumntypes.h"

#include <QHash>
#include <QString>
#include <QVector>

#include <memory>

struct pg_conn;
struct pg_result;

namespace velmora {

class PgConnection;
class Recordset;

// A Velmora database on a PostgreSQL server, the counterpart of Database for a file, for the
// desktop program (the direct PostgreSQL connection) and for velmora-webdb alike:
//
// - one libpq connection per connection string per thread, opened on first use on that thread
//   and kept until the thread ends (open() returns this thread's one; never hand it to another);
// - every program SQL text goes through translateForPostgres, so the same texts run here;
// - record sets read with their field types (dates by the jetdate domain, view columns by the
//   type registry) and their base table and column, so that they can be saved;
// - saveRecordset writes a batch in one transaction with the optimistic comparison of the file:
//   the key plus the values as read of the changed columns (texts with case); a row changed or
//   deleted by someone else since it was read fails the whole save with a conflict message;
//   new rows get their keys through RETURNING;
// - transactions nest as on a file (savepoints inside, rollback unless committed); a failed read
//   inside a transaction leaves the transaction usable, as on a file;
// - the read-only check is a READ ONLY transaction: a statement that writes fails there.
// A database without the Velmora stamp, or with a newer schema version, is refused on open.
class PgDatabase final : public DataSource, public TransactionHost
{
public:
    enum class Access { ReadWrite, ReadOnly };

    static Result<PgDatabase *> open(const QString &conninfo);
    // Closes this thread's connection (false while a transaction is open on it).
    static bool close(const QString &conninfo);
    static void closeAll();

    ~PgDatabase() override;
    PgDatabase(const PgDatabase &) = delete;
    PgDatabase &operator=(const PgDatabase &) = delete;

    const QString &conninfo() const { return m_conninfo; }
    // "database on host:port", for messages: never the password.
    const QString &displayName() const { return m_name; }
    PgConnection &connection() { return *m_conn; }
    // The schema version the database carries (kSchemaVersion or older).
    int schemaVersion() const { return m_schemaVersion; }
    // What the check of the database's objects found and allowed (indexes of its own).
    const QStringList &schemaWarnings() const { return m_schemaWarnings; }

    // ReadOnly begins the outermost transaction READ ONLY; inside an open transaction it is a
    // savepoint like any other (and cannot make a write transaction read-only).
    Transaction transaction(Access access = Access::ReadWrite);
    bool inTransaction() const { return m_level > 0; }

    Status openRecordset(Recordset &rs, const QString &sql) override;
    // Reads in a transaction of its own that is READ ONLY, so a text that would write fails and
    // changes nothing; refused inside an open transaction, which may have written already.
    // `prelude`, when given, runs first in that transaction (velmora-webdb's role for its
    // clients' SQL), so that it holds for the read and ends with it.
    Status openReadOnlyRecordset(Recordset &rs, const QString &sql,
                                 const QString &prelude = QString());
    Status saveRecordset(Recordset &rs) override;
    // Runs one program SQL text that returns no rows (a transaction of its own, or a savepoint).
    Status execute(const QString &sql) override;
    // The key this connection last inserted into `table` (currval of its identity sequence).
    Result<qint64> lastInsertedKey(const QString &table,
                                   const QString &keyColumn = QStringLiteral("PKey"));

    const QVector<DatabaseError> &lastErrors() const { return m_errors; }

    // The ADO type of a PostgreSQL type name ("jetdate" -> 7, "int4" -> 3, "citext" -> 202, ...).
    static int adoTypeOfPgType(const QString &typeName);

private:
    struct Column
    {
        QString name;
        QString typeName;
        bool key = false;
        bool identity = false;
        bool notNull = false;
    };
    struct Relation
    {
        QString name;
        bool isView = false;
        QHash<int, Column> columns; // by attnum
    };

    class SaveEngine;
    template <class> friend class ConnectionRegistry;
    bool transactionAlive() const { return m_level > 0 || m_failedLevels > 0; }

    explicit PgDatabase(QString conninfo);
    Status connect();
    Status failWith(const QString &message, int number = 1);
    Status begin(Access access);
    Status endLevel(int level, bool commit) override;
    void failedTransactionEnded() override { --m_failedLevels; }
    bool reconnectIfLost();
    // Runs one statement with text parameters; null on failure with the error recorded.
    pg_result *run(const QString &sql, const QVector<QVariant> &params, QString *error);
    // run() for a statement that starts a unit of work (a BEGIN, a read outside a transaction):
    // a connection found lost there (the server restarted) is opened again and the statement
    // sent once more, which is safe since nothing of the unit has happened yet.
    pg_result *runFirst(const QString &sql, QString *error);
    Status readRows(pg_result *res, const QString &sql, Recordset &rs);
    Status readInSavepoint(Recordset &rs, const QString &sql);
    const Relation *relation(unsigned oid);
    // The view column registry and the schema's spelling of names; once, outside transactions.
    void loadViewRegistry();

    QString m_conninfo;
    QString m_name;
    std::unique_ptr<PgConnection> m_conn;
    int m_schemaVersion = 0;
    QStringList m_schemaWarnings;
    int m_level = 0;
    int m_failedLevels = 0;
    QString m_failedError;
    QHash<unsigned, Relation> m_relations;
    bool m_viewRegistryLoaded = false;
    ViewColumnTypes m_viewTypes;
    QHash<QString, QString> m_spellings; // lower case -> the schema's spelling
    QVector<DatabaseError> m_errors;
};

// The schema version of a PostgreSQL database: its stamp, or 1 for a database of the first
// releases, which carried none (recognised by the program's tables). One that is not Velmora's,
// or that a newer version wrote, is refused; `name` says which database in the message.
Result<int> readPostgresSchemaVersion(PgConnection &db, const QString &name);

// The connection string of the direct PostgreSQL kind, which the data-access procedures route to
// PgDatabase, and back; "" when `connectString` is of another kind.
QString postgresConnectString(const QString &conninfo);
QString connectionPostgresInfo(const QString &connectString);

} // namespace velmora
