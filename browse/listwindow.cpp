/*
 * Runs the list window for one kind of record, either docked in the main window (Form::Mdi) or as
 * a modal picker (Form::Selection). load resolves the kind, fills the mode combo and calls
 * chooseMode, which rebuilds the category tree and reselects the remembered node. Every node
 * change goes through ReloadNode, which combines the base SQL, the node's condition, the saved
 * filter and any showOnly condition into a query for ListModel. An optional chart can replace the
 * grid in a stacked widget and is fed only the node condition. rememberState writes the mode, node
 * and layout to the settings file on hide or close, and the next load reads them back.
 */
#include "browse/listwindow.h"
#include "browse/filterclause.h"
#include "browse/filterdialog.h"

#include "browse/categorystore.h"
#include "browse/categorytreeview.h"
#include "browse/kindicons.h"
#include "browse/listchart.h"
#include "browse/listkind.h"
#include "browse/listmodel.h"
#include "browse/listoptionsdialog.h"
#include "browse/newgroupdialog.h"
#include "browse/recorddeletion.h"
#include "core/conversions.h"
#include "core/dataaccess.h"
#include "core/inifile.h"
#include "core/programfolder.h"
#include "core/recordset.h"
#include "core/session.h"
#include "shell/dialogs.h"
#include "shell/fontsettings.h"
#include "shell/gridlayout.h"
#include "shell/help.h"
#include "shell/navigator.h"
#include "shell/winunits.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDrag>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QScreen>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include <functional>

namespace velmora {
namespace {

// Used below as the grid's inactive highlight, so a selection stays visible but muted once the
// grid loses focus.
constexpr long kUnfocusedSelection = 12632256; // grey, Windows RGB

// Docked list windows keyed by regim, filled in load. QPointer turns an entry into null once its
// window is destroyed, so listOf returns nullptr rather than a dangling pointer.
QHash<QString, QPointer<ListWindow>> &mdiLists()
{
    static QHash<QString, QPointer<ListWindow>> lists;
    return lists;
}

// The rows with a selected cell, in order (the hidden key column may not be selected).
QList<int> selectedRowsOf(const QTableView *grid)
{
    QList<int> rows;
    for (const QModelIndex &index : grid->selectionModel()->selectedIndexes())
        if (!rows.contains(index.row())) rows << index.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

// The grid: a drag carries the selected rows as its list window describes them.
class ListGrid : public QTableView
{
public:
    using QTableView::QTableView;
    std::function<QMimeData *()> dragData;

protected:
    void startDrag(Qt::DropActions) override
    {
        // Without a callback, or with nothing to drag, no drag starts.
        QMimeData *mime = dragData ? dragData() : nullptr;
        if (!mime) return;
        auto *drag = new QDrag(this);
        drag->setMimeData(mime);
        drag->setPixmap(kindIcon(QStringLiteral("const")).pixmap(16, 16));
        // exec blocks until the drop ends; only a move action is offered.
        drag->exec(Qt::MoveAction);
    }
};

// Cells on white whatever the grid's background, which carries the kind's colour.
class CellDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        // The cell is filled before the base paint, so selection and text are drawn over white
        // rather than over the kind-coloured Base set in applyKind.
        painter->fillRect(option.rect, Qt::white);
        QStyledItemDelegate::paint(painter, option, index);
    }
};

QPushButton *button(const QString &name, const QString &text, QWidget *parent,
                    const QString &tip = QString())
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    // With autoDefault off, Enter does not click whichever button has focus in the dialog; Enter
    // on the grid is handled in eventFilter instead.
    b->setAutoDefault(false);
    if (!tip.isEmpty()) b->setToolTip(tip);
    return b;
}

void tell(const QString &text)
{
    Session::current().prompter().message(text, QString(), Prompter::Icon::Information);
}

} // namespace

// The form is fixed at construction: it decides the object name, the window flags, the grid's
// selection mode and where the button bar goes. Nothing is read from the database until load.
ListWindow::ListWindow(Form form, QWidget *parent)
    : QDialog(parent)
    , m_form(form)
{
    setObjectName(form == Form::Mdi ? QStringLiteral("PersonListF")
                                    : QStringLiteral("PersonListM"));
    if (form == Form::Selection) {
        // A selection window always picks on a double click and on Enter.
        pbSelect = true;
        setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                       Qt::WindowCloseButtonHint);
        setModal(true);
    } else {
        // The docked list is a plain widget so the main window can embed it.
        setWindowFlags(Qt::Widget);
    }
    m_model = new ListModel(this);
    // The model may learn its row count after the first page is already shown, so the counter is
    // refreshed when it does.
    connect(m_model, &ListModel::countKnown, this, &ListWindow::UpdateCounter);
    buildControls();
}

ListWindow::~ListWindow() = default;

