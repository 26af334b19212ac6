/*
 * Connects the program's record sets to a PostgreSQL database, one PgDatabase per conninfo shared
 * through a registry. connect checks the schema and loads the spelling of names and the types of
 * view columns. Reads translate the program's SQL and run it through run, which reconnects when it
 * may and records each error in m_errors; the result becomes a Recordset whose fields carry
 * spelling, type and base table. Writes nest through transaction, begin and endLevel. m_level
 * counts the open levels, with savepoints standing for all but the first, and m_failedLevels makes
 * every level requested after a failed begin fail.
 */
#include "core/pgdatabase.h"

#include "core/batchsave.h"
#include "core/connectionregistry.h"
#include "core/conversions.h"
#include "core/pgconnection.h"
#include "core/pgdialect.h"
#include "core/recordset.h"
#include "core/schemaobjects.h"
#include "core/schemaversion.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QRegularExpression>

#include <libpq-fe.h>

namespace velmora {
namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("velmora::PgDatabase", text);
}

// A PostgreSQL connect string is this prefix followed by a libpq conninfo; postgresConnectString
// adds it and connectionPostgresInfo strips it.
const QLatin1String kConnectPrefix("Provider=PostgreSQL;Conninfo=");

QHash<QString, PgDatabase *> &registry()
{
    return ConnectionRegistry<PgDatabase>::connections();
}

// Type ids of the built-in types (pg_type.h), which libpq does not export.
constexpr Oid kBool = 16, kBytea = 17, kInt8 = 20, kInt2 = 21, kInt4 = 23, kFloat4 = 700,
              kFloat8 = 701, kNumeric = 1700;

// PostgreSQL folds unquoted names to lower case; every name the schema made is such a name.
QString quoteName(const QString &name)
{
    // Example: PKey becomes "pkey", and a double quote inside a name is doubled.
    QString quoted = name.toLower();
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

QByteArray parameterText(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Bool:
        // Booleans go as 1 and 0, which PostgreSQL accepts as boolean text.
        return v.toBool() ? "1" : "0";
    case QMetaType::Double:
    case QMetaType::Float:
        // Seventeen digits give back the very double, so the optimistic comparison is exact.
        return QByteArray::number(v.toDouble(), 'g', 17);
    case QMetaType::QDateTime:
        // Dates and times go as serial day numbers, written with the same seventeen digits.
        return QByteArray::number(serialFromDateTime(v.toDateTime()), 'g', 17);
    case QMetaType::QDate:
        return QByteArray::number(serialFromDate(v.toDate()), 'g', 17);
    case QMetaType::QByteArray:
        // Bytes go in PostgreSQL's hex text form: "\x" followed by two hex digits per byte.
        return "\\x" + v.toByteArray().toHex();
    default:
        return v.toString().toUtf8();
    }
}

bool isTextType(int type)
{
    return type == AdoType::VarWChar || type == AdoType::LongVarWChar;
}

// The names of a text as written, by their lower-case form, so that fields keep the spelling
// the program used ("PKey", not "pkey").
QHash<QString, QString> spellings(const QString &sql)
{
    QHash<QString, QString> out;
    // A column named with AS is called so, whatever the spelling of the column it reads.
    static const QRegularExpression alias(QStringLiteral("\\bAS\\s+([A-Za-z_][\\w$]*)"),
                                          QRegularExpression::CaseInsensitiveOption);
    // Aliases are taken first, so they win over other spellings. Example: in "select pkey AS Id
    // from Task where id=3", the name "id" maps to Id.
    auto aliases = alias.globalMatch(sql);
    while (aliases.hasNext()) {
        const QString a = aliases.next().captured(1);
        if (!out.contains(a.toLower())) out.insert(a.toLower(), a);
    }
    // Then every identifier-like word is taken, keywords included, and only its first spelling
    // counts. In "select PKey from Task where pkey=1", pkey maps to PKey.
    static const QRegularExpression word(QStringLiteral("[A-Za-z_][\\w$]*"));
    auto it = word.globalMatch(sql);
    while (it.hasNext()) {
        const QString w = it.next().captured(0);
        const QString lower = w.toLower();
        if (!out.contains(lower)) out.insert(lower, w);
    }
    return out;
}

} // namespace

