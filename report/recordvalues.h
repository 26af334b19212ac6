#pragma once

#include "core/result.h"
#include "report/recordreport.h"

#include <QDate>

namespace velmora {

// Dates and times as record reports print them: the short date, "hh:mm".
QString reportDate(const QDate &date);
QString reportDateTime(const QDateTime &moment);
QString reportMoney(double value); // "1234.50", as the editors show amounts
// A category as a combo box shows it in its tree ("  -Finishing") without the indent.
QString comboCaption(const QString &shown);

// The stored record of a kind as its editor would show it when opened, for reports made
// without a window (velmora-admin). A missing record is a failure that names it.
Result<RecordValues> readRecordValues(const QString &kind, long key);

} // namespace velmora
