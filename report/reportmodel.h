#pragma once

#include "report/pageitems.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace velmora {

// What a bound field reads: the rows of a record set, one value per column.
struct ReportColumn
{
    QString name;
    enum class Type { Text, Number, Date } type = Type::Text;
};

struct ReportData
{
    QVector<ReportColumn> columns;
    QVector<QVector<QVariant>> rows;
};

// One control of a band; positions in twips from the band's top-left corner (the page margin).
struct ReportControl
{
    enum class Kind { Label, Field, Sum, Line, PageNumber };
    QString name;
    Kind kind = Kind::Label;
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool visible = true;
    QString caption; // labels; a field shows its bound value, a sum its total
    ReportFont font;
    Qt::Alignment alignment = Qt::AlignLeft;
    int field = -1;       // the bound column of fields and sums
    bool canGrow = false; // a label whose text wraps and takes the height it needs
    int penWidth = 1;     // lines
};

struct ReportBand
{
    QString name;
    int height = 0; // as designed; grows to hold its visible controls
    QVector<ReportControl> controls;

    ReportControl *find(const QString &name);
};

// The list report every record, grid and list report is made from: a report header printed
// once, a page header on every page, a detail band per record, a page footer and a report
// footer printed once. Reports fill and place its controls before it is laid out.
class Report
{
public:
    // The template as designed ("RptList").
    static Report rptList();

    QString label; // the report object's label (the preview's title)
    ReportBand reportHeader;
    ReportBand pageHeader;
    ReportBand detail;
    ReportBand pageFooter;
    ReportBand reportFooter;
    ReportData data;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;

    // A control of any band by its name; asserts that the template has it.
    ReportControl &control(const QString &name);
    QVector<ReportBand *> bands();
};

// "#'##0.00": two decimals and an apostrophe between thousands ("-1'234'567.50").
QString formatTotal(double value);

// The text a bound field shows for a value (numbers as the grids write them, dates short).
QString fieldText(const QVariant &value);

// The report's paper: A4 unless a printer says otherwise, with the engine's margins.
struct ReportPaper
{
    QPageSize size = QPageSize(QPageSize::A4);
    int margin = 720; // twips on every side
};

// The height a control takes: a growing label the height of its wrapped lines, at least its own.
int controlHeight(const ReportControl &control);

// Lays the report out on pages of its orientation: bands in order, page breaks where the next
// band would reach the page footer, sums over all rows, "%p" as the page number.
PageSet layoutReport(const Report &report, const ReportPaper &paper = ReportPaper());

} // namespace velmora

namespace velmora {

// The program font of a settings file (section "Main_Font"), for reports made without a window.
ReportFont readReportFont(const QString &settingsFile);

} // namespace velmora
