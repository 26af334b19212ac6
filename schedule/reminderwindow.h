#pragma once

#include "schedule/reminders.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace velmora {

// The reminder check of the minute timer: when reminders are due, the one reminder window shows
// them near `anchor`'s top left. Errors are ignored: a failed read shows nothing.
void runReminderCheck(QWidget *anchor, const QDateTime &now = QDateTime::currentDateTime());

// The due reminders, always on top: own events, then in blue the events the user's person takes
// part in. It lists what it read when it was opened; snoozed and stopped rows leave the list.
class ReminderWindow : public QDialog
{
    Q_OBJECT

public:
    explicit ReminderWindow(const QVector<DueReminder> &due, QWidget *parent = nullptr);
    static ReminderWindow *instance();

    QTableWidget *grid() const { return m_grid; }
    QSpinBox *period() const { return m_period; }
    QComboBox *unit() const { return m_unit; }
    QPushButton *putOffButton() const { return m_putOff; }
    QPushButton *stopButton() const { return m_stop; }

    void putOff(); // "Remind after"
    void stop();   // "Stop reminding"

protected:
    void changeEvent(QEvent *event) override;

private:
    void hideCurrentRow();
    void updateButtons();
    void updateCaption();
    bool rowVisible(int row) const;

    QVector<DueReminder> m_due;
    QTableWidget *m_grid = nullptr;
    QSpinBox *m_period = nullptr;
    QComboBox *m_unit = nullptr;
    QPushButton *m_putOff = nullptr;
    QPushButton *m_stop = nullptr;
    QCheckBox *m_sound = nullptr;
};

} // namespace velmora
