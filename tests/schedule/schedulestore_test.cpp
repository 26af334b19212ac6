// The calendar against a real database file: the day's events and plan, saving and deleting
// events, and the reminders.

#include "core/localtime.h"
#include "schedule/dayplan.h"
#include "schedule/ganttdata.h"
#include "schedule/eventstore.h"
#include "schedule/reminderdates.h"
#include "schedule/reminders.h"
#include "scheduledb.h"

#include <QLocale>

#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <string>

using namespace velmora;
using namespace velmora::test;

namespace {

// Every test of the day's events and plan asks about this day, 14 December 2026.
const QDate kDay(2026, 12, 14);

QDateTime at(const QDate &d, int h, int m = 0)
{
    return QDateTime(d, QTime(h, m));
}

// Keeps only the texts of a plan, so a comparison ignores colors, kinds and counts.
QStringList texts(const QVector<PlanEntry> &plan)
{
    QStringList out;
    for (const PlanEntry &e : plan)
        out.append(e.text);
    return out;
}

} // namespace

// The tests of a day's events use ScheduleDb's helpers to add events and participants, run SQL,
// read single values and rows, and act as Bea.
class DayEvents : public ScheduleDb
{};

TEST_F(DayEvents, OwnEventsThenThoseThePersonTakesPartIn)
{
    // Events at 0:00 and 23:59 of the day belong to it; the same times a day after or before do
    // not.
    addEvent(1, 1, "Late", at(kDay, 23, 59));
    addEvent(1, 1, "Early", at(kDay, 0, 0));
    addEvent(1, 1, "Tomorrow", at(kDay.addDays(1), 0, 0));
    addEvent(1, 1, "Yesterday", at(kDay.addDays(-1), 23, 59));
    // Bea's event reaches user 1 only through the participant row added next; the event run by Bea
    // alone, without such a row, stays out.
    const long bea = addEvent(2, 2, "Review", at(kDay, 9, 0));
    addParticipant(bea, 1);
    const long mine = addEvent(1, 1, "Mine with me", at(kDay, 11, 0));
    addParticipant(mine, 1); // listed once, as the user's own
    addEvent(2, 2, "Bea alone", at(kDay, 10, 0));

    // Own events come first by start time, then the foreign one. Its subject gains the initiator's
    // name as a prefix, and here it is marked with a star; its status reads "New".
    const auto events = readDayEvents(kDay);
    ASSERT_TRUE(events.ok()) << events.error().toStdString();
    QStringList seen;
    for (const DayEvent &e : events.value())
        seen.append(e.subject + (e.foreign ? "*" : ""));
    EXPECT_EQ(seen, (QStringList{"Early", "Mine with me", "Late", "From Bea Stone: Review*"}));
    EXPECT_EQ(events.value().last().status, "New");
}

