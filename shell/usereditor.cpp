/*
 * Creates or edits one row of the users table. The constructor builds the widgets and a rights
 * grid from kRows; the caller sets pbTekKey (and pbCategory and pbType for a new user), then calls
 * load() before showing the dialog. load() fills the widgets with m_loading set, so that only real
 * edits reach changed(), which enables OK for administrators. OK runs save(), then
 * validateAndSave(), then write() inside a transaction. closeEvent offers to save pending changes
 * when the window closes any other way.
 */
#include "shell/usereditor.h"

#include "core/conversions.h"
#include "core/dataaccess.h"
#include "core/hierarchy.h"
#include "core/passwordhash.h"
#include "core/recordset.h"
#include "core/session.h"
#include "shell/combos.h"
#include "shell/dialogs.h"
#include "shell/fontsettings.h"
#include "shell/formregistry.h"
#include "shell/help.h"
#include "shell/navigator.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora {
namespace {

// The caption becomes a bold label in grid column 0; the boxes go in columns 1 to 4.
struct RightsRow
{
    const char *caption;
    // Captions and fields of the boxes from left to right; a null caption leaves a gap so that
    // Edit and New line up under each other.
    std::pair<const char *, const char *> boxes[4];
};

// Each non-null field is both a column of the users table and the suffix of its check box's object
// name. load() and write() read and write the column by this name.
const RightsRow kRows[] = {
    {"Projects",
     {{"Show", "ProjectShow"}, {nullptr, nullptr}, {"Edit", "ProjectEdit"}, {"New", "ProjectNew"}}},
    {"Tasks",
     {{"Show all", "TaskShow"},
      {"Show only for person", "TaskShowOnly"},
      {"Edit", "TaskEdit"},
      {"New", "TaskNew"}}},
    {"Companies",
     {{"Show", "CompanyShow"}, {nullptr, nullptr}, {"Edit", "CompanyEdit"}, {"New", "CompanyNew"}}},
    {"Persons",
     {{"Show ", "PersonShow"}, {nullptr, nullptr}, {"Edit", "PersonEdit"}, {"New", "PersonNew"}}},
    {"Materials",
     {{"Show", "MaterialShow"},
      {nullptr, nullptr},
      {"Edit", "MaterialEdit"},
      {"New", "MaterialNew"}}},
    {"Money",
     {{"Show", "AccountShow"}, {nullptr, nullptr}, {"Edit", "AccountEdit"}, {"New", "AccountNew"}}},
    {"Documents",
     {{"Show all", "DocumentShow"},
      {"Show only for person", "DocumentShowOnly"},
      {"Edit", "DocumentEdit"},
      {"New", "DocumentNew"}}},
};

// A classification combo in tree order, names indented by depth.
void fillTree(QComboBox *combo, const QString &table)
{
    // Cleared first, so a failed query leaves the combo empty.
    combo->clear();
    Recordset rs;
    if (!OpenRecordset(rs, QStringLiteral("select * from ") + table)) return;
    IndentHierarchy(rs, QStringLiteral("GroupID"), QStringLiteral("GroupName"),
                    QStringLiteral("Parent"), QStringLiteral("Ierarch"));
    // Each item's data is its GroupID, which SelectComboKey and ComboKey later match and read.
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        combo->addItem(NullToEmpty(rs.value(QStringLiteral("GroupName"))),
                       qlonglong(ToLong(rs.value(QStringLiteral("GroupID")))));
}

QString personName(long key)
{
    Recordset rs;
    // A key of 0 or less, a failed query, or no matching row all give an empty name.
    if (key <= 0 ||
        !OpenRecordset(
            rs, QStringLiteral(
                    "select FirstName,MiddleName,LastName,Fullname from Person where PKey=%1")
                    .arg(key)) ||
        rs.eof())
        return QString();
    // A non-blank Fullname wins. Otherwise the name is "First Middle Last", and an empty middle
    // name is skipped: Ann, "", Lee gives "Ann Lee".
    const QString full = NullToEmpty(rs.value(QStringLiteral("Fullname"))).trimmed();
    if (!full.isEmpty()) return full;
    QString name = NullToEmpty(rs.value(QStringLiteral("FirstName"))) + u' ';
    const QString middle = NullToEmpty(rs.value(QStringLiteral("MiddleName")));
    if (!middle.isEmpty()) name += middle + u' ';
    return name + NullToEmpty(rs.value(QStringLiteral("LastName")));
}

} // namespace

