#pragma once

#include "mail/importsettings.h"
#include "mail/weborder.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QTableWidget;

namespace velmora {

// The "Parse orders  from emails" tab: the order sender addresses and, for the chosen one, its
// options file (subject text, delimiters, categories, the label mapping).
class OrderOptionsTab : public QWidget
{
    Q_OBJECT
public:
    explicit OrderOptionsTab(QWidget *parent = nullptr);

    // Fills the category lists and the address list ("listemail.dat"), and shows the first
    // address's options.
    void load(const QVector<ListChoice> &documents, const QVector<ListChoice> &companies,
              const QVector<ListChoice> &persons, const QVector<ListChoice> &materials);
    // Writes the address list and the shown address's options.
    Status save();

    QStringList addresses() const;
    OrderOptions shownOptions() const;
    bool askProductNames() const;

    // The list positions of the tab's category lists that the settings keep.
    int companyPosition() const;
    int personPosition() const;
    int materialPosition() const;
    void setPositions(int company, int person, int material);

    // For tests and the window: the widgets by their names.
    QComboBox *addressCombo() const { return cmbEmailAddress; }
    QTableWidget *mappingGrid() const { return EditGrid1; }

private:
    void addressChosen(int index);
    void showOptions(const QString &address);
    void newGroup();
    void renameGroup();
    void deleteGroup();
    void tellFailure(const Status &status);
    QString askAddress(const QString &current);
    void ensureTrailingRow();

    QComboBox *cmbEmailAddress;
    QLineEdit *txtInclude;
    QLineEdit *txtDelimeter;
    QLineEdit *txtDelimeterA;
    QComboBox *cmbCategoryOrder;
    QComboBox *cmbCategoryM;
    QComboBox *cmbCategoryC;
    QComboBox *cmbCategoryP;
    QCheckBox *chkAskProduct;
    QTableWidget *EditGrid1;
    QString m_shown; // the address whose options the tab shows
};

} // namespace velmora
