// The project editor's printing: the project report and the grid reports of its tabs.
#include "edit/editgrid.h"
#include "edit/projecteditor.h"
#include "report/recordpreview.h"
#include "report/recordvalues.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>

namespace velmora {

RecordValues ProjectEditor::printValues() const
{
    RecordValues v;
    v.title = txtParent->text() + QStringLiteral(":   ") + txtProjectName->text();
    v.values[QStringLiteral("StartDate")] = reportDate(dtStartDate->date());
    v.values[QStringLiteral("EndDate")] = reportDate(dtDeliveryDate->date());
    v.values[QStringLiteral("Duration")] = txtDuration->text();
    v.values[QStringLiteral("Budget")] = txtEstimateCost->text();
    v.values[QStringLiteral("Percent")] = txtPercent->text();
    v.values[QStringLiteral("Client")] = txtClient->text();
    v.values[QStringLiteral("Manager")] = txtManager->text();
    v.values[QStringLiteral("Department")] = txtDepartment->text();
    v.values[QStringLiteral("EstimateExpenses")] = txtEstExp->text();
    v.values[QStringLiteral("ActualExpenses")] = txtActExp->text();
    v.closingText = txtComments->toPlainText();
    return v;
}

PreviewWindow *ProjectEditor::PrintGeneral()
{
    return showRecordReport(QStringLiteral("Project"), printValues(), this);
}

PreviewWindow *ProjectEditor::print()
{
    QWidget *tab = TabStrip1->currentWidget();
    const struct
    {
        EditGrid *grid;
        const char *title;
        const char *totals;
    } grids[] = {{EditGrid1, "Subprojects of the ", "5,6,7,8,9,10"},
                 {EditGrid2, "Tasks for project ", "5,6,7,8,9,10"},
                 {EditGrid3, "Documents for project ", ""},
                 {EditGrid4, "Job for project ", "2,3"},
                 {EditGrid5, "Materials for project ", ""},
                 {EditGrid6, "Company money for project ", ""},
                 {EditGrid7, "Person money for project ", ""}};
    for (const auto &g : grids) {
        if (tab != g.grid) continue;
        g.grid->Total = QLatin1String(g.totals);
        return g.grid->PreviewGrid(QLatin1String(g.title) + txtProjectName->text());
    }
    return PrintGeneral();
}

} // namespace velmora
