/*
 * Reads and writes the reminder keys of section PlanMain in the settings file, and reads the sound
 * switch and the alarm path kept beside the program. When the keys are missing, the reminder pair
 * is a 5-minute period, on.
 */
#include "schedule/calendarsettings.h"

#include "core/inifile.h"
#include "core/programfolder.h"

namespace velmora {

namespace {
const QString kSection = QStringLiteral("PlanMain");
}

ReminderSettings readReminderSettings()
{
    ReminderSettings r;
    r.period = ReadIniInt(settingsFile(), kSection, QStringLiteral("ReminderPeriod"), 5);
    r.on = ReadIniInt(settingsFile(), kSection, QStringLiteral("Reminder"), 1) != 0;
    return r;
}

Status writeReminderSettings(const QString &periodText, bool on, ReminderSettings *written)
{
    bool isNumber = false;
    const double typed = periodText.trimmed().toDouble(&isNumber);
    ReminderSettings r;
    // Example: "12.7" is stored as 12 by truncation; "0", "-3", "abc" or "200000" are stored as 5.
    r.period = isNumber && typed >= 1 && typed <= 100000 ? int(typed) : 5;
    r.on = on;
    const Status st = writeIniKeys(
        settingsFile(), kSection,
        {{QStringLiteral("ReminderPeriod"), QString::number(r.period)},
         {QStringLiteral("Reminder"), r.on ? QStringLiteral("1") : QStringLiteral("0")}});
    // written is filled only after a successful write, so a caller never sees values that were not
    // stored.
    if (st && written) *written = r;
    return st;
}

bool reminderSoundOn()
{
    // Any value but "0" after trimming counts as on, so an empty value also means on.
    return ReadIni(programFile(QStringLiteral("Calendar.ini")), QStringLiteral("Main"),
                   QStringLiteral("Sound"), QStringLiteral("1"))
               .trimmed() != u"0";
}

QString alarmFile()
{
    return programFile(QStringLiteral("alarm.wav"));
}

} // namespace velmora
