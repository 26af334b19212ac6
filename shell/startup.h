#pragma once

#include "core/result.h"

#include <QString>

namespace velmora {

// The database bootstrap: copies "plandb.ddb" to "plandb.mdb" when the working file is missing
// and the delivered copy exists; never touches an existing working file.
// Returns true when a copy was made; a failed copy is an error naming the file.
Result<bool> BootstrapDatabase(const QString &folder);

// Help pages: one HTML page per help context, shipped in the share folder.
QString helpFolder();
QString helpPage(int helpContext);

// What `Main` does before it shows the main window: font settings, charset, help, bootstrap.
// The returned status carries a bootstrap failure for the main window to show.
Status PrepareStartup();

} // namespace velmora
