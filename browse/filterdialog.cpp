/*
 * Builds a filter window from a FilterDefinition and moves values between its controls and a
 * FilterState. The constructor lays out one grid row per condition in shown order and files each
 * control in m_controls under the key its value is saved under. Form_Load fills the status and
 * priority combos, then shows the saved state. OK reads the controls back into a state, writes it
 * with the filter on, and builds the condition from that same state. Cancel or closing writes only
 * the status, as off. The dialog keeps a reference to the definition and lambdas that refer into
 * it, so the definition must outlive the window.
 */
#include "browse/filterdialog.h"

#include "browse/filterclause.h"

#include "core/conversions.h"
#include "core/dataaccess.h"
#include "core/lookups.h"
#include "core/programfolder.h"
#include "core/recordset.h"
#include "core/session.h"
#include "shell/combos.h"
#include "shell/navigator.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

namespace {

using C = FilterCondition;

// Dynamic property on a Pick row's read-only name box that holds the picked record's key; 0 means
// nothing is picked. pick, showState and stateOfControls all read or set it under this one name.
const char *kKeyProperty = "recordKey";

// Shows the text as a critical message through the current session's prompter.
void tellError(const QString &text)
{
    Session::current().prompter().message(text, QString(), Prompter::Icon::Critical);
}

// The combo is editable, so an operator can be typed as well as chosen. Numbers offer > = <> <,
// and texts offer Like = <>. Index -1 makes it start blank rather than on the first operator.
QComboBox *operatorCombo(bool numbers, QWidget *parent)
{
    auto *combo = new QComboBox(parent);
    combo->setEditable(true);
    combo->addItems(
        numbers ? QStringList{QStringLiteral(">"), QStringLiteral("="), QStringLiteral("<>"),
                              QStringLiteral("<")}
                : QStringList{QStringLiteral("Like"), QStringLiteral("="), QStringLiteral("<>")});
    combo->setCurrentIndex(-1);
    combo->setMinimumContentsLength(5);
    return combo;
}

// Starts on today and uses the whole-year short date format, so a saved date is shown without a
// two-digit year.
QDateEdit *datePicker(QWidget *parent)
{
    auto *edit = new QDateEdit(QDate::currentDate(), parent);
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(shortDateFormatWholeYear());
    return edit;
}

// Disabled conditions show the pale blue the program has always used.
void paintEnabled(QWidget *w, bool on)
{
    w->setEnabled(on);
    QPalette p = w->palette();
    // The same base colour goes into all three colour groups, so the row stays white or blue
    // whether the window is active or inactive and whether the widget is disabled.
    const QColor back = on ? QColor(Qt::white) : QColor(0xC0, 0xC0, 0xFF);
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        p.setColor(g, QPalette::Base, back);
    w->setPalette(p);
}

} // namespace

// A key of 0 or below gives "" without a query. Any kind other than "Person" or "Company" is read
// from the Project table. Column 1, the full name, wins unless it is empty: a company with an
// empty FullName shows its CompanyName. A failed open or a missing row gives "".
QString pickedRecordName(const QString &kind, long key)
{
    if (key <= 0) return QString();
    if (kind == u"Person") return GetPersonName(key);
    const bool company = kind == u"Company";
    Recordset rs;
    const QString sql =
        company ? QStringLiteral("select CompanyName,FullName from Company where PKey=")
                : QStringLiteral("select ProjectName,PrFullName from Project where PKey=");
    if (!OpenRecordset(rs, sql + QString::number(key)) || rs.eof()) return QString();
    const QString full = rs.value(1).toString();
    return full.isEmpty() ? rs.value(0).toString() : full;
}

// Columns are laid out as: 0 for the check box, 1 to 4 for the controls, 5 for a picker button.
// Stretching columns 2 and 4 lets the value fields take the extra width. Rows follow shown(),
// which is the keys order, not the clause order of conditions.
FilterDialog::FilterDialog(const FilterDefinition &definition, QWidget *parent)
    : QDialog(parent)
    , pbCurrent_Form(definition.form)
    , m_definition(definition)
    , m_ini(settingsFile())
{
    setObjectName(definition.form);
    setWindowTitle(definition.caption);
    auto *grid = new QGridLayout;
    grid->setColumnStretch(2, 1);
    grid->setColumnStretch(4, 1);
    int row = 0;
    for (const FilterCondition *c : definition.shown())
        buildRow(*c, grid, row++);

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    // As the default button, OK is what Enter triggers.
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(cmdOK, QDialogButtonBox::AcceptRole);
    buttons->addButton(cmdCancel, QDialogButtonBox::RejectRole);
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, &FilterDialog::cmdCancel_Click);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch(1);
    layout->addWidget(buttons);
    setMinimumWidth(520);
}

