/*
 * Lets a date box hold no date by treating its minimum date as empty. That date is shown as a
 * blank special value and read back as no value. Any missing or too early date is set to it. An
 * event filter on the calendar turns an empty box's picker to the chosen start month.
 */
#include "edit/optionaldateedit.h"

#include <QCalendarWidget>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace velmora {

namespace {

const QDate kEmpty(1753, 1, 1); // below every date the box takes: shown as nothing

} // namespace

OptionalDateEdit::OptionalDateEdit(QWidget *parent)
    : QDateEdit(parent)
{
    setCalendarPopup(true);
    setDisplayFormat(QStringLiteral("dd-MMM-yyyy"));
    setMinimumDate(kEmpty);
    setSpecialValueText(QStringLiteral(" "));
    setDate(kEmpty);
    calendarWidget()->installEventFilter(this);
}

std::optional<QDate> OptionalDateEdit::value() const
{
    if (date() == kEmpty) return std::nullopt;
    return date();
}

void OptionalDateEdit::setValue(const std::optional<QDate> &value)
{
    // A null, invalid or too early date (on or before kEmpty) empties the box.
    setDate(value && value->isValid() && *value > kEmpty ? *value : kEmpty);
}

void OptionalDateEdit::keyPressEvent(QKeyEvent *event)
{
    const bool wipe = event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace;
    // This only happens when a date is set and the whole text is selected; otherwise the key edits
    // the date as usual.
    if (wipe && value() && lineEdit()->selectedText() == lineEdit()->text()) {
        setDate(kEmpty);
        event->accept();
        return;
    }
    QDateEdit::keyPressEvent(event);
}

bool OptionalDateEdit::eventFilter(QObject *watched, QEvent *event)
{
    // This only acts when the box is empty; a set date opens the picker on its own month.
    if (watched == calendarWidget() && event->type() == QEvent::Show && !value() &&
        m_pickerStart.isValid())
        calendarWidget()->setCurrentPage(m_pickerStart.year(), m_pickerStart.month());
    return QDateEdit::eventFilter(watched, event);
}

} // namespace velmora