TEST_F(DayEvents, ThePlanOfTheAdministratorAndOfARestrictedUser)
{
    // ser turns a date into the number the database stores, so the SQL below can write days as %1
    // plus or minus a count; %1 + 0.5 is half way through the day.
    const QString d = ser(kDay);
    // Task 3 with Status 0, the document already answered with Replied 1, the one due tomorrow,
    // the money row with company 0 and amount 0, and person 5 born on 13 December give no line.
    // The Offer, due the day before, and the payment at noon do give lines.
    run(QStringLiteral(
            "INSERT INTO Project (PKey, ProjectName, PrFullname, StartDate, DeliveryDate, Manager) "
            "VALUES (1, 'Alpha', 'Alpha Hall', %1, %1 + 30, 2), (2, 'Beta', 'Beta Road', %1 - 9, "
            "%1, 3);"
            "INSERT INTO Task (PKey, TskName, Project, StartDate, DeliveryDate, Status, Manager) "
            "VALUES (1, 'Dig', 1, %1, %1 + 2, 1, 2), (2, 'Pour', 2, %1 - 3, %1, 2, 3),"
            "       (3, 'No status', 1, %1, %1, 0, 2);"
            "INSERT INTO Document (PKey, DocumentName, DateRepl, Replied, Status) VALUES "
            "(1, 'Offer', %1 - 1, 2, 1), (2, 'Answered', %1, 1, 1), (3, 'Later', %1 + 1, 2, 1);"
            "INSERT INTO DocumentAssign (DocumentKey, PersonKey, DateEnd) VALUES (1, 2, %1);"
            "INSERT INTO Company (PKey, CompanyName) VALUES (1, 'Ferro Ltd');"
            "INSERT INTO MonAccount (PKey, AccountName, CurrencyName) VALUES (1, 'Main', 'USD');"
            "INSERT INTO MonAccountAction (AccountKey, Company, DateAct, EstAmount) VALUES "
            "(1, 1, %1 + 0.5, -250), (1, 0, %1, 0);"
            "INSERT INTO Material (PKey, MaterialName) VALUES (1, 'Cement');"
            "INSERT INTO MaterialAction (MaterialKey, DateAct, EstQuantity) VALUES (1, %1, 40), "
            "(1, %1, -5);"
            "INSERT INTO Person (PKey, FirstName, LastName, Fullname, Birthday) VALUES "
            "(4, 'Ann', 'Lee', 'Ann Lee', %2), (5, 'Old', 'Day', 'Old Day', %3);")
            .arg(d, ser(QDate(1980, 12, 14)), ser(QDate(1980, 12, 13))));

    const auto admin = readTodayPlan(kDay);
    ASSERT_TRUE(admin.ok()) << admin.error().toStdString();
    EXPECT_EQ(
        texts(admin.value()),
        (QStringList{"Begin Project: Alpha Hall", "Finish Project: Beta Road",
                     "Begin Task: Dig from project Alpha", "Finish Task : Pour from project Beta",
                     "Reply document: Offer", "Receive material: Cement", "Ship material: Cement",
                     "Payment 250USD  from account Main to Ferro Ltd", "Ann Lee 46 birthday. "}));
    // Colors go by section, so the project, task and birthday lines each carry their own value.
    EXPECT_EQ(admin.value().first().color, 0x000000u);
    EXPECT_EQ(admin.value()[2].color, 0x008000u);
    EXPECT_EQ(admin.value().last().color, 0xff0000u);

    // As Bea, the Beta project and the Pour task, whose Manager is 3, drop out. Alpha, Dig and the
    // Offer, tied to person 2 as manager or assignee, stay, and so do the materials, payment and
    // birthday.
    actAsBea();
    const auto bea = readTodayPlan(kDay);
    ASSERT_TRUE(bea.ok()) << bea.error().toStdString();
    EXPECT_EQ(
        texts(bea.value()),
        (QStringList{"Begin Project: Alpha Hall", "Begin Task: Dig from project Alpha",
                     "Reply document: Offer", "Receive material: Cement", "Ship material: Cement",
                     "Payment 250USD  from account Main to Ferro Ltd", "Ann Lee 46 birthday. "}));

    // Without the rights that show money and materials, and persons, their sections stay away.
    Rights &rights = Session::current().rights;
    // Clearing these three rights removes the material, payment and birthday lines and keeps the
    // others in order.
    for (Right r : {Right::MaterialShow, Right::AccountShow, Right::PersonShow})
        rights.set(r, 0);
    const auto narrow = readTodayPlan(kDay);
    ASSERT_TRUE(narrow.ok());
    EXPECT_EQ(texts(narrow.value()),
              (QStringList{"Begin Project: Alpha Hall", "Begin Task: Dig from project Alpha",
                           "Reply document: Offer"}));
    // With the general show rights gone, Dig and the Offer still appear through the show-only
    // rights, while the project line goes.
    for (Right r : {Right::ProjectShow, Right::TaskShow, Right::DocumentShow})
        rights.set(r, 0);
    EXPECT_EQ(texts(readTodayPlan(kDay).value()), QStringList({"Begin Task: Dig from project Alpha",
                                                               "Reply document: Offer"}))
        << "a person's own tasks and documents through \"show only for person\"";
    // Once the two show-only rights are cleared too, nothing is left, and the plan comes back
    // empty rather than failing.
    rights.set(Right::TaskShowOnly, 0);
    rights.set(Right::DocumentShowOnly, 0);
    EXPECT_TRUE(readTodayPlan(kDay).value().isEmpty());
}