// Each control is registered under its saved key. Dates and Range put first across columns 1–2, a
// "to" label in 3 and second in 4. Text and Number put the operator in 1 and the value across 2–4.
// Lookup spans 1–4. Pick puts the name across 1–4 and its button in 5.
void FilterDialog::buildRow(const FilterCondition &c, QGridLayout *grid, int row)
{
    auto *check = new QCheckBox(tr(c.label.toUtf8().constData()), this);
    check->setObjectName(c.check);
    m_controls.insert(c.check, check);
    grid->addWidget(check, row, 0);
    auto add = [&](const QString &name, QWidget *w, int column, int span = 1) {
        w->setObjectName(name);
        m_controls.insert(name, w);
        grid->addWidget(w, row, column, 1, span);
    };
    auto toLabel = [&] {
        auto *to = new QLabel(tr("to"), this);
        to->setAlignment(Qt::AlignCenter);
        grid->addWidget(to, row, 3);
    };
    switch (c.type) {
    case C::Dates:
        add(c.first, datePicker(this), 1, 2);
        toLabel();
        add(c.second, datePicker(this), 4);
        break;
    case C::Range:
        add(c.first, new QLineEdit(this), 1, 2);
        toLabel();
        add(c.second, new QLineEdit(this), 4);
        break;
    case C::Text:
    case C::Number: {
        add(c.first, operatorCombo(c.type == C::Number, this), 1);
        auto *value = new QLineEdit(this);
        add(c.second, value, 2, 3);
        break;
    }
    case C::Lookup:
        add(c.first, new QComboBox(this), 1, 4);
        break;
    case C::Pick: {
        auto *name = new QLineEdit(this);
        name->setReadOnly(true);
        name->setProperty(kKeyProperty, 0);
        add(c.first, name, 1, 4);
        auto *button = new QPushButton(QStringLiteral("..."), this);
        button->setAutoDefault(false);
        button->setFixedWidth(button->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 16);
        // The button's name is "cmd" plus the key after its three-letter prefix, so "txtManager"
        // gives "cmdManager". enableRow and pick rebuild the name the same way, so all three must
        // stay in step.
        const QString buttonName = QStringLiteral("cmd") + c.first.mid(3);
        add(buttonName, button, 5);
        // c is captured by reference. It points into m_definition.conditions, which is why the
        // definition must live as long as the dialog.
        connect(button, &QPushButton::clicked, this, [this, &c] { pick(c); });
        break;
    }
    }
    connect(check, &QCheckBox::toggled, this, [this, &c] { enableRow(c); });
    // Called once here so a new row, whose box starts unticked, starts disabled and blue.
    enableRow(c);
}

// Disables or enables the row's controls to match its check box. For Pick and Lookup, second is
// empty; no control is filed under "", so the null check skips it.
void FilterDialog::enableRow(const FilterCondition &c)
{
    const bool on = static_cast<QCheckBox *>(m_controls.value(c.check))->isChecked();
    for (const QString &name : {c.first, c.second})
        if (QWidget *w = m_controls.value(name)) paintEnabled(w, on);
    if (c.type == C::Pick)
        if (QWidget *b = m_controls.value(QStringLiteral("cmd") + c.first.mid(3)))
            b->setEnabled(on);
}

// The current key is handed to the picker with the button. A result of 0 or below, such as when no
// record is chosen, keeps the earlier pick unchanged.
void FilterDialog::pick(const FilterCondition &c)
{
    auto *name = static_cast<QLineEdit *>(m_controls.value(c.first));
    QWidget *button = m_controls.value(QStringLiteral("cmd") + c.first.mid(3));
    const long current = name->property(kKeyProperty).toLongLong();
    const long key = Navigator::current().pickRecord(c.source, current, button);
    if (key <= 0) return;
    name->setProperty(kKeyProperty, qlonglong(key));
    name->setText(pickedRecordName(c.source, key));
}

// Lookup combos are filled before showState so SelectComboKey can find the saved key among their
// entries. Any Lookup whose source is not "Status" is filled as a priority.
bool FilterDialog::Form_Load()
{
    bool filled = true;
    for (const FilterCondition &c : m_definition.conditions) {
        if (c.type != C::Lookup) continue;
        auto *combo = static_cast<QComboBox *>(m_controls.value(c.first));
        // The fill call is placed before "&& filled" so a failed combo does not skip filling the
        // ones after it.
        filled = (c.source == u"Status" ? FillStatus(combo) : FillPriority(combo)) && filled;
    }
    showState(FilterState::read(m_definition, m_ini));
    if (!filled) ShowAdoErrors();
    return filled;
}

