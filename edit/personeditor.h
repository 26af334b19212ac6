#pragma once

#include "edit/editorframe.h"
#include "edit/moneygrid.h"
#include "edit/pendingwork.h"
#include "edit/personsave.h"
#include "report/recordreport.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace velmora {

class PreviewWindow;

class DropDownList;
class EditGrid;
class OptionalDateEdit;

// PersonEdit: one person with the tasks the person works on, the documents sent and received,
// payments, documents assigned for execution and marketing mailings. PersonSave writes it and
// the sub-lists that were loaded and changed in one transaction on OK.
class PersonEditor : public EditorFrame
{
    Q_OBJECT
public:
    explicit PersonEditor(QWidget *parent = nullptr);
    ~PersonEditor() override;

    long pbCompany = 0; // the company of a new person

    // As TaskEditor::open.
    static long open(const EditorRequest &request, const std::function<void(QDialog *)> &host = {});

    void pickCompany();

    QComboBox *cmbTitle = nullptr;
    QLineEdit *txtFirstName = nullptr;
    QLineEdit *txtMiddleName = nullptr;
    QLineEdit *txtLastName = nullptr;
    OptionalDateEdit *dtBirthday = nullptr;
    QLineEdit *txtSuffix = nullptr;
    QLineEdit *txtCompany = nullptr;
    QPushButton *cmdCompany = nullptr;
    QLineEdit *txtDepartment = nullptr;
    QLineEdit *txtJobTitle = nullptr;
    QLineEdit *txtFax = nullptr;
    QLineEdit *txtAddress = nullptr;
    QLineEdit *txtAddress2 = nullptr;
    QLineEdit *txtAddress3 = nullptr;
    QLineEdit *txtPhone2 = nullptr;
    QLineEdit *txtCity = nullptr;
    QLineEdit *txtState = nullptr;
    QLineEdit *txtCountry = nullptr;
    QLineEdit *txtPostalCode = nullptr;
    QLineEdit *txtPhone = nullptr;
    QLineEdit *txtEmailAddress = nullptr;
    QComboBox *cmbCategory = nullptr;
    QComboBox *cmbType = nullptr;
    QLineEdit *txtHourlyRate = nullptr;
    QLineEdit *txtMobilePhone = nullptr;
    QLineEdit *txtWebPage = nullptr;
    QPlainTextEdit *txtNotes = nullptr;
    QLabel *lblNotes = nullptr;

    // The person report prints on every tab.
    RecordValues printValues() const override;
    EditGrid *EditGrid1 = nullptr; // job in projects
    EditGrid *EditGrid2 = nullptr; // documents from and to
    EditGrid *EditGrid3 = nullptr; // payments
    EditGrid *EditGrid4 = nullptr; // assigned documents
    EditGrid *EditGrid5 = nullptr; // marketing
    DropDownList *List1 = nullptr; // message types
    DropDownList *List2 = nullptr; // execution statuses

    PendingWork &pendingWork() { return m_pending; }

protected:
    bool loadRecord() override;
    QString title() const override;
    bool checkFields() override;
    Result<long> writeRecord() override;
    void recordWritten() override;
    Result<long> saveEarly() override;
    void tabShown(int index) override;
    void lockControls() override;
    void closing() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildGeneralTab();
    void buildGrids();
    void wireChanges();
    PersonFields fields() const;
    long companyKey() const;
    void showCompany(long key);
    void openCompany();
    void saveHintLists();
    PersonSaveRequest request(bool preSave);

    // Tabs (personeditortabs.cpp)
    void loadJobs();
    void loadDocuments();
    void loadPayments();
    void loadAssignments();
    void loadMarketing();
    void jobTaskChosen(int row);
    void jobAction(int column, int row);
    void jobCleared(int row);
    void openTask();
    void documentChosen(EditGrid *grid, int row, bool assignment);
    void openDocument(EditGrid *grid, int keyColumn, bool *changedFlag);
    void dropDown(EditGrid *grid, DropDownList *list, int column, int row);
    QVector<MarketingEntry> marketingEntries() const;
    QVector<AssignmentEntry> assignmentEntries() const;
    static bool loaded(const EditGrid *grid);
    static MoneyGridColumns paymentColumns();

    PendingWork m_pending;
    int m_dropRow = 0; // the row a drop-down list writes into
    QListWidget *m_hints[6] = {};
    bool m_jobsChanged = false;
    bool m_paymentsChanged = false;
    bool m_assignmentsChanged = false;
    bool m_marketingChanged = false;
    QVector<MoneyEntry> m_payments;
    QVector<MarketingEntry> m_marketing;
    QVector<AssignmentEntry> m_assignments;
    DetailBaseline m_paymentsBase;
    DetailBaseline m_marketingBase;
    DetailBaseline m_assignmentsBase;
};

} // namespace velmora
