#pragma once

#include "core/result.h"

#include <QString>

#include <functional>

class QBoxLayout;
class QDialog;

namespace velmora {

// The small questions every editor asks, through the session's prompter (No is the default).

// "Are you sure you want to delete this record?"; true on Yes.
bool ConfirmDelete();
// "Save or don't save?" with help context 1000; true on Yes.
bool AskSaveChanges();
// The same box with the caller's question.
bool AskYesNo(const QString &prompt);

// Shows why a settings, layout or list file could not be written. The same failure again (the
// next key of a closing window, the next click in a list) is not shown again until a write has
// succeeded, so a full disk gives one message, not one per key.
void reportFileWrite(const Status &written);

// The "OK" (default) and "Cancel" buttons of a small settings dialog, at the end of `layout`:
// OK runs `onOk`, which accepts when the input holds; Cancel clears `*accepted` and rejects.
void addOkCancelRow(QDialog *dialog, QBoxLayout *layout, std::function<void()> onOk,
                    bool *accepted);

} // namespace velmora
