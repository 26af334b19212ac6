// The calendar, event and reminder windows, offscreen.

#include "core/inifile.h"
#include "core/programfolder.h"
#include "schedule/calendaroptions.h"
#include "schedule/calendarwindow.h"
#include "schedule/eventwindow.h"
#include "schedule/reminderwindow.h"
#include "scheduledb.h"
#include "shell/navigator.h"
#include "shell/startup.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolButton>

using namespace velmora;
using namespace velmora::test;

namespace {

// Builds a local date-time on day d at h:m, so at(m_today, 10, 15) is 10:15 today; the tests use
// it both to insert events and to compare the start and finish read back from Calendar.
QDateTime at(const QDate &d, int h, int m = 0)
{
    return QDateTime(d, QTime(h, m));
}

// Picks the person the test names.
class PickNavigator : public Navigator
{
public:
    // The key pickRecord hands back. It starts at 0, and a test sets it before a pick, e.g. 2 so
    // that pickPerson adds person 2.
    long next = 0;
    // Ignores the kind, key and parent and always answers with next.
    long pickRecord(const QString &, long, QWidget *) override { return next; }
    // Opens nothing and answers 0 for every call.
    long openEditor(const QString &, long, bool, QWidget *) override { return 0; }
    void openList(const QString &kind) override { lists << kind; }
    // Records the kind and the condition, so a test can run the condition against the database
    // itself and count what the opened list would hold.
    void openListOn(const QString &kind, const QString &condition, const QString &) override
    {
        lists << kind;
        conditions << condition;
    }
    // Appended in call order, one entry per opened list, so a count shows whether a double-click
    // opened anything at all.
    QStringList lists;
    QStringList conditions;
};

} // namespace

// Each test runs on the database ScheduleDb prepares, with m_nav standing in as the navigator the
// windows call for picks and lists.
class ScheduleWindows : public ScheduleDb
{
protected:
    // The base sets up the database first, then the navigator is installed, so windows built in
    // the test body find both.
    void SetUp() override
    {
        ScheduleDb::SetUp();
        Navigator::install(&m_nav);
        // Read once, so every insert and every check in a test uses the same day.
        m_today = QDate::currentDate();
    }
    // The navigator is removed before the base tears down, because m_nav lives only as long as the
    // fixture.
    void TearDown() override
    {
        Navigator::install(nullptr);
        ScheduleDb::TearDown();
    }
    // A busy day: own events at 09:00, 10:00, 10:00, 10:15, 10:45, Bea's 10:00 with the
    // administrator's person taking part, and the plan's entries.
    void busyDay()
    {
        // Today's serial date becomes the project start, the task start and the account action
        // date. The birthday forty years back is what makes the plan line read "40 birthday".
        const QString d = ser(m_today);
        run(QStringLiteral("INSERT INTO Project (PKey, ProjectName, PrFullname, StartDate) VALUES "
                           "(1, 'Alpha', 'Alpha Hall', %1);"
                           "INSERT INTO Task (PKey, TskName, Project, StartDate, Status) VALUES "
                           "(1, 'Dig the foundation trench along the north wall', 1, %1, 1);"
                           "INSERT INTO Company (PKey, CompanyName) VALUES (1, 'Ferro Ltd');"
                           "INSERT INTO MonAccount (PKey, AccountName, CurrencyName) VALUES (1, "
                           "'Main', 'USD');"
                           "INSERT INTO MonAccountAction (AccountKey, Company, DateAct, EstAmount) "
                           "VALUES (1, 1, %1, -250);"
                           "INSERT INTO Person (PKey, FirstName, LastName, Fullname, Birthday) "
                           "VALUES (4, 'Ann', 'Lee', 'Ann Lee', %2);")
                .arg(d, ser(m_today.addYears(-40))));
        // Five own events; two of them share 10:00 with Bea's event below.
        addEvent(1, 1, "Standup", at(m_today, 9));
        addEvent(1, 1, "Supplier call", at(m_today, 10));
        addEvent(1, 1, "Budget review", at(m_today, 10));
        addEvent(1, 1, "Quick check", at(m_today, 10, 15));
        addEvent(1, 1, "Site walk", at(m_today, 10, 45));
        // The key of Bea's event is kept for the checks on its row, its window and its deletion.
        m_foreign = addEvent(2, 2, "Design review", at(m_today, 10));
        addParticipant(m_foreign, 1);
    }
    // A linear search of the window's rows by record key. It returns -1 when the key is not shown,
    // which the deletion test relies on.
    int rowOf(const CalendarWindow &w, long key)
    {
        for (int r = 0; r < w.rows().size(); ++r)
            if (w.rows()[r].key == key) return r;
        return -1;
    }