QString postgresConnectString(const QString &conninfo)
{
    return kConnectPrefix + conninfo;
}

QString connectionPostgresInfo(const QString &connectString)
{
    // Returns "" for a connection string that is not a PostgreSQL one; the prefix is compared
    // without case.
    if (!connectString.startsWith(kConnectPrefix, Qt::CaseInsensitive)) return QString();
    return connectString.mid(kConnectPrefix.size());
}

int PgDatabase::adoTypeOfPgType(const QString &typeName)
{
    const QString t = typeName.toLower();
    // Every timestamp type, date and jetdate read as dates; unknown type names fall through to
    // text.
    if (t == u"jetdate" || t.startsWith(QLatin1String("timestamp")) || t == u"date")
        return AdoType::Date;
    if (t == u"int2" || t == u"int4" || t == u"int8") return AdoType::Integer;
    if (t == u"float4" || t == u"float8" || t == u"numeric") return AdoType::Double;
    if (t == u"bool") return AdoType::Boolean;
    if (t == u"bytea") return AdoType::LongVarBinary;
    return AdoType::VarWChar;
}

// ---- connection --------------------------------------------------------------------------

PgDatabase::PgDatabase(QString conninfo)
    : m_conninfo(std::move(conninfo))
{}

PgDatabase::~PgDatabase() = default;

Result<PgDatabase *> PgDatabase::open(const QString &conninfo)
{
    if (PgDatabase *db = registry().value(conninfo)) return db;
    std::unique_ptr<PgDatabase> db(new PgDatabase(conninfo));
    if (Status st = db->connect(); !st) return Result<PgDatabase *>::failure(st.error());
    // The database is registered only after connect has succeeded; the registry then keeps the raw
    // pointer released below.
    registry().insert(conninfo, db.get());
    return db.release();
}

bool PgDatabase::close(const QString &conninfo)
{
    return ConnectionRegistry<PgDatabase>::close(conninfo);
}

void PgDatabase::closeAll()
{
    ConnectionRegistry<PgDatabase>::closeAll();
}

Status PgDatabase::connect()
{
    auto conn = PgConnection::open(m_conninfo);
    if (!conn) return Status::failure(conn.error());
    m_conn = std::move(conn).value();
    pg_conn *c = m_conn->handle();
    m_name = tr("%1 on %2:%3")
                 .arg(QString::fromUtf8(PQdb(c)), QString::fromUtf8(PQhost(c)),
                      QString::fromUtf8(PQport(c)));
    // Each step must succeed before the next one runs. The encoding comes first, then the schema
    // version, which rejects a foreign or newer database before its objects are checked, and then
    // the view registry.
    if (Status st = m_conn->exec(QStringLiteral("SET client_encoding TO 'UTF8'")); !st)
        return Status::failure(st.error());
    const Result<int> version =
        readPostgresSchemaVersion(*m_conn, tr("The PostgreSQL database %1").arg(m_name));
    if (!version) return Status::failure(version.error());
    m_schemaVersion = *version;
    if (Status st = checkPostgresSchemaObjects(*m_conn, tr("The PostgreSQL database %1").arg(m_name),
                                               &m_schemaWarnings);
        !st)
        return st;
    loadViewRegistry();
    return {};
}

bool PgDatabase::reconnectIfLost()
{
    if (PQstatus(m_conn->handle()) == CONNECTION_OK) return true;
    // No reset inside a transaction: the server dropped the transaction with the connection, and
    // later statements would run outside it while m_level still counts it.
    if (m_level > 0) return false; // what the transaction did is gone with the connection
    PQreset(m_conn->handle());
    if (PQstatus(m_conn->handle()) != CONNECTION_OK) return false;
    (void)m_conn->exec(QStringLiteral("SET client_encoding TO 'UTF8'"));
    return true;
}

Status PgDatabase::failWith(const QString &message, int number)
{
    m_errors.append({number, message});
    return Status::failure(message);
}

