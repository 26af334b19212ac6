/*
 * Provides the in-place cell editors of an edit grid: a right-aligned text box with spin buttons
 * for numbers, a calendar date box, a plain text box and a multi-line memo, each chosen by the
 * model's column kind. createEditor records the one open editor and its cell in m_open and
 * m_openIndex, which acceptable, editorText and the event filter read, and destroyEditor clears
 * them again. Keys reach eventFilter first: commits go through commitAndClose, which checks
 * acceptable and emits refused instead of closing when the text cannot be taken. setModelData
 * writes through the model's commit calls and emits cellWritten only when the cell really changed.
 */
#include "edit/editgriddelegate.h"

#include "edit/editgridmodel.h"
#include "shell/winunits.h"

#include <QAbstractItemView>
#include <QDateEdit>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QToolButton>

namespace velmora {

namespace {

// Background of single-line editors, given as a Windows RGB value and turned into a colour by
// colorFromWinRgb.
constexpr long kTextEditorBack = 0x00FFFDE8; // Windows RGB
constexpr long kMemoEditorBack = 0x00BAEFFE;
// Dynamic property on a date editor, true once its date was changed or accepted with Enter;
// setModelData writes nothing while it is false.
constexpr char kTouched[] = "velmoraTouched";

void paintBack(QWidget *w, long rgb)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, colorFromWinRgb(rgb));
    w->setPalette(p);
    // Without auto-fill the Base colour would not be painted behind the editor.
    w->setAutoFillBackground(true);
}

} // namespace

// --- NumberCellEditor

NumberCellEditor::NumberCellEditor(QWidget *parent)
    : QLineEdit(parent)
    , m_up(new QToolButton(this))
    , m_down(new QToolButton(this))
{
    setFrame(false);
    // The buttons take no focus, so clicking them keeps the caret in the text box; auto-repeat
    // keeps stepping while a button is held.
    for (QToolButton *b : {m_up, m_down}) {
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRepeat(true);
        b->setCursor(Qt::ArrowCursor);
        b->setIconSize(QSize(7, 7));
    }
    m_up->setArrowType(Qt::UpArrow);
    m_down->setArrowType(Qt::DownArrow);
    m_up->setToolTip(tr("Up"));
    m_down->setToolTip(tr("Down"));
    connect(m_up, &QToolButton::clicked, this, [this] { step(+1); });
    connect(m_down, &QToolButton::clicked, this, [this] { step(-1); });
}

void NumberCellEditor::resizeEvent(QResizeEvent *event)
{
    QLineEdit::resizeEvent(event);
    // Button width is three quarters of the height, at least 12 pixels; for a 20 pixel high box
    // that is 15, with each button 10 pixels high.
    const int w = qMax(12, height() * 3 / 4);
    const int half = height() / 2;
    m_up->setGeometry(width() - w, 0, w, half);
    m_down->setGeometry(width() - w, half, w, height() - half);
    // The right text margin keeps typed text from running under the buttons, one pixel wider than
    // they are.
    setTextMargins(0, 0, w + 1, 0);
}

void NumberCellEditor::step(int by)
{
    // The model's spin rounds the current value to a whole number and adds the step, so 2.6
    // stepped up becomes 4.
    setText(EditGridModel::spin(text(), by));
    emit spun(by);
}

// --- EditGridDelegate

EditGridDelegate::EditGridDelegate(EditGridModel *model, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_model(model)
{}

QDate EditGridDelegate::defaultDate() const
{
    // Falls back to today when no default date was set.
    return m_defaultDate.isValid() ? m_defaultDate : QDate::currentDate();
}

QWidget *EditGridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                        const QModelIndex &index) const
{
    QWidget *w = nullptr;
    // A persistent index follows row insertions and removals, so a later spin still reports the
    // cell's current row and column.
    const QPersistentModelIndex cell(index);
    switch (m_model->kind(index.column())) {
    case kNumberColumn: {
        auto *e = new NumberCellEditor(parent);
        connect(e, &NumberCellEditor::spun, this,
                [this, cell](int step) { emit spun(cell.row(), cell.column(), step); });
        paintBack(e, kTextEditorBack);
        e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        w = e;
        break;
    }
    case kDateColumn: {
        auto *e = new QDateEdit(parent);
        e->setCalendarPopup(true);
        e->setDisplayFormat(EditGridModel::dateDisplayFormat());
        e->setMinimumDate(QDate(1900, 1, 1));
        // Any date change marks the editor as touched, including the one setEditorData causes,
        // which is why setEditorData clears the mark after setting the date.
        connect(e, &QDateEdit::dateChanged, e, [e] { e->setProperty(kTouched, true); });
        connect(e, &QDateEdit::dateChanged, this, [this, e] {
            // Only a change made while the editor has focus counts as user editing, not the date
            // set on opening.
            if (e->hasFocus()) emit editing();
        });
        w = e;
        break;
    }
    case kTextColumn:
    case kTextChooserColumn: {
        auto *e = new QLineEdit(parent);
        e->setFrame(false);
        paintBack(e, kTextEditorBack);
        w = e;
        break;
    }
    case kMemoColumn: {
        auto *e = new QPlainTextEdit(parent);
        e->setFrameShape(QFrame::Box);
        e->setTabChangesFocus(true);
        paintBack(e, kMemoEditorBack);
        connect(e, &QPlainTextEdit::modificationChanged, this, [this](bool changed) {
            if (changed) emit editing();
        });
        w = e;
        break;
    }
    default:
        // Other column kinds get no editor.
        return nullptr;
    }
    // Covers the number editor and the plain text box; the date editor is not a QLineEdit.
    if (auto *line = qobject_cast<QLineEdit *>(w)) {
        // A refused number is marked until it reads as a number again.
        connect(line, &QLineEdit::textEdited, this, [this, w] {
            emit editing();
            // acceptedAgain is not a const signal, so emitting it from this const method needs the
            // cast.
            if (acceptable(w)) emit const_cast<EditGridDelegate *>(this)->acceptedAgain(w);
        });
    }
    // m_open is a QPointer, so it reads as null once the widget is deleted.
    m_open = w;
    m_openIndex = index;
    return w;
}

