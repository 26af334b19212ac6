#include "schedule/timesheetdata.h"

#include "core/conversions.h"
#include "core/dataaccess.h"
#include "core/recordset.h"

namespace velmora {

namespace {

using Sheet = Result<TimeSheetData>;

// Dates are read as the serials they are stored as: making a local date and time of each costs
// a time-zone look-up per value.
double serialValue(const QVariant &v)
{
    return serialOf(v).value_or(0);
}

} // namespace

Result<TimeSheetData> loadTimeSheet(const QString &regim, const QString &condition,
                                    const ChartPeriod &period, const QDate &today)
{
    const bool persons = regim == QLatin1String("Person");
    const bool materials = regim == QLatin1String("Material");
    const QString actionView = persons     ? QStringLiteral("PersonUsageAct")
                               : materials ? QStringLiteral("MaterialUsage")
                                           : QStringLiteral("MoneyActionList");
    const QString from = persons ? QStringLiteral("DateFrom") : QStringLiteral("DateAct");
    const QString to = persons ? QStringLiteral("DateTo") : QStringLiteral("DateAct");
    TimeSheetData data;
    if (period.show) {
        data.range = periodRange(period.start, period.finish);
    } else {
        auto first = firstSerial(QStringLiteral("select min(%1) as sDate from ").arg(from) +
                                 actionView + whereClause(condition));
        if (!first) return Sheet::failure(first.error());
        auto last = firstSerial(QStringLiteral("select max(%1) as sDate from ").arg(to) +
                                actionView + whereClause(condition));
        if (!last) return Sheet::failure(last.error());
        if (!first.value() || !last.value()) return data; // no dates: an empty sheet
        data.range = dataRange(*first.value(), *last.value());
    }
    QString inside;
    if (period.show) {
        // The actions that touch the period, whichever way round their dates are: a job that
        // began before it still counts on the days it has inside.
        const long firstDay = long(serialFromDate(data.range.first));
        const long end = long(serialFromDate(data.range.last)) + 1;
        inside = from == to ? QStringLiteral("(%1 >= %2 AND %1 < %3)").arg(from).arg(firstDay).arg(end)
                            : QStringLiteral("((%1 < %3 AND %2 >= %4) OR (%2 < %3 AND %1 >= %4))")
                                  .arg(from, to)
                                  .arg(end)
                                  .arg(firstDay);
    }
    const QString actionSql =
        (persons ? QStringLiteral("select PersonKey,TaskKey,DateFrom,DateTo,EstJobHours,JobHours "
                                  "from PersonUsageAct")
         : materials ? QStringLiteral("select MaterialKey,TaskKey,DateAct,DateAct,EstQuantity,"
                                      "Quantity from MaterialUsageEstAct")
                     : QStringLiteral("select AccountKey,0,DateAct,DateAct,EstAmount,Amount from "
                                      "MoneyActionList")) +
        whereClause(condition, inside);
    Recordset records;
    const QString recordSql =
        (persons ? QStringLiteral("select PersonKey,PersonName,TaskName,TaskKey from PersonUsage")
         : materials ? QStringLiteral("select PKey,MaterialName,SumQuantity from MaterialStock")
                     : QStringLiteral("select PKey,AccountName,CurrencyName,OnHand from "
                                      "MonAccountList")) +
        whereClause(condition);
    if (Status st = OpenRecordset(records, recordSql); !st) return Sheet::failure(st.error());
    Recordset actions;
    if (Status st = OpenRecordset(actions, actionSql); !st) return Sheet::failure(st.error());
    if (persons) {
        QVector<PersonTaskLine> tasks;
        tasks.reserve(records.recordCount());
        for (records.moveFirst(); !records.eof(); records.moveNext())
            tasks.append({ToLong(records.value(0)), NullToEmpty(records.value(1)),
                          NullToEmpty(records.value(2)), ToLong(records.value(3))});
        QVector<PersonJobLine> jobs;
        jobs.reserve(actions.recordCount());
        for (actions.moveFirst(); !actions.eof(); actions.moveNext())
            jobs.append({ToLong(actions.value(0)), ToLong(actions.value(1)),
                         serialValue(actions.rawValue(2)), serialValue(actions.rawValue(3)),
                         ToDouble(actions.value(4)), ToDouble(actions.value(5))});
        data.rows = buildPersonSheet(tasks, jobs, data.range);
        return data;
    }
    QVector<StockRecord> stock;
    stock.reserve(records.recordCount());
    for (records.moveFirst(); !records.eof(); records.moveNext()) {
        QString name = NullToEmpty(records.value(1));
        if (!materials) name += QLatin1Char(',') + NullToEmpty(records.value(2));
        stock.append({ToLong(records.value(0)), name, ToDouble(records.value(materials ? 2 : 3))});
    }
    QVector<StockAction> moves;
    moves.reserve(actions.recordCount());
    for (actions.moveFirst(); !actions.eof(); actions.moveNext())
        moves.append({ToLong(actions.value(0)), ToLong(actions.value(1)),
                      serialValue(actions.rawValue(2)), ToDouble(actions.value(4)),
                      ToDouble(actions.value(5))});
    data.rows = buildStockSheet(materials ? StockKind::Material : StockKind::Account, stock, moves,
                                data.range, today);
    return data;
}

} // namespace velmora
