#pragma once

#include "schedule/calendarsettings.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QSpinBox;

namespace velmora {

// "Calendar options": how often the reminder check runs and whether it runs at all.
class CalendarOptionsDialog : public QDialog
{
    Q_OBJECT

public:
    explicit CalendarOptionsDialog(QWidget *parent = nullptr);

    // Told the settings after every OK (the main window sets its minute timer from them).
    static void setAppliedHook(std::function<void(const ReminderSettings &)> hook);

    QSpinBox *period() const { return m_period; }
    QCheckBox *reminderOn() const { return m_on; }
    void accept() override;

private:
    QSpinBox *m_period = nullptr;
    QCheckBox *m_on = nullptr;
};

} // namespace velmora
