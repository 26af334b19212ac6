/*
 * Finds the program's open windows by object name, checks them by their "Tag" and "pbTekKey"
 * properties and brings one to the front, and locks a window's controls for reading. Every lookup
 * goes through formsNamed, which scans each widget of the application on each call.
 */
#include "shell/formregistry.h"

#include "core/conversions.h"
#include "shell/readonlycontrol.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QWidget>

namespace velmora {
namespace {

// A form is a top-level window or the direct child of an MDI subwindow. Visibility is not checked,
// so hidden forms count too.
bool isForm(const QWidget *w)
{
    return w->isWindow() || qobject_cast<const QMdiSubWindow *>(w->parentWidget());
}

// The name comparison ignores case. Without a QApplication the list is empty, and matches come in
// the order of allWidgets.
QList<QWidget *> formsNamed(const QString &name)
{
    QList<QWidget *> found;
    if (!qApp) return found;
    const QWidgetList all = QApplication::allWidgets();
    for (QWidget *w : all) {
        if (w->objectName().compare(name, Qt::CaseInsensitive) == 0 && isForm(w)) found << w;
    }
    return found;
}

} // namespace

bool IsFormLoaded(const QString &name)
{
    return !formsNamed(name).isEmpty();
}

bool IsFormLoadedWithTag(const QString &name, const QString &tag)
{
    for (QWidget *w : formsNamed(name)) {
        // The Tag comparison is exact and case-sensitive.
        if (w->property("Tag").toString() == tag) return true;
    }
    return false;
}

bool ShowFormWithKey(const QString &name, long key)
{
    // The first window whose key matches is shown, and later matches are ignored.
    for (QWidget *w : formsNamed(name)) {
        if (ToLong(w->property("pbTekKey")) != key) continue;
        // Inside the MDI area the subwindow is restored and made active in its area, instead of
        // raising the form widget itself.
        if (auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget())) {
            sub->show();
            if (sub->isMinimized()) sub->showNormal();
            if (QMdiArea *area = sub->mdiArea()) area->setActiveSubWindow(sub);
        } else {
            w->show();
            if (w->isMinimized()) w->showNormal();
            w->raise();
            w->activateWindow();
        }
        return true;
    }
    return false;
}

void MakeFormReadOnly(QWidget *form)
{
    if (!form) return;
    for (QLineEdit *e : form->findChildren<QLineEdit *>()) {
        // The line edit inside a combo or spin box goes with its owner.
        if (!qobject_cast<QComboBox *>(e->parentWidget()) &&
            !qobject_cast<QAbstractSpinBox *>(e->parentWidget()))
            e->setReadOnly(true);
    }
    for (QTextEdit *e : form->findChildren<QTextEdit *>())
        e->setReadOnly(true);
    for (QPlainTextEdit *e : form->findChildren<QPlainTextEdit *>())
        e->setReadOnly(true);
    for (QComboBox *c : form->findChildren<QComboBox *>())
        c->setEnabled(false);
    for (QAbstractSpinBox *s : form->findChildren<QAbstractSpinBox *>())
        s->setEnabled(false);
    // Captions are compared exactly, including the "&" mnemonic, so "Help" without "&" is
    // disabled.
    for (QPushButton *b : form->findChildren<QPushButton *>()) {
        const QString caption = b->text();
        if (caption != u"&Cancel" && caption != u"&Help" && caption != u"Cancel")
            b->setEnabled(false);
    }
    for (QWidget *w : form->findChildren<QWidget *>()) {
        // Edit grids are found by dynamic_cast across all descendants and lock their own cells.
        if (auto *control = dynamic_cast<ReadOnlyControl *>(w)) control->setCellsLocked(true);
    }
}

} // namespace velmora
