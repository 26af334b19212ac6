#include "schedule/ganttgeometry.h"

#include "core/conversions.h"

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

// The serial day number of a moment's day.
long wholeDay(double serial)
{
    // A moment a hair before midnight from a rounded time field still belongs to the next day.
    return long(std::floor(serial + 1e-9));
}

DayRange capped(QDate first, QDate last)
{
    DayRange range{first, last};
    if (range.days() > DayRange::kMaxDays) {
        range.last = first.addDays(DayRange::kMaxDays - 1);
        range.capped = true;
    }
    return range;
}

double nudged(double x)
{
    // A target right on a day boundary would hide its arrow in the grid line.
    return x - std::floor(x) < 0.1 ? x + 0.2 : x;
}

} // namespace

int DayRange::dayIndex(double serial) const
{
    if (!isValid()) return -1;
    const long index = wholeDay(serial) - long(serialFromDate(first));
    return index < 0 || index >= days() ? -1 : int(index);
}

DayRange periodRange(const QDate &start, const QDate &finish)
{
    QDate first = std::min(start, finish);
    QDate last = std::max(start, finish);
    if (first == last) last = first.addDays(10);
    return capped(first, last);
}

DayRange dataRange(double earliest, double latest)
{
    const QDate base(1899, 12, 30);
    QDate first = base.addDays(wholeDay(earliest) - 1);
    QDate last = base.addDays(wholeDay(latest) + 1);
    if (first > last) std::swap(first, last);
    return capped(first, last);
}

double chartX(double serial, const DayRange &range)
{
    const long day = wholeDay(serial);
    // Stored times carry rounding noise: whole seconds first, then the hour.
    const long seconds = std::lround((serial - double(day)) * 86400);
    const int hour = std::clamp(int(seconds / 3600), 0, 23);
    return double(day - long(serialFromDate(range.first))) + hour / 24.0;
}

GanttBar ganttBar(double start, double finish, double percent, const DayRange &range)
{
    GanttBar bar;
    if (!range.isValid()) return bar;
    if (start > finish) std::swap(start, finish);
    const double firstSerial = serialFromDate(range.first);
    const double endSerial = serialFromDate(range.last) + 1; // the end of the last day
    if (finish < firstSerial || start >= endSerial) return bar;
    if (start < firstSerial) start = firstSerial;
    if (finish >= endSerial) finish = endSerial - 2.0 / 24; // 22:00 of the last day
    bar.visible = true;
    bar.from = chartX(start, range);
    bar.to = chartX(finish, range);
    const double share = std::clamp(percent, 0.0, 100.0) / 100.0;
    bar.done = bar.from + (bar.to - bar.from) * share;
    return bar;
}

QVector<LinkSegment> routeLink(int type, int pred, const GanttBar &predBar, int succ,
                               const GanttBar &succBar)
{
    QVector<LinkSegment> route;
    if (!predBar.visible || !succBar.visible || type < 1 || type > 4) return route;
    using Arrow = LinkSegment::Arrow;
    auto horizontal = [&](double y, double x1, double x2, Arrow arrow = Arrow::None) {
        route.append({true, y, std::min(x1, x2), std::max(x1, x2), arrow});
    };
    auto vertical = [&](double x, double y1, double y2, Arrow arrow) {
        route.append({false, x, std::min(y1, y2), std::max(y1, y2), arrow});
    };
    const double A = pred + 0.5, T = pred + 0.05, F = pred + 0.95;
    const double C = succ + 0.25, D = succ + 0.75, M = succ + 0.5;
    const bool above = succ <= pred;
    const double ps = predBar.from, pe = predBar.to, ss = succBar.from, se = succBar.to;

    // Down from the predecessor's middle into the successor's row, or up when it lies above.
    auto into = [&](double t) {
        if (above)
            vertical(t, D, A, Arrow::Up);
        else
            vertical(t, A, C, Arrow::Down);
    };
    // Around the predecessor row (its top edge when the successor lies above, else its bottom)
    // from x to the target t, and into the successor's row.
    auto detour = [&](double x, double t) {
        const double edge = above ? T : F;
        vertical(x, A, edge, Arrow::None);
        horizontal(edge, t, x);
        if (above)
            vertical(t, D, edge, Arrow::Up);
        else
            vertical(t, edge, C, Arrow::Down);
    };

    switch (type) {
    case 1:
    case 3: {
        const double t = nudged(type == 1 ? ss : se);
        if (pe < t) {
            horizontal(A, pe, t);
            into(t);
        } else {
            horizontal(A, pe, pe + 0.5);
            detour(pe + 0.5, t);
        }
        break;
    }
    case 2:
        if (ps < ss) {
            horizontal(A, ps - 0.5, ps);
            vertical(ps - 0.5, A, M, Arrow::None);
            horizontal(M, ps - 0.5, ss, Arrow::Right);
        } else {
            const double t = nudged(ss);
            horizontal(A, t, ps);
            into(t);
        }
        break;
    case 4: {
        const double t = nudged(se);
        if (ps > t) {
            horizontal(A, t, ps);
            into(t);
        } else {
            horizontal(A, ps - 0.5, ps);
            detour(ps - 0.5, t);
        }
        break;
    }
    }
    return route;
}

QString ganttProjectName(const QString &name, const QString &fullName)
{
    return QString(fullName.count(QLatin1Char(':')), QLatin1Char(':')) + name;
}

} // namespace velmora
