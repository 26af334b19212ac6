#pragma once

#include "core/result.h"

#include <QLocale>
#include <QString>

namespace velmora {

// The database bootstrap: copies "plandb.ddb" to "plandb.mdb" when the working file is missing
// and the delivered copy exists; never touches an existing working file.
// Returns true when a copy was made; a failed copy is an error naming the file.
Result<bool> BootstrapDatabase(const QString &folder);

// Help pages: one HTML page per help context, shipped in the share folder.
QString helpFolder();
QString helpPage(int helpContext);

// The program speaks English, so its pickers and captions do too; numbers and dates keep the
// user's way of writing them where English has a variant for the user's country (en_DE reads
// "1,5"), else the United States'. Set as the default locale at start-up.
QLocale programLocale(const QLocale &system);

// What `Main` does before it shows the main window: font settings, charset, help, bootstrap.
// The returned status carries a bootstrap failure for the main window to show.
Status PrepareStartup();

} // namespace velmora
