#pragma once

#include "core/result.h"

#include <QString>

namespace velmora {

class Progress;
class Prompter;

// What an upgrade of a database file did: the version it found and the backup it wrote (empty
// when the file was up to date and nothing was done).
struct FileUpgrade
{
    int fromVersion = 0;
    QString backup;
};

// The backup written before a file of `version` is upgraded: "<name>-v<version>.zip" beside it,
// with "-2", "-3" ... added while that name is taken.
QString upgradeBackupPath(const QString &database, int version);

// The schema version of a Velmora database file (a newer one is refused, as on every open).
Result<int> databaseFileVersion(const QString &path);

// Brings a database file to the current schema version. A backup of what is committed (the
// write-ahead log included) is written beside it first, under the write lock the steps then run
// in, in one transaction: copies of the program that have the file open read the old schema or
// the new one and wait to write. A failure leaves the file as it was (and no backup), with the
// reason; a file that is up to date is left alone.
Result<FileUpgrade> upgradeDatabaseFile(const QString &path, Progress &progress);

// Asked after every login of the program: on a database of an earlier version it says which
// version it is; an administrator is asked whether to upgrade it now, anyone else is told to ask
// one. False when the program cannot work on the database (not upgraded): the caller logs out.
bool offerDatabaseUpgrade(Prompter &prompter, Progress &progress);

// For a program that serves a database (velmora-webdb), the database `file` or else the
// PostgreSQL database `conninfo`: one of an earlier version is upgraded when `upgrade` is set
// (the answer then says what was done), else refused with the advice to upgrade it.
Result<QString> prepareServedDatabase(const QString &file, const QString &conninfo, bool upgrade);

} // namespace velmora
