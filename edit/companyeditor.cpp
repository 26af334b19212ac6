/*
 * Runs the company editor: a General tab holding the name, contacts, parent company, billing and
 * shipping addresses and account fields, followed by the five grid tabs that buildGrids adds.
 * loadRecord fills the boxes from m_record. textColumns pairs most text boxes with their column
 * names, so loading and request() walk the same list. request() packs the boxes, and any changed
 * money or material rows, into a CompanySaveRequest for CompanySave. The parent box shows a
 * company's full name and keeps that company's key as its tag. Six hidden lists give
 * auto-complete; they are read on load and written back after a save and on closing.
 */
#include "edit/companyeditor.h"

#include "core/conversions.h"
#include "core/dataaccess.h"
#include "core/displayformat.h"
#include "core/session.h"
#include "edit/editgrid.h"
#include "edit/editorsupport.h"
#include "edit/projectname.h"
#include "shell/combos.h"
#include "shell/desktophelpers.h"
#include "shell/help.h"
#include "shell/hintlist.h"
#include "shell/navigator.h"
#include "shell/winunits.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

namespace velmora {

namespace {

// Back colour handed to the frame setup and to both check boxes so they match the form.
constexpr long kBackColor = 12969959;
// One file per Hint value, in enum order City, Country, Zip, State, Bank, Term. loadRecord and
// saveHintLists index this array and m_hints with the same number, so reordering either one breaks
// the pairing.
const char *const kHintFiles[] = {"afcity.dat",  "afcountry.dat", "afzip.dat",
                                  "afstate.dat", "afbank.dat",    "afterm.dat"};
using EditorSupport::setTag;
using EditorSupport::tagOf;

// Renders a key for splicing into SQL text, e.g. 42 becomes "42".
QString num(long value)
{
    return QString::number(value);
}

} // namespace

// Order matters. The General page is added before buildGrids, so tab indexes match the Tab enum
// (General 0, Persons 1 … Material 5). wireChanges runs last because it connects only the
// QLineEdit children that exist at that moment.
CompanyEditor::CompanyEditor(QWidget *parent)
    : EditorFrame({QStringLiteral("Company"), QStringLiteral("CompanyEdit"),
                   QStringLiteral("company"), 1006, kBackColor},
                  parent)
{
    addPage(buildGeneralTab(), QStringLiteral("General"), "general");
    buildGrids();
    OKButton->setText(QStringLiteral("&OK"));
    CancelButton->setText(QStringLiteral("&Cancel"));
    // Created after the pages, and re-enabled by lockControls so help stays reachable on a locked
    // form.
    cmdHelp = new QPushButton(QStringLiteral("&Help"), this);
    buttonRow()->addWidget(cmdHelp);
    connect(cmdHelp, &QPushButton::clicked, this, [this] { showHelp(1006, this); });
    resize(860, 500);
    wireChanges();
}

CompanyEditor::~CompanyEditor() = default;

QWidget *CompanyEditor::buildGeneralTab()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("FrameGeneral"));
    // A maxLength of 0 keeps QLineEdit's default limit; a positive value caps typing, e.g. 60
    // characters for the company name.
    const auto box = [page](int maxLength = 0) {
        auto *b = new QLineEdit(page);
        if (maxLength > 0) b->setMaxLength(maxLength);
        return b;
    };
    txtCompanyName = box(60);
    txtContact = box(150);
    cmdContact = EditorSupport::chooserButton(page);
    chkInActive = new QCheckBox(QStringLiteral("Inactive"), page);
    // Four free lines per address. The address() lambda puts them on grid rows 0–3, and
    // textColumns saves them as BillingAddress1..4 and ShippAddress1..4.
    for (QLineEdit *&b : txtBillingAddress)
        b = box();
    for (QLineEdit *&b : txtShippAddress)
        b = box();
    txtBillingCity = box();
    txtBillingState = box();
    txtBillingCountry = box();
    txtBillingPostalCode = box();
    txtShippCity = box();
    txtShippState = box();
    txtShippCountry = box();
    txtShippPostalCode = box();
    cmdCopy = new QPushButton(QStringLiteral("=>"), page);
    cmdCopy->setFixedWidth(36);
    cmdCopy->setToolTip(tr("Copy the billing address into the shipping address"));
    txtPhone1 = box();
    txtPhone2 = box();
    txtEmail = box();
    txtEmail->setToolTip(tr("Double-click to write an e-mail"));
    txtWebpage = box();
    // The labels the company report prints read the same table as the report.
    const RecordForm &form = *recordForm(QStringLiteral("Company"));
    // Only some labels use this lookup; the others below are fixed strings.
    const auto caption = [&form](const char *field) { return form.caption(QLatin1String(field)); };
    chkParent = new QCheckBox(caption("ParentCompany"), page);
    // The parent name is never typed. In this file it changes only through loadRecord, pickParent
    // or unticking chkParent, and each of these also sets or clears the key tag.
    txtParent = EditorSupport::lockedBox(page);
    cmdParent = EditorSupport::chooserButton(page);
    txtAccountNumber = box();
    txtBank = box();
    txtAltContact = box(150);
    cmdAltContact = EditorSupport::chooserButton(page);
    cmbCategory = new QComboBox(page);
    cmbCompanyType = new QComboBox(page);
    txtResaleNumber = box();
    txtCreditLimit = box();
    txtCreditLimit->setAlignment(Qt::AlignRight);
    txtPaymentTerm = box();
    txtFax = box(50);
    txtComments = new QPlainTextEdit(page);
    // Hidden until installAutoComplete uses them; wireChanges attaches them to ten boxes, and
    // loadRecord fills them from kHintFiles.
    for (QListWidget *&hint : m_hints) {
        hint = new QListWidget(page);
        hint->hide();
    }
    for (QCheckBox *c : {chkInActive, chkParent})
        EditorSupport::setBackColor(c, kBackColor);

    const auto label = [page](const QString &text) { return new QLabel(text, page); };
    // One address group: four lines spanning all four columns, City/State on row 4 and Country/Zip
    // on row 5. Column 1 stretches twice as much as column 3, so city and country get the wider
    // boxes.
    const auto address = [&](const QString &caption, QLineEdit *const *lines, QLineEdit *city,
                             QLineEdit *state, QLineEdit *country, QLineEdit *zip) {
        auto *group = new QGroupBox(caption, page);
        auto *g = new QGridLayout(group);
        g->setHorizontalSpacing(6);
        g->setVerticalSpacing(4);
        for (int i = 0; i < 4; ++i)
            g->addWidget(lines[i], i, 0, 1, 4);
        g->addWidget(label(QStringLiteral("City:")), 4, 0);
        g->addWidget(city, 4, 1);
        g->addWidget(label(QStringLiteral("State:")), 4, 2);
        g->addWidget(state, 4, 3);
        g->addWidget(label(QStringLiteral("Country:")), 5, 0);
        g->addWidget(country, 5, 1);
        g->addWidget(label(QStringLiteral("Zip:")), 5, 2);
        g->addWidget(zip, 5, 3);
        g->setColumnStretch(1, 2);
        g->setColumnStretch(3, 1);
        return group;
    };

    // Columns: 0 left labels, 1 left boxes, 2 right labels, 3–4 right boxes; column 4 also holds
    // the Inactive check box on row 0.
    auto *grid = new QGridLayout(page);
    grid->setContentsMargins(10, 8, 10, 8);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(5);
    // Row 0-1: name, contact, inactive.
    grid->addWidget(label(QStringLiteral("Company Name")), 0, 0);
    grid->addWidget(txtCompanyName, 0, 1, 1, 3);
    grid->addWidget(chkInActive, 0, 4);
    grid->addWidget(label(caption("Contact")), 1, 0);
    grid->addWidget(EditorSupport::inRow(page, {txtContact, cmdContact}), 1, 1, 1, 3);
    grid->addWidget(chkParent, 2, 0);
    grid->addWidget(EditorSupport::inRow(page, {txtParent, cmdParent}), 2, 1, 1, 3);
    // Addresses side by side with "=>" between them.
    auto *addresses = new QHBoxLayout;
    // The billing group is titled with the form's closingCaption, the caption whose block
    // printValues fills with the billing address.
    addresses->addWidget(address(form.closingCaption, txtBillingAddress, txtBillingCity,
                                 txtBillingState, txtBillingCountry, txtBillingPostalCode),
                         1);
    addresses->addWidget(cmdCopy, 0, Qt::AlignVCenter);
    addresses->addWidget(address(QStringLiteral("Shipping Address"), txtShippAddress, txtShippCity,
                                 txtShippState, txtShippCountry, txtShippPostalCode),
                         1);
    // The address row spans all five columns on row 3, so both label columns start at row 4.
    grid->addLayout(addresses, 3, 0, 1, 5);
    // The rest in two columns of label and box.
    const std::pair<QString, QWidget *> left[] = {
        {caption("Phone"), txtPhone1},
        {QStringLiteral("Phone:"), txtPhone2},
        {caption("Email"), txtEmail},
        {caption("Webpage"), txtWebpage},
        {caption("Fax"), txtFax},
        {caption("AltContact"), EditorSupport::inRow(page, {txtAltContact, cmdAltContact})}};
    const std::pair<QString, QWidget *> right[] = {
        {QStringLiteral("Category"), cmbCategory},       {QStringLiteral("Type:"), cmbCompanyType},
        {caption("AccountNumber"), txtAccountNumber},    {caption("Bank"), txtBank},
        {QStringLiteral("Resale No."), txtResaleNumber}, {caption("CreditLimit"), txtCreditLimit},
        {caption("PaymentTerm"), txtPaymentTerm}};
    // The left column has six entries (rows 4–9) and the right has seven (rows 4–10). The Comments
    // label on row 10 therefore sits beside the last right-hand entry, PaymentTerm.
    int r = 4;
    for (const auto &[text, w] : left) {
        grid->addWidget(label(text), r, 0);
        grid->addWidget(w, r++, 1);
    }
    r = 4;
    for (const auto &[text, w] : right) {
        grid->addWidget(label(text), r, 2);
        grid->addWidget(w, r++, 3, 1, 2);
    }
    grid->addWidget(label(QStringLiteral("Comments:")), 10, 0, Qt::AlignTop);
    grid->addWidget(txtComments, 10, 1, 2, 1);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    // Row 11 is the second row spanned by the comments box; stretching it lets the comments grow
    // with the window.
    grid->setRowStretch(11, 1);
    return page;
}

