/*
 * The frame every record editor builds on. It lays out the dialog, loads the record through the
 * subclass's loadRecord(), and makes the window read-only without the kind's right. It saves early
 * when a tab that needs a key is chosen, and commits through checkFields(), commitCells(),
 * prepareSave() and writeRecord() in one transaction. Closing asks about unsaved changes. m_key,
 * m_record and the flags m_loading, m_dirty, m_readOnly, m_closing and m_switching tie these steps
 * together. open() sets the public fields, calls load() and then hosts, shows or runs the editor.
 */
#include "edit/editorframe.h"

#include "core/conversions.h"
#include "core/dataaccess.h"
#include "core/rights.h"
#include "core/session.h"
#include "edit/editgrid.h"
#include "edit/editorsupport.h"
#include "edit/newrecord.h"
#include "shell/combos.h"
#include "shell/dialogs.h"
#include "shell/fontsettings.h"
#include "shell/formregistry.h"
#include "shell/help.h"
#include "shell/navigator.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace velmora {

EditorFrame::EditorFrame(const EditorKind &kind, QWidget *parent)
    : QDialog(parent)
    , m_kind(kind)
{
    setObjectName(kind.form);
    setHelpContext(this, kind.helpContext);
    EditorSupport::setBackColor(this, kind.backColor);

    TabStrip1 = new QTabWidget(this);
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    OKButton->setDefault(true);
    // OK stays disabled until changed() reports a user change.
    OKButton->setEnabled(false);
    m_buttons = new QHBoxLayout;
    m_buttons->addStretch(1);
    m_buttons->addWidget(OKButton);
    m_buttons->addWidget(CancelButton);
    m_head = new QVBoxLayout;
    m_head->setContentsMargins(0, 0, 0, 0);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addLayout(m_head);
    layout->addWidget(TabStrip1, 1);
    layout->addLayout(m_buttons);
    addPrintButton();

    connect(OKButton, &QPushButton::clicked, this, [this] { save(); });
    connect(CancelButton, &QPushButton::clicked, this, &EditorFrame::reject);
    connect(TabStrip1, &QTabWidget::currentChanged, this, &EditorFrame::showTab);
}

EditorFrame::~EditorFrame() = default;

void EditorFrame::addPage(QWidget *page, const QString &caption, const char *key)
{
    // Adding the first tab makes it current; blocking the signal keeps showTab from running for
    // the insertion itself.
    const QSignalBlocker block(TabStrip1);
    TabStrip1->addTab(page, caption);
    page->setProperty("tabKey", QLatin1String(key));
}

bool EditorFrame::mayWrite() const
{
    // A record saved early but still marked as new counts as being created, so it still needs the
    // New right.
    const bool creating = m_key <= 0 || NewRecord::isMarked(m_record);
    Right right;
    // A kind with no right for the action makes the editor read-only.
    if (!rightForKind(m_kind.kind, creating ? QStringLiteral("New") : QStringLiteral("Edit"),
                      &right))
        return false;
    return Session::current().can(right);
}

bool EditorFrame::savedEarly() const
{
    return m_key > 0 && NewRecord::isMarked(m_record);
}

void EditorFrame::changed()
{
    // Controls filled during load, or touched while read-only, never mark the record dirty.
    if (m_loading || m_readOnly) return;
    m_dirty = true;
    OKButton->setEnabled(true);
}

void EditorFrame::updateTitle()
{
    setWindowTitle(title());
}

void EditorFrame::showError(const QString &message) const
{
    EditorSupport::showError(message, windowTitle());
}

void EditorFrame::refuse(const QString &message, QWidget *focus)
{
    Session::current().prompter().message(message, windowTitle(), Prompter::Icon::Information);
    // During an early save showTab puts the tab back itself, so the tab holding the focus widget
    // is only selected outside a switch.
    if (!m_switching) // a refused tab switch goes back on its own
        for (int i = 0; i < TabStrip1->count(); ++i)
            if (focus && TabStrip1->widget(i)->isAncestorOf(focus)) TabStrip1->setCurrentIndex(i);
    if (focus) focus->setFocus();
    // OK is disabled, so the user has to change something again before another save.
    OKButton->setEnabled(false);
    pbOk = false;
}

