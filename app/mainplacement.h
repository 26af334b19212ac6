#pragma once

#include <QRect>
#include <QString>
#include <QVector>

namespace velmora {

// Where the main window stands, as section "PlanMain" keeps it (twips and a state number).
struct MainPlacement
{
    double top = 0;
    double left = 0;
    double height = 7000;
    double width = 10000;
    int state = 0; // 0 normal, 1 minimised, 2 maximised
    // No size was ever stored: the first start, which takes a share of the screen instead, since
    // 10000 x 7000 twips leaves an editor opened from a list without its OK and Cancel.
    bool firstStart = false;

    static MainPlacement read(const QString &settingsFile);
    // Unless minimised the state is written; the position and size only in normal state, so a
    // minimised or maximised close keeps the last normal place. A failed write is shown once.
    static void write(const QString &settingsFile, int state, const QRect &normalGeometryPx,
                      double dpi);
    // The place in pixels, moved onto the screen when it lies off every screen there is now.
    QRect geometryPx(double dpi) const;
};

// The first start's place: most of the available area, centred on it.
QRect firstStartGeometry(const QRect &available);

// A place that lies wholly off every available screen area (a monitor removed since, a damaged
// setting) moves to the top left of the primary screen, keeping its size where it fits.
QRect placeOnScreens(const QRect &wanted, const QVector<QRect> &available, const QRect &primary);

// A list window opened in an MDI frame of inner size `inner`: the size it gets in normal state
// (inner less 100 twips where room allows), or nothing when the frame is not in normal state.
QRect listWindowGeometry(const QSize &innerPx, const QSize &currentPx, double dpi);

// The minute timer's reminder check runs on minutes divisible by the period (a period below 1
// counts as 1).
bool reminderDue(int minuteOfHour, int period);

} // namespace velmora