// A section shows at most twenty entries and then a line for the rest that opens their list;
// the sections after it keep their place.
TEST_F(DayEvents, ALongSectionEndsWithTheNumberLeftOut)
{
    const QString d = ser(kDay);
    // Twenty-six documents are due 1 to 26 days before the day; the zero-padded names Letter 00 to
    // Letter 25 sort in numeric order.
    for (int i = 0; i < 26; ++i)
        run(QStringLiteral("INSERT INTO Document (DocumentName, DateRepl, Replied, Status) VALUES "
                           "('Letter %1', %2 - %3, 2, 1)")
                .arg(i, 2, 10, QLatin1Char('0'))
                .arg(d)
                .arg(i + 1));
    run(QStringLiteral("INSERT INTO Person (FirstName, LastName, Fullname, Birthday) VALUES "
                       "('Ann', 'Lee', 'Ann Lee', %1)")
            .arg(ser(QDate(1980, 12, 14))));
    const auto plan = readTodayPlan(kDay);
    ASSERT_TRUE(plan.ok()) << plan.error().toStdString();
    // Twenty document lines, a line for the other 26 − 20 = 6, then the birthday make
    // kPlanSectionLines plus two.
    ASSERT_EQ(plan.value().size(), kPlanSectionLines + 2);
    EXPECT_TRUE(plan.value()[0].text.startsWith(QStringLiteral("Reply document: Letter")));
    const PlanEntry &rest = plan.value()[kPlanSectionLines];
    EXPECT_EQ(rest.text, QStringLiteral("… and 6 more"));
    EXPECT_EQ(rest.more, 6);
    EXPECT_EQ(rest.kind, QStringLiteral("Document"));
    // The rest line keeps its section's kind and its color, and its condition is a WHERE clause
    // for DocumentList.
    EXPECT_EQ(rest.color, 0x0000c0u);
    // The line's list shows every record of the section, the twenty above it too.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from DocumentList where ") + rest.condition)
                  .toInt(),
              26);
    EXPECT_EQ(plan.value().last().text, QStringLiteral("Ann Lee 46 birthday. "));
}

TEST_F(DayEvents, BirthdaysOnTheTwentyNinthOfFebruaryComeFromTheIndex)
{
    // Person 5 has an empty Fullname, so its birthday text is built from the first and last name.
    run(QStringLiteral("INSERT INTO Person (PKey, FirstName, LastName, Fullname, Birthday) VALUES "
                       "(4, 'Leap', 'Year', 'Leap Year', %1), (5, 'Feb', 'End', '', %2);")
            .arg(ser(QDate(2000, 2, 29)), ser(QDate(1990, 2, 28))));
    // In common year 2027 both birthdays fall on 28 February, with ages 2027 − 1990 = 37 and 2027
    // − 2000 = 27. In 2028 each keeps its own day, and 1 March 2027 has none.
    struct Case
    {
        QDate day;
        QStringList expected;
    } cases[] = {
        {QDate(2027, 2, 28), {"Feb End 37 birthday. ", "Leap Year 27 birthday. "}},
        {QDate(2028, 2, 28), {"Feb End 38 birthday. "}},
        {QDate(2028, 2, 29), {"Leap Year 28 birthday. "}},
        {QDate(2027, 3, 1), {}},
    };
    for (const Case &c : cases) {
        const auto plan = readTodayPlan(c.day);
        ASSERT_TRUE(plan.ok());
        EXPECT_EQ(texts(plan.value()), c.expected) << c.day.toString().toStdString();
    }
    // The day's question is answered by the index, not by a pass over every person.
    sqlite3_stmt *stmt = nullptr;
    // EXPLAIN QUERY PLAN returns one row per step, with the step's text in the fourth column,
    // index 3; the index name must appear in that text.
    ASSERT_EQ(sqlite3_prepare_v2(m_db->handle(),
                                 "EXPLAIN QUERY PLAN select PKey from Person where "
                                 "strftime('%m-%d', Birthday + 2415018.5) IN ('02-28','02-29')",
                                 -1, &stmt, nullptr),
              SQLITE_OK);
    QString plan;
    // All steps are joined into one text so the check below finds the index in any of them.
    while (sqlite3_step(stmt) == SQLITE_ROW)
        plan += QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 3)));
    sqlite3_finalize(stmt);
    EXPECT_TRUE(plan.contains("ix_Person_BirthMonthDay")) << plan.toStdString();
}

class EventSave : public ScheduleDb
{};

