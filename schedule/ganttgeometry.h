#pragma once

#include <QDate>
#include <QString>
#include <QVector>

namespace velmora {

// The days a chart or sheet covers, first and last inclusive.
struct DayRange
{
    QDate first;
    QDate last;
    bool capped = false; // the asked range was longer than kMaxDays and was cut

    static constexpr int kMaxDays = 3653; // ten years: a mistyped year must not build 300,000 days

    bool isValid() const { return first.isValid() && last.isValid(); }
    int days() const { return isValid() ? int(first.daysTo(last)) + 1 : 0; }
    // The column of a moment's day (dates are floored to whole days first), -1 outside.
    int dayIndex(double serial) const;
    QDate day(int index) const { return first.addDays(index); }
    bool contains(const QDate &day) const { return day >= first && day <= last; }
};

// The period of the list settings ("ShowPeriod" on): the earlier to the later date, eleven days
// when they are equal.
DayRange periodRange(const QDate &start, const QDate &finish);
// The range around the records' dates: a day before the earliest start to a day after the latest
// end.
DayRange dataRange(double earliest, double latest);

// Horizontal chart positions are in days from the start of the range's first day; the fraction
// is the hour within the day (minutes are ignored).
double chartX(double serial, const DayRange &range);

// One record's bar, in chart positions.
struct GanttBar
{
    bool visible = false;
    double from = 0;
    double to = 0;
    double done = 0; // the end of the percent-done band; equal to `from` when nothing is done
};

// The bar of a record from `start` to `finish` that is `percent` done: a start before the range
// begins in the first day, an end after it stops at 22:00 of the last day; a record wholly outside
// the range has no bar.
GanttBar ganttBar(double start, double finish, double percent, const DayRange &range);

// One straight piece of a link, in chart positions (x in days, y in rows: record i is the band
// [i, i + 1)).
struct LinkSegment
{
    enum class Arrow { None, Right, Up, Down };
    bool horizontal = true;
    double at = 0; // y of a horizontal piece, x of a vertical one
    double from = 0;
    double to = 0; // from <= to
    Arrow arrow = Arrow::None;

    bool operator==(const LinkSegment &) const = default;
};

// The route of a predecessor link of `type` (1 finish to start, 2 start to start, 3 finish to
// finish, 4 start to finish) from record `pred` to record `succ`; other types draw nothing.
QVector<LinkSegment> routeLink(int type, int pred, const GanttBar &predBar, int succ,
                               const GanttBar &succBar);

// The name column of a project: one ":" per ":" of its full name, so subprojects stand indented.
QString ganttProjectName(const QString &name, const QString &fullName);

} // namespace velmora
