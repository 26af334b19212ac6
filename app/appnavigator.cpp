/*
 * Implements the shell's Navigator for the running program. It installs itself in the constructor
 * and removes itself in the destructor only if it is still the current navigator. It keeps the
 * toolbar button in step with the active PersonListF window and reapplies list rights when a user
 * logs on. It opens editors by kind: the User editor is built here, and the other kinds are
 * delegated to their editor class's open, with a callback that places the editor in the main
 * window's MDI area. After a save it refreshes the lists of that kind, first moving successor
 * tasks when the saved record is a task.
 */
#include "app/appnavigator.h"

#include "app/mainwindow.h"
#include "browse/listwindow.h"
#include "core/session.h"
#include "edit/accounteditor.h"
#include "edit/companyeditor.h"
#include "edit/documenteditor.h"
#include "edit/materialeditor.h"
#include "edit/personeditor.h"
#include "edit/projecteditor.h"
#include "edit/taskeditor.h"
#include "mail/importemailwindow.h"
#include "schedule/successors.h"
#include "shell/formregistry.h"
#include "shell/usereditor.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace velmora {

AppNavigator::AppNavigator(MainWindow *main)
    : QObject(main)
    , m_main(main)
{
    Navigator::install(this);
    // Only windows named PersonListF light a button; their pbRegim property holds the list kind,
    // and an unknown kind maps to "".
    connect(main->mdiArea(), &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow *sub) {
        QWidget *w = sub ? sub->widget() : nullptr;
        if (w && w->objectName() == QLatin1String("PersonListF"))
            m_main->ActiveButton(buttonOfKind(w->property("pbRegim").toString()));
    });
    // New is offered by the rights of whoever logged on last, not of whoever opened the list.
    connect(main, &MainWindow::userLoggedOn, this, [this] {
        const auto subs = m_main->mdiArea()->subWindowList();
        for (QMdiSubWindow *sub : subs)
            if (auto *list = qobject_cast<ListWindow *>(sub->widget())) list->applyRights();
    });
}

AppNavigator::~AppNavigator()
{
    // If another navigator was installed in the meantime, it is left in place.
    if (&Navigator::current() == this) Navigator::install(nullptr);
}

long AppNavigator::pickRecord(const QString &regim, long currentKey, QWidget *anchor)
{
    return ListWindow::pick(regim, currentKey, anchor);
}

long AppNavigator::openEditor(const QString &kind, long key, bool modal, QWidget *parent)
{
    EditorRequest request;
    request.kind = kind;
    request.key = key;
    request.modal = modal;
    request.parent = parent;
    return openEditorFor(request);
}

