#pragma once

#include <QDate>
#include <QLocale>
#include <QString>
#include <QVector>

namespace velmora {

// The texts a list grid shows for numbers and dates in one locale: the same texts as
// NullToEmpty and QLocale's short date, but the locale's formats are read once, not per cell, so
// that a screen of dates costs little. Locales whose short date or digits it cannot write itself
// are handed to QLocale.
class GridText
{
public:
    explicit GridText(const QLocale &locale = QLocale());

    // A double as NullToEmpty writes it: 15 significant digits, no group separators.
    QString number(double value) const;
    // The short date of a serial day number; "" outside the years 100 to 9999.
    QString shortDate(double serial) const;
    QString shortDate(const QDate &day) const;

private:
    struct Token
    {
        enum Kind {
            Literal,
            Day,
            Day2,
            DayName,
            LongDayName,
            Month,
            Month2,
            MonthName,
            LongMonthName,
            Year2,
            Year4
        };
        Kind kind = Literal;
        QString text; // of a literal
    };
    const QString &name(Token::Kind kind, int number) const;

    QLocale m_locale;
    QLocale m_numbers;           // without group separators
    bool m_plainNumbers = false; // ASCII digits and "-": whole numbers need no QLocale
    bool m_cNumbers = false;     // and "." and "e": every number is written as in C
    bool m_plainDate = false;    // m_date writes the short date
    QVector<Token> m_date;
    // Names of days and months by token kind and number, asked of the locale when first needed.
    mutable QString m_names[4][13];
};

} // namespace velmora
