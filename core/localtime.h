#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace velmora {

// The local moment of a date and a time of day that the user or a file gives anew. A time in
// the hour the clocks skip becomes the first time after it; of the hour they repeat, the first.
// Never invalid for a valid date and time.
QDateTime localDateTime(const QDate &day, const QTime &time);

// The local moment of a stored date and time, kept on its wall clock even in the skipped hour
// (held there at the offset before the change), so that it reads back and saves as it was.
QDateTime storedDateTime(const QDate &day, const QTime &time);

// A local date-time as Qt parsed or built it (invalid in the skipped hour, either one of the
// repeated hour) read as localDateTime reads its date and time; other time specs unchanged.
QDateTime resolvedLocal(const QDateTime &moment);

// The local moment of a serial day number computed anew (a successor's dates, a lag added):
// read as localDateTime reads it.
QDateTime newDateTimeFromSerial(double serial);

// `from` moved by `minutes` on the wall clock, as the day schedule and the time boxes count: a
// result in the skipped hour moves on past it in the direction of the step, so a step never
// stands still and never runs backwards.
QDateTime addWallMinutes(const QDateTime &from, int minutes);

// Midnight starting `day`, or the first time of it when the clocks skip midnight.
inline QDateTime startOfDay(const QDate &day)
{
    return localDateTime(day, QTime(0, 0));
}

} // namespace velmora
