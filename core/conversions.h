#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QVariant>

namespace velmora {

// Null is an invalid QVariant (or one built from a null pointer); an empty text is not Null.
inline bool isNull(const QVariant &value)
{
    return !value.isValid() || value.isNull();
}

// Dates travel as serial day numbers: whole days since 30 December 1899, the time of day as the
// fraction. Before that day the whole part counts backwards while the fraction still adds time,
// as the file format has always done.
double serialFromDateTime(const QDateTime &moment);
double serialFromDate(const QDate &day);
// An invalid QDateTime for numbers outside the years 100 to 9999.
QDateTime dateTimeFromSerial(double serial);
// The calendar day of dateTimeFromSerial(serial), without the time of day; invalid alike.
QDate dateFromSerial(double serial);
// The serial number of now, in local time.
double serialNow();

// The value conversions that every field read goes through; none of them fails.

// A number, or a text that reads as a number in the user's locale, rounded to the nearest
// 32-bit integer with halves to even; true is 1; anything else (Null, "", other text, out of
// range) is 0.
long ToLong(const QVariant &value);
// A number, or a text that reads as a number in the user's locale; anything else is 0.
double ToDouble(const QVariant &value);
// Null becomes 0; anything else comes back unchanged.
QVariant NullToZero(const QVariant &value);
// Null or empty becomes ""; anything else its text (numbers and dates as the locale writes them).
QString NullToEmpty(const QVariant &value);
// Null becomes today's date (no time of day); anything else comes back unchanged.
QVariant NullToToday(const QVariant &value);
// A date (or a text that reads as one, or a serial day number) becomes that date; anything
// else today's date without time of day.
QDateTime ToDateOrToday(const QVariant &value);
// The text with every apostrophe doubled, for use inside an SQL string literal in apostrophes;
// Null gives "".
QString QuoteSql(const QVariant &value);

// Two-digit years, wherever a date is typed or read: 00..29 are 2000..2029, 30..99 are
// 1930..1999.
int yearOfTwoDigits(int twoDigits);
// Reads a text by a date or date-time pattern of QLocale; a year written with two digits where
// the pattern has "yy" is placed by yearOfTwoDigits, and four digits are taken as they stand.
// Invalid when the text does not fit the pattern.
QDateTime readDateTime(const QLocale &locale, const QString &text, const QString &pattern);

// The locale's short date form with the year written whole, for date fields people type into,
// so that a two-digit year is never shown and what is shown reads back as the same day.
QString shortDateFormatWholeYear(const QLocale &locale = QLocale());

// Reads a date written in one of the forms people and mail headers use ("2009-03-17",
// "17 Mar 2009", "Tue, 17 Mar 2009 10:00", the locale's short and long forms). Invalid when the
// text is none of them.
QDateTime parseDateText(const QString &text);

} // namespace velmora
