#include "schedule/timesheetdata.h"

#include "core/conversions.h"
#include "core/dataaccess.h"
#include "core/recordset.h"

#include <algorithm>

namespace velmora {

namespace {

using Sheet = Result<TimeSheetData>;

// Dates are read as the serials they are stored as: making a local date and time of each costs
// a time-zone look-up per value.
double serialValue(const QVariant &v)
{
    return serialOf(v).value_or(0);
}

// SQLite's NOCASE order of two UTF-8 texts: ASCII letters without case, other bytes as they are,
// a text before any longer one it begins.
int compareNoCase(const QByteArray &a, const QByteArray &b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        auto fold = [](char c) {
            const auto u = static_cast<unsigned char>(c);
            return u >= 'A' && u <= 'Z' ? u + ('a' - 'A') : u;
        };
        const int d = fold(a[i]) - fold(b[i]);
        if (d != 0) return d;
    }
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// SQL's trim(): blanks at either end, nothing else.
QString trimBlanks(const QString &text)
{
    qsizetype first = 0, end = text.size();
    while (first < end && text[first] == QLatin1Char(' ')) ++first;
    while (end > first && text[end - 1] == QLatin1Char(' ')) --end;
    return text.mid(first, end - first);
}

struct Named
{
    QString name;
    QByteArray key; // the name in UTF-8, for the NOCASE order
};

// The person sheet's lines: one per person and task that has jobs, named and ordered as the
// PersonUsage view names and orders them (person, then task, each without case as SQLite's
// NOCASE compares, then by key). The view joins the names to some 150,000 sums in the database,
// which alone took three times as long as reading every job; here the pairs, the persons and the
// tasks are read apart and joined in memory. The condition is the one the action query takes.
Result<QVector<PersonTaskLine>> personTaskLines(const QString &condition)
{
    using Lines = Result<QVector<PersonTaskLine>>;
    Recordset pairs;
    if (Status st = OpenRecordset(pairs, QStringLiteral("select distinct PersonKey,TaskKey from "
                                                        "PersonUsageAct") +
                                             whereClause(condition));
        !st)
        return Lines::failure(st.error());
    Recordset people;
    if (Status st = OpenRecordset(
            people, QStringLiteral("select PKey,FirstName,MiddleName,LastName from Person"));
        !st)
        return Lines::failure(st.error());
    Recordset tasks;
    if (Status st = OpenRecordset(tasks, QStringLiteral("select t.PKey,t.TskName,pr.ProjectName "
                                                        "from Task t left join Project pr on "
                                                        "pr.PKey = t.Project"));
        !st)
        return Lines::failure(st.error());

    QHash<long, Named> personNames;
    personNames.reserve(people.recordCount());
    for (people.moveFirst(); !people.eof(); people.moveNext()) {
        const QString middle = NullToEmpty(people.value(2));
        const QString name = trimBlanks(NullToEmpty(people.value(1)) + QLatin1Char(' ') +
                                        (middle.isEmpty() ? QString() : middle + QLatin1Char(' ')) +
                                        NullToEmpty(people.value(3)));
        personNames.insert(ToLong(people.value(0)), {name, name.toUtf8()});
    }
    QHash<long, Named> taskNames;
    taskNames.reserve(tasks.recordCount());
    for (tasks.moveFirst(); !tasks.eof(); tasks.moveNext()) {
        const QString project = NullToEmpty(tasks.value(2));
        const QString name = (project.isEmpty() ? QString() : project + QLatin1Char(':')) +
                             NullToEmpty(tasks.value(1));
        taskNames.insert(ToLong(tasks.value(0)), {name, name.toUtf8()});
    }

    struct Line
    {
        long person;
        long task;
        const Named *personName;
        const Named *taskName;
        int place = 0; // the person's place in the order of names
    };
    static const Named none;
    QVector<Line> lines;
    lines.reserve(pairs.recordCount());
    for (pairs.moveFirst(); !pairs.eof(); pairs.moveNext()) {
        const long person = ToLong(pairs.value(0)), task = ToLong(pairs.value(1));
        const auto p = personNames.constFind(person);
        if (p == personNames.cend()) continue; // as the view's join: jobs of no person
        const auto t = taskNames.constFind(task);
        lines.append({person, task, &*p, t == taskNames.cend() ? &none : &*t, 0});
    }
    // The persons are put in order once; the lines then compare by that place, and by the task
    // only within one person (comparing names at every step of 150,000 lines was most of it).
    QVector<long> order;
    order.reserve(personNames.size());
    for (auto it = personNames.cbegin(); it != personNames.cend(); ++it)
        order.append(it.key());
    std::sort(order.begin(), order.end(), [&](long a, long b) {
        if (const int d = compareNoCase(personNames[a].key, personNames[b].key)) return d < 0;
        return a < b;
    });
    QHash<long, int> place;
    place.reserve(order.size());
    for (int i = 0; i < order.size(); ++i)
        place.insert(order[i], i);
    for (Line &l : lines)
        l.place = place.value(l.person);
    std::sort(lines.begin(), lines.end(), [](const Line &a, const Line &b) {
        if (a.place != b.place) return a.place < b.place;
        if (const int d = compareNoCase(a.taskName->key, b.taskName->key)) return d < 0;
        return a.task < b.task;
    });
    QVector<PersonTaskLine> out;
    out.reserve(lines.size());
    for (const Line &l : lines)
        out.append({l.person, l.personName->name, l.taskName->name, l.task});
    return out;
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
        // began before it still counts on the days it has inside. Most jobs of a database touch
        // a sheet's period, so the jobs are read in one pass ("+" keeps the date index out):
        // two index ranges and a row look-up for each of their keys took six times as long.
        const long firstDay = long(serialFromDate(data.range.first));
        const long end = long(serialFromDate(data.range.last)) + 1;
        inside = from == to ? QStringLiteral("(%1 >= %2 AND %1 < %3)").arg(from).arg(firstDay).arg(end)
                            : QStringLiteral("((+%1 < %3 AND +%2 >= %4) OR (+%2 < %3 AND +%1 >= %4))")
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
    if (persons) {
        auto tasks = personTaskLines(condition);
        if (!tasks) return Sheet::failure(tasks.error());
        Recordset actions;
        if (Status st = OpenRecordset(actions, actionSql); !st) return Sheet::failure(st.error());
        QVector<PersonJobLine> jobs;
        jobs.reserve(actions.recordCount());
        for (actions.moveFirst(); !actions.eof(); actions.moveNext())
            jobs.append({ToLong(actions.value(0)), ToLong(actions.value(1)),
                         serialValue(actions.rawValue(2)), serialValue(actions.rawValue(3)),
                         ToDouble(actions.value(4)), ToDouble(actions.value(5))});
        data.rows = buildPersonSheet(*tasks, jobs, data.range);
        return data;
    }
    Recordset records;
    const QString recordSql =
        (materials ? QStringLiteral("select PKey,MaterialName,SumQuantity from MaterialStock")
                   : QStringLiteral("select PKey,AccountName,CurrencyName,OnHand from "
                                    "MonAccountList")) +
        whereClause(condition);
    if (Status st = OpenRecordset(records, recordSql); !st) return Sheet::failure(st.error());
    Recordset actions;
    if (Status st = OpenRecordset(actions, actionSql); !st) return Sheet::failure(st.error());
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
