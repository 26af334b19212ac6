/*
 * Edits one person: builds the general tab and the grids, and loads the record into the boxes.
 * EditorFrame drives loading, checking and saving through the overrides here. Saving gathers the
 * boxes into PersonFields and adds the detail lists whose grids were loaded and changed.
 * PersonSave::save receives this as a PersonSaveRequest, either early (fields only, for a key) or
 * in full. Six address and work boxes share hint lists read at load and written after a save and
 * on close. Double-clicking the e-mail or company box opens mail or the company's editor.
 */
#include "edit/personeditor.h"
#include "report/recordvalues.h"

#include "core/conversions.h"
#include "core/dataaccess.h"
#include "core/session.h"
#include "edit/dropdownlist.h"
#include "edit/editgrid.h"
#include "edit/editorrecord.h"
#include "edit/editorsupport.h"
#include "edit/optionaldateedit.h"
#include "shell/combos.h"
#include "shell/desktophelpers.h"
#include "shell/hintlist.h"
#include "shell/navigator.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

namespace velmora {

namespace {

constexpr long kBackColor = 0xF2E9E1; // a light blue-grey
using EditorSupport::inRow;
using EditorSupport::setTag;
using EditorSupport::tagOf;

// The six hint lists: file and box, in the order of m_hints.
enum Hint { City, Country, Zip, State, Department, JobTitle };
// These files match the Hint order, m_hints, and the box arrays in wireChanges and saveHintLists.
// All four must list City, Country, Zip, State, Department, JobTitle in the same order.
const char *const kHintFiles[] = {"afcity.dat",  "afcountry.dat",    "afzip.dat",
                                  "afstate.dat", "afdepartment.dat", "afjobtitle.dat"};

} // namespace

PersonEditor::PersonEditor(QWidget *parent)
    : EditorFrame({QStringLiteral("Person"), QStringLiteral("PersonEdit"), QStringLiteral("person"),
                   1011, kBackColor},
                  parent)
{
    // The boxes must exist before wireChanges connects them, so the tab and grids are built first.
    addPage(buildGeneralTab(), QStringLiteral("General"), "general");
    buildGrids();
    resize(800, 470);
    wireChanges();
}

PersonEditor::~PersonEditor() = default;

QWidget *PersonEditor::buildGeneralTab()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("FrameGeneral"));
    cmbTitle = new QComboBox(page);
    cmbTitle->setEditable(true);
    cmbTitle->addItems({QStringLiteral("Mr."), QStringLiteral("Ms."), QStringLiteral("Dr.")});
    // With no item chosen, a person without a title shows an empty box rather than the first
    // title.
    cmbTitle->setCurrentIndex(-1);
    cmbTitle->setFixedWidth(70);
    txtFirstName = new QLineEdit(page);
    txtMiddleName = new QLineEdit(page);
    txtLastName = new QLineEdit(page);
    dtBirthday = new OptionalDateEdit(page);
    txtSuffix = new QLineEdit(page);
    txtSuffix->setFixedWidth(70);
    txtCompany = new QLineEdit(page);
    cmdCompany = EditorSupport::chooserButton(page);
    cmdCompany->setToolTip(tr("Choose the company"));
    txtDepartment = new QLineEdit(page);
    txtJobTitle = new QLineEdit(page);
    txtFax = new QLineEdit(page);
    txtAddress = new QLineEdit(page);
    txtAddress2 = new QLineEdit(page);
    txtAddress3 = new QLineEdit(page);
    txtPhone2 = new QLineEdit(page);
    txtCity = new QLineEdit(page);
    txtState = new QLineEdit(page);
    txtCountry = new QLineEdit(page);
    txtPostalCode = new QLineEdit(page);
    txtPhone = new QLineEdit(page);
    txtEmailAddress = new QLineEdit(page);
    txtEmailAddress->setToolTip(tr("Double-click to write an e-mail"));
    cmbCategory = new QComboBox(page);
    cmbType = new QComboBox(page);
    txtHourlyRate = new QLineEdit(page);
    txtHourlyRate->setAlignment(Qt::AlignRight);
    txtMobilePhone = new QLineEdit(page);
    txtWebPage = new QLineEdit(page);
    txtNotes = new QPlainTextEdit(page);
    // One hidden list per hint; installAutoComplete in wireChanges ties each to its box.
    for (QListWidget *&hint : m_hints) {
        hint = new QListWidget(page);
        hint->hide();
    }

    auto *grid = new QGridLayout(page);
    grid->setContentsMargins(12, 10, 12, 10);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    auto label = [page](const QString &text) { return new QLabel(text, page); };
    // The labels the person report prints read the same table as the report.
    const RecordForm &form = *recordForm(QStringLiteral("Person"));
    // The captions are looked up by field name in the Person form, so a renamed field there
    // changes the label here too.
    auto caption = [&form](const char *field) { return form.caption(QLatin1String(field)); };
    // Name line across the whole width.
    grid->addWidget(label(QStringLiteral("Title")), 0, 0);
    grid->addWidget(label(QStringLiteral("First Name")), 0, 1);
    grid->addWidget(label(QStringLiteral("Middle Name")), 0, 2);
    grid->addWidget(label(QStringLiteral("Last Name")), 0, 3);
    grid->addWidget(label(QStringLiteral("Suffix")), 0, 4);
    grid->addWidget(label(caption("Birthday")), 0, 5);
    grid->addWidget(cmbTitle, 1, 0);
    grid->addWidget(txtFirstName, 1, 1);
    grid->addWidget(txtMiddleName, 1, 2);
    grid->addWidget(txtLastName, 1, 3);
    grid->addWidget(txtSuffix, 1, 4);
    grid->addWidget(dtBirthday, 1, 5);

    // Left: work; right: address.
    auto *left = new QGridLayout;
    left->setHorizontalSpacing(8);
    left->setVerticalSpacing(6);
    int r = 0;
    // Each call fills one row and moves r on, so r ends just past the last row. The stretch set
    // there pushes the rows to the top.
    const auto addLeft = [&](const QString &text, QWidget *w) {
        left->addWidget(label(text), r, 0);
        left->addWidget(w, r++, 1);
    };
    addLeft(caption("Company"), inRow(page, {txtCompany, cmdCompany}));
    addLeft(caption("Department"), txtDepartment);
    addLeft(caption("JobTitle"), txtJobTitle);
    addLeft(QStringLiteral("Category"), cmbCategory);
    addLeft(QStringLiteral("Type"), cmbType);
    addLeft(caption("HourlyRate"), txtHourlyRate);
    addLeft(caption("MobilePhone"), txtMobilePhone);
    addLeft(caption("Webpage"), txtWebPage);
    addLeft(caption("Fax"), txtFax);
    left->setRowStretch(r, 1);

    auto *right = new QGridLayout;
    right->setHorizontalSpacing(8);
    right->setVerticalSpacing(6);
    // The closing caption labels the block of address rows 0 to 3: three street lines and the
    // second phone.
    right->addWidget(label(form.closingCaption), 0, 0);
    right->addWidget(txtAddress, 0, 1, 1, 3);
    right->addWidget(txtAddress2, 1, 1, 1, 3);
    right->addWidget(txtAddress3, 2, 1, 1, 3);
    right->addWidget(txtPhone2, 3, 1, 1, 3);
    right->addWidget(label(QStringLiteral("City:")), 4, 0);
    right->addWidget(txtCity, 4, 1);
    right->addWidget(label(QStringLiteral("State:")), 4, 2);
    right->addWidget(txtState, 4, 3);
    right->addWidget(label(QStringLiteral("Country:")), 5, 0);
    right->addWidget(txtCountry, 5, 1);
    right->addWidget(label(QStringLiteral("Zip:")), 5, 2);
    right->addWidget(txtPostalCode, 5, 3);
    right->addWidget(label(caption("Phone")), 6, 0);
    right->addWidget(txtPhone, 6, 1, 1, 3);
    right->addWidget(label(caption("Email")), 7, 0);
    right->addWidget(txtEmailAddress, 7, 1, 1, 3);
    lblNotes = label(QStringLiteral("Notes"));
    right->addWidget(lblNotes, 8, 0, Qt::AlignTop);
    right->addWidget(txtNotes, 8, 1, 1, 3);
    right->setRowStretch(8, 1);
    right->setColumnStretch(1, 1);
    right->setColumnStretch(3, 1);

    // The work block spans the first three columns and the address block the last three, under the
    // name line's six columns.
    grid->addLayout(left, 2, 0, 1, 3, Qt::AlignTop);
    grid->addLayout(right, 2, 3, 1, 3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(2, 1);
    return page;
}

