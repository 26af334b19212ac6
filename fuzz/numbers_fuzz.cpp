// What people type into lag, number and date fields, and the numbers a database or a file may
// hold: any text, any double. None of the readers may fail; each keeps its stated range.
#include "fuzzsupport.h"

#include "core/conversions.h"
#include "core/lag.h"

#include <QLocale>

#include <cmath>
#include <cstring>
#include <limits>

using namespace velmora;

VELMORA_FUZZ_APPLICATION

namespace {

void checkLong(long v)
{
    FUZZ_CHECK(v >= std::numeric_limits<qint32>::min() && v <= std::numeric_limits<qint32>::max());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 4096) return 0;
    const QString text = QString::fromUtf8(fuzz::bytesOf(data, size));

    // Lags: a lag that was read writes as a text that reads as the same lag.
    const Lag lag = parseLag(text);
    checkLong(lag.amount);
    FUZZ_CHECK(parseLag(lag.text()) == lag);
    lag.minutes();
    const int increment = size > 0 ? int(int8_t(data[0])) : 1;
    const Lag stepped = parseLag(stepLag(text, increment));
    FUZZ_CHECK(stepped.unit == lag.unit);

    // Number conversions of typed text.
    checkLong(ToLong(text));
    FUZZ_CHECK(std::isfinite(ToDouble(text)));
    ToDateOrToday(text);
    parseDateText(text);
    NullToEmpty(text);
    QuoteSql(text);
    const QLocale c = QLocale::c();
    readDateTime(c, text, QStringLiteral("dd.MM.yy"));
    readDateTime(c, text, QStringLiteral("M/d/yy h:mm"));
    readDateTime(QLocale(QLocale::German), text,
                 QLocale(QLocale::German).dateFormat(QLocale::ShortFormat));

    // Numbers as stored: any double, as a date, a whole number, a text.
    if (size >= sizeof(double)) {
        double d;
        std::memcpy(&d, data, sizeof d);
        checkLong(ToLong(d));
        ToDouble(d);
        NullToEmpty(d);
        const QDateTime dt = dateTimeFromSerial(d);
        const QDate day = dateFromSerial(d);
        FUZZ_CHECK(dt.isValid() == day.isValid());
        if (dt.isValid()) {
            FUZZ_CHECK(dt.date() == day);
            // The moment, once rounded to the millisecond, is a fixed point of the round trip.
            FUZZ_CHECK(dateTimeFromSerial(serialFromDateTime(dt)) == dt);
        }
        ToDateOrToday(d);
        qint64 whole;
        std::memcpy(&whole, data, sizeof whole);
        checkLong(ToLong(qlonglong(whole)));
        ToDateOrToday(qlonglong(whole));
    }
    return 0;
}
