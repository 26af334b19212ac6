#pragma once

#include <QString>

namespace velmora {

// The delay of a task link, as typed: a whole number and one unit letter ("2d", "4h", "30m").
// One reading for the task editor and the Gantt chart: a text that ends in a digit counts in
// days ("5" is five days), any letter other than "m" or "h" means days, and an amount that is
// not a number counts as 0.
struct Lag
{
    enum Unit : char { Days = 'd', Hours = 'h', Minutes = 'm' };

    long amount = 0;
    Unit unit = Days;

    long minutes() const;
    double days() const { return minutes() / 1440.0; }
    QString text() const; // "2d"

    bool operator==(const Lag &) const = default;
};

Lag parseLag(const QString &text);

// The lag editor's spin buttons: the amount moves by `increment` and keeps its unit ("2d" + 1 is
// "3d"; a bare "5" + 1 is "6d").
QString stepLag(const QString &text, int increment);

} // namespace velmora