// Company name, credit limit, comments, contact keys and the check boxes are not listed, because
// loadRecord and request() handle them separately. The address lines are appended as
// BillingAddressN and ShippAddressN for N from 1 to 4.
QVector<QPair<QString, QLineEdit *>> CompanyEditor::textColumns() const
{
    QVector<QPair<QString, QLineEdit *>> columns = {
        {QStringLiteral("Contact"), txtContact},
        {QStringLiteral("AltContact"), txtAltContact},
        {QStringLiteral("Phone1"), txtPhone1},
        {QStringLiteral("Phone2"), txtPhone2},
        {QStringLiteral("Fax"), txtFax},
        {QStringLiteral("Email"), txtEmail},
        {QStringLiteral("Webpage"), txtWebpage},
        {QStringLiteral("BillingCity"), txtBillingCity},
        {QStringLiteral("BillingState"), txtBillingState},
        {QStringLiteral("BillingPostalCode"), txtBillingPostalCode},
        {QStringLiteral("BillingCountry"), txtBillingCountry},
        {QStringLiteral("ShippCity"), txtShippCity},
        {QStringLiteral("ShippState"), txtShippState},
        {QStringLiteral("ShippPostalCode"), txtShippPostalCode},
        {QStringLiteral("ShippCountry"), txtShippCountry},
        {QStringLiteral("AccountNumber"), txtAccountNumber},
        {QStringLiteral("Bank"), txtBank},
        {QStringLiteral("PaymentTerm"), txtPaymentTerm},
        {QStringLiteral("ResaleNumber"), txtResaleNumber}};
    for (int i = 0; i < 4; ++i) {
        columns.append({QStringLiteral("BillingAddress%1").arg(i + 1), txtBillingAddress[i]});
        columns.append({QStringLiteral("ShippAddress%1").arg(i + 1), txtShippAddress[i]});
    }
    return columns;
}

