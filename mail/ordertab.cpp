/*
 * Edits, for each order sender address, the rules used to parse orders from e-mails. The address
 * list picks whose options the other widgets show. showOptions loads them into the text fields,
 * category lists and mapping grid, and shownOptions reads them back. m_shown names the address the
 * widgets currently hold, so switching, renaming and save write the edits under that address
 * before anything replaces them. The grid keeps a blank last row for new mappings, and its hidden
 * column 2 holds the destination code that DestinationDelegate sets. load fills the category lists
 * before showing any options, because showOptions selects keys in them.
 */
#include "mail/ordertab.h"

#include "core/conversions.h"
#include "mail/mailtext.h"
#include "shell/combos.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

namespace velmora {

namespace {

// Column 1 picks a destination from the list; its code goes into the hidden column 2.
class DestinationDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Each destination becomes one item, with its caption as the item text and its code as the
    // item data; setModelData reads both back.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &,
                          const QModelIndex &) const override
    {
        auto *combo = new QComboBox(parent);
        for (const OrderDestination &d : orderDestinations())
            combo->addItem(QString::fromLatin1(d.caption), d.code);
        return combo;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        auto *combo = static_cast<QComboBox *>(editor);
        // The editor is matched by the caption text in column 1. A caption that is not in the list
        // makes findText return -1, so the editor opens with nothing selected.
        combo->setCurrentIndex(combo->findText(index.data().toString()));
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override
    {
        auto *combo = static_cast<QComboBox *>(editor);
        // With nothing selected the cells keep their old text instead of being emptied.
        if (combo->currentIndex() < 0) return;
        model->setData(index, combo->currentText());
        // The code is stored as text; shownOptions turns it back into a number with ToLong.
        model->setData(index.siblingAtColumn(2), combo->currentData().toString());
    }
};

// Keys go in as qlonglong item data, so categories are selected and read by key rather than by
// position. The list starts unselected (-1) until loaded options pick a key.
void fillChoices(QComboBox *combo, const QVector<ListChoice> &choices)
{
    combo->clear();
    for (const ListChoice &c : choices)
        combo->addItem(c.text, qlonglong(c.key));
    combo->setCurrentIndex(-1);
}

// Returns an empty string for a cell that was never filled, since insertRow creates no items;
// ensureTrailingRow relies on this to spot the blank row.
QString cell(const QTableWidget *grid, int row, int column)
{
    const QTableWidgetItem *item = grid->item(row, column);
    return item ? item->text() : QString();
}

} // namespace

