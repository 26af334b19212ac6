#include "server/webstore.h"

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

Recordset withoutSecrets(const Recordset &rs)
{
    QVector<int> kept;
    QVector<Field> fields;
    for (int f = 0; f < rs.fieldCount(); ++f) {
        const Field &field = rs.field(f);
        if (isSecretColumn(field.baseTable, field.baseColumn) ||
            (field.baseTable.isEmpty() && isSecretColumn(QStringLiteral("users"), field.name)))
            continue;
        kept.append(f);
        fields.append(field);
    }
    if (kept.size() == rs.fieldCount()) return rs;
    Recordset out(fields);
    QVector<QVariant> values(kept.size());
    for (int row = 0; row < rs.storedRowCount(); ++row) {
        for (int i = 0; i < kept.size(); ++i)
            values[i] = rs.storedValue(row, kept[i]);
        out.appendLoadedRow(values, Recordset::RowStatus::Unmodified);
    }
    out.moveFirst();
    return out;
}

} // namespace velmora