TEST_F(EventSave, ANewEventIsFoundByItsKeyWithItsParticipants)
{
    // A row somebody else is creating at the same moment carries another mark.
    addEvent(-77, 0, "Half made", at(kDay, 8));
    // A new event at 1430 starts at 14:30 and ends half an hour later, with its reminder off and
    // set to 15 minutes.
    EventRecord e = newEvent(kDay, 1430);
    EXPECT_EQ(e.start, at(kDay, 14, 30));
    EXPECT_EQ(e.finish, at(kDay, 15, 0));
    EXPECT_FALSE(e.remind);
    EXPECT_EQ(e.remPeriod, 15);
    EXPECT_EQ(e.remUnit, UnitMinute);

    e.subject = "Site visit";
    e.location = "Yard";
    e.notes = "Boots";
    e.start = at(kDay, 10, 0);
    e.finish = at(kDay, 9, 0); // before the start: the two are swapped
    e.remind = true;
    e.remPeriod = 2;
    e.remUnit = UnitHour;
    e.status = 2;
    e.priority = 1;
    // Of the three participants, the one with person key 0 and no name is dropped, so two rows are
    // stored; saveEvent also writes the new key into e.
    const auto key = saveEvent(
        e, {{0, 2, "Bea Stone", "brings plans"}, {0, 0, "", ""}, {0, 3, "Carl Wood", ""}});
    ASSERT_TRUE(key.ok()) << key.error().toStdString();
    EXPECT_EQ(e.key, key.value());

    const auto back = loadEvent(key.value());
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back->subject, "Site visit");
    EXPECT_EQ(back->location, "Yard");
    EXPECT_EQ(back->notes, "Boots");
    // Start and finish come back swapped, and the reminder date is 9:00 less two hours, 7:00.
    EXPECT_EQ(back->start, at(kDay, 9, 0));
    EXPECT_EQ(back->finish, at(kDay, 10, 0));
    EXPECT_TRUE(back->remind);
    EXPECT_EQ(back->remPeriod, 2);
    EXPECT_EQ(back->remUnit, UnitHour);
    EXPECT_EQ(back->remDate, at(kDay, 7, 0));
    EXPECT_EQ(back->status, 2);
    EXPECT_EQ(back->priority, 1);
    EXPECT_EQ(back->owner, 1);
    EXPECT_EQ(back->initiator, 1);
    // The half-made row keeps its negative mark and the saved event carries none, so exactly one
    // such row remains.
    EXPECT_EQ(scalar("select count(*) from Calendar where UserRecord < 0").toInt(), 1);

    const auto rows = this->rows(QStringLiteral("select PersonKey, Notes, Remind, RemDate from "
                                                "CalParticipant where CalendarKey=%1 order by PKey")
                                     .arg(key.value()));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0][0].toLongLong(), 2);
    EXPECT_EQ(rows[0][1].toString(), "brings plans");
    EXPECT_EQ(rows[1][0].toLongLong(), 3);
    // Each participant row copies the event's Remind flag and its reminder date, 7:00.
    for (const auto &r : rows) {
        EXPECT_EQ(r[2].toInt(), 1);
        EXPECT_EQ(r[3].toDateTime(), at(kDay, 7, 0));
    }
}

TEST_F(EventSave, RemovedParticipantsLeaveTheDatabaseDownToTheLast)
{
    EventRecord e = newEvent(kDay, 900);
    e.subject = "Weekly";
    auto key = saveEvent(e, {{0, 2, "Bea Stone", ""}, {0, 3, "Carl Wood", ""}});
    ASSERT_TRUE(key.ok());
    const QString count =
        QStringLiteral("select group_concat(PersonKey) from CalParticipant where CalendarKey=%1")
            .arg(key.value());
    // Saving without Bea deletes her row; saving an empty list then deletes person 3's row too,
    // and group_concat over no rows gives NULL.
    ASSERT_TRUE(saveEvent(e, {{0, 3, "Carl Wood", ""}}).ok());
    EXPECT_EQ(scalar(count).toString(), "3");
    ASSERT_TRUE(saveEvent(e, {}).ok());
    EXPECT_TRUE(scalar(count).isNull());
}

TEST_F(EventSave, WeekLeadTimeIsSevenDays)
{
    EventRecord e = newEvent(kDay, 1000);
    e.subject = "Audit";
    e.remind = true;
    e.remPeriod = 1;
    e.remUnit = UnitWeek;
    ASSERT_TRUE(saveEvent(e, {}).ok());
    // One week before 14 December 10:00 is 7 December 10:00.
    EXPECT_EQ(loadEvent(e.key)->remDate, at(kDay.addDays(-7), 10, 0));
}

