/*
 * Edits one calendar event in a window. The constructor loads the event and its participants or
 * makes a new one, build lays out the widgets, and fill copies the record into them. Every edit
 * calls changed, which enables OK; m_filling keeps the window's own updates from counting as
 * edits. store reads the widgets back into a copy of m_event and passes it to saveEvent, and
 * closeEvent offers to store pending changes first. Another user's event is shown read-only. The
 * participant grid always ends in one empty row for adding a person, whose key sits in the name
 * cell's data.
 */
#include "schedule/eventwindow.h"

#include "core/conversions.h"
#include "core/dataaccess.h"
#include "core/localtime.h"
#include "core/recordset.h"
#include "core/session.h"
#include "schedule/reminderdates.h"
#include "shell/combos.h"
#include "shell/dialogs.h"
#include "shell/fontsettings.h"
#include "shell/formregistry.h"
#include "shell/hintlist.h"
#include "shell/navigator.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora {

namespace {

// The file the location hints are loaded from when the window is built and saved to when it
// closes.
const QString kHintFile = QStringLiteral("aflocation.dat");
// The participant's person key is kept under this role on the name cell; 0 or no data means no
// person chosen.
constexpr int kPersonRole = Qt::UserRole;

QToolButton *arrow(QWidget *parent, Qt::ArrowType type)
{
    auto *b = new QToolButton(parent);
    b->setArrowType(type);
    // Auto-repeat lets holding the button keep stepping the time.
    b->setAutoRepeat(true);
    b->setFixedSize(18, 12);
    return b;
}

} // namespace

// The items carry data 1 to 5, "min" being 1, as stored in the event's RemUnit; the first item is
// selected by default.
void fillReminderUnits(QComboBox *combo)
{
    combo->clear();
    const char *names[] = {"min", "hour", "day", "week", "month"};
    for (int i = 0; i < 5; ++i)
        combo->addItem(QLatin1String(names[i]), i + 1);
    combo->setCurrentIndex(0);
}

EventWindow::EventWindow(long key, const QDate &day, int hhmm, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("frmEvent"));
    setAttribute(Qt::WA_DeleteOnClose);
    build();
    // A key of 0 means a new event at `day` and `hhmm`; any other key is loaded from the database.
    if (key != 0) {
        const auto loaded = loadEvent(key);
        if (!loaded) {
            Session::current().prompter().message(loaded.error(), QStringLiteral("Event"),
                                                  Prompter::Icon::Warning);
            // On a failed load the window returns without calling fill, so its widgets stay empty
            // and m_loaded stays false.
            return;
        }
        m_event = loaded.value();
        const auto parts = loadParticipants(key);
        if (!parts) {
            Session::current().prompter().message(parts.error(), QStringLiteral("Event"),
                                                  Prompter::Icon::Warning);
            return;
        }
        m_stored = parts.value();
    } else {
        m_event = newEvent(day, hhmm);
    }
    // The key is kept both as a member and as the dynamic property "pbTekKey"; store updates both
    // after a save.
    pbTekKey = m_event.key;
    setProperty("pbTekKey", qlonglong(pbTekKey));
    fill();
    m_loaded = true;
}

