/*
 * Turns a list window's table into either a printable column report or CSV bytes. buildListReport
 * makes one report column per caption, aligned by field type, and copies every row's cells as text
 * before handing both to the shared column-report builder. csvBytes writes the captions and then
 * each row through csvLine. csvLine joins the cells after csvField has guarded and quoted each
 * one. writeCsv only passes those bytes to the whole-file writer.
 */
#include "browse/listprint.h"

#include "core/recordset.h"
#include "report/pageexport.h"

#include <QLocale>

namespace velmora {

// The kind is lowered before the lookup, so "TASK" gives "Tasks"; an unknown kind such as
// "Invoice" comes back unchanged as its own title.
QString listReportTitle(const QString &regim)
{
    static const QHash<QString, QString> titles{
        {QStringLiteral("project"), QStringLiteral("Projects")},
        {QStringLiteral("task"), QStringLiteral("Tasks")},
        {QStringLiteral("person"), QStringLiteral("Persons")},
        {QStringLiteral("company"), QStringLiteral("Companies")},
        {QStringLiteral("material"), QStringLiteral("Materials")},
        {QStringLiteral("account"), QStringLiteral("Money Accounts")},
        {QStringLiteral("document"), QStringLiteral("Documents")},
        {QStringLiteral("user"), QStringLiteral("Users")}};
    return titles.value(regim.toLower(), regim);
}

QString chartPreviewCaption(const QString &regim)
{
    static const QHash<QString, QString> captions{
        {QStringLiteral("task"), QStringLiteral("Task Gantt Chart")},
        {QStringLiteral("project"), QStringLiteral("Project Gantt Chart")},
        {QStringLiteral("person"), QStringLiteral("Person time sheet")},
        {QStringLiteral("material"), QStringLiteral("Material time sheet")},
        {QStringLiteral("account"), QStringLiteral("Account time sheet")}};
    // Kinds without a chart caption, such as "company", fall back to the plain caption "Preview".
    return captions.value(regim.toLower(), QStringLiteral("Preview"));
}

BuiltReport buildListReport(const ListTable &table, const QString &regim, const ReportFont &font,
                            const QPageSize &paper)
{
    QVector<ReportColumnLayout> columns;
    ReportData data;
    for (int i = 0; i < table.captions.size(); ++i) {
        // QVector::value gives 0 for an index past the end, so a short types or widths vector
        // reads as type 0 and width 0 instead of failing.
        const int type = table.types.value(i);
        ReportColumnLayout column;
        column.caption = table.captions[i];
        column.field = i;
        column.width = table.widths.value(i);
        column.alignment = isNumericAdoType(type)  ? Qt::AlignRight
                           : type == AdoType::Date ? Qt::AlignHCenter
                                                   : Qt::AlignLeft;
        // A column with an empty caption is left out of the layout, but its data column is still
        // added. data.columns therefore keeps one entry per caption, and each field index stays in
        // line with the row cells.
        if (!column.caption.isEmpty()) columns << column;
        data.columns << ReportColumn{column.caption, ReportColumn::Type::Text};
    }
    data.rows.reserve(table.rows.size());
    for (const QStringList &row : table.rows) {
        QVector<QVariant> values;
        values.reserve(row.size());
        // Cells go in as strings; numbers are aligned but not converted.
        for (const QString &cell : row)
            values << cell;
        data.rows << values;
    }
    ColumnReportRequest request;
    request.title = listReportTitle(regim);
    request.label = request.title + QStringLiteral(" -Report");
    request.font = font;
    request.paper = paper;
    return buildColumnReport(columns, data, request);
}

namespace {

// The user's locale is tried first and then the C locale, so "-12.5" counts as a number even where
// the decimal mark is a comma.
bool readsAsNumber(const QString &text)
{
    bool ok = false;
    QLocale().toDouble(text, &ok);
    if (!ok) QLocale::c().toDouble(text, &ok);
    return ok;
}

QByteArray csvField(const QString &cell)
{
    // Names come from mail, vCards and web-shop orders: a cell that a spreadsheet would run as
    // a formula is written as text (the apostrophe the spreadsheet advisories give), while
    // "-12.5" stays a number.
    static const QString kFormulaStarts = QStringLiteral("=+-@\t\r");
    QString text = cell;
    // Only the first character is checked: "=SUM(A1)" becomes "'=SUM(A1)", "-abc" gets the
    // apostrophe, "-12.5" is left alone, and an empty cell stays empty.
    if (!text.isEmpty() && kFormulaStarts.contains(text.front()) && !readsAsNumber(text))
        text.prepend(QLatin1Char('\''));
    QByteArray bytes = text.toUtf8();
    // Quoting comes after the apostrophe, so the guarded text is what gets quoted. A leading or
    // trailing space also forces quotes so that spreadsheets keep it.
    if (bytes.contains(',') || bytes.contains('"') || bytes.contains('\n') ||
        bytes.contains('\r') ||
        (!bytes.isEmpty() && (bytes.front() == ' ' || bytes.back() == ' '))) {
        // Inner quotes are doubled before the wrapping: a"b is written as "a""b".
        bytes.replace("\"", "\"\"");
        bytes = '"' + bytes + '"';
    }
    return bytes;
}

void csvLine(QByteArray &out, const QStringList &fields)
{
    for (int i = 0; i < fields.size(); ++i) {
        if (i > 0) out += ',';
        out += csvField(fields[i]);
    }
    // Every record ends with CRLF, the last one included.
    out += "\r\n";
}

} // namespace

QByteArray csvBytes(const ListTable &table)
{
    QByteArray out("\xEF\xBB\xBF");
    // Captions form the first record and rows follow in table order; a row's field count is not
    // checked against the captions.
    csvLine(out, table.captions);
    for (const QStringList &row : table.rows)
        csvLine(out, row);
    return out;
}

Status writeCsv(const ListTable &table, const QString &path)
{
    return writeWholeFile(path, csvBytes(table));
}

} // namespace velmora
