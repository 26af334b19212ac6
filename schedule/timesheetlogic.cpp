#include "schedule/timesheetlogic.h"

#include "core/conversions.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <vector>

namespace velmora {

namespace {

bool isWeekend(const QDate &day)
{
    return day.dayOfWeek() >= 6;
}

QDate dayOf(double serial)
{
    return QDate(1899, 12, 30).addDays(long(std::floor(serial + 1e-9)));
}

} // namespace

int countWorkdays(const QDate &d1, const QDate &d2)
{
    if (!d1.isValid() || !d2.isValid() || d2 < d1) return 0;
    const qint64 all = d1.daysTo(d2) + 1;
    qint64 count = (all / 7) * 5;
    for (QDate day = d1.addDays((all / 7) * 7); day <= d2; day = day.addDays(1))
        if (!isWeekend(day)) ++count;
    return int(count);
}

namespace {

// Calls `use(day index, share)` for each day of a job inside the range, the share being the part
// of the job's hours that day takes.
template <typename Use> void forEachJobDay(double from, double to, const DayRange &range, Use use)
{
    if (!range.isValid()) return;
    if (to < from) std::swap(from, to);
    const QDate d1 = dayOf(from);
    QDate d2 = dayOf(to);
    // A job with a start time that ends at midnight ends on the day before: its last hour is
    // that day's. Dates without times (both at midnight) are whole days, the last one included.
    const auto atMidnight = [](double t) { return std::abs(t - std::round(t)) < 1e-7; };
    if (d2 > d1 && atMidnight(to) && !atMidnight(from)) d2 = d2.addDays(-1);
    const int workdays = countWorkdays(d1, d2);
    const bool onWorkdays = workdays > 0;
    const double share = 1.0 / (onWorkdays ? workdays : int(d1.daysTo(d2)) + 1);
    // Only the days inside the range are walked: a job of years costs no more than the sheet.
    const QDate start = std::max(d1, range.first), end = std::min(d2, range.last);
    int index = int(range.first.daysTo(start));
    for (QDate day = start; day <= end; day = day.addDays(1), ++index) {
        if (onWorkdays && isWeekend(day)) continue;
        use(index, share);
    }
}

} // namespace

QVector<QPair<int, double>> spreadHours(double from, double to, double hours, const DayRange &range)
{
    QVector<QPair<int, double>> out;
    if (hours == 0) return out;
    forEachJobDay(from, to, range, [&](int day, double share) {
        out.append({day, hours * share});
    });
    return out;
}

QVector<SheetRow> buildPersonSheet(const QVector<PersonTaskLine> &tasks,
                                   const QVector<PersonJobLine> &jobs, const DayRange &range)
{
    // The persons in the order they first appear, each with its task lines; a person and task
    // that comes twice keeps its first line.
    QVector<long> persons;
    QHash<long, QVector<int>> linesOf;
    QHash<QPair<long, long>, int> lineOf;
    lineOf.reserve(tasks.size());
    for (int i = 0; i < tasks.size(); ++i) {
        auto lines = linesOf.find(tasks[i].person);
        if (lines == linesOf.end()) {
            persons.append(tasks[i].person);
            lines = linesOf.insert(tasks[i].person, {});
        }
        lines->append(i);
        const QPair<long, long> pair{tasks[i].person, tasks[i].task};
        if (!lineOf.contains(pair)) lineOf.insert(pair, i);
    }
    // The jobs of each line in one array ordered by line, in their own order within it.
    QVector<int> jobLine(jobs.size(), -1);
    QVector<int> first(tasks.size() + 1, 0);
    for (int j = 0; j < jobs.size(); ++j) {
        const PersonJobLine &job = jobs[j];
        if (job.estimate == 0 && job.actual == 0) continue;
        const int line = lineOf.value({job.person, job.task}, -1);
        if (line < 0) continue;
        jobLine[j] = line;
        ++first[line + 1];
    }
    for (int i = 0; i < tasks.size(); ++i)
        first[i + 1] += first[i];
    QVector<int> byLine(first.back());
    {
        QVector<int> next(first.begin(), first.end() - 1);
        for (int j = 0; j < jobs.size(); ++j)
            if (jobLine[j] >= 0) byLine[next[jobLine[j]]++] = j;
    }
    // A line's days and its person's totals are summed in flat arrays over the range and stored
    // in the rows' hashes once: a hash look-up for every job and day cost more than the rest.
    struct Days
    {
        std::vector<SheetCell> cells;
        std::vector<char> used;
        std::vector<int> touched;
        explicit Days(int count)
            : cells(std::size_t(count))
            , used(std::size_t(count))
        {}
        SheetCell &at(int day)
        {
            if (!used[day]) {
                used[day] = 1;
                touched.push_back(day);
            }
            return cells[day];
        }
        QHash<int, SheetCell> take()
        {
            QHash<int, SheetCell> out;
            out.reserve(qsizetype(touched.size()));
            for (int day : touched) {
                out.insert(day, cells[day]);
                cells[day] = {};
                used[day] = 0;
            }
            touched.clear();
            return out;
        }
    };
    const int dayCount = std::max(range.days(), 0);
    Days lineDays(dayCount), totalDays(dayCount);
    QVector<SheetRow> sheet;
    sheet.reserve(tasks.size() + persons.size());
    for (long person : persons) {
        SheetRow total;
        total.key = person;
        total.kind = SheetRow::Kind::Total;
        total.detail = QStringLiteral("Total:");
        for (int i : linesOf.value(person)) {
            if (lineOf.value({person, tasks[i].task}) != i) continue; // one row per task
            SheetRow row;
            row.key = person;
            row.name = total.name = tasks[i].personName;
            row.detail = tasks[i].taskName;
            for (int k = first[i]; k < first[i + 1]; ++k) {
                const PersonJobLine &job = jobs[byLine[k]];
                forEachJobDay(job.from, job.to, range, [&](int day, double share) {
                    SheetCell &cell = lineDays.at(day);
                    cell.estimate += job.estimate * share;
                    cell.actual += job.actual * share;
                });
            }
            for (int day : lineDays.touched) {
                SheetCell &sum = totalDays.at(day);
                sum.estimate += lineDays.cells[day].estimate;
                sum.actual += lineDays.cells[day].actual;
            }
            row.days = lineDays.take();
            sheet.append(std::move(row));
        }
        total.days = totalDays.take();
        sheet.append(std::move(total));
    }
    return sheet;
}

QVector<SheetRow> buildStockSheet(StockKind kind, const QVector<StockRecord> &records,
                                  const QVector<StockAction> &actions, const DayRange &range,
                                  const QDate &today)
{
    const bool material = kind == StockKind::Material;
    QHash<long, QVector<const StockAction *>> byRecord;
    for (const StockAction &a : actions)
        byRecord[a.key].append(&a);

    int start = -1; // the day whose actual column shows the current value
    if (range.contains(today))
        start = int(range.first.daysTo(today));
    else if (range.isValid() && today < range.first)
        start = 0;

    QVector<SheetRow> sheet;
    sheet.reserve(records.size() * 3);
    for (const StockRecord &r : records) {
        SheetRow in, out, projection;
        for (SheetRow *row : {&in, &out, &projection}) {
            row->key = r.key;
            row->name = r.name;
            row->detail = QString::number(r.current, 'f', 2);
        }
        in.label = material ? QStringLiteral("Receiving") : QStringLiteral("Credit");
        out.label = material ? QStringLiteral("Using in tasks") : QStringLiteral("Debit");
        projection.label = material ? QStringLiteral("Est.On hand") : QStringLiteral("Est.Balance");
        projection.kind = SheetRow::Kind::Projection;
        for (const StockAction *a : byRecord.value(r.key)) {
            const int day = range.dayIndex(a->date);
            if (day < 0) continue;
            SheetCell &ic = in.days[day];
            SheetCell &oc = out.days[day];
            if (material) {
                // Receipts are stored positive, use in tasks negative.
                SheetCell &cell = a->task == 0 ? ic : oc;
                const double sign = a->task == 0 ? 1 : -1;
                cell.estimate += sign * a->estimate;
                cell.actual += sign * a->actual;
            } else {
                // Each amount is a credit above 0 and a debit below it.
                (a->estimate > 0 ? ic : oc).estimate += std::abs(a->estimate);
                (a->actual > 0 ? ic : oc).actual += std::abs(a->actual);
            }
        }
        if (start >= 0) {
            projection.projectionStart = start;
            projection.current = r.current;
            // The current value holds what has happened; what is planned for the start day
            // itself has not, so the next day's figure counts it.
            double value = r.current + in.cell(start).estimate - out.cell(start).estimate;
            for (int day = start + 1; day < range.days(); ++day) {
                value += in.cell(day).estimate - out.cell(day).estimate;
                projection.projected.insert(day, value);
            }
        }
        sheet.append(in);
        sheet.append(out);
        sheet.append(projection);
    }
    return sheet;
}

} // namespace velmora
