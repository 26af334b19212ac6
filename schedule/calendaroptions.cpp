/*
 * Shows the reminder options dialog: a period spin box that steps by five and an on/off check box,
 * both filled from the stored settings when the dialog is built. OK passes the spin box's text to
 * writeReminderSettings, which may store 5 instead. On success the stored period goes back into
 * the spin box, then to the single program-wide hook if one is set, and the dialog closes. A
 * failed write shows the error and leaves the dialog open.
 */
#include "schedule/calendaroptions.h"

#include "core/session.h"
#include "shell/fontsettings.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

namespace velmora {

namespace {

// One hook shared by every options dialog; setting it again replaces the earlier one.
std::function<void(const ReminderSettings &)> g_applied;

// Up adds 5; down subtracts 5 only while the number stays at 0 or above.
class FiveStepSpinBox : public QSpinBox
{
public:
    using QSpinBox::QSpinBox;
    void stepBy(int steps) override
    {
        // Example: at 3, one step down gives -2, which is dropped, so the value stays at 3 rather
        // than falling to 0.
        const int next = value() + steps * 5;
        if (next >= 0) setValue(next);
    }

protected:
    // Both arrows stay enabled even at 0, so stepBy decides what each step does.
    StepEnabled stepEnabled() const override { return StepUpEnabled | StepDownEnabled; }
};

} // namespace

CalendarOptionsDialog::CalendarOptionsDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("CalendarOptions"));
    setWindowTitle(QStringLiteral("Calendar options"));
    const ReminderSettings current = readReminderSettings();
    m_period = new FiveStepSpinBox(this);
    m_period->setObjectName(QStringLiteral("txtPeriod"));
    m_period->setRange(0, 100000);
    m_period->setValue(current.period);
    m_on = new QCheckBox(QStringLiteral("Reminder On"), this);
    m_on->setObjectName(QStringLiteral("chkReminder"));
    m_on->setChecked(current.on);
    auto *box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    box->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    box->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancel"));
    connect(box, &QDialogButtonBox::accepted, this, &CalendarOptionsDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &CalendarOptionsDialog::reject);
    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Send query about events each"), this), 0, 0);
    grid->addWidget(m_period, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("minutes"), this), 0, 2);
    grid->addWidget(m_on, 1, 0, 1, 3);
    grid->addWidget(box, 2, 0, 1, 3);
    ApplyFont(this);
}

void CalendarOptionsDialog::setAppliedHook(std::function<void(const ReminderSettings &)> hook)
{
    g_applied = std::move(hook);
}

void CalendarOptionsDialog::accept()
{
    ReminderSettings written;
    // The text rather than value() is passed, so the settings code applies its own rule to what
    // was typed.
    const Status st = writeReminderSettings(m_period->text(), m_on->isChecked(), &written);
    if (!st) {
        Session::current().prompter().message(st.error(), windowTitle(), Prompter::Icon::Critical);
        return;
    }
    // Shows the period that was actually stored, e.g. 5 when the typed text was not accepted.
    m_period->setValue(written.period);
    if (g_applied) g_applied(written);
    QDialog::accept();
}

} // namespace velmora