    PickNavigator m_nav;
    QDate m_today;
    long m_foreign = 0;
};

TEST_F(ScheduleWindows, ABusyDayShowsEventsAndPlan)
{
    busyDay();
    CalendarWindow w;
    w.resize(1000, 700);
    w.show();
    EXPECT_EQ(w.windowTitle(), "Calendar");
    // Row 29 is 14:30 in an empty calendar, so the rows run two an hour from 00:00. The busy day's
    // events bring four rows beyond those 48.
    EXPECT_EQ(w.schedule()->rowCount(), 48 + 4);
    // Column 2 holds today, so the checks below read their cells in column 2.
    EXPECT_EQ(w.schedule()->horizontalHeaderItem(2)->text(), dayCaption(m_today));
    const int foreign = rowOf(w, m_foreign);
    ASSERT_GE(foreign, 0);
    EXPECT_EQ(w.schedule()->item(foreign, 2)->text(), "From Bea Stone: Design review");
    EXPECT_EQ(w.schedule()->item(foreign, 2)->foreground().color(), QColor(0, 0, 255));
    // Row 18 is 09:00 at two rows an hour: the Standup's row.
    EXPECT_EQ(w.schedule()->item(18, 2)->background().color(), QColor(202, 249, 235));
    // Collects column 0 of every plan row, in row order, through a lambda called at once.
    const QStringList plan = [&] {
        QStringList out;
        for (int r = 0; r < w.plan()->rowCount(); ++r)
            out.append(w.plan()->item(r, 0)->text());
        return out;
    }();
    EXPECT_EQ(plan,
              (QStringList{
                  "Begin Project: Alpha Hall",
                  "Begin Task: Dig the foundation trench along the north wall from project Alpha",
                  "Payment 250USD  from account Main to Ferro Ltd", "Ann Lee 40 birthday. "}));
    // Row 3 is the birthday line.
    EXPECT_EQ(w.plan()->item(3, 0)->foreground().color(), QColor(255, 0, 0));
    savePng(&w, "calendar_busy_day");
}

TEST_F(ScheduleWindows, ANewEventFromAnEmptyRowAtHalfPastTwo)
{
    CalendarWindow w;
    w.show();
    const int row = 29; // 14:30
    ASSERT_EQ(w.rows()[row].time, 1430);
    w.schedule()->setCurrentCell(row, 2);
    // The pointer turns null if the window is deleted, so the cast below fails cleanly instead of
    // touching a freed widget.
    QPointer<QWidget> opened = w.editEvent();
    auto *event = qobject_cast<EventWindow *>(opened.data());
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->windowTitle(), "New  -Event");
    EXPECT_EQ(event->startDate()->date(), m_today);
    EXPECT_EQ(event->startTime()->text(), "14:30");
    EXPECT_EQ(event->finishTime()->text(), "15:00");
    // A new event starts with 15 minutes and no reminder, which is why the period box is disabled.
    EXPECT_EQ(event->period()->value(), 15);
    EXPECT_EQ(event->unit()->currentText(), "min");
    EXPECT_FALSE(event->remind()->isChecked());
    EXPECT_FALSE(event->period()->isEnabled());
    EXPECT_FALSE(event->okButton()->isEnabled());

    event->subject()->setText("Delivery");
    // setText does not emit textEdited, so the signal is sent by hand to reach the handler that
    // enables OK.
    emit event->subject()->textEdited("Delivery");
    EXPECT_TRUE(event->okButton()->isEnabled());
    m_nav.next = 2;
    // With next set to 2, the pick fills row 0 with person 2.
    event->pickPerson(0);
    EXPECT_EQ(event->participants()->rowCount(), 2); // the picked person and a new empty row
    event->finishTime()->setText("not a time");      // becomes 00:00, before the start: swapped
    ASSERT_TRUE(event->save());
    // Lets queued events run after the save, before the database and the calendar rows are read.
    QCoreApplication::processEvents();
    const auto stored = rows("select StartDate, FinishDate, ESubject from Calendar");
    ASSERT_EQ(stored.size(), 1);
    // The unreadable finish became 00:00, before 14:30, so the two were swapped: 00:00 starts and
    // 14:30 ends.
    EXPECT_EQ(stored[0][0].toDateTime(), at(m_today, 0, 0));
    EXPECT_EQ(stored[0][1].toDateTime(), at(m_today, 14, 30));
    EXPECT_EQ(scalar("select PersonKey from CalParticipant").toInt(), 2);
    // The calendar shows the saved event at once.
    EXPECT_EQ(w.rows()[0].subject, "Delivery");
}