void EditGridDelegate::destroyEditor(QWidget *editor, const QModelIndex &index) const
{
    // Only the recorded open editor clears the record; any other editor leaves it as it is.
    if (editor == m_open) {
        m_open = nullptr;
        m_openIndex = QPersistentModelIndex();
    }
    QStyledItemDelegate::destroyEditor(editor, index);
}

void EditGridDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    const int r = index.row();
    const int c = index.column();
    if (auto *e = qobject_cast<QDateEdit *>(editor)) {
        const QDate d = m_model->date(r, c);
        e->setDate(d.isValid() ? d : defaultDate());
        // Must follow setDate: the dateChanged that setDate fires marks the editor touched, and
        // this resets it.
        e->setProperty(kTouched, false);
    } else if (auto *e = qobject_cast<QLineEdit *>(editor)) {
        e->setText(m_model->text(r, c));
    } else if (auto *e = qobject_cast<QPlainTextEdit *>(editor)) {
        e->setPlainText(m_model->text(r, c));
        e->moveCursor(QTextCursor::End);
    }
}

void EditGridDelegate::setModelData(QWidget *editor, QAbstractItemModel *,
                                    const QModelIndex &index) const
{
    const int r = index.row();
    const int c = index.column();
    const QString before = m_model->text(r, c);
    const QVariant beforeValue = m_model->cellValue(r, c);
    if (auto *e = qobject_cast<QDateEdit *>(editor)) {
        // Passing through an empty date cell must not fill it with the date shown.
        if (!e->property(kTouched).toBool()) return;
        m_model->commitDate(r, c, e->date());
    } else if (auto *e = qobject_cast<QLineEdit *>(editor)) {
        // A refused or locked cell writes nothing, so no change is reported.
        if (!m_model->commitTyped(r, c, e->text())) return;
    } else if (auto *e = qobject_cast<QPlainTextEdit *>(editor)) {
        m_model->commitTyped(r, c, e->toPlainText());
    }
    // Compares both text and value, so a rewrite that changes only one of them still counts as
    // written.
    if (m_model->text(r, c) != before || m_model->cellValue(r, c) != beforeValue)
        emit cellWritten(r, c);
}

void EditGridDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                            const QModelIndex &index) const
{
    QRect rect = option.rect;
    switch (m_model->kind(index.column())) {
    case kTextChooserColumn:
        // leaves room for "..." and the delete button
        rect.setWidth(qMax(20, rect.width() - 2 * rect.height()));
        break;
    case kDateColumn:
        // Widens to the date editor's own minimum so the date and its calendar button fit.
        rect.setWidth(qMax(rect.width(), editor->minimumSizeHint().width()));
        break;
    case kMemoColumn: {
        const QWidget *area = editor->parentWidget();
        // Without a parent the area is taken as six cell heights.
        const int areaHeight = area ? area->height() : rect.height() * 6;
        // Five cell heights but at least 96, capped at the area's height; with 20 pixel cells and
        // a 400 high area the memo is 100 high.
        const int height = qMin(qMax(rect.height() * 5, 96), qMax(rect.height(), areaHeight));
        rect.setWidth(qMax(rect.width(), 120));
        rect.setHeight(height);
        // In the lower half the editor opens above the cell, so that it stays in view.
        if (option.rect.top() > areaHeight / 2) rect.moveBottom(option.rect.top() - 1);
        break;
    }
    default:
        break;
    }
    editor->setGeometry(rect);
}

