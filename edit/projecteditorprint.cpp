// The project editor's printing: the project report and the grid reports of its tabs.
#include "edit/editgrid.h"
#include "edit/projecteditor.h"
#include "report/recordvalues.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>

namespace velmora {

// Builds the project report from what the General tab shows now, unsaved edits included; the title
// joins parent and name, so parent "A" and name "B" print as "A:   B", and with no parent it
// prints as ":   B".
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

// Gives one entry per grid, EditGrid1 to EditGrid7, each with its report heading and, where given,
// the columns to sum.
QVector<EditorFrame::GridPrint> ProjectEditor::gridPrints() const
{
    const QString name = txtProjectName->text();
    // These are the six cost columns that setupCostColumns gives the Subprojects and Tasks grids;
    // the Staff entry sums only its two hour columns.
    const QString sums = QStringLiteral("5,6,7,8,9,10");
    return {{EditGrid1, QStringLiteral("Subprojects of the ") + name, sums},
            {EditGrid2, QStringLiteral("Tasks for project ") + name, sums},
            {EditGrid3, QStringLiteral("Documents for project ") + name},
            {EditGrid4, QStringLiteral("Job for project ") + name, QStringLiteral("2,3")},
            {EditGrid5, QStringLiteral("Materials for project ") + name},
            {EditGrid6, QStringLiteral("Company money for project ") + name},
            {EditGrid7, QStringLiteral("Person money for project ") + name}};
}

} // namespace velmora
