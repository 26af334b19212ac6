/*
 * Runs the actual work window: an EditGrid whose model is driven by an ActualWork that prepare()
 * builds from pbRegim. prepare() loads the lines of the task and key from PendingWork, fills the
 * grid, sets the minimum width and restores the saved size from the settings section of the mode.
 * Cell changes and leaving a cell keep the trailing entry line and fill default rates. OK writes
 * the collected lines back to PendingWork and sets the pb results. done() saves the size and
 * clears m_prepared, so the next exec() prepares the window again.
 */
#include "edit/actualworkdialog.h"

#include "core/inifile.h"
#include "core/programfolder.h"
#include "core/session.h"
#include "edit/editgrid.h"
#include "shell/winunits.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace velmora {

namespace {

// These sizes in twips are used when the settings hold no saved size.
constexpr int kDefaultHeight = 3500; // twips
constexpr int kDefaultWidth = 4500;

} // namespace

ActualWorkDialog::ActualWorkDialog(PendingWork &pending, QWidget *parent)
    : QDialog(parent)
    , m_pending(pending)
    , m_grid(new EditGrid(this))
    , m_ok(new QPushButton(QStringLiteral("&OK"), this))
    , m_cancel(new QPushButton(QStringLiteral("&Cancel"), this))
{
    setObjectName(QStringLiteral("frmActual"));
    setSizeGripEnabled(true);
    m_grid->setObjectName(QStringLiteral("DataGridPred"));
    m_grid->setTotalVisible(false);
    m_ok->setObjectName(QStringLiteral("cmdOK"));
    m_cancel->setObjectName(QStringLiteral("cmdCancel"));
    m_ok->setDefault(true);
    // OK answers Enter; with autoDefault off, neither button takes Enter over just because it has
    // focus.
    m_ok->setAutoDefault(false);
    m_cancel->setAutoDefault(false);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addSpacing(twipsToPixels(100));
    buttons->addWidget(m_cancel);
    buttons->addSpacing(twipsToPixels(150) - 6);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 6);
    layout->setSpacing(twipsToPixels(20) + 4);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);

    connect(m_ok, &QPushButton::clicked, this, &ActualWorkDialog::okClicked);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_grid, &EditGrid::CellChanged, this, &ActualWorkDialog::cellChanged);
    // Before prepare() there is no m_work, so leaving a cell does nothing.
    connect(m_grid, &EditGrid::LeaveCell, this, [this] {
        if (m_work) m_work->keepTrailingLine(*m_grid->model());
    });
}

ActualWorkDialog::~ActualWorkDialog() = default;

QString ActualWorkDialog::settingsSection() const
{
    // Each mode keeps its own size, for example in the section "ActualStaff".
    return QStringLiteral("Actual") + pbRegim;
}

Status ActualWorkDialog::prepare()
{
    const auto mode = workModeFromRegim(pbRegim);
    // An unknown mode fails before anything is loaded, and exec() then reports it instead of
    // showing the window.
    if (!mode) return Status::failure(tr("Unknown kind of work lines: \"%1\".").arg(pbRegim));
    auto lines = m_pending.load(*mode, pbTekKey, pbMaterialKey);
    if (!lines) return Status::failure(lines.error());

    m_work = std::make_unique<ActualWork>(*mode, pbStartDate, pbEndDate);
    // The cached default rate is cleared, so it is looked up again for this mode and key.
    m_haveRate = false;
    m_grid->setDefaultDate(pbStartDate);
    m_work->show(*m_grid->model(), *lines);
    for (int c = 0; c < m_grid->Cols(); ++c)
        m_grid->setColWidth(c, m_grid->ColWidth(c));
    // Row 0 holds the headings (TextMatrix(0, c) below), so row 1 is the first line.
    m_grid->setRow(1);
    m_grid->setCol(ActualWork::dateColumn);
    setWindowTitle(pbCaption);

    // The columns share the window's width, and the window is never so narrow that a heading
    // cannot be read.
    QHeaderView *header = m_grid->view()->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Stretch);
    int visible = 0;
    int widest = 0;
    for (int c = 0; c < m_grid->Cols(); ++c) {
        if (m_grid->view()->isColumnHidden(c)) continue;
        ++visible;
        const int text = header->fontMetrics().horizontalAdvance(m_grid->TextMatrix(0, c));
        // Example: 4 visible columns with the widest at 90 px, a 17 px scroll bar and a 1 px frame
        // give a minimum width of 360 + 17 + 2 = 379.
        widest = std::max({widest, header->sectionSizeHint(c), text + 16});
    }
    setMinimumWidth(visible * widest + m_grid->view()->verticalScrollBar()->sizeHint().width() +
                    2 * m_grid->view()->frameWidth());

    const QString file = settingsFile();
    const int height =
        ReadIniInt(file, settingsSection(), QStringLiteral("MHeight"), kDefaultHeight);
    const int width = ReadIniInt(file, settingsSection(), QStringLiteral("MWidth"), kDefaultWidth);
    // Each side is kept at 1500 twips or more, whatever the settings say.
    resize(twipsToPixels(qMax(width, 1500), logicalDpiX()),
           twipsToPixels(qMax(height, 1500), logicalDpiY()));
    // Lets exec() skip prepare() when the caller has already run it.
    m_prepared = true;
    return {};
}