bool EditorFrame::askParentDates(long project, double start, double finish, const QString &word,
                                 QVector<ParentDateChange> *plan)
{
    QStringList notAsked;
    // Projects the user may not change are not asked about and are collected in notAsked, then
    // listed in one message.
    auto agreed = planParentDates(project, start, finish, word, readProjectDates,
                                  askParentDateQuestion, mayChangeProjectDates, &notAsked);
    if (!agreed) {
        showError(agreed.error());
        return false;
    }
    if (!notAsked.isEmpty())
        Session::current().prompter().message(parentDatesNotAskedText(notAsked), windowTitle(),
                                              Prompter::Icon::Information);
    *plan = *agreed;
    return true;
}

bool EditorFrame::readRecord(const QVector<QPair<QString, QVariant>> &defaults)
{
    if (Status st =
            OpenRecordset(m_record, QStringLiteral("select * from ") + m_kind.table +
                                        QStringLiteral(" where PKey=") + QString::number(m_key));
        !st) {
        EditorSupport::showError(st.error(), m_kind.kind);
        return false;
    }
    // For key 0 the query returns no row. A missing row is also treated as a new record, and m_key
    // goes back to 0.
    if (m_key > 0 && !m_record.eof()) return true;
    m_key = 0;
    m_record.addNew();
    m_record.setValue(QStringLiteral("Categories"), qlonglong(pbCategory));
    m_record.setValue(QStringLiteral("cType"), qlonglong(pbType));
    // The defaults are applied after the opener's category and type, so they can override them.
    for (const auto &[field, value] : defaults)
        m_record.setValue(field, value);
    return true;
}

bool EditorFrame::showClasses(QComboBox *category, QComboBox *type, const QString &prefix)
{
    for (const auto &[combo, table] :
         {std::pair{category, QStringLiteral("Group")}, std::pair{type, QStringLiteral("Type")}}) {
        // The first combo that cannot be filled stops the rest and returns false.
        if (Status st = EditorSupport::fillClassCombo(combo, prefix + table); !st) {
            EditorSupport::showError(st.error(), m_kind.kind);
            return false;
        }
    }
    SelectComboKey(category, m_record.value(QStringLiteral("Categories")));
    SelectComboKey(type, m_record.value(QStringLiteral("cType")));
    return true;
}

bool EditorFrame::pickInto(QLineEdit *box, const QString &kind, QWidget *anchor,
                           const std::function<Result<QString>(long)> &nameOf)
{
    const long key = Navigator::current().pickRecord(kind, EditorSupport::tagOf(box), anchor);
    // A cancelled choice (key 0 or below) or an empty name leaves the box as it was.
    if (key <= 0) return false;
    auto name = nameOf(key);
    if (!name) {
        showError(name.error());
        return false;
    }
    if (name->trimmed().isEmpty()) return false;
    box->setText(*name);
    // The chosen key goes into the box's tag, and changed() enables OK.
    EditorSupport::setTag(box, key);
    changed();
    return true;
}

bool EditorFrame::load()
{
    // m_loading stays true while the controls are filled, so their change signals do not enable
    // OK.
    m_loading = true;
    m_key = pbTekKey;
    if (!loadRecord()) return false;
    updateTitle();
    setProperty("pbTekKey", qlonglong(m_key));
    ApplyFont(this);
    OKButton->setEnabled(false);
    m_dirty = false;
    // Read-only is decided after loadRecord(), because mayWrite() depends on m_key and the
    // record's new-record mark.
    m_readOnly = !mayWrite();
    if (m_readOnly) applyReadOnly();
    // A value being typed is a change already: OK takes it in and saves.
    const auto grids = findChildren<EditGrid *>();
    for (EditGrid *g : grids)
        connect(g, &EditGrid::CellEditing, this, &EditorFrame::changed);
    m_loading = false;
    return true;
}

