#pragma once

#include "core/recordset.h"
#include "core/result.h"
#include "edit/taskschedule.h"
#include "report/recordreport.h"

#include <QDialog>

#include <functional>

class QPushButton;
class QTabWidget;
class QToolButton;
class QVBoxLayout;
class QHBoxLayout;
class QComboBox;
class QLineEdit;

namespace velmora {

class EditGrid;
class PreviewWindow;
struct EditorRequest;

// What a record editor is: the kind it edits ("Task": its rights, the list it tells after a
// save, the caption's " - Task"), its form name (found again by ShowFormWithKey), the table its
// row is read from, its help context and its back colour (a Windows RGB long).
struct EditorKind
{
    QString kind;
    QString form;
    QString table;
    int helpContext = 0;
    long backColor = 0;
};

// The window plumbing every record editor shares, so that an editor holds only its fields, its
// tabs and its save:
// - the public fields pbTekKey, pbOk, pbCategory, pbType, pbLastKey, pbTopRow;
// - a head area above the tab strip TabStrip1 (page 0 is the General tab), and OK and Cancel;
// - read-only without the kind's right: a record being created needs the New right, a stored one
//   the Edit right; a read-only editor's OK only closes;
// - OK stays disabled until changed() is called, outside load and never when read-only;
// - switching from General to another tab while the record has no key saves it early through
//   saveEarly(), marked as being created until the OK (NewRecord); a refused early save keeps
//   the tab where it was;
// - OK: checkFields(), then commitCells(), then prepareSave() (questions, before the database is
//   held), then writeRecord() inside one transaction, then recordWritten(); the saved key goes to
//   pbTekKey and the kind's list is told through the navigator;
// - closing in any way with unsaved changes asks "Save or don't save?"; a record saved early and
//   then given up goes to giveUpEarlySave();
// - open() shows the editor modeless (from a list) or modal (from an editor or a selection
//   window, the saved key handed back);
// - Print (cmdPrint, also in a read-only editor): on a tab that shows a grid of gridPrints()
//   that grid's report, elsewhere the record report of what the screen shows (printValues(),
//   unsaved edits included) with the captions of the kind's record form.
// An editor calls load() once after its public fields are set.
class EditorFrame : public QDialog
{
    Q_OBJECT
public:
    explicit EditorFrame(const EditorKind &kind, QWidget *parent = nullptr);
    ~EditorFrame() override;

    long pbTekKey = 0; // 0 = a new record; the saved key afterwards
    bool pbOk = false; // true after a save
    long pbCategory = 0;
    long pbType = 0;
    QString pbLastKey;
    int pbTopRow = 0;

    // Reads the record and fills the window; false (after telling why) when it cannot be shown.
    bool load();
    bool save();   // OK: true when saved (the window then closes)
    bool commit(); // saves and keeps the window: false (after telling why) when nothing was saved
    void showTab(int index);

    QTabWidget *TabStrip1 = nullptr;
    QPushButton *OKButton = nullptr;
    QPushButton *CancelButton = nullptr;
    QToolButton *cmdPrint = nullptr; // "Print report", at the left end of the button row

    // Print: the shown tab's grid report, or the record report (editorprint.cpp).
    PreviewWindow *print();
    // The record report of what the screen shows, unsaved edits included.
    PreviewWindow *PrintGeneral();
    // The values the record report prints, read from the controls as they are now.
    virtual RecordValues printValues() const = 0;

    long recordKey() const { return m_key; }
    const EditorKind &editorKind() const { return m_kind; }
    bool isReadOnly() const { return m_readOnly; }
    bool hasUnsavedChanges() const { return m_dirty; }

