#pragma once

#include "browse/columncatalog.h"

#include <QDialog>

class QCheckBox;
class QDateEdit;
class QGroupBox;
class QListWidget;
class QPushButton;

namespace velmora {

// "List Options": which columns a list shows and in which order, and for the kinds with charts
// and time sheets the period those show.
class ListOptionsDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ListOptionsDialog(const QString &regim, QWidget *parent = nullptr);

    QString pbRegim;
    bool pbOk = false;

    // Whether a kind has the period settings (Task, Person, Material, Account, Project).
    static bool hasPeriod(const QString &regim);

    QListWidget *List1 = nullptr; // "Fields:"
    QListWidget *List2 = nullptr; // "Show Fields:"
    QPushButton *cmdSelect = nullptr;
    QPushButton *cmdUnSelect = nullptr;
    QPushButton *cmdUP = nullptr;
    QPushButton *cmdDown = nullptr;
    QGroupBox *framePeriod = nullptr;
    QCheckBox *chkShow = nullptr;
    QDateEdit *dtStartPeriod = nullptr;
    QDateEdit *dtFinishPeriod = nullptr;
    QPushButton *OKButton = nullptr;
    QPushButton *CancelButton = nullptr;

    void select();
    void unselect();
    void moveUp();
    void moveDown();
    // Writes the choice; false (with the message shown) when the files could not be written.
    bool ok();

private:
    void load();

    ColumnCatalog m_catalog;
};

// The list-box procedures of the column files.
void LoadListByIndex(const QString &name, QListWidget *list, const ColumnCatalog &catalog);
Status WriteListDataFile(const QString &name, const QListWidget *list);
int FindListItemByData(const QListWidget *list, int data);

} // namespace velmora