TEST_F(EventSave, OthersEventsAreRefusedAnEmptySubjectToo)
{
    const long beas = addEvent(2, 2, "Bea's", at(kDay, 9));
    auto foreign = loadEvent(beas);
    ASSERT_TRUE(foreign.ok());
    // The event owned by user 2 is not the current user's, and its initiator's name is loaded with
    // it.
    EXPECT_FALSE(ownsEvent(foreign.value()));
    EXPECT_EQ(foreign->initiatorName, "Bea Stone");
    EventRecord changed = foreign.value();
    changed.subject = "Taken over";
    // Saving someone else's event fails, and the stored subject stays as it was.
    const auto refused = saveEvent(changed, {});
    EXPECT_FALSE(refused.ok());
    EXPECT_EQ(
        scalar(QStringLiteral("select ESubject from Calendar where PKey=%1").arg(beas)).toString(),
        "Bea's");

    EventRecord blank = newEvent(kDay, 800);
    // A subject of spaces only counts as empty; the save fails with this message before any
    // participant row is written.
    blank.subject = "   ";
    const auto empty = saveEvent(blank, {{0, 2, "Bea Stone", ""}});
    EXPECT_EQ(empty.error(), "You should enter a subject");
    EXPECT_EQ(scalar("select count(*) from CalParticipant").toInt(), 0);
}

TEST_F(EventSave, DeletingIsForTheOwnerAParticipantLeavesOnlyItself)
{
    const long beas = addEvent(2, 2, "Bea's", at(kDay, 9));
    // User 1 takes part in Bea's event together with person 3; person 3's own event has no part
    // for user 1.
    const long mePart = addParticipant(beas, 1);
    addParticipant(beas, 3);
    const long carls = addEvent(3, 3, "Carl's", at(kDay, 10));

    // A participant who deletes only leaves: the event and person 3's row stay, and user 1's row
    // is gone.
    const auto left = deleteEvent(beas);
    ASSERT_TRUE(left.ok()) << left.error().toStdString();
    EXPECT_EQ(left.value(), EventRemoval::Participation);
    EXPECT_EQ(
        scalar(QStringLiteral("select count(*) from Calendar where PKey=%1").arg(beas)).toInt(), 1);
    EXPECT_EQ(scalar(QStringLiteral("select group_concat(PersonKey) from CalParticipant "
                                    "where CalendarKey=%1")
                         .arg(beas))
                  .toString(),
              "3");
    EXPECT_EQ(
        scalar(QStringLiteral("select count(*) from CalParticipant where PKey=%1").arg(mePart))
            .toInt(),
        0);

    // User 1 is neither owner nor participant of this event, so the delete fails and the event
    // stays.
    EXPECT_FALSE(deleteEvent(carls).ok());
    EXPECT_EQ(
        scalar(QStringLiteral("select count(*) from Calendar where PKey=%1").arg(carls)).toInt(),
        1);

    actAsBea();
    // As owner, Bea deletes the event itself along with every participant row.
    const auto gone = deleteEvent(beas);
    ASSERT_TRUE(gone.ok());
    EXPECT_EQ(gone.value(), EventRemoval::Event);
    EXPECT_EQ(scalar("select count(*) from Calendar where ESubject = 'Bea''s'").toInt(), 0);
    EXPECT_EQ(
        scalar(QStringLiteral("select count(*) from CalParticipant where CalendarKey=%1").arg(beas))
            .toInt(),
        0);
    EXPECT_FALSE(deleteEvent(beas).ok()); // gone already: nothing to delete
}

class Reminders : public ScheduleDb
{};

TEST_F(Reminders, DueOwnAndParticipantRowsWhateverTheLocale)
{
    const QDateTime now = at(kDay, 8, 0);
    // The last two arguments of addEvent are the Remind flag and the reminder date. A date equal
    // to now is due, and one a minute later is not.
    addEvent(1, 1, "Due", at(kDay, 10), 1, at(kDay, 8, 0));
    addEvent(1, 1, "Not yet", at(kDay, 10), 1, at(kDay, 8, 1));
    addEvent(1, 1, "Off", at(kDay, 10), 0, at(kDay, 7, 0));
    // Bea's own reminder and person 3's participation are not user 1's and stay out. User 1's
    // participation in Bea's meeting is due even though the event's own reminder is off.
    addEvent(2, 2, "Bea's own", at(kDay, 10), 1, at(kDay, 7, 0));
    const long beas = addEvent(2, 2, "Bea's meeting", at(kDay, 11), 0, QDateTime());
    const long part = addParticipant(beas, 1, 1, at(kDay, 7, 30));
    addParticipant(beas, 3, 1, at(kDay, 7, 30));

    // A locale with a decimal comma must not change what the moment means to SQL.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const auto due = readDueReminders(now);
    QLocale::setDefault(before);
    ASSERT_TRUE(due.ok()) << due.error().toStdString();
    ASSERT_EQ(due.value().size(), 2);
    EXPECT_EQ(due.value()[0].subject, "Due");
    // An own reminder has participant key 0, and a participation carries its row's key; both give
    // the event's day and start time as text.
    EXPECT_EQ(due.value()[0].participantKey, 0);
    EXPECT_EQ(due.value()[0].date, kDay);
    EXPECT_EQ(due.value()[0].time, "10:00");
    EXPECT_EQ(due.value()[1].subject, "Bea's meeting");
    EXPECT_EQ(due.value()[1].participantKey, part);
    EXPECT_EQ(due.value()[1].time, "11:00");
}