// Every widget is created whatever the kind. Kind-specific parts such as colours, the chart button
// and the Filter button's visibility are settled later in applyKind.
void ListWindow::buildControls()
{
    // Left: how the tree classifies, the tree, and the group buttons.
    auto *left = new QWidget;
    cmbGroup = new QComboBox(left);
    cmbGroup->setObjectName(QStringLiteral("cmbGroup"));
    cmbGroup->setToolTip(QStringLiteral("Show only department or group"));
    QFont bold = cmbGroup->font();
    bold.setBold(true);
    cmbGroup->setFont(bold);
    m_treeView = new CategoryTreeView(left);
    m_treeView->setObjectName(QStringLiteral("TreeView1"));
    m_groupPanel = new QWidget(left);
    m_groupPanel->setObjectName(QStringLiteral("pctButtonGroup2"));
    cmdNewGroup =
        button(QStringLiteral("cmdNewGroup"), tr("New"), m_groupPanel, QStringLiteral("New Group"));
    cmdEditGroup = button(QStringLiteral("cmdEditGroup"), tr("Rename"), m_groupPanel,
                          QStringLiteral("Rename Group"));
    cmdDeleteGroup = button(QStringLiteral("cmdDeleteGroup"), tr("Delete"), m_groupPanel,
                            QStringLiteral("Delete Group"));
    auto *groupRow = new QHBoxLayout(m_groupPanel);
    groupRow->setContentsMargins(0, 0, 0, 0);
    groupRow->addWidget(cmdNewGroup);
    groupRow->addWidget(cmdEditGroup);
    groupRow->addWidget(cmdDeleteGroup);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(2, 2, 2, 2);
    leftLayout->addWidget(cmbGroup);
    leftLayout->addWidget(m_treeView, 1);
    leftLayout->addWidget(m_groupPanel);

    // Right: the buttons, the grid and the record navigator.
    auto *right = new QWidget;
    m_buttonBar = new QWidget(right);
    m_buttonBar->setObjectName(QStringLiteral("picButtons"));
    cmdNew = button(QStringLiteral("cmdNew"), QStringLiteral("New "), m_buttonBar);
    cmdEdit = button(QStringLiteral("cmdEdit"), QStringLiteral("Edit record"), m_buttonBar);
    cmdDelete = button(QStringLiteral("cmdDelete"), QStringLiteral("Delete "), m_buttonBar);
    cmdFind = button(QStringLiteral("cmdFind"), QStringLiteral("Find"), m_buttonBar);
    cmdFilter = button(QStringLiteral("cmdFilter"), QStringLiteral("Filter"), m_buttonBar);
    cmdOptions = button(QStringLiteral("cmdOptions"), QStringLiteral(" Options"), m_buttonBar);
    cmdHelp = button(QStringLiteral("cmdHelp"), QStringLiteral("Help, F1"), m_buttonBar);
    cmdPrint = button(QStringLiteral("cmdPrint"), QStringLiteral("Print List"), m_buttonBar,
                      tr("Print what the list shows"));
    cmdExport = button(QStringLiteral("cmdExport"), tr("Export"), m_buttonBar,
                       tr("Save what the list shows as a CSV file"));
    cmdImportEmail =
        button(QStringLiteral("cmdImportEmail"),
               QStringLiteral("Import documents from emails, parse orders"), m_buttonBar);
    // It stays hidden until applyKind shows it for the docked Document list.
    cmdImportEmail->hide();
    cmdSelect = button(QStringLiteral("cmdSelect"), QStringLiteral("Select  "), m_buttonBar);
    cmdCancel = button(QStringLiteral("cmdCancel"), QStringLiteral("Cancel"), m_buttonBar);
    auto *bar = new QHBoxLayout(m_buttonBar);
    bar->setContentsMargins(0, 0, 0, 0);
    // The order here is the order on the bar. The chart and Today buttons are inserted later,
    // before the trailing stretch.
    for (QPushButton *b : {cmdSelect, cmdCancel, cmdNew, cmdEdit, cmdDelete, cmdFind, cmdFilter,
                           cmdOptions, cmdPrint, cmdExport, cmdImportEmail, cmdHelp}) {
        // Captions are never cut: a narrow window narrows the tree, not the buttons.
        b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        bar->addWidget(b);
    }
    bar->addStretch();

    auto *grid = new ListGrid(right);
    // The grid asks the window for its mime data at drag time, so the drag carries the selection
    // as it is at that moment.
    grid->dragData = [this] { return dragMime(); };
    m_grid = grid;
    m_grid->setObjectName(QStringLiteral("DataGrid1"));
    m_grid->setModel(m_model);
    m_grid->setItemDelegate(new CellDelegate(m_grid));
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Only the docked list allows several rows to be selected, which deleteRecords and dragging
    // use.
    m_grid->setSelectionMode(m_form == Form::Mdi ? QAbstractItemView::ExtendedSelection
                                                 : QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setWordWrap(false);
    m_grid->setDragDropMode(QAbstractItemView::DragOnly);
    // A million rows: every row the same height, so the view never measures them.
    m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Row height is the font height plus 6 pixels of padding, e.g. 13 + 6 = 19.
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 6);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setSectionsClickable(true);
    m_grid->horizontalHeader()->setHighlightSections(false);
    m_grid->horizontalHeader()->setStretchLastSection(false);
    QPalette gp = m_grid->palette();
    gp.setColor(QPalette::Inactive, QPalette::Highlight, colorFromWinRgb(kUnfocusedSelection));
    gp.setColor(QPalette::Inactive, QPalette::HighlightedText, QColor(Qt::black));
    m_grid->setPalette(gp);
    // Lets eventFilter take Return and Enter before the grid handles them.
    m_grid->installEventFilter(this);

    auto *navigator = new QWidget(right);
    navigator->setObjectName(QStringLiteral("pctNavigator"));
    cmdFirst = button(QStringLiteral("cmdFirst"), QStringLiteral("|<"), navigator,
                      QStringLiteral("First record"));
    cmdPrevious = button(QStringLiteral("cmdPrevious"), QStringLiteral("<"), navigator,
                         QStringLiteral("Previous record"));
    txtCount = new QLineEdit(navigator);
    txtCount->setObjectName(QStringLiteral("txtCount"));
    txtCount->setReadOnly(true);
    txtCount->setAlignment(Qt::AlignCenter);
    txtCount->setFixedWidth(120);
    txtCount->setFocusPolicy(Qt::NoFocus);
    cmdNext = button(QStringLiteral("cmdNext"), QStringLiteral(">"), navigator,
                     QStringLiteral("Next record"));
    cmdLast = button(QStringLiteral("cmdLast"), QStringLiteral(">|"), navigator,
                     QStringLiteral("Last record"));
    for (QPushButton *b : {cmdFirst, cmdPrevious, cmdNext, cmdLast}) {
        b->setFixedWidth(32);
        // NoFocus keeps keyboard focus on the grid while the user navigates.
        b->setFocusPolicy(Qt::NoFocus);
    }
    auto *nav = new QHBoxLayout(navigator);
    nav->setContentsMargins(0, 0, 0, 0);
    nav->addStretch();
    nav->addWidget(cmdFirst);
    nav->addWidget(cmdPrevious);
    nav->addWidget(txtCount);
    nav->addWidget(cmdNext);
    nav->addWidget(cmdLast);

    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(2, 2, 2, 2);
    // The docked form puts the buttons above the grid; the selection form puts them below the
    // splitter.
    if (m_form == Form::Mdi) rightLayout->addWidget(m_buttonBar);
    m_gridStack = new QStackedWidget(right);
    // The grid is the stack's first page; applyKind may add the chart as another.
    m_gridStack->addWidget(m_grid);
    rightLayout->addWidget(m_gridStack, 1);
    rightLayout->addWidget(navigator);

    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setObjectName(QStringLiteral("picDivider1"));
    m_splitter->addWidget(left);
    m_splitter->addWidget(right);
    // Only the right side grows with the window; the tree keeps its width.
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setChildrenCollapsible(false);
    m_splitter->setSizes({220, 600});
    // The left side is at least wide enough for the three group buttons plus a margin, and never
    // narrower than 120 pixels.
    left->setMinimumWidth(std::max(120, m_groupPanel->minimumSizeHint().width() + 4));

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    m_nodePanel = new QLabel(StatusBar1);
    m_cellPanel = new QLabel(QStringLiteral("Cell info"), StatusBar1);
    StatusBar1->addWidget(m_nodePanel, 1);
    StatusBar1->addWidget(m_cellPanel, 2);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_splitter, 1);
    if (m_form == Form::Selection) {
        auto *bottom = new QHBoxLayout;
        bottom->setContentsMargins(4, 4, 4, 4);
        bottom->addWidget(m_buttonBar);
        layout->addLayout(bottom);
        // The picker has no visible status bar, so its node and cell panels are never seen.
        StatusBar1->hide();
    } else {
        layout->addWidget(StatusBar1);
        cmdSelect->hide();
        cmdCancel->hide();
    }
    // Focus given to the window goes on to the grid.
    setFocusProxy(m_grid);

    connect(cmbGroup, &QComboBox::activated, this,
            [this](int index) { chooseMode(cmbGroup->itemData(index).toInt()); });
    // Selection changes made by code set m_restoring and so trigger no reload. A change made by
    // the user clears any showOnly condition and loads the node.
    connect(m_treeView, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        if (m_restoring || !item) return;
        m_only.clear();
        ReloadNode(CategoryTreeView::keyOf(item));
    });
    connect(m_treeView, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) {
        // A click on the node already shown reads it again, whole.
        if (CategoryTreeView::keyOf(item) != m_nodeKey) return;
        m_only.clear();
        ReloadNode(m_nodeKey);
    });
    // Expanding a heading loads its members into the tree but leaves the list as it is.
    connect(m_treeView, &QTreeWidget::itemExpanded, this,
            [this](QTreeWidgetItem *item) { loadHeading(item, false); });
    // A double click loads the heading's members and also makes it the shown node.
    connect(m_treeView, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem *item) { loadHeading(item, true); });
    connect(m_treeView, &CategoryTreeView::recordsDropped, this, &ListWindow::filesDropped);
    connect(cmdNew, &QPushButton::clicked, this, &ListWindow::newRecord);
    connect(cmdEdit, &QPushButton::clicked, this, &ListWindow::editRecord);
    connect(cmdDelete, &QPushButton::clicked, this, &ListWindow::deleteRecords);
    connect(cmdFind, &QPushButton::clicked, this, &ListWindow::find);
    connect(cmdFilter, &QPushButton::clicked, this, &ListWindow::filter);
    connect(cmdOptions, &QPushButton::clicked, this, &ListWindow::options);
    connect(cmdPrint, &QPushButton::clicked, this, &ListWindow::printList);
    connect(cmdExport, &QPushButton::clicked, this, &ListWindow::exportList);
    connect(cmdImportEmail, &QPushButton::clicked, this,
            [this] { Navigator::current().openEmailImport(this); });
    connect(cmdHelp, &QPushButton::clicked, this,
            [this] { showHelp(m_kind ? m_kind->helpContext : 0, this); });
    connect(cmdSelect, &QPushButton::clicked, this, &ListWindow::selectRecord);
    connect(cmdCancel, &QPushButton::clicked, this, &ListWindow::reject);
    connect(cmdNewGroup, &QPushButton::clicked, this, &ListWindow::newGroup);
    connect(cmdEditGroup, &QPushButton::clicked, this, &ListWindow::renameGroup);
    connect(cmdDeleteGroup, &QPushButton::clicked, this, &ListWindow::deleteGroup);
    // moveTo ignores any target outside the model, so Previous on row 0 and Next on the last row
    // do nothing.
    connect(cmdFirst, &QPushButton::clicked, this, [this] { moveTo(0); });
    connect(cmdPrevious, &QPushButton::clicked, this, [this] { moveTo(currentRow() - 1); });
    connect(cmdNext, &QPushButton::clicked, this, [this] { moveTo(currentRow() + 1); });
    connect(cmdLast, &QPushButton::clicked, this, [this] { moveTo(m_model->rowCount() - 1); });
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &ListWindow::sortByColumn);
    // In a selection window a double click picks the record; otherwise it opens the record's
    // editor.
    connect(m_grid, &QTableView::doubleClicked, this, [this](const QModelIndex &index) {
        if (!index.isValid()) return;
        if (pbSelect)
            selectRecord();
        else
            editRecord();
    });
    connect(m_grid, &QTableView::clicked, this, [this](const QModelIndex &index) {
        if (m_form == Form::Mdi) m_cellPanel->setText(index.data().toString());
    });
    // Column 1 is the first visible column, because column 0 holds the hidden key.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                if (m_form == Form::Mdi && current.isValid())
                    m_cellPanel->setText(m_model->textAt(current.row(), 1));
                UpdateCounter();
            });
}

