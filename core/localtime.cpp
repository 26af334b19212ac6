#include "core/localtime.h"

#include "core/conversions.h"

#include <algorithm>

namespace velmora {

namespace {

constexpr qint64 kMsPerDay = 86400000;

QDateTime atLocal(qint64 msecs)
{
    return QDateTime::fromMSecsSinceEpoch(msecs, Qt::LocalTime);
}

// The local offsets a day before and a day after the wall-clock moment `naive` (read as UTC):
// between them lies at most the one change of the clocks that concerns it.
void offsetsAround(qint64 naive, int *before, int *after)
{
    *before = atLocal(naive - kMsPerDay).offsetFromUtc();
    *after = atLocal(naive + kMsPerDay).offsetFromUtc();
}

} // namespace

QDateTime localDateTime(const QDate &day, const QTime &time)
{
    if (!day.isValid() || !time.isValid()) return {};
    const qint64 naive = QDateTime(day, time, Qt::UTC).toMSecsSinceEpoch();
    int before = 0, after = 0;
    offsetsAround(naive, &before, &after);
    // The earliest moment whose local clock shows the day and time: the first of a repeated hour.
    qint64 best = 0;
    bool found = false;
    for (const int offset : {before, after}) {
        const qint64 at = naive - qint64(offset) * 1000;
        const QDateTime candidate = atLocal(at);
        if (candidate.date() == day && candidate.time() == time && (!found || at < best)) {
            best = at;
            found = true;
        }
    }
    if (found) return atLocal(best);
    if (before == after) return QDateTime(day, time, Qt::OffsetFromUTC, before);
    // Skipped: the clocks change between the time read at the later offset and at the earlier
    // one; the first moment after the change is the first valid time.
    qint64 lo = naive - qint64(std::max(before, after)) * 1000;
    qint64 hi = naive - qint64(std::min(before, after)) * 1000;
    const int offsetAtHi = atLocal(hi).offsetFromUtc();
    while (hi - lo > 1) {
        const qint64 mid = lo + (hi - lo) / 2;
        if (atLocal(mid).offsetFromUtc() == offsetAtHi)
            hi = mid;
        else
            lo = mid;
    }
    return atLocal(hi);
}

QDateTime storedDateTime(const QDate &day, const QTime &time)
{
    if (!day.isValid() || !time.isValid()) return {};
    const QDateTime local(day, time);
    if (local.isValid()) return local;
    int before = 0, after = 0;
    offsetsAround(QDateTime(day, time, Qt::UTC).toMSecsSinceEpoch(), &before, &after);
    return QDateTime(day, time, Qt::OffsetFromUTC, before);
}

QDateTime resolvedLocal(const QDateTime &moment)
{
    if (moment.timeSpec() != Qt::LocalTime) return moment;
    return localDateTime(moment.date(), moment.time());
}

QDateTime newDateTimeFromSerial(double serial)
{
    const QDateTime kept = dateTimeFromSerial(serial);
    return kept.isValid() ? localDateTime(kept.date(), kept.time()) : kept;
}

QDateTime addWallMinutes(const QDateTime &from, int minutes)
{
    if (!from.isValid() && !(from.date().isValid() && from.time().isValid())) return from;
    QDateTime wall(from.date(), from.time(), Qt::UTC);
    // Backwards, the steps go on until one lands before the gap; a gap is never a day long.
    for (int tries = 0; tries <= 24 * 60; ++tries) {
        wall = wall.addSecs(qint64(minutes) * 60);
        const QDateTime local = localDateTime(wall.date(), wall.time());
        if (minutes >= 0 || (local.date() == wall.date() && local.time() == wall.time()))
            return local;
    }
    return localDateTime(wall.date(), wall.time());
}

} // namespace velmora