// Returns the result only on success, and the caller must clear it. On failure the result is
// cleared, the message goes to *error and to m_errors with number 1, and null is returned.
pg_result *PgDatabase::run(const QString &sql, const QVector<QVariant> &params, QString *error)
{
    pg_conn *c = m_conn->handle();
    if (!reconnectIfLost()) {
        *error = tr("The connection to the PostgreSQL database %1 was lost: %2")
                     .arg(m_name, QString::fromUtf8(PQerrorMessage(c)).trimmed());
        m_errors.append({1, *error});
        return nullptr;
    }
    // Both vectors are sized once, before any pointer is taken. Null parameters keep their null
    // pointer, which libpq sends as SQL Null.
    QVector<QByteArray> texts(params.size());
    QVector<const char *> values(params.size(), nullptr);
    for (int i = 0; i < params.size(); ++i) {
        if (isNull(params[i])) continue;
        texts[i] = parameterText(params[i]);
        values[i] = texts[i].constData();
    }
    // PQexecParams runs exactly one statement, as a file's connection does.
    PGresult *res = PQexecParams(c, sql.toUtf8().constData(), int(values.size()), nullptr,
                                 values.data(), nullptr, nullptr, 0);
    const ExecStatusType st = res ? PQresultStatus(res) : PGRES_FATAL_ERROR;
    if (st == PGRES_TUPLES_OK || st == PGRES_COMMAND_OK) return res;
    const char *message = res ? PQresultErrorMessage(res) : nullptr;
    QString text = QString::fromUtf8(message && *message ? message : PQerrorMessage(c)).trimmed();
    PQclear(res);
    // A failure that took the connection with it is worded as a lost connection.
    if (PQstatus(c) != CONNECTION_OK)
        text = tr("The connection to the PostgreSQL database %1 was lost: %2").arg(m_name, text);
    *error = text;
    m_errors.append({1, text});
    return nullptr;
}

pg_result *PgDatabase::runFirst(const QString &sql, QString *error)
{
    PGresult *res = run(sql, {}, error);
    // Retries once, and only outside a transaction when the first try failed and left the
    // connection broken. The first error is dropped from m_errors, so only the retry's outcome
    // counts; the retry's run resets the connection.
    if (res || m_level > 0 || PQstatus(m_conn->handle()) == CONNECTION_OK) return res;
    m_errors.clear();
    return run(sql, {}, error);
}

// ---- transactions ------------------------------------------------------------------------

Transaction PgDatabase::transaction(Access access)
{
    // After a failed begin, every further request fails at once with the same error and level 0,
    // counted in m_failedLevels, without reaching the server.
    if (m_failedLevels > 0) {
        ++m_failedLevels;
        return Transaction(this, 0, m_failedError);
    }
    if (Status st = begin(access); !st) {
        ++m_failedLevels;
        m_failedError = st.error();
        return Transaction(this, 0, st.error());
    }
    return Transaction(this, m_level, QString());
}

Status PgDatabase::begin(Access access)
{
    QString error;
    // Example: with one level open, the next is "SAVEPOINT velmora_2" and m_level becomes 2, the
    // name that endLevel(2) releases or rolls back. Only the outermost level may retry after a
    // lost connection.
    const QString sql = m_level > 0 ? QStringLiteral("SAVEPOINT velmora_%1").arg(m_level + 1)
                        : access == Access::ReadOnly ? QStringLiteral("BEGIN READ ONLY")
                                                     : QStringLiteral("BEGIN");
    PGresult *res = m_level > 0 ? run(sql, {}, &error) : runFirst(sql, &error);
    if (!res) return Status::failure(error);
    PQclear(res);
    ++m_level;
    return {};
}