OrderOptionsTab::OrderOptionsTab(QWidget *parent)
    : QWidget(parent)
{
    cmbEmailAddress = new QComboBox;
    cmbEmailAddress->setObjectName(QStringLiteral("cmbEmailAddress"));
    auto *cmdNewGroup = new QPushButton(QStringLiteral("New Group"));
    auto *cmdEditGroup = new QPushButton(QStringLiteral("Rename Group"));
    auto *cmdDeleteGroup = new QPushButton(QStringLiteral("Delete Group"));
    txtInclude = new QLineEdit;
    txtDelimeter = new QLineEdit;
    txtDelimeterA = new QLineEdit;
    txtDelimeter->setMaximumWidth(80);
    txtDelimeterA->setMaximumWidth(80);
    cmbCategoryOrder = new QComboBox;
    cmbCategoryM = new QComboBox;
    cmbCategoryC = new QComboBox;
    cmbCategoryP = new QComboBox;
    chkAskProduct = new QCheckBox(tr("Ask for the product name of an order that has none"));
    chkAskProduct->setChecked(true);
    // Column 0 holds the source label, column 1 the destination caption and column 2 the hidden
    // destination code.
    EditGrid1 = new QTableWidget(0, 3);
    EditGrid1->setObjectName(QStringLiteral("EditGrid1"));
    EditGrid1->setHorizontalHeaderLabels({QStringLiteral("Source Order field"),
                                          QStringLiteral("Destination program field"), QString()});
    EditGrid1->setColumnWidth(0, 200);
    EditGrid1->setColumnWidth(1, 333);
    EditGrid1->setColumnHidden(2, true);
    EditGrid1->horizontalHeader()->setStretchLastSection(false);
    // The delegate's parent is the grid, so it is freed together with the grid.
    EditGrid1->setItemDelegateForColumn(1, new DestinationDelegate(EditGrid1));
    EditGrid1->setEditTriggers(QAbstractItemView::AllEditTriggers);

    auto *top = new QGridLayout;
    top->addWidget(new QLabel(QStringLiteral("Email from ")), 0, 0);
    top->addWidget(cmbEmailAddress, 0, 1, 1, 3);
    auto *groupButtons = new QHBoxLayout;
    groupButtons->addWidget(cmdNewGroup);
    groupButtons->addWidget(cmdEditGroup);
    groupButtons->addWidget(cmdDeleteGroup);
    groupButtons->addStretch();
    top->addLayout(groupButtons, 1, 1, 1, 3);
    top->addWidget(new QLabel(QStringLiteral("Subject includes")), 2, 0);
    top->addWidget(txtInclude, 2, 1, 1, 3);
    top->addWidget(new QLabel(QStringLiteral("Order delimeter")), 3, 0);
    auto *delimiters = new QHBoxLayout;
    delimiters->addWidget(txtDelimeter);
    delimiters->addWidget(new QLabel(QStringLiteral("or")));
    delimiters->addWidget(txtDelimeterA);
    delimiters->addStretch();
    top->addLayout(delimiters, 3, 1, 1, 3);
    top->addWidget(new QLabel(QStringLiteral("Category for new")), 4, 0);
    top->addWidget(new QLabel(QStringLiteral("Orders")), 4, 1);
    top->addWidget(cmbCategoryOrder, 4, 2);
    top->addWidget(new QLabel(QStringLiteral(" Materials")), 5, 1);
    top->addWidget(cmbCategoryM, 5, 2);
    top->addWidget(new QLabel(QStringLiteral("Companies")), 6, 1);
    top->addWidget(cmbCategoryC, 6, 2);
    top->addWidget(new QLabel(QStringLiteral(" Persons")), 7, 1);
    top->addWidget(cmbCategoryP, 7, 2);
    top->setColumnStretch(2, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(EditGrid1, 1);
    layout->addWidget(chkAskProduct);

    // Changing the address saves the options of the address shown so far and then shows the new
    // one's (see addressChosen).
    connect(cmbEmailAddress, &QComboBox::currentIndexChanged, this,
            &OrderOptionsTab::addressChosen);
    connect(cmdNewGroup, &QPushButton::clicked, this, &OrderOptionsTab::newGroup);
    connect(cmdEditGroup, &QPushButton::clicked, this, &OrderOptionsTab::renameGroup);
    connect(cmdDeleteGroup, &QPushButton::clicked, this, &OrderOptionsTab::deleteGroup);
    // After any edit, the blank last row may have just been filled, so another blank row is added
    // if needed.
    connect(EditGrid1, &QTableWidget::cellChanged, this, [this] { ensureTrailingRow(); });
}

void OrderOptionsTab::load(const QVector<ListChoice> &documents,
                           const QVector<ListChoice> &companies, const QVector<ListChoice> &persons,
                           const QVector<ListChoice> &materials)
{
    fillChoices(cmbCategoryOrder, documents);
    fillChoices(cmbCategoryC, companies);
    fillChoices(cmbCategoryP, persons);
    fillChoices(cmbCategoryM, materials);
    // With signals blocked, clearing and refilling the list does not reach addressChosen. That
    // call would save the widgets under whatever m_shown held before load. The options are
    // therefore shown explicitly below.
    const QSignalBlocker block(cmbEmailAddress);
    cmbEmailAddress->clear();
    cmbEmailAddress->addItems(LoadOrderAddresses());
    cmbEmailAddress->setCurrentIndex(cmbEmailAddress->count() > 0 ? 0 : -1);
    showOptions(cmbEmailAddress->currentText());
}

void OrderOptionsTab::addressChosen(int)
{
    const QString chosen = cmbEmailAddress->currentText();
    // Choosing the text that is already shown does nothing, so nothing is saved twice.
    if (chosen == m_shown) return;
    // The options of the address shown so far are kept before another one's are shown.
    if (!m_shown.trimmed().isEmpty()) tellFailure(saveOrderOptionsOf(m_shown, shownOptions()));
    showOptions(chosen);
}

// m_shown is set first, so a later save goes to this address. The category lists are not reset:
// without stored categories or an options file, they keep their previous selection.
void OrderOptionsTab::showOptions(const QString &address)
{
    m_shown = address;
    // Row inserts and cell writes must not run ensureTrailingRow for each item; it runs once at
    // the end instead.
    const QSignalBlocker block(EditGrid1);
    EditGrid1->setRowCount(0);
    txtInclude->clear();
    txtDelimeter->clear();
    txtDelimeterA->clear();
    // With no options, the fields stay empty and the grid gets only the blank row.
    const auto options = LoadOrderOptions(existingOrderOptionsFile(address));
    if (options) {
        txtInclude->setText(options->include);
        txtDelimeter->setText(options->delimiter);
        txtDelimeterA->setText(options->altDelimiter);
        if (options->hasCategories) {
            SelectComboKey(cmbCategoryOrder, qlonglong(options->orderCategory));
            SelectComboKey(cmbCategoryC, qlonglong(options->companyCategory));
            SelectComboKey(cmbCategoryP, qlonglong(options->personCategory));
            SelectComboKey(cmbCategoryM, qlonglong(options->materialCategory));
        }
        for (const OrderMappingRow &r : options->rows) {
            const int row = EditGrid1->rowCount();
            EditGrid1->insertRow(row);
            EditGrid1->setItem(row, 0, new QTableWidgetItem(r.label));
            // The caption for a known code replaces the stored one. An unknown code keeps the
            // caption saved with the row.
            EditGrid1->setItem(row, 1,
                               new QTableWidgetItem(orderDestinationCaption(r.code).isEmpty()
                                                        ? r.caption
                                                        : orderDestinationCaption(r.code)));
            EditGrid1->setItem(row, 2, new QTableWidgetItem(QString::number(r.code)));
        }
    }
    ensureTrailingRow();
}

// Returns early when the last row has both an empty label and an empty code, and otherwise appends
// one row. Example: an empty grid gets row 0. A grid whose last row has the label filled gets a
// new row. A last row with only a caption counts as blank.
void OrderOptionsTab::ensureTrailingRow()
{
    const int rows = EditGrid1->rowCount();
    if (rows > 0 && cell(EditGrid1, rows - 1, 0).isEmpty() &&
        cell(EditGrid1, rows - 1, 2).isEmpty())
        return;
    // Signals are blocked so the new row cannot come back here through cellChanged.
    const QSignalBlocker block(EditGrid1);
    EditGrid1->insertRow(rows);
}

OrderOptions OrderOptionsTab::shownOptions() const
{
    OrderOptions o;
    o.include = txtInclude->text();
    o.delimiter = txtDelimeter->text();
    o.altDelimiter = txtDelimeterA->text();
    // Always marked as having categories, so the current selections, even empty ones, are written
    // back.
    o.hasCategories = true;
    o.orderCategory = ComboKey(cmbCategoryOrder);
    o.companyCategory = ComboKey(cmbCategoryC);
    o.personCategory = ComboKey(cmbCategoryP);
    o.materialCategory = ComboKey(cmbCategoryM);
    // Every row goes in, the trailing blank one included.
    for (int row = 0; row < EditGrid1->rowCount(); ++row) {
        const int code = int(ToLong(cell(EditGrid1, row, 2)));
        o.rows.append({cell(EditGrid1, row, 0), cell(EditGrid1, row, 1), code});
    }
    return o;
}

// The address list is written first, and a failure there stops before the options are written.
// With no address shown, only the list is written.
Status OrderOptionsTab::save()
{
    if (Status st = WriteOrderAddresses(addresses()); !st) return st;
    if (m_shown.trimmed().isEmpty()) return Status();
    return saveOrderOptionsOf(m_shown, shownOptions());
}

// Addresses are trimmed. Empty ones are dropped, and an address that FindComboText matches in the
// output is skipped, so the first spelling wins.
QStringList OrderOptionsTab::addresses() const
{
    QStringList out;
    for (int i = 0; i < cmbEmailAddress->count(); ++i) {
        const QString a = cmbEmailAddress->itemText(i).trimmed();
        if (!a.isEmpty() && FindComboText(out, a) < 0) out << a;
    }
    return out;
}

bool OrderOptionsTab::askProductNames() const
{
    return chkAskProduct->isChecked();
}

// A position is the list index, or -1 when nothing is selected.
int OrderOptionsTab::companyPosition() const
{
    return cmbCategoryC->currentIndex();
}

int OrderOptionsTab::personPosition() const
{
    return cmbCategoryP->currentIndex();
}

int OrderOptionsTab::materialPosition() const
{
    return cmbCategoryM->currentIndex();
}

void OrderOptionsTab::setPositions(int company, int person, int material)
{
    // A stored position outside the list leaves it unselected.
    cmbCategoryC->setCurrentIndex(company < cmbCategoryC->count() ? company : -1);
    cmbCategoryP->setCurrentIndex(person < cmbCategoryP->count() ? person : -1);
    cmbCategoryM->setCurrentIndex(material < cmbCategoryM->count() ? material : -1);
}

// Returns the trimmed text, or an empty string on Cancel. OK closes the dialog only when the text
// has an '@' after its first character; otherwise a message asks again.
QString OrderOptionsTab::askAddress(const QString &current)
{
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("frmEmailNew"));
    dialog.setWindowTitle(QStringLiteral("Email address"));
    auto *text = new QLineEdit(current);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancel"));
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(text);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
        // Example: "a@b" gives index 1 and is accepted. "@b" gives 0 and "ab" gives -1, and both
        // are refused.
        if (text->text().indexOf(u'@') > 0) {
            dialog.accept();
            return;
        }
        QMessageBox::information(&dialog, QStringLiteral("Email address"),
                                 QStringLiteral("Enter Email address"));
    });
    return dialog.exec() == QDialog::Accepted ? text->text().trimmed() : QString();
}

