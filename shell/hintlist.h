#pragma once

#include "core/result.h"

#include <QString>

class QLineEdit;
class QListWidget;

namespace velmora {

// The remembered-values lists of editor fields (cities, states, post codes, departments ...),
// one value per line in a file of the program folder, and the prefix completion of a text box
// from such a list.

// Adds every non-empty line of the file to the list and selects the first item; a missing file
// leaves the list as it is.
void LoadHintList(QListWidget *list, const QString &fileName);
// Adds the box's text to the list unless it is blank or an item already begins with it
// (without regard to case), then rewrites the file with every item.
Status SaveHintList(QListWidget *list, const QLineEdit *box, const QString &fileName);

// Called on every change of the box: selects the first item that begins with the text (without
// regard to case) and completes the text to it, selecting the completed tail so that typing
// goes on over it. An empty box is not completed.
void AutoCompleteFromList(QLineEdit *box, QListWidget *list);
// Backspace (8) with a selection: the text becomes its first caret-1 characters. Delete (46)
// with a selection not at the start: the text becomes "". Returns true when the key is used up.
bool AutoCompleteKeyDown(QLineEdit *box, int keyCode);
// Wires both to a box: completion on every text change, Backspace and Delete on key presses.
void installAutoComplete(QLineEdit *box, QListWidget *list);

} // namespace velmora
