#pragma once

#include "browse/categorytree.h"
#include "browse/columncatalog.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QMimeData;
class QPushButton;
class QShortcut;
class QSplitter;
class QStackedWidget;
class QStatusBar;
class QTableView;
class QTreeWidgetItem;

namespace velmora {

class CategoryTreeView;
class ListChart;
class Database;
class ListModel;
class PreviewWindow;
struct ListTable;

// The browser of one kind of record: the category tree beside a grid of the kind's list view.
// `PersonListF` lives in the main window for the whole run; `PersonListM` is the modal
// selection window editors and filters pick records with.
class ListWindow : public QDialog
{
    Q_OBJECT

public:
    enum class Form { Mdi, Selection };

    explicit ListWindow(Form form, QWidget *parent = nullptr);
    ~ListWindow() override;

    // Public fields, set before load().
    QString pbRegim;       // the kind
    bool pbSelect = false; // selection mode (forced on in the selection window)
    long pbTekKey = 0;     // in: the record to preselect; out: the chosen one

    // Builds the window for its kind: captions, buttons by rights, columns, tree and the
    // remembered node. Nothing is shown when nobody logs on.
    void load();
    bool isLoaded() const { return m_loaded; }
    // Shows New by the rights of whoever is logged on now (after every login).
    void applyRights();

    // After an editor's OK: reselects node `lastKey`, reloads it and selects record `key`.
    void AfterEdit(const QString &lastKey, long key, int topRow);
    // Reloads the current node keeping the current row and the top row.
    void RefereshGrid();
    // Rebuilds the list for a node (a click on the tree).
    void ReloadNode(const QString &key);
    // Shows only the records `condition` selects (a clause on the view, without "where") under
    // the root node, `caption` in the node panel, until another node is chosen.
    void showOnly(const QString &condition, const QString &caption);
    const QString &onlyCondition() const { return m_only; }

    // The list window of a kind in the main window, when one was created.
    static ListWindow *listOf(const QString &regim);
    // The modal selection window of a kind placed by `anchor`; the chosen key, 0 when cancelled.
    static long pick(const QString &regim, long currentKey, QWidget *anchor);

    // State, for the buttons and for tests.
    const QString &baseQuery() const { return m_base.sql; }
    const TreeState &treeState() const { return m_tree; }
    QString nodeKey() const { return m_nodeKey; }
    int currentRow() const;
    long currentKey() const;
    void setCurrentRow(int row, bool toTop = false);
    int topRow() const;
    ListModel *model() const { return m_model; }
    QTableView *grid() const { return m_grid; }
    CategoryTreeView *tree() const { return m_treeView; }
    QString counterText() const;
    // What dragging the selected rows carries; nullptr when no row holds a record.
    QMimeData *dragMime() const;

    // The actions of the buttons.
    void chooseMode(int mode);
    void newRecord();
    void editRecord();
    void deleteRecords();
    void find();
    void options();
    // Opens the kind's filter window and reloads with what it leaves switched on.
    void filter();
    void selectRecord();
    void newGroup();
    void renameGroup();
    void deleteGroup();
    void sortByColumn(int column);
    void moveTo(int row);
    // The Gantt chart or time sheet in place of the grid (its check box down or up).
    void showChart(bool on);
    bool chartShown() const { return m_chartOn; }
    ListChart *chart() const { return m_chart; }
    QPushButton *chartButton() const { return m_chartButton; }
    QPushButton *todayButton() const { return cmdToday; }
    // "Print List": the chart through the print preview, else the list report of what the
    // grid shows. The preview it opened (nullptr when none).
    PreviewWindow *printList();
    // The visible columns and every row of the node, filter and sort applied.
    ListTable listTable() const;
    // Asks for a file and writes listTable() as CSV.
    void exportList();

    QComboBox *cmbGroup = nullptr;
    QPushButton *cmdNew = nullptr;
    QPushButton *cmdEdit = nullptr;
    QPushButton *cmdDelete = nullptr;
    QPushButton *cmdFind = nullptr;
    QPushButton *cmdFilter = nullptr; // green while a filter narrows the list, else grey
    QPushButton *cmdOptions = nullptr;
    QPushButton *cmdHelp = nullptr;
    QPushButton *cmdPrint = nullptr;
    QPushButton *cmdExport = nullptr;
    QPushButton *cmdImportEmail = nullptr; // the document list only
    QPushButton *cmdSelect = nullptr;
    QPushButton *cmdCancel = nullptr;
    QPushButton *cmdNewGroup = nullptr;
    QPushButton *cmdEditGroup = nullptr;
    QPushButton *cmdDeleteGroup = nullptr;
    QPushButton *cmdFirst = nullptr;
    QPushButton *cmdPrevious = nullptr;
    QPushButton *cmdNext = nullptr;
    QPushButton *cmdLast = nullptr;
    QLineEdit *txtCount = nullptr;
    QStatusBar *StatusBar1 = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void paintFilterButton(bool on);
    void applyKind();
    Database *database();
    void showError(const QString &message);
    void rebuildTree();
    void loadHeading(QTreeWidgetItem *item, bool byDoubleClick);
    void applyCaptions();
    void UpdateCounter();
    void rememberState();
    QString settingsSection() const;
    bool modeKeySharesNodeKey() const;
    int rememberedMode() const;
    QString rememberedNode() const;
    void filesDropped(const QList<long> &keys, const QString &nodeKey);
    void afterModalEdit(long savedKey, bool wasNew);
    bool dragAllowed() const;
    QVector<int> visibleColumns() const;
    void openEditor(long key);
    void rebuildChart();

    Form m_form;
    const struct ListKind *m_kind = nullptr;
    ColumnCatalog m_catalog;
    BaseQuery m_base;
    TreeState m_tree;
    QString m_nodeKey;
    QString m_lastFind;
    QByteArray m_database; // the database the list was loaded from
    bool m_loaded = false;
    bool m_restoring = false;
    bool m_editing = false;
    bool m_stateSaved = false;

    QSplitter *m_splitter = nullptr;
    CategoryTreeView *m_treeView = nullptr;
    QTableView *m_grid = nullptr;
    ListModel *m_model = nullptr;
    QLabel *m_nodePanel = nullptr;
    QLabel *m_cellPanel = nullptr;
    QWidget *m_groupPanel = nullptr;
    QWidget *m_buttonBar = nullptr;
    QStackedWidget *m_gridStack = nullptr;
    QPushButton *m_chartButton = nullptr;
    QPushButton *cmdToday = nullptr; // brings today into view while the chart shows
    QShortcut *m_todayKey = nullptr;
    QString m_only; // showOnly's condition while it lasts
    QString m_onlyCaption;
    ListChart *m_chart = nullptr;
    bool m_chartOn = false;
};

} // namespace velmora