// pbRegim must be set first, and pbTekKey too if a record should be preselected. If nobody is
// logged on, the login hook runs once. If login still fails or the kind is unknown, the method
// returns early and m_loaded stays false.
void ListWindow::load()
{
    Session &s = Session::current();
    if (!s.LoggedOn && s.loginHook) s.loginHook();
    m_kind = findListKind(pbRegim);
    if (!s.LoggedOn || !m_kind) return;
    // pbRegim is replaced by the kind's own regim, so settings keys and the mdiLists entry use
    // that value.
    pbRegim = m_kind->regim;
    if (m_form == Form::Selection) pbSelect = true;
    applyKind();
    m_catalog = columnCatalog(pbRegim);
    m_base = QueryString(pbRegim);
    // The warning is shown, but loading goes on with the returned SQL.
    if (!m_base.warning.isEmpty()) showError(m_base.warning);

    cmbGroup->clear();
    for (const TreeModeItem &item : treeModeItems(*m_kind))
        cmbGroup->addItem(item.text, item.mode);
    m_database = databaseIdentity();
    m_treeView->setDropTarget(pbRegim, m_database);
    m_loaded = true;
    m_stateSaved = false;
    // Registers this docked list so that listOf can find it; a later list of the same regim
    // replaces the entry.
    if (m_form == Form::Mdi) mdiLists().insert(pbRegim, this);

    // A remembered mode that the combo does not offer falls back to the combo's first entry.
    const int remembered = rememberedMode();
    int index = cmbGroup->findData(remembered);
    if (index < 0) index = 0;
    cmbGroup->setCurrentIndex(index);
    chooseMode(cmbGroup->itemData(index).toInt());
    // The caller's record becomes current only if the loaded node contains it; otherwise the first
    // row stays current.
    if (pbTekKey > 0) {
        auto row = m_model->rowOfKey(pbTekKey);
        if (row.ok() && row.value() >= 0) setCurrentRow(row.value(), true);
    }
}

// m_kind must be set. The chart part is guarded by m_chartButton, so a second call adds no second
// chart page, button or shortcut.
void ListWindow::applyKind()
{
    setWindowTitle(m_kind->caption);
    setProperty("pbRegim", m_kind->regim); // the window's tag
    setWindowIcon(kindIcon(m_form == Form::Mdi ? m_kind->icon : m_kind->selectIcon));
    const QColor back = colorFromWinRgb(m_kind->backColor);
    // The window, the group panel, the button bar and the splitter take the kind's colour;
    // autoFillBackground makes the palette actually paint.
    for (QWidget *w : {static_cast<QWidget *>(this), m_groupPanel, m_buttonBar,
                       static_cast<QWidget *>(m_splitter)}) {
        QPalette p = w->palette();
        p.setColor(QPalette::Window, back);
        w->setPalette(p);
        w->setAutoFillBackground(true);
    }
    // The grid's area beyond its cells; the cells stay white (CellDelegate).
    QPalette gp = m_grid->palette();
    gp.setColor(QPalette::Base, back);
    m_grid->setPalette(gp);
    // ApplyFont resets the fonts, so the combo's bold face is set again afterwards.
    ApplyFont(this);
    QFont bold = cmbGroup->font();
    bold.setBold(true);
    cmbGroup->setFont(bold);
    if (m_form == Form::Mdi) setHelpContext(this, m_kind->helpContext);
    applyRights();
    cmdDelete->setVisible(m_form == Form::Mdi);
    // The email import button appears only on the docked Document list.
    cmdImportEmail->setVisible(m_form == Form::Mdi && m_kind->regim == QLatin1String("Document"));
    if (m_form == Form::Mdi && !m_chartButton) {
        if (auto provider = listChartFor(m_kind->regim)) {
            m_chartButton = new QPushButton(provider->caption, m_buttonBar);
            m_chartButton->setObjectName(provider->objectName);
            m_chartButton->setToolTip(provider->toolTip);
            m_chartButton->setCheckable(true);
            m_chartButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
            auto *bar = static_cast<QHBoxLayout *>(m_buttonBar->layout());
            // count() - 1 places the button just before the stretch added last in buildControls.
            bar->insertWidget(bar->count() - 1, m_chartButton);
            m_chart = provider->create(m_gridStack);
            m_gridStack->addWidget(m_chart);
            connect(m_chart, &ListChart::recordActivated, this, &ListWindow::openEditor);
            connect(m_chartButton, &QPushButton::toggled, this, &ListWindow::showChart);
            cmdToday = new QPushButton(tr("Today"), m_buttonBar);
            cmdToday->setObjectName(QStringLiteral("cmdToday"));
            cmdToday->setToolTip(tr("Show today (Ctrl+T)"));
            cmdToday->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
            cmdToday->hide();
            bar->insertWidget(bar->count() - 1, cmdToday);
            connect(cmdToday, &QPushButton::clicked, m_chart, &ListChart::showToday);
            // Ctrl+T works anywhere inside this window, but only while the chart is shown, because
            // showChart is what enables it.
            m_todayKey = new QShortcut(QKeySequence(tr("Ctrl+T")), this);
            m_todayKey->setContext(Qt::WidgetWithChildrenShortcut);
            m_todayKey->setEnabled(false);
            connect(m_todayKey, &QShortcut::activated, m_chart, &ListChart::showToday);
        }
    }
    // A kind without a filter definition gets no Filter button.
    cmdFilter->setVisible(filterDefinition(pbRegim) != nullptr);
    paintFilterButton(false);
    if (m_form == Form::Selection) {
        // The picker's size is stored in twips. With nothing saved, it opens at 10000 by 6000
        // twips.
        const int width =
            ReadIniInt(settingsFile(), settingsSection(), QStringLiteral("Mwidth"), 10000);
        const int height =
            ReadIniInt(settingsFile(), settingsSection(), QStringLiteral("Mheight"), 6000);
        resize(twipsToPixels(width), twipsToPixels(height));
    }
}

