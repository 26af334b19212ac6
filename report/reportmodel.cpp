/*
 * Turns a report description into laid-out pages and builds the list report's template.
 * Report::rptList gives the bands and their controls, most hidden, and Report::control finds one
 * by name across the bands. layoutReport runs a Pager that places the report header, the page
 * header, one detail band per data row and the report footer from top to bottom, breaking pages
 * above the page footer and repeating the page header. Texts come from labels, from row fields
 * formatted by fieldText and from column sums formatted by formatTotal; a growing label that
 * crosses the page's foot flows over further pages.
 */
#include "report/reportmodel.h"

#include "core/displayformat.h"

#include <QDate>
#include <QDateTime>
#include <QFont>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

ReportControl makeLabel(const QString &name, int left, int top, int width, int height,
                        const QString &caption = QString(), bool visible = true)
{
    // Every control starts at 8 points; the callers raise the size or set bold afterwards.
    ReportControl c;
    c.name = name;
    c.left = left;
    c.top = top;
    c.width = width;
    c.height = height;
    c.caption = caption;
    c.visible = visible;
    c.font.pointSize = 8;
    return c;
}

ReportControl line(const QString &name, int top, int width, bool visible = true)
{
    // A line is a zero-height control at left 0, and its width is its length in twips.
    ReportControl c = makeLabel(name, 0, top, width, 0, QString(), visible);
    c.kind = ReportControl::Kind::Line;
    return c;
}

} // namespace

ReportControl *ReportBand::find(const QString &name)
{
    // The first control with the name wins. The pointer stays valid only until the band's controls
    // are changed.
    for (ReportControl &c : controls)
        if (c.name == name) return &c;
    return nullptr;
}

Report Report::rptList()
{
    Report r;
    r.reportHeader = {QStringLiteral("ReportHeader"), 906, {}};
    ReportControl title = makeLabel(QStringLiteral("Label1"), 0, 0, 8130, 570);
    title.font.pointSize = 14;
    title.font.bold = true;
    r.reportHeader.controls << title;
    ReportControl subtitle = makeLabel(QStringLiteral("LabelCapt"), 0, 600, 8130, 270, {}, false);
    subtitle.font.pointSize = 10;
    r.reportHeader.controls << subtitle;

    r.pageHeader = {QStringLiteral("PageHeader"), 858, {}};
    // Header i stands 330 twips right of header i-1. Its top is 420 for i = 1, otherwise 375 + (i
    // % 4) * 25: i = 2 gives 425, i = 4 gives 375, i = 5 gives 400.
    for (int i = 1; i <= 25; ++i) {
        // The designed headers stand in a row; every report places the ones it shows.
        r.pageHeader.controls << makeLabel(QStringLiteral("lblHeader%1").arg(i), 75 + (i - 1) * 330,
                                           i == 1 ? 420 : 375 + (i % 4) * 25, 270, 240, {}, false);
    }
    r.pageHeader.controls << makeLabel(QStringLiteral("Label2"), 6900, 90, 800, 240,
                                       QStringLiteral("Page"));
    // "%p" is replaced by the page number when the page is laid out.
    ReportControl page =
        makeLabel(QStringLiteral("Label3"), 7800, 90, 800, 240, QStringLiteral("%p"));
    page.kind = ReportControl::Kind::PageNumber;
    r.pageHeader.controls << page;
    r.pageHeader.controls << line(QStringLiteral("Line1"), 735, 8610)
                          << line(QStringLiteral("Line6"), 795, 8610)
                          << line(QStringLiteral("Line2"), 360, 8670);

    r.detail = {QStringLiteral("Detail"), 375, {}};
    // The 25 field controls all start hidden and reading column 0, under the headers at the same
    // 330-twip step.
    for (int i = 1; i <= 25; ++i) {
        ReportControl t =
            makeLabel(QStringLiteral("Text%1").arg(i), 15 + (i - 1) * 330, 45, 270, 255, {}, false);
        t.kind = ReportControl::Kind::Field;
        t.field = 0;
        r.detail.controls << t;
    }
    r.detail.controls << line(QStringLiteral("Line5"), 345, 8610, false);

    r.pageFooter = {QStringLiteral("PageFooter"), 100, {line(QStringLiteral("Line4"), 55, 8610)}};

    r.reportFooter = {
        QStringLiteral("ReportFooter"), 860, {line(QStringLiteral("Line3"), 60, 8610)}};
    for (int i = 1; i <= 10; ++i) {
        // The ten totals sum their column over every data row and are right-aligned, 660 twips
        // apart.
        ReportControl t = makeLabel(QStringLiteral("Total%1").arg(i), 1260 + (i - 1) * 660, 144,
                                    624, 240, {}, false);
        t.kind = ReportControl::Kind::Sum;
        t.field = 0;
        t.alignment = Qt::AlignRight;
        r.reportFooter.controls << t;
    }
    ReportControl total =
        makeLabel(QStringLiteral("lblTotal"), 60, 156, 1092, 216, QStringLiteral("Total:"), false);
    total.font.bold = true;
    r.reportFooter.controls << total;
    r.reportFooter.controls << makeLabel(QStringLiteral("TotalM1"), 1260, 480, 765, 240, {}, false)
                            << makeLabel(QStringLiteral("TotalM2"), 2130, 465, 765, 240, {}, false);
    ReportControl totalM = makeLabel(QStringLiteral("lblTotalM"), 45, 510, 1140, 210,
                                     QStringLiteral("Total cost:"), false);
    totalM.font.bold = true;
    r.reportFooter.controls << totalM;
    return r;
}

