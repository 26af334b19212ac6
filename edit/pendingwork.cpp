/*
 * Holds the job and material lines an editor has collected, per (mode, task, item) pair, in a map
 * whose key order is the writing order. load reads a pair once and keeps it as read; setLines and
 * reset mark it changed. save checks every changed pair has keys, then writes each one through
 * savePair in one transaction. savePair applies the difference between what was read and what is
 * held to the stored rows, refusing rows others changed meanwhile. Only after the commit are new
 * keys handed to the lines and the held lines taken as read.
 */
#include "edit/pendingwork.h"

#include "core/conversions.h"
#include "core/dataaccess.h"
#include "core/lookups.h"
#include "core/recordset.h"

#include <QCoreApplication>
#include <QHash>

namespace velmora {

// Any other text, including a different case, gives no mode.
std::optional<WorkMode> workModeFromRegim(const QString &regim)
{
    if (regim == QLatin1String("Staff")) return WorkMode::Staff;
    if (regim == QLatin1String("StaffEst")) return WorkMode::StaffEst;
    if (regim == QLatin1String("Material")) return WorkMode::Material;
    if (regim == QLatin1String("MaterialEst")) return WorkMode::MaterialEst;
    return std::nullopt;
}

QString regimOf(WorkMode mode)
{
    switch (mode) {
    case WorkMode::Staff:
        return QStringLiteral("Staff");
    case WorkMode::StaffEst:
        return QStringLiteral("StaffEst");
    case WorkMode::Material:
        return QStringLiteral("Material");
    case WorkMode::MaterialEst:
        return QStringLiteral("MaterialEst");
    }
    return {};
}

// This order is the first part of the map key, so it decides writing order. pairOf's byOrder table
// must list the modes in the same order. Orders 0 and 1 are the staff lists, which replaceItemKey
// relies on.
int PendingWork::listOrder(WorkMode mode)
{
    switch (mode) {
    case WorkMode::Staff:
        return 0;
    case WorkMode::StaffEst:
        return 1;
    case WorkMode::MaterialEst:
        return 2;
    case WorkMode::Material:
        return 3;
    }
    // This is only reached for a value outside the four enumerators.
    return 0;
}

PendingWork::Key PendingWork::keyOf(WorkMode mode, long task, long item)
{
    // The key puts item before task, so pairs of one list sort by item, then task.
    return {listOrder(mode), item, task};
}

bool PendingWork::holds(WorkMode mode, long task, long item) const
{
    return m_pairs.count(keyOf(mode, task, item)) > 0;
}

bool PendingWork::changed(WorkMode mode, long task, long item) const
{
    const auto it = m_pairs.find(keyOf(mode, task, item));
    return it != m_pairs.end() && it->second.changed;
}

QVector<WorkLine> PendingWork::lines(WorkMode mode, long task, long item) const
{
    const auto it = m_pairs.find(keyOf(mode, task, item));
    return it == m_pairs.end() ? QVector<WorkLine>() : it->second.lines;
}

void PendingWork::setLines(WorkMode mode, long task, long item, QVector<WorkLine> lines)
{
    // Zero-quantity lines are dropped before comparing. A line with 0 hours therefore equals no
    // line, which is how reset empties a pair.
    lines.removeIf([](const WorkLine &line) { return line.quantity == 0; });
    PairState &state = m_pairs[keyOf(mode, task, item)];
    if (state.read && state.lines == lines) return; // confirmed as it was: nothing to write
    state.lines = std::move(lines);
    state.changed = true;
}

void PendingWork::replaceTaskKey(long from, long to)
{
    // Map keys cannot be changed in place, so the map is rebuilt. If a rewritten key is already
    // present, the entry visited later replaces the other.
    std::map<Key, PairState> moved;
    for (auto &[key, state] : m_pairs) {
        Key k = key;
        if (std::get<2>(k) == from) std::get<2>(k) = to;
        moved[k] = std::move(state);
    }
    m_pairs = std::move(moved);
}

void PendingWork::replaceItemKey(bool staff, long from, long to)
{
    std::map<Key, PairState> moved;
    for (auto &[key, state] : m_pairs) {
        Key k = key;
        // Only the pairs of the asked kind are moved. A person and a material may share a key
        // number.
        const bool staffList = std::get<0>(k) <= 1;
        if (staffList == staff && std::get<1>(k) == from) std::get<1>(k) = to;
        moved[k] = std::move(state);
    }
    m_pairs = std::move(moved);
}

PendingWork::Pair PendingWork::pairOf(const Key &key)
{
    static const WorkMode byOrder[] = {WorkMode::Staff, WorkMode::StaffEst, WorkMode::MaterialEst,
                                       WorkMode::Material};
    // The tuple holds item before task, while Pair lists task before item; the indexes swap them
    // back.
    return {byOrder[std::get<0>(key)], std::get<2>(key), std::get<1>(key)};
}

QVector<PendingWork::Pair> PendingWork::pairs() const
{
    QVector<Pair> out;
    for (const auto &entry : m_pairs)
        out.append(pairOf(entry.first));
    return out;
}

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("PendingWork", text);
}

