/*
 * Builds the calendar's data for one day from the database. readDayEvents reads the user's own
 * events and, when the user has a person, other users' events that this person takes part in.
 * buildDaySchedule turns the events into 48 half-hour rows, plus extra rows for events that do not
 * fit those slots. readTodayPlan runs one query for each permitted section and keeps up to
 * kPlanSectionLines entries per section; a summary line carries a key query for the rest. Days are
 * compared in SQL as serial day numbers over a half-open range.
 */
#include "schedule/dayplan.h"

#include "core/conversions.h"
#include "core/dataaccess.h"
#include "core/recordset.h"
#include "core/session.h"

#include <QCoreApplication>
#include <QLocale>

#include <cmath>
#include <functional>

namespace velmora {

namespace {

// The expression the birthday index is built on (data/sql/tables.sql): the same text here lets
// SQLite answer the question from the index.
const QString kBirthdayExpr = QStringLiteral("strftime('%m-%d', Birthday + 2415018.5)");

QString serialText(double serial)
{
    return QString::number(serial, 'f', 10); // always a point, whatever the locale
}

// Returns the status of a failed open; otherwise the callback sees every row, and there is no way
// to stop early.
Status eachRow(const QString &sql, const std::function<void(const Recordset &)> &take)
{
    Recordset rs;
    if (Status st = OpenRecordset(rs, sql); !st) return st;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        take(rs);
    return {};
}

DayEvent eventFrom(const Recordset &rs)
{
    DayEvent e;
    e.key = ToLong(rs.value(QStringLiteral("PKey")));
    e.subject = NullToEmpty(rs.value(QStringLiteral("ESubject")));
    e.status = NullToEmpty(rs.value(QStringLiteral("StatusDesc")));
    e.start = rs.value(QStringLiteral("StartDate")).toDateTime();
    return e;
}

} // namespace

// Example: a day with serial 45000 gives "StartDate >= 45000.0000000000 AND StartDate <
// 45001.0000000000", a half-open range that takes every time on that day.
QString dayRangeSql(const QString &column, const QDate &day)
{
    const double from = serialFromDate(day);
    return QStringLiteral("%1 >= %2 AND %1 < %3")
        .arg(column, serialText(from), serialText(from + 1));
}

Result<QVector<DayEvent>> readDayEvents(const QDate &day)
{
    using R = Result<QVector<DayEvent>>;
    const Session &s = Session::current();
    QVector<DayEvent> events;
    const QString own =
        QStringLiteral("select PKey,ESubject,StatusDesc,StartDate,Status,Initiator from "
                       "calendarlist where %1 and UserRecord=%2 order by StartDate, PKey")
            .arg(dayRangeSql(QStringLiteral("StartDate"), day))
            .arg(s.CurrentUserKey);
    // A failed query ends the read with its error; no partial list is returned.
    if (Status st = eachRow(own, [&](const Recordset &rs) { events.append(eventFrom(rs)); }); !st)
        return R::failure(st.error());
    // Without a person, only the user's own events are read.
    if (s.CurrentPersonKey <= 0) return events;
    // The user's own events are listed above even when the user also takes part in them.
    const QString others =
        QStringLiteral("select PKey,ESubject,StatusDesc,StartDate,Status,Initiator from "
                       "calendarrepr where %1 and PersonKey=%2 and UserRecord<>%3 "
                       "order by StartDate, PKey")
            .arg(dayRangeSql(QStringLiteral("StartDate"), day))
            .arg(s.CurrentPersonKey)
            .arg(s.CurrentUserKey);
    const Status st = eachRow(others, [&](const Recordset &rs) {
        DayEvent e = eventFrom(rs);
        e.subject = QStringLiteral("From ") + NullToEmpty(rs.value(QStringLiteral("Initiator"))) +
                    QStringLiteral(": ") + e.subject;
        // foreign makes the window draw the subject in blue.
        e.foreign = true;
        events.append(e);
    });
    if (!st) return R::failure(st.error());
    return events;
}

QVector<ScheduleRow> buildDaySchedule(const QVector<DayEvent> &events)
{
    QVector<ScheduleRow> rows;
    // 48 fixed rows, plus at most one extra row per event.
    rows.reserve(48 + events.size());
    auto addRow = [&rows](int hour, int minute, bool tinted) {
        ScheduleRow row;
        row.hour = hour;
        row.minutes = QStringLiteral("%1").arg(minute, 2, 10, QLatin1Char('0'));
        // Example: 9:30 gives time 930.
        row.time = hour * 100 + minute;
        row.tinted = tinted;
        rows.append(row);
    };
    auto place = [&](const DayEvent &e, int hour, int minute, int slot) {
        // An event at the full or half hour takes that row while it is free; any other minute,
        // and a second event at a taken slot, gets a row of its own. A row counts as taken by
        // its event, so an event without a subject is not written over.
        if (minute != slot || rows.last().key != 0) addRow(hour, minute, false);
        // Example: two events at 9:00 fill the 9:00 row and then a new 9:00 row; an event at 9:10
        // always gets its own 9:10 row.
        ScheduleRow &row = rows.last();
        row.key = e.key;
        row.subject = e.subject;
        row.status = e.status;
        row.foreign = e.foreign;
    };
    for (int h = 0; h < 24; ++h) {
        addRow(h, 0, true);
        for (const DayEvent &e : events) {
            const QTime t = e.start.time();
            // Within a half hour, events follow list order: own events by start time, then other
            // users' events by start time.
            if (t.hour() == h && t.minute() < 30) place(e, h, t.minute(), 0);
        }
        addRow(h, 30, false);
        for (const DayEvent &e : events) {
            const QTime t = e.start.time();
            if (t.hour() == h && t.minute() >= 30) place(e, h, t.minute(), 30);
        }
    }
    return rows;
}

int eightOClockRow(const QVector<ScheduleRow> &rows)
{
    for (int i = 0; i < rows.size(); ++i)
        if (rows[i].time == 800) return i;
    // buildDaySchedule always adds an 8:00 row, so this fallback is reached only for other input.
    return 0;
}

QString dayCaption(const QDate &day)
{
    // The C locale keeps English day and month names whatever the system locale is.
    const QLocale c = QLocale::c();
    return c.toString(day, QStringLiteral("dddd")) + QStringLiteral(", ") +
           c.toString(day, QStringLiteral("MMMM,dd,  yyyy"));
}

QString paymentText(double amount, const QString &currency, const QString &account,
                    const QString &party)
{
    // Example: -1234.5 shows as 1235 (llround rounds half away from zero) and reads "from account
    // … to …"; a positive amount reads "to account … from …".
    const QString figure = QString::number(std::llround(std::fabs(amount)));
    if (amount > 0)
        return QStringLiteral("Payment ") + figure + currency + QStringLiteral("  to account ") +
               account + QStringLiteral(" from ") + party;
    return QStringLiteral("Payment ") + figure + currency + QStringLiteral("  from account ") +
           account + QStringLiteral(" to ") + party;
}

QString birthdayText(const QString &name, const QDate &birthday, const QDate &day)
{
    // The age is the difference in years only, counted as reached on this day, since birthday rows
    // are picked by month and day.
    return name + QLatin1Char(' ') + QString::number(day.year() - birthday.year()) +
           QStringLiteral(" birthday. ");
}

QStringList birthdayKeys(const QDate &day)
{
    QStringList keys{day.toString(QStringLiteral("MM-dd"))};
    // Example: on 28 February 2023 the keys are 02-28 and 02-29, so people born on 29 February
    // appear in years without that date.
    if (day.month() == 2 && day.day() == 28 && !QDate::isLeapYear(day.year()))
        keys.append(QStringLiteral("02-29"));
    return keys;
}

Result<QVector<PlanEntry>> readTodayPlan(const QDate &day)
{
    using R = Result<QVector<PlanEntry>>;
    const Session &s = Session::current();
    // A restricted user sees only records linked to the user's person; other users see all
    // records.
    const bool restricted = s.CurrentUserStatus != 0 && s.CurrentPersonKey > 0;
    const QString person = QString::number(s.CurrentPersonKey);
    QVector<PlanEntry> plan;
    // Reset for each section; add counts into them.
    int shown = 0, left = 0; // of the section being read
    auto add = [&](const QString &name, const QString &text, quint32 color) {
        // Rows with an empty name are dropped and counted neither as shown nor as left.
        if (name.trimmed().isEmpty()) return;
        if (shown < kPlanSectionLines) {
            plan.append({text, color});
            ++shown;
        } else {
            ++left;
        }
    };
    // Every %1 in the section queries is filled with the day range of that section's own column.
    auto range = [&day](const char *column) { return dayRangeSql(QLatin1String(column), day); };
    // Documents have no day range: any reply due before the end of the day counts, including
    // overdue ones.
    const QString dayEnd = serialText(serialFromDate(day) + 1);

    struct Section
    {
        QString sql;
        std::function<void(const Recordset &)> take;
        QString kind; // the list that holds the records
        bool allowed = false;
        quint32 color = 0;
        QString key = QStringLiteral("PKey"); // the column of the record in that list
    };
    // The ShowOnly rights count only for a restricted user.
    const bool tasksAllowed = s.can(Right::TaskShow) || (restricted && s.can(Right::TaskShowOnly));
    const bool documentsAllowed =
        s.can(Right::DocumentShow) || (restricted && s.can(Right::DocumentShowOnly));
    auto projectEntry = [&](const char *caption) {
        // caption points to a string literal, so copying the pointer is enough; everything else is
        // captured by reference and used only within readTodayPlan.
        return [&, caption](const Recordset &rs) {
            const QString name = NullToEmpty(rs.value(QStringLiteral("PrFullname")));
            add(name, QLatin1String(caption) + name, 0x000000);
        };
    };
    auto taskEntry = [&](const char *caption) {
        return [&, caption](const Recordset &rs) {
            const QString name = NullToEmpty(rs.value(QStringLiteral("TskName")));
            QString text = QLatin1String(caption) + name;
            const QString project = NullToEmpty(rs.value(QStringLiteral("ProjectName")));
            if (!project.isEmpty()) text += QStringLiteral(" from project ") + project;
            add(name, text, 0x008000);
        };
    };
    const QString projects = restricted
                                 ? QStringLiteral("select PrFullname from personproject where %1 "
                                                  "and PersonKey=") +
                                       person
                                 : QStringLiteral("select PrFullname from project where %1");
    const QString tasks =
        restricted ? QStringLiteral("select TskName,ProjectName from persontask where %1 and "
                                    "PersonKey=") +
                         person + QStringLiteral(" and StatusR >0")
                   : QStringLiteral("select TskName,ProjectName from tasklist where %1 and "
                                    "StatusR >0");
    const QString documents =
        restricted
            ? QStringLiteral("select DocumentName from persondocument where PersonKey=") + person +
                  QStringLiteral(" and DateEnd < ") + dayEnd +
                  QStringLiteral(" and StatusR > 0 and Replied=2")
            : QStringLiteral("select PKey,DocumentName from documentlist where DateRepl < ") +
                  dayEnd + QStringLiteral(" and StatusR > 0 and Replied=2");
    // The order of this list is the order of the sections in the plan.
    const QVector<Section> sections = {
        {projects.arg(range("StartDate")), projectEntry("Begin Project: "),
         QStringLiteral("Project"), s.can(Right::ProjectShow), 0x000000},
        {projects.arg(range("DeliveryDate")), projectEntry("Finish Project: "),
         QStringLiteral("Project"), s.can(Right::ProjectShow), 0x000000},
        {tasks.arg(range("StartDate")), taskEntry("Begin Task: "), QStringLiteral("Task"),
         tasksAllowed, 0x008000},
        {tasks.arg(range("DeliveryDate")), taskEntry("Finish Task : "), QStringLiteral("Task"),
         tasksAllowed, 0x008000},
        {documents,
         [&](const Recordset &rs) {
             const QString name = NullToEmpty(rs.value(QStringLiteral("DocumentName")));
             add(name, QStringLiteral("Reply document: ") + name, 0x0000c0);
         },
         QStringLiteral("Document"), documentsAllowed, 0x0000c0},
        {QStringLiteral("select PKey,MaterialName,EstQuantity from materialactionlist where "
                        "EstQuantity<>0 AND %1")
             .arg(range("DateAct")),
         [&](const Recordset &rs) {
             const QString name = NullToEmpty(rs.value(QStringLiteral("MaterialName")));
             add(name,
                 (ToDouble(rs.value(QStringLiteral("EstQuantity"))) > 0
                      ? QStringLiteral("Receive material: ")
                      : QStringLiteral("Ship material: ")) +
                     name,
                 0x808000);
         },
         QStringLiteral("Material"), s.can(Right::MaterialShow), 0x808000,
         QStringLiteral("MaterialKey")},
        {QStringLiteral("select PKey,AccountName,CurrencyName,CompanyName,PersonName,EstAmount,"
                        "Company from moneyactionlist where EstAmount<>0 AND %1")
             .arg(range("DateAct")),
         [&](const Recordset &rs) {
             const QString account = NullToEmpty(rs.value(QStringLiteral("AccountName")));
             const QString party = ToLong(rs.value(QStringLiteral("Company"))) > 0
                                       ? NullToEmpty(rs.value(QStringLiteral("CompanyName")))
                                       : NullToEmpty(rs.value(QStringLiteral("PersonName")));
             add(account,
                 paymentText(ToDouble(rs.value(QStringLiteral("EstAmount"))),
                             NullToEmpty(rs.value(QStringLiteral("CurrencyName"))), account, party),
                 0x008080);
         },
         QStringLiteral("Account"), s.can(Right::AccountShow), 0x008080,
         QStringLiteral("AccountKey")},
        {QStringLiteral("select PKey,FullName,FirstName,LastName,Birthday from person where %1 "
                        "IN ('%2') order by LastName, FirstName, PKey")
             .arg(kBirthdayExpr, birthdayKeys(day).join(QStringLiteral("','"))),
         [&](const Recordset &rs) {
             // A person saved without a full name still has a birthday.
             QString name = NullToEmpty(rs.value(QStringLiteral("FullName"))).trimmed();
             if (name.isEmpty())
                 name = (NullToEmpty(rs.value(QStringLiteral("FirstName"))) + QLatin1Char(' ') +
                         NullToEmpty(rs.value(QStringLiteral("LastName"))))
                            .trimmed();
             const QDate born = rs.value(QStringLiteral("Birthday")).toDateTime().date();
             add(name, birthdayText(name, born, day), 0xff0000);
         },
         QStringLiteral("Person"), s.can(Right::PersonShow), 0xff0000},
    };
    for (const Section &section : sections) {
        if (!section.allowed) continue;
        // The counters restart, so each section has its own limit of kPlanSectionLines.
        shown = left = 0;
        if (Status st = eachRow(section.sql, section.take); !st) return R::failure(st.error());
        if (left > 0) {
            // The section's own query asks for the keys of its records.
            const qsizetype from = section.sql.indexOf(QLatin1String(" from "));
            const QString keys = QStringLiteral("PKey in (select ") + section.key +
                                 section.sql.mid(from) + QLatin1Char(')');
            // The summary keeps the section's colour, the number left over, the list kind, and the
            // key condition that openPlanList passes to the navigator.
            plan.append({QCoreApplication::translate("velmora::DayPlan", "… and %1 more").arg(left),
                         section.color, left, section.kind, keys});
        }
    }
    return plan;
}

} // namespace velmora
