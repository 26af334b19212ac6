#pragma once

#include <QString>

#include <optional>

class QLocale;

namespace velmora {

// A number as the user types it, in a grid, a box or a filter: in the program's locale, then as
// the system writes numbers (the program speaks English, and English has no variant with a
// decimal comma for many countries: "1,5" on a French system), then plainly ("1.5"). Nothing for
// an empty text, any other text or a number out of range. ToDouble and ToLong read texts so.
std::optional<double> ReadTypedNumber(const QString &typed);
// The system's way of writing numbers that ReadTypedNumber falls back on: the system's locale
// unless set otherwise (tests set others).
void setTypedNumberLocale(const QLocale &locale);

} // namespace velmora
