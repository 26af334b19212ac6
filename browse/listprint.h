#pragma once

#include "core/result.h"
#include "report/gridreport.h"

#include <QStringList>
#include <QVector>

namespace velmora {

// What a list window shows: its visible columns (captions, widths in twips, field types) and
// every row of its node with the filter and sort applied, as the grid writes them.
struct ListTable
{
    QStringList captions;
    QVector<int> widths;
    QVector<int> types; // field types as record sets number them
    QVector<QStringList> rows;
};

// "Projects", "Tasks", ...; the user list prints as "Users".
QString listReportTitle(const QString &regim);
// The preview's caption of a kind's chart: "Task Gantt Chart", "Person time sheet", ...
QString chartPreviewCaption(const QString &regim);

// The list report: the columns in a row as the grid has them, numbers right, dates centred.
BuiltReport buildListReport(const ListTable &table, const QString &regim, const ReportFont &font,
                            const QPageSize &paper = QPageSize(QPageSize::A4));

// The table as CSV (RFC 4180: commas, quotes doubled, CRLF), UTF-8 with a byte-order mark so
// that spreadsheets read the accents. A cell that begins with "=", "+", "-", "@", a tab or a
// carriage return and is not a number gets a leading apostrophe, so that it is never run.
QByteArray csvBytes(const ListTable &table);
// Writes the CSV file whole or not at all.
Status writeCsv(const ListTable &table, const QString &path);

} // namespace velmora