Status PgDatabase::endLevel(int level, bool commit)
{
    Q_ASSERT_X(level == m_level, "Transaction", "transactions must end in reverse order");
    // The depth drops before any statement runs, so it stays right even when those statements
    // fail.
    m_level = level - 1;
    pg_conn *c = m_conn->handle();
    auto simple = [&](const QString &sql) {
        QString error;
        PGresult *res = run(sql, {}, &error);
        PQclear(res);
        return res ? Status() : Status::failure(error);
    };
    const PGTransactionStatusType state = PQtransactionStatus(c);
    // IDLE or UNKNOWN here means the server no longer holds the transaction. A commit then reports
    // that nothing was saved; a rollback has nothing left to do.
    if (state == PQTRANS_IDLE || state == PQTRANS_UNKNOWN) {
        // The server ended the transaction (the connection went): nothing of it is kept.
        return commit ? failWith(tr("The changes to the PostgreSQL database %1 were undone "
                                    "after an error; nothing was saved.")
                                     .arg(m_name))
                      : Status();
    }
    if (level > 1) {
        const QString name = QStringLiteral("velmora_%1").arg(level);
        // A savepoint whose statements failed is rolled back to and then released rather than
        // committed, which leaves the outer levels usable. A failed RELEASE takes the same path.
        if (commit && state != PQTRANS_INERROR) {
            if (Status st = simple(QStringLiteral("RELEASE SAVEPOINT ") + name); st) return {};
        }
        (void)simple(QStringLiteral("ROLLBACK TO SAVEPOINT ") + name);
        (void)simple(QStringLiteral("RELEASE SAVEPOINT ") + name);
        return commit ? failWith(tr("The changes to the PostgreSQL database %1 were undone "
                                    "after an error; nothing was saved.")
                                     .arg(m_name))
                      : Status();
    }
    // The outermost level rolls back when asked to, or when a statement has failed; a commit in
    // that state reports that nothing was saved.
    if (!commit || state == PQTRANS_INERROR) {
        (void)simple(QStringLiteral("ROLLBACK"));
        return commit ? failWith(tr("The changes to the PostgreSQL database %1 were undone "
                                    "after an error; nothing was saved.")
                                     .arg(m_name))
                      : Status();
    }
    Status st = simple(QStringLiteral("COMMIT"));
    // A failed COMMIT that leaves a transaction open is rolled back, so the connection returns to
    // idle.
    if (!st && PQtransactionStatus(c) != PQTRANS_IDLE) (void)simple(QStringLiteral("ROLLBACK"));
    return st;
}

// ---- reading -----------------------------------------------------------------------------

void PgDatabase::loadViewRegistry()
{
    // The flag is set before the queries run, so the registry loads once per connection even when
    // they fail.
    if (m_viewRegistryLoaded) return;
    m_viewRegistryLoaded = true;
    // The tables' and columns' names as the schema spells them (see the schema's comments).
    const Result<PgRows> names = m_conn->query(QStringLiteral(
        "SELECT d.description FROM pg_description d JOIN pg_class c ON c.oid = d.objoid "
        "WHERE d.classoid = 'pg_class'::regclass AND c.relnamespace = 'public'::regnamespace"));
    if (names) {
        for (const auto &row : names->rows) {
            const QString name = row.value(0).toString();
            // A description without a blank is taken as the spelling of a table or column name,
            // keyed by its lower-case form.
            if (!name.contains(u' ')) m_spellings.insert(name.toLower(), name);
        }
    }
    const Result<PgRows> rows =
        m_conn->query(QStringLiteral("SELECT ViewName, ColumnName, TypeName FROM VelmoraViewColumns"
                                     " WHERE to_regclass('velmoraviewcolumns') IS NOT NULL"));
    if (!rows) return;
    // Each row gives the spelling of a view and of its column and, through m_viewTypes, the
    // program's type for that column.
    for (const auto &row : rows->rows) {
        m_spellings.insert(row.value(1).toString().toLower(), row.value(1).toString());
        m_spellings.insert(row.value(0).toString().toLower(), row.value(0).toString());
        m_viewTypes.add(row.value(0).toString(), row.value(1).toString(), row.value(2).toString());
    }
}

