#include "core/writerights.h"

#include "core/conversions.h"
#include "core/recordset.h"
#include "core/session.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSet>

namespace velmora {
namespace {

enum class Change { Create, Edit };

QString tr(const char *text)
{
    return QCoreApplication::translate("WriteRights", text);
}

// The kind whose rights guard a table, "" for tables no right covers.
QString kindOfTable(const QString &table)
{
    static const std::pair<const char *, const char *> kinds[] = {
        {"project", "Project"},   {"task", "Task"},         {"person", "Person"},
        {"company", "Company"},   {"material", "Material"}, {"monaccount", "Account"},
        {"document", "Document"}, {"users", "User"}};
    const QString t = table.trimmed().toLower();
    for (const auto &[name, kind] : kinds)
        if (t == QLatin1String(name)) return QLatin1String(kind);
    return QString();
}

Status allowed(const Session &s, const QString &table, Change change)
{
    const QString kind = kindOfTable(table);
    if (kind.isEmpty()) return {};
    if (!s.LoggedOn) return Status::failure(tr("Nobody is logged on; nothing was saved."));
    if (kind == u"User") {
        if (s.isAdministrator()) return {};
        return Status::failure(tr("Only an administrator may change users; nothing was saved."));
    }
    Right right;
    rightForKind(kind, change == Change::Create ? QStringLiteral("New") : QStringLiteral("Edit"),
                 &right);
    if (s.can(right)) return {};
    return Status::failure(change == Change::Create
                               ? tr("You have no right to create records of this kind (%1); "
                                    "nothing was saved.")
                                     .arg(table)
                               : tr("You have no right to change records of this kind (%1); "
                                    "nothing was saved.")
                                     .arg(table));
}

bool inCreation(const Recordset &rs, int row, int userField)
{
    return userField >= 0 && ToLong(rs.storedOriginal(row, userField)) < 0;
}

// Whether `row` (deleted) is one that `session` created and whose stamps read as the session
// left them: every save of a record stamps it, while totals that the database keeps on the row
// do not count as a change. The stamps must be part of what was read.
bool ownUnchangedInsert(const Recordset &rs, int row, const QString &table, const Session &session,
                        OwnInsertRemoval *removal)
{
    int keyField = -1;
    bool stamps[2] = {false, false};
    for (int f = 0; f < rs.fieldCount(); ++f) {
        const Field &field = rs.field(f);
        if (field.baseTable.compare(table, Qt::CaseInsensitive) != 0) continue;
        if (field.key) keyField = f;
        const QString column = field.baseColumn.toLower();
        if (column == u"userrecord") stamps[0] = true;
        if (column == u"timerecord") stamps[1] = true;
    }
    if (keyField < 0 || !stamps[0] || !stamps[1]) return false;
    const long key = ToLong(rs.storedOriginal(row, keyField));
    const QHash<QString, QVariant> *finished = session.ownInsert(table, key);
    if (!finished || finished->isEmpty()) return false;
    // Only for the user who created it: another login in the same program is someone else.
    if (ToLong(finished->value(QStringLiteral("userrecord"))) != session.CurrentUserKey)
        return false;
    for (int f = 0; f < rs.fieldCount(); ++f) {
        const Field &field = rs.field(f);
        if (field.baseTable.compare(table, Qt::CaseInsensitive) != 0) continue;
        const auto stored = finished->constFind(field.baseColumn.toLower());
        if (stored != finished->cend() && !sameStoredValue(*stored, rs.storedOriginal(row, f)))
            return false;
    }
    *removal = {table, rs.field(keyField).baseColumn, key};
    return true;
}

} // namespace

bool sameStoredValue(const QVariant &a, const QVariant &b)
{
    if (isNull(a) || isNull(b)) return isNull(a) && isNull(b);
    return a == b;
}

Status checkWriteRights(const Recordset &rs)
{
    return checkWriteRights(rs, Session::current(), nullptr);
}

Status checkWriteRights(const Recordset &rs, const Session &session)
{
    return checkWriteRights(rs, session, nullptr);
}

Status checkWriteRights(const Recordset &rs, const Session &session,
                        QVector<OwnInsertRemoval> *ownRemovals)
{
    QString keyTable;
    QSet<QString> baseTables;
    for (int f = 0; f < rs.fieldCount(); ++f) {
        if (rs.field(f).key && !rs.field(f).baseTable.isEmpty()) keyTable = rs.field(f).baseTable;
        if (!rs.field(f).baseTable.isEmpty()) baseTables.insert(rs.field(f).baseTable);
    }
    const int userField = rs.fieldIndex(QStringLiteral("UserRecord"));
    const QString onlyTable = baseTables.size() == 1 ? *baseTables.cbegin() : QString();
    // A batch has thousands of rows but few tables: each table and kind of change is asked once.
    QSet<QString> granted[2];
    auto check = [&granted, &session](const QString &table, Change change) -> Status {
        QSet<QString> &known = granted[change == Change::Create ? 0 : 1];
        if (known.contains(table)) return {};
        if (Status st = allowed(session, table, change); !st) return st;
        known.insert(table);
        return {};
    };
    bool onlyTableGranted[2] = {false, false};
    for (int row = 0; row < rs.storedRowCount(); ++row) {
        const auto status = rs.storedStatus(row);
        Change change = Change::Edit;
        if (status == Recordset::RowStatus::New) {
            change = Change::Create;
        } else if (status == Recordset::RowStatus::Modified ||
                   status == Recordset::RowStatus::Deleted) {
            // Finishing or abandoning a creation is part of it.
            const QString table = onlyTable.isEmpty() ? keyTable : onlyTable;
            OwnInsertRemoval removal;
            if (inCreation(rs, row, userField)) {
                change = Change::Create;
            } else if (status == Recordset::RowStatus::Deleted && !table.isEmpty() &&
                       !kindOfTable(table).isEmpty() &&
                       ownUnchangedInsert(rs, row, table, session, &removal)) {
                change = Change::Create;
                if (ownRemovals && !allowed(session, table, Change::Edit))
                    ownRemovals->append(removal);
            }
        } else {
            continue;
        }
        // Over one table whatever a row changes is a change of that table.
        if (!onlyTable.isEmpty()) {
            bool &known = onlyTableGranted[change == Change::Create ? 0 : 1];
            if (!known) {
                if (Status st = allowed(session, onlyTable, change); !st) return st;
                known = true;
            }
            continue;
        }
        QSet<QString> tables;
        if (status == Recordset::RowStatus::Modified)
            for (int f : rs.changedFields(row))
                if (!rs.field(f).baseTable.isEmpty()) tables.insert(rs.field(f).baseTable);
        if (tables.isEmpty()) {
            if (!keyTable.isEmpty())
                tables.insert(keyTable);
            else
                for (int f = 0; f < rs.fieldCount(); ++f)
                    if (!rs.field(f).baseTable.isEmpty()) tables.insert(rs.field(f).baseTable);
        }
        for (const QString &t : std::as_const(tables))
            if (Status st = check(t, change); !st) return st;
    }
    return {};
}

Status checkTableWriteRights(const QString &table, bool create, const Session &session)
{
    return allowed(session, table, create ? Change::Create : Change::Edit);
}

Status checkStatementRights(const QString &sql)
{
    return checkStatementRights(sql, Session::current());
}

Status checkStatementRights(const QString &sql, const Session &session)
{
    static const QRegularExpression statement(
        QStringLiteral(
            R"(^\s*(delete\b(?:\s+[\w.\[\]*]+)?\s+from|update|insert\s+into)\s+\[?(\w+))"),
        QRegularExpression::CaseInsensitiveOption);
    const auto m = statement.match(sql);
    if (!m.hasMatch()) return {};
    const bool insert = m.captured(1).startsWith(u'i', Qt::CaseInsensitive);
    return allowed(session, m.captured(2), insert ? Change::Create : Change::Edit);
}

} // namespace velmora