void ListWindow::applyRights()
{
    if (m_kind) cmdNew->setVisible(canCreate(*m_kind));
}

QString ListWindow::settingsSection() const
{
    // E.g. "ListTask" for a docked task list and "ListMTask" for the task picker, so each form
    // remembers its own state.
    return (m_form == Form::Mdi ? QStringLiteral("List") : QStringLiteral("ListM")) + pbRegim;
}

Database *ListWindow::database()
{
    // A failed connection is reported here, so callers only need to check for nullptr.
    auto db = sessionDatabase();
    if (!db) {
        showError(db.error());
        return nullptr;
    }
    return db.value();
}

void ListWindow::showError(const QString &message)
{
    Session::current().prompter().message(message, windowTitle(), Prompter::Icon::Critical);
}

// Switches how the tree classifies records. It rebuilds the tree, empties the grid, may expand a
// remembered heading, and then reselects the remembered node. A mode the kind lacks is ignored.
void ListWindow::chooseMode(int mode)
{
    if (!m_kind || !kindHasMode(*m_kind, mode)) return;
    const int index = cmbGroup->findData(mode);
    // Keeps the combo in step when the mode comes from code rather than from the combo.
    if (index >= 0 && cmbGroup->currentIndex() != index) cmbGroup->setCurrentIndex(index);
    m_tree = treeStateFor(*m_kind, mode);
    m_groupPanel->setVisible(m_tree.groupButtons);
    cmdDeleteGroup->setVisible(m_form == Form::Mdi);
    // Dragging records onto nodes is off in the letters and companies modes, matching dragAllowed.
    m_grid->setDragEnabled(mode != kModeLetters && mode != kModeCompanies);
    rebuildTree();
    // The old rows go at once, so if the remembered node is missing the grid stays empty.
    m_model->clear();
    m_nodeKey.clear();
    UpdateCounter();
    const QString ini = settingsFile();
    // In these modes the members sit under headings that load on demand. The saved heading is
    // loaded first so that its member node exists when it is selected.
    if (mode == kModeProjects || mode == kModePersons || mode == kModeCompanies) {
        const QString heading =
            ReadIni(ini, settingsSection(), QStringLiteral("ProjCategory"), QString());
        if (!heading.isEmpty() && m_treeView->TreeNodeExists(heading))
            loadHeading(m_treeView->item(heading), true);
    }
    const QString remembered = rememberedNode();
    // Without the flag, selectNode would fire currentItemChanged and reload the node; this way the
    // reload below runs once, and only if the node was found.
    m_restoring = true;
    const bool found = m_treeView->selectNode(remembered);
    m_restoring = false;
    // A remembered node that is gone leaves the grid empty until a node is clicked.
    if (found) ReloadNode(remembered);
}

// If building fails, the tree still gets a lone root node with the mode's caption so the window
// stays usable, and the error is shown.
void ListWindow::rebuildTree()
{
    m_restoring = true;
    auto nodes = buildTree(*m_kind, m_tree);
    if (!nodes) {
        m_treeView->setNodes({{rootKey(), QString(), m_tree.RootCaption, TreeNode::Root}});
        showError(nodes.error());
    } else {
        m_treeView->setNodes(nodes.value());
    }
    if (QTreeWidgetItem *root = m_treeView->item(rootKey())) root->setExpanded(true);
    m_restoring = false;
}

// Only heading keys act here. A heading's members are fetched once; later expansions only mark the
// heading, and a double click also shows it.
void ListWindow::loadHeading(QTreeWidgetItem *item, bool byDoubleClick)
{
    const QString key = CategoryTreeView::keyOf(item);
    if (!isHeadingKey(key)) return;
    if (!m_treeView->isLoaded(key)) {
        auto members =
            loadMembers(*m_kind, m_tree.mode, nodeNumber(key.mid(3)), m_treeView->keys());
        if (!members) {
            showError(members.error());
            return;
        }
        m_restoring = true;
        m_treeView->addNodes(members.value());
        m_restoring = false;
    }
    m_treeView->markLoaded(key, byDoubleClick);
    if (byDoubleClick) {
        m_restoring = true;
        m_treeView->setCurrentItem(item);
        m_restoring = false;
        ReloadNode(key);
    }
}

void ListWindow::showChart(bool on)
{
    // A call that would not change the state does nothing.
    if (!m_chart || on == m_chartOn) return;
    if (m_chartButton->isChecked() != on) m_chartButton->setChecked(on);
    m_chartOn = on;
    // The buttons that work on the grid's rows rest while the chart stands in for it.
    for (QPushButton *b : {cmdDelete, cmdFind, cmdFirst, cmdPrevious, cmdNext, cmdLast})
        b->setEnabled(!on);
    if (cmdToday) cmdToday->setVisible(on);
    if (m_todayKey) m_todayKey->setEnabled(on);
    if (on) {
        // The chart opens on the record the user moved to in the list, else on today: every
        // list starts on its first row, which says nothing about what the user wants to see.
        const long chosen = m_model->isOpen() && currentRow() > 0 ? currentKey() : 0;
        // Column widths are saved before the grid is hidden, because the reload on return applies
        // the saved layout again.
        if (m_model->isOpen() && m_loaded) SaveGridLayout(m_grid, QStringLiteral("List") + pbRegim);
        // The chart shows every record of the node in its own order: the filter and the sort
        // rest until the list comes back.
        paintFilterButton(false);
        m_grid->horizontalHeader()->setSortIndicatorShown(false);
        m_gridStack->setCurrentWidget(m_chart);
        rebuildChart();
        if (chosen > 0) m_chart->showRecord(chosen);
        m_chart->setFocus();
    } else {
        m_chart->saveLayout();
        m_gridStack->setCurrentWidget(m_grid);
        // Coming back reloads the node, so the filter and the sort apply again.
        if (!m_nodeKey.isEmpty()) ReloadNode(m_nodeKey);
    }
}

