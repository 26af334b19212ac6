#pragma once

#include "edit/detailsync.h"
#include "edit/editorframe.h"
#include "edit/pendingwork.h"

#include <functional>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace velmora {

class EditGrid;
class SpinButtons;
struct EditorRequest;

// MaterialEdit: one material of the catalogue with its stock on hand, its use in tasks (through
// the actual work entry) and its receipts from and shipments to companies. OK writes it in one
// transaction.
class MaterialEditor : public EditorFrame
{
    Q_OBJECT
public:
    explicit MaterialEditor(QWidget *parent = nullptr);
    ~MaterialEditor() override;

    long pbVendor = 0; // vendor of a new material

    // Modeless from a list (handed to `host` when given), modal otherwise with the saved key.
    static long open(const EditorRequest &request, const std::function<void(QDialog *)> &host = {});

    void pickVendor();

    // The material report prints on General; the other tabs print their grids.
    RecordValues printValues() const override;

    QLineEdit *txtMaterialName = nullptr;
    QLineEdit *txtMUnit = nullptr;
    QLineEdit *txtCost = nullptr;
    SpinButtons *UpDown1 = nullptr;
    QLineEdit *txtSalesPrice = nullptr;
    SpinButtons *UpDown2 = nullptr;
    QComboBox *cmbCategory = nullptr;
    QComboBox *cmbType = nullptr;
    QLineEdit *txtVendor = nullptr;
    QPushButton *cmdVendor = nullptr;
    QLineEdit *txtMaterialLabel = nullptr;
    QLineEdit *txtBarCode = nullptr;
    QLineEdit *txtMaterialID = nullptr;
    QPlainTextEdit *txtNotes = nullptr;
    QLineEdit *txtOnHand = nullptr;
    EditGrid *EditGrid2 = nullptr; // use in tasks
    EditGrid *EditGrid1 = nullptr; // receipts and shipments

    PendingWork &pendingWork() { return m_pending; }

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

private:
    QWidget *buildGeneralTab();
    void buildGrids();
    void wireChanges();
    void setFields(Recordset &rs) const;
    void showOnHand();
    void stepPrice(QLineEdit *box, int step);

    void loadTasks();
    void taskChosen(int row);
    void taskAction(int column, int row);
    void taskCleared(int row);
    void loadReceipts();
    bool refuseDocumentRow(int row);
    void receiptCompanyChosen(int row);
    void receiptCleared(int row);
    Status writeReceipts(long key);

    PendingWork m_pending;
    bool m_tasksChanged = false;
    bool m_receiptsChanged = false;
    DetailBaseline m_receiptsBase;
};

} // namespace velmora
