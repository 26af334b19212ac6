#include "edit/moneygrid.h"

#include "core/conversions.h"
#include "core/dataaccess.h"
#include "core/lookups.h"
#include "edit/editgrid.h"
#include "edit/editorsupport.h"
#include "shell/navigator.h"

#include <QToolButton>
#include <QWidget>

namespace velmora::MoneyGrid {

namespace {

constexpr long kBlue = 0xFF0000; // Windows RGB of the estimate columns
constexpr long kRed = 0x0000FF;  // negative numbers
const QString kNewRow = QStringLiteral("new");

QString num(long value)
{
    return QString::number(value);
}

void setRate(EditGrid *grid, int row, int column, double rate, bool always)
{
    if (always || grid->model()->number(row - 1, column) == 0)
        grid->setCellValue(row, column, rate);
}

} // namespace

bool fromDocument(const EditGrid *grid, int row, const MoneyGridColumns &c)
{
    return ToLong(grid->TextMatrix(row, c.documentKey)) > 0;
}

void setup(EditGrid *grid, const MoneyGridColumns &c, const QVector<int> &widths,
           const QHash<int, QString> &headings)
{
    EditorSupport::setupColumns(grid, widths, headings,
                                {{c.date, kDateColumn},
                                 {c.account, kChooserColumn},
                                 {c.estimate, kNumberColumn},
                                 {c.actual, kNumberColumn},
                                 {c.estRate, kNumberColumn},
                                 {c.actRate, kNumberColumn},
                                 {c.task, kChooserColumn}});
    grid->setPositiveColor(0);
    grid->setNegativeColor(kRed);
    grid->setColForeColor(c.estimate, kBlue);
    grid->setColForeColor(c.estRate, kBlue);
    EditorSupport::recolour(grid);
    grid->setEstNumber(c.estimate);
    grid->setEstRateNumber(c.estRate);
    grid->setActNumber(c.actual);
    grid->setActRateNumber(c.actRate);
    EditorSupport::keepTrailingRow(grid, c.key);
    grid->CalcJob();
}

bool chooseAccount(EditGrid *grid, int row, const MoneyGridColumns &c, QWidget *window)
{
    if (fromDocument(grid, row, c)) return false;
    const long key = Navigator::current().pickRecord(QStringLiteral("Account"),
                                                     ToLong(grid->TextMatrix(row, c.accountKey)),
                                                     grid->chooserButton());
    if (key <= 0) return false;
    Recordset rs;
    if (Status st = OpenRecordset(
            rs, QStringLiteral("select AccountName,CurrencyName from MonAccount where PKey=") +
                    num(key));
        !st) {
        EditorSupport::showError(st.error(), window->windowTitle());
        return false;
    }
    if (rs.eof() || NullToEmpty(rs.value(0)).trimmed().isEmpty()) return false;
    // Amounts and a date the user typed stay; a new account brings its own rate.
    if (!grid->model()->date(row - 1, c.date).isValid())
        grid->setCellValue(row, c.date, QDate::currentDate());
    grid->setTextMatrix(row, c.account, NullToEmpty(rs.value(0)));
    grid->setTextMatrix(row, c.currency, NullToEmpty(rs.value(1)));
    grid->setTextMatrix(row, c.accountKey, num(key));
    for (int col : {c.estimate, c.actual})
        if (grid->TextMatrix(row, col).isEmpty()) grid->setCellValue(row, col, 0.0);
    const double rate = GetLastCurrencyRate(key);
    setRate(grid, row, c.estRate, rate, true);
    setRate(grid, row, c.actRate, rate, true);
    rowEdited(grid, row, c);
    return true;
}

bool chooseTask(EditGrid *grid, int row, const MoneyGridColumns &c, QWidget *window)
{
    if (fromDocument(grid, row, c)) return false;
    const long key = Navigator::current().pickRecord(
        QStringLiteral("Task"), ToLong(grid->TextMatrix(row, c.taskKey)), grid->chooserButton());
    if (key <= 0) return false;
    Recordset rs;
    if (Status st =
            OpenRecordset(rs, QStringLiteral("select * from ProjTaskName where PKey=") + num(key));
        !st) {
        EditorSupport::showError(st.error(), window->windowTitle());
        return false;
    }
    if (rs.eof()) return false;
    const QString name = NullToEmpty(rs.value(QStringLiteral("TaskName")));
    if (name.isEmpty()) return false;
    if (!grid->model()->date(row - 1, c.date).isValid())
        grid->setCellValue(row, c.date, QDate::currentDate());
    grid->setTextMatrix(row, c.task, name);
    grid->setTextMatrix(row, c.taskKey, num(key));
    const long account = ToLong(grid->TextMatrix(row, c.accountKey));
    const double rate = account > 0 ? GetLastCurrencyRate(account) : 1.0;
    setRate(grid, row, c.estRate, rate, false);
    setRate(grid, row, c.actRate, rate, false);
    rowEdited(grid, row, c);
    return true;
}

void rowEdited(EditGrid *grid, int row, const MoneyGridColumns &c)
{
    if (!EditorSupport::holdsRecord(grid, row, c.key)) grid->setTextMatrix(row, c.key, kNewRow);
    EditorSupport::keepTrailingRow(grid, c.key);
    grid->CalcJob();
}

QVector<MoneyEntry> entries(const EditGrid *grid, const MoneyGridColumns &c)
{
    QVector<MoneyEntry> out;
    const EditGridModel *m = grid->model();
    for (int row = 1; row < grid->Rows(); ++row) {
        if (!EditorSupport::holdsRecord(grid, row, c.key)) continue;
        MoneyEntry e;
        e.key = ToLong(grid->TextMatrix(row, c.key));
        e.date = m->date(row - 1, c.date);
        e.account = ToLong(grid->TextMatrix(row, c.accountKey));
        e.estimate = m->number(row - 1, c.estimate);
        e.actual = m->number(row - 1, c.actual);
        e.estimateRate = m->number(row - 1, c.estRate);
        e.actualRate = m->number(row - 1, c.actRate);
        e.party = ToLong(grid->TextMatrix(row, c.taskKey));
        out.append(e);
    }
    return out;
}

QVector<DetailRow> detailRows(const QVector<MoneyEntry> &entries,
                              const QVector<QPair<QString, QVariant>> &owner, long user,
                              const QDateTime &now)
{
    QVector<DetailRow> rows;
    for (const MoneyEntry &e : entries) {
        if (e.estimate == 0 && e.actual == 0) continue;
        const QDate day = e.date.isValid() ? e.date : QDate::currentDate();
        DetailRow row;
        row.key = e.key;
        row.values = owner;
        row.values += {{QStringLiteral("AccountKey"), qlonglong(e.account)},
                       {QStringLiteral("DateAct"), QDateTime(day, QTime(0, 0))},
                       {QStringLiteral("EstAmount"), e.estimate},
                       {QStringLiteral("Amount"), e.actual},
                       {QStringLiteral("EstCurrRate"), e.estimateRate},
                       {QStringLiteral("CurrRate"), e.actualRate},
                       {QStringLiteral("TaskKey"), qlonglong(e.party)}};
        row.stamps = {{QStringLiteral("TimeRecord"), now},
                      {QStringLiteral("UserRecord"), qlonglong(user)}};
        rows.append(row);
    }
    return rows;
}

} // namespace velmora::MoneyGrid