void ListWindow::rebuildChart()
{
    // The chart has nothing to draw until a node is chosen.
    if (!m_kind || m_nodeKey.isEmpty()) return;
    QTreeWidgetItem *item = m_treeView->item(m_nodeKey);
    // The chart reads the records of the node; a filter is not applied to it.
    QString note;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const Status built = m_chart->rebuild(
        nodeCondition(*m_kind, m_tree.mode, m_nodeKey, item ? item->text(0) : QString()), &note);
    QApplication::restoreOverrideCursor();
    // A build error is shown as critical. A note from the chart is only a warning, and the chart
    // still shows.
    if (!built)
        showError(built.error());
    else if (!note.isEmpty())
        Session::current().prompter().message(note, windowTitle(), Prompter::Icon::Warning);
}

// Narrows the list to a condition on top of any saved filter, shown from the root node under the
// given caption. The condition lasts until the user picks a node in the tree, which clears m_only.
void ListWindow::showOnly(const QString &condition, const QString &caption)
{
    if (!m_kind) return;
    // The chart applies no filter, so the grid is brought back first.
    if (m_chartOn) showChart(false);
    m_only = condition;
    m_onlyCaption = caption;
    if (QTreeWidgetItem *root = m_treeView->item(rootKey())) {
        m_restoring = true;
        m_treeView->setCurrentItem(root);
        m_restoring = false;
    }
    ReloadNode(rootKey());
}

// Shows the node with the given key. While the chart is on, only the chart is rebuilt. Otherwise
// the grid layout is saved, the query is built and the model loaded; on success the captions and
// widths are applied again, the first row is made current and the key is remembered. A heading key
// only updates the status panel.
void ListWindow::ReloadNode(const QString &key)
{
    if (!m_kind) return;
    if (m_chartOn) {
        QTreeWidgetItem *item = m_treeView->item(key);
        m_nodePanel->setText(item ? item->text(0) : QString());
        // Headings hold no records of their own, so the chart keeps showing the previous node.
        if (isHeadingKey(key)) return;
        m_nodeKey = key;
        rebuildChart();
        WriteIni(settingsFile(), settingsSection(), m_tree.TreeMode, key);
        return;
    }
    // The layout is saved before the model is replaced, because the new query may bring different
    // columns.
    if (m_model->isOpen() && m_loaded) SaveGridLayout(m_grid, QStringLiteral("List") + pbRegim);
    QTreeWidgetItem *item = m_treeView->item(key);
    m_nodePanel->setText(item ? item->text(0) : QString());
    if (isHeadingKey(key)) return; // a heading leaves the list as it is
    m_nodeKey = key;
    ListQuery query;
    query.base = m_base.sql;
    query.condition = nodeCondition(*m_kind, m_tree.mode, key, item ? item->text(0) : QString());
    // A filter that is on is rebuilt from its saved state on every reload.
    const AppliedFilter filter = appliedFilter(pbRegim, settingsFile());
    query.filter = filter.condition;
    if (!m_only.isEmpty()) {
        // Both conditions are bracketed so that an OR inside either one cannot widen the other,
        // e.g. "(a OR b) AND (c)".
        query.filter = query.filter.trimmed().isEmpty()
                           ? m_only
                           : QStringLiteral("(%1) AND (%2)").arg(query.filter, m_only);
        // While a showOnly condition applies, the status panel shows its caption instead of the
        // node's.
        m_nodePanel->setText(m_onlyCaption);
    }
    // The button turns green when the saved filter narrows the list and grey otherwise.
    paintFilterButton(filter.narrows());
    query.view = m_kind->view;
    query.table = m_kind->table;
    Status loaded;
    // Remote and PostgreSQL sessions load a whole record set up front. The local path lets the
    // model read the query page by page.
    if (Session::current().WebMode == 1 || sessionOnPostgres()) {
        // The remote database and PostgreSQL send whole record sets.
        Recordset rs;
        loaded = OpenRecordset(rs, query.sql());
        if (loaded) loaded = m_model->setRecordset(rs, query);
    } else {
        Database *db = database();
        if (!db) return;
        // The first page holds the rows that fit the viewport plus one partial row, e.g. 380 / 19
        // + 1 = 21. max(1, ...) guards against a zero row height.
        if (m_grid->isVisible()) // else the model's guess at a screen
            m_model->setFirstScreenRows(
                m_grid->viewport()->height() /
                    std::max(1, m_grid->verticalHeader()->defaultSectionSize()) +
                1);
        loaded = m_model->setQuery(db, query);
    }
    // On failure the grid is emptied, so it never shows the previous node's rows under the new
    // node's name.
    if (!loaded) {
        m_model->clear();
        showError(loaded.error());
        UpdateCounter();
        return;
    }
    applyCaptions();
    setCurrentRow(0, true);
    // Only a successful load is remembered, so a node that fails to load is not reopened next
    // time.
    WriteIni(settingsFile(), settingsSection(), m_tree.TreeMode, key);
}

// The mode is kept under kind + "Group", which for most kinds is also the name the categories
// tree keeps its node under. A node key there ("gr...") therefore means the categories mode, and
// that mode writes only its node, so neither value ever overwrites the other.
bool ListWindow::modeKeySharesNodeKey() const
{
    // This holds when the kind's regim equals its stem; the two keys are then one settings entry.
    return m_kind &&
           m_kind->regim + QStringLiteral("Group") == m_kind->stem + QStringLiteral("Group");
}

// The mode is read from regim + "Group", with "1" as the default. A value starting with "gr" is a
// categories node written to the same key, and text that is not a number also means categories.
int ListWindow::rememberedMode() const
{
    const QString value = ReadIni(settingsFile(), settingsSection(),
                                  pbRegim + QStringLiteral("Group"), QStringLiteral("1"))
                              .trimmed();
    if (value.startsWith(QLatin1String("gr"), Qt::CaseInsensitive)) return kModeCategories;
    bool ok = false;
    const int mode = value.toInt(&ok);
    return ok ? mode : kModeCategories;
}

// Only a key starting with "gr" is taken as a remembered node; anything else, including no entry
// at all, falls back to the root key.
QString ListWindow::rememberedNode() const
{
    const QString value =
        ReadIni(settingsFile(), settingsSection(), m_tree.TreeMode, rootKey()).trimmed();
    return value.startsWith(QLatin1String("gr"), Qt::CaseInsensitive) ? value : rootKey();
}

// Header captions come from the column catalog by field name. Default widths are set first and
// LoadGridLayout then applies any saved layout over them, so this order decides which one wins.
void ListWindow::applyCaptions()
{
    QStringList captions;
    for (const QString &field : m_model->fields())
        captions << m_catalog.captionOfField(field);
    m_model->setCaptions(captions);
    QFont bold = m_grid->horizontalHeader()->font();
    bold.setBold(true);
    m_grid->horizontalHeader()->setFont(bold);
    for (int c = 1; c < m_model->columnCount(); ++c) {
        const int type = m_model->fieldType(c);
        // Types 1 to 5 and 7 get the narrow 1200-twip default; all other types get 1700 twips.
        const bool narrow = type == 7 || (type > 0 && type < 6);
        // Wide enough for its caption at least.
        m_grid->setColumnWidth(c, std::max(twipsToPixels(narrow ? 1200 : 1700),
                                           m_grid->horizontalHeader()->sectionSizeHint(c)));
    }
    LoadGridLayout(m_grid, QStringLiteral("List") + pbRegim);
    // Column 0 holds the record key. Hiding it after the layout load means no saved layout can
    // show it.
    m_grid->setColumnHidden(0, true);
    const int sorted = m_model->sortColumn();
    // The sort indicator shows only when a column above 0 is sorted.
    m_grid->horizontalHeader()->setSortIndicatorShown(sorted > 0);
    if (sorted > 0)
        m_grid->horizontalHeader()->setSortIndicator(
            sorted, m_model->sortDescending() ? Qt::DescendingOrder : Qt::AscendingOrder);
}

