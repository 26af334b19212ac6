#pragma once

#include <QString>
#include <QtGlobal>

class QWidget;

namespace velmora {

// What a list window hands an editor it opens: the record (0 = new), the defaults a new record
// takes from the list's selected node, and the list state the editor gives back to AfterEdit.
struct EditorRequest
{
    QString kind; // "Task", "Project", ...
    long key = 0;
    bool modal = false;
    QWidget *parent = nullptr;
    long category = 0;      // pbCategory
    long type = 0;          // pbType
    long project = 0;       // pbProject (tasks)
    long company = 0;       // pbCompany (persons)
    long vendor = 0;        // pbVendor (materials)
    long task = 0;          // pbTask (documents)
    long parentProject = 0; // pbParentProject (projects)
    long client = 0;        // pbClient (projects)
    long personFrom = 0;    // pbPersonFrom (documents)
    long companyFrom = 0;   // pbCompanyFrom (documents)
    QString lastKey;        // pbLastKey: the list's selected node
    int topRow = 0;         // pbTopRow
};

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
    // The same with the list's defaults and state; navigators that know editors override it.
    virtual long openEditorFor(const EditorRequest &request)
    {
        return openEditor(request.kind, request.key, request.modal, request.parent);
    }

    // Shows the list window of a kind.
    virtual void openList(const QString &kind) = 0;
    // Shows it with only the records `condition` selects (a clause on its view's PKey, without
    // "where") until another node is chosen, `caption` in its node panel; navigators that cannot
    // show the whole list.
    virtual void openListOn(const QString &kind, const QString &condition, const QString &caption)
    {
        Q_UNUSED(condition)
        Q_UNUSED(caption)
        openList(kind);
    }

    // The e-mail import window, modal over `parent` (the File menu and the document list).
    virtual void openEmailImport(QWidget *parent) { Q_UNUSED(parent) }

    // An editor saved a record of `kind`: the list window of that kind, when open, reloads and
    // selects it (AfterEdit with the list state the editor was given).
    virtual void recordSaved(const QString &kind, long key, const QString &lastKey, int topRow)
    {
        Q_UNUSED(kind)
        Q_UNUSED(key)
        Q_UNUSED(lastKey)
        Q_UNUSED(topRow)
    }

    // The navigator in use; never null (a do-nothing one until app/ installs its own).
    static Navigator &current();
    static void install(Navigator *navigator);
};

} // namespace velmora
