#pragma once

#include <QString>

namespace velmora {

// The "mailto:" address OpenMailTo hands to the desktop: "mailto:" before the address unless it
// has one, then "?subject=" and "body=" (after "?" or "&") with the texts percent-encoded, line
// breaks as %0D%0A.
QString mailToUrl(const QString &address, const QString &subject, const QString &body);
// Opens the user's mail program on a new message; false when the desktop has none.
bool OpenMailTo(const QString &address, const QString &subject, const QString &body);

// Windows RGB values (red in the low byte) of the colour names the settings use: "blue",
// "red", "green", "black", "brown", "yellow", "violet", "turkuoise", "amaranth" (any case);
// any other name 0.
// Shows the hourglass while the data layer works (installed once by the program at start).
void InstallBusyCursor();

long ColorByName(const QString &name);

// Waits the given number of seconds while the program goes on answering events; measured on a
// monotonic clock, so that midnight or a clock change cannot stretch it.
void Pause(double seconds);

} // namespace velmora