int ListWindow::currentRow() const
{
    const QModelIndex index = m_grid->currentIndex();
    // -1 when the grid has no current cell.
    return index.isValid() ? index.row() : -1;
}

long ListWindow::currentKey() const
{
    return m_model->keyAt(currentRow());
}

int ListWindow::topRow() const
{
    const int row = m_grid->rowAt(0);
    // rowAt(0) is the row at the viewport's top edge. It is -1 for an empty grid, which is read as
    // 0.
    return row < 0 ? 0 : row;
}

// The row is clamped, e.g. 50 in a 10-row list becomes 9; with no rows only the counter is
// refreshed. The whole row is selected through column 1, since column 0 is hidden.
void ListWindow::setCurrentRow(int row, bool toTop)
{
    const int rows = m_model->rowCount();
    if (rows == 0) {
        UpdateCounter();
        return;
    }
    row = std::clamp(row, 0, rows - 1);
    const QModelIndex index = m_model->index(row, 1);
    m_grid->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                         QItemSelectionModel::Rows);
    m_grid->scrollTo(index,
                     toTop ? QAbstractItemView::PositionAtTop : QAbstractItemView::EnsureVisible);
    UpdateCounter();
}

void ListWindow::moveTo(int row)
{
    // An empty list may still show one empty row, and navigation ignores it.
    if (m_model->recordCount() == 0) return;
    if (row < 0 || row >= m_model->rowCount()) return;
    setCurrentRow(row);
}

QString ListWindow::counterText() const
{
    return txtCount->text();
}

void ListWindow::UpdateCounter()
{
    if (!m_model->isOpen()) {
        txtCount->clear();
        return;
    }
    // While a long list is still being counted its first page stands for it. An empty list
    // shows its one empty row: "1/1".
    const int count = std::max(m_model->countSoFar(), m_model->rowCount());
    // currentRow() is -1 when there is no current cell, so the counter then reads 0/count.
    const int row = count > 0 ? currentRow() + 1 : 0;
    txtCount->setText(QStringLiteral("%1/%2").arg(row).arg(count));
}

void ListWindow::sortByColumn(int column)
{
    // Column 0 is the hidden key and is never sorted, and sorting is off while the chart is shown.
    if (m_chartOn || !m_model->isOpen() || column <= 0) return;
    // The same header again turns the order round; another header starts ascending.
    const bool descending = column == m_model->sortColumn() && !m_model->sortDescending();
    if (Status st = m_model->sortBy(column, descending); !st) {
        showError(st.error());
        return;
    }
    applyCaptions();
    setCurrentRow(0, true);
}

QVector<int> ListWindow::visibleColumns() const
{
    QVector<int> columns;
    // Column 0 and any columns hidden by the saved layout are skipped, so Find searches only what
    // the user sees.
    for (int c = 1; c < m_model->columnCount(); ++c)
        if (!m_grid->isColumnHidden(c)) columns << c;
    return columns;
}

void ListWindow::find()
{
    // With fewer than two records there is nothing to move to.
    if (m_model->recordCount() < 2) return;
    // With pbSearch set, the group-name dialog serves as the search prompt, and the last search
    // text is offered again.
    NewGroupDialog dialog(this);
    dialog.pbSearch = true;
    dialog.pbName = m_lastFind;
    dialog.prepare();
    dialog.exec();
    if (!dialog.pbOk || dialog.pbName.isEmpty()) return;
    m_lastFind = dialog.pbName;
    const int current = currentRow();
    // The search starts after the current row and wraps. With 10 records and row 9 current it
    // starts at 0; otherwise a miss is tried once more from row 0.
    const int start = current + 1 >= m_model->recordCount() ? 0 : current + 1;
    auto hit = m_model->findText(m_lastFind, start, visibleColumns());
    if (hit.ok() && hit.value() < 0 && start > 0)
        hit = m_model->findText(m_lastFind, 0, visibleColumns());
    if (!hit) {
        showError(hit.error());
        return;
    }
    if (hit.value() >= 0) {
        setCurrentRow(hit.value(), true);
        return;
    }
    tell(QStringLiteral("No match found"));
}

void ListWindow::newRecord()
{
    if (!m_kind) return;
    if (!canCreate(*m_kind)) {
        tell(tr("You have no right to create %1 records.").arg(pbRegim));
        return;
    }
    EditorRequest request;
    request.kind = pbRegim;
    request.modal = m_form == Form::Selection;
    request.parent = this;
    request.lastKey = m_nodeKey;
    request.topRow = topRow();
    // The shown node's number becomes the default for the field the mode classifies by, so a new
    // record lands in the node being viewed.
    const long k = nodeNumber(m_nodeKey);
    switch (m_tree.mode) {
    case kModeCategories:
        request.category = k;
        break;
    case kModeTypes:
        request.type = k;
        break;
    case kModeCompanies:
        (pbRegim == QLatin1String("Material") ? request.vendor : request.company) = k;
        break;
    case kModeProjects:
        if (pbRegim == QLatin1String("Task")) request.project = k;
        break;
    default:
        break;
    }
    const long saved = Navigator::current().openEditorFor(request);
    // Only the modal picker acts on the saved key here; the docked list gets no refresh from this
    // method.
    if (m_form == Form::Selection && saved > 0) afterModalEdit(saved, true);
}

void ListWindow::editRecord()
{
    // While the chart is shown, the chart's selected record is edited; otherwise the grid's
    // current row is edited.
    openEditor(m_chartOn ? m_chart->currentKey() : currentKey());
}

// m_editing blocks a second editor from being opened from this window while one is open. Keys of 0
// or less are ignored.
void ListWindow::openEditor(long key)
{
    if (key <= 0 || m_editing) return;
    m_editing = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    EditorRequest request;
    request.kind = pbRegim;
    request.key = key;
    request.modal = m_form == Form::Selection;
    request.parent = this;
    request.lastKey = m_nodeKey;
    request.topRow = topRow();
    QApplication::restoreOverrideCursor();
    const long saved = Navigator::current().openEditorFor(request);
    m_editing = false;
    if (m_form == Form::Selection && saved > 0) afterModalEdit(saved, false);
}

// Runs after the picker's editor has saved. A new record's node is found from its stored type or
// category and shown, while an edited record only reloads the current node. Either way the saved
// record becomes current if the list holds it.
void ListWindow::afterModalEdit(long savedKey, bool wasNew)
{
    if (wasNew) {
        // Show the new record where it was filed: its type node, else its category node.
        Recordset rs;
        // The kind's record select is completed by appending the key as a number.
        if (Status st = OpenRecordset(rs, m_kind->recordSelect() + QString::number(savedKey));
            !st || rs.recordCount() == 0) {
            if (!st) showError(st.error());
            return;
        }
        rs.moveFirst();
        const bool byType = m_tree.mode == kModeTypes;
        const long node =
            ToLong(rs.value(byType ? QStringLiteral("cType") : QStringLiteral("Categories")));
        // Any mode other than types or categories switches to categories first, since the record
        // is then located by its category.
        if (!byType && m_tree.mode != kModeCategories) {
            cmbGroup->setCurrentIndex(cmbGroup->findData(int(kModeCategories)));
            chooseMode(kModeCategories);
        }
        // A record with no type or category (0) is shown under the root.
        const QString key = node > 0 ? velmora::nodeKey(node) : rootKey();
        m_restoring = true;
        m_treeView->selectNode(key);
        m_restoring = false;
        ReloadNode(key);
    } else {
        ReloadNode(m_nodeKey);
    }
    auto row = m_model->rowOfKey(savedKey);
    if (row.ok() && row.value() >= 0) setCurrentRow(row.value());
}

