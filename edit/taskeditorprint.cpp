// The task editor's printing: the task report and the grid reports of its tabs.
#include "edit/editgrid.h"
#include "edit/taskeditor.h"
#include "report/recordvalues.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>

namespace velmora {

// Builds the task report from what the controls show now, not from the stored record, so edits not
// yet saved also print. Each date is joined with its separate time text, and the title puts the
// project before the task name.
RecordValues TaskEditor::printValues() const
{
    RecordValues v;
    v.title = txtProject->text() + QStringLiteral(":   ") + txtTaskName->text();
    v.values[QStringLiteral("StartDate")] =
        reportDate(dtStartDate->date()) + QLatin1Char(' ') + txtStartTime->text();
    v.values[QStringLiteral("Finish")] =
        reportDate(dtDeliveryDate->date()) + QLatin1Char(' ') + txtDeliveryTime->text();
    v.values[QStringLiteral("Duration")] = txtDuration->text();
    // Status and category go through comboCaption instead of printing the combo text as it stands.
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

// Each entry pairs a tab's grid with the heading of its report, built from the task name at print
// time. The order is predecessors, staff, materials, company money, person money, documents, so
// EditGrid4 and EditGrid5 come before EditGrid3. Only the staff grid passes a third value.
QVector<EditorFrame::GridPrint> TaskEditor::gridPrints() const
{
    const QString name = txtTaskName->text();
    return {{DataGridPred, QStringLiteral("Predecessors of the ") + name},
            {EditGrid1, QStringLiteral("Tasks for project ") + name, QStringLiteral("2,3")},
            {EditGrid2, QStringLiteral("Materials for project ") + name},
            {EditGrid4, QStringLiteral("Company money for project ") + name},
            {EditGrid5, QStringLiteral("Person money for project ") + name},
            {EditGrid3, QStringLiteral("Documents for project ") + name}};
}

} // namespace velmora
