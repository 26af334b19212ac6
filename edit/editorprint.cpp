// The editors' Print button: the record report of the screen or the grid report of a tab.
#include "edit/editgrid.h"
#include "edit/editorframe.h"
#include "report/recordpreview.h"

#include <QHBoxLayout>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>

namespace velmora {

// Creates the Print button, puts it at index 0 of the frame's button row so it comes first, and
// routes its click to print.
void EditorFrame::addPrintButton()
{
    cmdPrint = new QToolButton(this);
    cmdPrint->setObjectName(QStringLiteral("cmdPrint"));
    cmdPrint->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    cmdPrint->setText(QStringLiteral("Print"));
    cmdPrint->setToolTip(QStringLiteral("Print report"));
    m_buttons->insertWidget(0, cmdPrint);
    connect(cmdPrint, &QToolButton::clicked, this, &EditorFrame::print);
}

// Picks the report by the current tab. The first gridPrints entry whose grid is that tab, or lies
// inside it, previews its grid with its title and subtitle. When no entry matches, or no tab is
// current, the record report of the whole screen is shown. In the material editor, for example,
// the "Using material in tasks" page previews EditGrid2.
PreviewWindow *EditorFrame::print()
{
    QWidget *tab = TabStrip1->currentWidget();
    for (const GridPrint &g : gridPrints()) {
        if (!tab || (tab != g.grid && !tab->isAncestorOf(g.grid))) continue;
        // The entry's totals go onto the grid before its preview is built.
        g.grid->Total = g.totals;
        return g.grid->PreviewGrid(g.title, g.subtitle);
    }
    return PrintGeneral();
}

// Hands the frame's kind and the field values from printValues to the record report, with this
// frame as parent.
PreviewWindow *EditorFrame::PrintGeneral()
{
    return showRecordReport(m_kind.kind, printValues(), this);
}

} // namespace velmora