// Reselects and reloads the node the editor was opened from. The record then goes back to its old
// scroll position, if it still belongs to that node.
void ListWindow::AfterEdit(const QString &lastKey, long key, int topRow)
{
    if (lastKey.isEmpty() || !m_kind) return;
    m_restoring = true;
    m_treeView->selectNode(lastKey);
    m_restoring = false;
    ReloadNode(lastKey);
    if (m_chartOn) return;
    auto row = m_model->rowOfKey(key);
    if (!row.ok() || row.value() < 0) return; // the record now belongs elsewhere
    // When a top row was saved, the scroll is restored first and the record is then made current
    // without being forced to the top.
    if (topRow > 0) {
        m_grid->scrollTo(m_model->index(std::min(topRow, m_model->rowCount() - 1), 1),
                         QAbstractItemView::PositionAtTop);
        setCurrentRow(row.value());
    } else {
        setCurrentRow(row.value(), true);
    }
}

// Reloads the shown node but keeps the user's place: the old top row is clamped to the new row
// count, and the old current row is kept if it still exists.
void ListWindow::RefereshGrid()
{
    if (!m_kind || m_nodeKey.isEmpty()) return;
    const int row = currentRow();
    const int top = topRow();
    ReloadNode(m_nodeKey);
    // The chart draws its own rows, and an empty list has no place to restore.
    if (m_chartOn || m_model->rowCount() == 0) return;
    m_grid->scrollTo(m_model->index(std::min(top, m_model->rowCount() - 1), 1),
                     QAbstractItemView::PositionAtTop);
    if (row >= 0 && row < m_model->rowCount()) setCurrentRow(row);
}

void ListWindow::deleteRecords()
{
    // Only the docked list deletes records.
    if (!m_kind || m_form != Form::Mdi || !m_model->isOpen()) return;
    QList<int> rows = selectedRowsOf(m_grid);
    // With nothing selected, only the current row is deleted.
    if (rows.isEmpty() && currentRow() >= 0) rows << currentRow();
    QList<long> keys;
    for (int row : rows)
        if (const long key = m_model->keyAt(row); key > 0) keys << key;
    if (keys.isEmpty()) return;
    // Said once for the whole selection rather than once a row.
    if (const QString refusal = deleteRefusal(*m_kind); !refusal.isEmpty()) {
        tell(refusal);
        return;
    }
    if (!ConfirmDelete()) return;

    QApplication::setOverrideCursor(Qt::WaitCursor);
    const int top = topRow();
    // Afterwards the cursor rests on the last handled row when it stayed, else on the row
    // that followed the selection, else on the new last row.
    const long after = m_model->keyAt(rows.last() + 1);
    long lastKept = 0;
    // Each key is deleted on its own. A failure or refusal shows its message and the loop goes on,
    // and lastKept records the most recent key that stayed.
    for (long key : keys) {
        const RecordDeletion result = deleteListRecord(*m_kind, key);
        if (result.outcome != RecordDeletion::Deleted) {
            lastKept = key;
            if (!result.message.isEmpty()) {
                // The wait cursor is lifted while a message is shown, then set again for the
                // remaining deletions.
                QApplication::restoreOverrideCursor();
                tell(result.message);
                QApplication::setOverrideCursor(Qt::WaitCursor);
            }
        } else if (lastKept == key) {
            lastKept = 0;
        }
    }
    // True when deleting the last selected key did not succeed.
    const bool lastStayed = lastKept == keys.last();
    QApplication::restoreOverrideCursor();
    ReloadNode(m_nodeKey);
    if (m_model->recordCount() == 0) return;
    m_grid->scrollTo(m_model->index(std::min(top, m_model->rowCount() - 1), 1),
                     QAbstractItemView::PositionAtTop);
    // If the last selected record stayed, it remains current. Otherwise the row after the
    // selection becomes current, and if that key is gone as well, the new last row.
    const long target = lastStayed ? keys.last() : after;
    auto row = target > 0 ? m_model->rowOfKey(target) : Result<int>(-1);
    setCurrentRow(row.ok() && row.value() >= 0 ? row.value() : m_model->rowCount() - 1);
}

void ListWindow::options()
{
    if (!m_kind) return;
    ListOptionsDialog dialog(pbRegim, this);
    dialog.exec();
    if (!dialog.pbOk) return;
    // The options dialog may change the base query, so it is read again before the reload.
    m_base = QueryString(pbRegim);
    if (!m_nodeKey.isEmpty()) ReloadNode(m_nodeKey);
}

void ListWindow::filter()
{
    const FilterDefinition *definition = filterDefinition(pbRegim);
    if (!definition) return;
    FilterDialog dialog(*definition, this);
    dialog.Form_Load();
    dialog.exec();
    // OK and Cancel both change what the list shows; the reload reads the saved state.
    if (!m_nodeKey.isEmpty()) ReloadNode(m_nodeKey);
}

void ListWindow::paintFilterButton(bool on)
{
    cmdFilter->setProperty("filterOn", on);
    QPalette p = cmdFilter->palette();
    p.setColor(QPalette::Button, on ? QColor(0, 255, 0) : QColor(192, 192, 192));
    cmdFilter->setPalette(p);
}

void ListWindow::selectRecord()
{
    // Without a current record the picker stays open.
    const long key = currentKey();
    if (key <= 0) return;
    // pbTekKey is the value pick returns after accept.
    pbTekKey = key;
    accept();
}

void ListWindow::newGroup()
{
    // Groups exist only in classification modes.
    if (!m_tree.isClassification()) return;
    NewGroupDialog dialog(this);
    dialog.pbRegim = m_tree.TreeMode;
    dialog.tekKey = 0;
    // If prepare fails, no dialog is shown.
    if (!dialog.prepare()) return;
    dialog.exec();
    if (!dialog.pbOk || dialog.pbName.isEmpty()) return;
    // The new entry is stored first; the tree is then rebuilt and the new node selected and shown.
    auto id = addEntry(m_tree.TreeMode, dialog.pbName, dialog.pbParent);
    if (!id) {
        tell(id.error());
        return;
    }
    rebuildTree();
    m_restoring = true;
    m_treeView->selectNode(velmora::nodeKey(id.value()));
    m_restoring = false;
    ReloadNode(velmora::nodeKey(id.value()));
}

void ListWindow::renameGroup()
{
    const QString key = m_treeView->selectedKey();
    const long k = nodeNumber(key);
    // The root and heading keys have no positive number and cannot be renamed.
    if (!m_tree.isClassification() || k <= 0) return;
    NewGroupDialog dialog(this);
    dialog.pbRegim = m_tree.TreeMode;
    dialog.tekKey = k;
    if (!dialog.prepare()) return;
    dialog.exec();
    if (!dialog.pbOk || dialog.pbName.isEmpty()) return;
    if (Status st = renameEntry(m_tree.TreeMode, k, dialog.pbName, dialog.pbParent); !st) {
        tell(st.error());
        return;
    }
    rebuildTree();
    m_restoring = true;
    m_treeView->selectNode(key);
    m_restoring = false;
    ReloadNode(key);
}

