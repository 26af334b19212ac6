/*
 * Builds the calendar window: a month picker, the day's plan list below it, a button row, and a
 * half-hour schedule table with a hidden key column. Choosing a day refills the schedule from
 * readDayEvents and buildDaySchedule, and the plan from readTodayPlan. m_rows and m_planEntries
 * keep the data behind the table rows, so the commands map the current row back to an event key
 * and a time. Event windows open through a host callback and report saves back through AfterEdit.
 * The window makes itself the instance() and stores its frame size in twips when it closes.
 */
#include "schedule/calendarwindow.h"

#include "core/displayformat.h"
#include "core/inifile.h"
#include "core/programfolder.h"
#include "core/session.h"
#include "schedule/calendaroptions.h"
#include "schedule/eventstore.h"
#include "schedule/eventwindow.h"
#include "shell/dialogs.h"
#include "shell/fontsettings.h"
#include "shell/help.h"
#include "shell/navigator.h"
#include "shell/winunits.h"

#include <QCalendarWidget>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QStyle>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace velmora {

namespace {

// Set by the main window; while it is empty, showWindow shows each window on its own.
std::function<void(QWidget *)> g_host;
// A QPointer, so instance() returns null once the window is deleted; it deletes itself on close.
QPointer<CalendarWindow> g_calendar;

const QColor kTurquoise(202, 249, 235);
const QColor kForeign(0, 0, 255);

// Takes a 0xRRGGBB value: 0x008000 gives (0, 128, 0).
QColor colorOf(quint32 rgb)
{
    return QColor((rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff);
}

QToolButton *commandButton(QWidget *parent, QStyle::StandardPixmap icon, const QString &tip,
                           const QString &text)
{
    auto *b = new QToolButton(parent);
    b->setIcon(parent->style()->standardIcon(icon));
    b->setText(text);
    b->setToolTip(tip);
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setAutoRaise(true);
    return b;
}

} // namespace

CalendarWindow::CalendarWindow(QWidget *parent)
    : QWidget(parent)
{
    // The most recently built calendar becomes the instance, replacing any earlier one.
    g_calendar = this;
    setObjectName(QStringLiteral("frmCalendar"));
    setWindowTitle(QStringLiteral("Calendar"));
    setAttribute(Qt::WA_DeleteOnClose);
    setHelpContext(this, 1500);

    m_month = new QCalendarWidget(this);
    m_month->setObjectName(QStringLiteral("MonthView1"));
    m_month->setGridVisible(true);
    m_month->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);

    m_plan = new QTableWidget(this);
    m_plan->setObjectName(QStringLiteral("DataGrid2"));
    m_plan->setColumnCount(1);
    m_plan->setHorizontalHeaderLabels({QStringLiteral("Today plan:")});
    QFont bold = m_plan->horizontalHeader()->font();
    bold.setBold(true);
    m_plan->horizontalHeaderItem(0)->setFont(bold);
    m_plan->horizontalHeader()->setStretchLastSection(true);
    m_plan->verticalHeader()->hide();
    m_plan->setWordWrap(true);
    m_plan->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_plan->setSelectionMode(QAbstractItemView::SingleSelection);
    m_plan->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    m_schedule = new QTableWidget(this);
    m_schedule->setObjectName(QStringLiteral("DataGrid1"));
    m_schedule->setColumnCount(5);
    m_schedule->verticalHeader()->hide();
    m_schedule->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_schedule->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_schedule->setSelectionMode(QAbstractItemView::SingleSelection);
    // Column 4 holds the event key as text and stays hidden.
    m_schedule->setColumnHidden(4, true);
    m_schedule->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    m_schedule->setColumnWidth(0, 44);
    m_schedule->setColumnWidth(1, 40);
    m_schedule->setColumnWidth(3, 90);
    // The filter turns Return, Enter, Delete and Insert on the schedule into the toolbar commands.
    m_schedule->installEventFilter(this);

