/*
 * Checks that GridText, built on a QLocale, writes numbers and short dates exactly as that QLocale
 * would, across many locales. It also checks that GridText returns empty text for an invalid date,
 * for a serial outside years 100 to 9999, and for NaN.
 */
#include "browse/gridtext.h"
#include "core/conversions.h"

#include <gtest/gtest.h>

#include <limits>

using namespace velmora;

// The grid's own writing of numbers and short dates must give QLocale's texts, in locales with
// other orders, separators, digits and signs, and in those it hands to QLocale.
TEST(GridText, WritesWhatQLocaleWrites)
{
    // The locales differ in date order, separators, digits and minus signs. C is included so the
    // plain form is checked too.
    const char *locales[] = {"C",     "en_US", "en_GB", "de_DE", "fr_FR", "nl_NL", "ja_JP",
                             "zh_CN", "ko_KR", "ru_RU", "fi_FI", "hu_HU", "sv_SE", "ar_EG",
                             "fa_IR", "hi_IN", "he_IL", "th_TH", "bg_BG", "pt_BR", "es_MX",
                             "it_IT", "pl_PL", "lt_LT", "tr_TR", "cs_CZ", "uk_UA", "el_GR",
                             "vi_VN", "en_AU", "ms_MY", "sw_KE", "ga_IE", "eu_ES"};
    // The days run from year 100 to 9999 and include a leap day, so both ends of the range are
    // compared in every locale.
    const QDate days[] = {QDate(100, 1, 2),   QDate(999, 12, 31), QDate(1899, 12, 30),
                          QDate(1900, 2, 28), QDate(2000, 1, 1),  QDate(2024, 2, 29),
                          QDate(2024, 10, 5), QDate(2031, 7, 14), QDate(9999, 12, 31)};
    const double numbers[] = {0.0,
                              -0.0,
                              1.0,
                              -7.0,
                              3000.0,
                              0.5,
                              -2.25,
                              1234567.891,
                              1e14,
                              -99999999999999.0,
                              1e15,
                              1e20,
                              1e-7,
                              0.1 + 0.2,
                              123456789012345678.0,
                              45402.3333333333};
    for (const char *name : locales) {
        SCOPED_TRACE(name);
        const QLocale locale(QString::fromLatin1(name));
        const GridText text(locale);
        for (const QDate &day : days) {
            SCOPED_TRACE(day.toString(Qt::ISODate).toStdString());
            EXPECT_EQ(text.shortDate(day), locale.toString(day, QLocale::ShortFormat));
            // A serial for the same day at 18:00 must still give that day. Only a fraction that
            // rounds up to a whole day may move the date.
            EXPECT_EQ(text.shortDate(serialFromDateTime(QDateTime(day, QTime(18, 0)))),
                      locale.toString(day, QLocale::ShortFormat));
        }
        QLocale numbersLocale(locale);
        // The grid writes numbers without group separators, so the expected text leaves them out.
        // With 'g' and 15 digits, 1234567.891 is compared in full, while 0.1 + 0.2 comes out as
        // 0.3.
        numbersLocale.setNumberOptions(QLocale::OmitGroupSeparator);
        for (double d : numbers) {
            SCOPED_TRACE(d);
            EXPECT_EQ(text.number(d), numbersLocale.toString(d, 'g', 15));
        }
    }
    const GridText text{QLocale::c()};
    // Values GridText cannot show give empty text rather than a placeholder.
    EXPECT_EQ(text.shortDate(QDate()), "");
    EXPECT_EQ(text.shortDate(-700000.0), ""); // before the year 100
    EXPECT_EQ(text.shortDate(2958466.0), ""); // after 9999
    EXPECT_EQ(text.number(std::numeric_limits<double>::quiet_NaN()), "");
    // A serial that rounds to the next midnight belongs to the next day, as everywhere.
    EXPECT_EQ(text.shortDate(45291.9999999999),
              QLocale::c().toString(QDate(2024, 1, 1), QLocale::ShortFormat));
}
