#pragma once

#include <QString>

class QWidget;

namespace velmora {

// The open windows of the program, found by name. A window is known by its objectName (the
// form name, e.g. "frmTask"), its dynamic property "Tag" (the list windows carry their mode)
// and its property "pbTekKey" (the record it shows). Windows inside the main window's MDI area
// count as open as well as top-level ones; hidden windows count too, as long as they exist.

bool IsFormLoaded(const QString &name);
bool IsFormLoadedWithTag(const QString &name, const QString &tag);
// Brings to front the window of that name whose pbTekKey equals the key; true when there was one.
bool ShowFormWithKey(const QString &name, long key);

// Locks a window for reading only: text boxes read-only; combo boxes, date pickers and spin
// boxes disabled; push buttons disabled unless captioned "&Cancel", "&Help" or "Cancel"; edit
// grids (ReadOnlyControl) lock their cells.
void MakeFormReadOnly(QWidget *form);

} // namespace velmora
