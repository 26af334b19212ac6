#pragma once

#include "core/result.h"

#include <QString>
#include <QStringList>

namespace velmora {

class Recordset;

// What the material, account and document editors do alike with their own row and the names
// of the records it links to.
namespace EditorRecord {

// Writes the editor's row: a new one by the temporary-mark protocol (kept marked as being
// created when `early`), a stored one stamped with the current user and now. Joins the
// caller's transaction. Returns the row's key.
Result<long> save(Recordset &record, const QString &table, long key, bool early);

// A record saved early whose creation the user gave up goes again, unless a column that refers to
// records of `table` names it by now (the same list a delete checks); it is then kept. True
// when it went.
Result<bool> discardEarly(const QString &table, long key);

// "FullName", or "CompanyName" when that is blank; "" for key 0 or a missing company.
Result<QString> companyName(long key);
// "Fullname" when `preferFullname` and it is not blank, else first, middle (when not empty)
// and last name joined by blanks.
Result<QString> personName(long key, bool preferFullname);
// "Project:Task" (the ProjTaskName query), or the task's own name without `withProject`.
Result<QString> taskName(long key, bool withProject = true);
// "PrFullName", or "ProjectName" when that is blank.
Result<QString> projectName(long key);
// The document's name and its creation date: "Quote from 19/03/2024".
Result<QString> documentTitle(long key);

} // namespace EditorRecord

} // namespace velmora
