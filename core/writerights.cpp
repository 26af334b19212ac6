/*
 * Decides whether a session may save a record set's pending rows or run a write statement.
 * rightsMap gives each table a guard: a kind whose New or Edit right is needed, administrator
 * only, never, or the event rules for Calendar and CalParticipant. checkWriteRights goes through
 * the stored rows and works out which tables each row changes and whether it counts as a creation.
 * It then asks allowed, or eventOwnership for event tables, whether that table and change may be
 * written. Event checks that need the database are returned as queries in ownership.
 * AbandoningCreation sets a per-thread table name that checkStatementRights reads while the guard
 * exists.
 */
#include "core/writerights.h"

#include "core/conversions.h"
#include "core/recordset.h"
#include "core/session.h"

#include <QCoreApplication>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace velmora {
namespace {

// Create asks for a kind's New right, Edit for its Edit right.
enum class Change { Create, Edit };

QString tr(const char *text)
{
    return QCoreApplication::translate("WriteRights", text);
}

const QHash<QString, TableRights> &rightsMap()
{
    // Built once on first use; keys are lower case, as rightsOfTable looks them up.
    static const QHash<QString, TableRights> map = [] {
        QHash<QString, TableRights> m;
        auto kind = [&m](const char *table, const char *k) {
            m.insert(QString::fromLatin1(table).toLower(),
                     {TableGuard::Kind, QString::fromLatin1(k)});
        };
        // A kind's records, its classification tables and the detail rows it owns.
        const std::pair<const char *, const char *> kinds[] = {
            {"Project", "Project"},   {"Task", "Task"},         {"Person", "Person"},
            {"Company", "Company"},   {"Material", "Material"}, {"MonAccount", "Account"},
            {"Document", "Document"}, {"Users", "User"}};
        for (const auto &[stem, k] : kinds) {
            kind(stem, k);
            // Each kind also guards its Group, ABC and Type tables: Project gives projectgroup,
            // projectabc and projecttype.
            for (const char *suffix : {"Group", "ABC", "Type"})
                kind((QByteArray(stem) + suffix).constData(), k);
        }
        // These detail tables take the right of the kind that owns them.
        kind("Predecessor", "Task");
        kind("PersonJob", "Task");
        kind("MaterialAction", "Material");
        kind("MonAccountAction", "Account");
        kind("DocumentFiles", "Document");
        kind("DocumentAssign", "Document");
        kind("Marketing", "Document");
        // These lookup lists are for administrators only.
        for (const char *lookup : {"Statusn", "StatusRepl", "Priority", "PredType", "Department"})
            m.insert(QString::fromLatin1(lookup).toLower(), {TableGuard::Administrator, {}});
        m.insert(QStringLiteral("calendar"), {TableGuard::EventOwner, {}});
        m.insert(QStringLiteral("calparticipant"), {TableGuard::EventPart, {}});
        // Tables under Never are refused by allowed, even for an administrator.
        for (const char *own : {"VelmoraViewColumns", "VelmoraSession", "sqlite_sequence"})
            m.insert(QString::fromLatin1(own).toLower(), {TableGuard::Never, {}});
        return m;
    }();
    return map;
}

QString userTablesOnly()
{
    return tr("Only an administrator may change users; nothing was saved.");
}

// Whether the session may change `table` as a whole (every row alike).
Status allowed(const Session &s, const QString &table, Change change)
{
    // The order matters: a missing login is refused first, then Never tables for everyone, and
    // only then does an administrator pass.
    const TableRights rights = rightsOfTable(table);
    if (!s.LoggedOn) return Status::failure(tr("Nobody is logged on; nothing was saved."));
    if (rights.guard == TableGuard::Never)
        return Status::failure(
            tr("The table %1 is kept by the database itself; nothing was saved.").arg(table));
    if (s.isAdministrator()) return {};
    // For a non-administrator, any guard but Kind is refused, including the event guards when this
    // is reached through checkTableWriteRights.
    if (rights.guard != TableGuard::Kind)
        return Status::failure(
            tr("Only an administrator may change the table %1; nothing was saved.").arg(table));
    // The users table and its Group, ABC and Type tables stay administrator only, whatever rights
    // the user holds.
    if (rights.kind == u"User") return Status::failure(userTablesOnly());
    Right right;
    rightForKind(rights.kind,
                 change == Change::Create ? QStringLiteral("New") : QStringLiteral("Edit"), &right);
    if (s.can(right)) return {};
    return Status::failure(change == Change::Create
                               ? tr("You have no right to create records of this kind (%1); "
                                    "nothing was saved.")
                                     .arg(table)
                               : tr("You have no right to change records of this kind (%1); "
                                    "nothing was saved.")
                                     .arg(table));
}

// Key fields of other joined tables are passed over; -1 when the read has no key from `table`.
int keyFieldOf(const Recordset &rs, const QString &table)
{
    for (int f = 0; f < rs.fieldCount(); ++f)
        if (rs.field(f).key && rs.field(f).baseTable.compare(table, Qt::CaseInsensitive) == 0)
            return f;
    return -1;
}

int columnOf(const Recordset &rs, const QString &table, const QString &column)
{
    for (int f = 0; f < rs.fieldCount(); ++f)
        if (rs.field(f).baseTable.compare(table, Qt::CaseInsensitive) == 0 &&
            rs.field(f).baseColumn.compare(column, Qt::CaseInsensitive) == 0)
            return f;
    return -1;
}

// A row this session inserted with a temporary mark that it still carries, as the session
// recorded it: the mark in the record set alone proves nothing.
bool inCreation(const Recordset &rs, int row, const QString &table, const Session &session)
{
    const int user = columnOf(rs, table, QStringLiteral("UserRecord"));
    const int key = keyFieldOf(rs, table);
    // A negative stored UserRecord is the temporary mark. The row counts only when the session
    // also holds an entry for that key with no recorded values.
    if (user < 0 || key < 0 || ToLong(rs.storedOriginal(row, user)) >= 0) return false;
    const QHash<QString, QVariant> *own =
        session.ownInsert(table, ToLong(rs.storedOriginal(row, key)));
    return own && own->isEmpty();
}

// Whether `row` (deleted) is one that `session` created and whose stamps read as the session
// left them: every save of a record stamps it, while totals that the database keeps on the row
// do not count as a change. The stamps must be part of what was read.
bool ownUnchangedInsert(const Recordset &rs, int row, const QString &table, const Session &session,
                        OwnInsertRemoval *removal)
{
    const int keyField = keyFieldOf(rs, table);
    // Without the key, UserRecord and TimeRecord in the read the stamps cannot be compared, so the
    // row is not taken as the session's own insert.
    if (keyField < 0 || columnOf(rs, table, QStringLiteral("UserRecord")) < 0 ||
        columnOf(rs, table, QStringLiteral("TimeRecord")) < 0)
        return false;
    const long key = ToLong(rs.storedOriginal(row, keyField));
    const QHash<QString, QVariant> *finished = session.ownInsert(table, key);
    // An entry with no values is an unfinished creation, which inCreation covers instead.
    if (!finished || finished->isEmpty()) return false;
    // Only for the user who created it: another login in the same program is someone else.
    if (ToLong(finished->value(QStringLiteral("userrecord"))) != session.CurrentUserKey)
        return false;
    // Each column of this table that the session recorded must read back unchanged; columns it did
    // not record are not compared.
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

// The checks that make an event's row the user's, for a user who is no administrator.
Status eventOwnership(const Recordset &rs, int row, const QString &table, TableGuard guard,
                      const Session &s, bool creating, QVector<StoredOwnership> *ownership)
{
    const QString notYours = tr("This event belongs to another user; nothing was saved.");
    if (!s.LoggedOn) return Status::failure(tr("Nobody is logged on; nothing was saved."));
    const auto status = rs.storedStatus(row);
    const int keyField = keyFieldOf(rs, table);
    const long key = keyField >= 0 ? ToLong(rs.storedOriginal(row, keyField)) : 0;
    const QString me = QString::number(s.CurrentUserKey);
    // Only rows that existed before can have a changed column; new rows are judged by their
    // status.
    auto changed = [&](const QString &column) {
        const int f = columnOf(rs, table, column);
        return f >= 0 && status != Recordset::RowStatus::New && rs.storedFieldChanged(row, f);
    };
    // A check that needs the database becomes a query whose rows prove ownership; without a list
    // to take it, the row is refused at once.
    auto need = [&](const QString &sql) -> Status {
        if (!ownership) return Status::failure(notYours);
        ownership->append({sql, table, key});
        return {};
    };
    if (guard == TableGuard::EventOwner) {
        // Created and kept in the name of the user who saves it.
        const int user = columnOf(rs, table, QStringLiteral("UserRecord"));
        if (status != Recordset::RowStatus::Deleted && user >= 0) {
            // A negative owner (the temporary mark) is let through, as is the user's own key; any
            // other owner is refused when the row is new or its owner was changed.
            const long owner = ToLong(rs.storedValue(row, user));
            if (owner != s.CurrentUserKey && owner >= 0 &&
                (status == Recordset::RowStatus::New || changed(QStringLiteral("UserRecord"))))
                return Status::failure(notYours);
        }
        // A new event needs nothing more; an existing one must still belong to the user in the
        // database.
        if (creating) return {};
        if (keyField < 0) return Status::failure(notYours);
        return need(QStringLiteral("select PKey from Calendar where PKey=%1 and UserRecord=%2")
                        .arg(key)
                        .arg(me));
    }
    // A participant row: the event's owner writes it; the participant changes only their own
    // reminder, or leaves.
    const int event = columnOf(rs, table, QStringLiteral("CalendarKey"));
    if (event < 0) return Status::failure(notYours);
    auto ownsEvent = [&](const QVariant &eventKey) {
        return need(QStringLiteral("select PKey from Calendar where PKey=%1 and UserRecord=%2")
                        .arg(ToLong(eventKey))
                        .arg(me));
    };
    if (status == Recordset::RowStatus::New) return ownsEvent(rs.storedValue(row, event));
    if (keyField < 0) return Status::failure(notYours);
    // A deletion counts as reminder-only, so a participant may leave by deleting their own row.
    bool ownReminderOnly = status == Recordset::RowStatus::Deleted;
    if (status == Recordset::RowStatus::Modified) {
        ownReminderOnly = true;
        // Any changed column other than Remind or RemDate makes it a change that only the event's
        // owner may make.
        for (int f : rs.changedFields(row)) {
            const QString column = rs.field(f).baseColumn.toLower();
            if (column != u"remind" && column != u"remdate") ownReminderOnly = false;
        }
    }
    // Moving a participant row to another event also needs that event to belong to the user.
    if (changed(QStringLiteral("CalendarKey")))
        if (Status st = ownsEvent(rs.storedValue(row, event)); !st) return st;
    // With user 7 and person 12 changing only Remind, the query accepts the row when the event's
    // UserRecord is 7 or the row's PersonKey is 12.
    const QString participant = ownReminderOnly && s.CurrentPersonKey > 0
                                    ? QStringLiteral(" or p.PersonKey=%1").arg(s.CurrentPersonKey)
                                    : QString();
    return need(QStringLiteral("select p.PKey from CalParticipant p join Calendar c on "
                               "c.PKey=p.CalendarKey where p.PKey=%1 and (c.UserRecord=%2%3)")
                    .arg(key)
                    .arg(me, participant));
}

} // namespace

TableRights rightsOfTable(const QString &table)
{
    // Names that start with sqlite_ or pg_, or that contain a dot, are always Never.
    const QString t = table.trimmed().toLower();
    // Engines' own tables, whatever a later version adds.
    if (t.startsWith(u"sqlite_") || t.startsWith(u"pg_") || t.contains(u'.'))
        return {TableGuard::Never, {}};
    // Any table not in the map is administrator only.
    return rightsMap().value(t, {TableGuard::Administrator, {}});
}

QStringList tablesWithRights()
{
    return rightsMap().keys();
}

bool sameStoredValue(const QVariant &a, const QVariant &b)
{
    // Two nulls count as the same; a null and a non-null always differ.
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
                        QVector<OwnInsertRemoval> *ownRemovals, QVector<StoredOwnership> *ownership)
{
    // keyTable ends as the last base table that has a key field; onlyTable is set only when every
    // based column comes from one table.
    QString keyTable;
    QSet<QString> baseTables;
    for (int f = 0; f < rs.fieldCount(); ++f) {
        if (rs.field(f).key && !rs.field(f).baseTable.isEmpty()) keyTable = rs.field(f).baseTable;
        if (!rs.field(f).baseTable.isEmpty()) baseTables.insert(rs.field(f).baseTable);
    }
    const QString onlyTable = baseTables.size() == 1 ? *baseTables.cbegin() : QString();
    const QString rowTable = onlyTable.isEmpty() ? keyTable : onlyTable;
    // A batch has thousands of rows but few tables: each table and kind of change is asked once.
    QSet<QString> granted[2];
    auto check = [&](const QString &table, Change change, int row) -> Status {
        const TableRights rights = rightsOfTable(table);
        // Event tables are checked row by row and not cached, because ownership depends on each
        // row's values.
        if ((rights.guard == TableGuard::EventOwner || rights.guard == TableGuard::EventPart) &&
            session.LoggedOn && !session.isAdministrator())
            return eventOwnership(rs, row, table, rights.guard, session, change == Change::Create,
                                  ownership);
        QSet<QString> &known = granted[change == Change::Create ? 0 : 1];
        const QString t = table.toLower();
        if (known.contains(t)) return {};
        if (Status st = allowed(session, table, change); !st) return st;
        known.insert(t);
        return {};
    };
    // Rows are taken in stored order, and the first refusal stops the check.
    for (int row = 0; row < rs.storedRowCount(); ++row) {
        const auto status = rs.storedStatus(row);
        Change change = Change::Edit;
        if (status == Recordset::RowStatus::New) {
            change = Change::Create;
        } else if (status == Recordset::RowStatus::Modified ||
                   status == Recordset::RowStatus::Deleted) {
            // Finishing or abandoning a creation is part of it.
            OwnInsertRemoval removal;
            // A modified or deleted row that still carries this session's creation mark finishes
            // or abandons that creation, so it needs the New right rather than Edit.
            if (!rowTable.isEmpty() && inCreation(rs, row, rowTable, session)) {
                change = Change::Create;
            } else if (status == Recordset::RowStatus::Deleted && !rowTable.isEmpty() &&
                       rightsOfTable(rowTable).guard == TableGuard::Kind &&
                       ownUnchangedInsert(rs, row, rowTable, session, &removal)) {
                // A deleted row that is this user's unchanged finished insert also counts as a
                // creation; when the session lacks Edit on the table, its removal is added to
                // ownRemovals.
                change = Change::Create;
                if (ownRemovals && !allowed(session, rowTable, Change::Edit))
                    ownRemovals->append(removal);
            }
        } else {
            // Unchanged rows need no right.
            continue;
        }
        // Over one table whatever a row changes is a change of that table.
        QSet<QString> tables;
        if (!onlyTable.isEmpty()) {
            tables.insert(onlyTable);
        } else {
            // Over several tables, a modified row is charged to the tables of its changed columns.
            // New and deleted rows, and rows with no changed based column, fall back to the key
            // table, or to every table read when there is no key table.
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
        }
        for (const QString &t : std::as_const(tables))
            if (Status st = check(t, change, row); !st) return st;
    }
    return {};
}

Status checkTableWriteRights(const QString &table, bool create, const Session &session)
{
    return allowed(session, table, create ? Change::Create : Change::Edit);
}

namespace {
// The name is kept per thread, so a creation given up on one thread does not change statement
// checks on another.
thread_local QString abandoning; // the table of the record being given up
}

AbandoningCreation::AbandoningCreation(const QString &table)
{
    abandoning = table;
}

AbandoningCreation::~AbandoningCreation()
{
    abandoning.clear();
}

Status checkStatementRights(const QString &sql)
{
    return checkStatementRights(sql, Session::current());
}

Status checkStatementRights(const QString &sql, const Session &session)
{
    // Matches "delete from T", "delete X from T", "update T" and "insert into T", with an optional
    // "[" before the name. Capture 1 is the verb and capture 2 the table: "delete PKey from Task"
    // gives Task.
    static const QRegularExpression statement(
        QStringLiteral(
            R"(^\s*(delete\b(?:\s+[\w.\[\]*]+)?\s+from|update|insert\s+into)\s+\[?(\w+))"),
        QRegularExpression::CaseInsensitiveOption);
    const auto m = statement.match(sql);
    // Any other text, such as a select, needs no right here.
    if (!m.hasMatch()) return {};
    const bool insert = m.captured(1).startsWith(u'i', Qt::CaseInsensitive);
    const bool removal = m.captured(1).startsWith(u'd', Qt::CaseInsensitive);
    // While a creation is being given up, a delete, or an update of any table but Document, is
    // judged by the New right of the abandoned record's table.
    const bool update = m.captured(1).startsWith(u'u', Qt::CaseInsensitive);
    // Giving up one's own new record removes its detail rows and unlinks the rows a document
    // keeps of it; a document itself is a record of its own and keeps its own right.
    if (!abandoning.isEmpty() &&
        (removal || (update && m.captured(2).compare(u"Document", Qt::CaseInsensitive) != 0)))
        return allowed(session, abandoning, Change::Create);
    // An insert needs the New right; a delete or an update needs the Edit right.
    return allowed(session, m.captured(2), insert ? Change::Create : Change::Edit);
}

} // namespace velmora