UserEditor::UserEditor(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmUser"));
    // Help context 1100; through helpPage it opens 1100.html.
    setHelpContext(this, 1100);
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    auto *personRow = new QHBoxLayout;
    txtPerson = new QLineEdit(this);
    txtPerson->setObjectName(QStringLiteral("txtPerson"));
    txtPerson->setReadOnly(true);
    cmdPerson = new QToolButton(this);
    cmdPerson->setObjectName(QStringLiteral("cmdPerson"));
    cmdPerson->setText(QStringLiteral("..."));
    personRow->addWidget(txtPerson);
    personRow->addWidget(cmdPerson);
    form->addRow(QStringLiteral("Person Name"), personRow);
    txtUserName = new QLineEdit(this);
    txtUserName->setObjectName(QStringLiteral("txtUserName"));
    form->addRow(QStringLiteral("User Name"), txtUserName);
    txtPassword = new QLineEdit(this);
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    form->addRow(QStringLiteral("Password"), txtPassword);
    // The index is the stored Status: 0 is Admin and 1 is User. write() saves currentIndex() as is
    // and tests 0 for the last-administrator rule.
    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->addItem(QStringLiteral("Admin"));
    Combo1->addItem(QStringLiteral("User"));
    form->addRow(QStringLiteral("Status"), Combo1);
    cmbCategory = new QComboBox(this);
    cmbCategory->setObjectName(QStringLiteral("cmbCategory"));
    form->addRow(QStringLiteral("Category"), cmbCategory);
    cmbType = new QComboBox(this);
    cmbType->setObjectName(QStringLiteral("cmbType"));
    form->addRow(QStringLiteral("Type"), cmbType);
    layout->addLayout(form);

    // Shown only while Combo1 is on User; see statusChosen().
    FrameAccess = new QGroupBox(QStringLiteral("Access permissions"), this);
    FrameAccess->setObjectName(QStringLiteral("FrameAccess"));
    buildRightsGrid();
    layout->addWidget(FrameAccess);
    layout->addStretch();

    auto *buttons = new QDialogButtonBox(this);
    OKButton = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    CancelButton = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    layout->addWidget(buttons);

    // The button box's accepted signal is not connected, so OK acts only through save(), which
    // closes the dialog itself on success.
    connect(OKButton, &QPushButton::clicked, this, [this] { save(); });
    // Setting m_closingAfterSave makes closeEvent close without asking to save.
    connect(CancelButton, &QPushButton::clicked, this, [this] {
        pbOk = false;
        m_closingAfterSave = true;
        close();
    });
    connect(cmdPerson, &QToolButton::clicked, this, &UserEditor::choosePerson);
    // textEdited fires only for typing, so the setText calls in load() do not enable OK.
    connect(txtUserName, &QLineEdit::textEdited, this, &UserEditor::changed);
    connect(txtPassword, &QLineEdit::textEdited, this, &UserEditor::changed);
    // currentIndexChanged also fires for index changes made in code; changed() ignores those while
    // m_loading is set.
    connect(Combo1, &QComboBox::currentIndexChanged, this, [this] {
        statusChosen();
        changed();
    });
    connect(cmbCategory, &QComboBox::currentIndexChanged, this, &UserEditor::changed);
    connect(cmbType, &QComboBox::currentIndexChanged, this, &UserEditor::changed);
}

void UserEditor::buildRightsGrid()
{
    // Column 0 holds the captions, columns 1 to 4 the boxes, and the stretch on column 5 keeps
    // them packed to the left.
    auto *grid = new QGridLayout(FrameAccess);
    grid->setHorizontalSpacing(14);
    int row = 0;
    for (const RightsRow &r : kRows) {
        auto *label = new QLabel(QLatin1String(r.caption), FrameAccess);
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
        grid->addWidget(label, row, 0);
        for (int c = 0; c < 4; ++c) {
            const auto &[caption, field] = r.boxes[c];
            // A gap creates no box and no m_rights entry, so load() and write() touch only the
            // named columns.
            if (!caption) continue;
            auto *box = new QCheckBox(QLatin1String(caption), FrameAccess);
            box->setObjectName(QStringLiteral("chk") + QLatin1String(field));
            grid->addWidget(box, row, c + 1);
            m_rights.insert(QLatin1String(field), box);
            connect(box, &QCheckBox::toggled, this, &UserEditor::changed);
        }
        ++row;
    }
    grid->setColumnStretch(5, 1);
}