void EditorFrame::applyReadOnly()
{
    MakeFormReadOnly(this);
    const auto grids = findChildren<EditGrid *>();
    for (EditGrid *g : grids)
        g->setCellLocked(true);
    lockControls();
    OKButton->setEnabled(false);
}

// --- tabs

void EditorFrame::showTab(int index)
{
    // Tab changes made while loading are ignored.
    if (m_loading) return;
    if (tabNeedsKey(index) && m_key <= 0 && !earlySave()) {
        const QSignalBlocker block(TabStrip1);
        // A refused switch goes back to the last tab, or to General if that is the tab just
        // chosen. The blocker keeps this from calling showTab again.
        TabStrip1->setCurrentIndex(m_lastTab == index ? 0 : m_lastTab);
        return;
    }
    m_lastTab = index;
    // A record without a key has no rows: key 0 would select the rows of no record at all.
    if (m_key <= 0 && tabNeedsKey(index)) return;
    tabShown(index);
}

bool EditorFrame::earlySave()
{
    if (!mayWrite()) return true; // read-only: the tabs show what is stored, nothing more
    // m_switching tells refuse() not to move tabs while the checks run for a switch.
    m_switching = true;
    const bool checked = checkFields();
    m_switching = false;
    if (!checked) return false;
    auto saved = saveEarly();
    if (!saved) {
        showError(saved.error());
        return false;
    }
    // The saved row is read again, so m_record holds the stored row with its new key.
    Recordset reopened;
    if (Status st =
            OpenRecordset(reopened, QStringLiteral("select * from ") + m_kind.table +
                                        QStringLiteral(" where PKey=") + QString::number(*saved));
        !st || reopened.eof()) {
        // When the query succeeded but found no row, a separate message says so.
        showError(st ? tr("The record was saved but could not be read again.") : st.error());
        return false;
    }
    m_record = reopened;
    m_key = pbTekKey = *saved;
    setProperty("pbTekKey", qlonglong(m_key));
    // An early save is not a save for the opener: pbOk stays false, and changed() leaves OK
    // enabled for the real save.
    pbOk = false;
    earlySaved();
    changed(); // the record still waits for its OK
    return true;
}

// --- saving and closing

bool EditorFrame::commitCells()
{
    const auto grids = findChildren<EditGrid *>();
    for (EditGrid *g : grids) {
        // The first grid that refuses its cell has its tab brought forward, and the later grids
        // are not tried.
        if (g->DataGridStaff_LeaveCell()) continue;
        for (int i = 0; i < TabStrip1->count(); ++i)
            if (TabStrip1->widget(i) == g || TabStrip1->widget(i)->isAncestorOf(g))
                TabStrip1->setCurrentIndex(i);
        return false;
    }
    return true;
}

bool EditorFrame::save()
{
    if (!mayWrite()) { // read-only: OK only closes
        // A read-only OK only closes. m_closing skips the close question and pbOk keeps the dialog
        // Rejected.
        pbOk = false;
        m_closing = true;
        close();
        return false;
    }
    // A failed commit keeps the window open.
    if (!commit()) return false;
    m_closing = true;
    close();
    return true;
}

bool EditorFrame::commit()
{
    // The checks and questions run before the transaction, so the database is held only while
    // writeRecord() runs.
    if (!checkFields()) return false;
    if (!commitCells()) return false;
    if (!prepareSave()) return false;
    Transaction tx = BeginTransaction();
    if (!tx.ok()) {
        showError(tx.error());
        return false;
    }
    auto saved = writeRecord();
    if (!saved) {
        // A failed write is rolled back and nothing is stored.
        tx.rollback();
        showError(saved.error());
        return false;
    }
    if (Status st = tx.commit(); !st) {
        showError(st.error());
        return false;
    }
    // The key is known only after the commit; both m_key and the public pbTekKey take it.
    m_key = pbTekKey = *saved;
    setProperty("pbTekKey", qlonglong(m_key));
    pbOk = true;
    recordWritten();
    Navigator::current().recordSaved(m_kind.kind, m_key, pbLastKey, pbTopRow);
    m_dirty = false;
    OKButton->setEnabled(false);
    return true;
}