    m_buttons = new QWidget(this);
    auto *buttons = new QHBoxLayout(m_buttons);
    buttons->setContentsMargins(0, 0, 0, 0);
    auto *cmdNew = commandButton(m_buttons, QStyle::SP_FileIcon, QStringLiteral("New "), tr("New"));
    auto *cmdEdit = commandButton(m_buttons, QStyle::SP_FileDialogDetailedView,
                                  QStringLiteral("Edit record"), tr("Edit"));
    auto *cmdDelete =
        commandButton(m_buttons, QStyle::SP_TrashIcon, QStringLiteral("Delete "), tr("Delete"));
    auto *cmdOptions = commandButton(m_buttons, QStyle::SP_FileDialogInfoView,
                                     QStringLiteral(" Options"), tr("Options"));
    auto *cmdHelp =
        commandButton(m_buttons, QStyle::SP_DialogHelpButton, QStringLiteral("Help, F1"), tr("Help"));
    cmdNew->setObjectName(QStringLiteral("cmdNew"));
    cmdEdit->setObjectName(QStringLiteral("cmdEdit"));
    cmdDelete->setObjectName(QStringLiteral("cmdDelete"));
    cmdOptions->setObjectName(QStringLiteral("cmdOptions"));
    cmdHelp->setObjectName(QStringLiteral("cmdHelp"));
    for (QToolButton *b : {cmdNew, cmdEdit, cmdDelete, cmdOptions, cmdHelp})
        buttons->addWidget(b);
    buttons->addStretch();
    connect(cmdNew, &QToolButton::clicked, this, &CalendarWindow::newEvent);
    connect(cmdEdit, &QToolButton::clicked, this, [this] { editEvent(); });
    connect(cmdDelete, &QToolButton::clicked, this, &CalendarWindow::deleteEvent);
    connect(cmdOptions, &QToolButton::clicked, this, &CalendarWindow::showOptions);
    connect(cmdHelp, &QToolButton::clicked, this, [this] { showHelp(1500, this); });

    auto *left = new QVBoxLayout;
    left->addWidget(m_month);
    left->addWidget(m_plan, 1);
    auto *right = new QVBoxLayout;
    right->addWidget(m_buttons);
    right->addWidget(m_schedule, 1);
    auto *main = new QHBoxLayout(this);
    main->setContentsMargins(6, 6, 6, 6);
    main->addLayout(left);
    main->addLayout(right, 1);
    // The month keeps its hinted width, so any extra width goes to the schedule, which the layout
    // stretches.
    m_month->setFixedWidth(m_month->sizeHint().width());

    connect(m_month, &QCalendarWidget::selectionChanged, this, &CalendarWindow::dayChosen);
    connect(m_month, &QCalendarWidget::clicked, this, &CalendarWindow::dayChosen);
    connect(m_schedule, &QTableWidget::cellDoubleClicked, this, [this] { editEvent(); });
    connect(m_plan, &QTableWidget::cellDoubleClicked, this, [this](int row) { openPlanList(row); });
    // The entries wrap to the column, which narrows when the plan's scroll bar comes.
    connect(m_plan->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this] { fitPlanRows(); });

    ApplyFont(this);
    resize(twipsToPixels(10056), twipsToPixels(8148));
    m_month->setSelectedDate(QDate::currentDate());
    FillCalendar(QDate::currentDate());
    FillTodayPlan(QDate::currentDate());
}

CalendarWindow::~CalendarWindow() = default;

namespace {
const QString kPlaceSection = QStringLiteral("frmCalendar");
} // namespace

QSize CalendarWindow::sizeHint() const
{
    // The month beside the whole button row and a schedule whose subjects read, over the month
    // with a plan of several lines below it.
    const QFontMetrics fm(m_schedule->font());
    // Example: with an 8-pixel 'x' the schedule needs 44 + 40 + 90 + 360 = 534 pixels, unless the
    // button row is wider.
    const int schedule = std::max(m_buttons->sizeHint().width(),
                                  44 + 40 + 90 + fm.horizontalAdvance(QLatin1Char('x')) * 45);
    // The 12 covers the two 6-pixel margins set on the main layout.
    const int width = 12 + m_month->width() + 6 + schedule + 24;
    // Plan entries wrap: room for eight of two lines each.
    const int height = 12 + m_month->sizeHint().height() + 6 + fm.lineSpacing() * 2 * 8 + 40;
    return {width, height};
}