const PgDatabase::Relation *PgDatabase::relation(unsigned oid)
{
    // Later lookups of an oid come from m_relations; a failed query is not cached, so it is asked
    // again next time.
    auto it = m_relations.constFind(oid);
    if (it != m_relations.constEnd()) return &*it;
    QString error;
    // One row per live column: relation name and kind, column number, name and type, not-null,
    // identity and key flags, then the schema and the oid of a same-named table in public.
    PGresult *res = run(
        QStringLiteral(
            "SELECT c.relname, c.relkind, a.attnum, a.attname, t.typname, a.attnotnull, "
            "a.attidentity <> '', EXISTS (SELECT 1 FROM pg_index i WHERE i.indrelid = c.oid "
            "AND i.indisprimary AND a.attnum = ANY (i.indkey)), n.nspname, "
            "(SELECT b.oid FROM pg_class b JOIN pg_namespace bn ON bn.oid = b.relnamespace "
            "WHERE bn.nspname = 'public' AND b.relname = c.relname AND b.relkind IN ('r', 'p')) "
            "FROM pg_class c JOIN pg_attribute a ON a.attrelid = c.oid "
            "JOIN pg_type t ON t.oid = a.atttypid "
            "JOIN pg_namespace n ON n.oid = c.relnamespace "
            "WHERE c.oid = $1 AND a.attnum > 0 AND NOT a.attisdropped"),
        {qlonglong(oid)}, &error);
    if (!res) return nullptr;
    // velmora-webdb's clients read a table through a view of the same name in the schema
    // velmora_web (one that leaves passwords out): their rows are the table's, and are saved
    // to it.
    if (PQntuples(res) > 0 && QByteArray(PQgetvalue(res, 0, 8)) == "velmora_web" &&
        !PQgetisnull(res, 0, 9)) {
        // The view's columns take the table's description, keyed by the view's own column numbers
        // and matched by lower-case name; table columns the view leaves out are dropped. isView
        // stays false, so such fields name the table and its key. The table lies in public, so the
        // recursion stops after one step.
        const unsigned tableOid = QByteArray(PQgetvalue(res, 0, 9)).toUInt();
        QHash<QString, int> viewColumns; // name -> attnum in the view
        for (int r = 0; r < PQntuples(res); ++r)
            viewColumns.insert(QString::fromUtf8(PQgetvalue(res, r, 3)).toLower(),
                               QByteArray(PQgetvalue(res, r, 2)).toInt());
        PQclear(res);
        const Relation *table = relation(tableOid);
        if (!table) return nullptr;
        Relation rel;
        rel.name = table->name;
        for (auto it = table->columns.cbegin(); it != table->columns.cend(); ++it) {
            const int attnum = viewColumns.value(it->name.toLower(), 0);
            if (attnum > 0) rel.columns.insert(attnum, *it);
        }
        return &*m_relations.insert(oid, rel);
    }
    // Relation kinds other than r and p (plain and partitioned tables) count as views. An empty
    // answer gives a relation with no columns, cached like any other.
    Relation rel;
    for (int r = 0; r < PQntuples(res); ++r) {
        auto text = [&](int c) { return QString::fromUtf8(PQgetvalue(res, r, c)); };
        rel.name = text(0);
        rel.isView = text(1) != u"r" && text(1) != u"p";
        Column col;
        col.name = text(3);
        col.typeName = text(4);
        col.notNull = text(5) == u"t";
        col.identity = text(6) == u"t";
        col.key = text(7) == u"t";
        rel.columns.insert(text(2).toInt(), col);
    }
    PQclear(res);
    return &*m_relations.insert(oid, rel);
}

