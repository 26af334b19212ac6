#pragma once

#include "core/result.h"

#include <QString>

namespace velmora {

// How often the reminder check runs: "ReminderPeriod" (minutes) and "Reminder" (1 = on) of
// section "PlanMain" in the settings file.
struct ReminderSettings
{
    int period = 5;
    bool on = true;
};
ReminderSettings readReminderSettings();
// The options window's OK: a period that is not a whole number above 0 is stored as 5. Both
// keys land in one write or neither does.
Status writeReminderSettings(const QString &periodText, bool on, ReminderSettings *written);

// "Sound" of section "Main" in Calendar.ini beside the program (default on).
bool reminderSoundOn();
// The alarm the reminder window plays: "alarm.wav" in the program folder.
QString alarmFile();

} // namespace velmora