QVector<ReportBand *> Report::bands()
{
    // Report::control searches the bands in this order, so a duplicate name resolves to its first
    // band.
    return {&reportHeader, &pageHeader, &detail, &pageFooter, &reportFooter};
}

ReportControl &Report::control(const QString &name)
{
    for (ReportBand *band : bands())
        if (ReportControl *c = band->find(name)) return *c;
    // An unknown name trips the assertion in debug builds. Otherwise a shared static control comes
    // back, and changes to it reach no band.
    Q_ASSERT_X(false, "Report::control", qPrintable(name));
    static ReportControl none;
    return none;
}

QString formatTotal(double value)
{
    const bool negative = value < 0;
    // The value is rounded to whole cents first. 1234567.891 gives 123456789 cents, then
    // "1234567", then "1234'567", then "1'234'567", and finally "1'234'567.89".
    const qlonglong cents = qlonglong(std::llround(std::fabs(value) * 100.0));
    QString whole = QString::number(cents / 100);
    for (int i = int(whole.size()) - 3; i > 0; i -= 3)
        whole.insert(i, QLatin1Char('\''));
    const QString text =
        whole + QLatin1Char('.') + QStringLiteral("%1").arg(cents % 100, 2, 10, QLatin1Char('0'));
    // A value that rounds to zero cents, such as -0.004, prints "0.00" without a sign; -12.5
    // prints "-12.50".
    return negative && cents != 0 ? QLatin1Char('-') + text : text;
}

QString fieldText(const QVariant &value)
{
    // Invalid and null values both print as nothing.
    if (!value.isValid() || value.isNull()) return QString();
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        return formatPlainNumber(value.toDouble());
    }
    case QMetaType::QDate:
        return formatDate(value.toDate());
    case QMetaType::QDateTime:
        // A date-time prints only its date, like a plain date.
        return formatDate(value.toDateTime().date());
    default:
        return value.toString();
    }
}

