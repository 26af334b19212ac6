// The task editor's printing: the task report and the grid reports of its tabs.
#include "edit/editgrid.h"
#include "edit/taskeditor.h"
#include "report/recordpreview.h"
#include "report/recordvalues.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>

namespace velmora {

RecordValues TaskEditor::printValues() const
{
    RecordValues v;
    v.title = txtProject->text() + QStringLiteral(":   ") + txtTaskName->text();
    v.values[QStringLiteral("StartDate")] =
        reportDate(dtStartDate->date()) + QLatin1Char(' ') + txtStartTime->text();
    v.values[QStringLiteral("Finish")] =
        reportDate(dtDeliveryDate->date()) + QLatin1Char(' ') + txtDeliveryTime->text();
    v.values[QStringLiteral("Duration")] = txtDuration->text();
    v.values[QStringLiteral("Status")] = comboCaption(cmbStatus->currentText());
    v.values[QStringLiteral("Percent")] = txtPercent->text();
    v.values[QStringLiteral("Category")] = comboCaption(cmbCategory->currentText());
    v.values[QStringLiteral("Manager")] = txtManager->text();
    v.values[QStringLiteral("Department")] = txtDepartment->text();
    v.values[QStringLiteral("EstimateCost")] = txtEstimateCost->text();
    v.values[QStringLiteral("ActualCost")] = txtActualCost->text();
    v.closingText = txtComments->toPlainText();
    return v;
}

PreviewWindow *TaskEditor::PrintGeneral()
{
    return showRecordReport(QStringLiteral("Task"), printValues(), this);
}

PreviewWindow *TaskEditor::print()
{
    QWidget *tab = TabStrip1->currentWidget();
    const QString name = txtTaskName->text();
    if (tab == DataGridPred)
        return DataGridPred->PreviewGrid(QStringLiteral("Predecessors of the ") + name);
    const std::pair<EditGrid *, const char *> grids[] = {{EditGrid1, "Tasks for project "},
                                                         {EditGrid2, "Materials for project "},
                                                         {EditGrid4, "Company money for project "},
                                                         {EditGrid5, "Person money for project "},
                                                         {EditGrid3, "Documents for project "}};
    for (const auto &[grid, title] : grids) {
        if (tab != grid) continue;
        if (grid == EditGrid1) grid->Total = QStringLiteral("2,3");
        return grid->PreviewGrid(QLatin1String(title) + name);
    }
    return PrintGeneral();
}

} // namespace velmora
