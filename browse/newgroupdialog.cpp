#include "browse/newgroupdialog.h"

#include "shell/fontsettings.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

NewGroupDialog::NewGroupDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmNew"));
    setModal(true);
    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setMaxLength(255);
    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Label1 = new QLabel(QStringLiteral("Parent"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));

    auto *form = new QFormLayout;
    form->addRow(tr("Name"), Text1);
    form->addRow(Label1, Combo1);
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(OKButton, QDialogButtonBox::AcceptRole);
    buttons->addButton(CancelButton, QDialogButtonBox::RejectRole);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);

    connect(OKButton, &QPushButton::clicked, this, &NewGroupDialog::ok);
    connect(CancelButton, &QPushButton::clicked, this, [this] {
        pbOk = false;
        reject();
    });
    setMinimumWidth(360);
}

void NewGroupDialog::prepare(const QVector<TreeRow> &entries)
{
    pbOk = false;
    ApplyFont(this);
    if (pbSearch) {
        setWindowTitle(QStringLiteral("Search"));
        OKButton->setText(QStringLiteral("Search"));
        Text1->setText(pbName);
        Text1->selectAll();
        Label1->hide();
        Combo1->hide();
        return;
    }
    setWindowTitle(tekKey > 0 ? QStringLiteral("Edit ") : QStringLiteral("New "));
    // Entries in tree order, indented by depth; an entry cannot move under itself.
    const QSet<long> excluded = tekKey > 0 ? entryWithDescendants(entries, tekKey) : QSet<long>();
    QHash<QString, int> depth;
    Combo1->clear();
    Combo1->addItem(QString(), 0);
    long currentParent = 0;
    for (const TreeNode &node : classificationNodes(entries)) {
        const int d = node.parentKey == rootKey() ? 0 : depth.value(node.parentKey) + 1;
        depth.insert(node.key, d);
        const long id = nodeNumber(node.key);
        if (id == tekKey) {
            Text1->setText(node.text);
            for (const TreeRow &r : entries)
                if (r.key == id) currentParent = r.parent;
        }
        if (excluded.contains(id)) continue;
        const QString indent =
            d > 0 ? QString(d + 1, QLatin1Char(' ')) + QLatin1Char('-') : QString();
        Combo1->addItem(indent + node.text, qlonglong(id));
    }
    const int index = Combo1->findData(qlonglong(currentParent));
    Combo1->setCurrentIndex(index >= 0 ? index : 0);
}

void NewGroupDialog::ok()
{
    pbOk = true;
    pbName = Text1->text().trimmed();
    pbParent = pbSearch ? 0 : Combo1->currentData().toLongLong();
    accept();
}

} // namespace velmora
