#include "edit/editorsupport.h"

#include "edit/editgrid.h"
#include "shell/dataaccess.h"
#include "shell/gridfill.h"
#include "shell/hierarchy.h"
#include "shell/recordset.h"
#include "shell/session.h"
#include "shell/winunits.h"

#include <QComboBox>
#include <QTableView>
#include <QWidget>

namespace velmora::EditorSupport {

Status loadGrid(EditGrid *grid, const QString &sql, bool withTime)
{
    Recordset rs;
    if (Status st = OpenRecordset(rs, sql); !st) return st;
    if (rs.eof()) rs.addNew(); // one empty row under the headings
    GridData data;
    FillGridFromRecordset(rs, data, withTime);
    grid->loadGridData(std::move(data));
    return {};
}

Status fillClassCombo(QComboBox *combo, const QString &table)
{
    combo->clear();
    Recordset rs;
    if (Status st = OpenRecordset(rs, QStringLiteral("select * from ") + table); !st) return st;
    if (Status st = rs.setSort(QStringLiteral("GroupName asc")); !st) return st;
    IndentHierarchy(rs, QStringLiteral("GroupID"), QStringLiteral("GroupName"),
                    QStringLiteral("Parent"), QStringLiteral("Ierarch"));
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        combo->addItem(rs.value(QStringLiteral("GroupName")).toString(),
                       rs.value(QStringLiteral("GroupID")));
    combo->setCurrentIndex(-1);
    return {};
}

void showError(const QString &message, const QString &title)
{
    Session::current().prompter().message(message, title, Prompter::Icon::Critical);
}

int appendRow(EditGrid *grid)
{
    const int row = grid->Rows();
    grid->setRows(row + 1);
    return row;
}

int rowOfKey(const EditGrid *grid, int column, long key)
{
    if (key <= 0) return 0;
    for (int row = 1; row < grid->Rows(); ++row)
        if (grid->TextMatrix(row, column).toLong() == key) return row;
    return 0;
}

void selectRowAtTop(EditGrid *grid, int row)
{
    if (row < 1 || row >= grid->Rows()) return;
    grid->setRow(row);
    grid->setTopRow(row);
}

void clearRow(EditGrid *grid, int row)
{
    for (int c = 0; c < grid->Cols(); ++c)
        grid->setTextMatrix(row, c, QString());
}

void setBackColor(QWidget *window, long rgb)
{
    QPalette p = window->palette();
    p.setColor(QPalette::Window, colorFromWinRgb(rgb));
    window->setPalette(p);
    window->setAutoFillBackground(true);
}

} // namespace velmora::EditorSupport