QString num(long key)
{
    return QString::number(key);
}

// The lines of a pair as the window reads them.
QString pairLinesSql(WorkMode mode, long task, long item)
{
    // Each query reads only rows whose quantity of this mode is not 0. A row holding just the
    // other kind's amount is not a line of this mode.
    switch (mode) {
    case WorkMode::Staff:
        return "select PKey,DateFrom,DateTo,JobHours,ActRate,TaskKey,PersonKey from PersonJob "
               "where JobHours<>0 and  PersonKey=" +
               num(item) + " AND TaskKey=" + num(task);
    case WorkMode::StaffEst:
        return "select PKey,DateFrom,DateTo,EstJobHours,EstRate,TaskKey,PersonKey from PersonJob "
               "where EstJobHours<>0 and PersonKey=" +
               num(item) + " AND TaskKey=" + num(task);
    case WorkMode::Material:
        return "select PKey,DateAct,Quantity ,Price,TaskKey,MaterialKey,Company from "
               "MaterialAction where Quantity<>0 AND  MaterialKey=" +
               num(item) + " AND TaskKey=" + num(task);
    case WorkMode::MaterialEst:
        return "select PKey,DateAct,EstQuantity ,EstPrice,TaskKey,MaterialKey,Company from "
               "MaterialAction where EstQuantity<>0 AND  MaterialKey=" +
               num(item) + " AND TaskKey=" + num(task);
    }
    return {};
}

// Where a mode's lines live: one PersonJob or MaterialAction row may hold an estimate and an
// actual side by side.
struct KindColumns
{
    QString table;
    QString item;
    QString from;
    QString to; // empty for material lines
    QString quantity;
    QString rate;
    QString otherQuantity;
};

// The quantity and rate columns hold this mode's side of a row; otherQuantity is the other side.
// savePair checks otherQuantity to decide between clearing and deleting a row.
KindColumns kindColumns(WorkMode mode)
{
    switch (mode) {
    case WorkMode::Staff:
        return {"PersonJob", "PersonKey", "DateFrom",   "DateTo",
                "JobHours",  "ActRate",   "EstJobHours"};
    case WorkMode::StaffEst:
        return {"PersonJob",   "PersonKey", "DateFrom", "DateTo",
                "EstJobHours", "EstRate",   "JobHours"};
    case WorkMode::Material:
        return {"MaterialAction", "MaterialKey", "DateAct", {}, "Quantity", "Price", "EstQuantity"};
    case WorkMode::MaterialEst:
        return {"MaterialAction", "MaterialKey", "DateAct", {},
                "EstQuantity",    "EstPrice",    "Quantity"};
    }
    return {};
}

QDate dateOf(const QVariant &value)
{
    if (isNull(value)) return {};
    const QDateTime moment = value.toDateTime();
    // A null or unreadable value gives an invalid date, which is the line's "no date".
    return moment.isValid() ? moment.date() : QDate();
}

// Writes a date into a row, keeping the time of day the row holds; an equal day is left alone.
void writeDate(Recordset &rs, const QString &field, const QDate &date)
{
    const QVariant stored = rs.value(field);
    // Example: stored day D at 14:30 and the same day D leaves the row untouched. Day D+2 is
    // written as D+2 at 14:30. An invalid date over a null stays null; an invalid date over a
    // stored value writes null.
    if (dateOf(stored) == date && (date.isValid() || isNull(stored))) return;
    if (!date.isValid()) {
        rs.setValue(field, QVariant());
        return;
    }
    const QDateTime moment = isNull(stored) ? QDateTime() : stored.toDateTime();
    rs.setValue(field, QDateTime(date, moment.isValid() ? moment.time() : QTime(0, 0)));
}

void writeNumber(Recordset &rs, const QString &field, double value)
{
    // Writing only a different or null value keeps untouched rows unmodified. savePair stamps a
    // kept row only when its status turns Modified.
    if (ToDouble(rs.value(field)) != value || isNull(rs.value(field))) rs.setValue(field, value);
}

// The current row as a line of the mode.
WorkLine lineOfRow(const Recordset &rs, const KindColumns &k)
{
    WorkLine line;
    line.pkey = ToLong(rs.value(QStringLiteral("PKey")));
    line.dateFrom = dateOf(rs.value(k.from));
    if (!k.to.isEmpty()) line.dateTo = dateOf(rs.value(k.to));
    line.quantity = ToDouble(rs.value(k.quantity));
    line.rate = ToDouble(rs.value(k.rate));
    // Only material columns have no to-date, so company is read just for them.
    if (k.to.isEmpty()) line.company = ToLong(rs.value(QStringLiteral("Company")));
    return line;
}

