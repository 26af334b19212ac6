#pragma once

#include "core/recordset.h"
#include "edit/projectsave.h"

#include <QDateTime>
#include <QDialog>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace velmora {

class EditGrid;
class SpinButtons;
struct EditorRequest;

// ProjectEdit: one project with its place in the project tree, and, read-only, what its whole
// subtree holds: subprojects with their branch totals, tasks, documents, staff, materials and
// money. ProjectSave writes it in one transaction on OK.
class ProjectEditor : public QDialog
{
    Q_OBJECT
public:
    explicit ProjectEditor(QWidget *parent = nullptr);
    ~ProjectEditor() override;

    // Public fields, set before load() and read after the window closed.
    long pbTekKey = 0; // 0 = a new project; the saved key afterwards
    bool pbOk = false;
    long pbParentProject = 0;
    long pbClient = 0;
    long pbCategory = 0;
    long pbType = 0;
    QString pbLastKey;
    int pbTopRow = 0;

    // Reads the project and fills the window; false (after telling why) when it cannot be shown.
    bool load();

    // As TaskEditor::open: modeless from a list (handed to `host` when given), modal otherwise
    // with the saved key returned. A subproject window opened from another project editor
    // shows in its own colour; `created` receives what that window created under it.
    static long open(const EditorRequest &request, const std::function<void(QDialog *)> &host = {},
                     bool subproject = false, ProjectSave::CreatedRecords *created = nullptr);

    bool save();   // OK: true when saved (the window then closes)
    bool commit(); // saves and keeps the window: false (after telling why) when nothing was saved
    void pickParent();
    void pickClient();
    void pickManager();
    void showTab(int index);

    QLineEdit *txtProjectName = nullptr;
    QCheckBox *chkParent = nullptr;
    QLineEdit *txtParent = nullptr;
    QPushButton *cmdParent = nullptr;
    QTabWidget *TabStrip1 = nullptr;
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
    QPushButton *OKButton = nullptr;
    QPushButton *CancelButton = nullptr;

    long projectKey() const { return m_key; }
    // The subprojects and tasks this window (and the windows it opened) created.
    const ProjectSave::CreatedRecords &created() const { return m_created; }
    // After a window opened from here saved, and before the OK: takes the dates that a save in
    // this program widened on this project (and the new stamps) when nobody else changed the
    // project meanwhile.
    void takeChildDates();

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void buildControls();
    QWidget *buildGeneralTab();
    void wireChanges();
    void changed();
    bool canSaveNow() const;
    bool confirmClose();
    void applyReadOnly();
    void applyParentState();
    QString title() const;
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
    bool preSave();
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

    Recordset m_record;
    long m_key = 0;
    ProjectSave::CreatedRecords m_created;
    // Dates that a child window's save widened while the user had typed other ones.
    std::optional<double> m_widenedStart;
    std::optional<double> m_widenedDelivery;
    bool m_loading = true;
    bool m_dirty = false;
    bool m_readOnly = false;
    bool m_closing = false;
    long m_backColor = 0;
    int m_lastTab = 0;
};

} // namespace velmora
