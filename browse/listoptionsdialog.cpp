/*
 * Lets the user choose a list's shown columns. List1 holds the catalog's captioned slots that are
 * not shown, and List2 holds the shown ones in column order; each item carries its slot number in
 * Qt::UserRole. load fills List2 from the kind's column file and List1 with the remaining slots,
 * then reads the period from the kind's settings section. The buttons only move items between and
 * within the lists. ok writes both lists and the period to the settings file and List2 to the
 * column file, and the OK button accepts only when that succeeds.
 */
#include "browse/listoptionsdialog.h"

#include "browse/listkind.h"
#include "core/conversions.h"
#include "core/inifile.h"
#include "core/programfolder.h"
#include "core/session.h"
#include "shell/fontsettings.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {
namespace {

// The count of item positions ok writes for each list. Positions past a list's end are written as
// -1, and the settings file never records items beyond the 25th, although the column file gets all
// of List2.
constexpr int kSettingPositions = 25;

// Uses the kind's own regim when findListKind knows the text, so every text resolving to one kind
// shares one section; an unknown text is used as it stands.
QString section(const QString &regim)
{
    const ListKind *kind = findListKind(regim);
    return QStringLiteral("List") + (kind ? kind->regim : regim);
}

int dataOf(const QListWidgetItem *item)
{
    return item->data(Qt::UserRole).toInt();
}

QListWidgetItem *makeItem(const QString &caption, int slot)
{
    auto *item = new QListWidgetItem(caption);
    item->setData(Qt::UserRole, slot);
    return item;
}

// The fallback is used when the stored text is empty or does not parse to a valid date.
QDate readDate(const QString &regim, const char *key, const QDate &fallback)
{
    const QString text = ReadIni(settingsFile(), section(regim), QString::fromLatin1(key));
    const QDateTime parsed = parseDateText(text);
    return parsed.isValid() ? parsed.date() : fallback;
}

} // namespace

// The file's order becomes the list's order. Only slots from 1 to kSlots-1 that have a caption are
// kept, so slot 0 and slots without a caption in the file are dropped.
void LoadListByIndex(const QString &name, QListWidget *list, const ColumnCatalog &catalog)
{
    list->clear();
    for (long n : ReadListFile(name))
        if (n > 0 && n < ColumnCatalog::kSlots && !catalog.caption(int(n)).isEmpty())
            list->addItem(makeItem(catalog.caption(int(n)), int(n)));
}

// Writes each item's slot in list order, so the column file records the columns' order.
Status WriteListDataFile(const QString &name, const QListWidget *list)
{
    if (list->count() == 0) return {}; // an empty choice keeps the columns there were
    QVector<long> values;
    for (int i = 0; i < list->count(); ++i)
        values.append(dataOf(list->item(i)));
    return WriteListFile(name, values);
}

// Searches linearly and returns the first row whose slot equals `data`.
int FindListItemByData(const QListWidget *list, int data)
{
    for (int i = 0; i < list->count(); ++i)
        if (dataOf(list->item(i)) == data) return i;
    return -1;
}

// Checks the kind's own regim, so a text that names no known kind never gets the period settings.
bool ListOptionsDialog::hasPeriod(const QString &regim)
{
    const ListKind *kind = findListKind(regim);
    if (!kind) return false;
    return QStringList{QStringLiteral("Task"), QStringLiteral("Person"), QStringLiteral("Material"),
                       QStringLiteral("Account"), QStringLiteral("Project")}
        .contains(kind->regim);
}