// An empty answer (Cancel) adds nothing.
void OrderOptionsTab::newGroup()
{
    const QString address = askAddress(QString());
    if (address.isEmpty()) return;
    // An address is one group under every spelling.
    QStringList items;
    for (int i = 0; i < cmbEmailAddress->count(); ++i)
        items << cmbEmailAddress->itemText(i);
    if (const int known = FindComboText(items, address); known >= 0) {
        // Selecting another index fires addressChosen, which saves the options shown so far and
        // shows this address's options.
        cmbEmailAddress->setCurrentIndex(known);
        return;
    }
    cmbEmailAddress->addItem(address);
    // Selecting the new item saves the previous address's options and shows the new address's
    // options, which are usually empty.
    cmbEmailAddress->setCurrentIndex(cmbEmailAddress->count() - 1);
}

// The options are taken from the widgets before the rename and saved under the new name.
// setItemText keeps the current index, so addressChosen is not fired, and m_shown is updated by
// hand.
void OrderOptionsTab::renameGroup()
{
    const int index = cmbEmailAddress->currentIndex();
    if (index < 0) return;
    const QString address = askAddress(cmbEmailAddress->currentText());
    if (address.isEmpty()) return;
    // The options follow the address to its new name.
    const OrderOptions options = shownOptions();
    cmbEmailAddress->setItemText(index, address);
    m_shown = address;
    tellFailure(saveOrderOptionsOf(address, options));
}

// A successful status shows nothing; a failed one shows its error text in a warning box.
void OrderOptionsTab::tellFailure(const Status &status)
{
    if (!status) QMessageBox::warning(this, tr("Parse orders from emails"), status.error());
}

void OrderOptionsTab::deleteGroup()
{
    const int index = cmbEmailAddress->currentIndex();
    if (index < 0) return;
    // Signals are blocked and m_shown is cleared, so the removed address's edits are not saved.
    // The first remaining address, or none, is then shown.
    const QSignalBlocker block(cmbEmailAddress);
    cmbEmailAddress->removeItem(index);
    m_shown.clear();
    cmbEmailAddress->setCurrentIndex(cmbEmailAddress->count() > 0 ? 0 : -1);
    showOptions(cmbEmailAddress->currentText());
}

} // namespace velmora
