/*
 * Edits one MonAccount record. The head holds the name, the currency and the stored balance. A
 * General tab holds the owner company or person, bank details, category, type and notes. Two grids
 * hold company transactions and person payments. Each grid is filled the first time its tab is
 * shown, and it has a changed flag that is set by cell edits, row moves, picks and clearing.
 * writeRecord saves the account row and then syncs only the grids that are loaded and flagged,
 * against the baseline taken when each grid was loaded. The owner and party keys travel as tags on
 * the boxes and as hidden key columns of the grids.
 */
#include "edit/accounteditor.h"

#include "core/conversions.h"
#include "core/dataaccess.h"
#include "core/session.h"
#include "edit/detailsync.h"
#include "edit/editgrid.h"
#include "edit/editorrecord.h"
#include "edit/editorsupport.h"
#include "edit/movementrows.h"
#include "edit/movementrules.h"
#include "report/recordvalues.h"
#include "shell/combos.h"
#include "shell/desktophelpers.h"
#include "shell/navigator.h"

#include <QComboBox>
#include <QDateTime>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

namespace velmora {

namespace {

constexpr long kBackColor = 0xE0F0FF;
constexpr long kBlue = 0xFF0000; // estimate columns
constexpr long kRed = 0x0000FF;  // negative numbers

// The pages in the order the constructor adds them; tabShown compares the shown index with these
// values.
enum Tab { General, Companies, Persons };
// Both transaction grids: MonActionCompany / MonActionPerson by position.
enum Column {
    // Query result positions. loadGrid gives the key column and the columns from CPartyKey onward
    // a width of 0, so those keys stay hidden while writeGrid and the pick handlers read them.
    CKey = 0,
    CDate = 1,
    CParty = 2,
    CEstimate = 3,
    CActual = 4,
    CEstRate = 5,
    CActRate = 6,
    CTask = 7,
    CDocument = 8,
    CPartyKey = 9,
    CDocumentKey = 10,
    CTaskKey = 11
};

QString num(long value)
{
    return QString::number(value);
}

// The labels the account report prints read the same table as the report.
QString formCaption(const char *field)
{
    return recordForm(QStringLiteral("Account"))->caption(QLatin1String(field));
}

using EditorSupport::setTag;
using EditorSupport::tagOf;

// A grid counts as loaded once it has more than five columns. The transaction queries give it at
// least twelve, because CTaskKey is index 11, so this holds after loadGrid.
bool loaded(const EditGrid *grid)
{
    return grid->Cols() > 5;
}

} // namespace

// All widgets are built before wireChanges connects them. The grids exist from here on but stay
// empty until their tab is shown.
AccountEditor::AccountEditor(QWidget *parent)
    : EditorFrame({QStringLiteral("Account"), QStringLiteral("AccountEdit"),
                   QStringLiteral("MonAccount"), 1019, kBackColor},
                  parent)
{
    txtAccountName = new QLineEdit(this);
    cmbCurrency = new QComboBox(this);
    cmbCurrency->setEditable(true);
    txtOnHand = new QLineEdit(this);
    // The balance is shown and never typed, because showBalance fills it from the stored sum.
    txtOnHand->setReadOnly(true);
    txtOnHand->setFocusPolicy(Qt::ClickFocus);
    txtOnHand->setAlignment(Qt::AlignRight);
    auto *head = new QGridLayout;
    head->setHorizontalSpacing(8);
    head->addWidget(new QLabel(QStringLiteral("Account Name"), this), 0, 0);
    head->addWidget(txtAccountName, 0, 1);
    head->addWidget(new QLabel(formCaption("Currency"), this), 0, 2);
    head->addWidget(cmbCurrency, 0, 3);
    head->addWidget(new QLabel(formCaption("Amount"), this), 0, 4);
    head->addWidget(txtOnHand, 0, 5);
    head->setColumnStretch(1, 1);
    headLayout()->addLayout(head);

    // Pages are added in the order of the Tab enum, which tabShown relies on.
    addPage(buildGeneralTab(), QStringLiteral("General"), "general");
    buildGrids();
    addPage(EditGrid1, QStringLiteral("Company transactions"), "company");
    addPage(EditGrid2, QStringLiteral("Person payments"), "person");
    resize(820, 520);
    wireChanges();
}

AccountEditor::~AccountEditor() = default;

QWidget *AccountEditor::buildGeneralTab()
{
    auto *page = new QWidget(this);
    const auto box = [page] { return new QLineEdit(page); };
    txtCompany = box();
    txtPerson = box();
    cmdCompany = EditorSupport::chooserButton(page);
    cmdPerson = EditorSupport::chooserButton(page);
    cmdCompany->setToolTip(tr("Choose the owner company"));
    cmdPerson->setToolTip(tr("Choose the owner person"));
    txtAccountNumber = box();
    txtSwift = box();
    txtBankName = box();
    txtBankAddress = box();
    txtBankAddress2 = box();
    txtBankAddress3 = box();
    txtBankAddress4 = box();
    txtCity = box();
    txtState = box();
    txtCountry = box();
    txtPostalCode = box();
    txtPhone = box();
    txtEmailAddress = box();
    // The event filter lets eventFilter catch a double-click on the e-mail address.
    txtEmailAddress->installEventFilter(this);
    txtEmailAddress->setToolTip(tr("Double-click to write to this address"));
    txtWebPage = box();
    cmbCategory = new QComboBox(page);
    cmbType = new QComboBox(page);
    txtNotes = new QPlainTextEdit(page);

    auto *grid = new QGridLayout(page);
    grid->setContentsMargins(12, 12, 12, 12);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    auto label = [page](const QString &text) { return new QLabel(text, page); };
    grid->addWidget(label(formCaption("Company")), 0, 0);
    grid->addWidget(EditorSupport::inRow(page, {txtCompany, cmdCompany}), 0, 1);
    grid->addWidget(label(formCaption("Person")), 1, 0);
    grid->addWidget(EditorSupport::inRow(page, {txtPerson, cmdPerson}), 1, 1);
    grid->addWidget(label(formCaption("AccountNumber")), 2, 0);
    grid->addWidget(txtAccountNumber, 2, 1);
    grid->addWidget(label(formCaption("Swift")), 3, 0);
    grid->addWidget(txtSwift, 3, 1);
    grid->addWidget(label(formCaption("Category")), 4, 0);
    grid->addWidget(cmbCategory, 4, 1);
    grid->addWidget(label(tr("Type:")), 5, 0);
    grid->addWidget(cmbType, 5, 1);
    grid->addWidget(label(tr("Notes:")), 6, 0, Qt::AlignTop);
    grid->addWidget(txtNotes, 6, 1);

    auto *bank = new QGroupBox(tr("Bank"), page);
    auto *b = new QGridLayout(bank);
    b->setHorizontalSpacing(8);
    b->setVerticalSpacing(6);
    b->addWidget(new QLabel(formCaption("BankName"), bank), 0, 0);
    b->addWidget(txtBankName, 0, 1, 1, 3);
    b->addWidget(new QLabel(tr("Address:"), bank), 1, 0);
    b->addWidget(txtBankAddress, 1, 1, 1, 3);
    b->addWidget(txtBankAddress2, 2, 1, 1, 3);
    b->addWidget(txtBankAddress3, 3, 1, 1, 3);
    b->addWidget(txtBankAddress4, 4, 1, 1, 3);
    b->addWidget(new QLabel(tr("City:"), bank), 5, 0);
    b->addWidget(txtCity, 5, 1);
    b->addWidget(new QLabel(tr("State:"), bank), 5, 2);
    b->addWidget(txtState, 5, 3);
    b->addWidget(new QLabel(tr("Country:"), bank), 6, 0);
    b->addWidget(txtCountry, 6, 1);
    b->addWidget(new QLabel(QStringLiteral("Zip:"), bank), 6, 2);
    b->addWidget(txtPostalCode, 6, 3);
    b->addWidget(new QLabel(tr("Phone:"), bank), 7, 0);
    b->addWidget(txtPhone, 7, 1, 1, 3);
    b->addWidget(new QLabel(formCaption("Email"), bank), 8, 0);
    b->addWidget(txtEmailAddress, 8, 1, 1, 3);
    b->addWidget(new QLabel(formCaption("Webpage"), bank), 9, 0);
    b->addWidget(txtWebPage, 9, 1, 1, 3);
    b->setColumnStretch(1, 1);
    b->setColumnStretch(3, 1);
    // The bank group spans the first seven rows of the third column, beside the owner and
    // classification fields.
    grid->addWidget(bank, 0, 2, 7, 1);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(6, 1);
    return page;
}

void AccountEditor::buildGrids()
{
    EditGrid1 = new EditGrid(this);
    EditGrid2 = new EditGrid(this);
    for (EditGrid *g : {EditGrid1, EditGrid2}) {
        // The flag chosen here decides which grid and which changed flag each handler below
        // touches.
        const bool persons = g == EditGrid2;
        g->setTotalVisible(false);
        g->setPositiveColor(0);
        g->setNegativeColor(kRed);
        // Only the chooser buttons of the party and task columns start a pick for their row;
        // clicks in other columns do nothing.
        connect(g, &EditGrid::AddClick, this, [this, persons](int column, int row, int, int) {
            if (column == CParty) partyChosen(persons, row);
            if (column == CTask) taskChosen(persons, row);
        });
        connect(g, &EditGrid::DeleteClick, this,
                [this, persons](int, int row, int, int) { rowCleared(persons, row); });
        // Only this grid's flag is set, so writeRecord rewrites only the grid that changed.
        const auto edited = [this, persons] {
            (persons ? m_personChanged : m_companyChanged) = true;
            changed();
        };
        connect(g, &EditGrid::CellChanged, this, edited);
        connect(g, &EditGrid::UpClick, this, edited);
        connect(g, &EditGrid::DownClick, this, edited);
    }
}

void AccountEditor::wireChanges()
{
    // textEdited fires only when the user types, not on the setText calls of loadRecord, so
    // loading does not mark the record changed.
    for (QLineEdit *e :
         {txtAccountName, txtAccountNumber, txtSwift, txtBankName, txtBankAddress, txtBankAddress2,
          txtBankAddress3, txtBankAddress4, txtCity, txtState, txtCountry, txtPostalCode, txtPhone,
          txtEmailAddress, txtWebPage, txtCompany, txtPerson})
        connect(e, &QLineEdit::textEdited, this, &AccountEditor::changed);
    // The title follows every change of the name, whether typed or loaded.
    connect(txtAccountName, &QLineEdit::textChanged, this, &AccountEditor::updateTitle);
    connect(cmbCurrency, &QComboBox::currentTextChanged, this, &AccountEditor::changed);
    connect(txtNotes, &QPlainTextEdit::textChanged, this, &AccountEditor::changed);
    // activated fires only when the user chooses an item, not when the boxes are filled in code.
    for (QComboBox *c : {cmbCategory, cmbType})
        connect(c, &QComboBox::activated, this, &AccountEditor::changed);
    // A box emptied by hand lets go of its record.
    for (QLineEdit *e : {txtCompany, txtPerson})
        connect(e, &QLineEdit::editingFinished, this, [e] {
            // A cleared owner box gets tag 0, so setFields stores key 0 for that owner.
            if (e->text().trimmed().isEmpty()) setTag(e, 0);
        });
    connect(cmdCompany, &QPushButton::clicked, this, &AccountEditor::pickCompany);
    connect(cmdPerson, &QPushButton::clicked, this, &AccountEditor::pickPerson);
}

bool AccountEditor::eventFilter(QObject *watched, QEvent *event)
{
    // Only a double-click on an address that is not blank is handled. The event is consumed even
    // when no mail program opens.
    if (watched == txtEmailAddress && event->type() == QEvent::MouseButtonDblClick &&
        !txtEmailAddress->text().trimmed().isEmpty()) {
        if (!OpenMailTo(txtEmailAddress->text().trimmed(), QStringLiteral("From"), QString()))
            showError(tr("No mail program is set up on this desktop."));
        return true;
    }
    return EditorFrame::eventFilter(watched, event);
}

QString AccountEditor::title() const
{
    return txtAccountName->text() + QStringLiteral(" -Account");
}

bool AccountEditor::loadRecord()
{
    const QString caption = tr("Account");
    cmbCurrency->clear();
    // The currency box gets its three fixed choices before the record is read. The box is
    // editable, so setCurrentText shows a stored currency outside these choices as typed text.
    cmbCurrency->addItems({QStringLiteral("usd"), QStringLiteral("cad"), QStringLiteral("eur")});
    if (!readRecord()) return false;
    const Recordset &r = m_record;
    const auto text = [&r](const char *field) {
        return NullToEmpty(r.value(QLatin1String(field)));
    };
    txtAccountName->setText(text("AccountName"));
    cmbCurrency->setCurrentText(text("CurrencyName"));
    txtAccountNumber->setText(text("AccountNumber"));
    txtSwift->setText(text("Swift"));
    txtBankName->setText(text("BankName"));
    txtBankAddress->setText(text("BankAddress"));
    txtBankAddress2->setText(text("BankAddress2"));
    txtBankAddress3->setText(text("BankAddress3"));
    txtBankAddress4->setText(text("BankAddress4"));
    txtCity->setText(text("BankCity"));
    txtState->setText(text("BankState"));
    txtCountry->setText(text("BankCountry"));
    txtPostalCode->setText(text("BankPostalCode"));
    txtPhone->setText(text("BankPhone"));
    txtEmailAddress->setText(text("BankEmail"));
    txtWebPage->setText(text("BankWeb"));
    txtNotes->setPlainText(text("Notes"));
    showBalance();
    // Both owner names are looked up before either box is set. A failure of either lookup ends the
    // load with its error, and the boxes stay unfilled.
    const long company = ToLong(r.value(QStringLiteral("CompanyKey")));
    const long person = ToLong(r.value(QStringLiteral("PersonKey")));
    auto companyName = EditorRecord::companyName(company);
    auto personName = EditorRecord::personName(person, true);
    if (!companyName || !personName) {
        EditorSupport::showError(!companyName ? companyName.error() : personName.error(), caption);
        return false;
    }
    txtCompany->setText(*companyName);
    setTag(txtCompany, company);
    txtPerson->setText(*personName);
    setTag(txtPerson, person);
    // A failure to fill the category and type boxes also ends the load.
    if (!showClasses(cmbCategory, cmbType, QStringLiteral("MonAccount"))) return false;
    txtAccountName->setFocus();
    return true;
}

void AccountEditor::showBalance()
{
    // The stored sum of the actual amounts; edits in the grids count only once saved.
    double balance = 0;
    // An unsaved account, with a key of 0 or below, shows 0.00 without a query, and so does an
    // account without a row in MonAccountOnHand. The value is shown with two decimals, so 1234.5
    // reads "1234.50".
    if (m_key > 0) {
        Recordset rs;
        if (Status st = OpenRecordset(rs, QStringLiteral("select * from MonAccountOnHand where "
                                                         "AccountKey=") +
                                              num(m_key));
            !st)
            EditorSupport::showError(st.error(), tr("Account"));
        else if (!rs.eof())
            balance = ToDouble(rs.value(QStringLiteral("SumofAmount")));
    }
    txtOnHand->setText(QString::number(balance, 'f', 2));
}

// Disables the choosers and the currency box and makes the notes read-only. The other line edits
// are not touched here.
void AccountEditor::lockControls()
{
    for (QPushButton *b : {cmdCompany, cmdPerson})
        b->setEnabled(false);
    cmbCurrency->setEnabled(false);
    txtNotes->setReadOnly(true);
}

void AccountEditor::pickCompany()
{
    pickInto(txtCompany, QStringLiteral("Company"), cmdCompany, EditorRecord::companyName);
}

void AccountEditor::pickPerson()
{
    pickInto(txtPerson, QStringLiteral("Person"), cmdPerson,
             [](long key) { return EditorRecord::personName(key, true); });
}

// --- saving

bool AccountEditor::checkFields()
{
    // A name made only of spaces counts as empty.
    if (txtAccountName->text().trimmed().isEmpty()) {
        refuse(QStringLiteral("You should enter Account name"), txtAccountName);
        return false;
    }
    // A payment without its person would be stored as a company transaction of nobody.
    if (loaded(EditGrid2) && m_personChanged) {
        const EditGridModel *m = EditGrid2->model();
        // Grid rows here start at 1 and map to model row r-1. A row that holds an amount but has
        // no party key above 0 is refused. Only a loaded and changed person grid is checked,
        // because only such a grid is written.
        for (int r = 1; r < EditGrid2->Rows(); ++r)
            if (MovementRules::holdsAmount(m->number(r - 1, CEstimate),
                                           m->number(r - 1, CActual)) &&
                ToLong(EditGrid2->TextMatrix(r, CPartyKey)) <= 0) {
                refuse(tr("A payment on the Person payments tab has no person. Choose the person "
                          "or clear the amounts."),
                       EditGrid2);
                return false;
            }
    }
    return true;
}

// Copies every widget into the recordset. The owner keys are the tags set by loadRecord, by picks
// and by clearing a box. Category and type are stored as the keys of the chosen combo items.
void AccountEditor::setFields(Recordset &rs) const
{
    rs.setValue(QStringLiteral("AccountName"), txtAccountName->text());
    rs.setValue(QStringLiteral("CurrencyName"), cmbCurrency->currentText());
    rs.setValue(QStringLiteral("AccountNumber"), txtAccountNumber->text());
    // A SWIFT/BIC code is letters and digits: kept as typed, never read as a number.
    rs.setValue(QStringLiteral("Swift"), txtSwift->text().trimmed());
    rs.setValue(QStringLiteral("CompanyKey"), qlonglong(tagOf(txtCompany)));
    rs.setValue(QStringLiteral("PersonKey"), qlonglong(tagOf(txtPerson)));
    rs.setValue(QStringLiteral("BankName"), txtBankName->text());
    rs.setValue(QStringLiteral("BankAddress"), txtBankAddress->text());
    rs.setValue(QStringLiteral("BankAddress2"), txtBankAddress2->text());
    rs.setValue(QStringLiteral("BankAddress3"), txtBankAddress3->text());
    rs.setValue(QStringLiteral("BankAddress4"), txtBankAddress4->text());
    rs.setValue(QStringLiteral("BankCity"), txtCity->text());
    rs.setValue(QStringLiteral("BankState"), txtState->text());
    rs.setValue(QStringLiteral("BankCountry"), txtCountry->text());
    rs.setValue(QStringLiteral("BankPostalCode"), txtPostalCode->text());
    rs.setValue(QStringLiteral("BankPhone"), txtPhone->text());
    rs.setValue(QStringLiteral("BankEmail"), txtEmailAddress->text());
    rs.setValue(QStringLiteral("BankWeb"), txtWebPage->text());
    rs.setValue(QStringLiteral("cType"), qlonglong(ComboKey(cmbType)));
    rs.setValue(QStringLiteral("Categories"), qlonglong(ComboKey(cmbCategory)));
    rs.setValue(QStringLiteral("Notes"), txtNotes->toPlainText());
}

// Saves the current fields with key 0 and the early flag set, so the account gets a key before its
// first regular write.
Result<long> AccountEditor::saveEarly()
{
    Recordset rs = m_record;
    setFields(rs);
    return EditorRecord::save(rs, QStringLiteral("MonAccount"), 0, true);
}

// When discardEarly reports that the row was kept, the frame's own handling runs. When the row was
// removed, the key goes back to 0.
Status AccountEditor::giveUpEarlySave()
{
    // Saved only for its tabs and then given up: it goes unless something names it meanwhile.
    auto gone = EditorRecord::discardEarly(QStringLiteral("MonAccount"), m_key);
    if (!gone) return Status::failure(gone.error());
    if (!*gone) return EditorFrame::giveUpEarlySave();
    m_key = 0;
    return {};
}

// The account row is saved first, so a new account has the key that the grid rows carry in
// AccountKey. A grid that fails returns its error after the account row is already saved, and the
// grids that follow are not written.
Result<long> AccountEditor::writeRecord()
{
    Recordset rs = m_record;
    setFields(rs);
    auto key = EditorRecord::save(rs, QStringLiteral("MonAccount"), m_key, false);
    if (!key) return key;
    for (bool persons : {false, true}) {
        EditGrid *grid = persons ? EditGrid2 : EditGrid1;
        if (!loaded(grid) || !(persons ? m_personChanged : m_companyChanged)) continue;
        if (Status st = writeGrid(persons, *key); !st) return Result<long>::failure(st.error());
    }
    return key;
}

// The stored rows behind the company or the person grid.
static QString transactionRowsSql(bool persons, long account)
{
    // Person payments are the stored action rows with a Person above 0, and company transactions
    // are the rows with Person 0. Loading the baseline and syncing use the same split.
    return (persons
                ? QStringLiteral("select * from monaccountaction where Person > 0 and AccountKey=")
                : QStringLiteral("select * from monaccountaction where Person=0 and AccountKey=")) +
           QString::number(account);
}

// Maps the grid columns onto movementRows. It builds the detail rows with the account key, each
// row's party and task, the current user and the current time. syncDetails then compares them with
// the rows that transactionRowsSql selects and with the baseline taken in loadGrid.
Status AccountEditor::writeGrid(bool persons, long key)
{
    const EditGrid *grid = persons ? EditGrid2 : EditGrid1;
    MovementGrid g;
    g.key = CKey;
    g.date = CDate;
    g.estimate = CEstimate;
    g.actual = CActual;
    g.estPrice = CEstRate;
    g.actPrice = CActRate;
    g.fields = {QStringLiteral("EstAmount"), QStringLiteral("Amount"),
                QStringLiteral("EstCurrRate"), QStringLiteral("CurrRate")};
    g.documentKey = CDocumentKey;
    // In the company grid the party key goes to Company and Person gets 0, and in the person grid
    // it is the reverse. This keeps every row on its own side of the split in transactionRowsSql.
    const auto party = [grid, persons](int r) -> FieldValues {
        const qlonglong who = ToLong(grid->TextMatrix(r, CPartyKey));
        return {{QStringLiteral("Company"), persons ? 0 : who},
                {QStringLiteral("Person"), persons ? who : 0},
                {QStringLiteral("TaskKey"), qlonglong(ToLong(grid->TextMatrix(r, CTaskKey)))}};
    };
    const QVector<DetailRow> rows =
        movementRows(grid, g, {{QStringLiteral("AccountKey"), qlonglong(key)}}, {}, party,
                     Session::current().CurrentUserKey, QDateTime::currentDateTime());
    auto synced = syncDetails(transactionRowsSql(persons, key), rows,
                              persons ? &m_personBase : &m_companyBase);
    return synced ? Status() : Status::failure(synced.error());
}

// After a write, the saved classification keys are kept in the pb fields, and both grids count as
// unchanged.
void AccountEditor::recordWritten()
{
    pbCategory = ComboKey(cmbCategory);
    pbType = ComboKey(cmbType);
    m_companyChanged = m_personChanged = false;
}

// --- transaction grids

void AccountEditor::tabShown(int index)
{
    // Each grid is loaded the first time its tab is shown and is not reloaded after that.
    if (index == Companies && !loaded(EditGrid1)) loadGrid(false);
    if (index == Persons && !loaded(EditGrid2)) loadGrid(true);
}

void AccountEditor::loadGrid(bool persons)
{
    // The baseline is taken before the grid is filled, from the same rows that syncDetails
    // compares against at save time.
    EditGrid *grid = persons ? EditGrid2 : EditGrid1;
    (persons ? m_personBase : m_companyBase) =
        DetailBaseline::forOwner(m_key, transactionRowsSql(persons, m_key));
    const QString sql =
        (persons ? QStringLiteral("select * from MonActionPerson where  AccountKey=")
                 : QStringLiteral("select * from MonActionCompany where  AccountKey=")) +
        num(m_key) + QStringLiteral(" order by DateAct asc, PKey");
    if (Status st = EditorSupport::loadGrid(grid, sql); !st) {
        showError(st.error());
        return;
    }
    // setupColumns gets thirteen widths. The key column and every column from CPartyKey onward get
    // 0.
    EditorSupport::setupColumns(
        grid, {0, 1000, 2000, 1100, 1100, 1000, 1000, 2500, 1800, 0, 0, 0, 0},
        {{CDate, QStringLiteral("Date")},
         {CParty, persons ? QStringLiteral("Person") : QStringLiteral("Company")},
         {CEstimate, QStringLiteral("Est.Amount")},
         {CActual, QStringLiteral("Act.Amount")},
         {CEstRate, QStringLiteral("Est.Rate")},
         {CActRate, QStringLiteral("Act.Rate")},
         {CTask, QStringLiteral("Project:Task")},
         {CDocument, QStringLiteral("Document")}},
        {{CDate, kDateColumn},
         {CParty, kChooserColumn},
         {CEstimate, kNumberColumn},
         {CActual, kNumberColumn},
         {CEstRate, kNumberColumn},
         {CActRate, kNumberColumn},
         {CTask, kChooserColumn}});
    // The estimate amount and the estimate rate are drawn in the estimate colour.
    grid->setColForeColor(CEstimate, kBlue);
    grid->setColForeColor(CEstRate, kBlue);
    EditorSupport::recolour(grid);
    EditorSupport::keepTrailingRow(grid, CKey);
}

// Collects each model row's date validity, amounts and rates. MovementRules::defaultRate chooses
// the rate that a newly picked row starts with from them.
double AccountEditor::defaultRate(const EditGrid *grid) const
{
    const EditGridModel *m = grid->model();
    QVector<MovementRules::RateRow> rows;
    for (int r = 0; r < m->rowCount(); ++r)
        rows.append({m->date(r, CDate).isValid(), m->number(r, CEstimate), m->number(r, CActual),
                     m->number(r, CEstRate), m->number(r, CActRate)});
    return MovementRules::defaultRate(rows);
}

bool AccountEditor::refuseDocumentRow(EditGrid *grid, int row)
{
    return EditorSupport::refuseDocumentRow(ToLong(grid->TextMatrix(row, CDocumentKey)) > 0, this);
}

// A row tied to a document is refused before any pick. A key of 0 or below, or a blank name,
// leaves the row as it was. Otherwise the row is reset: today's date, the party, zero amounts and
// both rates at the grid's default rate. A new row then follows it.
void AccountEditor::partyChosen(bool persons, int row)
{
    EditGrid *grid = persons ? EditGrid2 : EditGrid1;
    if (refuseDocumentRow(grid, row)) return;
    const long key = Navigator::current().pickRecord(
        persons ? QStringLiteral("Person") : QStringLiteral("Company"),
        ToLong(grid->TextMatrix(row, CPartyKey)), grid->chooserButton());
    if (key <= 0) return;
    auto name = persons ? EditorRecord::personName(key, false) : EditorRecord::companyName(key);
    if (!name) {
        showError(name.error());
        return;
    }
    if (name->trimmed().isEmpty()) return;
    const double rate = defaultRate(grid);
    grid->setCellValue(row, CDate, QDate::currentDate());
    grid->setTextMatrix(row, CParty, *name);
    grid->setTextMatrix(row, CPartyKey, num(key));
    grid->setCellValue(row, CEstimate, 0.0);
    grid->setCellValue(row, CActual, 0.0);
    grid->setCellValue(row, CEstRate, rate);
    grid->setCellValue(row, CActRate, rate);
    EditorSupport::appendRowAfter(grid, row);
    (persons ? m_personChanged : m_companyChanged) = true;
    changed();
}

// Unlike a party pick, a task pick keeps the row's date and amounts. Model row row-1 backs grid
// row row, so today's date only fills an invalid date. Each rate is set only where its
// whole-number part is 0, so a rate of 0.4 counts as 0 and is replaced.
void AccountEditor::taskChosen(bool persons, int row)
{
    EditGrid *grid = persons ? EditGrid2 : EditGrid1;
    if (refuseDocumentRow(grid, row)) return;
    const long key = Navigator::current().pickRecord(
        QStringLiteral("Task"), ToLong(grid->TextMatrix(row, CTaskKey)), grid->chooserButton());
    if (key <= 0) return;
    const auto name = EditorRecord::taskName(key);
    if (!name) {
        showError(name.error());
        return;
    }
    if (name->trimmed().isEmpty()) return;
    const double rate = defaultRate(grid);
    if (!grid->model()->date(row - 1, CDate).isValid())
        grid->setCellValue(row, CDate, QDate::currentDate());
    grid->setTextMatrix(row, CTask, *name);
    grid->setTextMatrix(row, CTaskKey, num(key));
    for (int c : {CEstRate, CActRate})
        if (long(grid->model()->number(row - 1, c)) == 0) grid->setCellValue(row, c, rate);
    EditorSupport::appendRowAfter(grid, row);
    (persons ? m_personChanged : m_companyChanged) = true;
    changed();
}

// A row tied to a document cannot be cleared; any other row is cleared and marks its grid changed.
void AccountEditor::rowCleared(bool persons, int row)
{
    EditGrid *grid = persons ? EditGrid2 : EditGrid1;
    if (refuseDocumentRow(grid, row)) return;
    EditorSupport::clearRow(grid, row);
    (persons ? m_personChanged : m_companyChanged) = true;
    changed();
}

// The frame opens the dialog under the name AccountEdit, and the factory builds a new editor when
// the frame asks for one.
long AccountEditor::open(const EditorRequest &request, const std::function<void(QDialog *)> &host)
{
    return EditorFrame::open(
        QStringLiteral("AccountEdit"), request,
        [](QWidget *parent) { return new AccountEditor(parent); }, host);
}

// --- printing

RecordValues AccountEditor::printValues() const
{
    // The values are keyed by the report's caption names, as formCaption reads them, and not by
    // the table's fields. Amount is the shown balance, so it has two decimals. The bank address
    // lines, city, state, postal code and country go into the closing block in that order.
    RecordValues v;
    v.title = txtAccountName->text().trimmed();
    v.values[QStringLiteral("Currency")] = cmbCurrency->currentText();
    v.values[QStringLiteral("Amount")] = txtOnHand->text();
    v.values[QStringLiteral("Company")] = txtCompany->text();
    v.values[QStringLiteral("Person")] = txtPerson->text();
    v.values[QStringLiteral("Category")] = comboCaption(cmbCategory->currentText());
    v.values[QStringLiteral("AccountNumber")] = txtAccountNumber->text();
    v.values[QStringLiteral("Swift")] = txtSwift->text();
    v.values[QStringLiteral("BankName")] = txtBankName->text();
    v.values[QStringLiteral("Webpage")] = txtWebPage->text();
    v.values[QStringLiteral("Email")] = txtEmailAddress->text();
    v.closingText = addressBlock({txtBankAddress->text(), txtBankAddress2->text(),
                                  txtBankAddress3->text(), txtBankAddress4->text(), txtCity->text(),
                                  txtState->text(), txtPostalCode->text(), txtCountry->text()});
    return v;
}

QVector<EditorFrame::GridPrint> AccountEditor::gridPrints() const
{
    // Both printed grid titles end with the trimmed account name.
    const QString name = txtAccountName->text().trimmed();
    return {{EditGrid1, QStringLiteral("Company transactions from the account ") + name},
            {EditGrid2, QStringLiteral("Person payments from the account ") + name}};
}

} // namespace velmora
