/*
 * Declares the company editor: a frame with a General tab and five grid tabs, whose widgets are
 * public so other code can reach them. The protected overrides are the frame's hooks for loading,
 * checking, writing, locking and closing. The private part is split between companyeditor.cpp
 * (General tab, saving) and companyeditortabs.cpp (grids), which share the change flags, entry
 * buffers and baselines declared at the end.
 */
#pragma once

#include "edit/companysave.h"
#include "edit/editorframe.h"
#include "edit/moneygrid.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace velmora {

class EditGrid;

// CompanyEdit: one company with its place under a parent company, contacts and addresses; its
// persons, projects and documents (read-only) and its money and material rows outside tasks.
// CompanySave writes it in one transaction on OK.
class CompanyEditor : public EditorFrame
{
    Q_OBJECT
public:
    // Builds all pages and wiring; no record is read until the frame calls loadRecord.
    explicit CompanyEditor(QWidget *parent = nullptr);
    ~CompanyEditor() override;

    // As TaskEditor::open.
    static long open(const EditorRequest &request, const std::function<void(QDialog *)> &host = {});

    // Choosers behind the "…" buttons; each calls changed() only when it stores a new value.
    void pickParent();
    void pickContact(bool alternative);
    void copyAddress(); // "=>"

    // The company report prints on every tab.
    RecordValues printValues() const override;

    QLineEdit *txtCompanyName = nullptr;
    QLineEdit *txtContact = nullptr;
    QPushButton *cmdContact = nullptr;
    QCheckBox *chkInActive = nullptr;
    // Four lines each, indexed 0–3 and saved as Address1..4.
    QLineEdit *txtBillingAddress[4] = {};
    QLineEdit *txtBillingCity = nullptr;
    QLineEdit *txtBillingState = nullptr;
    QLineEdit *txtBillingCountry = nullptr;
    QLineEdit *txtBillingPostalCode = nullptr;
    QLineEdit *txtShippAddress[4] = {};
    QLineEdit *txtShippCity = nullptr;
    QLineEdit *txtShippState = nullptr;
    QLineEdit *txtShippCountry = nullptr;
    QLineEdit *txtShippPostalCode = nullptr;
    QPushButton *cmdCopy = nullptr;
    QLineEdit *txtPhone1 = nullptr;
    QLineEdit *txtPhone2 = nullptr;
    QLineEdit *txtEmail = nullptr;
    QLineEdit *txtWebpage = nullptr;
    QCheckBox *chkParent = nullptr;
    // Shows the parent's full name; the parent's key travels as the box's tag.
    QLineEdit *txtParent = nullptr;
    QPushButton *cmdParent = nullptr;
    QLineEdit *txtAccountNumber = nullptr;
    QLineEdit *txtBank = nullptr;
    QLineEdit *txtAltContact = nullptr;
    QPushButton *cmdAltContact = nullptr;
    QComboBox *cmbCategory = nullptr;
    QComboBox *cmbCompanyType = nullptr;
    QLineEdit *txtResaleNumber = nullptr;
    QLineEdit *txtCreditLimit = nullptr;
    QLineEdit *txtPaymentTerm = nullptr;
    QLineEdit *txtFax = nullptr;
    QPlainTextEdit *txtComments = nullptr;
    QPushButton *cmdHelp = nullptr;
    // Grids 1–3 are read-only lists; grids 4 and 5 are edited and saved with the company.
    EditGrid *EditGrid1 = nullptr; // persons
    EditGrid *EditGrid2 = nullptr; // projects
    EditGrid *EditGrid3 = nullptr; // documents
    EditGrid *EditGrid4 = nullptr; // money transactions
    EditGrid *EditGrid5 = nullptr; // material operations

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
    void wireChanges();
    void applyParentState();
    CompanySaveRequest request(bool preSave);
    void saveHintLists();
    // The text boxes written as typed, by their column.
    QVector<QPair<QString, QLineEdit *>> textColumns() const;

    // Tabs (companyeditortabs.cpp)
    void buildGrids();
    void loadPersons();
    void loadProjects();
    void loadDocuments();
    void loadMoney();
    void loadMaterial();
    void openPerson();
    void openProject();
    void openDocument();
    void materialChosen(int row);
    QVector<CompanyMaterialEntry> materialEntries() const;
    // True once a load has set the grid up with more than three columns; used for lazy loading and
    // to decide whether rows go into a save.
    static bool loaded(const EditGrid *grid);
    static MoneyGridColumns moneyColumns();

    // Indexes both m_hints and kHintFiles; the order must match the file list.
    enum Hint { City, Country, Zip, State, Bank, Term };
    QListWidget *m_hints[6] = {};
    // Set by grid edits and cleared in recordWritten; request() sends rows only for grids whose
    // flag is set.
    bool m_moneyChanged = false;
    bool m_materialChanged = false;
    // Hold the rows between request() and the save, since the request carries only pointers to
    // them.
    QVector<MoneyEntry> m_money;
    QVector<CompanyMaterialEntry> m_materials;
    // Stored rows read at each grid load, handed to CompanySave on every full save for comparison.
    DetailBaseline m_moneyBase;
    DetailBaseline m_materialsBase;
};

} // namespace velmora