ListOptionsDialog::ListOptionsDialog(const QString &regim, QWidget *parent)
    : QDialog(parent)
    , pbRegim(regim)
{
    setObjectName(QStringLiteral("ListOptions"));
    setWindowTitle(QStringLiteral("List Options"));
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    // List1 sorts by caption, so unselect puts an item back in place. List2 is left unsorted
    // because its order is the columns' order.
    List1->setSortingEnabled(true);
    List2 = new QListWidget(this);
    List2->setObjectName(QStringLiteral("List2"));
    cmdSelect = new QPushButton(QStringLiteral(">"), this);
    cmdSelect->setToolTip(tr("Show the field"));
    cmdUnSelect = new QPushButton(QStringLiteral("<"), this);
    cmdUnSelect->setToolTip(tr("Do not show the field"));
    cmdUP = new QPushButton(tr("Up"), this);
    cmdDown = new QPushButton(tr("Down"), this);

    auto *middle = new QVBoxLayout;
    middle->addStretch();
    middle->addWidget(cmdSelect);
    middle->addWidget(cmdUnSelect);
    middle->addSpacing(12);
    middle->addWidget(cmdUP);
    middle->addWidget(cmdDown);
    middle->addStretch();

    auto *lists = new QGridLayout;
    lists->addWidget(new QLabel(QStringLiteral("Fields:"), this), 0, 0);
    lists->addWidget(new QLabel(QStringLiteral("Show Fields:"), this), 0, 2);
    lists->addWidget(List1, 1, 0);
    lists->addLayout(middle, 1, 1);
    lists->addWidget(List2, 1, 2);

    framePeriod = new QGroupBox(this);
    chkShow = new QCheckBox(QStringLiteral("Show time sheet and charts only:"), framePeriod);
    dtStartPeriod = new QDateEdit(framePeriod);
    dtStartPeriod->setCalendarPopup(true);
    dtFinishPeriod = new QDateEdit(framePeriod);
    dtFinishPeriod->setCalendarPopup(true);
    for (QDateEdit *d : {dtStartPeriod, dtFinishPeriod})
        d->setDisplayFormat(shortDateFormatWholeYear());
    auto *period = new QHBoxLayout(framePeriod);
    period->addWidget(chkShow);
    period->addWidget(new QLabel(QStringLiteral("from:"), framePeriod));
    period->addWidget(dtStartPeriod);
    period->addWidget(new QLabel(QStringLiteral("to:"), framePeriod));
    period->addWidget(dtFinishPeriod);
    period->addStretch();

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(OKButton, QDialogButtonBox::AcceptRole);
    buttons->addButton(CancelButton, QDialogButtonBox::RejectRole);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(lists);
    layout->addWidget(framePeriod);
    layout->addWidget(buttons);

    connect(cmdSelect, &QPushButton::clicked, this, &ListOptionsDialog::select);
    connect(List1, &QListWidget::itemDoubleClicked, this, &ListOptionsDialog::select);
    connect(cmdUnSelect, &QPushButton::clicked, this, &ListOptionsDialog::unselect);
    connect(List2, &QListWidget::itemDoubleClicked, this, &ListOptionsDialog::unselect);
    connect(cmdUP, &QPushButton::clicked, this, &ListOptionsDialog::moveUp);
    connect(cmdDown, &QPushButton::clicked, this, &ListOptionsDialog::moveDown);
    // The dates can be edited only while the box is checked. load sets the same state itself,
    // because setChecked emits toggled only when the value changes.
    connect(chkShow, &QCheckBox::toggled, this, [this](bool on) {
        dtStartPeriod->setEnabled(on);
        dtFinishPeriod->setEnabled(on);
    });
    // On failure ok has already shown its message, and the dialog stays open.
    connect(OKButton, &QPushButton::clicked, this, [this] {
        if (ok()) accept();
    });
    // Callers that read pbOk after reject see false.
    connect(CancelButton, &QPushButton::clicked, this, [this] {
        pbOk = false;
        reject();
    });
    // Must come after every widget exists, because it fills the lists and sets the period widgets.
    load();
    resize(560, 420);
}

