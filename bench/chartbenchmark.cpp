// The Gantt chart and the time sheet on the scale-3 database: one screen of the task chart painted
// from its rows and links, against QPainter replaying the same drawing; the person sheet of two
// years, against SQLite stepping the same job rows once.

#include "bench/benchmarks.h"

#include "core/conversions.h"
#include "core/dataaccess.h"
#include "schedule/ganttdata.h"
#include "schedule/ganttview.h"
#include "schedule/timesheetdata.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QPicture>

#include <sqlite3.h>

#include <cstdio>
#include <memory>

namespace velmora::bench {
namespace {

// Looks texts up in the shared "velmora" translation context.
QString tr(const char *text)
{
    return QCoreApplication::translate("velmora", text);
}

// A screen is 40 task rows by 120 day columns. The painted area adds two rows, and ganttPaint
// needs at least twice 40 records.
constexpr int kScreenRows = 40;
constexpr int kScreenDays = 120;

// Reads each scan line as QRgb values, which matches the Format_RGB32 image it is given. It
// compares only the RGB bits, so the alpha byte never affects the count of pure blue pixels.
qsizetype bluePixels(const QImage &image)
{
    const QRgb blue = qRgb(0, 0, 255);
    qsizetype n = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            n += (line[x] & 0xFFFFFF) == (blue & 0xFFFFFF);
    }
    return n;
}

// The file argument is unused, because the chart comes through loadGantt. The chart is read once
// outside the timing and moved into a GanttGrid. One paint of the screen is then recorded into a
// QPicture. The timed runs paint the grid into one shared image and replay the picture into the
// same image; each leaves its blue count for the check.
Result<Figures> ganttPaint(const QString &)
{
    using R = Result<Figures>;
    // The chart of every task, as the root node shows it; read once, as the list does when the
    // box goes down (its time is reported beside the frame's).
    Stopwatch reading;
    auto data = loadGantt(false, QString(), ChartPeriod{});
    if (!data) return R::failure(data.error());
    const double readMs = reading.ms();
    // Eighty records put the top row at index 40, so rows 40 to 79 fill a whole screen below it.
    if (data.value().records.size() < 2 * kScreenRows)
        return R::failure(tr("The database holds too few tasks for a screen."));
    const qsizetype tasks = data.value().records.size(), links = data.value().links.size();

    auto grid = std::make_shared<GanttGrid>();
    grid->setData(std::move(data.value()));
    // The middle row at the top, its bar's first day ten days in.
    const int firstRow = int(grid->data().records.size() / 2);
    // Ten days before the bar's first day, clamped at zero: a bar from day 4 gives 0, a bar from
    // day 30 gives 20.
    const int firstDay = std::max(0, int(grid->data().records[firstRow].bar.from) - 10);
    // Turns the first day into a horizontal pixel offset, one day column per day.
    const int dayOffset = firstDay * grid->dayColumnWidth();
    // The width covers the first two table columns plus 120 day columns; the height is 42 rows.
    const QRect area(0, 0,
                     grid->columnWidths()[0] + grid->columnWidths()[1] +
                         kScreenDays * grid->dayColumnWidth(),
                     (kScreenRows + 2) * grid->rowHeight());
    // Both timed runs draw into this one image, and each repaint covers the previous one before
    // its pixels are counted.
    auto image = std::make_shared<QImage>(area.size(), QImage::Format_RGB32);

    // The limit: the same bars, lines and texts, recorded once and replayed.
    auto picture = std::make_shared<QPicture>();
    {
        // The recorder is scoped so that it ends, and the picture is complete, before any replay.
        QPainter recorder(picture.get());
        grid->paintArea(recorder, area, firstRow, dayOffset, false);
    }

    auto oursBlue = std::make_shared<qsizetype>(0), limitBlue = std::make_shared<qsizetype>(0);
    TimedRun ours = [=]() -> Result<double> {
        Stopwatch watch;
        {
            // The painter ends inside the timed block, so finishing the paint counts towards the
            // time; the pixel count afterwards does not.
            QPainter p(image.get());
            grid->paintArea(p, area, firstRow, dayOffset, false);
        }
        const double ms = watch.ms();
        *oursBlue = bluePixels(*image);
        return ms;
    };
    TimedRun limit = [=]() -> Result<double> {
        Stopwatch watch;
        {
            QPainter p(image.get());
            p.drawPicture(0, 0, *picture);
        }
        const double ms = watch.ms();
        *limitBlue = bluePixels(*image);
        return ms;
    };
    // The chart side and the replay side must agree pixel for pixel on blue, and at least one blue
    // pixel must exist.
    auto figures = measure(15, ours, limit);
    if (figures && (*oursBlue == 0 || *oursBlue != *limitBlue))
        return R::failure(
            tr("The chart painted %1 bar pixels, the replay %2.").arg(*oursBlue).arg(*limitBlue));
    // The one-off reading time goes to stderr on success, beside the frame figures that measure
    // returns.
    if (figures)
        std::fprintf(stderr,
                     "gantt-paint: reading the chart of %lld tasks and %lld links: %.1f ms; "
                     "the screen is %d x %d pixels\n",
                     qlonglong(tasks), qlonglong(links), readMs, area.width(), area.height());
    return figures;
}

// Opens its own raw connection and finds the first job. It then times loadTimeSheet for persons
// over two years against stepping the PersonUsageAct rows of the same period once. Both results
// must be non-empty.
Result<Figures> timesheetBuild(const QString &file)
{
    using R = Result<Figures>;
    auto db = sessionDatabase();
    if (!db) return R::failure(db.error());
    auto conn = std::make_shared<RawConnection>();
    if (Status st = conn->open(file, db.value()->handle()); !st) return R::failure(st.error());

    // Two years from the first January after the first job.
    auto first = conn->prepare("select min(DateFrom) from PersonJob");
    if (!first) return R::failure(first.error());
    // min over an empty table still gives one row, but that row is NULL, hence the type check.
    if (sqlite3_step(first.value().get()) != SQLITE_ROW ||
        sqlite3_column_type(first.value().get(), 0) == SQLITE_NULL)
        return R::failure(tr("The database holds no jobs."));
    // If the first job falls in year Y, the sheet starts on 1 January of Y+1 and ends 729 days
    // later. Today is set 365 days after that start.
    const QDate start(
        dateTimeFromSerial(sqlite3_column_double(first.value().get(), 0)).date().year() + 1, 1, 1);
    const ChartPeriod period{true, start, start.addDays(729)};
    const QDate today = start.addDays(365);
    // Only jobs lying wholly inside the period are selected. The upper bound is the day after
    // finish, so jobs that end on the finish day still count.
    const QByteArray sql =
        QStringLiteral("select PersonKey,TaskKey,DateFrom,DateTo,EstJobHours,JobHours from "
                       "PersonUsageAct where (DateFrom >= %1 AND DateTo < %2)")
            .arg(long(serialFromDate(period.start)))
            .arg(long(serialFromDate(period.finish)) + 1)
            .toUtf8();

    // Shared cells let the copied lambdas report their counts back after measure returns.
    auto sheetRows = std::make_shared<qsizetype>(0), jobs = std::make_shared<qsizetype>(0);
    TimedRun ours = [=]() -> Result<double> {
        using D = Result<double>;
        Stopwatch watch;
        auto sheet = loadTimeSheet(QStringLiteral("Person"), QString(), period, today);
        if (!sheet) return D::failure(sheet.error());
        const double ms = watch.ms();
        *sheetRows = sheet.value().rows.size();
        return ms;
    };
    TimedRun limit = [=]() -> Result<double> {
        using D = Result<double>;
        Stopwatch watch;
        auto stmt = conn->prepare(sql);
        if (!stmt) return D::failure(stmt.error());
        qsizetype rows = 0;
        quint64 sum = 0;
        while (sqlite3_step(stmt.value().get()) == SQLITE_ROW) {
            sum += touchRow(stmt.value().get());
            ++rows;
        }
        const double ms = watch.ms();
        *jobs = sum > 0 ? rows : 0;
        return ms;
    };
    // Both sides run with 9 given to measure, and the extra line on stderr reports the counts and
    // the dates of the period.
    auto figures = measure(9, ours, limit);
    if (figures && (*sheetRows == 0 || *jobs == 0))
        return R::failure(tr("The sheet has %1 rows over %2 jobs.").arg(*sheetRows).arg(*jobs));
    if (figures)
        std::fprintf(stderr, "timesheet-build: %lld sheet rows, %lld jobs in %s .. %s\n",
                     qlonglong(*sheetRows), qlonglong(*jobs),
                     qPrintable(period.start.toString(Qt::ISODate)),
                     qPrintable(period.finish.toString(Qt::ISODate)));
    return figures;
}

} // namespace

// Both charts run on the scale-3 database.
std::vector<Benchmark> chartBenchmarks()
{
    return {{QStringLiteral("gantt-paint"), 3, false, ganttPaint},
            {QStringLiteral("timesheet-build"), 3, false, timesheetBuild}};
}

} // namespace velmora::bench