void PersonEditor::wireChanges()
{
    // textEdited fires only when the user types, not for setText. Loading a record therefore does
    // not report these boxes as changed.
    for (QLineEdit *e :
         {txtFirstName,  txtMiddleName,  txtLastName, txtSuffix,     txtCompany,  txtDepartment,
          txtJobTitle,   txtFax,         txtAddress,  txtAddress2,   txtAddress3, txtPhone2,
          txtCity,       txtState,       txtCountry,  txtPostalCode, txtPhone,    txtEmailAddress,
          txtHourlyRate, txtMobilePhone, txtWebPage})
        connect(e, &QLineEdit::textEdited, this, &PersonEditor::changed);
    // The title follows textChanged, so it also updates when a record is loaded.
    for (QLineEdit *e : {txtFirstName, txtLastName})
        connect(e, &QLineEdit::textChanged, this, &PersonEditor::updateTitle);
    connect(cmbTitle, &QComboBox::currentTextChanged, this, &PersonEditor::changed);
    for (QComboBox *c : {cmbCategory, cmbType})
        connect(c, &QComboBox::activated, this, &PersonEditor::changed);
    connect(dtBirthday, &QDateEdit::dateChanged, this, &PersonEditor::changed);
    connect(txtNotes, &QPlainTextEdit::textChanged, this, &PersonEditor::changed);
    connect(cmdCompany, &QPushButton::clicked, this, &PersonEditor::pickCompany);
    // A name typed over the chosen company's is another company: the key goes with it.
    EditorSupport::keepKeyWithName(txtCompany);
    // This is the same order as kHintFiles, so box i pairs with hint list i.
    QLineEdit *boxes[] = {txtCity, txtCountry, txtPostalCode, txtState, txtDepartment, txtJobTitle};
    for (int i = 0; i < 6; ++i)
        installAutoComplete(boxes[i], m_hints[i]);
    txtEmailAddress->installEventFilter(this);
    txtCompany->installEventFilter(this);
}

