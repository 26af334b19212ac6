// Reports: the preview's JPEG export of a rendered page against libjpeg-turbo compressing the
// same pixels directly, and a grid report of 10,000 rows written as PDF (layout included)
// against QPdfWriter drawing the same texts and rules at the same places.

#include "bench/benchmarks.h"
#include "bench/samplenames.h"
#include "bench/seededrandom.h"

#include "report/gridreport.h"
#include "report/pageexport.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <turbojpeg.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace velmora::bench {
namespace {

// Looks failure texts up in the "velmora" translation context, so they are translated along with
// the program's own strings.
QString tr(const char *text)
{
    return QCoreApplication::translate("velmora", text);
}

// Row count of the grid-report-pdf benchmark; jpeg-page builds only 200 rows, which is enough to
// fill its first page.
constexpr int kReportRows = 10000;

// The job grid of a busy task as its grid report prints it: person, dates, hours, rate, cost.
GridContent jobGrid(int rows)
{
    // Seed 1 gives the same names, dates and numbers on every run and machine, so both sides and
    // repeated runs lay out identical pages.
    SeededRandom random(1);
    GridContent g;
    g.headers = {QString(),
                 QStringLiteral("Person"),
                 QStringLiteral("Date from"),
                 QStringLiteral("Date to"),
                 QStringLiteral("Est. hours"),
                 QStringLiteral("Hours"),
                 QStringLiteral("Rate"),
                 QStringLiteral("Cost")};
    g.widths = {0, 2600, 1300, 1300, 1000, 1000, 1000, 1300};
    using T = ReportColumn::Type;
    // One entry per header and width, in the same order as each row's values below; all three
    // lists hold eight entries.
    g.data.columns = {
        {QStringLiteral("PKey"), T::Number},        {QStringLiteral("Person"), T::Text},
        {QStringLiteral("DateFrom"), T::Date},      {QStringLiteral("DateTo"), T::Date},
        {QStringLiteral("EstJobHours"), T::Number}, {QStringLiteral("JobHours"), T::Number},
        {QStringLiteral("Rate"), T::Number},        {QStringLiteral("Cost"), T::Number}};
    const QDate start(2026, 1, 5);
    for (int r = 0; r < rows; ++r) {
        const QString person =
            QStringLiteral("%1 %2").arg(QString::fromUtf8(random.pick(samples::firstNames)),
                                        QString::fromUtf8(random.pick(samples::lastNames)));
        // From-dates fall in the 700 days starting 5 January 2026, and the to-date adds 0 to 19
        // days, so it never comes before the from-date.
        const QDate from = start.addDays(random.below(700));
        const double est = double(random.between(1, 80));
        const double hours = double(random.between(0, 90));
        // Rates come in cent steps from 18.00 to 95.00: a draw of 4250 gives 42.5, and with 12
        // hours the cost is 510.
        const double rate = double(random.between(1800, 9500)) / 100.0;
        g.data.rows << QVector<QVariant>{r + 1, person, from, from.addDays(random.below(20)),
                                         est,   hours,  rate, hours * rate};
    }
    return g;
}

ColumnReportRequest jobRequest()
{
    ColumnReportRequest req;
    req.title = QStringLiteral("Tasks for project Office Renovation");
    req.font.family = QStringLiteral("DejaVu Sans");
    req.font.pointSize = 8;
    req.font.italic = true;
    req.totals = QStringLiteral("4,5,,7");
    return req;
}

// The limit's page: the same paper, resolution and page layout as our PDF.
void setUpWriter(QPdfWriter &writer, const PageSet &pages, int resolution)
{
    writer.setResolution(resolution);
    writer.setCreator(QStringLiteral("Velmora"));
    // Twips become points at 20 per point, so a width of 11906 twips is 595.3 points.
    const QSizeF points(pages.widthTwips / 20.0, pages.heightTwips / 20.0);
    const bool landscape = pages.orientation == QPageLayout::Landscape;
    // The size is given to QPageSize as portrait, swapped back when the page is landscape, and
    // QPageLayout then applies the orientation. ExactMatch keeps Qt from snapping the size to a
    // nearby standard one. Zero margins put the origin at the paper's corner, as in our layout.
    const QPageSize portrait(landscape ? points.transposed() : points, QPageSize::Point, QString(),
                             QPageSize::ExactMatch);
    writer.setPageLayout(QPageLayout(portrait, pages.orientation, QMarginsF()));
}

// What a program that knows where everything goes would do: one font object per font, then
// setFont, setPen and drawText or drawLine per item.
Status drawPlainPdf(const PageSet &pages, const QString &path)
{
    QPdfWriter writer(path);
    constexpr int kResolution = 1200;
    setUpWriter(writer, pages, kResolution);
    // Each family, size, bold and italic combination is built once through twipFont. setFont
    // copies the font at once, so the returned reference only has to last until the next lookup.
    QHash<QString, QFont> fonts;
    auto fontOf = [&fonts](const ReportFont &f) -> const QFont & {
        const QString key = QStringLiteral("%1/%2/%3%4")
                                .arg(f.family)
                                .arg(f.pointSize)
                                .arg(int(f.bold))
                                .arg(int(f.italic));
        auto it = fonts.find(key);
        if (it == fonts.end()) it = fonts.insert(key, twipFont(f));
        return *it;
    };
    QPainter painter;
    if (!painter.begin(&writer))
        return Status::failure(tr("QPdfWriter could not start %1").arg(path));
    // Maps twips, the unit of the page rects and lines, onto the writer's 1200 dots per inch.
    painter.scale(double(kResolution) / kTwipsPerInch, double(kResolution) / kTwipsPerInch);
    for (int i = 0; i < pages.count(); ++i) {
        // The first page exists once begin succeeds, so newPage only separates the later pages.
        if (i > 0) writer.newPage();
        const Page &page = pages.pages[i];
        for (const PageText &t : page.texts) {
            painter.setFont(fontOf(t.font));
            painter.setPen(t.color);
            // AlignTop and TextSingleLine are added to every text's own alignment, so each text
            // starts at the top of its rect and never wraps.
            painter.drawText(t.rect, int(t.alignment) | Qt::AlignTop | Qt::TextSingleLine, t.text);
        }
        for (const PageLine &l : page.lines) {
            // Flat caps end each rule exactly at its end points instead of extending it by half
            // the pen width.
            painter.setPen(QPen(l.color, l.penWidth * 15.0, Qt::SolidLine, Qt::FlatCap));
            painter.drawLine(l.from, l.to);
        }
    }
    // The file is finished in end(), so a failure there counts as the drawing's failure.
    return painter.end() ? Status() : Status::failure(tr("QPdfWriter failed on %1").arg(path));
}

// The pages a PDF file says it has ("/Type /Page" objects, not "/Type /Pages").
int pdfPages(const QString &path)
{
    QFile f(path);
    // An unreadable file gives -1, which no laid-out page count can equal.
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const QByteArray bytes = f.readAll();
    int n = 0;
    // Each match is counted unless the byte 11 places on, just past the pattern, is "s". So "/Type
    // /Pages" is skipped, while a match at the very end of the file still counts.
    for (qsizetype at = bytes.indexOf("/Type /Page"); at >= 0;
         at = bytes.indexOf("/Type /Page", at + 1))
        n += bytes.mid(at + 11, 1) != "s";
    return n;
}

// The path goes unused, because the report is built from rows in memory.
Result<Figures> gridReportPdf(const QString &)
{
    using R = Result<Figures>;
    // The folder and both PDFs are deleted when it goes out of scope, so the file sizes are read
    // before returning.
    QTemporaryDir dir;
    if (!dir.isValid()) return R::failure(dir.errorString());
    const QString oursPath = dir.filePath(QStringLiteral("ours.pdf"));
    const QString limitPath = dir.filePath(QStringLiteral("limit.pdf"));
    const GridContent grid = jobGrid(kReportRows);
    const ColumnReportRequest request = jobRequest();
    // The limit draws what our layout placed: the same texts at the same places.
    const auto placed =
        std::make_shared<PageSet>(layoutReport(PrintGridReport(grid, request).report));
    // The layout above is made once, outside the timing, so the limit's runs measure only drawing.
    // This vector collects the build-and-layout part of each call of ours.
    std::vector<double> layoutMs;

    // Each call rebuilds and lays out the report before writing, so ours is timed from grid to
    // file.
    TimedRun ours = [&]() -> Result<double> {
        Stopwatch watch;
        const BuiltReport built = PrintGridReport(grid, request);
        const PageSet pages = layoutReport(built.report);
        layoutMs.push_back(watch.ms());
        if (Status st = writePdf(pages, oursPath); !st) return Result<double>::failure(st.error());
        return watch.ms();
    };
    TimedRun limit = [&]() -> Result<double> {
        Stopwatch watch;
        if (Status st = drawPlainPdf(*placed, limitPath); !st)
            return Result<double>::failure(st.error());
        return watch.ms();
    };
    // Seven is this benchmark's own run count; --runs replaces it.
    auto figures = measure(7, ours, limit);
    if (!figures) return figures;
    const int oursPages = pdfPages(oursPath), limitPages = pdfPages(limitPath);
    // Both files must hold exactly the laid-out page count, which shows that neither side stopped
    // early.
    if (oursPages != placed->count() || limitPages != placed->count())
        return R::failure(tr("Our PDF has %1 pages, the plain one %2, the layout %3.")
                              .arg(oursPages)
                              .arg(limitPages)
                              .arg(placed->count()));
    // Sorting and taking element size/2 gives the median, or the upper of the middle two for an
    // even count: 8 entries give index 4.
    std::sort(layoutMs.begin(), layoutMs.end());
    // Pages per second is pages × 1000 / ms, so 250 pages in 500 ms make 500 pages/s.
    std::fprintf(stderr,
                 "grid-report-pdf: %d rows on %d pages; ours %.0f pages/s (building and laying "
                 "out the report %.1f ms of it), QPdfWriter alone %.0f pages/s; files %lld and "
                 "%lld bytes\n",
                 kReportRows, placed->count(), placed->count() * 1000.0 / figures->ours,
                 layoutMs[layoutMs.size() / 2], placed->count() * 1000.0 / figures->limit,
                 qlonglong(QFile(oursPath).size()), qlonglong(QFile(limitPath).size()));
    return figures;
}

Result<Figures> jpegPage(const QString &)
{
    using R = Result<Figures>;
    // A full first page of the job report as the preview shows it at 100 % on a 96 dpi screen.
    const PageSet pages = layoutReport(PrintGridReport(jobGrid(200), jobRequest()).report);
    const QImage page = renderPage(pages, 0, 1.0, 96);
    // Both encoders read this buffer as it is, and the limit's pixel formats below assume 32-bit
    // RGB.
    if (page.format() != QImage::Format_RGB32)
        return R::failure(tr("The rendered page is not 32-bit RGB."));
    // Each side's last output is kept so the two files can be compared after measuring.
    auto ours = std::make_shared<QByteArray>(), limit = std::make_shared<QByteArray>();

    // One handle serves every run and is made outside the timing; closer calls tjDestroy on it on
    // every return path.
    tjhandle tj = tjInitCompress();
    if (!tj) return R::failure(QString::fromLocal8Bit(tjGetErrorStr2(nullptr)));
    const std::unique_ptr<void, int (*)(tjhandle)> closer(tj, tjDestroy);
    TimedRun oursRun = [&]() -> Result<double> {
        Stopwatch watch;
        Result<QByteArray> jpeg = encodeJpeg(page, 90);
        // The clock is read before the error check and the copy into ours, so only encoding is
        // measured.
        const double ms = watch.ms();
        if (!jpeg) return Result<double>::failure(jpeg.error());
        *ours = *jpeg;
        return ms;
    };
    // The same buffer handed over as it lies in memory (B, G, R, X on a little-endian
    // machine), baseline, quality 90, 4:2:0, the accurate DCT that libjpeg uses by default.
    TimedRun limitRun = [&]() -> Result<double> {
        // A null buffer and zero size let tjCompress2 allocate the output, which is released with
        // tjFree on failure as well as on success.
        unsigned char *out = nullptr;
        unsigned long size = 0;
        Stopwatch watch;
        // bytesPerLine is passed as the pitch, so any padding at the end of the image's rows is
        // skipped.
        const int rc =
            tjCompress2(tj, page.constBits(), page.width(), int(page.bytesPerLine()), page.height(),
                        QSysInfo::ByteOrder == QSysInfo::LittleEndian ? TJPF_BGRX : TJPF_XRGB, &out,
                        &size, TJSAMP_420, 90, TJFLAG_ACCURATEDCT);
        const double ms = watch.ms();
        if (rc != 0) {
            tjFree(out);
            return Result<double>::failure(QString::fromLocal8Bit(tjGetErrorStr2(tj)));
        }
        *limit = QByteArray(reinterpret_cast<const char *>(out), qsizetype(size));
        tjFree(out);
        return ms;
    };
    auto figures = measure(15, oursRun, limitRun);
    if (!figures) return figures;
    // The files must match byte for byte; the emptiness check keeps two empty outputs from passing
    // as equal.
    if (ours->isEmpty() || *ours != *limit)
        return R::failure(
            tr("The two JPEGs differ: %1 and %2 bytes.").arg(ours->size()).arg(limit->size()));
    std::fprintf(stderr, "jpeg-page: %d x %d pixels, %lld bytes, the same file on both sides\n",
                 page.width(), page.height(), qlonglong(ours->size()));
    return figures;
}

} // namespace

// The runner prepares no database for scale-0 benchmarks and hands them an empty path.
std::vector<Benchmark> reportBenchmarks()
{
    // Scale 0: no database; the reports are made from rows in memory.
    return {{QStringLiteral("jpeg-page"), 0, false, jpegPage},
            {QStringLiteral("grid-report-pdf"), 0, false, gridReportPdf}};
}

} // namespace velmora::bench