TEST_F(ScheduleWindows, OwnAndForeignEventWindows)
{
    busyDay();
    const long own = scalar("select PKey from Calendar where ESubject='Standup'").toLongLong();
    addParticipant(own, 3);
    // The third argument is the row's time as hhmm, like the 1430 of rows(): 900 is 09:00.
    EventWindow mine(own, m_today, 900);
    mine.show();
    EXPECT_FALSE(mine.readOnly());
    EXPECT_FALSE(mine.initiator()->isVisible());
    EXPECT_EQ(mine.windowTitle(), "Standup -Event");
    // One row for participant 3 and one empty row for a new pick.
    EXPECT_EQ(mine.participants()->rowCount(), 2);
    savePng(&mine, "event_own");
    // Removing the only participant is stored.
    mine.removeParticipant(0);
    ASSERT_TRUE(mine.save());
    EXPECT_EQ(
        scalar(QStringLiteral("select count(*) from CalParticipant where CalendarKey=%1").arg(own))
            .toInt(),
        0);

    // Bea's event opened by the administrator: everything is read-only, and save refuses with
    // false.
    EventWindow theirs(m_foreign, m_today, 1000);
    theirs.show();
    EXPECT_TRUE(theirs.readOnly());
    EXPECT_TRUE(theirs.initiator()->isVisible());
    EXPECT_EQ(theirs.initiator()->text(), "Bea Stone");
    EXPECT_TRUE(theirs.subject()->isReadOnly());
    EXPECT_FALSE(theirs.okButton()->isEnabled());
    EXPECT_FALSE(theirs.save());
    savePng(&theirs, "event_foreign");
}

TEST_F(ScheduleWindows, DeletingFromTheCalendarAsksAndKeepsOthersEvents)
{
    busyDay();
    CalendarWindow w;
    w.show();
    // Selects Bea's event in today's column.
    w.schedule()->setCurrentCell(rowOf(w, m_foreign), 2);
    // The prompter answers yes to the question deleteEvent asks.
    m_prompter.answer(true);
    w.deleteEvent();
    // The administrator's person leaves Bea's event; the event stays for Bea.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Calendar where PKey=%1").arg(m_foreign))
                  .toInt(),
              1);
    // Gone from the administrator's calendar, though the record stays.
    EXPECT_EQ(rowOf(w, m_foreign), -1);
}

