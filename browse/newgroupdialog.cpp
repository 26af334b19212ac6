/*
 * Builds a modal dialog for naming a hierarchy entry and choosing its parent, or, in search mode,
 * for typing search text. The constructor lays out the widgets once. prepare() must run before
 * each showing: it sets the title and, outside search mode, fills the parent list from the table
 * named by pbRegim. OK runs ok(), which copies the trimmed text and the chosen parent into pbName
 * and pbParent and sets pbOk.
 */
#include "browse/newgroupdialog.h"

#include "core/conversions.h"
#include "core/dataaccess.h"
#include "core/hierarchy.h"
#include "core/recordset.h"
#include "core/session.h"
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
    // Cancel leaves pbOk false, as prepare() also sets it; only ok() turns it true.
    connect(CancelButton, &QPushButton::clicked, this, [this] {
        pbOk = false;
        reject();
    });
    setMinimumWidth(360);
}

bool NewGroupDialog::prepare()
{
    pbOk = false;
    ApplyFont(this);
    // Search mode needs no table. The dialog becomes one text field prefilled with pbName and
    // selected, so typing replaces it.
    if (pbSearch) {
        setWindowTitle(QStringLiteral("Search"));
        OKButton->setText(QStringLiteral("Search"));
        Text1->setText(pbName);
        Text1->selectAll();
        Label1->hide();
        Combo1->hide();
        return true;
    }
    setWindowTitle(tekKey > 0 ? QStringLiteral("Edit ") : QStringLiteral("New "));
    Recordset rs;
    if (Status st = OpenRecordset(rs, QStringLiteral("select * from ") + pbRegim); !st) {
        Session::current().prompter().message(st.error(), windowTitle(), Prompter::Icon::Critical);
        return false;
    }
    // An entry cannot move under itself or under one of its own sub-entries.
    QVector<TreeRow> rows;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        rows.append({ToLong(rs.value(QStringLiteral("GroupID"))), QString(),
                     ToLong(rs.value(QStringLiteral("Parent")))});
    // For a new entry (tekKey 0) the set stays empty, so every row is offered as a parent.
    const QSet<long> excluded = tekKey > 0 ? entryWithDescendants(rows, tekKey) : QSet<long>();
    long currentParent = 0;
    // Only the row whose GroupID equals tekKey fills in the name and current parent. For a new
    // entry every row is skipped, so currentParent stays 0.
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        if (ToLong(rs.value(QStringLiteral("GroupID"))) != tekKey || tekKey <= 0) continue;
        Text1->setText(NullToEmpty(rs.value(QStringLiteral("GroupName"))));
        currentParent = ToLong(rs.value(QStringLiteral("Parent")));
    }

    IndentHierarchy(rs, QStringLiteral("GroupID"), QStringLiteral("GroupName"),
                    QStringLiteral("Parent"), QStringLiteral("Ierarch"));
    Combo1->clear();
    // The first item, with data 0, stands for no parent; ok() passes that 0 on as pbParent.
    Combo1->addItem(QString(), 0);
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        const long id = ToLong(rs.value(QStringLiteral("GroupID")));
        const QString name = NullToEmpty(rs.value(QStringLiteral("GroupName")));
        if (!excluded.contains(id)) Combo1->addItem(name, qlonglong(id));
    }
    // Selects the edited entry's parent. When no item carries it, the first item (no parent) is
    // chosen.
    const int index = Combo1->findData(qlonglong(currentParent));
    Combo1->setCurrentIndex(index >= 0 ? index : 0);
    return true;
}

void NewGroupDialog::ok()
{
    pbOk = true;
    pbName = Text1->text().trimmed();
    // In search mode the hidden combo is ignored and pbParent is 0.
    pbParent = pbSearch ? 0 : Combo1->currentData().toLongLong();
    accept();
}

} // namespace velmora
