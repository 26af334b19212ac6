#pragma once

#include "edit/editorframe.h"
#include "edit/projectsave.h"
#include "report/recordreport.h"

#include <QDateTime>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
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

// ProjectEdit: one project with its place in the project tree, and, read-only, what its whole
// subtree holds: subprojects with their branch totals, tasks, documents, staff, materials and
// money. ProjectSave writes it in one transaction on OK.
class ProjectEditor : public EditorFrame
{
    Q_OBJECT
public:
    explicit ProjectEditor(QWidget *parent = nullptr);
    ~ProjectEditor() override;

    // Set before load(), beside the frame's public fields.
    long pbParentProject = 0;
    long pbClient = 0;

    // As TaskEditor::open: modeless from a list (handed to `host` when given), modal otherwise
    // with the saved key returned. A subproject window opened from another project editor
    // shows in its own colour; `created` receives what that window created under it.
    static long open(const EditorRequest &request, const std::function<void(QDialog *)> &host = {},
                     bool subproject = false, ProjectSave::CreatedRecords *created = nullptr);

    void pickParent();
    void pickClient();
    void pickManager();

    // The project report prints on General; the other tabs print their grids.
    RecordValues printValues() const override;

    QLineEdit *txtProjectName = nullptr;
    QCheckBox *chkParent = nullptr;
    QLineEdit *txtParent = nullptr;
    QPushButton *cmdParent = nullptr;
    QDateEdit *dtStartDate = nullptr;
    QDateEdit *dtDeliveryDate = nullptr;
    QLineEdit *txtDuration = nullptr;
    SpinButtons *UpDown1 = nullptr;
    QLineEdit *txtEstimateCost = nullptr;
    SpinButtons *UpDown3 = nullptr;
    QLineEdit *txtPercent = nullptr;
    SpinButtons *UpDown2 = nullptr;
    QComboBox *cmbPriority = nullptr;
    QComboBox *cmbStatus = nullptr;
    QLineEdit *txtClient = nullptr;
    QPushButton *cmdClient = nullptr;
    QComboBox *cmbCategory = nullptr;
    QComboBox *cmbType = nullptr;
    QLineEdit *txtDepartment = nullptr;
    QListWidget *lstDepartment = nullptr;
    QLineEdit *txtManager = nullptr;
    QPushButton *cmdPerson = nullptr;
    QPlainTextEdit *txtComments = nullptr;
    QLineEdit *txtEstExp = nullptr;
    QLineEdit *txtActExp = nullptr;
    EditGrid *EditGrid1 = nullptr; // subprojects
    EditGrid *EditGrid2 = nullptr; // tasks
    EditGrid *EditGrid3 = nullptr; // documents
    EditGrid *EditGrid4 = nullptr; // staff
    EditGrid *EditGrid5 = nullptr; // material
    EditGrid *EditGrid6 = nullptr; // company payments
    EditGrid *EditGrid7 = nullptr; // person payments

    long projectKey() const { return m_key; }
    // The subprojects and tasks this window (and the windows it opened) created.
    const ProjectSave::CreatedRecords &created() const { return m_created; }
    // After a window opened from here saved, and before the OK: takes the dates that a save in
    // this program widened on this project (and the new stamps) when nobody else changed the
    // project meanwhile.
    void takeChildDates();

protected:
    bool loadRecord() override;
    QString title() const override;
    bool checkFields() override;
    bool prepareSave() override;
    Result<long> writeRecord() override;
    void recordWritten() override;
    Result<long> saveEarly() override;
    Status giveUpEarlySave() override;
    void tabShown(int index) override;
    void lockControls() override;
    void closing() override;
    QVector<GridPrint> gridPrints() const override;

private:
    void buildControls();
    QWidget *buildGeneralTab();
    void wireChanges();
    void applyParentState();
    ProjectFields fields() const;
    double storedMoment(const QString &field, const QDate &date) const;
    void askWidenedDates(ProjectFields &f);

    void showDuration();
    void datesPicked();
    void durationTyped();
    void stepDuration(int step);
    void stepPercent(int step);
    void stepBudget(bool up);
    void formatBudget();
    void showExpenses();

    // Tabs (projecteditortabs.cpp)
    void buildGrids();
    void loadSubprojects();
    void loadTasks();
    void loadDocuments();
    void loadStaff();
    void loadMaterial();
    void loadMoney(bool persons);
    void forgetTabs();
    void openSubproject();
    void openTask();
    void openDocument();
    static bool loaded(const EditGrid *grid);

    ProjectSaveRequest m_request; // the save being made, prepared before it is written
    ProjectSave::CreatedRecords m_created;
    // Dates that a child window's save widened while the user had typed other ones.
    std::optional<double> m_widenedStart;
    std::optional<double> m_widenedDelivery;
    long m_backColor = 0;
};

} // namespace velmora
