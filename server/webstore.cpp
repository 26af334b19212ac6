/*
 * Holds the store logic shared by its database back ends over the data layer's calls: logon,
 * reloading rights, the stop flag, hashing plain passwords at start-up, secret columns and saving
 * posted rowsets. A save first rewrites the posted fields' key flags from the database's own key
 * columns, which are cached per table under a mutex. For rows that change a password, it then
 * reads the stored password inside a transaction and uses it as the original value, so the
 * optimistic check passes. It finally hands the rows to the back end's saveRows.
 */
#include "server/webstore.h"

#include "core/conversions.h"
#include "core/dataaccess.h"
#include "core/passwordhash.h"
#include "core/recordset.h"
#include "core/session.h"
#include "core/userauth.h"

#include <QCoreApplication>

#include <atomic>

namespace velmora {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("velmora-webdb", text);
}

} // namespace

Result<bool> WebStore::logon(const QString &userName, const QString &password)
{
    // Fills whichever session is acting, so the caller sets up an ActingScope first, as checkLogon
    // does.
    return Logon(userName, password);
}

namespace {
QStringList hashPlainPasswords(Recordset &rs);
// One flag for the whole process, shared by every store; nothing here ever clears it.
std::atomic<bool> stoppingNow{false};
} // namespace

void WebStore::stopStatements()
{
    stoppingNow = true;
}

bool WebStore::stopping()
{
    return stoppingNow.load(std::memory_order_relaxed);
}

QString WebStore::overTimeMessage() const
{
    // The stop message wins over the time limit once the flag is set. With the default of 30, the
    // time message reads "longer than 30 seconds".
    return stopping() ? tr("The server is stopping; the statement was not finished.")
                      : tr("The statement ran longer than %1 seconds and was stopped; nothing of "
                           "it was written. Ask for less, or in smaller steps.")
                            .arg(m_querySeconds);
}

Result<QStringList> WebStore::secureUsers()
{
    using R = Result<QStringList>;
    // A session made for this call only, marked as logged on with status 0 without any logon.
    Session server;
    bind(server);
    server.LoggedOn = true; // the server itself, as an administrator
    server.CurrentUserStatus = 0;
    Session::ActingScope acting(server);
    // Servers starting together on one database may hash the same row: the later one reads
    // again.
    Status saved;
    // Up to three tries, each rereading every user. A failed read ends at once; after three failed
    // saves the last save's error is returned.
    for (int attempt = 0; attempt < 3; ++attempt) {
        Recordset rs;
        if (Status st = OpenRecordset(rs, QStringLiteral("select PKey,UserName,UPassword,Status "
                                                         "from users order by PKey"));
            !st)
            return R::failure(st.error());
        const QStringList empty = hashPlainPasswords(rs);
        saved = SaveRecordset(rs);
        if (saved) return empty;
    }
    return R::failure(saved.error());
}

namespace {

// Replaces the plain passwords of `rs` by their hashes; the administrators whose password is
// empty.
QStringList hashPlainPasswords(Recordset &rs)
{
    QStringList empty;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        const QVariant stored = rs.value(QStringLiteral("UPassword"));
        // A Null password is neither hashed nor reported.
        if (isNull(stored)) continue; // matches nothing
        QString hash = stored.toString();
        // Values already hashed are kept, so a second start-up hashes nothing again.
        if (!isPasswordHash(hash)) {
            hash = hashPassword(hash);
            rs.setValue(QStringLiteral("UPassword"), hash);
        }
        // Status 0 rows whose hash verifies against the empty password are reported, including an
        // empty plain password hashed just above.
        if (ToLong(rs.value(QStringLiteral("Status"))) == 0 && verifyPassword(QString(), hash))
            empty << rs.value(QStringLiteral("UserName")).toString();
    }
    return empty;
}

} // namespace

Result<bool> WebStore::refreshUser()
{
    // Reloads for the acting session's user key.
    return ReloadUserRights(Session::current().CurrentUserKey);
}

bool isSecretColumn(const QString &table, const QString &column)
{
    // The sessions' table is the server's alone: even a token's hash and who is logged on from
    // where are no client's business.
    if (table.compare(QLatin1String("VelmoraSession"), Qt::CaseInsensitive) == 0) return true;
    return table.compare(QLatin1String("users"), Qt::CaseInsensitive) == 0 &&
           column.compare(QLatin1String("UPassword"), Qt::CaseInsensitive) == 0;
}

namespace {

bool isSecretField(const Field &field)
{
    // A field with no base table is judged by its own name as a users column, so any field named
    // "upassword", in any case, counts.
    return isSecretColumn(field.baseTable, field.baseColumn) ||
           (field.baseTable.isEmpty() && isSecretColumn(QStringLiteral("users"), field.name));
}

// A copy of `rs` row by row, pending changes and originals included, with `original` asked for
// each original value.
template <typename Original>
Recordset copyRows(const Recordset &rs, QVector<Field> fields, Original original)
{
    // Every stored row is copied with its status and the originals `original` gives, and the
    // cursor ends on the first row.
    Recordset out(std::move(fields));
    out.setSource(rs.source());
    const int n = rs.fieldCount();
    QVector<QVariant> values(n), originals(n);
    for (int row = 0; row < rs.storedRowCount(); ++row) {
        for (int f = 0; f < n; ++f) {
            values[f] = rs.storedValue(row, f);
            originals[f] = original(row, f);
        }
        out.appendLoadedRow(values, rs.storedStatus(row), originals);
    }
    out.moveFirst();
    return out;
}

} // namespace

