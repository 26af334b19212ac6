/*
 * Shows the reminders due for the user in one always-on-top dialog and acts on them.
 * runReminderCheck reads the due list and either brings the open window forward or creates one.
 * The window copies the list into m_due and fills one grid row per entry. Rows that have been
 * acted on are hidden rather than removed, so grid row i always stands for m_due[i]. The two
 * buttons pass the current row to snoozeReminder or stopReminder and hide it on success; they are
 * enabled only while a visible row is current.
 */
#include "schedule/reminderwindow.h"

#include "core/session.h"
#include "schedule/alarmsound.h"
#include "schedule/calendarsettings.h"
#include "schedule/calendarwindow.h"
#include "schedule/eventwindow.h"
#include "schedule/reminderdates.h"
#include "shell/combos.h"
#include "shell/fontsettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace velmora {

namespace {

// A QPointer, so it turns null once the window, deleted on close, is destroyed; instance() then
// reports none open.
QPointer<ReminderWindow> g_reminder;

// Up adds 5 minutes or 1 of any other unit; down only while the number stays at 0 or above.
class LeadTimeSpinBox : public QSpinBox
{
public:
    LeadTimeSpinBox(QComboBox *unit, QWidget *parent)
        : QSpinBox(parent)
        , m_unit(unit)
    {}
    // Applies one spin per step and reads the unit each time. Example: 3 minutes up gives 8, and
    // down stays 3 since 3 - 5 would go below 0; 3 hours up gives 4. setValue then clamps to the
    // spinner's range.
    void stepBy(int steps) override
    {
        long v = value();
        for (int i = 0; i < std::abs(steps); ++i)
            v = spinReminderPeriod(v, int(ComboKey(m_unit)), steps > 0);
        setValue(int(v));
    }

protected:
    // Both arrows stay enabled even at 0; stepBy decides whether a step changes the value.
    StepEnabled stepEnabled() const override { return StepUpEnabled | StepDownEnabled; }

private:
    QComboBox *m_unit;
};

} // namespace

void runReminderCheck(QWidget *anchor, const QDateTime &now)
{
    const auto due = readDueReminders(now);
    // A failed read and an empty list both end here without a window.
    if (!due || due.value().isEmpty()) return;
    // An open window is only brought forward; it keeps the list it was opened with and gets no new
    // entries.
    if (ReminderWindow *open = ReminderWindow::instance()) {
        open->show();
        open->raise();
        return;
    }
    auto *window = new ReminderWindow(due.value(), anchor);
    if (anchor) window->move(anchor->mapToGlobal(QPoint(0, 0)));
    window->show();
    window->raise();
}

ReminderWindow *ReminderWindow::instance()
{
    return g_reminder.data();
}

