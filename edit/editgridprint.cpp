// The edit grid's grid report.
#include "edit/editgrid.h"
#include "report/recordpreview.h"
#include "report/reportfont.h"

#include <QLineEdit>

namespace velmora {

// Builds the report's columns from the headings and widths, then one row per grid row from row 1
// on. A column becomes Number or Date as soon as any of its cells holds a double or a QDate, and a
// later text cell does not reset it.
GridContent EditGrid::reportContent() const
{
    GridContent g;
    const int columns = Cols();
    g.data.columns.resize(columns);
    for (int c = 0; c < columns; ++c) {
        g.headers << m_model->heading(c);
        g.widths << ColWidth(c);
        g.data.columns[c].name = m_model->heading(c);
    }
    // A column's type is what its cells hold: doubles in number columns, dates in date columns.
    for (int r = 1; r < Rows(); ++r) {
        QVector<QVariant> row(columns);
        bool any = false;
        for (int c = 0; c < columns; ++c) {
            QVariant v = CellValue(r, c);
            if (v.typeId() == QMetaType::Double) {
                g.data.columns[c].type = ReportColumn::Type::Number;
            } else if (v.typeId() == QMetaType::QDate) {
                g.data.columns[c].type = ReportColumn::Type::Date;
            } else {
                // Any other value is printed from the cell's text, and empty text becomes null so
                // that it counts as no content.
                v = TextMatrix(r, c);
                if (v.toString().isEmpty()) v = QVariant();
            }
            // Column 0 is not counted, so a row whose only content is in column 0 is dropped as
            // well.
            if (!v.isNull() && c > 0) any = true;
            row[c] = v;
        }
        if (any) g.data.rows << row; // the empty row kept for typing prints nothing
    }
    return g;
}

PreviewWindow *EditGrid::PreviewGrid(const QString &title, const QString &subtitle)
{
    // Commits the cell being edited first, so the report includes the value still being typed.
    DataGridStaff_LeaveCell();
    const GridContent content = reportContent();
    QString totalCost;
    if (EstNumber() > 0 && EstRateNumber() > 0) {
        // Positions among the printed columns: narrow columns before them do not count.
        auto printedPosition = [&](int column) {
            int position = column;
            for (int c = 1; c <= column; ++c)
                if (ColWidth(c) < 10) --position;
            return position;
        };
        // The report reads the totals as "position;text;position;text": the estimate's quantity
        // column with the estimate total box, then the actual's.
        totalCost = QStringLiteral("%1;%2;%3;%4")
                        .arg(printedPosition(EstNumber()))
                        .arg(m_txtEstJob->text())
                        .arg(printedPosition(ActNumber()))
                        .arg(m_txtActJob->text());
    }
    ColumnReportRequest request;
    request.title = title;
    request.subtitle = subtitle;
    request.totals = Total;
    request.totalCost = totalCost;
    request.font = programReportFont();
    const BuiltReport built = PrintGridReport(content, request);
    return showReport(built.report, built.warnings, this);
}

} // namespace velmora