namespace {

double columnSum(const ReportData &data, int field)
{
    double sum = 0;
    for (const QVector<QVariant> &row : data.rows) {
        bool ok = false;
        // A missing column or a value that does not convert to a number adds nothing to the sum.
        const double v = row.value(field).toDouble(&ok);
        if (ok) sum += v;
    }
    return sum;
}

// Where the lines of a wrapped text start and how tall each is, as the page draws it.
QVector<WrappedLine> wrappedLines(const ReportControl &c)
{
    return wrapLines(twipFont(c.font), c.caption, c.width);
}

int grownHeight(const ReportControl &c)
{
    return controlHeight(c);
}

int bandHeight(const ReportBand &band)
{
    // The band grows to the lowest bottom of its visible controls: a 375-tall band holding a
    // control at top 45 that grows to 600 becomes 645 tall.
    int height = band.height;
    for (const ReportControl &c : band.controls)
        if (c.visible) height = std::max(height, c.top + grownHeight(c));
    return height;
}

class Pager
{
public:
    Pager(const Report &report, const ReportPaper &paper)
        : m_report(report)
        , m_margin(paper.margin)
    {
        const QSize size = pageTwips(paper.size, report.orientation);
        m_set.widthTwips = size.width();
        m_set.heightTwips = size.height();
        m_set.orientation = report.orientation;
        m_set.title = report.label;
        // The page footer is anchored to the bottom margin, and detail and report footer must end
        // above m_footerTop.
        m_footerTop = m_set.heightTwips - m_margin - bandHeight(report.pageFooter);
    }

    PageSet run()
    {
        startPage();
        place(m_report.reportHeader, nullptr);
        place(m_report.pageHeader, nullptr);
        const int detailHeight = bandHeight(m_report.detail);
        for (const QVector<QVariant> &row : m_report.data.rows) {
            // A break happens only when something already stands below the page header, so a band
            // taller than a whole page is placed rather than pushing forever to new pages.
            if (m_y + detailHeight > m_footerTop && m_y > m_bodyTop) newPage();
            place(m_report.detail, &row);
        }
        // With no rows the detail band is still placed once; its fields print nothing and its
        // labels still show.
        if (m_report.data.rows.isEmpty()) place(m_report.detail, nullptr);
        // A footer that fits on a page starts on a new one rather than being split; one that
        // does not fit on any page (a long note) goes on where the record ends.
        const int footerHeight = bandHeight(m_report.reportFooter);
        if (m_y + footerHeight > m_footerTop && m_y > m_bodyTop &&
            footerHeight <= m_footerTop - m_bodyTop)
            newPage();
        place(m_report.reportFooter, nullptr);
        closePage();
        return std::move(m_set);
    }

private:
    void startPage()
    {
        // m_set.count() grows here, and that count is the number a "%p" on the page prints.
        m_set.pages.append(Page());
        m_y = m_margin;
        m_bodyTop = m_y;
    }
    void closePage()
    {
        // The footer is drawn at the fixed foot of the page, then the body position is restored,
        // because run and flow keep using m_y after closing.
        const int y = m_y;
        m_y = m_footerTop;
        place(m_report.pageFooter, nullptr);
        m_y = y;
    }
    void newPage()
    {
        closePage();
        startPage();
        place(m_report.pageHeader, nullptr);
        // The body of a new page starts below the repeated page header.
        m_bodyTop = m_y;
    }

    // A wrapped text that runs past the page's foot goes on over as many pages as it needs,
    // cut between lines; returns where it ends on the last of them. (Controls after it in its
    // band keep their places relative to the band's start: a flowing text comes last.)
    int flow(const ReportControl &c, PageText t, int top)
    {
        // Between the repeated page header and the text continued under it.
        constexpr int kContinuedGap = 120;
        const QVector<WrappedLine> lines = wrappedLines(c);
        int chunkStart = 0;
        // Line heights may be fractional, so y is summed as a double and rounded up only when a
        // height is stored.
        double y = top, chunkTop = top;
        auto put = [&](int end) {
            PageText piece = t;
            piece.text = c.caption.mid(chunkStart, end - chunkStart);
            // A chunk cut at a line start ends with the break's newline, which is dropped.
            if (piece.text.endsWith(QLatin1Char('\n'))) piece.text.chop(1);
            ReportControl measured = c;
            measured.caption = piece.text;
            piece.rect.setTop(int(chunkTop));
            // A chunk is at least as tall as its own text measures, even when the lines summed for
            // it are shorter.
            piece.rect.setHeight(std::max(int(std::ceil(y - chunkTop)), grownHeight(measured)));
            if (!piece.text.isEmpty()) m_set.pages.last().texts << piece;
        };
        for (const WrappedLine &line : lines) {
            // The same guard as for rows applies: the text is cut only when some of it already
            // stands below the body top.
            if (y + line.height > m_footerTop && y > m_bodyTop) {
                if (line.start > chunkStart) put(line.start);
                newPage();
                chunkStart = line.start;
                // On the new page the text resumes kContinuedGap below the page header, from the
                // line that did not fit.
                y = chunkTop = m_y + kContinuedGap;
            }
            y += line.height;
        }
        put(int(c.caption.size()));
        // The text's end on its last page becomes the band's end through flowedTo.
        return int(std::ceil(y));
    }