TEST_F(Reminders, RemindAfterMovesTheDateAndTheLeadTime)
{
    const QDateTime now = at(kDay, 9, 0);
    const long own = addEvent(1, 1, "Call", at(kDay, 10), 1, at(kDay, 8, 45));
    const long beas = addEvent(2, 2, "Bea's", at(kDay, 10), 1, at(kDay, 8, 0));
    const long part = addParticipant(beas, 1, 1, at(kDay, 8, 0));

    // Snoozing 15 minutes from 9:00 moves the date to 9:15, makes the lead time 10:00 − 9:15 = 45
    // minutes in unit 1, and leaves the reminder on.
    ASSERT_TRUE(snoozeReminder({own, "Call", kDay, "10:00", 0}, 15, UnitMinute, now).ok());
    const auto row = rows(QStringLiteral("select RemDate, RemPeriod, RemUnit, Remind from Calendar "
                                         "where PKey=%1")
                              .arg(own));
    EXPECT_EQ(row[0][0].toDateTime(), at(kDay, 9, 15));
    EXPECT_EQ(row[0][1].toDouble(), 45);
    EXPECT_EQ(row[0][2].toInt(), 1);
    EXPECT_EQ(row[0][3].toInt(), 1);

    // A participation is snoozed on its own row: 9:00 plus an hour is 10:00, while the event's
    // 8:00 stays.
    ASSERT_TRUE(snoozeReminder({beas, "Bea's", kDay, "10:00", part}, 1, UnitHour, now).ok());
    EXPECT_EQ(scalar(QStringLiteral("select RemDate from CalParticipant where PKey=%1").arg(part))
                  .toDateTime(),
              at(kDay, 10, 0));
    EXPECT_EQ(
        scalar(QStringLiteral("select RemDate from Calendar where PKey=%1").arg(beas)).toDateTime(),
        at(kDay, 8, 0)); // the owner's reminder stays

    // Stopping turns off only the participation, and the event's own Remind stays 1.
    ASSERT_TRUE(stopReminder({beas, "Bea's", kDay, "10:00", part}).ok());
    EXPECT_EQ(
        scalar(QStringLiteral("select Remind from CalParticipant where PKey=%1").arg(part)).toInt(),
        0);
    EXPECT_EQ(scalar(QStringLiteral("select Remind from Calendar where PKey=%1").arg(beas)).toInt(),
              1);
    // Another user's own reminder is not this user's to stop.
    EXPECT_FALSE(stopReminder({beas, "Bea's", kDay, "10:00", 0}).ok());
    EXPECT_EQ(scalar(QStringLiteral("select Remind from Calendar where PKey=%1").arg(beas)).toInt(),
              1);
}

// An own event that also lists the owner's person reminds once; stopping or snoozing that row
// acts on the event and on the participation alike, so nothing comes back at the next check.
TEST_F(Reminders, AnOwnEventWithTheOwnerAmongItsParticipantsIsOneRow)
{
    const QDateTime now = at(kDay, 9, 0);
    const long snoozed = addEvent(1, 1, "Site visit", at(kDay, 10), 1, at(kDay, 8, 45));
    const long snoozedPart = addParticipant(snoozed, 1, 1, at(kDay, 8, 45));
    addParticipant(snoozed, 3, 1, at(kDay, 8, 45)); // Carl's own reminder is his
    const long stopped = addEvent(1, 1, "Review", at(kDay, 11), 1, at(kDay, 8, 50));
    const long stoppedPart = addParticipant(stopped, 1, 1, at(kDay, 8, 50));

    // The own event with user 1 among its participants comes once, with participant key 0; person
    // 3's row is not user 1's.
    auto due = readDueReminders(now);
    ASSERT_TRUE(due.ok());
    ASSERT_EQ(due.value().size(), 2);
    EXPECT_EQ(due.value()[0].eventKey, snoozed);
    EXPECT_EQ(due.value()[0].participantKey, 0);
    EXPECT_EQ(due.value()[1].eventKey, stopped);

    // Stop and snooze act on the event and its owner's participation together, while person 3's
    // row keeps 8:45.
    ASSERT_TRUE(stopReminder(due.value()[1]).ok());
    ASSERT_TRUE(snoozeReminder(due.value()[0], 30, UnitMinute, now).ok());
    const auto parts = rows(QStringLiteral("select PKey, Remind, RemDate from CalParticipant "
                                           "order by PKey"));
    EXPECT_EQ(parts[0][0].toLongLong(), snoozedPart);
    EXPECT_EQ(parts[0][1].toInt(), 1);
    EXPECT_EQ(parts[0][2].toDateTime(), at(kDay, 9, 30));
    EXPECT_EQ(parts[1][2].toDateTime(), at(kDay, 8, 45)); // Carl's
    EXPECT_EQ(parts[2][0].toLongLong(), stoppedPart);
    EXPECT_EQ(parts[2][1].toInt(), 0);
    EXPECT_EQ(
        scalar(QStringLiteral("select Remind from Calendar where PKey=%1").arg(stopped)).toInt(),
        0);
    EXPECT_EQ(scalar(QStringLiteral("select RemDate from Calendar where PKey=%1").arg(snoozed))
                  .toDateTime(),
              at(kDay, 9, 30));

    // At 9:01 and 9:29 nothing is due, although the participation rows, left alone, would have
    // been due since 8:45 and 8:50.
    for (const int minutes : {1, 29}) {
        const auto later = readDueReminders(now.addSecs(minutes * 60));
        ASSERT_TRUE(later.ok());
        EXPECT_TRUE(later.value().isEmpty()) << minutes;
    }
}

