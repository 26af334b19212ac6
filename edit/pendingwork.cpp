#include "edit/pendingwork.h"

#include "core/conversions.h"
#include "core/dataaccess.h"
#include "core/lookups.h"
#include "core/recordset.h"
#include "edit/detailsync.h"

#include <QCoreApplication>

namespace velmora {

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
    return 0;
}

PendingWork::Key PendingWork::keyOf(WorkMode mode, long task, long item)
{
    return {listOrder(mode), item, task};
}

bool PendingWork::holds(WorkMode mode, long task, long item) const
{
    return m_pairs.count(keyOf(mode, task, item)) > 0;
}

QVector<WorkLine> PendingWork::lines(WorkMode mode, long task, long item) const
{
    const auto it = m_pairs.find(keyOf(mode, task, item));
    return it == m_pairs.end() ? QVector<WorkLine>() : it->second;
}

void PendingWork::setLines(WorkMode mode, long task, long item, QVector<WorkLine> lines)
{
    lines.removeIf([](const WorkLine &line) { return line.quantity == 0; });
    m_pairs[keyOf(mode, task, item)] = std::move(lines);
}

void PendingWork::replaceTaskKey(long from, long to)
{
    std::map<Key, QVector<WorkLine>> moved;
    for (auto &[key, lines] : m_pairs) {
        Key k = key;
        if (std::get<2>(k) == from) std::get<2>(k) = to;
        moved[k] = std::move(lines);
    }
    m_pairs = std::move(moved);
}

void PendingWork::replaceItemKey(bool staff, long from, long to)
{
    std::map<Key, QVector<WorkLine>> moved;
    for (auto &[key, lines] : m_pairs) {
        Key k = key;
        const bool staffList = std::get<0>(k) <= 1;
        if (staffList == staff && std::get<1>(k) == from) std::get<1>(k) = to;
        moved[k] = std::move(lines);
    }
    m_pairs = std::move(moved);
}

PendingWork::Pair PendingWork::pairOf(const Key &key)
{
    static const WorkMode byOrder[] = {WorkMode::Staff, WorkMode::StaffEst, WorkMode::MaterialEst,
                                       WorkMode::Material};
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

// The stored rows a pair's lines replace when the editor saves.
QString pairRowsSql(WorkMode mode, long task, long item)
{
    switch (mode) {
    case WorkMode::Staff:
        return "select * from PersonJob where JobHours<>0 and PersonKey=" + num(item) +
               " AND TaskKey=" + num(task);
    case WorkMode::StaffEst:
        return "select * from PersonJob where EstJobHours <> 0 and  PersonKey=" + num(item) +
               " AND TaskKey=" + num(task);
    case WorkMode::Material:
        return "select * from materialaction where Quantity <> 0 And MaterialKey=" + num(item) +
               " AND TaskKey=" + num(task);
    case WorkMode::MaterialEst:
        return "select * from materialaction where EstQuantity <> 0 And  MaterialKey=" + num(item) +
               " AND TaskKey=" + num(task);
    }
    return {};
}

QDate dateOf(const QVariant &value)
{
    if (isNull(value)) return {};
    const QDateTime moment = value.toDateTime();
    return moment.isValid() ? moment.date() : QDate();
}

QVariant dateValue(const QDate &date)
{
    return date.isValid() ? QVariant(date) : QVariant();
}

DetailRow detailRowOf(WorkMode mode, long task, long item, const WorkLine &line, long userKey,
                      const QDateTime &now)
{
    DetailRow row;
    row.key = line.pkey;
    row.stamps = {{QStringLiteral("UserRecord"), qlonglong(userKey)},
                  {QStringLiteral("TimeRecord"), now}};
    const QVariant task_ = qlonglong(task);
    const QVariant item_ = qlonglong(item);
    switch (mode) {
    case WorkMode::Staff:
    case WorkMode::StaffEst: {
        const bool actual = mode == WorkMode::Staff;
        row.values = {
            {QStringLiteral("PersonKey"), item_},
            {QStringLiteral("DateFrom"), dateValue(line.dateFrom)},
            {QStringLiteral("DateTo"), dateValue(line.dateTo)},
            {actual ? QStringLiteral("JobHours") : QStringLiteral("EstJobHours"), line.quantity},
            {actual ? QStringLiteral("ActRate") : QStringLiteral("EstRate"), line.rate},
            {QStringLiteral("TaskKey"), task_}};
        break;
    }
    case WorkMode::Material:
    case WorkMode::MaterialEst: {
        const bool actual = mode == WorkMode::Material;
        row.values = {
            {QStringLiteral("MaterialKey"), item_},
            {QStringLiteral("DateAct"), dateValue(line.dateFrom)},
            {actual ? QStringLiteral("Quantity") : QStringLiteral("EstQuantity"), line.quantity},
            {actual ? QStringLiteral("Price") : QStringLiteral("EstPrice"), line.rate},
            {QStringLiteral("TaskKey"), task_}};
        break;
    }
    }
    return row;
}

} // namespace

Result<QVector<WorkLine>> PendingWork::load(WorkMode mode, long task, long item)
{
    const Key key = keyOf(mode, task, item);
    if (const auto it = m_pairs.find(key); it != m_pairs.end()) return it->second;
    QVector<WorkLine> lines;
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
                line.company = ToLong(rs.value(6));
            }
            lines.append(line);
        }
    }
    m_pairs[key] = lines;
    return lines;
}

Status PendingWork::save(long userKey, const QDateTime &now)
{
    for (const Pair &p : pairs()) {
        if (p.task <= 0 || p.item <= 0)
            return Status::failure(
                tr("Work lines of a record that has no key yet cannot be saved; nothing was "
                   "saved."));
    }
    Transaction tx = BeginTransaction();
    if (!tx.ok()) return Status::failure(tx.error());
    std::map<Key, QVector<long>> newKeys;
    for (const auto &[key, lines] : m_pairs) {
        const Pair p = pairOf(key);
        QVector<DetailRow> rows;
        rows.reserve(lines.size());
        for (const WorkLine &line : lines)
            rows.append(detailRowOf(p.mode, p.task, p.item, line, userKey, now));
        auto keys = syncDetails(pairRowsSql(p.mode, p.task, p.item), rows);
        if (!keys) return Status::failure(keys.error());
        newKeys[key] = *keys;
    }
    if (Status s = tx.commit(); !s) return s;
    // Only a committed save hands the lines their keys.
    for (auto &[key, lines] : m_pairs) {
        const QVector<long> &keys = newKeys[key];
        for (int i = 0; i < lines.size() && i < keys.size(); ++i)
            lines[i].pkey = keys[i];
    }
    return {};
}

double storedDefaultRate(WorkMode mode, long key)
{
    return isStaffMode(mode) ? GetPersonHourlyRate(key) : GetMaterialCost(key);
}

} // namespace velmora
