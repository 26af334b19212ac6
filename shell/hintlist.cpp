#include "shell/hintlist.h"

#include "core/programfolder.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QSaveFile>

namespace velmora {
namespace {

const char *const kCompleting = "velmoraCompleting";

int firstItemStartingWith(const QListWidget *list, const QString &prefix)
{
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->text().startsWith(prefix, Qt::CaseInsensitive)) return i;
    }
    return -1;
}

// Backspace and Delete of a completed box, ahead of the box's own handling.
class AutoCompleteKeys final : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress) return false;
        const int key = static_cast<QKeyEvent *>(event)->key();
        auto *box = static_cast<QLineEdit *>(watched);
        if (key == Qt::Key_Backspace) return AutoCompleteKeyDown(box, 8);
        if (key == Qt::Key_Delete) return AutoCompleteKeyDown(box, 46);
        return false;
    }
};

} // namespace

void LoadHintList(QListWidget *list, const QString &fileName)
{
    QFile file(programFile(fileName));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    for (QString line : lines) {
        if (line.endsWith(u'\r')) line.chop(1);
        if (!line.isEmpty()) list->addItem(line);
    }
    if (list->count() > 0) list->setCurrentRow(0);
}

Status SaveHintList(QListWidget *list, const QLineEdit *box, const QString &fileName)
{
    const QString text = box->text();
    if (!text.trimmed().isEmpty() && firstItemStartingWith(list, text) < 0) list->addItem(text);
    const QString path = programFile(fileName);
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        for (int i = 0; i < list->count(); ++i)
            file.write(list->item(i)->text().toUtf8() + '\n');
        if (file.commit()) return {};
    }
    return Status::failure(
        QCoreApplication::translate("velmora", "The list \"%1\" could not be saved: %2")
            .arg(path, file.errorString()));
}

void AutoCompleteFromList(QLineEdit *box, QListWidget *list)
{
    if (box->property(kCompleting).toBool()) return;
    const QString typed = box->text();
    if (typed.isEmpty()) return;
    const int found = firstItemStartingWith(list, typed);
    if (found < 0) return;
    list->setCurrentRow(found);
    const int caret = box->cursorPosition();
    const QString whole = list->item(found)->text();
    box->setProperty(kCompleting, true);
    box->setText(whole);
    box->setSelection(int(whole.size()), caret - int(whole.size()));
    box->setProperty(kCompleting, false);
}

bool AutoCompleteKeyDown(QLineEdit *box, int keyCode)
{
    if (!box->hasSelectedText()) return false;
    const int start = box->selectionStart();
    if (keyCode == 8) {
        box->setText(box->text().left(qMax(0, start - 1)));
        return true;
    }
    if (keyCode == 46 && start != 0) {
        box->setText(QString());
        return true;
    }
    return false;
}

void installAutoComplete(QLineEdit *box, QListWidget *list)
{
    QObject::connect(box, &QLineEdit::textChanged, list,
                     [box, list] { AutoCompleteFromList(box, list); });
    box->installEventFilter(new AutoCompleteKeys(box));
}

} // namespace velmora
