#pragma once

#include "schedule/dayplan.h"

#include <QDate>
#include <QWidget>

#include <functional>

class QCalendarWidget;
class QTableWidget;
class QToolButton;

namespace velmora {

// The calendar: a month picker with the day's "Today plan:" below it, and the half-hour day
// schedule of the user's events and of the events the user's person takes part in.
class CalendarWindow : public QWidget
{
    Q_OBJECT

public:
    explicit CalendarWindow(QWidget *parent = nullptr);
    ~CalendarWindow() override;

    // Where new windows go (the main window puts them into its MDI area); shown on their own
    // when unset.
    static void setWindowHost(std::function<void(QWidget *)> host);
    static void showWindow(QWidget *window);
    // The open calendar, or null.
    static CalendarWindow *instance();

    QDate day() const { return m_day; }
    void FillCalendar(const QDate &day);
    void FillTodayPlan(const QDate &day);
    // Shows `day` and selects the row of event `key` when it is there.
    void AfterEdit(const QDate &day, long key);
    // Everything of the day again (after a login, or after another window changed events).
    void refresh();

    // Commands of the toolbar; public for the keyboard and for tests.
    void newEvent();
    QWidget *editEvent(); // the event window opened, or null
    void deleteEvent();
    void showOptions();
    // Large enough to show the month, the plan and the schedule's buttons whole.
    QSize sizeHint() const override;
    // The size the user last gave the calendar's window (its frame when it has one), empty
    // before the first time; kept in twips in the settings file.
    static QSize storedSize();

    // The "… and N more" line of a plan section opens the list of its records.
    void openPlanList(int row);

    QTableWidget *schedule() const { return m_schedule; }
    QTableWidget *plan() const { return m_plan; }
    QCalendarWidget *monthView() const { return m_month; }
    const QVector<ScheduleRow> &rows() const { return m_rows; }
    const QVector<PlanEntry> &planEntries() const { return m_planEntries; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void dayChosen();
    void fitPlanRows();
    int currentTime() const;
    long currentKey() const;
    QWidget *openEvent(long key, int time);

    QCalendarWidget *m_month = nullptr;
    QTableWidget *m_plan = nullptr;
    QTableWidget *m_schedule = nullptr;
    QWidget *m_buttons = nullptr;
    QDate m_day;
    int m_eightRow = 0;
    bool m_inDayChange = false;
    bool m_fittingPlan = false;
    QVector<ScheduleRow> m_rows;
    QVector<PlanEntry> m_planEntries;
};

} // namespace velmora