void EventWindow::build()
{
    m_subject = new QLineEdit(this);
    m_subject->setObjectName(QStringLiteral("txtESubject"));
    m_location = new QLineEdit(this);
    m_location->setObjectName(QStringLiteral("txtELocation"));
    m_hints = new QListWidget(this);
    m_hints->setObjectName(QStringLiteral("lstLocation"));
    m_hints->hide();
    LoadHintList(m_hints, kHintFile);
    installAutoComplete(m_location, m_hints);

    // Builds one date-and-time row for the start or the finish. `date` and `time` are references
    // to the member pointers, so the lambda sets the members directly.
    auto timeRow = [this](QDateEdit *&date, QLineEdit *&time, const char *dateName,
                          const char *timeName) {
        date = new QDateEdit(this);
        date->setObjectName(QLatin1String(dateName));
        date->setCalendarPopup(true);
        time = new QLineEdit(this);
        time->setObjectName(QLatin1String(timeName));
        time->setMaximumWidth(60);
        // The event filter rewrites the typed time in hh:mm form when the box loses focus.
        time->installEventFilter(this);
        auto *up = arrow(this, Qt::UpArrow);
        auto *down = arrow(this, Qt::DownArrow);
        // The connections capture plain copies of the new pointers, because the reference
        // parameters do not outlive this call.
        QDateEdit *d = date;
        QLineEdit *t = time;
        // The arrows step the time by five minutes, and the date moves along with it.
        connect(up, &QToolButton::clicked, this, [this, t, d] { stepTime(t, d, 5); });
        connect(down, &QToolButton::clicked, this, [this, t, d] { stepTime(t, d, -5); });
        connect(date, &QDateEdit::dateChanged, this, &EventWindow::changed);
        connect(time, &QLineEdit::textEdited, this, &EventWindow::changed);
        auto *row = new QHBoxLayout;
        auto *arrows = new QVBoxLayout;
        arrows->setSpacing(0);
        arrows->addWidget(up);
        arrows->addWidget(down);
        row->addWidget(date);
        row->addWidget(time);
        row->addLayout(arrows);
        row->addStretch();
        return row;
    };
    QHBoxLayout *startRow = timeRow(m_startDate, m_startTime, "dtStartDate", "txtStartTime");
    QHBoxLayout *finishRow = timeRow(m_finishDate, m_finishTime, "dtFinishDate", "txtFinishTime");

    m_remind = new QCheckBox(QStringLiteral("Remind"), this);
    m_remind->setObjectName(QStringLiteral("chkRemind"));
    m_period = new QSpinBox(this);
    m_period->setObjectName(QStringLiteral("txtPeriod"));
    m_period->setRange(0, 99999);
    m_unit = new QComboBox(this);
    m_unit->setObjectName(QStringLiteral("cmbUnit"));
    fillReminderUnits(m_unit);
    m_status = new QComboBox(this);
    m_status->setObjectName(QStringLiteral("cmbStatus"));
    FillStatus(m_status);
    m_priority = new QComboBox(this);
    m_priority->setObjectName(QStringLiteral("cmbPriority"));
    FillPriority(m_priority);
    m_notes = new QPlainTextEdit(this);
    m_notes->setObjectName(QStringLiteral("txtNotes"));

    m_participants = new QTableWidget(this);
    m_participants->setObjectName(QStringLiteral("EditGrid1"));
    m_participants->setColumnCount(2);
    m_participants->setHorizontalHeaderLabels(
        {QStringLiteral("Person Name"), QStringLiteral("Notes")});
    m_participants->setColumnWidth(0, 200);
    m_participants->horizontalHeader()->setStretchLastSection(true);
    m_participants->verticalHeader()->setDefaultSectionSize(22);
    m_participants->installEventFilter(this);
    m_participants->setToolTip(
        tr("Double-click or F4 on a name picks a person; Delete removes the row"));
    // Only the name column opens the person picker; the notes column is edited in place.
    connect(m_participants, &QTableWidget::cellDoubleClicked, this, [this](int row, int column) {
        if (column == 0) pickPerson(row);
    });
    // Only changes in the notes column count as edits here, because names change through
    // setParticipant, which holds m_filling. Typing notes into the last, empty row appends a fresh
    // empty row, so there is always one left for adding.
    connect(m_participants, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        if (m_filling) return;
        if (item->column() == 1) {
            changed();
            if (item->row() == m_participants->rowCount() - 1 && !item->text().isEmpty())
                ensureEmptyLastRow();
        }
    });

    m_initiatorLabel = new QLabel(QStringLiteral("Initiator"), this);
    m_initiator = new QLineEdit(this);
    m_initiator->setObjectName(QStringLiteral("txtInitiator"));
    m_initiator->setReadOnly(true);

    m_ok = new QPushButton(QStringLiteral("&OK"), this);
    m_ok->setObjectName(QStringLiteral("OKButton"));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("CancelButton"));
    connect(m_ok, &QPushButton::clicked, this, [this] { save(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        pbOk = false;
        // With OK disabled, closeEvent sees no pending changes, so Cancel closes without the
        // question.
        m_ok->setEnabled(false); // Cancel closes without the question
        close();
    });

    connect(m_subject, &QLineEdit::textEdited, this, &EventWindow::changed);
    // textChanged rather than textEdited keeps the caption in step with fill as well as with
    // typing.
    connect(m_subject, &QLineEdit::textChanged, this, &EventWindow::updateCaption);
    connect(m_location, &QLineEdit::textEdited, this, &EventWindow::changed);
    connect(m_notes, &QPlainTextEdit::textChanged, this, &EventWindow::changed);
    connect(m_period, &QSpinBox::valueChanged, this, &EventWindow::changed);
    for (QComboBox *c : {m_unit, m_status, m_priority})
        connect(c, &QComboBox::currentIndexChanged, this, &EventWindow::changed);
    // The lead time and unit are usable only while the reminder is on and the event is editable.
    connect(m_remind, &QCheckBox::toggled, this, [this](bool on) {
        m_period->setEnabled(on && !m_readOnly);
        m_unit->setEnabled(on && !m_readOnly);
        changed();
    });

    auto *form = new QGridLayout;
    int r = 0;
    form->addWidget(new QLabel(QStringLiteral("Subject"), this), r, 0);
    form->addWidget(m_subject, r++, 1, 1, 3);
    form->addWidget(new QLabel(QStringLiteral("Location"), this), r, 0);
    form->addWidget(m_location, r++, 1, 1, 3);
    form->addWidget(new QLabel(QStringLiteral("Start "), this), r, 0);
    form->addLayout(startRow, r, 1);
    form->addWidget(new QLabel(QStringLiteral("Status"), this), r, 2);
    form->addWidget(m_status, r++, 3);
    form->addWidget(new QLabel(QStringLiteral("Finish"), this), r, 0);
    form->addLayout(finishRow, r, 1);
    form->addWidget(new QLabel(QStringLiteral("Priority"), this), r, 2);
    form->addWidget(m_priority, r++, 3);
    auto *remindRow = new QHBoxLayout;
    remindRow->addWidget(m_remind);
    remindRow->addWidget(m_period);
    remindRow->addWidget(m_unit);
    remindRow->addWidget(new QLabel(tr("before the start"), this));
    remindRow->addStretch();
    form->addLayout(remindRow, r++, 1, 1, 3);
    form->addWidget(m_initiatorLabel, r, 0);
    form->addWidget(m_initiator, r++, 1, 1, 3);
    form->setColumnStretch(1, 1);
    form->setColumnStretch(3, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);

    auto *main = new QVBoxLayout(this);
    main->addLayout(form);
    main->addWidget(new QLabel(QStringLiteral("Participants:"), this));
    main->addWidget(m_participants, 2);
    main->addWidget(new QLabel(tr("Notes"), this));
    main->addWidget(m_notes, 1);
    main->addLayout(buttons);
    ApplyFont(this);
    resize(640, 560);
}

