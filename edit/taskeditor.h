#pragma once

#include "core/recordset.h"
#include "edit/pendingwork.h"
#include "edit/tasksave.h"

#include <QDateTime>
#include <QDialog>

#include <functional>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace velmora {

class EditGrid;
class SpinButtons;
struct EditorRequest;

// TaskEdit: one task with its dates, predecessors, staff, materials, money and documents. The
// window collects what the user does; TaskSave writes it in one transaction on OK.
class TaskEditor : public QDialog
{
    Q_OBJECT
public:
    explicit TaskEditor(QWidget *parent = nullptr);
    ~TaskEditor() override;

    // Public fields, set before load() and read after the window closed.
    long pbTekKey = 0; // 0 = a new task; the saved key afterwards
    bool pbOk = false;
    long pbCategory = 0;
    long pbType = 0;
    long pbProject = 0;
    QString pbLastKey;
    int pbTopRow = 0;

    // Reads the task and fills the window; false (after telling why) when it cannot be shown.
    bool load();

    // Opens the editor a list or another window asks for: modeless from a list window, modal
    // otherwise (then the saved key comes back, 0 when nothing was saved). A modeless editor is
    // handed to `host` (which shows it, e.g. inside the main window, owns it and closes its frame
    // when the editor is finished), or else shown on its own and deleted when closed. A task
    // already open in a modeless editor is brought to the front instead.
    static long open(const EditorRequest &request, const std::function<void(QDialog *)> &host = {});

    // The unsaved predecessor links of every open task editor, for the circular-link check.
    static QHash<long, QVector<long>> unsavedLinks();

    // The actions of the buttons, for keyboard use and tests.
    bool save();   // OK: true when saved (the window then closes)
    bool commit(); // saves and keeps the window: false (after telling why) when nothing was saved
    void pickProject();
    void pickManager();
    void showTab(int index);

    // Controls, named as users of the program know them.
    QTabWidget *TabStrip1 = nullptr;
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
    QPushButton *OKButton = nullptr;
    QPushButton *CancelButton = nullptr;

    PendingWork &pendingWork() { return m_pending; }
    long taskKey() const { return m_key; }
    QDateTime startMoment() const { return m_start; }
    QDateTime deliveryMoment() const { return m_delivery; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void buildControls();
    QWidget *buildGeneralTab();
    void buildGrids();
    void wireChanges();
    void changed();
    bool canSaveNow() const;
    bool confirmClose();
    void applyReadOnly();
    QString title() const;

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
    bool preSave();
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
    void moneyChosen(bool persons, int column, int row);
    void documentOpened();
    QVector<PredecessorEntry> predecessorEntries() const;
    QVector<long> predecessorKeys() const;
    QVector<MoneyEntry> moneyEntries(const EditGrid *grid) const;
    static bool loaded(const EditGrid *grid);

    TaskFields fields() const;
    bool commitGrids();

    Recordset m_record;
    long m_key = 0;
    QVector<QPair<long, QString>> m_predTypes; // PredType: key, description
    PendingWork m_pending;
    QDateTime m_start;
    QDateTime m_delivery;
    bool m_loading = true;
    bool m_dirty = false;
    bool m_readOnly = false;
    bool m_closing = false;
    int m_lastTab = 0;
};

} // namespace velmora