bool PersonEditor::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        // Returning true consumes the double-click, so the box does not also select a word.
        if (watched == txtEmailAddress && !txtEmailAddress->text().trimmed().isEmpty()) {
            OpenMailTo(txtEmailAddress->text().trimmed(), QStringLiteral("From"), QString());
            return true;
        }
        // Only a company chosen from the list (a key above 0) has an editor to open; typed text
        // does not.
        if (watched == txtCompany && companyKey() > 0) {
            openCompany();
            return true;
        }
    }
    return EditorFrame::eventFilter(watched, event);
}

QString PersonEditor::title() const
{
    const QString name = (txtFirstName->text() + QLatin1Char(' ') + txtLastName->text()).trimmed();
    // Example: a first name only gives that name plus " - Person"; two blank names give "New -
    // Person".
    return (name.isEmpty() ? QStringLiteral("New") : name) + QStringLiteral(" - Person");
}

long PersonEditor::companyKey() const
{
    return tagOf(txtCompany);
}

void PersonEditor::showCompany(long key)
{
    const auto name = EditorRecord::companyName(key);
    if (!name) {
        showError(name.error());
        return;
    }
    // An empty name leaves the box as it is; an error is shown and changes nothing.
    if (!name->isEmpty()) EditorSupport::choose(txtCompany, key, *name);
}

