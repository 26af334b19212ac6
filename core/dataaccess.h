#pragma once

#include "core/database.h"
#include "core/recordset.h"
#include "core/result.h"

#include <QString>

#include <functional>

namespace velmora {

class PgDatabase;

// The record-set procedures every window uses. They read the connection state of the session
// (ConnectString or WebMode), ask for a login through Session::loginHook when nobody is logged
// on, show the busy pointer, and return failures as values whose message the caller shows.

// Shows and hides the busy pointer while the database works (the GUI installs it; without it,
// nothing is shown). Called only on the main thread.
void setBusyIndicator(std::function<void(bool)> indicator);

// The connection string of one kind of database ("0"/"1" the program's database file, "2" SQL
// Server, "3"/"4" ODBC, "5" the short file form; anything else ""), remembered as DatabaseKind.
// The file's database password comes from the setting "DatabasePassword" of section "PlanMain"
// (default "wlbx4853"); SQLite files carry no password, so it is only written into the text.
QString BuildConnectionString(const QString &kind, const QString &database, const QString &user,
                              const QString &password, const QString &server);
// The database file a connection string names ("" when it names none).
QString connectionDatabaseFile(const QString &connectString);
// The connection to the session's local database file.
Result<Database *> sessionDatabase();
// The PostgreSQL database of the session's direct connection (the connection string of
// postgresConnectString), this thread's connection to it.
Result<PgDatabase *> sessionPgDatabase();
// Whether the session works on a PostgreSQL database directly.
bool sessionOnPostgres();
// Where the session's record sets come from: the file, the PostgreSQL database or the remote one.
Result<DataSource *> sessionDataSource();
// A transaction on the session's local or PostgreSQL database that OpenRecordset, SaveRecordset
// and WebExecute join; it does nothing in remote mode, where the server applies each batch whole.
Transaction BeginTransaction();

// Opens `rs` on the query. A call that arrives while another one runs (QueryBusy) is dropped
// with a failure. In remote mode a failed request logs out, asks for the login and tries once
// more; the second failure is "Error connect". `rs` stays closed on every failure.
Status OpenRecordset(Recordset &rs, const QString &sql);
// Writes every pending change of `rs` in one transaction, back to where it was read from.
Status SaveRecordset(Recordset &rs);
// Runs one statement that returns no rows; texts of three characters or fewer are refused.
Status WebExecute(const QString &sql);

// A number that marks a row being inserted so that it can be found again: negative, so it is
// never a user key, and different from every other mark of this run and, with near certainty,
// from the marks other copies make at the same moment (their machines and processes differ).
long MakeTempRecordMark();

enum class NewRecordStamps {
    UserAndTime, // UserRecord becomes the user's key, TimeRecord the save's moment
    MarkOnly,    // the person and company editors: UserRecord becomes 0, TimeRecord untouched
};
// Saves the new current row of `rs` (added with addNew) by the temporary-mark protocol: the row
// is stored with a fresh mark in UserRecord, found again by "select pkey,UserRecord,TimeRecord
// from <table> where UserRecord=<mark>" (or "select pkey,UserRecord from ..."), and stamped.
// Both saves are one transaction, so no other copy ever sees the mark. Returns the new key;
// `rs` is then closed. On failure nothing is stored and `rs` is as it was.
Result<long> SaveNewRecord(Recordset &rs, const QString &table,
                           NewRecordStamps stamps = NewRecordStamps::UserAndTime);

// The position of a field (names trimmed, compared without case); -1 when absent or empty.
int FieldIndex(const Recordset &rs, const QString &name);

// The errors of the last OpenRecordset or WebExecute, one line each: number " - " description.
QVector<DatabaseError> lastDatabaseErrors();
// Shows them in a message box (nothing when there are none).
void ShowAdoErrors();

} // namespace velmora