Status EditorFrame::giveUpEarlySave()
{
    // Kept as the user left it at the early save, finished with the user's stamps so that it
    // is an ordinary record from now on.
    Recordset rs;
    // Columns are read by position: 1 is UserRecord and 2 is TimeRecord, following the select
    // list.
    if (Status st = OpenRecordset(rs, QStringLiteral("select PKey,UserRecord,TimeRecord from ") +
                                          m_kind.table + QStringLiteral(" where PKey=") +
                                          QString::number(m_key));
        !st)
        return st;
    // Only a row whose UserRecord is negative is stamped. A missing row or a non-negative user is
    // left alone.
    if (rs.eof() || ToLong(rs.value(1)) >= 0) return {};
    rs.setValue(1, qlonglong(Session::current().CurrentUserKey));
    rs.setValue(2, QDateTime::currentDateTime());
    return SaveRecordset(rs);
}

void EditorFrame::reject()
{
    // Cancel and Escape go through close(), so closeEvent asks about unsaved changes.
    close();
}

bool EditorFrame::confirmClose()
{
    if (m_dirty && mayWrite()) {
        raise();
        activateWindow();
        // Answering save returns commit()'s result, so a failed save keeps the window open.
        // Declining goes on to close without saving.
        if (AskSaveChanges()) return commit();
    }
    if (savedEarly()) {
        // A record saved early and not confirmed is handed to giveUpEarlySave(). If that fails,
        // the window stays open.
        if (Status st = giveUpEarlySave(); !st) {
            showError(st.error());
            return false;
        }
    }
    if (!m_readOnly) closing();
    pbOk = false;
    return true;
}

void EditorFrame::closeEvent(QCloseEvent *event)
{
    // m_closing is set by save() and by an earlier accepted close, so the question is asked only
    // once.
    if (!m_closing && !confirmClose()) {
        event->ignore();
        return;
    }
    m_closing = true;
    event->accept();
    // pbOk decides whether exec() returns Accepted or Rejected.
    QDialog::done(pbOk ? Accepted : Rejected);
}

// --- opening

long EditorFrame::open(const QString &form, const EditorRequest &request,
                       const std::function<EditorFrame *(QWidget *)> &make,
                       const std::function<void(QDialog *)> &host,
                       const std::function<void(EditorFrame *)> &finished)
{
    // A modeless request for a key already open brings that window forward and creates no new
    // editor.
    if (!request.modal && request.key > 0 && ShowFormWithKey(form, request.key)) return 0;
    // Only modal editors get the request's parent; modeless ones are top-level windows.
    EditorFrame *editor = make(request.modal ? request.parent : nullptr);
    editor->pbTekKey = request.key;
    editor->pbCategory = request.category;
    editor->pbType = request.type;
    editor->pbLastKey = request.lastKey;
    editor->pbTopRow = request.topRow;
    // An editor that cannot load is deleted at once, and the result is 0.
    if (!editor->load()) {
        delete editor;
        return 0;
    }
    if (!request.modal) {
        if (host) {
            host(editor); // the host owns the window and closes it when the editor is done
        } else {
            // With no host, the window deletes itself when closed.
            editor->setAttribute(Qt::WA_DeleteOnClose);
            editor->show();
        }
        return 0;
    }
    editor->exec();
    // The saved key is read before finished() and the delete, and is 0 unless the editor saved.
    const long saved = editor->pbOk ? editor->pbTekKey : 0;
    if (finished) finished(editor);
    delete editor;
    return saved;
}

} // namespace velmora