TEST_F(ScheduleWindows, TheReminderWindowListsOwnAndParticipantRows)
{
    WriteIni(programFile("Calendar.ini"), "Main", "Sound", "1"); // no alarm.wav: silence
    const QDateTime now = QDateTime::currentDateTime();
    const long own = addEvent(1, 1, "Call the bank", now.addSecs(3600), 1, now.addSecs(-60));
    const long beas = addEvent(2, 2, "Design review", now.addSecs(7200), 0);
    // Person 1 takes part in Bea's event with a time two minutes past; this participant row is the
    // one shown second, in blue.
    addParticipant(beas, 1, 1, now.addSecs(-120));

    // Creates the single reminder window when rows are due; instance() then returns it.
    runReminderCheck(nullptr, now);
    QPointer<ReminderWindow> w = ReminderWindow::instance();
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->windowTitle().startsWith("Reminder    "));
    EXPECT_TRUE(w->windowFlags() & Qt::WindowStaysOnTopHint);
    ASSERT_EQ(w->grid()->rowCount(), 2);
    EXPECT_EQ(w->grid()->item(0, 1)->text(), "Call the bank");
    EXPECT_EQ(w->grid()->item(1, 1)->text(), "Design review");
    EXPECT_EQ(w->grid()->item(1, 1)->foreground().color(), QColor(0, 0, 255));
    EXPECT_EQ(w->grid()->item(1, 2)->foreground().color(), QColor(0, 0, 255));
    EXPECT_TRUE(w->putOffButton()->isEnabled());
    savePng(w, "reminder_window");

    // The spinner of hours goes 3, 2, 1, 0 and stays.
    w->unit()->setCurrentIndex(1);
    w->period()->setValue(3);
    // Four steps down from 3 pass 2, 1 and 0, and the last step stays at 0.
    for (int i = 0; i < 4; ++i)
        w->period()->stepBy(-1);
    EXPECT_EQ(w->period()->value(), 0);
    // Back to the first unit with 15 before putting off, so putOff uses those.
    w->unit()->setCurrentIndex(0);
    w->period()->setValue(15);

    // Hides the current row and moves the selection to the next, row 1.
    w->putOff();
    EXPECT_TRUE(w->grid()->isRowHidden(0));
    EXPECT_EQ(w->grid()->currentRow(), 1);
    EXPECT_EQ(scalar(QStringLiteral("select RemUnit from Calendar where PKey=%1").arg(own)).toInt(),
              1);
    // A later check finds the window open and leaves its list as read.
    runReminderCheck(nullptr, now);
    // The same window object, not a new one.
    EXPECT_EQ(ReminderWindow::instance(), w.data());
    EXPECT_TRUE(w->grid()->isRowHidden(0));
    // Stopping disables its button and clears Remind on the participant row.
    w->stop();
    EXPECT_FALSE(w->stopButton()->isEnabled());
    EXPECT_EQ(scalar("select Remind from CalParticipant").toInt(), 0);
    w->close();
    // Lets the events posted by close run before the fixture tears down.
    QCoreApplication::processEvents();
}

TEST_F(ScheduleWindows, OptionsStoreAWholePeriodAboveZero)
{
    // The hook captures this local by reference, so it is removed again at the end of the test.
    ReminderSettings applied{0, false};
    CalendarOptionsDialog::setAppliedHook([&](const ReminderSettings &s) { applied = s; });
    {
        CalendarOptionsDialog d;
        // The dialog opens on the stored settings: 5 and on.
        EXPECT_EQ(d.period()->value(), 5);
        EXPECT_TRUE(d.reminderOn()->isChecked());
        d.period()->setValue(3);
        d.period()->stepBy(-1); // would go below 0: stays
        EXPECT_EQ(d.period()->value(), 3);
        // A period of 0 is not stored: after accept, both the hook and the settings file hold 5,
        // the value the dialog opened with.
        d.period()->setValue(0);
        d.reminderOn()->setChecked(false);
        d.accept();
    }
    EXPECT_EQ(applied.period, 5);
    EXPECT_FALSE(applied.on);
    EXPECT_EQ(ReadIni(settingsFile(), "PlanMain", "ReminderPeriod"), "5");
    EXPECT_EQ(ReadIni(settingsFile(), "PlanMain", "Reminder"), "0");
    CalendarOptionsDialog::setAppliedHook(nullptr);
}

