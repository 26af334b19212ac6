#pragma once

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringView>
#include <QVariant>

// How numbers and dates read on screen and on paper. Every window, list and report writes them
// through here, so that a value never shows in two forms or with an exponent.
namespace velmora {

// The one date form of boxes, grids and reports, and its form with the time of day.
QString dateDisplayPattern();
QString dateTimeDisplayPattern();

// "" for an invalid date.
QString formatDate(const QDate &day, const QLocale &locale = QLocale());
QString formatDateTime(const QDateTime &moment, const QLocale &locale = QLocale());
// A date, a date and time, or a serial day number: the date alone when it has no time of day
// (or `withTime` is false), else with the time; Null and anything that is no date give "".
QString formatDateValue(const QVariant &value, bool withTime = true,
                        const QLocale &locale = QLocale());

// A number by a format pattern of the kind the program's texts give: '0' a digit always
// written, '#' one written when needed, ',' in the whole part groups thousands, '.' starts the
// decimals ("#,##0.00", "#0.00", "0.00", "#0", "##0.00", "000000", "#,##0.0"); "Standard" is
// "#,##0.00". Rounded half away from zero; never an exponent; a rounded zero has no sign.
// Separators are the locale's. Not finite gives "".
QString formatNumber(double value, QStringView pattern = u"#,##0.00",
                     const QLocale &locale = QLocale());

// A number as it stands, for values people type and read back: up to 15 significant digits,
// trailing zeros dropped, no grouping, never an exponent. Not finite gives "".
QString formatPlainNumber(double value, const QLocale &locale = QLocale());

} // namespace velmora