int ActualWorkDialog::exec()
{
    // Cleared first, so a failure or a cancel never leaves an earlier true behind.
    pbOk = false;
    if (!m_prepared) {
        if (Status s = prepare(); !s) {
            Session::current().prompter().message(s.error(), windowTitle(),
                                                  Prompter::Icon::Critical);
            return Rejected;
        }
    }
    m_grid->view()->setFocus();
    return QDialog::exec();
}

void ActualWorkDialog::placeNear(const QWidget *anchor)
{
    if (!anchor) return;
    const QPoint topLeft = anchor->mapToGlobal(QPoint(0, 0));
    const QScreen *screen = anchor->screen();
    // Falls back to a fixed area when the anchor has no screen.
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    int y = topLeft.y() + anchor->height();
    if (topLeft.y() > area.center().y()) y = topLeft.y() - frameGeometry().height();
    // Keeps the right edge inside the area; qMax pins a window wider than the area to the left
    // edge.
    const int x = qBound(area.left(), topLeft.x(), qMax(area.left(), area.right() - width()));
    move(x, qBound(area.top(), y, qMax(area.top(), area.bottom() - height())));
}

void ActualWorkDialog::cellChanged(int row, int column)
{
    if (!m_work) return;
    if (column == m_work->quantityColumn() || column == m_work->rateColumn()) {
        // A number typed into the line: an empty rate starts at the person's rate or the
        // material's cost.
        const double rate = defaultRate();
        // The grid's rows count heading row 0 and the model's rows do not, hence row - 1.
        m_work->fillDefaultRate(*m_grid->model(), row - 1, rate);
    }
    m_work->keepTrailingLine(*m_grid->model());
}

double ActualWorkDialog::defaultRate()
{
    // Looked up once after each prepare(); a defaultRateLookup that has been set replaces the
    // stored lookup.
    if (!m_haveRate) {
        m_rate = defaultRateLookup ? defaultRateLookup(m_work->mode(), pbMaterialKey)
                                   : storedDefaultRate(m_work->mode(), pbMaterialKey);
        m_haveRate = true;
    }
    return m_rate;
}

void ActualWorkDialog::okClicked()
{
    if (!m_work || !m_grid->DataGridStaff_LeaveCell())
        return; // a refused cell keeps its hint and the window stays open
    const ActualWork::Outcome outcome = m_work->collect(*m_grid->model());
    // Replaces the pending lines of this mode, task and key with the collected ones.
    m_pending.setLines(m_work->mode(), pbTekKey, pbMaterialKey, outcome.lines);
    pbQuantity = outcome.quantity;
    pbCost = outcome.cost;
    exactCost = outcome.exactCost;
    pbOk = true;
    accept();
}

void ActualWorkDialog::done(int result)
{
    // Cancel, Escape or closing the window all clear pbOk.
    if (result != Accepted) pbOk = false;
    const QString file = settingsFile();
    // The size is stored in twips for the current DPI, so prepare() can convert it back on another
    // screen.
    WriteIni(file, settingsSection(), QStringLiteral("MHeight"),
             QString::number(qRound(pixelsToTwips(height(), logicalDpiY()))));
    WriteIni(file, settingsSection(), QStringLiteral("MWidth"),
             QString::number(qRound(pixelsToTwips(width(), logicalDpiX()))));
    // The next exec() reloads the lines from the pending work.
    m_prepared = false;
    QDialog::done(result);
}

} // namespace velmora