QSize CalendarWindow::storedSize()
{
    const QString file = settingsFile();
    const double w = ReadIniNumber(file, kPlaceSection, QStringLiteral("Width"), 0);
    const double h = ReadIniNumber(file, kPlaceSection, QStringLiteral("Height"), 0);
    // A missing or non-positive key reads as 0 and gives an empty QSize, meaning nothing has been
    // stored yet.
    if (w <= 0 || h <= 0) return {};
    // A stored value above 1e6 twips is cut to 1e6 before it is converted.
    return {twipsToPixels(std::min(w, 1e6)), twipsToPixels(std::min(h, 1e6))};
}

void CalendarWindow::closeEvent(QCloseEvent *event)
{
    // The frame's size when it lives in the main window, unless it is maximised there.
    const QWidget *frame = parentWidget() ? parentWidget() : this;
    // The size of a maximised or minimised frame is not one the user chose, so nothing is written
    // then; a window that is not visible is skipped too.
    if (!(frame->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized)) && isVisible())
        reportFileWrite(writeIniKeys(
            settingsFile(), kPlaceSection,
            {{QStringLiteral("Width"), iniNumber(pixelsToTwips(frame->width()))},
             {QStringLiteral("Height"), iniNumber(pixelsToTwips(frame->height()))}}));
    QWidget::closeEvent(event);
}

void CalendarWindow::setWindowHost(std::function<void(QWidget *)> host)
{
    g_host = std::move(host);
}

// A window goes to the host when one is set, so the host can place it, e.g. in its MDI area.
void CalendarWindow::showWindow(QWidget *window)
{
    if (g_host)
        g_host(window);
    else
        window->show();
}

CalendarWindow *CalendarWindow::instance()
{
    return g_calendar.data();
}

void CalendarWindow::refresh()
{
    // rowAt(0) is the row at the top of the viewport; it is scrolled back to after the refill so
    // the view does not jump. A top of 0 or -1 needs no scroll.
    const int top = m_schedule->rowAt(0);
    FillCalendar(m_month->selectedDate());
    FillTodayPlan(m_month->selectedDate());
    if (top > 0)
        m_schedule->scrollToItem(m_schedule->item(top, 0), QAbstractItemView::PositionAtTop);
}