void ListOptionsDialog::load()
{
    pbOk = false;
    ApplyFont(this);
    m_catalog = columnCatalog(pbRegim);
    (void)QueryString(pbRegim); // a missing column file gets the default columns first
    LoadListByIndex(columnFileName(pbRegim), List2, m_catalog);
    // List2 is filled first, so List1 gets exactly the captioned slots that are not already shown.
    for (int slot = 0; slot < ColumnCatalog::kSlots; ++slot)
        if (!m_catalog.caption(slot).isEmpty() && FindListItemByData(List2, slot) < 0)
            List1->addItem(makeItem(m_catalog.caption(slot), slot));
    if (List2->count() > 0) List2->setCurrentRow(0);

    framePeriod->setVisible(hasPeriod(pbRegim));
    const QDate today = QDate::currentDate();
    // With nothing stored, the period runs from today to 30 days on.
    dtStartPeriod->setDate(readDate(pbRegim, "StartPeriod", today));
    dtFinishPeriod->setDate(readDate(pbRegim, "FinishPeriod", today.addDays(30)));
    chkShow->setChecked(
        ReadIniInt(settingsFile(), section(pbRegim), QStringLiteral("ShowPeriod"), 0) != 0);
    dtStartPeriod->setEnabled(chkShow->isChecked());
    dtFinishPeriod->setEnabled(chkShow->isChecked());
}

void ListOptionsDialog::select()
{
    QListWidgetItem *item = List1->currentItem();
    if (!item) return;
    // The item object itself moves between the lists, so its slot data goes with it.
    List1->takeItem(List1->row(item));
    List2->addItem(item);
    List2->setCurrentItem(item);
}

void ListOptionsDialog::unselect()
{
    QListWidgetItem *item = List2->currentItem();
    if (!item) return;
    List2->takeItem(List2->row(item));
    List1->addItem(item); // sorted into place
    List1->setCurrentItem(item);
}

void ListOptionsDialog::moveUp()
{
    const int row = List2->currentRow();
    // Row 0 cannot move up, and -1 means there is no current row.
    if (row <= 0) return;
    QListWidgetItem *item = List2->takeItem(row);
    List2->insertItem(row - 1, item);
    List2->setCurrentRow(row - 1);
}

void ListOptionsDialog::moveDown()
{
    const int row = List2->currentRow();
    // The last row cannot move down, and neither can anything when no row is current.
    if (row < 0 || row >= List2->count() - 1) return;
    QListWidgetItem *item = List2->takeItem(row);
    List2->insertItem(row + 1, item);
    List2->setCurrentRow(row + 1);
}

bool ListOptionsDialog::ok()
{
    const QString ini = settingsFile();
    const QString sec = section(pbRegim);
    bool written = true;
    // Every position is written, so -1 replaces any entry left over from a longer list written
    // before.
    for (int i = 0; i < kSettingPositions; ++i) {
        const int left = i < List1->count() ? dataOf(List1->item(i)) : -1;
        const int right = i < List2->count() ? dataOf(List2->item(i)) : -1;
        // `written` comes last in the chain, so each list's writes are still attempted after an
        // earlier failure.
        written =
            WriteIni(ini, sec, QStringLiteral("List1Item%1").arg(i), QString::number(left)) &&
            WriteIni(ini, sec, QStringLiteral("List2Item%1").arg(i), QString::number(right)) &&
            written;
    }
    // Kinds without a period leave their period keys untouched.
    if (hasPeriod(pbRegim)) {
        written = WriteIni(ini, sec, QStringLiteral("StartPeriod"),
                           dtStartPeriod->date().toString(Qt::ISODate)) &&
                  WriteIni(ini, sec, QStringLiteral("FinishPeriod"),
                           dtFinishPeriod->date().toString(Qt::ISODate)) &&
                  WriteIni(ini, sec, QStringLiteral("ShowPeriod"),
                           chkShow->isChecked() ? QStringLiteral("1") : QStringLiteral("0")) &&
                  written;
    }
    // The column file is written even when a settings write failed.
    const Status columns = WriteListDataFile(columnFileName(pbRegim), List2);
    // The column file's own error is shown when it failed; otherwise a general message names the
    // settings file.
    if (!written || !columns) {
        Session::current().prompter().message(
            columns ? tr("Cannot write the settings file %1.").arg(ini) : columns.error(),
            QStringLiteral("List Options"), Prompter::Icon::Critical);
        return false;
    }
    pbOk = true;
    return true;
}

} // namespace velmora
