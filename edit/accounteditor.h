#pragma once

#include "edit/detailsync.h"
#include "edit/editorframe.h"

#include <functional>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace velmora {

class EditGrid;
struct EditorRequest;

// AccountEdit: one money account (a bank account, a cash box) with its owner, bank, balance and
// its transactions with companies and persons, edited in place. OK writes it in one transaction.
class AccountEditor : public EditorFrame
{
    Q_OBJECT
public:
    explicit AccountEditor(QWidget *parent = nullptr);
    ~AccountEditor() override;

    // Modeless from a list (handed to `host` when given), modal otherwise with the saved key.
    static long open(const EditorRequest &request, const std::function<void(QDialog *)> &host = {});

    void pickCompany();
    void pickPerson();

    // The account report prints on General; the other tabs print their grids.
    RecordValues printValues() const override;

    QLineEdit *txtAccountName = nullptr;
    QComboBox *cmbCurrency = nullptr;
    QLineEdit *txtOnHand = nullptr;
    QLineEdit *txtCompany = nullptr;
    QPushButton *cmdCompany = nullptr;
    QLineEdit *txtPerson = nullptr;
    QPushButton *cmdPerson = nullptr;
    QLineEdit *txtAccountNumber = nullptr;
    QLineEdit *txtSwift = nullptr;
    QLineEdit *txtBankName = nullptr;
    QLineEdit *txtBankAddress = nullptr;
    QLineEdit *txtBankAddress2 = nullptr;
    QLineEdit *txtBankAddress3 = nullptr;
    QLineEdit *txtBankAddress4 = nullptr;
    QLineEdit *txtCity = nullptr;
    QLineEdit *txtState = nullptr;
    QLineEdit *txtCountry = nullptr;
    QLineEdit *txtPostalCode = nullptr;
    QLineEdit *txtPhone = nullptr;
    QLineEdit *txtEmailAddress = nullptr;
    QComboBox *cmbCategory = nullptr;
    QComboBox *cmbType = nullptr;
    QLineEdit *txtWebPage = nullptr;
    QPlainTextEdit *txtNotes = nullptr;
    EditGrid *EditGrid1 = nullptr; // company transactions
    EditGrid *EditGrid2 = nullptr; // person payments

    // The rate a new transaction of the grid starts with.
    double defaultRate(const EditGrid *grid) const;

protected:
    bool loadRecord() override;
    QString title() const override;
    bool checkFields() override;
    Result<long> writeRecord() override;
    void recordWritten() override;
    Result<long> saveEarly() override;
    Status giveUpEarlySave() override;
    void tabShown(int index) override;
    void lockControls() override;
    QVector<GridPrint> gridPrints() const override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildGeneralTab();
    void buildGrids();
    void wireChanges();
    void setFields(Recordset &rs) const;
    void showBalance();

    void loadGrid(bool persons);
    bool refuseDocumentRow(EditGrid *grid, int row);
    void partyChosen(bool persons, int row);
    void taskChosen(bool persons, int row);
    void rowCleared(bool persons, int row);
    Status writeGrid(bool persons, long key);

    bool m_companyChanged = false;
    bool m_personChanged = false;
    DetailBaseline m_companyBase;
    DetailBaseline m_personBase;
};

} // namespace velmora
