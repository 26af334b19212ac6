/*
 * Supplies calendar test fixtures. ZoneScope sets TZ for its lifetime and, on destruction,
 * restores the earlier value or unsets it. ScheduleDb extends EditorSession with persons 2 and 3,
 * user 2 linked to person 2, serial-date text helpers, and inserts of Calendar events and
 * participants that return the new key. actAsBea switches the session to user 2 for checks from
 * that user's side.
 */
#pragma once

// A calendar database: the administrator (user 1, person 1) and a second user (user 2, person 2,
// "Bea Stone"), with helpers that store events and participants the way the windows do.

#include "core/conversions.h"
#include "tests/edit/editorsession.h"

#include <QDateTime>

#include <cstdlib>
#include <ctime>
#include <string>

namespace velmora::test {

// The machine's zone for one test; the one before comes back at the end.
class ZoneScope
{
public:
    explicit ZoneScope(const char *zone)
    {
        const char *before = std::getenv("TZ");
        m_had = before != nullptr;
        if (m_had) m_before = before;
        setenv("TZ", zone, 1);
        // tzset makes the C library's time functions reread TZ. Without it, the change might not
        // take effect.
        tzset();
    }
    ~ZoneScope()
    {
        if (m_had)
            setenv("TZ", m_before.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    // Keeps "unset" apart from "set to empty", so the destructor restores exactly the earlier
    // state.
    bool m_had = false;
    std::string m_before;
};

class ScheduleDb : public EditorSession
{
protected:
    void SetUp() override
    {
        EditorSession::SetUp();
        Session &s = Session::current();
        s.CurrentUserStatus = 0;
        s.CurrentPersonKey = 1;
        s.setPrompter(&m_prompter);
        // Person 3 gets no user, and user 2 has status 1, unlike the session's status 0.
        run("INSERT INTO Person (PKey, FirstName, LastName, Fullname) VALUES "
            "(2, 'Bea', 'Stone', 'Bea Stone'), (3, 'Carl', 'Wood', 'Carl Wood');"
            "INSERT INTO users (PKey, UserName, PersonKey, Status) VALUES (2, 'bea', 2, 1);");
    }

    static QString ser(const QDateTime &t)
    {
        // Ten decimals keep the time of day to a fraction of a second in the day serial.
        return QString::number(serialFromDateTime(t), 'f', 10);
    }
    static QString ser(const QDate &d) { return QString::number(serialFromDate(d), 'f', 1); }

    long addEvent(long owner, long initiator, const QString &subject, const QDateTime &start,
                  int remind = 0, const QDateTime &remDate = QDateTime())
    {
        // Each event lasts 30 minutes, with status 1 and a reminder period of 15, unit 1. An
        // invalid reminder date is stored as NULL.
        run(QStringLiteral("INSERT INTO Calendar (ESubject, StartDate, FinishDate, UserRecord, "
                           "Initiator, Remind, RemDate, Status, RemPeriod, RemUnit) VALUES "
                           "('%1', %2, %3, %4, %5, %6, %7, 1, 15, 1)")
                .arg(QuoteSql(subject), ser(start), ser(start.addSecs(1800)))
                .arg(owner)
                .arg(initiator)
                .arg(remind)
                .arg(remDate.isValid() ? ser(remDate) : QStringLiteral("NULL")));
        // The new key is read back as the largest PKey in the table.
        return scalar("select max(PKey) from Calendar").toLongLong();
    }
    long addParticipant(long event, long person, int remind = 0,
                        const QDateTime &remDate = QDateTime())
    {
        run(QStringLiteral("INSERT INTO CalParticipant (CalendarKey, PersonKey, Remind, RemDate) "
                           "VALUES (%1, %2, %3, %4)")
                .arg(event)
                .arg(person)
                .arg(remind)
                .arg(remDate.isValid() ? ser(remDate) : QStringLiteral("NULL")));
        return scalar("select max(PKey) from CalParticipant").toLongLong();
    }
    // Acts as user 2 (person 2, not an administrator).
    void actAsBea()
    {
        Session &s = Session::current();
        s.CurrentUserKey = 2;
        s.CurrentPersonKey = 2;
        s.CurrentUserStatus = 1;
    }
};

} // namespace velmora::test