    void place(const ReportBand &band, const QVector<QVariant> *row)
    {
        // Set when a text flowed over pages; the band then ends where that text ended, not at its
        // designed height.
        int flowedTo = -1;
        for (const ReportControl &c : band.controls) {
            if (!c.visible) continue;
            const int left = m_margin + c.left;
            const int top = m_y + c.top;
            if (c.kind == ReportControl::Kind::Line) {
                PageLine l;
                l.from = QPoint(left, top);
                l.to = QPoint(left + c.width, top);
                l.penWidth = c.penWidth;
                m_set.pages.last().lines << l;
                continue;
            }
            PageText t;
            t.font = c.font;
            t.alignment = c.alignment;
            t.wrap = c.canGrow;
            switch (c.kind) {
            case ReportControl::Kind::Field:
                t.text = row ? fieldText(row->value(c.field)) : QString();
                break;
            case ReportControl::Kind::Sum:
                t.text = formatTotal(columnSum(m_report.data, c.field));
                break;
            case ReportControl::Kind::PageNumber:
            case ReportControl::Kind::Label:
                t.text = c.caption;
                // The current page's number replaces "%p" in page numbers and in labels alike.
                t.text.replace(QStringLiteral("%p"), QString::number(m_set.count()));
                break;
            case ReportControl::Kind::Line:
                break;
            }
            // Empty texts, such as null fields, add nothing to the page.
            if (t.text.isEmpty()) continue;
            t.rect = QRect(left, top, c.width, grownHeight(c));
            // Only growing labels flow. A field or a total that crosses the foot is drawn in one
            // piece.
            if (t.wrap && c.kind == ReportControl::Kind::Label && t.rect.bottom() > m_footerTop) {
                flowedTo = flow(c, t, top);
                continue;
            }
            m_set.pages.last().texts << t;
        }
        m_y = flowedTo >= 0 ? flowedTo : m_y + bandHeight(band);
    }

    const Report &m_report;
    PageSet m_set;
    int m_margin;
    int m_footerTop = 0;
    int m_y = 0;
    int m_bodyTop = 0;
};

} // namespace

int controlHeight(const ReportControl &c)
{
    // A fixed or empty control keeps its designed height; otherwise it takes the sum of its
    // wrapped lines' heights, never less than the designed height.
    if (!c.canGrow || c.caption.isEmpty()) return c.height;
    double height = 0;
    for (const WrappedLine &line : wrapLines(twipFont(c.font), c.caption, c.width))
        height += line.height;
    return std::max(c.height, int(std::ceil(height)));
}

PageSet layoutReport(const Report &report, const ReportPaper &paper)
{
    // A new Pager is made for every layout, so pages never carry over from one call to the next.
    return Pager(report, paper).run();
}

} // namespace velmora

#include "core/inifile.h"

namespace velmora {

ReportFont readReportFont(const QString &file)
{
    // The font is read from the Main_Font section; a missing name stays "".
    const QString section = QStringLiteral("Main_Font");
    ReportFont f;
    f.family = ReadIni(file, section, QStringLiteral("FontName"), QString());
    f.pointSize = ReadIniNumber(file, section, QStringLiteral("FontSize"), 8);
    // A size that is absent, zero or negative falls back to 8 points, as programReportFont does.
    if (f.pointSize <= 0) f.pointSize = 8;
    f.italic = ReadIniBool(file, section, QStringLiteral("FontItalic"), false);
    return f;
}

} // namespace velmora
