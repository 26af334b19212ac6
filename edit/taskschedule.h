#pragma once

#include "core/lag.h"
#include "core/result.h"

#include <QHash>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>
#include <optional>

namespace velmora {

// The kinds of task link (PredType keys).
enum class LinkType { FinishToStart = 1, StartToStart = 2, FinishToFinish = 3, StartToFinish = 4 };

// Dates are serial day numbers (the time of day as the fraction).
struct Span
{
    double start = 0;
    double finish = 0;
};

struct PredecessorLink
{
    double predStart = 0;
    double predFinish = 0;
    int type = 0; // a LinkType key; other keys are ignored
    Lag lag;
};

// Moves a task so that it honours its links: a start rule (FS, SS) gives a candidate start, a
// finish rule (FF, SF) a candidate finish, the latest of each wins; the task keeps its span in
// whole minutes and lands on whichever of the two constraints lies later, so it is pinned to its
// predecessors whether typed earlier or later. Without a link that counts the task stays.
Span scheduleTask(Span task, const QVector<PredecessorLink> &links);

// Whole calendar days between two moments, rounded (halves to even).
long wholeDays(double start, double finish);

// The predecessors of each of `tasks`, as (task, predecessor) pairs.
using PredecessorFetch =
    std::function<Result<QVector<QPair<long, long>>>(const QVector<long> &tasks)>;

// Whether linking `candidate` as a predecessor of `task` closes a cycle: it does when the
// candidate is the task itself or the task is reached by walking predecessors from the
// candidate. `extra` adds links typed in open editors and not saved yet to the stored ones (a
// link removed there still counts until it is saved). Each task is visited once, so a stored
// cycle ends the walk.
Result<bool> closesCycle(long task, long candidate, const PredecessorFetch &fetch,
                         const QHash<long, QVector<long>> &extra = {});

// The stored links, read level by level from table Predecessor.
Result<QVector<QPair<long, long>>> fetchStoredPredecessors(const QVector<long> &tasks);

// One project on the way up from a task or subproject.
struct ProjectDates
{
    long key = 0;
    QString fullName;
    std::optional<double> start;
    std::optional<double> finish;
    long parent = 0;
    bool inCreation = false; // saved for its editor's tabs and not finished yet (marked)
};

// A parent project's new dates, as the user agreed to them.
struct ParentDateChange
{
    long project = 0;
    std::optional<double> start;
    std::optional<double> finish;
};

using ProjectDatesReader = std::function<Result<std::optional<ProjectDates>>(long key)>;
using YesNoQuestion = std::function<bool(const QString &text)>;
using ProjectChangeRight = std::function<bool(const ProjectDates &project)>;

// Walks from `projectKey` up through the parents (until a key of 0 or less, a missing row or a
// key already seen) and asks, per project, whether its start is to move back to `start` and
// whether its end is to move on to `finish` when the record lies outside; `word` names the
// record in the questions (" task ", " subproject "). Returns the changes agreed to. A project
// that `mayChange` refuses is not asked about (a Yes could only make the save fail); its full
// name goes to `notAsked` when the record lies outside it.
Result<QVector<ParentDateChange>>
planParentDates(long projectKey, double start, double finish, const QString &word,
                const ProjectDatesReader &read, const YesNoQuestion &ask,
                const ProjectChangeRight &mayChange = {}, QStringList *notAsked = nullptr);

// Whether the session's user may change a project's dates: with ProjectEdit, or, for a project
// still being created, with ProjectNew.
bool mayChangeProjectDates(const ProjectDates &project);
// The one line that tells the user why the parent projects' dates stay as they are.
QString parentDatesNotAskedText(const QStringList &projects);

// The parent-date questions through the session's prompter: Yes/No, default No.
bool askParentDateQuestion(const QString &text);
// Reads one project's dates from the database.
Result<std::optional<ProjectDates>> readProjectDates(long key);
// Writes the agreed changes, joining the caller's transaction. A project still being created
// keeps its mark, so that giving it up still removes it.
Status applyParentDates(const QVector<ParentDateChange> &changes);
// The TimeRecord that applyParentDates last wrote into a project in this program (as stored),
// Null when none: an open editor of that project tells by it that the change came from one of
// its own child windows and not from another copy.
QVariant parentDatesStamp(long project);

} // namespace velmora