bool UserEditor::load()
{
    // Set before the combos are filled, because filling emits currentIndexChanged. It is cleared
    // on the failure path too.
    m_loading = true;
    fillTree(cmbCategory, QStringLiteral("UsersGroup"));
    fillTree(cmbType, QStringLiteral("UsersType"));
    Recordset rs;
    if (Status st =
            OpenRecordset(rs, QStringLiteral("select * from users where PKey=%1").arg(pbTekKey));
        !st) {
        m_loading = false;
        Session::current().prompter().message(st.error(), tr("User"), Prompter::Icon::Critical);
        return false;
    }
    // A key with no row counts as new. pbTekKey is reset to 0 so write() finds no row and inserts
    // one.
    const bool isNew = pbTekKey == 0 || rs.eof();
    if (isNew) {
        pbTekKey = 0;
        // A new user takes the category and type the caller preset in pbCategory and pbType.
        SelectComboKey(cmbCategory, qlonglong(pbCategory));
        SelectComboKey(cmbType, qlonglong(pbType));
        // New users start as User, index 1.
        Combo1->setCurrentIndex(1);
        m_storedStatus = 1;
        setWindowTitle(QStringLiteral("New - User"));
    } else {
        txtUserName->setText(NullToEmpty(rs.value(QStringLiteral("UserName"))));
        // A stored password is never shown: an empty box keeps it.
        txtPassword->setPlaceholderText(tr("(unchanged)"));
        setPerson(ToLong(rs.value(QStringLiteral("PersonKey"))));
        m_storedStatus = int(ToLong(rs.value(QStringLiteral("Status"))));
        // A Status outside the combo's range leaves the selection where it was.
        if (m_storedStatus >= 0 && m_storedStatus < Combo1->count())
            Combo1->setCurrentIndex(m_storedStatus);
        SelectComboKey(cmbCategory, rs.value(QStringLiteral("Categories")));
        SelectComboKey(cmbType, rs.value(QStringLiteral("cType")));
        // A right is checked only when its column holds exactly 1; null or any other value leaves
        // it clear.
        for (auto it = m_rights.cbegin(); it != m_rights.cend(); ++it)
            it.value()->setChecked(ToLong(rs.value(it.key())) == 1);
        setWindowTitle(txtUserName->text() + QStringLiteral(" - User"));
    }
    // Called directly because setCurrentIndex to the index already selected emits no signal.
    statusChosen();
    ApplyFont(this);
    // Disabled after filling, so the dialog opens with nothing to save.
    OKButton->setEnabled(false);
    m_loading = false;
    // For non-administrators changed() never enables OK, and the form is also locked here.
    if (!Session::current().isAdministrator()) MakeFormReadOnly(this);
    return true;
}

void UserEditor::setPerson(long key)
{
    m_personKey = key;
    // The key is kept in m_personKey, which validation and write() use, and in txtPerson's "Tag"
    // property.
    txtPerson->setProperty("Tag", qlonglong(key));
    txtPerson->setText(personName(key));
}

void UserEditor::changed()
{
    if (!m_loading && Session::current().isAdministrator()) OKButton->setEnabled(true);
}

void UserEditor::statusChosen()
{
    FrameAccess->setVisible(Combo1->currentIndex() == 1);
}

void UserEditor::choosePerson()
{
    // A result of 0 or less is taken as no choice and changes nothing.
    const long chosen =
        Navigator::current().pickRecord(QStringLiteral("Person"), m_personKey, cmdPerson);
    if (chosen > 0) {
        setPerson(chosen);
        changed();
    }
}

bool UserEditor::save()
{
    if (!validateAndSave()) return false;
    // Prevents closeEvent from asking to save what was just saved.
    m_closingAfterSave = true;
    close();
    return true;
}