void EventWindow::fill()
{
    // m_filling suppresses changed() while the widgets are set, so loading does not enable OK.
    m_filling = true;
    const EventRecord &e = m_event;
    m_subject->setText(e.subject);
    m_location->setText(e.location);
    m_notes->setPlainText(e.notes);
    m_startDate->setDate(e.start.date());
    m_startTime->setText(e.start.toString(QStringLiteral("hh:mm")));
    m_finishDate->setDate(e.finish.date());
    m_finishTime->setText(e.finish.toString(QStringLiteral("hh:mm")));
    m_remind->setChecked(e.remind);
    m_period->setValue(int(e.remPeriod));
    m_period->setEnabled(e.remind);
    m_unit->setEnabled(e.remind);
    SelectComboKey(m_status, qlonglong(e.status));
    SelectComboKey(m_priority, qlonglong(e.priority));
    SelectComboKey(m_unit, e.remUnit);
    m_participants->setRowCount(0);
    for (const Participant &p : std::as_const(m_stored)) {
        const int row = m_participants->rowCount();
        m_participants->insertRow(row);
        auto *name = new QTableWidgetItem(p.name);
        name->setData(kPersonRole, qlonglong(p.person));
        // Name cells are not editable: a person is chosen only through the picker, which keeps the
        // key and the text together.
        name->setFlags(name->flags() & ~Qt::ItemIsEditable);
        m_participants->setItem(row, 0, name);
        m_participants->setItem(row, 1, new QTableWidgetItem(p.notes));
    }
    ensureEmptyLastRow();
    // The window is read-only exactly when ownsEvent is false, that is for another user's stored
    // event; only then is the initiator shown.
    m_readOnly = !ownsEvent(e);
    m_initiatorLabel->setVisible(m_readOnly);
    m_initiator->setVisible(m_readOnly);
    m_initiator->setText(e.initiatorName);
    m_filling = false;
    updateCaption();
    // OK starts disabled because nothing has been edited yet.
    m_ok->setEnabled(false);
    if (m_readOnly) {
        MakeFormReadOnly(this);
        m_participants->setEditTriggers(QAbstractItemView::NoEditTriggers);
        m_period->setEnabled(false);
        m_unit->setEnabled(false);
        m_remind->setEnabled(false);
        m_ok->setEnabled(false);
    }
    m_subject->setFocus();
}

