#pragma once

#include "browse/filterstate.h"

#include <QDate>
#include <QString>

namespace velmora {

// The condition a filter adds to its list's query, built from the window's saved state alone:
// each ticked, complete condition as one clause beginning with a blank, joined by " AND".
// Typed texts go in with apostrophes doubled, numbers are read and written in the C locale, a
// date range takes the whole of its last day, and name ranges compare without case.
// "" when nothing applies. `today` stands in for dates that do not read.
QString filterCondition(const FilterState &state, const QDate &today = QDate::currentDate());

// What a list's reload applies for its kind: whether the filter is on and its condition.
struct AppliedFilter
{
    bool on = false;
    QString condition;
    // The Filter button shows green only while a condition narrows the list.
    bool narrows() const { return on && !condition.isEmpty(); }
};
AppliedFilter appliedFilter(const QString &regim, const QString &iniFile);

} // namespace velmora
