/*
 * Keeps remembered-value lists in text files of the program folder and gives a QLineEdit prefix
 * completion from such a list. hintLines reads the lines, dropping carriage returns and empty
 * lines. Saving merges the list into whatever the file holds at write time, so values another copy
 * added survive. Completion runs on textChanged and guards itself with a widget property. An event
 * filter hands Backspace and Delete to AutoCompleteKeyDown before the box sees them.
 */
#include "shell/hintlist.h"

#include "core/programfolder.h"
#include "core/safefile.h"
#include "shell/dialogs.h"

#include <QEvent>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>

namespace velmora {
namespace {

// Set on the box while AutoCompleteFromList rewrites its text, so the textChanged that setText
// raises does not start a nested completion.
const char *const kCompleting = "velmoraCompleting";

QStringList hintLines(const QByteArray &bytes)
{
    QStringList lines;
    for (QString line : decodeProgramText(bytes).split(u'\n')) {
        if (line.endsWith(u'\r')) line.chop(1);
        if (!line.isEmpty()) lines.append(line);
    }
    return lines;
}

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
    if (!file.open(QIODevice::ReadOnly)) return;
    list->addItems(hintLines(file.readAll()));
    if (list->count() > 0) list->setCurrentRow(0);
}

Status SaveHintList(QListWidget *list, const QLineEdit *box, const QString &fileName)
{
    const QString text = box->text();
    // An item that already starts with the typed text (case-insensitive) counts as present, so
    // "Ber" is not added when "Berlin" is listed.
    if (!text.trimmed().isEmpty() && firstItemStartingWith(list, text) < 0) list->addItem(text);
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items.append(list->item(i)->text());
    // Another copy may have added values since this list was loaded: the file keeps them too.
    const Status written =
        updateFile(programFile(fileName), [&](const FileContent &current) -> Result<QByteArray> {
            // The file's lines keep their order, and only list items they lack are appended. This
            // comparison is case-sensitive, unlike the prefix check above.
            QStringList lines = hintLines(current.bytes);
            for (const QString &item : std::as_const(items))
                if (!lines.contains(item)) lines.append(item);
            QByteArray bytes;
            for (const QString &line : std::as_const(lines))
                bytes += line.toUtf8() + '\n';
            return bytes;
        });
    reportFileWrite(written);
    return written;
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
    // A negative length selects backwards from the end. For example, typed "Ber" with the caret at
    // 3 completes to "Berlin" (6) and selects from 6 back by 3, the tail "lin".
    box->setSelection(int(whole.size()), caret - int(whole.size()));
    box->setProperty(kCompleting, false);
}

bool AutoCompleteKeyDown(QLineEdit *box, int keyCode)
{
    if (!box->hasSelectedText()) return false;
    const int start = box->selectionStart();
    if (keyCode == 8) {
        // Backspace removes the selected tail and one more character. With "Berlin" and "lin"
        // selected from 3, the text becomes left(2) = "Be", and the textChanged it raises
        // completes again.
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
    // The filter is parented to the box, so it is deleted together with it.
    box->installEventFilter(new AutoCompleteKeys(box));
}

} // namespace velmora
