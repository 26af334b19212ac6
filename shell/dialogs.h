#pragma once

#include <QString>

namespace velmora {

// The small questions every editor asks, through the session's prompter (No is the default).

// "Are you sure you want to delete this record?"; true on Yes.
bool ConfirmDelete();
// "Save or don't save?" with help context 1000; true on Yes.
bool AskSaveChanges();
// The same box with the caller's question.
bool AskYesNo(const QString &prompt);

} // namespace velmora