bool PersonEditor::loadRecord()
{
    // The record is read with pbCompany as its CompanyKey, the company set by open from the
    // request.
    if (!readRecord({{QStringLiteral("CompanyKey"), qlonglong(pbCompany)}}) ||
        !showClasses(cmbCategory, cmbType, QStringLiteral("Person")))
        return false;
    const Recordset &r = m_record;
    const auto text = [&r](const char *field) {
        return NullToEmpty(r.value(QLatin1String(field)));
    };
    cmbTitle->setCurrentText(text("Title"));
    txtFirstName->setText(text("FirstName"));
    txtMiddleName->setText(text("MiddleName"));
    txtLastName->setText(text("LastName"));
    txtSuffix->setText(text("Suffix"));
    txtDepartment->setText(text("Department"));
    txtJobTitle->setText(text("JobTitle"));
    txtFax->setText(text("Fax"));
    txtAddress->setText(text("Street"));
    txtAddress2->setText(text("Street2"));
    txtAddress3->setText(text("Street3"));
    txtPhone2->setText(text("Phone2"));
    txtCity->setText(text("City"));
    txtState->setText(text("State"));
    txtCountry->setText(text("Country"));
    txtPostalCode->setText(text("PostalCode"));
    txtPhone->setText(text("Phone"));
    txtEmailAddress->setText(text("EmailAddress"));
    txtMobilePhone->setText(text("MobilePhone"));
    txtWebPage->setText(text("Webpage"));
    txtHourlyRate->setText(
        QString::number(ToDouble(r.value(QStringLiteral("HourlyRate"))), 'f', 2));
    // An unknown birthday stays unknown; the picker of a new person opens thirty years back.
    const QVariant birthday = r.value(QStringLiteral("Birthday"));
    dtBirthday->setValue(isNull(birthday) ? std::nullopt
                                          : std::optional<QDate>(ToDateOrToday(birthday).date()));
    // This is set on every load. It only matters while the box is empty, when the picker opens
    // there.
    dtBirthday->setPickerStart(QDate::currentDate().addYears(-30));
    // Notes are shown only when the loaded record has that field.
    const bool hasNotes = FieldIndex(r, QStringLiteral("Notes")) >= 0;
    txtNotes->setVisible(hasNotes);
    lblNotes->setVisible(hasNotes);
    if (hasNotes) txtNotes->setPlainText(text("Notes"));
    const long company = ToLong(r.value(QStringLiteral("CompanyKey")));
    EditorSupport::choose(txtCompany, company, text("Company"));
    // The stored Company text is shown first. For a key, the name is then read from the company
    // itself, replacing that text when it is not empty.
    if (company > 0) showCompany(company);

    QComboBox statuses;
    // A throwaway combo fills the status list. Its texts and data are copied into List2, with each
    // status's data under Qt::UserRole.
    FillStatusList(&statuses);
    for (int i = 0; i < statuses.count(); ++i) {
        auto *item = new QListWidgetItem(statuses.itemText(i), List2);
        item->setData(Qt::UserRole, statuses.itemData(i));
    }
    for (const char *type : {"Email", "Letter", "Call", "Fax", "Meeting"})
        List1->addItem(QLatin1String(type));
    for (int i = 0; i < 6; ++i)
        LoadHintList(m_hints[i], QLatin1String(kHintFiles[i]));
    // Job lines held for an earlier record are forgotten, so jobs start from what this record has
    // stored.
    m_pending.clear();
    cmbTitle->setFocus();
    return true;
}

void PersonEditor::lockControls()
{
    cmdCompany->setEnabled(false);
    cmbTitle->setEnabled(false);
    txtNotes->setReadOnly(true);
}

void PersonEditor::pickCompany()
{
    pickInto(txtCompany, QStringLiteral("Company"), cmdCompany, EditorRecord::companyName);
}

void PersonEditor::openCompany()
{
    // The request captures companyKey() before the editor opens, to compare against afterwards.
    const EditorRequest request =
        EditorSupport::editorRequest(QStringLiteral("Company"), companyKey(), this);
    // The company's name may have changed there; this person's choice stays the same company.
    if (Navigator::current().openEditorFor(request) > 0 && companyKey() == request.key)
        showCompany(request.key);
}

// --- saving

PersonFields PersonEditor::fields() const
{
    PersonFields f;
    f.title = cmbTitle->currentText();
    f.firstName = txtFirstName->text();
    f.middleName = txtMiddleName->text();
    f.lastName = txtLastName->text();
    f.suffix = txtSuffix->text();
    f.street = txtAddress->text();
    f.street2 = txtAddress2->text();
    f.street3 = txtAddress3->text();
    f.phone = txtPhone->text();
    f.phone2 = txtPhone2->text();
    f.mobilePhone = txtMobilePhone->text();
    f.city = txtCity->text();
    f.country = txtCountry->text();
    f.state = txtState->text();
    f.postalCode = txtPostalCode->text();
    f.email = txtEmailAddress->text();
    f.webpage = txtWebPage->text();
    f.department = txtDepartment->text();
    f.jobTitle = txtJobTitle->text();
    f.fax = txtFax->text();
    f.companyKey = companyKey();
    f.company = txtCompany->text();
    f.birthday = dtBirthday->value();
    f.hourlyRate = ToDouble(txtHourlyRate->text());
    f.type = ComboKey(cmbType);
    f.category = ComboKey(cmbCategory);
    f.notes = txtNotes->toPlainText();
    return f;
}

bool PersonEditor::checkFields()
{
    // One name is enough; both blank after trimming refuses the save and puts focus on the first
    // name.
    if (!txtFirstName->text().trimmed().isEmpty() || !txtLastName->text().trimmed().isEmpty())
        return true;
    refuse(QStringLiteral("You should enter Person Name"), txtFirstName);
    return false;
}