Status PgDatabase::readRows(pg_result *res, const QString &sql, Recordset &rs)
{
    const int nf = PQnfields(res);
    // A statement that yields no columns, such as an UPDATE, cannot fill a record set.
    if (nf == 0) return failWith(tr("The statement returns no rows: %1").arg(sql));
    const QHash<QString, QString> spelled = spellings(sql);
    auto spell = [&](const QString &name) {
        const QString lower = name.toLower();
        // Spelling order: as the statement text writes the name, then as the schema's descriptions
        // and view registry write it, then the server's lower-case name.
        return spelled.value(lower, m_spellings.value(lower, name));
    };
    QStringList words; // the names in the text, to find the views of computed columns
    QVector<Field> fields(nf);
    QVector<Oid> types(nf);
    for (int c = 0; c < nf; ++c) {
        Field &f = fields[c];
        f.name = spell(QString::fromUtf8(PQfname(res, c)));
        f.type = 0;
        types[c] = PQftype(res, c);
        const Oid table = PQftable(res, c);
        const int attnum = PQftablecol(res, c);
        // The server gives a table and column number only for a column read directly; computed
        // columns have neither and get no relation.
        const Relation *rel = table != InvalidOid && attnum > 0 ? relation(table) : nullptr;
        if (rel && rel->columns.contains(attnum)) {
            const Column &col = rel->columns[attnum];
            // View columns get a type from the view registry or else from their PostgreSQL type,
            // but no base table, key or nullable flag; only plain table columns supply those.
            if (rel->isView) {
                f.type = m_viewTypes.type(rel->name, col.name);
                if (f.type == 0) f.type = adoTypeOfPgType(col.typeName);
            } else {
                f.baseTable = spell(rel->name);
                f.baseColumn = spell(col.name);
                f.key = col.key;
                f.autoIncrement = col.identity;
                // Key columns are never nullable, whatever the catalogue says.
                f.nullable = !col.notNull && !col.key;
                f.type = adoTypeOfPgType(col.typeName);
            }
        }
        // Columns still without a type get one guessed from the statement text, with words shared
        // between the guesses for one result. The result's own type id is the last resort.
        if (f.type == 0) f.type = m_viewTypes.guess(sql, f.name, &words);
        if (f.type == 0) {
            switch (types[c]) {
            case kInt2:
            case kInt4:
            case kInt8:
                f.type = AdoType::Integer;
                break;
            case kFloat4:
            case kFloat8:
            case kNumeric:
                f.type = AdoType::Double;
                break;
            case kBool:
                f.type = AdoType::Boolean;
                break;
            case kBytea:
                f.type = AdoType::LongVarBinary;
                break;
            default:
                f.type = AdoType::VarWChar;
            }
        }
    }

    const int rows = PQntuples(res);
    CellStore cells(nf);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < nf; ++c) {
            if (PQgetisnull(res, r, c)) {
                cells.appendNull();
                continue;
            }
            const char *text = PQgetvalue(res, r, c);
            const int length = PQgetlength(res, r, c);
            switch (types[c]) {
            case kInt2:
            case kInt4:
            case kInt8:
                cells.appendInteger(QByteArray::fromRawData(text, length).toLongLong());
                break;
            case kFloat4:
            case kFloat8:
            case kNumeric:
                cells.appendReal(QByteArray::fromRawData(text, length).toDouble());
                break;
            case kBool:
                cells.appendInteger(text[0] == 't' ? 1 : 0);
                break;
            case kBytea: {
                size_t size = 0;
                unsigned char *bytes =
                    PQunescapeBytea(reinterpret_cast<const unsigned char *>(text), &size);
                cells.appendBlob(reinterpret_cast<const char *>(bytes), qsizetype(size));
                PQfreemem(bytes);
                break;
            }
            default:
                cells.appendText(text, length);
            }
        }
    }
    rs.loadCells(std::move(fields), std::move(cells), {RecordsetSource::Postgres, m_conninfo});
    return {};
}

Status PgDatabase::readInSavepoint(Recordset &rs, const QString &sql)
{
    // A failed statement ends a PostgreSQL transaction; inside one, a read that fails must
    // leave it usable, as on a file.
    const Result<QString> text = translateForPostgres(sql);
    if (!text) return failWith(text.error());
    QString error;
    const bool guarded = m_level > 0;
    // Example: inside a transaction, a read of a missing column rolls back to velmora_read, so the
    // transaction goes on. Outside one, the read retries once after a lost connection.
    if (guarded) {
        PGresult *sp = run(QStringLiteral("SAVEPOINT velmora_read"), {}, &error);
        if (!sp) return Status::failure(error);
        PQclear(sp);
    }
    PGresult *res = guarded ? run(*text, {}, &error) : runFirst(*text, &error);
    if (guarded) {
        QString ignored;
        if (!res) PQclear(run(QStringLiteral("ROLLBACK TO SAVEPOINT velmora_read"), {}, &ignored));
        // The savepoint is released on success too, so read savepoints never pile up.
        PQclear(run(QStringLiteral("RELEASE SAVEPOINT velmora_read"), {}, &ignored));
    }
    if (!res) return Status::failure(error);
    // Fields take their spellings from the program's own text, not from the translated one.
    const Status st = readRows(res, sql, rs);
    PQclear(res);
    return st;
}

Status PgDatabase::openRecordset(Recordset &rs, const QString &sql)
{
    rs.close();
    // m_errors holds only this call's errors, and no read runs while a failed begin is unresolved.
    m_errors.clear();
    if (m_failedLevels > 0) return failWith(m_failedError);
    return readInSavepoint(rs, sql);
}