void CompanyEditor::wireChanges()
{
    // textEdited fires only on typing, not on setText. Loading therefore raises no change, and
    // copyAddress has to call changed() itself.
    const auto boxes = findChildren<QLineEdit *>();
    for (QLineEdit *e : boxes)
        connect(e, &QLineEdit::textEdited, this, &CompanyEditor::changed);
    // textChanged rather than textEdited, so the title also follows the name set by loadRecord.
    connect(txtCompanyName, &QLineEdit::textChanged, this, &CompanyEditor::updateTitle);
    for (QComboBox *c : {cmbCategory, cmbCompanyType})
        connect(c, &QComboBox::activated, this, &CompanyEditor::changed);
    connect(txtComments, &QPlainTextEdit::textChanged, this, &CompanyEditor::changed);
    connect(chkInActive, &QCheckBox::toggled, this, &CompanyEditor::changed);
    // Unticking clears both the name and the key tag, so request() sends parent 0. Ticking only
    // enables the chooser.
    connect(chkParent, &QCheckBox::toggled, this, [this](bool on) {
        if (!on) {
            txtParent->clear();
            setTag(txtParent, 0);
        }
        applyParentState();
        changed();
    });
    connect(cmdParent, &QPushButton::clicked, this, &CompanyEditor::pickParent);
    connect(cmdContact, &QPushButton::clicked, this, [this] { pickContact(false); });
    connect(cmdAltContact, &QPushButton::clicked, this, [this] { pickContact(true); });
    connect(cmdCopy, &QPushButton::clicked, this, &CompanyEditor::copyAddress);
    EditorSupport::keepKeyWithName(txtContact);
    EditorSupport::keepKeyWithName(txtAltContact);
    // Each billing/shipping pair shares one list, Bank and Term each have a single box, and the
    // Hint value picks the list in m_hints.
    const std::pair<QLineEdit *, Hint> hinted[] = {
        {txtBillingCity, City},     {txtShippCity, City},        {txtBillingCountry, Country},
        {txtShippCountry, Country}, {txtBillingPostalCode, Zip}, {txtShippPostalCode, Zip},
        {txtBillingState, State},   {txtShippState, State},      {txtBank, Bank},
        {txtPaymentTerm, Term}};
    for (const auto &[box, hint] : hinted)
        installAutoComplete(box, m_hints[hint]);
    txtEmail->installEventFilter(this);
}

