#pragma once

#include <QString>

class QWidget;

namespace velmora {

// Lets a lower folder open a window of a higher one (an editor opens the selection window, a
// list window opens an editor) without the two folders depending on each other. app/ installs
// the real one at start-up; tests install stubs.
class Navigator
{
public:
    virtual ~Navigator() = default;

    // The modal selection window in mode `regim` ("Person", "Company", "Task", ...), placed near
    // `anchor`, with `currentKey` preselected. Returns the chosen key, 0 when cancelled.
    virtual long pickRecord(const QString &regim, long currentKey, QWidget *anchor) = 0;

    // Opens the record editor of a kind ("Task", "Project", ...) for `key` (0 = new): modal when
    // `modal`, else modeless. Returns the saved key for modal editors (0 when nothing was saved).
    virtual long openEditor(const QString &kind, long key, bool modal, QWidget *parent) = 0;

    // Shows the list window of a kind.
    virtual void openList(const QString &kind) = 0;

    // The navigator in use; never null (a do-nothing one until app/ installs its own).
    static Navigator &current();
    static void install(Navigator *navigator);
};

} // namespace velmora