namespace {

// The hour the clocks skip in spring and the hour they repeat in autumn, in two zones. `next`
// is where a time built anew lands (the first valid time after a skipped one, the same wall
// clock for a repeated one); `firstOffset` the offset of the first of a repeated hour.
struct ClockChange
{
    const char *what;
    const char *zone;
    QDate day;
    // The wall-clock time inside the skipped or repeated hour.
    QTime time;
    QTime next;
    int firstOffset; // seconds; 0 for a skipped hour
};

// In spring 2:30 does not exist and moves to 3:00. In autumn, Berlin's 2:30 first occurs at UTC+2
// and New York's 1:30 at UTC−4, while Santiago skips from midnight to 1:00.
const ClockChange kClockChanges[] = {
    {"Berlin, spring", "Europe/Berlin", {2027, 3, 28}, {2, 30}, {3, 0}, 0},
    {"Berlin, autumn", "Europe/Berlin", {2027, 10, 31}, {2, 30}, {2, 30}, 7200},
    {"New York, spring", "America/New_York", {2027, 3, 14}, {2, 30}, {3, 0}, 0},
    {"New York, autumn", "America/New_York", {2027, 11, 7}, {1, 30}, {1, 30}, -4 * 3600},
    {"Santiago skips midnight", "America/Santiago", {2027, 9, 5}, {0, 0}, {1, 0}, 0},
};

// Adds the day fraction of the wall time to the date's serial without any zone, so 12:00 adds
// exactly 0.5.
double wallSerial(const QDate &day, const QTime &time)
{
    return serialFromDate(day) + time.msecsSinceStartOfDay() / 86400000.0;
}

} // namespace

// Stored values read and write back as they are, even in the skipped hour; a time built anew
// there moves to the first valid time after it, and of a repeated hour it is the first.
TEST(ClockChanges, LocalTimesBuiltAnewAndStored)
{
    for (const ClockChange &c : kClockChanges) {
        SCOPED_TRACE(c.what);
        ZoneScope zone(c.zone);
        // A time built from the date and the wall clock lands on next, and in a repeated hour it
        // carries the first offset.
        const QDateTime built = localDateTime(c.day, c.time);
        ASSERT_TRUE(built.isValid());
        EXPECT_EQ(built.date(), c.day);
        EXPECT_EQ(built.time(), c.next);
        if (c.firstOffset != 0) EXPECT_EQ(built.offsetFromUtc(), c.firstOffset);
        const QDateTime parsed =
            parseDateText(c.day.toString(Qt::ISODate) + c.time.toString(QStringLiteral("'T'hh:mm")));
        EXPECT_EQ(parsed.time(), c.next);

        // A serial for the skipped or repeated wall time reads back as that same wall time and
        // converts back to the same number.
        const double stored = wallSerial(c.day, c.time);
        const QDateTime read = dateTimeFromSerial(stored);
        ASSERT_TRUE(read.isValid());
        EXPECT_EQ(read.date(), c.day);
        EXPECT_EQ(read.time(), c.time);
        EXPECT_DOUBLE_EQ(serialFromDateTime(read), stored);
        EXPECT_EQ(ToDateOrToday(stored).time(), c.time);

        // The box's arrows step on the wall clock and never stand still in a gap.
        const QDateTime before = addWallMinutes(built, -60);
        EXPECT_LT(serialFromDateTime(before), serialFromDateTime(built));
        EXPECT_EQ(addWallMinutes(before, 60).time(), c.next);
    }
}

