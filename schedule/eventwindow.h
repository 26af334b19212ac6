#pragma once

#include "schedule/eventstore.h"

#include <QDate>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace velmora {

// One calendar event: subject, place, start and finish, reminder, status, priority, notes and
// participants. Another user's event opens read-only with its initiator shown.
class EventWindow : public QWidget
{
    Q_OBJECT

public:
    // `key` 0 makes a new event on `day` at `hhmm` (hour * 100 + minute).
    EventWindow(long key, const QDate &day, int hhmm, QWidget *parent = nullptr);

    bool isLoaded() const { return m_loaded; }
    bool readOnly() const { return m_readOnly; }
    bool pbOk = false;
    long pbTekKey = 0;

    // The OK button: saves and closes; false (and the window stays) when the save failed.
    bool save();
    // Picks the person of a participant row through the selection window.
    void pickPerson(int row);
    // Sets a participant row as a pick would (tests, and the pick itself).
    void setParticipant(int row, long person, const QString &name);
    void removeParticipant(int row);

    QLineEdit *subject() const { return m_subject; }
    QLineEdit *startTime() const { return m_startTime; }
    QLineEdit *finishTime() const { return m_finishTime; }
    QDateEdit *startDate() const { return m_startDate; }
    QDateEdit *finishDate() const { return m_finishDate; }
    QCheckBox *remind() const { return m_remind; }
    QSpinBox *period() const { return m_period; }
    QComboBox *unit() const { return m_unit; }
    QTableWidget *participants() const { return m_participants; }
    QPushButton *okButton() const { return m_ok; }
    QLineEdit *initiator() const { return m_initiator; }

signals:
    void saved(const QDate &day, long key);

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    bool store();
    void fill();
    void changed();
    void updateCaption();
    void timeLeft(QLineEdit *box, QDateEdit *date);
    void stepTime(QLineEdit *box, QDateEdit *date, int minutes);
    void ensureEmptyLastRow();
    QDateTime moment(QDateEdit *date, QLineEdit *box) const;
    QVector<Participant> participantRows() const;

    EventRecord m_event;
    QVector<Participant> m_stored;
    bool m_loaded = false;
    bool m_readOnly = false;
    bool m_filling = false;

    QLineEdit *m_subject = nullptr;
    QLineEdit *m_location = nullptr;
    QListWidget *m_hints = nullptr;
    QDateEdit *m_startDate = nullptr;
    QLineEdit *m_startTime = nullptr;
    QDateEdit *m_finishDate = nullptr;
    QLineEdit *m_finishTime = nullptr;
    QCheckBox *m_remind = nullptr;
    QSpinBox *m_period = nullptr;
    QComboBox *m_unit = nullptr;
    QComboBox *m_status = nullptr;
    QComboBox *m_priority = nullptr;
    QPlainTextEdit *m_notes = nullptr;
    QTableWidget *m_participants = nullptr;
    QLabel *m_initiatorLabel = nullptr;
    QLineEdit *m_initiator = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
};

// The unit names of a reminder's lead time, codes 1 to 5.
void fillReminderUnits(QComboBox *combo);

} // namespace velmora