// The calendar opens large enough to show its parts whole and keeps the size the user gives it;
// under a German system its month picker speaks English like the rest, a long plan section ends
// with a line that opens the list of the rest.
TEST_F(ScheduleWindows, TheCalendarOpensWholeInEnglishAndKeepsItsSize)
{
    // Copy of the default locale, restored after the window closes, so later tests do not run
    // German.
    const QLocale before;
    QSize given;
    QLocale::setDefault(programLocale(QLocale(QLocale::German, QLocale::Germany)));
    // The comma shows that numbers follow the German system while month names stay English.
    EXPECT_EQ(QLocale().decimalPoint(), QStringLiteral(","));
    const QString d = ser(m_today);
    // 25 replied documents dated yesterday give more plan entries than the section shows; its last
    // line counts the 5 left over.
    for (int i = 0; i < 25; ++i)
        run(QStringLiteral("INSERT INTO Document (DocumentName, DateRepl, Replied, Status) VALUES "
                           "('Letter %1', %2 - 1, 2, 1)")
                .arg(i)
                .arg(d));
    {
        CalendarWindow w;
        EXPECT_EQ(w.monthView()->locale().monthName(3), QStringLiteral("March"));
        // The window is shown at its own size hint, and the checks below prove the hint is large
        // enough.
        const QSize hint = w.sizeHint();
        w.resize(hint);
        w.show();
        QCoreApplication::processEvents();
        // Every button of the strip shows its text whole, and the schedule has room to read.
        const auto buttons = w.findChildren<QToolButton *>();
        ASSERT_FALSE(buttons.isEmpty());
        for (const QToolButton *b : buttons)
            EXPECT_GE(b->width(), b->sizeHint().width()) << b->objectName().toStdString();
        EXPECT_GE(w.schedule()->columnWidth(2), 250);
        EXPECT_GE(w.plan()->viewport()->height(), 5 * w.plan()->fontMetrics().lineSpacing());
        savePng(&w, "calendar_whole");

        const int last = w.plan()->rowCount() - 1;
        ASSERT_EQ(w.planEntries()[last].more, 5);
        // Double-clicking the "more" line opens the Document list, and its condition selects all
        // 25 letters.
        emit w.plan()->cellDoubleClicked(last, 0);
        EXPECT_EQ(m_nav.lists, QStringList({"Document"}));
        ASSERT_EQ(m_nav.conditions.size(), 1);
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from DocumentList where ") +
                         m_nav.conditions[0])
                      .toInt(),
                  25);
        // An ordinary plan line opens no list, so the count stays at one.
        emit w.plan()->cellDoubleClicked(0, 0);
        EXPECT_EQ(m_nav.lists.size(), 1);

        // The size given just before close is the one storedSize returns afterwards.
        given = hint + QSize(120, 80);
        w.resize(given);
        w.close();
    }
    QLocale::setDefault(before);
    EXPECT_EQ(CalendarWindow::storedSize(), given);
}

// The 02:30 row of the day the clocks go forward: the new event starts at 03:00, the first time
// after the skipped hour, and ends half an hour later the same day; a time typed into the skipped
// hour is saved as that first time too.
TEST_F(ScheduleWindows, ANewEventInTheHourTheClocksSkip)
{
    // Sets the time zone until the scope ends, so the skipped hour follows that zone's rules.
    ZoneScope zone("Europe/Berlin");
    const QDate day(2027, 3, 28);
    // Made on the heap and watched by a QPointer, so it is closed at the end only if it still
    // exists.
    auto *event = new EventWindow(0, day, 230);
    QPointer<EventWindow> guard(event);
    event->show();
    EXPECT_EQ(event->startDate()->date(), day);
    EXPECT_EQ(event->startTime()->text(), "03:00");
    EXPECT_EQ(event->finishDate()->date(), day);
    EXPECT_EQ(event->finishTime()->text(), "03:30");
    event->startTime()->setText("02:45"); // typed into the skipped hour
    event->subject()->setText("Night shift");
    emit event->subject()->textEdited("Night shift");
    ASSERT_TRUE(event->save());
    const auto stored = rows("select StartDate, FinishDate from Calendar");
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0][0].toDateTime().time(), QTime(3, 0));
    EXPECT_EQ(stored[0][0].toDateTime().date(), day);
    EXPECT_EQ(stored[0][1].toDateTime().time(), QTime(3, 30));
    if (guard) guard->close();
}