long AppNavigator::openEditorFor(const EditorRequest &request)
{
    // Maps each editable kind to the form name that ShowFormWithKey searches for. Any kind not in
    // this map gets the message below and returns 0.
    static const QHash<QString, QString> forms = {
        {QStringLiteral("User"), QStringLiteral("frmUser")},
        {QStringLiteral("Task"), QStringLiteral("TaskEdit")},
        {QStringLiteral("Project"), QStringLiteral("ProjectEdit")},
        {QStringLiteral("Person"), QStringLiteral("PersonEdit")},
        {QStringLiteral("Material"), QStringLiteral("MaterialEdit")},
        {QStringLiteral("Account"), QStringLiteral("AccountEdit")},
        {QStringLiteral("Document"), QStringLiteral("DocumentEdit")},
        {QStringLiteral("Company"), QStringLiteral("CompanyEdit")},
    };
    const QString form = forms.value(request.kind);
    if (form.isEmpty()) {
        // The editors of the other kinds are wired as they are built; until then say so.
        Session::current().prompter().message(
            tr("Editing of %1 records is not available in this version.")
                .arg(request.kind.toLower()),
            QStringLiteral("Velmora"), Prompter::Icon::Information);
        return 0;
    }
    // An editor already open on the record, or on a new one (key 0), comes forward instead of a
    // second one.
    if (!request.modal && ShowFormWithKey(form, request.key)) return 0;
    if (request.kind == u"User") {
        // A modal editor is parented to the caller. A non-modal one has no parent, because the MDI
        // subwindow takes it over.
        auto *editor = new UserEditor(request.modal ? request.parent : nullptr);
        editor->pbTekKey = request.key;
        editor->pbCategory = request.category;
        editor->pbType = request.type;
        editor->pbLastKey = request.lastKey;
        editor->pbTopRow = request.topRow;
        editor->setProperty("pbTekKey", qlonglong(request.key));
        // On a failed load the editor is deleted and 0 is returned.
        if (!editor->load()) {
            delete editor;
            return 0;
        }
        if (request.modal) {
            editor->exec();
            // Returns the saved record's key, or 0 when the user cancelled.
            const long saved = editor->pbOk ? editor->pbTekKey : 0;
            delete editor;
            return saved;
        }
        // Both the editor and its frame delete themselves when closed.
        editor->setAttribute(Qt::WA_DeleteOnClose);
        QMdiSubWindow *sub = m_main->addChild(editor);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->show();
        return 0;
    }
    // Record editors from a list live inside the main window; the frame closes with them.
    const auto inMainWindow = [this](QDialog *editor) {
        QMdiSubWindow *sub = m_main->addChild(editor);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        // Queued, so the frame closes only after the other slots on finished have run.
        connect(editor, &QDialog::finished, sub, &QWidget::close, Qt::QueuedConnection);
        sub->show();
    };
    if (request.kind == u"Task") return TaskEditor::open(request, inMainWindow);
    if (request.kind == u"Person") return PersonEditor::open(request, inMainWindow);
    if (request.kind == u"Material") return MaterialEditor::open(request, inMainWindow);
    if (request.kind == u"Account") return AccountEditor::open(request, inMainWindow);
    if (request.kind == u"Document") return DocumentEditor::open(request, inMainWindow);
    if (request.kind == u"Company") return CompanyEditor::open(request, inMainWindow);
    // Every other kind in the forms map was handled above, so only Project reaches this line.
    return ProjectEditor::open(request, inMainWindow);
}

void AppNavigator::recordSaved(const QString &kind, long key, const QString &lastKey, int topRow)
{
    // A task's new dates move the tasks that follow it before the lists read them again.
    if (kind == u"Task" && key > 0) {
        // Runs before the lists refresh so that they read the moved dates. A failure is shown as a
        // warning, and the lists are still refreshed.
        auto moved = RecomputeSuccessorDates(key);
        if (!moved)
            Session::current().prompter().message(moved.error(), QStringLiteral("Velmora"),
                                                  Prompter::Icon::Warning);
    }
    const auto subs = m_main->mdiArea()->subWindowList();
    for (QMdiSubWindow *sub : subs) {
        auto *list = qobject_cast<ListWindow *>(sub->widget());
        // Only lists of the saved kind are refreshed, each told the last key, the saved key and
        // the top row to return to.
        if (list && list->pbRegim == kind) list->AfterEdit(lastKey, key, topRow);
    }
}

void AppNavigator::openListOn(const QString &kind, const QString &condition,
                              const QString &caption)
{
    // The list is opened first so that listOf can find it.
    openList(kind);
    if (ListWindow *list = ListWindow::listOf(kind)) list->showOnly(condition, caption);
}

void AppNavigator::openList(const QString &kind)
{
    m_main->openList(kind);
}

QString AppNavigator::buttonOfKind(const QString &kind)
{
    static const QHash<QString, QString> buttons = {
        {QStringLiteral("Project"), QStringLiteral("cmdProjects")},
        {QStringLiteral("Task"), QStringLiteral("cmdTask")},
        {QStringLiteral("Company"), QStringLiteral("cmdCompany")},
        {QStringLiteral("Person"), QStringLiteral("cmdPersons")},
        {QStringLiteral("Material"), QStringLiteral("cmdMaterial")},
        {QStringLiteral("Account"), QStringLiteral("cmdMoney")},
        {QStringLiteral("Document"), QStringLiteral("cmdDocument")},
        {QStringLiteral("User"), QStringLiteral("cmdUser")},
    };
    return buttons.value(kind);
}

void AppNavigator::openEmailImport(QWidget *parent)
{
    // Runs as a modal dialog on the stack, parented to the main window when no parent is given.
    ImportEmailWindow window(parent ? parent : m_main);
    window.exec();
}

} // namespace velmora
