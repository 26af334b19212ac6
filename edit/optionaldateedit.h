#pragma once

#include <QDate>
#include <QDateEdit>

#include <optional>

namespace velmora {

// A date box that may hold no date (shown empty): a birthday nobody knows stays unknown. Its
// picker opens at a chosen date while it is empty; Delete or Backspace over the whole text
// empties it again.
class OptionalDateEdit : public QDateEdit
{
    Q_OBJECT
public:
    explicit OptionalDateEdit(QWidget *parent = nullptr);

    std::optional<QDate> value() const;
    void setValue(const std::optional<QDate> &date);
    // Where the picker opens while the box is empty.
    void setPickerStart(const QDate &date) { m_pickerStart = date; }
    QDate pickerStart() const { return m_pickerStart; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QDate m_pickerStart = QDate::currentDate();
};

} // namespace velmora
