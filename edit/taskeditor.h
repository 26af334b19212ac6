#pragma once

#include "edit/editorframe.h"
#include "edit/pendingwork.h"
#include "edit/tasksave.h"
#include "report/recordreport.h"

#include <QDateTime>

#include <functional>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace velmora {

class EditGrid;
class PreviewWindow;
class SpinButtons;
struct EditorRequest;

// TaskEdit: one task with its dates, predecessors, staff, materials, money and documents. The
// window collects what the user does; TaskSave writes it in one transaction on OK.
class TaskEditor : public EditorFrame
{
    Q_OBJECT
public:
    explicit TaskEditor(QWidget *parent = nullptr);
    ~TaskEditor() override;

    // Set before load(), beside the frame's public fields.
    long pbProject = 0;

    // Opens the editor a list or another window asks for: modeless from a list window, modal
    // otherwise (then the saved key comes back, 0 when nothing was saved). A modeless editor is
    // handed to `host` (which shows it, e.g. inside the main window, owns it and closes its frame
    // when the editor is finished), or else shown on its own and deleted when closed. A task
    // already open in a modeless editor is brought to the front instead.
    static long open(const EditorRequest &request, const std::function<void(QDialog *)> &host = {});

    // The unsaved predecessor links of every open task editor, for the circular-link check.
    static QHash<long, QVector<long>> unsavedLinks();

    // The actions of the buttons, for keyboard use and tests.
    void pickProject();
    void pickManager();
    // The task report prints on General and Notes; the other tabs print their grids.
    RecordValues printValues() const override;

    // Controls, named as users of the program know them.
    QLineEdit *txtTaskName = nullptr;
    QLineEdit *txtProject = nullptr;
    QPushButton *cmdProject = nullptr;
    QDateEdit *dtStartDate = nullptr;
    QLineEdit *txtStartTime = nullptr;
    SpinButtons *UpdStartTime = nullptr;
    QDateEdit *dtDeliveryDate = nullptr;
    QLineEdit *txtDeliveryTime = nullptr;
    SpinButtons *UpdDeliveryDate = nullptr;
    QLineEdit *txtDuration = nullptr;
    SpinButtons *UpDown2 = nullptr;
    QLineEdit *txtEstimateCost = nullptr;
    QLineEdit *txtActualCost = nullptr;
    QLineEdit *txtPercent = nullptr;
    SpinButtons *UpDown1 = nullptr;
    QComboBox *cmbPriority = nullptr;
    QComboBox *cmbStatus = nullptr;
    QLineEdit *txtDepartment = nullptr;
    QListWidget *lstDepartment = nullptr;
    QLineEdit *txtManager = nullptr;
    QPushButton *cmdPerson = nullptr;
    QComboBox *cmbCategory = nullptr;
    QComboBox *cmbType = nullptr;
    QComboBox *cmbUnit = nullptr;
    QComboBox *cmbRestday = nullptr;
    QComboBox *cmbLabourHours = nullptr;
    QPlainTextEdit *txtComments = nullptr;
    EditGrid *DataGridPred = nullptr;
    EditGrid *EditGrid1 = nullptr; // staff
    EditGrid *EditGrid2 = nullptr; // materials
    EditGrid *EditGrid3 = nullptr; // documents
    EditGrid *EditGrid4 = nullptr; // company transactions
    EditGrid *EditGrid5 = nullptr; // person payments

    PendingWork &pendingWork() { return m_pending; }
    long taskKey() const { return m_key; }
    QDateTime startMoment() const { return m_start; }
    QDateTime deliveryMoment() const { return m_delivery; }

protected:
    bool loadRecord() override;
    QString title() const override;
    bool checkFields() override;
    bool prepareSave() override;
    Result<long> writeRecord() override;
    void recordWritten() override;
    Result<long> saveEarly() override;
    void earlySaved() override;
    Status giveUpEarlySave() override;
    bool tabNeedsKey(int index) const override;
    void tabShown(int index) override;
    void lockControls() override;
    void closing() override;
    QVector<GridPrint> gridPrints() const override;

private:
    void buildControls();
    QWidget *buildGeneralTab();
    void buildGrids();
    void wireChanges();

    // General tab
    void showDates();
    void startPicked();
    void deliveryPicked();
    void durationTyped();
    void moveStart(int minutes);
    void moveDelivery(int minutes);
    void stepDuration(int step);
    void stepPercent(int step);
    void showCosts();

    // Detail tabs (taskeditortabs.cpp)
    void loadPredecessors();
    void loadStaffGrid();
    void loadMaterialGrid();
    void loadMoneyGrid(bool persons);
    void loadDocuments();
    void predecessorChosen(int column, int row);
    void predecessorType(int column, int row, int x, int y);
    void predecessorCleared(int row);
    void lagTyped(int row, int column);
    void workItemChosen(bool staff, int row);
    void workAction(bool staff, int column, int row);
    void workItemCleared(bool staff, int row);
    void documentOpened();
    QVector<PredecessorEntry> predecessorEntries() const;
    QVector<long> predecessorKeys() const;
    QVector<MoneyEntry> moneyEntries(const EditGrid *grid) const;
    static bool loaded(const EditGrid *grid);

    TaskFields fields() const;

    // The save being made: prepared (scheduled, questions asked) before it is written.
    TaskSaveRequest m_request;
    QVector<MoneyEntry> m_companyMoney;
    QVector<MoneyEntry> m_personMoney;
    DetailBaseline m_predecessorBase;
    DetailBaseline m_companyMoneyBase;
    DetailBaseline m_personMoneyBase;
    QVector<QPair<long, QString>> m_predTypes; // PredType: key, description
    PendingWork m_pending;
    QDateTime m_start;
    QDateTime m_delivery;
};

} // namespace velmora