bool CompanyEditor::eventFilter(QObject *watched, QEvent *event)
{
    // Only a double-click on a non-blank address is consumed. Returning true keeps the box from
    // handling that double-click itself; every other event goes to the frame's filter.
    if (watched == txtEmail && event->type() == QEvent::MouseButtonDblClick &&
        !txtEmail->text().trimmed().isEmpty()) {
        OpenMailTo(txtEmail->text().trimmed(), QStringLiteral("From"), QString());
        return true;
    }
    return EditorFrame::eventFilter(watched, event);
}

QString CompanyEditor::title() const
{
    // E.g. a name "Acme" gives "Acme - Company"; an empty name gives " - Company".
    return txtCompanyName->text() + QStringLiteral(" - Company");
}

bool CompanyEditor::loadRecord()
{
    // Returns false before touching any box if the record cannot be read or the two combos cannot
    // be filled.
    if (!readRecord() || !showClasses(cmbCategory, cmbCompanyType, QStringLiteral("Company")))
        return false;
    const Recordset &r = m_record;
    txtCompanyName->setText(NullToEmpty(r.value(QStringLiteral("CompanyName"))));
    for (const auto &[column, box] : textColumns())
        box->setText(NullToEmpty(r.value(column)));
    // textColumns must run first, so that txtContact already holds the stored name that choose()
    // pairs with the stored key.
    EditorSupport::choose(txtContact, ToLong(r.value(QStringLiteral("ContactKey"))),
                          txtContact->text());
    EditorSupport::choose(txtAltContact, ToLong(r.value(QStringLiteral("AltContactKey"))),
                          txtAltContact->text());
    txtCreditLimit->setText(formatPlainNumber(ToDouble(r.value(QStringLiteral("CreditLimit")))));
    txtComments->setPlainText(NullToEmpty(r.value(QStringLiteral("Comments"))));
    // Any non-zero InActive value ticks the box.
    chkInActive->setChecked(ToLong(r.value(QStringLiteral("InActive"))) != 0);
    const long parent = ToLong(r.value(QStringLiteral("Parent")));
    // A Parent value of 0 or less means no parent. The name and tag are set only when
    // storedFullName succeeds; otherwise the box is ticked but keeps its previous text.
    chkParent->setChecked(parent > 0);
    if (parent > 0) {
        auto name = ProjectName::storedFullName(parent, kCompanyTree);
        if (name) {
            txtParent->setText(*name);
            setTag(txtParent, parent);
        }
    }
    // Runs after chkParent is set, so the box and chooser reflect both the tick and read-only
    // mode.
    applyParentState();
    for (int i = 0; i < 6; ++i)
        LoadHintList(m_hints[i], QLatin1String(kHintFiles[i]));
    txtCompanyName->setFocus();
    return true;
}

void CompanyEditor::applyParentState()
{
    // E.g. a read-only form with a parent shows the name but leaves both the box and the chooser
    // disabled.
    const bool on = chkParent->isChecked() && !isReadOnly();
    cmdParent->setEnabled(on);
    txtParent->setEnabled(on);
}

