/*
 * Sets up and drives a money grid whose rows carry a date, an account with its currency, estimate
 * and actual amounts with their rates, a party and sometimes a document, and turns those rows into
 * stored detail rows. setup fixes column kinds, colours and totals once the grid is loaded, and
 * wire connects the grid's add, delete and cell-change signals to chooseAccount, chooseParty and
 * rowEdited, each followed by the caller's `edited` callback. Every change ends in rowEdited,
 * which marks the row and keeps an empty row at the end. On save, entries reads the rows that hold
 * a record and detailRows turns them into DetailRow values.
 */
#include "edit/moneygrid.h"

#include "core/conversions.h"
#include "core/dataaccess.h"
#include "core/lookups.h"
#include "edit/editgrid.h"
#include "edit/editorrecord.h"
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

// Writes the rate when `always` is set, otherwise only into a cell that still reads 0, so a rate
// already there survives; chooseAccount passes true and chooseParty false. Grid row `row` is read
// from the model at row - 1.
void setRate(EditGrid *grid, int row, int column, double rate, bool always)
{
    if (always || grid->model()->number(row - 1, column) == 0)
        grid->setCellValue(row, column, rate);
}

} // namespace

// A row counts as a document's when its document key cell converts to a number above 0.
bool fromDocument(const EditGrid *grid, int row, const MoneyGridColumns &c)
{
    return ToLong(grid->TextMatrix(row, c.documentKey)) > 0;
}

// Maps each column index of `c` to its caption; only the party and the two amount captions vary by
// caller.
QHash<int, QString> headings(const MoneyGridColumns &c, const QString &party,
                             const QString &estimate, const QString &actual)
{
    return {{c.date, QStringLiteral("Date")},
            {c.account, QStringLiteral("Account")},
            {c.currency, QStringLiteral("curr")},
            {c.estimate, estimate},
            {c.actual, actual},
            {c.estRate, QStringLiteral("Est.Rate")},
            {c.actRate, QStringLiteral("Act.Rate")},
            {c.party, party},
            {c.document, QStringLiteral("Document")}};
}

void setup(EditGrid *grid, const MoneyGridColumns &c, const QVector<int> &widths,
           const QHash<int, QString> &headings, int totalsLeft, int totalsWidth,
           const QString &totalsCaption)
{
    EditorSupport::setupColumns(grid, widths, headings,
                                {{c.date, kDateColumn},
                                 {c.account, kChooserColumn},
                                 {c.estimate, kNumberColumn},
                                 {c.actual, kNumberColumn},
                                 {c.estRate, kNumberColumn},
                                 {c.actRate, kNumberColumn},
                                 {c.party, kChooserColumn}});
    // Positive numbers get colour 0 and negatives kRed; the estimate amount and rate columns get
    // kBlue so they stand apart from the actual ones.
    grid->setPositiveColor(0);
    grid->setNegativeColor(kRed);
    grid->setColForeColor(c.estimate, kBlue);
    grid->setColForeColor(c.estRate, kBlue);
    EditorSupport::recolour(grid);
    // Tells the grid which columns are the estimate and actual amounts and rates; CalcJob runs
    // last, after these roles and the trailing empty row are set.
    grid->setEstNumber(c.estimate);
    grid->setEstRateNumber(c.estRate);
    grid->setActNumber(c.actual);
    grid->setActRateNumber(c.actRate);
    grid->TotalPos(totalsLeft, totalsWidth, totalsWidth, totalsCaption);
    EditorSupport::keepTrailingRow(grid, c.key);
    grid->CalcJob();
}

void wire(EditGrid *grid, const MoneyGridColumns &c, QWidget *window,
          const std::function<void()> &edited)
{
    // A click on the add button runs the account or party chooser by column; other columns do
    // nothing, and `edited` runs only when the chooser reports a change.
    QObject::connect(grid, &EditGrid::AddClick, window,
                     [grid, c, window, edited](int column, int row, int, int) {
                         const bool done = column == c.account ? chooseAccount(grid, row, c, window)
                                           : column == c.party ? chooseParty(grid, row, c, window)
                                                               : false;
                         if (done) edited();
                     });
    // Delete is ignored on a document's row; otherwise the row is cleared, the totals recomputed
    // and `edited` told.
    QObject::connect(grid, &EditGrid::DeleteClick, window,
                     [grid, c, edited](int, int row, int, int) {
                         if (fromDocument(grid, row, c)) return;
                         EditorSupport::clearRow(grid, row);
                         grid->CalcJob();
                         edited();
                     });
    // Every typed change goes through rowEdited first, so the row gets its key mark and the
    // trailing row before the editor hears of it.
    QObject::connect(grid, &EditGrid::CellChanged, window, [grid, c, edited](int row, int) {
        rowEdited(grid, row, c);
        edited();
    });
    EditorSupport::opensEditor(grid, c.account, c.accountKey, QStringLiteral("Account"), window);
}