bool EditGridDelegate::acceptable(QWidget *editor, QString *hint) const
{
    if (auto *e = qobject_cast<QDateEdit *>(editor)) {
        if (e->hasAcceptableInput()) return true;
        if (hint)
            *hint = tr("\"%1\" is not a date. Type a date such as %2, or press Esc.")
                        .arg(e->text(), EditGridModel::formatDate(QDate::currentDate()));
        return false;
    }
    auto *line = qobject_cast<QLineEdit *>(editor);
    // Line editors other than the open one, or with no open cell, are always acceptable.
    if (!line || editor != m_open || !m_openIndex.isValid()) return true;
    if (m_model->kind(m_openIndex.column()) != kNumberColumn) return true;
    const QString t = line->text().trimmed();
    // An empty number is acceptable and clears the cell when committed.
    if (t.isEmpty() || EditGridModel::parseNumber(t)) return true;
    if (hint)
        *hint = tr("\"%1\" is not a number. Type a number such as %2, or press Esc.")
                    .arg(t, EditGridModel::formatNumber(12.5));
    return false;
}

QString EditGridDelegate::editorText() const
{
    // Checks QLineEdit first, which also catches the number editor.
    if (auto *e = qobject_cast<QLineEdit *>(m_open.data())) return e->text();
    if (auto *e = qobject_cast<QPlainTextEdit *>(m_open.data())) return e->toPlainText();
    if (auto *e = qobject_cast<QDateEdit *>(m_open.data())) return e->text();
    return {};
}

void EditGridDelegate::setEditorText(const QString &text)
{
    // A date editor's text is left unchanged.
    if (auto *e = qobject_cast<QLineEdit *>(m_open.data()))
        e->setText(text);
    else if (auto *e = qobject_cast<QPlainTextEdit *>(m_open.data()))
        e->setPlainText(text);
}

bool EditGridDelegate::commitAndClose(QWidget *editor, EndEditHint hint)
{
    QString why;
    if (!acceptable(editor, &why)) {
        emit refused(editor, why);
        return false;
    }
    // commitData comes first so the view writes the value through setModelData before closeEditor
    // removes the editor.
    emit commitData(editor);
    emit closeEditor(editor, hint);
    return true;
}

bool EditGridDelegate::eventFilter(QObject *object, QEvent *event)
{
    auto *editor = qobject_cast<QWidget *>(object);
    if (!editor) return QStyledItemDelegate::eventFilter(object, event);

    // Returns false so the text box still handles the double click itself.
    if (event->type() == QEvent::MouseButtonDblClick && qobject_cast<QLineEdit *>(editor) &&
        m_openIndex.isValid()) {
        emit textDoubleClicked(m_openIndex.row(), m_openIndex.column());
        return false;
    }
    if (event->type() != QEvent::KeyPress) return QStyledItemDelegate::eventFilter(object, event);

    auto *key = static_cast<QKeyEvent *>(event);
    auto *memo = qobject_cast<QPlainTextEdit *>(editor);
    auto *line = qobject_cast<QLineEdit *>(editor);
    switch (key->key()) {
    case Qt::Key_Enter:
    case Qt::Key_Return:
        // Shift+Enter in a memo starts a new line instead of committing.
        if (memo && (key->modifiers() & Qt::ShiftModifier)) {
            memo->insertPlainText(QStringLiteral("\n"));
            return true;
        }
        if (qobject_cast<QDateEdit *>(editor))
            editor->setProperty(kTouched, true); // Enter accepts the date shown
        // The key is consumed even when refused, so the editor stays open.
        if (commitAndClose(editor, SubmitModelCache)) emit enterCommitted();
        return true;
    case Qt::Key_Tab:
        // Tab and Shift+Tab are consumed whether or not the commit succeeds, so a refused editor
        // keeps focus.
        commitAndClose(editor, EditNextItem);
        return true;
    case Qt::Key_Backtab:
        commitAndClose(editor, EditPreviousItem);
        return true;
    case Qt::Key_Escape:
        // Escape closes without commitData, so setModelData never runs and the cell keeps its
        // value.
        emit closeEditor(editor, RevertModelCache);
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        if (!line) return false; // the date editor steps, the memo moves its cursor
        if (auto *number = qobject_cast<NumberCellEditor *>(line);
            number && (key->modifiers() & Qt::ControlModifier) &&
            (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)) {
            // Ctrl+Up and Ctrl+Down step a number like its buttons; emitting the editor's spun
            // reaches the delegate's spun through the connection made in createEditor.
            number->setText(EditGridModel::spin(number->text(), key->key() == Qt::Key_Up ? 1 : -1));
            emit number->spun(key->key() == Qt::Key_Up ? 1 : -1);
            return true;
        }
        // Plain arrow and page keys would move the grid and commit, so unacceptable text is
        // refused here first.
        if (QString why; !acceptable(editor, &why)) {
            emit refused(editor, why);
            return true;
        }
        return false; // the grid moves and commits on the way
    default:
        return QStyledItemDelegate::eventFilter(object, event);
    }
}

} // namespace velmora
