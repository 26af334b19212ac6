/*
 * Turns a record set into GridData. FillGridFromRecordset resets the grid, sizes it to the record
 * and field counts, sets each column's heading, field name, type and width, then fills every cell
 * through fillCell. FillGridRow refills one existing grid row from the record set's current row.
 * Both go through fillCell, so they format values alike.
 */
#include "shell/gridfill.h"

#include "core/conversions.h"
#include "core/recordset.h"
#include "shell/griddata.h"

#include <QLocale>

namespace velmora {
namespace {

void fillCell(GridData &grid, int row, int column, int type, const QVariant &value, bool withTime)
{
    // A Null value stays a null QVariant and only its text differs: "0" for a type up to Double
    // (adInteger 3, say), "" for a date or text field.
    if (isNull(value)) {
        grid.setCell(row, column, QVariant(),
                     type <= AdoType::Double ? QStringLiteral("0") : QString());
        return;
    }
    if (type == AdoType::Date) {
        // A date field whose value is not a valid QDateTime keeps that value but shows no text.
        if (value.typeId() != QMetaType::QDateTime || !value.toDateTime().isValid()) {
            grid.setCell(row, column, value, QString());
            return;
        }
        const QDateTime dt = value.toDateTime();
        grid.setCell(row, column, dt,
                     withTime ? QLocale().toString(dt, QStringLiteral("dd-MMM-yyyy hh:mm"))
                              : QLocale().toString(dt.date(), QLocale::ShortFormat));
        return;
    }
    grid.setCell(row, column, value, NullToEmpty(value));
}

} // namespace

void FillGridFromRecordset(Recordset &rs, GridData &grid, bool withTime)
{
    grid.clear();
    const int fields = rs.fieldCount();
    const int rows = rs.recordCount();
    grid.resize(rows, fields);
    for (int f = 0; f < fields; ++f) {
        const Field &field = rs.field(f);
        grid.setHeading(f, field.name);
        grid.setFieldName(f, field.name);
        grid.setFieldType(f, field.type);
        grid.setColumnWidth(f, field.type < 6 || field.type == AdoType::Date
                                   ? GridData::kNumericWidth
                                   : GridData::kTextWidth);
    }
    for (int r = 0; r < rows; ++r) {
        for (int f = 0; f < fields; ++f)
            fillCell(grid, r, f, rs.field(f).type, rs.valueAt(r, f), withTime);
    }
    // Puts the record set back on its first row once every row has been read by index.
    rs.moveFirst();
}

void FillGridRow(const Recordset &rs, GridData &grid, int row, bool withTime)
{
    if (row < 0 || row >= grid.rowCount()) return;
    // Only the fields both sides have are written, so a grid with fewer columns takes just the
    // leading fields.
    const int columns = qMin(rs.fieldCount(), grid.columnCount());
    for (int f = 0; f < columns; ++f)
        fillCell(grid, row, f, rs.field(f).type, rs.value(f), withTime);
}

} // namespace velmora
