#pragma once

#include "edit/detailsync.h"
#include "edit/editorframe.h"

#include <QSet>
#include <QUrl>

#include <functional>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace velmora {

class DropDownList;
class EditGrid;
class OptionalDateEdit;
struct EditorRequest;

// DocumentEdit: one document of the correspondence register with its parties, dates, project
// and task, parent, files, assigned persons, the materials and money it orders (booked as
// material actions and account transactions by its operation types) and its child documents.
// OK writes it in one transaction.
class DocumentEditor : public EditorFrame
{
    Q_OBJECT
public:
    explicit DocumentEditor(QWidget *parent = nullptr);
    ~DocumentEditor() override;

    // Set before load(): the defaults of a new document.
    long pbProject = 0;
    long pbTask = 0;
    long pbPersonFrom = 0;
    long pbCompanyFrom = 0;

    // Modeless from a list (handed to `host` when given), modal otherwise with the saved key.
    static long open(const EditorRequest &request, const std::function<void(QDialog *)> &host = {});

    // The e-mail sending window, installed by the program once it has one: it gets this editor
    // (subject, body, recipients and attachmentFiles() are read from it) and returns the line
    // to add to the history, empty when nothing was sent. Until it is installed "Send email"
    // stays hidden.
    static std::function<QString(DocumentEditor *)> &emailSender();
    // Chooses a file for the Files tab (the file dialog; tests answer it). "" when cancelled.
    static std::function<QString(QWidget *parent, const QString &start)> &fileChooser();
    // Opens a file with the desktop's default program (QDesktopServices; tests watch it).
    static std::function<bool(const QUrl &)> &fileOpener();

    void pickPerson(bool from);
    void pickCompany(bool from);
    void pickProject();
    void pickTask();
    void pickParent();
    // Opens the file of a row of the Files tab: missing files are only reported, files that
    // could run a program ask first.
    void openFile(int row);
    // The files of the Files tab that exist: what goes with an e-mail.
    QStringList attachmentFiles() const;

    // The document report prints on General, Notes and History; the other tabs print their
    // grids.
    RecordValues printValues() const override;

    QLineEdit *txtDocumentName = nullptr;
    QDateEdit *dtDateCreate = nullptr;
    QLineEdit *txtSubject = nullptr;
    QComboBox *cmbCategory = nullptr;
    QComboBox *cmbType = nullptr;
    OptionalDateEdit *dtDateRec = nullptr;
    OptionalDateEdit *dtDateRepl = nullptr;
    QComboBox *cmbStatusRepl = nullptr;
    QComboBox *cmbPriority = nullptr;
    QComboBox *cmbStatus = nullptr;
    QLineEdit *txtPersonFrom = nullptr;
    QLineEdit *txtCompanyFrom = nullptr;
    QLineEdit *txtPersonTo = nullptr;
    QLineEdit *txtCompanyTo = nullptr;
    QPushButton *cmdPersonFrom = nullptr;
    QPushButton *cmdCompanyFrom = nullptr;
    QPushButton *cmdPersonTo = nullptr;
    QPushButton *cmdCompanyTo = nullptr;
    QLineEdit *txtProject = nullptr;
    QPushButton *cmdProject = nullptr;
    QLineEdit *txtTask = nullptr;
    QPushButton *cmdTask = nullptr;
    QLineEdit *txtParentDocument = nullptr;
    QPushButton *cmdDocument = nullptr;
    QLineEdit *txtEmailFrom = nullptr;
    QLineEdit *txtEmailTo = nullptr;
    QLineEdit *txtEmailReplyTo = nullptr;
    QPlainTextEdit *txtNotes = nullptr;
    QPlainTextEdit *txtHistory = nullptr;
    QPushButton *cmdEmail = nullptr;
    EditGrid *EditGrid1 = nullptr; // files
    EditGrid *EditGrid2 = nullptr; // assignments
    DropDownList *List1 = nullptr; // execution statuses
    EditGrid *EditGrid3 = nullptr; // materials
    QComboBox *Combo1 = nullptr;   // material operation
    EditGrid *EditGrid4 = nullptr; // money
    QComboBox *Combo2 = nullptr;   // money operation
    EditGrid *EditGrid5 = nullptr; // child documents

protected:
    bool loadRecord() override;
    QString title() const override;
    bool checkFields() override;
    Result<long> writeRecord() override;
    void recordWritten() override;
    Result<long> saveEarly() override;
    Status giveUpEarlySave() override;
    bool tabNeedsKey(int index) const override;
    void tabShown(int index) override;
    void lockControls() override;
    QVector<GridPrint> gridPrints() const override;

private:
    QWidget *buildGeneralTab();
    void wireChanges();
    void setFields(Recordset &rs) const;
    void showLinkedNames();
    void sendEmail();

    // Tabs (documenteditortabs.cpp)
    void buildGrids();
    void loadFiles();
    void fileChosen(int row);
    void markMissingFiles();
    void loadAssignments();
    void assignedPersonChosen(int row);
    void statusChosen(const QString &text, const QVariant &key);
    void fillOperations(bool money);
    void operationChosen(bool money);
    void loadMaterials();
    void orderItemChosen(bool money, int row);
    void loadMoney();
    void loadChildren();
    void openChild();
    Status writeDetails(long key);

    int m_typeMatOp = 0; // as loaded or chosen
    int m_typeMonOp = 0;
    int m_shownMatSign = 1; // the sign the material grid's quantities were read with
    bool m_filesChanged = false;
    bool m_assignChanged = false;
    bool m_materialChanged = false;
    bool m_moneyChanged = false;
    // The stored rows of each written grid as they were loaded.
    enum DetailGrid { FileRows, AssignmentRows, MaterialRows, MoneyRows };
    static QString detailRowsSql(DetailGrid grid, long key);
    // The stored rows of the money [0] and material [1] orders the user changed since the load.
    QSet<long> m_touched[2];
    void touch(const EditGrid *grid, int row);
    static QVector<DetailRow> untouchedAsStored(QVector<DetailRow> rows, const QSet<long> &touched);
    DetailBaseline m_filesBase;
    DetailBaseline m_assignBase;
    DetailBaseline m_materialBase;
    DetailBaseline m_moneyBase;
    int m_statusRow = 0;
};

} // namespace velmora