class ClockChangeEvents : public ScheduleDb
{};

// An event made in the row of a skipped hour starts at its end, half an hour long, with its
// reminder a quarter of an hour before in real time; one stored in that hour is listed in its
// row and saved back unchanged.
TEST_F(ClockChangeEvents, NewAndStoredEventsAroundTheChange)
{
    for (const ClockChange &c : kClockChanges) {
        SCOPED_TRACE(c.what);
        ZoneScope zone(c.zone);
        // Each case starts with empty tables, so max(PKey) and the lookups below see only its own
        // rows.
        run("DELETE FROM CalParticipant; DELETE FROM Calendar;");
        // The row's time as hhmm: 2:30 gives 230, and Santiago's midnight gives 0.
        const int hhmm = c.time.hour() * 100 + c.time.minute();
        EventRecord e = newEvent(c.day, hhmm);
        ASSERT_TRUE(e.start.isValid());
        // The start moves to next, and the finish is 30 minutes, 1800 s, after it on the same day.
        EXPECT_EQ(e.start.time(), c.next);
        EXPECT_EQ(e.finish.date(), c.day);
        EXPECT_EQ(e.finish.time(), c.next.addSecs(1800));
        e.subject = QStringLiteral("New");
        e.remind = true;
        const auto key = saveEvent(e, {});
        ASSERT_TRUE(key.ok()) << key.error().toStdString();
        const auto row = rows(
            QStringLiteral("select StartDate, FinishDate, RemDate from Calendar where PKey=%1")
                .arg(key.value()));
        // Start and finish are stored as wall serials of the moved times, while RemDate is 900 s
        // before the start in real time, the default 15 minutes.
        EXPECT_NEAR(serialOf(row[0][0]).value_or(0), wallSerial(c.day, c.next), 1e-9);
        EXPECT_NEAR(serialOf(row[0][1]).value_or(0), wallSerial(c.day, c.next.addSecs(1800)),
                    1e-9);
        EXPECT_NEAR(serialOf(row[0][2]).value_or(0), serialFromDateTime(e.start.addSecs(-900)),
                    1e-9);

        // This event starts at the skipped or repeated wall time itself, lasts 1/24 of a day, and
        // is written with ten fixed decimals.
        const double at = wallSerial(c.day, c.time);
        run(QStringLiteral("INSERT INTO Calendar (ESubject, StartDate, FinishDate, UserRecord, "
                           "Initiator, Remind, RemPeriod, RemUnit) VALUES ('Stored', %1, %2, 1, "
                           "1, 0, 15, 1)")
                .arg(at, 0, 'f', 10)
                .arg(at + 1.0 / 24, 0, 'f', 10));
        const long stored = scalar("select max(PKey) from Calendar").toLongLong();
        // SQL hour and minute of the stored start give back the same hhmm.
        EXPECT_EQ(scalar(QStringLiteral("select hour(StartDate) * 100 + minute(StartDate) from "
                                        "Calendar where PKey=%1")
                             .arg(stored))
                      .toInt(),
                  hhmm);
        const auto events = readDayEvents(c.day);
        ASSERT_TRUE(events.ok());
        const QVector<ScheduleRow> schedule = buildDaySchedule(events.value());
        const auto shown = std::find_if(schedule.cbegin(), schedule.cend(),
                                        [&](const ScheduleRow &r) { return r.key == stored; });
        ASSERT_NE(shown, schedule.cend());
        // The day's schedule lists the event in the row of its stored time, not the moved one.
        EXPECT_EQ(shown->time, hhmm);
        auto loaded = loadEvent(stored);
        ASSERT_TRUE(loaded.ok());
        // Once loaded, the event keeps its stored wall time, and saving it after an unrelated
        // change writes the start serial back unchanged.
        EXPECT_EQ(loaded.value().start.time(), c.time);
        loaded.value().notes = QStringLiteral("changed elsewhere");
        ASSERT_TRUE(saveEvent(loaded.value(), {}).ok());
        EXPECT_NEAR(
            serialOf(scalar(QStringLiteral("select StartDate from Calendar where PKey=%1")
                                .arg(stored)))
                .value_or(0),
            at, 1e-9);
    }
}