bool sameLine(const WorkLine &a, const WorkLine &b, bool staff)
{
    // Neither key nor company counts, so a line kept at its read values is "the same" even if its
    // company differs.
    return a.dateFrom == b.dateFrom && (!staff || a.dateTo == b.dateTo) &&
           a.quantity == b.quantity && a.rate == b.rate;
}

} // namespace

Result<QVector<WorkLine>> PendingWork::load(WorkMode mode, long task, long item)
{
    const Key key = keyOf(mode, task, item);
    // A held pair is never read again, so later edits by others are seen only at save time, by
    // savePair.
    if (const auto it = m_pairs.find(key); it != m_pairs.end()) return it->second.lines;
    QVector<WorkLine> lines;
    // For a key of 0 or less, read becomes an empty list, not "not read". Saving such a pair then
    // removes nothing stored.
    if (task > 0 && item > 0) { // a record not saved yet has nothing stored
        Recordset rs;
        if (Status s = OpenRecordset(rs, pairLinesSql(mode, task, item)); !s)
            return Result<QVector<WorkLine>>::failure(s.error());
        const bool staff = isStaffMode(mode);
        for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
            WorkLine line;
            line.pkey = ToLong(rs.value(0));
            line.dateFrom = dateOf(rs.value(1));
            if (staff) {
                line.dateTo = dateOf(rs.value(2));
                line.quantity = ToDouble(rs.value(3));
                line.rate = ToDouble(rs.value(4));
            } else {
                line.quantity = ToDouble(rs.value(2));
                line.rate = ToDouble(rs.value(3));
                // Column 6 is Company in the material selects above.
                line.company = ToLong(rs.value(6));
            }
            lines.append(line);
        }
    }
    PairState &state = m_pairs[key];
    state.lines = lines;
    state.read = lines; // read, not changed: nothing is written back for it
    return lines;
}

Status PendingWork::save(long userKey, const QDateTime &now)
{
    for (const auto &[key, state] : m_pairs) {
        const Pair p = pairOf(key);
        // Every pair is checked before the transaction opens, so a pair without a key stops the
        // save before anything is written.
        if (state.changed && (p.task <= 0 || p.item <= 0))
            return Status::failure(
                tr("Work lines of a record that has no key yet cannot be saved; nothing was "
                   "saved."));
    }
    Transaction tx = BeginTransaction();
    if (!tx.ok()) return Status::failure(tx.error());
    // The new keys are collected per pair and not given to the lines yet. A failed pair or commit
    // leaves every held pair unchanged and still marked changed.
    std::map<Key, QVector<long>> newKeys;
    for (const auto &[key, state] : m_pairs) {
        if (!state.changed) continue;
        auto keys = savePair(pairOf(key), state, userKey, now);
        if (!keys) return Status::failure(keys.error());
        newKeys[key] = *keys;
    }
    if (Status s = tx.commit(); !s) return s;
    // Only a committed save hands the lines their keys; what is stored now counts as read.
    for (auto &[key, state] : m_pairs) {
        const auto it = newKeys.find(key);
        if (it == newKeys.end()) continue;
        // The keys follow the order of state.lines, which savePair returned one per line.
        for (int i = 0; i < state.lines.size() && i < it->second.size(); ++i)
            state.lines[i].pkey = it->second[i];
        state.read = state.lines;
        state.changed = false;
    }
    return {};
}