Status PgDatabase::openReadOnlyRecordset(Recordset &rs, const QString &sql, const QString &prelude)
{
    rs.close();
    m_errors.clear();
    if (m_failedLevels > 0) return failWith(m_failedError);
    // A read-only transaction cannot be a savepoint of a writing one, so these reads are refused
    // inside any transaction.
    if (m_level > 0)
        return failWith(tr("A query that must only read cannot run inside a transaction that "
                           "may have written."));
    Transaction tx = transaction(Access::ReadOnly);
    if (!tx.ok()) return Status::failure(tx.error());
    // The prelude runs directly on the connection, inside the read-only transaction, and may hold
    // several statements.
    if (!prelude.isEmpty())
        if (Status st = m_conn->exec(prelude); !st) return failWith(st.error());
    if (Status st = readInSavepoint(rs, sql); !st) return st;
    return tx.commit();
}

Result<qint64> PgDatabase::lastInsertedKey(const QString &table, const QString &keyColumn)
{
    Recordset rs;
    // currval answers for this session only, and only after the sequence has been used in it.
    // Names are lowered as PostgreSQL stores them.
    const QString sql = QStringLiteral("select currval(pg_get_serial_sequence('%1', '%2'))")
                            .arg(QuoteSql(table.toLower()), QuoteSql(keyColumn.toLower()));
    if (Status st = openRecordset(rs, sql); !st) return Result<qint64>::failure(st.error());
    return qint64(ToLong(rs.value(0)));
}

// ---- writing -----------------------------------------------------------------------------

Status PgDatabase::execute(const QString &sql)
{
    m_errors.clear();
    if (m_failedLevels > 0) return failWith(m_failedError);
    const Result<QString> text = translateForPostgres(sql);
    if (!text) return failWith(text.error());
    // Each statement gets its own level: a transaction when none is open, else a savepoint of the
    // open one.
    Transaction tx = transaction();
    if (!tx.ok()) return Status::failure(tx.error());
    QString error;
    PGresult *res = run(*text, {}, &error);
    if (!res) return Status::failure(error);
    PQclear(res);
    return tx.commit();
}

// The server's side of a batch save: `$n` parameters, texts compared as text (citext would
// ignore case), new keys through RETURNING.
class PgDatabase::SaveEngine final : public BatchSaveEngine
{
public:
    explicit SaveEngine(PgDatabase *db)
        : BatchSaveEngine(u'$')
        , m_db(db)
    {}

