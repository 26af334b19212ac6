#include "edit/pendingwork.h"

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

QVector<PendingWork::Pair> PendingWork::pairs() const
{
    static const WorkMode byOrder[] = {WorkMode::Staff, WorkMode::StaffEst, WorkMode::MaterialEst,
                                       WorkMode::Material};
    QVector<Pair> out;
    for (const auto &entry : m_pairs) {
        const Key &k = entry.first;
        out.append({byOrder[std::get<0>(k)], std::get<2>(k), std::get<1>(k)});
    }
    return out;
}

} // namespace velmora