void CalendarWindow::FillCalendar(const QDate &day)
{
    // m_day is the day shown; dayChosen compares the picker's date with it to skip refilling the
    // same day.
    m_day = day;
    const auto events = readDayEvents(day);
    // A failed read is reported and then shown as an empty schedule of the 48 half-hour rows.
    if (!events)
        Session::current().prompter().message(events.error(), QStringLiteral("Calendar"),
                                              Prompter::Icon::Critical);
    m_rows = buildDaySchedule(events ? events.value() : QVector<DayEvent>());
    // Found again on every fill, because events before eight add rows and shift its index.
    m_eightRow = eightOClockRow(m_rows);

    m_schedule->setUpdatesEnabled(false);
    // The old spans and rows are removed first, so no merged cell or item of the previous day
    // carries over.
    m_schedule->clearSpans();
    m_schedule->setRowCount(0);
    m_schedule->setRowCount(int(m_rows.size()));
    m_schedule->setHorizontalHeaderLabels(
        {QString(), QString(), dayCaption(day), QString(), QString()});
    QFont headerFont = m_schedule->horizontalHeader()->font();
    headerFont.setBold(true);
    m_schedule->horizontalHeaderItem(2)->setFont(headerFont);
    QFont hourFont = font();
    hourFont.setBold(true);
    hourFont.setPointSize(14);
    int hourStart = 0;
    for (int r = 0; r < m_rows.size(); ++r) {
        const ScheduleRow &row = m_rows[r];
        auto *hour = new QTableWidgetItem(QString::number(row.hour));
        hour->setFont(hourFont);
        hour->setTextAlignment(Qt::AlignHCenter | Qt::AlignTop);
        // Both the hour item and the minutes item carry the row's time in UserRole, as hour * 100
        // + minute.
        hour->setData(Qt::UserRole, row.time);
        m_schedule->setItem(r, 0, hour);
        auto *minutes = new QTableWidgetItem(row.minutes);
        minutes->setData(Qt::UserRole, row.time);
        m_schedule->setItem(r, 1, minutes);
        auto *subject = new QTableWidgetItem(row.subject);
        if (row.foreign) subject->setForeground(kForeign);
        m_schedule->setItem(r, 2, subject);
        m_schedule->setItem(r, 3, new QTableWidgetItem(row.status));
        // Free rows have key 0 and get an empty cell instead of "0".
        m_schedule->setItem(r, 4,
                            new QTableWidgetItem(row.key ? QString::number(row.key) : QString()));
        if (row.tinted) {
            m_schedule->item(r, 2)->setBackground(kTurquoise);
            m_schedule->item(r, 3)->setBackground(kTurquoise);
        }
        // The hour cells of one hour merge into one tall cell.
        const bool lastOfHour = r + 1 == m_rows.size() || m_rows[r + 1].hour != row.hour;
        if (lastOfHour) {
            // Example: with no events before nine, hour 9 with rows 9:00, 9:15 and 9:30 at indexes
            // 18 to 20 becomes one span of three rows in column 0.
            if (r > hourStart) m_schedule->setSpan(hourStart, 0, r - hourStart + 1, 1);
            hourStart = r + 1;
        }
    }
    m_schedule->setUpdatesEnabled(true);
}

void CalendarWindow::FillTodayPlan(const QDate &day)
{
    const auto entries = readTodayPlan(day);
    if (!entries)
        Session::current().prompter().message(entries.error(), QStringLiteral("Calendar"),
                                              Prompter::Icon::Critical);
    // Kept beside the table, so openPlanList can read each entry's kind, condition and count by
    // row.
    m_planEntries = entries ? entries.value() : QVector<PlanEntry>();
    m_plan->setRowCount(0);
    m_plan->setRowCount(int(m_planEntries.size()));
    for (int r = 0; r < m_planEntries.size(); ++r) {
        const PlanEntry &e = m_planEntries[r];
        auto *item = new QTableWidgetItem(e.text);
        item->setForeground(colorOf(e.color));
        // more > 0 marks a section's "… and N more" line, which is shown in italics and opens a
        // list.
        if (e.more > 0) {
            QFont f = item->font();
            f.setItalic(true);
            item->setFont(f);
            item->setToolTip(tr("Double-click to open the list"));
        }
        m_plan->setItem(r, 0, item);
    }
    fitPlanRows();
}

void CalendarWindow::openPlanList(int row)
{
    // Only summary lines open a list; ordinary entries and out-of-range rows do nothing.
    if (row < 0 || row >= m_planEntries.size() || m_planEntries[row].more <= 0) return;
    const PlanEntry &e = m_planEntries[row];
    Navigator::current().openListOn(e.kind, e.condition,
                                    tr("Today plan of %1").arg(formatDate(m_day)));
}

void CalendarWindow::fitPlanRows()
{
    // Resizing rows can bring or remove the plan's scroll bar, which resizes the section and calls
    // back here; the flag stops that re-entry.
    if (m_fittingPlan) return;
    m_fittingPlan = true;
    m_plan->resizeRowsToContents();
    m_fittingPlan = false;
}