    bool isKeyField(const Field &field) override { return field.key; }
    QString quoteName(const QString &name) const override { return velmora::quoteName(name); }
    QString unchangedTerm(const QString &column, const Field &field, int n) const override
    {
        const QString param = placeholder(n);
        // IS NOT DISTINCT FROM treats two Nulls as equal. Text columns are cast to text on both
        // sides, so for column name and n 3 the term is name::text IS NOT DISTINCT FROM
        // placeholder 3 followed by ::text.
        return isTextType(field.type) ? column + QStringLiteral("::text IS NOT DISTINCT FROM ") +
                                            param + QStringLiteral("::text")
                                      : column + QStringLiteral(" IS NOT DISTINCT FROM ") + param;
    }
    Status usable() override
    {
        return m_db->m_failedLevels > 0 ? m_db->failWith(m_db->m_failedError) : Status();
    }
    Transaction begin() override { return m_db->transaction(); }
    Status run(const QString &sql, const QVector<QVariant> &values, int *changes) override
    {
        return exec(sql, values, changes, nullptr);
    }
    Status insert(const BatchInsert &insert, QVariant *newKey) override
    {
        QString sql = insert.sql;
        if (insert.wantsKey)
            sql += QStringLiteral(" RETURNING ") + quoteName(insert.keyField->baseColumn);
        int changes = 0;
        if (Status st = exec(sql, insert.values, &changes, insert.wantsKey ? newKey : nullptr); !st)
            return st;
        // A row that brings its own identity key must move the sequence past that key.
        if (insert.keyField && insert.keyField->autoIncrement && !insert.wantsKey)
            return advanceSequence(insert);
        return {};
    }
    Status fail(const QString &message, bool) override { return m_db->failWith(message); }

private:
    // Runs one statement; `changes` is the number of rows it touched, `returned` its first value.
    Status exec(const QString &sql, const QVector<QVariant> &values, int *changes,
                QVariant *returned)
    {
        QString error;
        PGresult *res = m_db->run(sql, values, &error);
        if (!res) return Status::failure(error);
        *changes = QByteArray(PQcmdTuples(res)).toInt();
        // Only the first cell of the first row counts, read as an integer; a Null leaves *returned
        // as it was.
        if (returned && PQntuples(res) > 0 && PQnfields(res) > 0 && !PQgetisnull(res, 0, 0))
            *returned = QByteArray(PQgetvalue(res, 0, 0)).toLongLong();
        PQclear(res);
        return {};
    }
    // A row saved with its own key leaves the identity sequence where it was, and a later row
    // without one would be handed that key again: the sequence moves past it, as a file's does.
    // setval outlives a rollback, which leaves the sequence ahead, never behind.
    Status advanceSequence(const BatchInsert &insert)
    {
        // Null means the table has not been looked up yet, and "" means it has no sequence; the
        // cache lives as long as this engine, which is one save.
        QString &sequence = m_sequences[insert.table.toLower()];
        if (sequence.isNull()) {
            QString error;
            PGresult *res =
                m_db->run(QStringLiteral("SELECT pg_get_serial_sequence($1, $2)"),
                          {quoteName(insert.table), insert.keyField->baseColumn.toLower()}, &error);
            if (!res) return Status::failure(error);
            sequence = PQntuples(res) > 0 && !PQgetisnull(res, 0, 0)
                           ? QString::fromUtf8(PQgetvalue(res, 0, 0))
                           : QStringLiteral("");
            PQclear(res);
        }
        if (sequence.isEmpty()) return {};
        // The name comes quoted from the server. Unless called, the sequence hands out
        // last_value itself next.
        int changes = 0;
        // setval runs only when the key is at or past the value the sequence would hand out next.
        // Example: last_value 10 with is_called set, key 12 sets 12 and the next value is 13,
        // while key 10 changes nothing. If not yet called, 10 is next, so key 10 already moves it.
        return exec(QStringLiteral("SELECT setval($1::regclass, $2::bigint) FROM %1 WHERE "
                                   "$2::bigint > CASE WHEN is_called THEN last_value "
                                   "ELSE last_value - 1 END")
                        .arg(sequence),
                    {sequence, insert.key}, &changes, nullptr);
    }

    PgDatabase *m_db;
    QHash<QString, QString> m_sequences; // table -> its key's sequence, "" for none
};

Status PgDatabase::saveRecordset(Recordset &rs)
{
    m_errors.clear();
    SaveEngine engine(this);
    return saveBatch(rs, engine);
}

Result<int> readPostgresSchemaVersion(PgConnection &db, const QString &name)
{
    // The first count finds the velmora_database stamp function in public, the second how many of
    // the three tables exist there.
    const Result<PgRows> found = db.query(QStringLiteral(
        "SELECT (SELECT count(*) FROM pg_proc WHERE proname = 'velmora_database' AND "
        "pronamespace = 'public'::regnamespace), (SELECT count(*) FROM "
        "information_schema.tables WHERE table_schema = 'public' AND table_name IN ('users', "
        "'task', 'velmoraviewcolumns'))"));
    if (!found) return Result<int>::failure(found.error());
    const QString notOurs = tr("%1 is not a Velmora database.").arg(name);
    // Without the stamp function, a database with all three tables is taken as schema version 1;
    // anything else is not a Velmora database.
    if (found->rows.value(0).value(0).toLongLong() == 0)
        return found->rows.value(0).value(1).toLongLong() == 3 ? Result<int>(1)
                                                                : Result<int>::failure(notOurs);
    const Result<PgRows> stamp = db.query(
        QStringLiteral("SELECT application_id, schema_version FROM public.velmora_database()"));
    if (!stamp) return Result<int>::failure(stamp.error());
    // The stamp must give exactly one row that carries this program's application id.
    if (stamp->rows.size() != 1 || stamp->rows[0].value(0).toLongLong() != kVelmoraApplicationId)
        return Result<int>::failure(notOurs);
    const int version = int(stamp->rows[0].value(1).toLongLong());
    // A version above the program's own is refused with its own message; older versions are
    // returned to the caller.
    if (version > kSchemaVersion)
        return Result<int>::failure(newerVersionMessage(name, version));
    return version;
}

} // namespace velmora
