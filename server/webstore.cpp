#include "server/webstore.h"

#include "core/conversions.h"
#include "core/dataaccess.h"
#include "core/recordset.h"
#include "core/session.h"
#include "core/userauth.h"

namespace velmora {

Result<bool> WebStore::logon(const QString &userName, const QString &password)
{
    return Logon(userName, password);
}

Result<bool> WebStore::refreshUser()
{
    return ReloadUserRights(Session::current().CurrentUserKey);
}

bool isSecretColumn(const QString &table, const QString &column)
{
    return table.compare(QLatin1String("users"), Qt::CaseInsensitive) == 0 &&
           column.compare(QLatin1String("UPassword"), Qt::CaseInsensitive) == 0;
}

namespace {

bool isSecretField(const Field &field)
{
    return isSecretColumn(field.baseTable, field.baseColumn) ||
           (field.baseTable.isEmpty() && isSecretColumn(QStringLiteral("users"), field.name));
}

// A copy of `rs` row by row, pending changes and originals included, with `original` asked for
// each original value.
template <typename Original>
Recordset copyRows(const Recordset &rs, QVector<Field> fields, Original original)
{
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
    if (!any) return rs;
    Recordset out(fields);
    QVector<QVariant> values(fields.size());
    for (int row = 0; row < rs.storedRowCount(); ++row) {
        for (int f = 0; f < fields.size(); ++f)
            values[f] = secret[f] ? QVariant() : rs.storedValue(row, f);
        out.appendLoadedRow(values, Recordset::RowStatus::Unmodified);
    }
    out.moveFirst();
    return out;
}

Status WebStore::save(Recordset &rs)
{
    int password = -1, key = -1;
    for (int f = 0; f < rs.fieldCount(); ++f) {
        const Field &field = rs.field(f);
        if (isSecretColumn(field.baseTable, field.baseColumn)) password = f;
        if (field.baseTable.compare(QLatin1String("users"), Qt::CaseInsensitive) == 0 &&
            field.baseColumn.compare(QLatin1String("PKey"), Qt::CaseInsensitive) == 0)
            key = f;
    }
    QHash<int, QVariant> stored; // row -> the password as stored, for rows that set one
    for (int row = 0; password >= 0 && row < rs.storedRowCount(); ++row)
        if (rs.storedStatus(row) == Recordset::RowStatus::Modified &&
            rs.storedFieldChanged(row, password))
            stored.insert(row, QVariant());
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
        rs = copyRows(rs, rs.fields(), [&](int row, int f) {
            return f == password && stored.contains(row) ? stored.value(row)
                                                         : rs.storedOriginal(row, f);
        });
    }
    if (Status st = saveRows(rs); !st) return st;
    return stored.isEmpty() ? Status() : tx.commit();
}

} // namespace velmora