void CalendarWindow::AfterEdit(const QDate &day, long key)
{
    // The flag keeps dayChosen from filling the day and jumping to eight o'clock while the picker
    // moves; the fills below do the work once.
    m_inDayChange = true;
    m_month->setSelectedDate(day);
    m_inDayChange = false;
    FillCalendar(day);
    FillTodayPlan(day);
    // A key of 0 never matches, since free rows also carry key 0.
    for (int r = 0; r < m_rows.size(); ++r)
        if (key != 0 && m_rows[r].key == key) {
            m_schedule->setCurrentCell(r, 2);
            m_schedule->scrollToItem(m_schedule->item(r, 2));
            return;
        }
}

void CalendarWindow::dayChosen()
{
    // Both selectionChanged and clicked call here; the flag and the m_day check make a second call
    // for the same day do nothing.
    if (m_inDayChange) return;
    m_inDayChange = true;
    const QDate chosen = m_month->selectedDate();
    if (chosen != m_day) {
        FillCalendar(chosen);
        // A newly chosen day starts at the eight o'clock row, scrolled to the top.
        m_schedule->setCurrentCell(m_eightRow, 2);
        m_schedule->scrollToItem(m_schedule->item(m_eightRow, 0), QAbstractItemView::PositionAtTop);
        FillTodayPlan(chosen);
    }
    m_inDayChange = false;
}

int CalendarWindow::currentTime() const
{
    const int r = m_schedule->currentRow();
    // With no current row, a new event starts at 800, eight o'clock.
    if (r < 0 || r >= m_rows.size()) return 800;
    return m_rows[r].time;
}

long CalendarWindow::currentKey() const
{
    const int r = m_schedule->currentRow();
    // 0 means no event: there is no current row, or the current row is free.
    if (r < 0 || r >= m_rows.size()) return 0;
    return m_rows[r].key;
}

QWidget *CalendarWindow::openEvent(long key, int time)
{
    // newEvent passes key 0; editEvent passes the row's key, which is also 0 on a free row.
    auto *window = new EventWindow(key, m_month->selectedDate(), time);
    // A window that fails to load is deleted here, and the caller gets null.
    if (!window->isLoaded()) {
        delete window;
        return nullptr;
    }
    connect(window, &EventWindow::saved, this,
            [self = QPointer<CalendarWindow>(this)](const QDate &day, long saved) {
                if (self) self->AfterEdit(day, saved);
            });
    showWindow(window);
    return window;
}

void CalendarWindow::newEvent()
{
    openEvent(0, currentTime());
}

QWidget *CalendarWindow::editEvent()
{
    return openEvent(currentKey(), currentTime());
}

void CalendarWindow::deleteEvent()
{
    const long key = currentKey();
    // A free row (key 0) or a refused confirmation does nothing.
    if (key <= 0 || !ConfirmDelete()) return;
    const auto removed = velmora::deleteEvent(key);
    if (!removed) {
        Session::current().prompter().message(removed.error(), QStringLiteral("Calendar"),
                                              Prompter::Icon::Warning);
        return;
    }
    // Only the schedule is refilled here; the old top row is scrolled back to when it still
    // exists.
    const int top = m_schedule->rowAt(0);
    FillCalendar(m_month->selectedDate());
    if (top >= 0 && top < m_schedule->rowCount())
        m_schedule->scrollToItem(m_schedule->item(top, 0), QAbstractItemView::PositionAtTop);
}

void CalendarWindow::showOptions()
{
    CalendarOptionsDialog dialog(this);
    dialog.exec();
}

bool CalendarWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_schedule && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Returning true keeps the table from handling these keys itself.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            editEvent();
            return true;
        }
        if (key->key() == Qt::Key_Delete) {
            deleteEvent();
            return true;
        }
        if (key->key() == Qt::Key_Insert) {
            newEvent();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CalendarWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The plan column's width changes with the window, so the wrapped rows are measured again.
    fitPlanRows();
}

void CalendarWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only when no row is current, so showing the window again keeps the user's row.
    if (m_schedule->currentRow() < 0) {
        m_schedule->setCurrentCell(m_eightRow, 2);
        m_schedule->scrollToItem(m_schedule->item(m_eightRow, 0), QAbstractItemView::PositionAtTop);
    }
}

} // namespace velmora