// Disables the two check boxes and the chooser and copy buttons, and makes the comments read-only;
// cmdHelp is enabled explicitly so help remains usable.
void CompanyEditor::lockControls()
{
    for (QWidget *w : {static_cast<QWidget *>(chkParent), static_cast<QWidget *>(chkInActive),
                       static_cast<QWidget *>(cmdParent), static_cast<QWidget *>(cmdContact),
                       static_cast<QWidget *>(cmdAltContact), static_cast<QWidget *>(cmdCopy)})
        w->setEnabled(false);
    cmdHelp->setEnabled(true);
    txtComments->setReadOnly(true);
}

void CompanyEditor::pickParent()
{
    // The picker starts at the current parent key, taken from the tag.
    const long key =
        Navigator::current().pickRecord(QStringLiteral("Company"), tagOf(txtParent), cmdParent);
    if (key <= 0 || key == m_key) return; // a company is never its own parent
    // Returns a Result<bool>: an error is shown as-is, and false means the candidate lies under
    // this company, e.g. A holds B, so B cannot become A's parent.
    auto allowed = ProjectName::canBeParent(m_key, key, kCompanyTree);
    if (!allowed) {
        showError(allowed.error());
        return;
    }
    if (!*allowed) {
        Session::current().prompter().message(
            tr("A company cannot be under one of the companies it holds."), windowTitle(),
            Prompter::Icon::Warning);
        return;
    }
    auto name = ProjectName::storedFullName(key, kCompanyTree);
    if (!name) {
        showError(name.error());
        return;
    }
    // A blank stored name leaves the previous choice untouched.
    if (name->trimmed().isEmpty()) return;
    txtParent->setText(*name);
    setTag(txtParent, key);
    changed();
}

void CompanyEditor::pickContact(bool alternative)
{
    // Fills the main or alternative contact from a Person pick. The lambda turns a key, e.g. 7,
    // into "FirstName LastName" via "…where PKey=7". A missing row gives an empty name, a failed
    // query gives a failure, and null name parts become empty text around the single space.
    pickInto(alternative ? txtAltContact : txtContact, QStringLiteral("Person"),
             alternative ? cmdAltContact : cmdContact, [](long key) -> Result<QString> {
                 Recordset rs;
                 if (Status st = OpenRecordset(rs, QStringLiteral("select FirstName,LastName from "
                                                                  "Person where PKey=") +
                                                       num(key));
                     !st)
                     return Result<QString>::failure(st.error());
                 if (rs.eof()) return QString();
                 return NullToEmpty(rs.value(0)) + QLatin1Char(' ') + NullToEmpty(rs.value(1));
             });
}

void CompanyEditor::copyAddress()
{
    // Overwrites all eight shipping boxes, so blank billing fields also blank the matching
    // shipping ones.
    for (int i = 0; i < 4; ++i)
        txtShippAddress[i]->setText(txtBillingAddress[i]->text());
    txtShippCity->setText(txtBillingCity->text());
    txtShippCountry->setText(txtBillingCountry->text());
    txtShippPostalCode->setText(txtBillingPostalCode->text());
    txtShippState->setText(txtBillingState->text());
    changed();
}

// --- saving

bool CompanyEditor::checkFields()
{
    // A name made only of spaces fails too; refuse gets the name box to point the user at.
    if (!txtCompanyName->text().trimmed().isEmpty()) return true;
    refuse(QStringLiteral("Company Name is empty!"), txtCompanyName);
    return false;
}

// With preSave true only the head fields are filled and the grids are skipped. Otherwise grid rows
// are attached only for a tab that was loaded and then edited. The request points at members, so
// it must not outlive this editor.
CompanySaveRequest CompanyEditor::request(bool preSave)
{
    CompanySaveRequest r;
    r.key = m_key;
    r.preSave = preSave;
    CompanyFields &f = r.fields;
    f.name = txtCompanyName->text();
    // A parent key is sent only when the box is ticked and shows a name; otherwise 0.
    f.parent =
        chkParent->isChecked() && !txtParent->text().trimmed().isEmpty() ? tagOf(txtParent) : 0;
    for (const auto &[column, box] : textColumns())
        f.texts.append({column, box->text()});
    f.texts.append({QStringLiteral("Comments"), txtComments->toPlainText()});
    f.contactKey = tagOf(txtContact);
    f.altContactKey = tagOf(txtAltContact);
    f.creditLimit = ToDouble(txtCreditLimit->text());
    f.inactive = chkInActive->isChecked();
    f.category = ComboKey(cmbCategory);
    f.type = ComboKey(cmbCompanyType);
    if (preSave) return r;
    if (loaded(EditGrid4) && m_moneyChanged) {
        m_money = MoneyGrid::entries(EditGrid4, moneyColumns());
        r.money = &m_money;
    }
    if (loaded(EditGrid5) && m_materialChanged) {
        m_materials = materialEntries();
        r.materials = &m_materials;
    }
    r.moneyBase = &m_moneyBase;
    r.materialsBase = &m_materialsBase;
    return r;
}

