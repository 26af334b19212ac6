#pragma once

#include "core/result.h"
#include "edit/taskschedule.h"

#include <QString>
#include <QVector>

namespace velmora {

class Recordset;

// What the project editor's fields hold when it saves; dates are serial day numbers.
struct ProjectFields
{
    QString name;
    long parent = 0; // 0 = a project at the top
    double start = 0;
    double delivery = 0;
    double budget = 0;
    long percent = 0;
    long client = 0;
    long manager = 0;
    long type = 0;
    long category = 0;
    long status = 0;
    long priority = 0;
    QString department;
    QString comments;
};

struct ProjectSaveRequest
{
    long key = 0; // 0 = a new project
    ProjectFields fields;
    // Only the row, to give a new project its key for the tabs; it stays marked as being created
    // until the OK.
    bool preSave = false;
    QVector<ParentDateChange> parentDates; // agreed to before the save
};

struct ProjectSaveOutcome
{
    long key = 0;
    QString fullName;
};

// Saving a project in one transaction: the row (by the temporary-mark protocol when new) with
// its full name taken from the parent as stored, the full names of all its descendants when its
// own changed, and the parent projects' dates. A failure rolls all of it back.
namespace ProjectSave {

// `record` is the editor's open row ("select * from project where PKey=" & key, with a new row
// added for a new project); it is written through a copy, so a failed save keeps it as loaded.
Result<ProjectSaveOutcome> save(const Recordset &record, const ProjectSaveRequest &request);

// What one editing of a new project created under it: the subprojects and tasks made from its
// tabs and from the editors those opened.
struct CreatedRecords
{
    QVector<long> projects;
    QVector<long> tasks;
    void add(const CreatedRecords &other)
    {
        projects += other.projects;
        tasks += other.tasks;
    }
};

// Removes a project that an editor saved for its tabs and the user then abandoned (still marked
// as being created), with the subprojects and tasks of `created` that are still under it and the
// tasks' links, lines and money rows; documents stay and lose the link. Records that existed
// before, or that others made, and were moved under it are never removed: while any is left
// there the discard is refused with their names, so the user can move them back or keep the
// project.
Status discardNew(long key, const CreatedRecords &created);

// Whether the user may save: a project being created needs ProjectNew, a stored one ProjectEdit.
bool canSave(bool creating);

} // namespace ProjectSave

} // namespace velmora