PersonSaveRequest PersonEditor::request(bool preSave)
{
    PersonSaveRequest r;
    r.key = m_key;
    r.fields = fields();
    r.preSave = preSave;
    // An early save sends only the key and the boxes, so the record gets a key before its detail
    // tabs are written.
    if (preSave) return r;
    // Only what was loaded and changed goes back.
    if (loaded(EditGrid1) && m_jobsChanged) r.jobs = &m_pending;
    if (loaded(EditGrid3) && m_paymentsChanged) {
        // The entries are kept in members because the request only holds pointers to them. They
        // must outlive the save that reads them.
        m_payments = MoneyGrid::entries(EditGrid3, paymentColumns());
        r.payments = &m_payments;
    }
    if (loaded(EditGrid5) && m_marketingChanged) {
        m_marketing = marketingEntries();
        r.marketing = &m_marketing;
    }
    if (loaded(EditGrid4) && m_assignmentsChanged) {
        m_assignments = assignmentEntries();
        r.assignments = &m_assignments;
    }
    // The bases go with every full save, whether or not their lists do.
    r.paymentsBase = &m_paymentsBase;
    r.marketingBase = &m_marketingBase;
    r.assignmentsBase = &m_assignmentsBase;
    return r;
}

Result<long> PersonEditor::writeRecord()
{
    return PersonSave::save(m_record, request(false));
}

Result<long> PersonEditor::saveEarly()
{
    return PersonSave::save(m_record, request(true));
}

void PersonEditor::recordWritten()
{
    // The chosen category and type are remembered in pbCategory and pbType once the record is
    // written.
    pbCategory = ComboKey(cmbCategory);
    pbType = ComboKey(cmbType);
    saveHintLists();
    // The grids show the stored rows again, with the keys of the rows just added.
    m_jobsChanged = m_paymentsChanged = m_assignmentsChanged = m_marketingChanged = false;
    if (loaded(EditGrid3)) loadPayments();
    if (loaded(EditGrid4)) loadAssignments();
    if (loaded(EditGrid5)) loadMarketing();
}

void PersonEditor::saveHintLists()
{
    const QLineEdit *boxes[] = {txtCity,  txtCountry,    txtPostalCode,
                                txtState, txtDepartment, txtJobTitle};
    for (int i = 0; i < 6; ++i)
        (void)SaveHintList(m_hints[i], boxes[i], QLatin1String(kHintFiles[i]));
}

void PersonEditor::closing()
{
    // Hint lists are written on close as well, keeping entries typed into a person that was never
    // saved.
    saveHintLists();
}

// --- opening

long PersonEditor::open(const EditorRequest &request, const std::function<void(QDialog *)> &host)
{
    return EditorFrame::open(
        QStringLiteral("PersonEdit"), request,
        [&request](QWidget *parent) {
            auto *editor = new PersonEditor(parent);
            editor->pbCompany = request.company;
            return editor;
        },
        host);
}

RecordValues PersonEditor::printValues() const
{
    RecordValues v;
    QStringList name;
    // Blank parts are skipped, so a person without a middle name gets a single space between first
    // and last name.
    for (const QLineEdit *e : {txtFirstName, txtMiddleName, txtLastName})
        if (!e->text().trimmed().isEmpty()) name << e->text().trimmed();
    v.title = name.join(QLatin1Char(' '));
    // An empty birthday passes an invalid date to reportDate.
    v.values[QStringLiteral("Birthday")] = reportDate(dtBirthday->value().value_or(QDate()));
    v.values[QStringLiteral("JobTitle")] = txtJobTitle->text();
    v.values[QStringLiteral("Company")] = txtCompany->text();
    v.values[QStringLiteral("Department")] = txtDepartment->text();
    v.values[QStringLiteral("HourlyRate")] = txtHourlyRate->text();
    v.values[QStringLiteral("Fax")] = txtFax->text();
    v.values[QStringLiteral("Phone")] = txtPhone->text();
    v.values[QStringLiteral("MobilePhone")] = txtMobilePhone->text();
    v.values[QStringLiteral("Webpage")] = txtWebPage->text();
    v.values[QStringLiteral("Email")] = txtEmailAddress->text();
    // The address lines, second phone, city, state, postal code and country go to the closing
    // block in this order.
    v.closingText = addressBlock({txtAddress->text(), txtAddress2->text(), txtAddress3->text(),
                                  txtPhone2->text(), txtCity->text(), txtState->text(),
                                  txtPostalCode->text(), txtCountry->text()});
    return v;
}

} // namespace velmora