Result<long> CompanyEditor::writeRecord()
{
    // Full save: head fields plus any edited grid rows.
    return CompanySave::save(m_record, request(false));
}

Result<long> CompanyEditor::saveEarly()
{
    // Head fields only, via request(true).
    return CompanySave::save(m_record, request(true));
}

// Stores the saved combo keys, then teaches the hint lists the saved values.
void CompanyEditor::recordWritten()
{
    pbCategory = ComboKey(cmbCategory);
    pbType = ComboKey(cmbCompanyType);
    saveHintLists();
    // The grids show the stored rows again, with the keys of the rows just added.
    m_moneyChanged = m_materialChanged = false;
    // Reloading also resets m_moneyBase and m_materialsBase inside loadMoney and loadMaterial, so
    // the next save compares against the rows just stored.
    if (loaded(EditGrid4)) loadMoney();
    if (loaded(EditGrid5)) loadMaterial();
}

void CompanyEditor::saveHintLists()
{
    // Each list learns the billing entry, and the shipping one when it is another.
    const std::tuple<Hint, QLineEdit *, QLineEdit *> pairs[] = {
        {City, txtBillingCity, txtShippCity},
        {Country, txtBillingCountry, txtShippCountry},
        {Zip, txtBillingPostalCode, txtShippPostalCode},
        {State, txtBillingState, txtShippState},
        {Bank, txtBank, nullptr},
        {Term, txtPaymentTerm, nullptr}};
    // The shipping entry is saved only when it is non-blank and differs from billing, e.g. both
    // cities "A" are saved once; Bank and Term have no second box.
    for (const auto &[hint, first, second] : pairs) {
        const QString file = QLatin1String(kHintFiles[hint]);
        (void)SaveHintList(m_hints[hint], first, file);
        if (second && !second->text().trimmed().isEmpty() && second->text() != first->text())
            (void)SaveHintList(m_hints[hint], second, file);
    }
}

void CompanyEditor::closing()
{
    // Runs on every close, cancel included, so typed entries still reach the hint files.
    saveHintLists();
}

long CompanyEditor::open(const EditorRequest &request, const std::function<void(QDialog *)> &host)
{
    // The factory lets the frame create the editor only when it needs a new one for this request.
    return EditorFrame::open(
        QStringLiteral("CompanyEdit"), request,
        [](QWidget *parent) { return new CompanyEditor(parent); }, host);
}

RecordValues CompanyEditor::printValues() const
{
    RecordValues v;
    // The title is trimmed, unlike the other values, which print exactly as typed.
    v.title = txtCompanyName->text().trimmed();
    // Keys are field names of the Company form; only the first phone prints.
    const std::pair<const char *, const QLineEdit *> boxes[] = {{"Contact", txtContact},
                                                                {"Phone", txtPhone1},
                                                                {"Bank", txtBank},
                                                                {"AccountNumber", txtAccountNumber},
                                                                {"AltContact", txtAltContact},
                                                                {"Fax", txtFax},
                                                                {"Email", txtEmail},
                                                                {"Webpage", txtWebpage},
                                                                {"CreditLimit", txtCreditLimit},
                                                                {"PaymentTerm", txtPaymentTerm}};
    for (const auto &[field, box] : boxes)
        v.values[QLatin1String(field)] = box->text();
    // The parent's row prints only for a company under a parent.
    if (chkParent->isChecked()) v.values[QStringLiteral("ParentCompany")] = txtParent->text();
    // Only the billing address prints; the shipping boxes are not used here.
    v.closingText = addressBlock({txtBillingAddress[0]->text(), txtBillingAddress[1]->text(),
                                  txtBillingAddress[2]->text(), txtBillingAddress[3]->text(),
                                  txtBillingCity->text(), txtBillingState->text(),
                                  txtBillingPostalCode->text(), txtBillingCountry->text()});
    return v;
}

} // namespace velmora