bool chooseAccount(EditGrid *grid, int row, const MoneyGridColumns &c, QWidget *window)
{
    if (fromDocument(grid, row, c)) return false;
    // The row's current account key is passed so the picker can start at it; a cancelled pick
    // gives a key of 0 or less and leaves the row untouched.
    const long key = Navigator::current().pickRecord(QStringLiteral("Account"),
                                                     ToLong(grid->TextMatrix(row, c.accountKey)),
                                                     grid->chooserButton());
    if (key <= 0) return false;
    Recordset rs;
    // A failed query is shown under the window's title and the row stays as it was.
    if (Status st = OpenRecordset(
            rs, QStringLiteral("select AccountName,CurrencyName from MonAccount where PKey=") +
                    num(key));
        !st) {
        EditorSupport::showError(st.error(), window->windowTitle());
        return false;
    }
    // An account that is gone or has a blank name changes nothing, so the chooser returns false.
    if (rs.eof() || NullToEmpty(rs.value(0)).trimmed().isEmpty()) return false;
    // Amounts and a date the user typed stay; a new account brings its own rate.
    if (!grid->model()->date(row - 1, c.date).isValid())
        grid->setCellValue(row, c.date, QDate::currentDate());
    grid->setTextMatrix(row, c.account, NullToEmpty(rs.value(0)));
    grid->setTextMatrix(row, c.currency, NullToEmpty(rs.value(1)));
    grid->setTextMatrix(row, c.accountKey, num(key));
    // Empty amount cells become 0 so the row holds numbers before the rates are set.
    for (int col : {c.estimate, c.actual})
        if (grid->TextMatrix(row, col).isEmpty()) grid->setCellValue(row, col, 0.0);
    // Both rates take the account's last rate even if the user typed one, unlike chooseParty.
    const double rate = GetLastCurrencyRate(key);
    setRate(grid, row, c.estRate, rate, true);
    setRate(grid, row, c.actRate, rate, true);
    rowEdited(grid, row, c);
    return true;
}

bool chooseParty(EditGrid *grid, int row, const MoneyGridColumns &c, QWidget *window)
{
    if (fromDocument(grid, row, c)) return false;
    const long key = Navigator::current().pickRecord(
        c.partyKind, ToLong(grid->TextMatrix(row, c.partyKey)), grid->chooserButton());
    if (key <= 0) return false;
    // The party kind picks the name lookup: "Task" and "Company" use the editor record lookups,
    // anything else a person's name wrapped as a Result.
    auto name = c.partyKind == QLatin1String("Task")      ? EditorRecord::taskName(key)
                : c.partyKind == QLatin1String("Company") ? EditorRecord::companyName(key)
                                                          : Result<QString>(GetPersonName(key));
    if (!name) {
        EditorSupport::showError(name.error(), window->windowTitle());
        return false;
    }
    if (name->trimmed().isEmpty()) return false;
    if (!grid->model()->date(row - 1, c.date).isValid())
        grid->setCellValue(row, c.date, QDate::currentDate());
    grid->setTextMatrix(row, c.party, *name);
    grid->setTextMatrix(row, c.partyKey, num(key));
    // The rate comes from the row's account if one is chosen, else 1.0, and only fills rates still
    // at 0; a row with no account and both rates 0 gets 1.0 in each, while an estimate rate
    // already at 1.25 stays.
    const long account = ToLong(grid->TextMatrix(row, c.accountKey));
    const double rate = account > 0 ? GetLastCurrencyRate(account) : 1.0;
    setRate(grid, row, c.estRate, rate, false);
    setRate(grid, row, c.actRate, rate, false);
    rowEdited(grid, row, c);
    return true;
}

void rowEdited(EditGrid *grid, int row, const MoneyGridColumns &c)
{
    // A row that holdsRecord does not accept gets kNewRow in its key cell before the trailing row
    // and totals are refreshed.
    if (!EditorSupport::holdsRecord(grid, row, c.key)) grid->setTextMatrix(row, c.key, kNewRow);
    EditorSupport::keepTrailingRow(grid, c.key);
    grid->CalcJob();
}

QVector<MoneyEntry> entries(const EditGrid *grid, const MoneyGridColumns &c)
{
    QVector<MoneyEntry> out;
    const EditGridModel *m = grid->model();
    // Grid rows start at 1; each is read from the model at row - 1. The document key is read only
    // when the column index is above 0, so grids without one leave it unset.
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
        e.party = ToLong(grid->TextMatrix(row, c.partyKey));
        if (c.documentKey > 0) e.document = ToLong(grid->TextMatrix(row, c.documentKey));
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
        // A document's row goes only with the document, whatever its amounts.
        if (e.estimate == 0 && e.actual == 0 && e.document == 0) continue;
        // An undated row is stored with today's date at midnight. The party's key always goes into
        // "TaskKey", whatever partyKind the grid uses.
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
        // Each row carries the time and user as stamps, kept apart from its field values.
        row.stamps = {{QStringLiteral("TimeRecord"), now},
                      {QStringLiteral("UserRecord"), qlonglong(user)}};
        rows.append(row);
    }
    return rows;
}

} // namespace velmora::MoneyGrid