Recordset withSecretsBlanked(const Recordset &rs)
{
    QVector<Field> fields = rs.fields();
    QVector<bool> secret(fields.size());
    bool any = false;
    for (int f = 0; f < fields.size(); ++f) {
        if (!isSecretField(fields[f])) continue;
        secret[f] = any = true;
        // Where the engine names no table (the file's read guard turns the column into a Null
        // of no table), the column is still the one a client sets a password through.
        if (fields[f].baseTable.isEmpty()) {
            fields[f].baseTable = QStringLiteral("users");
            fields[f].baseColumn = QStringLiteral("UPassword");
        }
    }
    // Without a secret field the rowset is returned as it is.
    if (!any) return rs;
    Recordset out(fields);
    QVector<QVariant> values(fields.size());
    for (int row = 0; row < rs.storedRowCount(); ++row) {
        for (int f = 0; f < fields.size(); ++f)
            values[f] = secret[f] ? QVariant() : rs.storedValue(row, f);
        // Every copied row is loaded as Unmodified with only its current values.
        out.appendLoadedRow(values, Recordset::RowStatus::Unmodified);
    }
    out.moveFirst();
    return out;
}

Result<QString> WebStore::cachedKeyColumnOf(const QString &table)
{
    // Cached by lower-cased name, so "Users" and "users" share one entry. The lock is not held
    // while asking the database, and failures are not cached, so they are asked again next time.
    const QString name = table.toLower();
    {
        std::lock_guard lock(m_keysMutex);
        if (auto it = m_keys.constFind(name); it != m_keys.cend()) return *it;
    }
    Result<QString> key = keyColumnOf(table);
    if (key) {
        std::lock_guard lock(m_keysMutex);
        m_keys.insert(name, *key);
    }
    return key;
}

Status WebStore::withTrueKeys(Recordset &rs)
{
    QVector<Field> fields = rs.fields();
    QVector<int> keys;
    for (int f = 0; f < fields.size(); ++f) {
        Field &field = fields[f];
        // A field of no table is never a key, whatever the post says.
        if (field.baseTable.isEmpty()) {
            field.key = false;
            continue;
        }
        const QString column = field.baseColumn.toLower();
        if (column == u"rowid" || column == u"oid" || column == u"_rowid_")
            return Status::failure(tr("The column %1 cannot be saved.").arg(field.baseColumn));
        const Result<QString> key = cachedKeyColumnOf(field.baseTable);
        if (!key) return Status::failure(key.error());
        // The key flag comes from the schema, overriding the posted flag.
        field.key = field.baseColumn.compare(*key, Qt::CaseInsensitive) == 0;
        if (field.key) keys.append(f);
    }
    // A new row carrying any non-null key value refuses the whole save.
    for (int row = 0; row < rs.storedRowCount(); ++row)
        if (rs.storedStatus(row) == Recordset::RowStatus::New)
            for (int f : std::as_const(keys))
                if (!isNull(rs.storedValue(row, f)))
                    return Status::failure(
                        tr("A new record of %1 cannot bring its own key; the database numbers "
                           "new records.")
                            .arg(fields[f].baseTable));
    // Rebuilds `rs` with the corrected fields while keeping its values, statuses and originals.
    rs = copyRows(rs, fields, [&rs](int row, int f) { return rs.storedOriginal(row, f); });
    return {};
}

Status WebStore::save(Recordset &rs)
{
    if (Status st = withTrueKeys(rs); !st) return st;
    // password ends up as the last secret column and key as users.PKey; each stays -1 when absent.
    int password = -1, key = -1;
    for (int f = 0; f < rs.fieldCount(); ++f) {
        const Field &field = rs.field(f);
        if (isSecretColumn(field.baseTable, field.baseColumn)) password = f;
        if (field.baseTable.compare(QLatin1String("users"), Qt::CaseInsensitive) == 0 &&
            field.baseColumn.compare(QLatin1String("PKey"), Qt::CaseInsensitive) == 0)
            key = f;
    }
    QHash<int, QVariant> stored; // row -> the password as stored, for rows that set one
    // Only Modified rows whose password changed; new rows are not among them.
    for (int row = 0; password >= 0 && row < rs.storedRowCount(); ++row)
        if (rs.storedStatus(row) == Recordset::RowStatus::Modified &&
            rs.storedFieldChanged(row, password))
            stored.insert(row, QVariant());
    // A transaction is begun only when stored passwords must be read, so that the read and the
    // write go together.
    Transaction tx = stored.isEmpty() ? Transaction() : BeginTransaction();
    if (!tx.ok()) return Status::failure(tx.error());
    if (!stored.isEmpty()) {
        // The rest of the save checks the key; a row without one is refused there.
        for (auto it = stored.begin(); key >= 0 && it != stored.end(); ++it) {
            Recordset current;
            const QString sql = QStringLiteral("select UPassword from users where PKey=%1")
                                    .arg(ToLong(rs.storedOriginal(it.key(), key)));
            if (Status st = OpenRecordset(current, sql); !st) return st;
            if (!current.eof()) it.value() = current.value(0);
        }
        // The password's original becomes the stored one, so the optimistic comparison sees that
        // column as unchanged; every other original is kept.
        rs = copyRows(rs, rs.fields(), [&](int row, int f) {
            return f == password && stored.contains(row) ? stored.value(row)
                                                         : rs.storedOriginal(row, f);
        });
    }
    if (Status st = saveRows(rs); !st) return st;
    // Commits only when a transaction was begun.
    return stored.isEmpty() ? Status() : tx.commit();
}

} // namespace velmora