// Appends an empty row unless the last row already has neither a person nor notes; an empty table
// gets its first row.
void EventWindow::ensureEmptyLastRow()
{
    const int last = m_participants->rowCount() - 1;
    if (last >= 0) {
        const QTableWidgetItem *name = m_participants->item(last, 0);
        const QTableWidgetItem *notes = m_participants->item(last, 1);
        if ((!name || name->data(kPersonRole).toLongLong() == 0) &&
            (!notes || notes->text().isEmpty()))
            return;
    }
    // m_filling is saved and restored rather than cleared, because fill calls this while already
    // filling. While the new items are set, itemChanged then causes no changed() and no recursive
    // call here.
    const bool filling = m_filling;
    m_filling = true;
    const int row = m_participants->rowCount();
    m_participants->insertRow(row);
    auto *name = new QTableWidgetItem;
    name->setFlags(name->flags() & ~Qt::ItemIsEditable);
    m_participants->setItem(row, 0, name);
    m_participants->setItem(row, 1, new QTableWidgetItem);
    m_filling = filling;
}

void EventWindow::changed()
{
    // Ignored during fill and in a read-only window, so only the user's own edits enable OK.
    if (m_filling || m_readOnly) return;
    m_ok->setEnabled(true);
}

void EventWindow::updateCaption()
{
    const QString subject = m_subject->text();
    // An empty subject gives "New  -Event"; "Meeting" gives "Meeting -Event".
    setWindowTitle((subject.trimmed().isEmpty() ? QStringLiteral("New ") : subject) +
                   QStringLiteral(" -Event"));
}

QDateTime EventWindow::moment(QDateEdit *date, QLineEdit *box) const
{
    // "9:05" and "9:5" both parse as 09:05; text in neither form counts as 00:00.
    QTime t = QTime::fromString(box->text().trimmed(), QStringLiteral("h:mm"));
    if (!t.isValid()) t = QTime::fromString(box->text().trimmed(), QStringLiteral("h:m"));
    if (!t.isValid()) t = QTime(0, 0);
    // What was stored stays as it was while its day and time are left alone, even in the hour
    // the clocks skip; a time typed anew there moves past it.
    const QDateTime &kept = box == m_startTime ? m_event.start : m_event.finish;
    // Only date, hour and minute are compared, so a stored value with seconds is still kept when
    // the box shows its hh:mm.
    if (kept.date() == date->date() && kept.time().hour() == t.hour() &&
        kept.time().minute() == t.minute())
        return kept;
    return localDateTime(date->date(), t);
}

// Rewrites the box in hh:mm form, so "9:5" becomes "09:05" and unreadable text becomes "00:00". It
// runs on focus-out and before storing.
void EventWindow::timeLeft(QLineEdit *box, QDateEdit *date)
{
    box->setText(moment(date, box).toString(QStringLiteral("hh:mm")));
}

// Steps from the parsed time, and the date edit takes the result's date, so a step past midnight
// moves the day too.
void EventWindow::stepTime(QLineEdit *box, QDateEdit *date, int minutes)
{
    if (m_readOnly) return;
    const QDateTime next = addWallMinutes(moment(date, box), minutes);
    date->setDate(next.date());
    box->setText(next.toString(QStringLiteral("hh:mm")));
    changed();
}

void EventWindow::pickPerson(int row)
{
    // The current person is preselected in the navigator, and a result of 0 or below changes
    // nothing. Only a query failure is reported; if the person's row is gone, the cell stays as it
    // was.
    if (m_readOnly || row < 0 || row >= m_participants->rowCount()) return;
    const QTableWidgetItem *name = m_participants->item(row, 0);
    const long current = name ? long(name->data(kPersonRole).toLongLong()) : 0;
    const long person = Navigator::current().pickRecord(QStringLiteral("Person"), current, this);
    if (person <= 0) return;
    Recordset rs;
    if (Status st = OpenRecordset(rs, QStringLiteral("select FirstName,MiddleName,LastName from "
                                                     "Person where PKey=%1")
                                          .arg(person));
        !st || rs.eof()) {
        if (!st)
            Session::current().prompter().message(st.error(), windowTitle(),
                                                  Prompter::Icon::Warning);
        return;
    }
    const QString middle = NullToEmpty(rs.value(1));
    // The name reads "First Middle Last", with an empty middle name and its space left out.
    const QString text = NullToEmpty(rs.value(0)) + QLatin1Char(' ') +
                         (middle.isEmpty() ? QString() : middle + QLatin1Char(' ')) +
                         NullToEmpty(rs.value(2));
    setParticipant(row, person, text);
}

// When this fills the last, empty row, ensureEmptyLastRow appends a new empty one.
void EventWindow::setParticipant(int row, long person, const QString &name)
{
    if (m_readOnly || row < 0 || row >= m_participants->rowCount()) return;
    QTableWidgetItem *item = m_participants->item(row, 0);
    // m_filling keeps the name change from being handled as an edit through itemChanged; changed
    // is called once below instead.
    m_filling = true;
    item->setText(name);
    item->setData(kPersonRole, qlonglong(person));
    m_filling = false;
    ensureEmptyLastRow();
    changed();
}

