/*
 * Builds a column report on the RptList template: PrintGridReport turns a grid's headers and
 * widths into column layouts, buildColumnReport places each column's header label and detail field
 * from left to right, and placeTotals puts the sum and cost controls under the columns they belong
 * to. Columns move the report to landscape, and then onto further printed lines, as the paper's
 * width runs out. Template controls are reached by name with 1-based numbers (Text%1, lblHeader%1,
 * Total%1, Line1 to Line6). The returned BuiltReport carries the filled report plus a warning for
 * anything the template's fixed counts could not hold.
 */
#include "report/gridreport.h"

#include <QObject>

#include <algorithm>

namespace velmora {

namespace {

constexpr int kEdge = 1500; // what the rules and the fitting keep free of the paper's width
// x of the first column on every printed line, and the value x goes back to on a wrap; x above it
// means the line already holds a column.
constexpr int kStartLeft = 20;
constexpr int kGap = 50;

// `printed` is the number of Text fields filled, so a position outside 1..printed names no printed
// column and is skipped without a warning.
void placeTotals(Report &r, const ColumnReportRequest &request, int printed, BuiltReport &out)
{
    // Entry i fills Total(i+1), and a non-numeric entry still uses up its index: "2,x,5" fills
    // Total1 for column 2 and Total3 for column 5.
    const QStringList entries = request.totals.split(QLatin1Char(','), Qt::SkipEmptyParts);
    bool anyTotal = false;
    for (int i = 0; i < entries.size(); ++i) {
        bool ok = false;
        const int p = entries[i].trimmed().toInt(&ok);
        if (!ok) continue;
        // Only the first kReportTotals entries have a Total control; a numeric entry after them
        // becomes a warning instead.
        if (i >= kReportTotals) {
            out.warnings << QObject::tr("The report holds %1 totals; the total of column %2 "
                                        "is not printed.")
                                .arg(kReportTotals)
                                .arg(p);
            continue;
        }
        if (p < 1 || p > printed) continue;
        // The total takes its column's left, width and field, so it sums the column it sits under.
        const ReportControl &text = r.control(QStringLiteral("Text%1").arg(p));
        ReportControl &total = r.control(QStringLiteral("Total%1").arg(i + 1));
        total.visible = true;
        total.font = request.font;
        total.font.italic = request.font.italic;
        total.left = text.left;
        total.width = text.width;
        total.field = text.field;
        anyTotal = true;
    }
    if (anyTotal) r.control(QStringLiteral("lblTotal")).visible = true;

    // Parts 0 and 2 are positions and parts 1 and 3 their captions; with fewer than four parts
    // there is no cost block, and with four the label shows even when neither position is valid.
    const QStringList cost = request.totalCost.split(QLatin1Char(';'));
    if (request.totalCost.isEmpty() || cost.size() < 4) return;
    r.control(QStringLiteral("lblTotalM")).visible = true;
    for (int part = 0; part < 2; ++part) {
        bool ok = false;
        const int p = cost[part * 2].trimmed().toInt(&ok);
        if (!ok || p < 1 || p > printed) continue;
        const ReportControl &text = r.control(QStringLiteral("Text%1").arg(p));
        // Part 0 fills TotalM1 and part 1 fills TotalM2; each is right-aligned under its column,
        // upright, and shows its caption.
        ReportControl &m =
            r.control(part == 0 ? QStringLiteral("TotalM1") : QStringLiteral("TotalM2"));
        m.visible = true;
        m.font = request.font;
        m.font.italic = false;
        m.left = text.left;
        m.width = text.width;
        m.caption = cost[part * 2 + 1];
        m.alignment = Qt::AlignRight;
    }
}

} // namespace

BuiltReport buildColumnReport(const QVector<ReportColumnLayout> &columns, const ReportData &data,
                              const ColumnReportRequest &request)
{
    BuiltReport out;
    Report &r = out.report;
    r = Report::rptList();
    r.data = data;
    r.label = request.label.isEmpty() ? request.title : request.label;
    r.control(QStringLiteral("Label1")).caption = request.title;
    if (!request.subtitle.isEmpty()) {
        ReportControl &capt = r.control(QStringLiteral("LabelCapt"));
        capt.caption = request.subtitle;
        capt.visible = true;
    }

    // On A4 these are about 11906 and 16838 twips: a first column 10500 wide gives 20 + 10500 +
    // 1500 = 12020 > 11906, so the report turns landscape.
    const int portraitWidth = pageTwips(request.paper, QPageLayout::Portrait).width();
    const int landscapeWidth = pageTwips(request.paper, QPageLayout::Landscape).width();
    int headerTop = 420;
    int detailTop = 45;
    int x = kStartLeft;
    int k = 0;
    QStringList dropped;
    for (const ReportColumnLayout &col : columns) {
        // k counts placed columns and ends as the number of Text fields in use; columns after the
        // kReportFields-th are only collected for the warning.
        if (k == kReportFields) {
            dropped << col.caption;
            continue;
        }
        ++k;
        int width = col.width;
        // The switch goes one way: once landscape, a later narrow column does not bring portrait
        // back.
        if (r.orientation == QPageLayout::Portrait && x + width + kEdge > portraitWidth)
            r.orientation = QPageLayout::Landscape;
        // A line that already holds a column continues on the next printed line; a lone column
        // wider than the paper is cut to it instead of leaving a line empty.
        if (r.orientation == QPageLayout::Landscape && x + width + kEdge > landscapeWidth &&
            x > kStartLeft) {
            // Each wrap moves the detail fields down 275 twips and the headers down 260, and keeps
            // Line1 under the last header line and Line5, now shown, under the last detail line.
            detailTop += 255 + 20;
            headerTop += 240 + 20;
            r.control(QStringLiteral("Line1")).top = headerTop + 240 + 40;
            ReportControl &line5 = r.control(QStringLiteral("Line5"));
            line5.top = detailTop + 255 + 20;
            line5.visible = true;
            x = kStartLeft;
        }
        // In portrait the column already fits, so this only cuts in landscape: a lone 20000-twip
        // column at x = 20 on A4 becomes 16838 - 1500 - 20 = 15318.
        width = std::min(width, landscapeWidth - kEdge - x);

        ReportControl &header = r.control(QStringLiteral("lblHeader%1").arg(k));
        header.caption = col.caption;
        header.visible = true;
        header.font = request.font;
        header.font.bold = false;
        header.font.italic = false;
        header.alignment = Qt::AlignHCenter;
        header.left = x;
        header.top = headerTop;
        header.width = width;

        ReportControl &text = r.control(QStringLiteral("Text%1").arg(k));
        text.visible = true;
        text.field = col.field;
        text.font = request.font;
        text.font.bold = false;
        text.alignment = col.alignment;
        text.left = x;
        text.top = detailTop;
        text.width = width;
        // The next column starts after this one's width plus kGap.
        x += width + kGap;
    }
    if (!dropped.isEmpty()) {
        out.warnings << QObject::tr("The report holds %1 columns; these are not printed: %2")
                            .arg(kReportFields)
                            .arg(dropped.join(QStringLiteral(", ")));
    }
    // Totals come after every column is placed, because they copy the final positions of the Text
    // fields.
    placeTotals(r, request, k, out);

    // The rules take the width of the orientation the columns ended in.
    const int ruleWidth = pageTwips(request.paper, r.orientation).width() - kEdge;
    for (const char *name : {"Line1", "Line6", "Line2", "Line4", "Line3", "Line5"})
        r.control(QLatin1String(name)).width = ruleWidth;
    // Set after the loop, because a wrap may have moved Line1.
    r.control(QStringLiteral("Line6")).top = r.control(QStringLiteral("Line1")).top + 20;
    ReportControl &title = r.control(QStringLiteral("Label1"));
    title.width = std::max(title.width, ruleWidth); // a long title wraps rather than being cut
    title.canGrow = true;
    return out;
}

// Grid column 0 never becomes a column; columns with an empty header or a width of 10 twips or
// less are skipped without a warning, and only those past kReportColumns are reported.
BuiltReport PrintGridReport(const GridContent &grid, const ColumnReportRequest &request)
{
    QVector<ReportColumnLayout> columns;
    QStringList beyond;
    for (int c = 1; c < grid.headers.size(); ++c) {
        const QString header = grid.headers.value(c);
        const int width = grid.widths.value(c);
        if (header.isEmpty() || width <= 10) continue;
        if (c > kReportColumns) {
            beyond << header;
            continue;
        }
        ReportColumnLayout column;
        column.caption = header;
        column.field = c;
        column.width = width;
        const bool number = grid.data.columns.value(c).type == ReportColumn::Type::Number;
        column.alignment = number ? Qt::AlignRight : Qt::AlignHCenter;
        columns << column;
    }
    ColumnReportRequest req = request;
    // With no label given, the report is labelled with the title plus " -Report".
    if (req.label.isEmpty()) req.label = request.title + QStringLiteral(" -Report");
    BuiltReport out = buildColumnReport(columns, grid.data, req);
    if (!beyond.isEmpty()) {
        // Prepended so that this warning comes before the ones buildColumnReport added.
        out.warnings.prepend(QObject::tr("The report holds %1 grid columns; these are not "
                                         "printed: %2")
                                 .arg(kReportColumns)
                                 .arg(beyond.join(QStringLiteral(", "))));
    }
    return out;
}

} // namespace velmora