// For every condition this sets the check box, then the controls by type, then repaints the row. A
// date that does not read shows as today. A Pick caption is looked up again from the database each
// time.
void FilterDialog::showState(const FilterState &state)
{
    for (const FilterCondition &c : m_definition.conditions) {
        static_cast<QCheckBox *>(m_controls.value(c.check))->setChecked(state.checked(c.check));
        switch (c.type) {
        case C::Dates:
            for (const QString &k : {c.first, c.second})
                static_cast<QDateEdit *>(m_controls.value(k))->setDate(state.date(k));
            break;
        case C::Range:
            for (const QString &k : {c.first, c.second})
                static_cast<QLineEdit *>(m_controls.value(k))->setText(state.value(k));
            break;
        case C::Text:
        case C::Number:
            static_cast<QComboBox *>(m_controls.value(c.first))
                ->setCurrentText(state.value(c.first));
            static_cast<QLineEdit *>(m_controls.value(c.second))->setText(state.value(c.second));
            break;
        case C::Lookup:
            SelectComboKey(static_cast<QComboBox *>(m_controls.value(c.first)),
                           qlonglong(state.keyOf(c.first)));
            break;
        case C::Pick: {
            auto *name = static_cast<QLineEdit *>(m_controls.value(c.first));
            const long key = state.keyOf(c.first);
            name->setProperty(kKeyProperty, qlonglong(key));
            name->setText(pickedRecordName(c.source, key));
            break;
        }
        }
        enableRow(c);
    }
}

// Starts from every key's default and then overwrites each one from the controls. A ticked Lookup
// with no key chosen is saved as unticked with key "0", so an empty status or priority never
// narrows the list.
FilterState FilterDialog::stateOfControls() const
{
    FilterState state(m_definition);
    for (const FilterCondition &c : m_definition.conditions) {
        state.setChecked(c.check, static_cast<QCheckBox *>(m_controls.value(c.check))->isChecked());
        switch (c.type) {
        case C::Dates:
            for (const QString &k : {c.first, c.second})
                state.setDate(k, static_cast<QDateEdit *>(m_controls.value(k))->date());
            break;
        case C::Range:
            for (const QString &k : {c.first, c.second})
                state.setValue(k, static_cast<QLineEdit *>(m_controls.value(k))->text());
            break;
        case C::Text:
        case C::Number:
            state.setValue(c.first,
                           static_cast<QComboBox *>(m_controls.value(c.first))->currentText());
            state.setValue(c.second, static_cast<QLineEdit *>(m_controls.value(c.second))->text());
            break;
        case C::Lookup: {
            const long key = ComboKey(static_cast<QComboBox *>(m_controls.value(c.first)));
            state.setKey(c.first, key);
            if (key <= 0) state.setChecked(c.check, false);
            break;
        }
        case C::Pick:
            state.setKey(c.first,
                         long(m_controls.value(c.first)->property(kKeyProperty).toLongLong()));
            break;
        }
    }
    return state;
}

// The order matters: read the controls, fill empty range ends, then write with the filter on. If
// the write fails, the window stays open and the outputs are left unchanged. showState then puts
// the filled "to" texts and any unticked empty lookups back on screen. The condition comes from
// the state that was saved.
bool FilterDialog::cmdOK_Click()
{
    FilterState state = stateOfControls();
    state.fillRangeEnds();
    if (const Status saved = state.write(m_ini, true); !saved) {
        tellError(saved.error());
        return false;
    }
    showState(state);
    pbFilter_String = filterCondition(state);
    pbFilterIni = true;
    accept();
    return true;
}

void FilterDialog::cmdCancel_Click()
{
    reject();
}

// The outputs are cleared before the write, so the caller sees no filter even when writing the
// status fails. Only the status key is written, so the values stay for the next opening.
void FilterDialog::reject()
{
    pbFilterIni = false;
    pbFilter_String.clear();
    // The list drops the filter whatever happens here; a file that cannot be written is told.
    if (const Status off = FilterState::setOn(m_ini, m_definition, false); !off)
        tellError(off.error());
    QDialog::reject();
}

void FilterDialog::showEvent(QShowEvent *event)
{
    // The base handler runs first. If no named control is enabled, focus stays where Qt put it.
    QDialog::showEvent(event);
    // Focus to the first combo that can take it, else the first text box.
    for (const char *type : {"QComboBox", "QLineEdit"})
        for (const FilterCondition *c : m_definition.shown())
            for (const QString &name : {c->first, c->second})
                if (QWidget *w = m_controls.value(name); w && w->inherits(type) && w->isEnabled()) {
                    w->setFocus();
                    return;
                }
}

} // namespace velmora
