#pragma once

#include "report/reportmodel.h"

#include <QStringList>

namespace velmora {

// One printed column of a grid or list report.
struct ReportColumnLayout
{
    QString caption;
    int field = 0; // the data column the detail field shows
    int width = 0; // twips
    Qt::Alignment alignment = Qt::AlignLeft;
};

// What a grid or list report is built from besides its columns.
struct ColumnReportRequest
{
    QString title;
    QString label;     // the report object's label ("" = the title)
    QString subtitle;  // shown under the title when not empty
    QString totals;    // "2,3": printed-column positions to sum, Total1 ... Total10
    QString totalCost; // "e;E;a;A": estimate position and text, actual position and text
    ReportFont font;   // the program font
    QPageSize paper = QPageSize(QPageSize::A4);
};

struct BuiltReport
{
    Report report;
    // What the template could not hold (columns beyond its fields, totals beyond ten), for the
    // user to see: nothing is dropped silently.
    QStringList warnings;
};

// Fills RptList with columns in a row, left to right: portrait while they fit the portrait width
// less 1500 twips, landscape when not, and a further printed line per record when even the
// landscape width is exceeded. The totals, the total-cost block and the rules are placed too.
BuiltReport buildColumnReport(const QVector<ReportColumnLayout> &columns, const ReportData &data,
                              const ColumnReportRequest &request);

// A grid as a grid report: headers of row 0, column widths in twips, field c = column c.
struct GridContent
{
    QStringList headers;
    QVector<int> widths;
    ReportData data;
};

// The grid report of an edit grid or a predecessor grid: columns 1 .. 24 with a header and a
// width over 10 twips; numbers right-aligned, everything else centred.
BuiltReport PrintGridReport(const GridContent &grid, const ColumnReportRequest &request);

constexpr int kReportColumns = 24; // grid columns 1 .. 24
constexpr int kReportFields = 25;  // Text1 .. Text25 of the template
constexpr int kReportTotals = 10;

} // namespace velmora
