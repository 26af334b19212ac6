#pragma once

// The concurrency soak: several processes saving, changing, deleting and reading on one database
// file through the program's own data access and editor save code. Each worker logs every change
// it committed, one line each; afterwards the file is checked against the logs.

#include "core/result.h"

#include <QString>
#include <QStringList>

namespace velmora::reliability {

// A new database file with the program's schema and the rows the workers' tasks refer to.
Status prepareSoakDatabase(const QString &path);

// Makes this process's session act on `database` as the administrator, every right granted,
// as the program does after a login.
void logOnAsAdministrator(const QString &database);

// One worker: `operations` steps on `database`, chosen by `seed`, logged to `log`. Returns the
// process's exit status: 0 when every step went as it should.
int runSoakWorker(const QString &database, int id, int operations, quint32 seed,
                  const QString &log);

struct SoakFigures
{
    int processes = 0;
    int operations = 0;  // steps the workers finished
    int rowsSaved = 0;   // tasks and persons created (single, batch and editor saves)
    int saves = 0;       // committed saves of every kind (new, batch, editor, change, delete)
    int batchRows = 0;   // of rowsSaved: rows of multi-row saves
    int editorSaves = 0; // task editor saves with money rows
    int updates = 0;
    int deletes = 0;
    int reads = 0;
    int touches = 0;   // changes to other workers' rows that went through
    int conflicts = 0; // of those, refused because someone else changed the row first
    int rowsLost = 0;
    int wrongValues = 0;
    int extraRows = 0;
    int doubledKeys = 0;
    int lockedErrors = 0;
    int otherErrors = 0;
    int unfinished = 0; // workers whose log does not end
    QString integrity;
    QStringList problems; // one line each, the first ones only
};

// Checks the database against the workers' logs: every row a worker committed is there with the
// values it last wrote, every row it deleted is gone with its money rows, nothing else of theirs
// is there, no key or name is claimed twice, no temporary mark is left, no worker met a "locked"
// or other error, and SQLite's integrity check passes.
SoakFigures checkSoak(const QString &database, const QStringList &logs);

// The figures on a few lines, for the script and a failing test.
QString soakSummary(const SoakFigures &figures, qint64 milliseconds);

} // namespace velmora::reliability