void ListWindow::deleteGroup()
{
    if (!m_tree.isClassification() || m_form != Form::Mdi) return;
    const QString key = m_treeView->selectedKey();
    const long k = nodeNumber(key);
    if (k <= 0 || !ConfirmDelete()) return;
    // A refusal comes back as success with a text: that text is shown and the tree is left as it
    // is. A real error is shown after a fixed failure line.
    auto outcome = deleteEntry(*m_kind, m_tree, k, m_treeView->selectedText(), m_base.sql);
    if (!outcome) {
        tell(QStringLiteral("Removing unsuccessful") + QLatin1Char('\n') + outcome.error());
        return;
    }
    if (!outcome.value().refusal.isEmpty()) {
        tell(outcome.value().refusal);
        return;
    }
    // chooseMode rebuilds the tree; if the deleted group was the remembered node, the grid stays
    // empty until a node is picked.
    chooseMode(m_tree.mode);
}

QMimeData *ListWindow::dragMime() const
{
    RecordDrag drag;
    drag.kind = pbRegim;
    drag.database = m_database;
    // The process id and the database identity travel with the keys so the drop side can tell
    // where a drag came from.
    drag.process = QCoreApplication::applicationPid();
    for (int row : selectedRowsOf(m_grid))
        if (const long key = m_model->keyAt(row); key > 0) drag.keys.append(key);
    // With no keys, no drag starts.
    return drag.keys.isEmpty() || !m_kind ? nullptr : mimeForRecordDrag(drag);
}

bool ListWindow::dragAllowed() const
{
    return m_tree.mode != kModeLetters && m_tree.mode != kModeCompanies;
}

// Files each dropped record under the target node. The first failure stops the rest, and records
// filed before it stay filed. The list then reloads, keeping its scroll position and current row
// where it can.
void ListWindow::filesDropped(const QList<long> &keys, const QString &nodeKey)
{
    if (!dragAllowed() || !m_kind) return;
    const long k = nodeNumber(nodeKey);
    if (k <= 0) return;
    const int top = topRow();
    const int row = currentRow();
    for (long key : keys) {
        if (Status st = fileRecord(*m_kind, m_tree, key, k); !st) {
            tell(st.error());
            break;
        }
    }
    // Filed records may leave or join the shown node, so the node is read again.
    ReloadNode(m_nodeKey);
    if (m_model->rowCount() == 0) return;
    if (top < m_model->rowCount())
        m_grid->scrollTo(m_model->index(top, 1), QAbstractItemView::PositionAtTop);
    setCurrentRow(std::min(row, m_model->rowCount() - 1));
}

void ListWindow::rememberState()
{
    // m_stateSaved makes a hide followed by a close write only once; showEvent clears it for the
    // next time.
    if (!m_loaded || m_stateSaved || !m_kind) return;
    m_stateSaved = true;
    const QString ini = settingsFile();
    const QString section = settingsSection();
    if (m_model->isOpen()) SaveGridLayout(m_grid, QStringLiteral("List") + pbRegim);
    if (m_chartOn) m_chart->saveLayout();
    // When the mode key and the node key are one entry and the mode is categories, the mode number
    // is not written, because the node key written next lands there and rememberedMode reads a
    // "gr" value as categories. With no node, the number is written.
    const bool shared = modeKeySharesNodeKey() && m_tree.mode == kModeCategories;
    if (!shared || m_nodeKey.isEmpty())
        WriteIni(ini, section, pbRegim + QStringLiteral("Group"), QString::number(m_tree.mode));
    if (!m_nodeKey.isEmpty()) WriteIni(ini, section, m_tree.TreeMode, m_nodeKey);
    // These modes also save the heading of the current node, so chooseMode can load it first next
    // time.
    if (m_tree.mode == kModeProjects || m_tree.mode == kModePersons ||
        m_tree.mode == kModeCompanies)
        WriteIni(ini, section, QStringLiteral("ProjCategory"),
                 CategoryTreeView::GetCategoryNodeKey(m_treeView->currentItem()));
    // The picker's size is stored in twips, rounded.
    if (m_form == Form::Selection) {
        WriteIni(ini, section, QStringLiteral("MHeight"),
                 QString::number(qRound(pixelsToTwips(height()))));
        WriteIni(ini, section, QStringLiteral("MWidth"),
                 QString::number(qRound(pixelsToTwips(width()))));
    }
}

void ListWindow::closeEvent(QCloseEvent *event)
{
    rememberState();
    QDialog::closeEvent(event);
}

void ListWindow::showEvent(QShowEvent *event)
{
    // Clearing the flag lets the next hide or close save the state again.
    m_stateSaved = false;
    QDialog::showEvent(event);
}

void ListWindow::hideEvent(QHideEvent *event)
{
    // The list in the main window is hidden, not destroyed, when its frame closes.
    rememberState();
    QDialog::hideEvent(event);
}

void ListWindow::keyPressEvent(QKeyEvent *event)
{
    // Escape closes the selection window; the list in the main window stays.
    if (m_form == Form::Mdi && event->key() == Qt::Key_Escape) {
        // Ignoring Escape keeps QDialog from rejecting, and so hiding, the docked list.
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool ListWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Return and Enter act only on a real record; otherwise the key goes on to the grid.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && currentKey() > 0) {
            if (pbSelect && m_form == Form::Selection)
                selectRecord();
            else
                editRecord();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

ListWindow *ListWindow::listOf(const QString &regim)
{
    const ListKind *kind = findListKind(regim);
    // The regim is mapped through its kind, so any spelling findListKind accepts finds the
    // registered window. A destroyed window gives nullptr.
    return kind ? mdiLists().value(kind->regim).data() : nullptr;
}

// Runs a modal picker for a kind with currentKey preselected. It returns the chosen key, or 0 when
// the kind cannot load or the user cancels. The window lives on the stack, so its state is saved
// when it hides at the end of exec.
long ListWindow::pick(const QString &regim, long currentKey, QWidget *anchor)
{
    // The picker is parented to the anchor's top-level window so that it stays over it.
    ListWindow window(Form::Selection, anchor ? anchor->window() : nullptr);
    window.pbRegim = regim;
    window.pbTekKey = currentKey;
    window.load();
    if (!window.isLoaded()) return 0;
    if (anchor) {
        // Beside the button that asked, kept on its screen.
        QPoint at = anchor->mapToGlobal(QPoint(0, anchor->height()));
        if (QScreen *screen = anchor->screen()) {
            const QRect free = screen->availableGeometry();
            // The position is clamped so the window fits in the screen's free area. max() keeps
            // the range valid when the window is wider than the screen, which pins it to the left
            // edge. E.g. a free area from 0 to 1919, an 800-pixel window and an anchor at x 1500
            // give x 1119.
            at.setX(std::clamp(at.x(), free.left(),
                               std::max(free.left(), free.right() - window.width())));
            at.setY(std::clamp(at.y(), free.top(),
                               std::max(free.top(), free.bottom() - window.height())));
        }
        window.move(at);
    }
    if (window.exec() != QDialog::Accepted) return 0;
    return window.pbTekKey;
}

} // namespace velmora
