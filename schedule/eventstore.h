#pragma once

#include "core/result.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVector>

namespace velmora {

// One calendar event as the event window edits it.
struct EventRecord
{
    long key = 0; // 0 = not stored yet
    QString subject;
    QString location;
    QString notes;
    QDateTime start;
    QDateTime finish;
    bool remind = false;
    double remPeriod = 15;
    int remUnit = 1;   // ReminderUnit; 0 = none chosen
    QDateTime remDate; // as stored; a save recomputes it
    long status = 0;
    long priority = 0;
    long owner = 0;     // UserRecord: the user whose event it is
    long initiator = 0; // the person key of the user who saved it
    QString initiatorName;
};

// One participant: the stored CalParticipant row (0 for a new one), the person and the notes.
struct Participant
{
    long key = 0;
    long person = 0;
    QString name;
    QString notes;
};

// A new event on `day` at `hhmm` (hour * 100 + minute), half an hour long, reminder off with a
// lead time of 15 minutes ready.
EventRecord newEvent(const QDate &day, int hhmm);
// The stored event, with its initiator's name; a failure when it is gone.
Result<EventRecord> loadEvent(long key);
Result<QVector<Participant>> loadParticipants(long eventKey);

// Whether the logged-on user may change and delete the event: it is new or theirs.
bool ownsEvent(const EventRecord &event);

// Writes the event and its participants in one transaction and returns its key. The earlier of
// the two dates becomes the start; the reminder date is recomputed from the start and the lead
// time; every participant gets the owner's reminder flag and date. A new event is found again by
// its key (the temporary-mark protocol); participants in the list replace the stored ones in
// order, and stored rows left over are deleted. Refuses an empty subject and another user's
// event. `event` then holds what was stored.
Result<long> saveEvent(EventRecord &event, const QVector<Participant> &participants);

// Deletes an event for its owner (with its participant rows); for a participant it removes only
// the participation of the user's person. Anybody else is refused.
enum class EventRemoval { Event, Participation };
Result<EventRemoval> deleteEvent(long key);

} // namespace velmora
