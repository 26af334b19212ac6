#pragma once

namespace velmora {

class GridData;
class Recordset;

// Fills the grid with every field and row of the record set, from its first row: headings
// are the field names, widths 1200 twips for numeric and date fields and 1700 for the others.
// A Null shows "0" in a field of a numeric type up to 5 and "" elsewhere; dates show
// "dd-MMM-yyyy hh:mm" with `withTime`, else the locale's short date; other values as
// NullToEmpty gives them. Cell values keep the record-set values (Null stays Null).
void FillGridFromRecordset(Recordset &rs, GridData &grid, bool withTime);

// Writes the current row of the record set into data row `row` of the grid (0 = first data
// row), by the same rules.
void FillGridRow(const Recordset &rs, GridData &grid, int row, bool withTime);

} // namespace velmora