bool UserEditor::validateAndSave()
{
    Prompter &prompter = Session::current().prompter();
    const QString title = tr("User");
    // Checks run in the order the user sees them: name, free name, password for a new user,
    // person. Each failure focuses the widget concerned.
    if (txtUserName->text().trimmed().isEmpty()) {
        prompter.message(QStringLiteral("You should enter User Name"), title,
                         Prompter::Icon::Information);
        txtUserName->setFocus();
        OKButton->setEnabled(false);
        return false;
    }
    // PKey<> excludes the edited row, so keeping one's own name passes. For a new user (key 0)
    // every row counts.
    Recordset same;
    // One substitution: a name holding "%1" or "%2" stays text (chained arg() would rescan it).
    const QString inUse =
        QStringLiteral("select pkey from users where UserName='%1' and PKey<>%2")
            .arg(QuoteSql(txtUserName->text().trimmed()), QString::number(pbTekKey));
    if (Status st = OpenRecordset(same, inUse); !st) {
        prompter.message(st.error(), title, Prompter::Icon::Critical);
        return false;
    }
    if (!same.eof()) {
        prompter.message(QStringLiteral("This User Name in use.Change it"), title,
                         Prompter::Icon::Information);
        txtUserName->setFocus();
        return false;
    }
    // Only a new user needs a password; when editing, an empty box keeps the stored hash (see
    // write()).
    if (pbTekKey == 0 && txtPassword->text().trimmed().isEmpty()) {
        prompter.message(QStringLiteral("You should enter password"), title,
                         Prompter::Icon::Information);
        txtPassword->setFocus();
        return false;
    }
    if (m_personKey <= 0) {
        prompter.message(QStringLiteral("You should select person name"), title,
                         Prompter::Icon::Information);
        cmdPerson->setFocus();
        return false;
    }
    // With no selection the user is saved as a User.
    if (Combo1->currentIndex() < 0) Combo1->setCurrentIndex(1);
    if (Status st = write(); !st) {
        prompter.message(st.error(), title, Prompter::Icon::Critical);
        return false;
    }
    // Runs only after a successful commit, with pbTekKey already holding the key of a newly
    // inserted row.
    Navigator::current().recordSaved(QStringLiteral("User"), pbTekKey, pbLastKey, pbTopRow);
    OKButton->setEnabled(false);
    pbOk = true;
    return true;
}

Status UserEditor::write()
{
    // Everything up to commit() runs inside tx, and each early return leaves before the commit.
    Transaction tx = BeginTransaction();
    if (!tx.ok()) return Status::failure(tx.error());
    Recordset rs;
    if (Status st =
            OpenRecordset(rs, QStringLiteral("select * from users where PKey=%1").arg(pbTekKey));
        !st)
        return st;
    const bool isNew = rs.eof();
    if (isNew) rs.addNew();
    const int status = Combo1->currentIndex();
    // Somebody must always be able to manage the users.
    if (!isNew && ToLong(rs.value(QStringLiteral("Status"))) == 0 && status != 0) {
        Recordset admins;
        if (Status st = OpenRecordset(
                admins,
                QStringLiteral("select pkey from users where Status=0 and PKey<>%1").arg(pbTekKey));
            !st)
            return st;
        if (admins.eof())
            return Status::failure(tr("This is the last administrator; it cannot become a user."));
    }
    rs.setValue(QStringLiteral("UserName"), txtUserName->text().trimmed());
    // The password is hashed untrimmed, matching how it was typed. An empty box leaves UPassword
    // as it was.
    if (!txtPassword->text().isEmpty())
        rs.setValue(QStringLiteral("UPassword"), hashPassword(txtPassword->text()));
    rs.setValue(QStringLiteral("PersonKey"), qlonglong(m_personKey));
    rs.setValue(QStringLiteral("cType"), qlonglong(ComboKey(cmbType)));
    rs.setValue(QStringLiteral("Categories"), qlonglong(ComboKey(cmbCategory)));
    rs.setValue(QStringLiteral("Status"), status);
    // Rights are written only for User status; an Admin row keeps whatever rights columns it had.
    if (status == 1)
        for (auto it = m_rights.cbegin(); it != m_rights.cend(); ++it)
            rs.setValue(it.key(), it.value()->isChecked() ? 1 : 0);
    if (isNew) {
        auto key = SaveNewRecord(rs, QStringLiteral("users"));
        if (!key) return Status::failure(key.error());
        // Keeping the new key makes the next save update this row instead of inserting another.
        pbTekKey = key.value();
    } else {
        // Only updates stamp the current user and time; a new row's stamps are left to
        // SaveNewRecord.
        rs.setValue(QStringLiteral("UserRecord"), qlonglong(Session::current().CurrentUserKey));
        rs.setValue(QStringLiteral("TimeRecord"), QDateTime::currentDateTime());
        if (Status st = SaveRecordset(rs); !st) return st;
    }
    return tx.commit();
}

void UserEditor::closeEvent(QCloseEvent *event)
{
    // The dialog asks only when the close comes from neither save nor Cancel and OK is enabled,
    // meaning unsaved changes. Declining closes the dialog and drops the edits.
    if (!m_closingAfterSave && OKButton->isEnabled() && AskSaveChanges() && !validateAndSave()) {
        event->ignore(); // the save failed: keep the user's input
        return;
    }
    // Reset so that a later close of the same dialog asks again.
    m_closingAfterSave = false;
    event->accept();
}

} // namespace velmora