Result<QVector<long>> PendingWork::savePair(const Pair &p, const PairState &state, long userKey,
                                            const QDateTime &now) const
{
    using R = Result<QVector<long>>;
    const KindColumns k = kindColumns(p.mode);
    const bool staff = isStaffMode(p.mode);
    Recordset rs;
    // All rows of the item and task are opened, including those with a zero quantity of this mode.
    // A row holding only the other kind's amount can still be found by its key.
    if (Status s = OpenRecordset(
            rs, QStringLiteral("select * from ") + k.table + QStringLiteral(" where ") + k.item +
                    QLatin1Char('=') + num(p.item) + QStringLiteral(" AND TaskKey=") + num(p.task));
        !s)
        return R::failure(s.error());

    QHash<long, int> bookmarkOf;
    QVector<WorkLine> read;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        const WorkLine line = lineOfRow(rs, k);
        bookmarkOf.insert(line.pkey, rs.bookmark());
        // A pair changed without being read compares against the rows stored now. Lines present
        // now but absent from the held lines are then removed.
        if (!state.read && line.quantity != 0) read.append(line); // not read: what is stored now
    }
    if (state.read) read = *state.read;

    QHash<long, int> lineOfKey; // read lines that are kept, and the line that keeps each
    QHash<long, bool> wasRead;
    // Only read lines with a key can be matched; read lines always have one, as they come from
    // stored rows.
    for (const WorkLine &r : std::as_const(read))
        if (r.pkey > 0) wasRead.insert(r.pkey, true);
    for (int i = 0; i < state.lines.size(); ++i) {
        const long key = state.lines[i].pkey;
        // When two held lines carry the same read key, only the first keeps the stored row. The
        // later one is inserted as a new row below.
        if (key > 0 && wasRead.contains(key) && !lineOfKey.contains(key)) lineOfKey.insert(key, i);
    }
    const QString conflict =
        tr("Someone else changed or deleted %1 lines of this task after they were read; nothing "
           "was saved. Close the task without saving and enter the lines again.")
            .arg(staff ? tr("job") : tr("material"));
    auto stamp = [&] {
        rs.setValue(QStringLiteral("UserRecord"), qlonglong(userKey));
        rs.setValue(QStringLiteral("TimeRecord"), now);
    };

    for (const WorkLine &r : std::as_const(read)) {
        if (r.pkey <= 0) continue;
        const auto kept = lineOfKey.constFind(r.pkey);
        const auto at = bookmarkOf.constFind(r.pkey);
        // A read row that no longer exists is only a conflict when a held line still needs it.
        if (at == bookmarkOf.constEnd()) {
            if (kept != lineOfKey.constEnd()) return R::failure(conflict);
            continue; // to be removed, and gone already
        }
        // A line kept as it was read is not touched, whatever others did to it meanwhile.
        if (kept != lineOfKey.constEnd() && sameLine(state.lines[*kept], r, staff)) continue;
        rs.setBookmark(*at);
        // The row must still hold the values that were read. Otherwise someone changed it
        // meanwhile, and the whole save stops with the conflict message.
        if (!sameLine(lineOfRow(rs, k), r, staff)) return R::failure(conflict);
        if (kept != lineOfKey.constEnd()) {
            const WorkLine &line = state.lines[*kept];
            writeDate(rs, k.from, line.dateFrom);
            if (staff) writeDate(rs, k.to, line.dateTo);
            writeNumber(rs, k.quantity, line.quantity);
            writeNumber(rs, k.rate, line.rate);
            if (rs.status() == Recordset::RowStatus::Modified) stamp();
        } else if (ToDouble(rs.value(k.otherQuantity)) != 0) {
            // The row also holds the other kind's amounts: only this kind's side is cleared.
            writeNumber(rs, k.quantity, 0);
            writeNumber(rs, k.rate, 0);
            stamp();
        } else {
            rs.deleteRecord();
        }
    }
    int inserted = 0;
    for (int i = 0; i < state.lines.size(); ++i) {
        const WorkLine &line = state.lines[i];
        // This is the line that keeps a read row, so it was updated above. Any other line is
        // added, including one whose key was not read.
        if (line.pkey > 0 && lineOfKey.value(line.pkey, -1) == i) continue;
        rs.addNew();
        rs.setValue(k.item, qlonglong(p.item));
        rs.setValue(QStringLiteral("TaskKey"), qlonglong(p.task));
        // Invalid dates are left unset, so the new row's date columns keep whatever the table
        // gives them. Company is not written for new material lines.
        if (line.dateFrom.isValid()) rs.setValue(k.from, line.dateFrom);
        if (staff && line.dateTo.isValid()) rs.setValue(k.to, line.dateTo);
        rs.setValue(k.quantity, line.quantity);
        rs.setValue(k.rate, line.rate);
        stamp();
        ++inserted;
    }
    if (Status s = SaveRecordset(rs); !s) return R::failure(s.error());

    // Added rows stay last, in the order they were added.
    const int keyField = rs.fieldIndex(QStringLiteral("PKey"));
    // This relies on added rows following the stored ones in adding order. Example: with 5 rows
    // after the save and 2 inserted, next starts at 3. The first new line gets the key of row 3,
    // the second that of row 4.
    int next = rs.storedRowCount() - inserted;
    QVector<long> keys(state.lines.size(), 0);
    for (int i = 0; i < state.lines.size(); ++i) {
        const long key = state.lines[i].pkey;
        // Each line gets its kept key, or the next added row's key, in the same order the loop
        // above inserted them.
        keys[i] = key > 0 && lineOfKey.value(key, -1) == i
                      ? key
                      : ToLong(rs.storedValue(next++, keyField));
    }
    return keys;
}

double storedDefaultRate(WorkMode mode, long key)
{
    return isStaffMode(mode) ? GetPersonHourlyRate(key) : GetMaterialCost(key);
}

} // namespace velmora
