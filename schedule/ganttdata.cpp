/*
 * Loads what a Gantt chart draws from either the Project or the Task table. ChartPeriod::read
 * takes a fixed period from the settings file; otherwise loadGantt derives the range from the
 * smallest StartDate and largest DeliveryDate, using firstSerial and whereClause. It then reads
 * each record, turns its dates into serial day numbers through serialOf and lays its bar with
 * ganttBar. For tasks it also reads the Predecessor table and routes links with chartLinks. Any
 * failed query returns as a Result failure, discarding the partial data.
 */
#include "schedule/ganttdata.h"

#include "core/conversions.h"
#include "core/dataaccess.h"
#include "core/inifile.h"
#include "core/programfolder.h"
#include "core/recordset.h"

#include <QHash>

namespace velmora {

// A missing or unreadable date falls back to today for the start and to today plus 30 days for the
// finish. ShowPeriod turns the period on only when it reads exactly 1.
ChartPeriod ChartPeriod::read(const QString &regim)
{
    const QString file = settingsFile();
    const QString section = QStringLiteral("List") + regim;
    ChartPeriod period;
    const QDate today = QDate::currentDate();
    auto date = [&](const char *key, const QDate &fallback) {
        const QDateTime read =
            parseDateText(ReadIni(file, section, QString::fromLatin1(key), QString()).trimmed());
        return read.isValid() ? read.date() : fallback;
    };
    period.start = date("StartPeriod", today);
    period.finish = date("FinishPeriod", today.addDays(30));
    period.show = ReadIniInt(file, section, QStringLiteral("ShowPeriod"), 0) == 1;
    return period;
}

// Conversions are tried in order: date-time, date, plain number, then text parsed as a date. A
// string that holds a number such as "45000" is therefore taken as a serial and never parsed as a
// date.
std::optional<double> serialOf(const QVariant &value)
{
    if (isNull(value)) return std::nullopt;
    if (value.typeId() == QMetaType::QDateTime) return serialFromDateTime(value.toDateTime());
    if (value.typeId() == QMetaType::QDate) return serialFromDate(value.toDate());
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (ok) return number;
    const QDateTime read = parseDateText(value.toString());
    if (!read.isValid()) return std::nullopt;
    return serialFromDateTime(read);
}

// A query without rows gives an empty optional rather than a failure, as does a Null first value
// through serialOf. Only a failed open is an error.
Result<std::optional<double>> firstSerial(const QString &sql)
{
    Recordset rs;
    if (Status st = OpenRecordset(rs, sql); !st)
        return Result<std::optional<double>>::failure(st.error());
    if (rs.recordCount() == 0) return std::optional<double>();
    rs.moveFirst();
    return serialOf(rs.value(0));
}

// The condition is wrapped in parentheses so that an OR inside it cannot bind with the extra test:
// "A=1 OR B=2" with extra "C" gives " where (A=1 OR B=2) AND C".
QString whereClause(const QString &condition, const QString &extra)
{
    if (condition.isEmpty() && extra.isEmpty()) return QString();
    if (extra.isEmpty()) return QStringLiteral(" where (") + condition + QLatin1Char(')');
    if (condition.isEmpty()) return QStringLiteral(" where ") + extra;
    return QStringLiteral(" where (") + condition + QStringLiteral(") AND ") + extra;
}

namespace {} // namespace

// QHash::insert replaces an existing key, so when two records share a key, links reach the later
// one. Links whose route comes back empty are dropped as well.
QVector<GanttLink> chartLinks(const QVector<GanttRecord> &records, const QVector<StoredLink> &links)
{
    QHash<long, int> index;
    index.reserve(records.size());
    for (int i = 0; i < records.size(); ++i)
        index.insert(records[i].key, i);
    QVector<GanttLink> out;
    for (const StoredLink &l : links) {
        const int o = index.value(l.pred, -1), u = index.value(l.succ, -1);
        if (o < 0 || u < 0) continue; // an end outside the node's records
        GanttLink link{o, u, l.type, routeLink(l.type, o, records[o].bar, u, records[u].bar)};
        if (!link.route.isEmpty()) out.append(link);
    }
    return out;
}

Result<GanttData> loadGantt(bool projects, const QString &condition, const ChartPeriod &period)
{
    const QString table = projects ? QStringLiteral("Project") : QStringLiteral("Task");
    GanttData data;
    if (period.show) {
        data.range = periodRange(period.start, period.finish);
    } else {
        auto first = firstSerial(QStringLiteral("select min(StartDate) as sDate from ") + table +
                                 whereClause(condition));
        if (!first) return Result<GanttData>::failure(first.error());
        auto last = firstSerial(QStringLiteral("select max(DeliveryDate) as sDate from ") + table +
                                whereClause(condition));
        if (!last) return Result<GanttData>::failure(last.error());
        // When either the min or the max is Null, the data returns with a default range and no
        // records, and no record query is run.
        if (!first.value() || !last.value()) return data; // a node without dates
        data.range = dataRange(*first.value(), *last.value());
    }
    QString sql = projects ? QStringLiteral("select PKey,StartDate,DeliveryDate,Percent,"
                                            "ProjectName,PrFullName from Project")
                           : QStringLiteral("select PKey,StartDate,DeliveryDate,PercentComplete,"
                                            "TskName from Task");
    if (period.show) {
        // Only the records that overlap the period.
        const QString overlap = QStringLiteral("(StartDate < %1 AND DeliveryDate > %2)")
                                    .arg(long(serialFromDate(data.range.last)) + 1)
                                    .arg(long(serialFromDate(data.range.first)));
        sql += whereClause(condition, overlap) + QStringLiteral(" Order by StartDate, PKey");
    } else {
        sql += whereClause(condition);
        // Without a period, projects are ordered by StartDate and then PKey, while tasks follow
        // PKey alone.
        sql += projects ? QStringLiteral(" Order by StartDate, PKey")
                        : QStringLiteral(" Order by PKey");
    }
    Recordset rs;
    if (Status st = OpenRecordset(rs, sql); !st) return Result<GanttData>::failure(st.error());
    data.records.reserve(rs.recordCount());
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        GanttRecord r;
        r.key = ToLong(rs.value(0));
        const auto start = serialOf(rs.rawValue(1)); // serials: no local time to work out
        const auto finish = serialOf(rs.rawValue(2));
        r.percent = ToDouble(rs.value(3));
        r.name = projects ? ganttProjectName(NullToEmpty(rs.value(4)), NullToEmpty(rs.value(5)))
                          : NullToEmpty(rs.value(4));
        // A record missing either date is still appended, without a bar, so record indexes stay
        // aligned with rows for the link indexes.
        if (start && finish) {
            r.start = *start;
            r.finish = *finish;
            r.bar = ganttBar(r.start, r.finish, r.percent, data.range);
        }
        data.records.append(r);
    }
    // Links are read only for tasks, and only when there is at least one record. The whole
    // Predecessor table is read, and chartLinks then drops any link that has an end outside these
    // records.
    if (!projects && !data.records.isEmpty()) {
        Recordset links;
        if (Status st = OpenRecordset(links, QStringLiteral("select PredTask,TaskKey,PredType from "
                                                            "Predecessor Order by PredTask"));
            !st)
            return Result<GanttData>::failure(st.error());
        QVector<StoredLink> stored;
        stored.reserve(links.recordCount());
        for (links.moveFirst(); !links.eof(); links.moveNext())
            stored.append(
                {ToLong(links.value(0)), ToLong(links.value(1)), int(ToLong(links.value(2)))});
        data.links = chartLinks(data.records, stored);
    }
    return data;
}

} // namespace velmora