ReminderWindow::ReminderWindow(const QVector<DueReminder> &due, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint)
    , m_due(due)
{
    // Registers the window as the one instance() returns.
    g_reminder = this;
    setObjectName(QStringLiteral("Reminder"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);

    m_grid = new QTableWidget(int(due.size()), 4, this);
    m_grid->setObjectName(QStringLiteral("DataGrid1"));
    m_grid->setHorizontalHeaderLabels(
        {QString(), QStringLiteral("Event"), QStringLiteral("Date"), QStringLiteral("Time")});
    m_grid->setColumnHidden(0, true);
    m_grid->setColumnWidth(1, 330);
    m_grid->setColumnWidth(2, 100);
    m_grid->setColumnWidth(3, 80);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->verticalHeader()->hide();
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    const QLocale locale;
    for (int r = 0; r < due.size(); ++r) {
        const DueReminder &d = due[r];
        m_grid->setItem(r, 0, new QTableWidgetItem(QString::number(d.eventKey)));
        auto *subject = new QTableWidgetItem(d.subject);
        auto *date = new QTableWidgetItem(locale.toString(d.date, QLocale::ShortFormat));
        // Participations in other users' events are drawn in blue.
        if (d.participantKey != 0) {
            subject->setForeground(QColor(0, 0, 255));
            date->setForeground(QColor(0, 0, 255));
        }
        m_grid->setItem(r, 1, subject);
        m_grid->setItem(r, 2, date);
        m_grid->setItem(r, 3, new QTableWidgetItem(d.time));
    }

    m_unit = new QComboBox(this);
    m_unit->setObjectName(QStringLiteral("cmbUnit"));
    fillReminderUnits(m_unit);
    m_period = new LeadTimeSpinBox(m_unit, this);
    m_period->setObjectName(QStringLiteral("txtPeriod"));
    m_period->setRange(0, 99999);
    m_period->setValue(15);
    m_putOff = new QPushButton(QStringLiteral("Remind after"), this);
    m_putOff->setObjectName(QStringLiteral("cmdPutOff"));
    m_stop = new QPushButton(QStringLiteral("Stop reminding"), this);
    m_stop->setObjectName(QStringLiteral("cmdStop"));
    m_sound = new QCheckBox(QStringLiteral("Sound"), this);
    m_sound->setObjectName(QStringLiteral("chkSound"));
    m_sound->setChecked(reminderSoundOn());
    m_sound->setEnabled(false); // shows the setting of Calendar.ini

    auto *row = new QHBoxLayout;
    row->addWidget(m_putOff);
    row->addWidget(m_period);
    row->addWidget(m_unit);
    row->addStretch();
    row->addWidget(m_sound);
    row->addWidget(m_stop);
    auto *main = new QVBoxLayout(this);
    main->addWidget(m_grid);
    main->addLayout(row);
    ApplyFont(this);
    resize(600, 260);

    connect(m_putOff, &QPushButton::clicked, this, &ReminderWindow::putOff);
    connect(m_stop, &QPushButton::clicked, this, &ReminderWindow::stop);
    connect(m_grid, &QTableWidget::currentCellChanged, this, &ReminderWindow::updateButtons);
    if (!due.isEmpty()) m_grid->selectRow(0);
    updateButtons();
    updateCaption();
    // The alarm sounds once, when the window opens, and only when the setting is on.
    if (m_sound->isChecked()) PlaySoundFile(alarmFile());
}

bool ReminderWindow::rowVisible(int row) const
{
    // Rejects -1 (no current row) and hidden rows, whose reminders were already handled.
    return row >= 0 && row < m_grid->rowCount() && !m_grid->isRowHidden(row);
}

void ReminderWindow::updateButtons()
{
    const bool on = rowVisible(m_grid->currentRow());
    m_putOff->setEnabled(on);
    m_stop->setEnabled(on);
}

void ReminderWindow::updateCaption()
{
    setWindowTitle(
        QStringLiteral("Reminder    ") +
        QLocale::c().toString(QDateTime::currentDateTime(), QStringLiteral("dd-MMM-yyyy hh:mm")));
}

void ReminderWindow::changeEvent(QEvent *event)
{
    // Refreshes the clock in the title each time the window becomes active.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) updateCaption();
    QDialog::changeEvent(event);
}

void ReminderWindow::putOff()
{
    const int row = m_grid->currentRow();
    if (!rowVisible(row)) return;
    // The count comes from the spinner and the unit from the combo's key; snoozing counts from the
    // moment of the click.
    const Status st = snoozeReminder(m_due[row], m_period->value(), int(ComboKey(m_unit)),
                                     QDateTime::currentDateTime());
    // On failure the error is shown and the row stays listed.
    if (!st) {
        Session::current().prompter().message(st.error(), QStringLiteral("Reminder"),
                                              Prompter::Icon::Warning);
        return;
    }
    hideCurrentRow();
}

void ReminderWindow::stop()
{
    const int row = m_grid->currentRow();
    if (!rowVisible(row)) return;
    if (Status st = stopReminder(m_due[row]); !st) {
        Session::current().prompter().message(st.error(), QStringLiteral("Reminder"),
                                              Prompter::Icon::Warning);
        return;
    }
    hideCurrentRow();
}

void ReminderWindow::hideCurrentRow()
{
    const int row = m_grid->currentRow();
    // Hidden, not removed, so grid rows keep matching m_due indices.
    m_grid->setRowHidden(row, true);
    int next = -1;
    // The nearest visible row below wins, then the nearest above. Example: with rows 0 to 3 and
    // row 2 already hidden, hiding 1 selects 3.
    for (int r = row + 1; r < m_grid->rowCount() && next < 0; ++r)
        if (!m_grid->isRowHidden(r)) next = r;
    for (int r = row - 1; r >= 0 && next < 0; --r)
        if (!m_grid->isRowHidden(r)) next = r;
    if (next >= 0)
        m_grid->selectRow(next);
    else
        m_grid->setCurrentCell(-1, -1);
    updateButtons();
}

} // namespace velmora
