#pragma once

#include "core/result.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVector>

namespace velmora {

struct VCard;

// The items of the mail store as the imports read them, with the fields the mail client's
// contact, task and calendar items have.

struct ContactItem
{
    bool organization = false; // the card describes a company (KIND:org), not a person
    QString title;             // the honorific prefix of N ("Dr.")
    QString firstName;
    QString middleName;
    QString lastName;
    QString department;
    QString jobTitle;
    QString companyName;
    QString homeAddressStreet, homeAddressCity, homeAddressState, homeAddressPostalCode,
        homeAddressCountry;
    QString businessAddressStreet, businessAddressCity, businessAddressState,
        businessAddressPostalCode, businessAddressCountry;
    QString businessTelephoneNumber, business2TelephoneNumber, homeTelephoneNumber,
        mobileTelephoneNumber, businessFaxNumber;
    QDate birthday; // invalid when the card has none, or one without a year
    QString email1Address;
    QString webpage;
    QString businessHomePage; // a work URL; an organisation's only URL
};

// The contact a card describes. Names come from N; a card with only FN takes it as the last
// name. Home addresses and telephones fill the person, work ones the company; an address or
// telephone without a type counts as home and business respectively.
ContactItem contactFromVCard(const VCard &card);

// VTODO STATUS to the task status keys of table Statusn.
enum TaskStatus {
    TaskNew = 1,
    TaskInProgress = 2,
    TaskOnHold = 3,
    TaskCompleted = 4,
    TaskCancelled = 5
};

struct TaskItem
{
    QString subject; // SUMMARY
    QString body;    // DESCRIPTION
    QDate startDate; // DTSTART, else DUE; invalid when neither
    QDate dueDate;   // DUE, else DTSTART
    int status = TaskNew;
};

struct CalendarItem
{
    QString subject;
    QString body;
    QDateTime start; // local time; all-day items start at midnight
    QDateTime end;   // DTEND, else DTSTART + DURATION, else the start (all-day: the next day)
    bool reminderSet = false;
    double reminderMinutesBeforeStart = 15; // the first VALARM's lead; 15 without one
};

struct ICalendarItems
{
    QVector<TaskItem> tasks;      // VTODO
    QVector<CalendarItem> events; // VEVENT
};

// Reads an .ics file with libical. A recurring item is read once, as its master (its first
// occurrence); the overrides of single occurrences (RECURRENCE-ID) are left out. Items without
// a start or a summary are kept: the imports decide. Fails when the text is no iCalendar data.
Result<ICalendarItems> readICalendar(const QByteArray &data);

} // namespace velmora