void EventWindow::removeParticipant(int row)
{
    // The last row is excluded, so the empty row kept for adding can never be removed.
    if (m_readOnly || row < 0 || row >= m_participants->rowCount() - 1) return;
    m_participants->removeRow(row);
    changed();
}

// Rows without a name are left out, and so are any notes typed into them; this also drops the
// trailing empty row. Every key is 0, because saveEvent matches stored rows by position, not by
// key.
QVector<Participant> EventWindow::participantRows() const
{
    QVector<Participant> out;
    for (int r = 0; r < m_participants->rowCount(); ++r) {
        const QTableWidgetItem *name = m_participants->item(r, 0);
        const QTableWidgetItem *notes = m_participants->item(r, 1);
        if (!name || name->text().trimmed().isEmpty()) continue;
        out.append({0, long(name->data(kPersonRole).toLongLong()), name->text(),
                    notes ? notes->text() : QString()});
    }
    return out;
}

bool EventWindow::save()
{
    // The window closes only after a successful store; on failure it stays open with what was
    // typed.
    if (!store()) return false;
    close();
    return true;
}

bool EventWindow::store()
{
    if (m_readOnly) return false;
    // The boxes are normalized first, so what the window shows matches the times that are saved.
    timeLeft(m_startTime, m_startDate);
    timeLeft(m_finishTime, m_finishDate);
    // Starting from m_event keeps the key, owner and initiator, which the widgets do not hold.
    EventRecord e = m_event;
    e.subject = m_subject->text().trimmed();
    e.location = m_location->text();
    e.notes = m_notes->toPlainText();
    e.start = moment(m_startDate, m_startTime);
    e.finish = moment(m_finishDate, m_finishTime);
    e.remind = m_remind->isChecked();
    e.remPeriod = m_period->value();
    e.remUnit = int(ComboKey(m_unit));
    e.status = ComboKey(m_status);
    e.priority = ComboKey(m_priority);
    // The subject is checked here as well as in saveEvent, so focus can go to the subject box. OK
    // stays disabled until the next edit.
    if (e.subject.isEmpty()) {
        Session::current().prompter().message(QStringLiteral("You should enter a subject"),
                                              windowTitle(), Prompter::Icon::Information);
        m_subject->setFocus();
        m_ok->setEnabled(false);
        return false;
    }
    // saveEvent updates `e` with what was stored, including swapped dates and a new key, and `e`
    // becomes m_event.
    const auto key = saveEvent(e, participantRows());
    if (!key) {
        Session::current().prompter().message(key.error(), windowTitle(), Prompter::Icon::Critical);
        return false;
    }
    m_event = e;
    pbTekKey = key.value();
    setProperty("pbTekKey", qlonglong(pbTekKey));
    // pbOk marks a completed save, while Cancel sets it false. OK is disabled because nothing is
    // pending now.
    pbOk = true;
    m_ok->setEnabled(false);
    // Emitted after each successful store with the start day and the key.
    emit saved(e.start.date(), key.value());
    return true;
}

void EventWindow::closeEvent(QCloseEvent *event)
{
    // An enabled OK marks pending edits. Declining the question closes without saving.
    if (m_ok->isEnabled() && !m_readOnly) {
        raise();
        if (AskSaveChanges() && !store()) {
            event->ignore(); // the save failed: what was typed stays
            return;
        }
    }
    // The location hints are written back only for an editable window, and the outcome of the
    // write is passed to reportFileWrite.
    if (!m_readOnly) {
        const Status st = SaveHintList(m_hints, m_location, kHintFile);
        reportFileWrite(st);
    }
    event->accept();
}

bool EventWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut) {
        // Leaving a time box rewrites its text in hh:mm form.
        if (watched == m_startTime) timeLeft(m_startTime, m_startDate);
        if (watched == m_finishTime) timeLeft(m_finishTime, m_finishDate);
    }
    // F4 anywhere, or Return in the name column, opens the picker; Delete in the name column
    // removes the row. Both keys are consumed so the table does not act on them too. Other keys,
    // such as typing in the notes column, pass on.
    if (watched == m_participants && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const int row = m_participants->currentRow();
        if (key->key() == Qt::Key_F4 ||
            (key->key() == Qt::Key_Return && m_participants->currentColumn() == 0)) {
            pickPerson(row);
            return true;
        }
        if (key->key() == Qt::Key_Delete && m_participants->currentColumn() == 0) {
            removeParticipant(row);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace velmora