    // Opens an editor for a request: an editor of `form` already open modeless on the same key
    // comes forward instead. `make` builds the editor (and sets its own public fields); the
    // frame sets the common ones. Modeless editors go to `host` when given (which shows and owns
    // them) or else show on their own and are deleted when closed; modal ones run here, and
    // `finished` sees them before they are deleted. Returns the saved key of a modal editor, 0
    // when nothing was saved.
    static long open(const QString &form, const EditorRequest &request,
                     const std::function<EditorFrame *(QWidget *parent)> &make,
                     const std::function<void(QDialog *)> &host = {},
                     const std::function<void(EditorFrame *)> &finished = {});

protected:
    // --- what an editor provides
    // How a grid on a tab prints: the report's title, totals list ("2,3") and subtitle.
    struct GridPrint
    {
        GridPrint(EditGrid *grid, QString title, QString totals = {}, QString subtitle = {})
            : grid(grid)
            , title(std::move(title))
            , totals(std::move(totals))
            , subtitle(std::move(subtitle))
        {}
        EditGrid *grid;
        QString title;
        QString totals;
        QString subtitle;
    };
    // The grids Print prints as grid reports; a tab without one prints the record report.
    virtual QVector<GridPrint> gridPrints() const { return {}; }
    // Reads the record into m_record (a new row added for key 0) and fills the controls.
    virtual bool loadRecord() = 0;
    // The caption, e.g. "Plastering - Task".
    virtual QString title() const = 0;
    // The first checks of a save (and of an early save): false after refuse().
    virtual bool checkFields() = 0;
    // Questions asked before anything is written; false cancels the save.
    virtual bool prepareSave() { return true; }
    // Writes the record and its details; runs inside the OK's transaction. Returns the key.
    virtual Result<long> writeRecord() = 0;
    // After a save was committed (pbTekKey is the saved key): hint lists, other windows.
    virtual void recordWritten() {}
    // Writes the row alone to give a new record its key; returns it. The frame reads the row
    // again and calls earlySaved().
    virtual Result<long> saveEarly() = 0;
    virtual void earlySaved() {}
    // A record saved early whose editing is given up: by default it stays, stamped as finished;
    // editors whose early records must go override this (and set m_key to 0 once it went).
    virtual Status giveUpEarlySave();
    // Whether tab `index` shows rows of the record (and so needs its key).
    virtual bool tabNeedsKey(int index) const { return index != 0; }
    // Tab `index` was chosen; the record has a key unless it is General or needs none.
    virtual void tabShown(int index) { Q_UNUSED(index) }
    // Commits the cell being edited in every grid; false keeps the window (the grid is shown).
    virtual bool commitCells();
    // Locks what MakeFormReadOnly does not (spin buttons, plain-text boxes, check boxes).
    virtual void lockControls() {}
    // The window closes without a save (Cancel, "don't save", read-only): hint lists.
    virtual void closing() {}

    // --- what the frame offers
    // Enables OK for a change the user made (not while loading, never read-only).
    void changed();
    // A first check failed: shows `message`, brings `focus` (and its tab) forward, disables OK.
    void refuse(const QString &message, QWidget *focus);
    // Shows a failure in the editor's caption.
    void showError(const QString &message) const;
    // A page of TabStrip1 with its caption and key.
    void addPage(QWidget *page, const QString &caption, const char *key);
    // The layout above the tab strip, for an editor's head fields (empty by default).
    QVBoxLayout *headLayout() const { return m_head; }
    // The button row: extra buttons go to its left end.
    QHBoxLayout *buttonRow() const { return m_buttons; }
    // Whether the user may save now: New while the record is being created, else Edit.
    bool mayWrite() const;
    // The caption again, e.g. after the name changed.
    void updateTitle();
    // Whether load() is running (changes then are not the user's).
    bool loading() const { return m_loading; }
    // Whether the record was saved only for its tabs and waits for its OK.
    bool savedEarly() const;
    // The parent projects' date changes the user agrees to for a record from `start` to `finish`
    // under `project` (`word`: " task ", " subproject "), asked before the save holds the
    // database and only about projects the user may change. False after telling why.
    bool askParentDates(long project, double start, double finish, const QString &word,
                        QVector<ParentDateChange> *plan);
    // Reads the row of the kind's table into m_record; for key 0 or a missing row a new row
    // with the category and type the opener gave and `defaults`. False after telling why.
    bool readRecord(const QVector<QPair<QString, QVariant>> &defaults = {});
    // Fills the category and type combos from the classification tables `prefix`Group and
    // `prefix`Type and selects the record's. False after telling why.
    bool showClasses(QComboBox *category, QComboBox *type, const QString &prefix);
    // The chooser of a box that shows a chosen record's name: the selection window in mode
    // `kind` near `anchor`, then the chosen record's name (`nameOf`) into the box and its key
    // into the box's tag. True when the box changed.
    bool pickInto(QLineEdit *box, const QString &kind, QWidget *anchor,
                  const std::function<Result<QString>(long)> &nameOf);

    void closeEvent(QCloseEvent *event) override;
    void reject() override;

    Recordset m_record; // the record's row, open from load to save
    long m_key = 0;     // its key; 0 until it is stored

private:
    bool confirmClose();
    bool earlySave();
    void addPrintButton();
    void applyReadOnly();

    EditorKind m_kind;
    QVBoxLayout *m_head = nullptr;
    QHBoxLayout *m_buttons = nullptr;
    bool m_loading = true;
    bool m_dirty = false;
    bool m_readOnly = false;
    bool m_closing = false;
    bool m_switching = false;
    int m_lastTab = 0;
};

} // namespace velmora
