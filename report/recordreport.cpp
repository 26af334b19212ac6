/*
 * Defines the fixed record forms, one per record kind, and turns one form plus a record's values
 * into a report based on the list report template. Each form is a set of rows of caption/value
 * pairs with widths in twips. buildRecordReport walks the rows left to right and places a bold
 * caption and a plain value label for each pair, numbering them lblHeader1, lblHeader2 and so on
 * in placing order. Each row moves down the page by its tallest label. The closing caption and its
 * free text go into the template's total labels, and the rules are set to the A4 width less 1500.
 */
#include "report/recordreport.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace velmora {

// Linear search over every row; the first pair with that field is returned, and null when there is
// none.
const RecordPair *RecordForm::pair(const QString &field) const
{
    for (const RecordRow &row : rows)
        for (const RecordPair &p : row.pairs)
            if (p.field == field) return &p;
    return nullptr;
}

// Returns an empty string for a field that is not on the form.
QString RecordForm::caption(const QString &field) const
{
    const RecordPair *p = pair(field);
    return p ? p->caption : QString();
}

namespace {

// Taken off every value label's width, so that a full value stops short of the next caption.
constexpr int kValueGap = 60;

// Defaults: the value is 1700 twips wide, with no extra gap after it and no shift of the value.
RecordPair P(const char *field, const char *caption, int captionWidth, int valueWidth = 1700,
             int gapAfter = 0, int valueShift = 0)
{
    RecordPair p;
    p.field = QLatin1String(field);
    p.caption = QString::fromLatin1(caption);
    p.captionWidth = captionWidth;
    p.valueWidth = valueWidth;
    p.gapAfter = gapAfter;
    p.valueShift = valueShift;
    return p;
}

QVector<RecordForm> makeForms()
{
    QVector<RecordForm> forms;
    RecordForm task;
    task.kind = QStringLiteral("Task");
    // Built apart so that under can be set: buildRecordReport starts this pair at the left
    // recorded for EstimateCost, so Actual cost lines up below Estimate cost.
    RecordPair actual = P("ActualCost", "Actual cost", 1100, 1200);
    actual.under = QStringLiteral("EstimateCost");
    task.rows = {
        {{P("StartDate", "Start Date", 1000, 1700), P("Finish", "Finish", 600, 1700, 200, 200),
          P("Duration", "Duration", 800, 700)}},
        {{P("Status", "Status", 1000), P("Percent", "Percent complete", 1500, 700)}},
        {{P("Category", "Category", 1000, 1700, 500), P("Manager", "Manager", 900, 2500)}},
        {{P("Department", "Department", 1000, 1700, 1000),
          P("EstimateCost", "Estimate cost", 1100, 1200)}},
        {{actual}}};
    task.closingCaption = QStringLiteral("Notes");
    task.closingCaptionWidth = 1000;
    task.closingTextWidth = 5000;
    forms << task;

    RecordForm project;
    project.kind = QStringLiteral("Project");
    RecordPair actualExp = P("ActualExpenses", "Actual expenses", 1500, 1200);
    actualExp.under = QStringLiteral("EstimateExpenses");
    project.rows = {{{P("StartDate", "Start Date", 1000), P("EndDate", "End Date", 900),
                      P("Duration", "Duration", 800, 700)}},
                    {{P("Budget", "Budget of project", 1500, 1500),
                      P("Percent", "Percent  complete", 1500, 700)}},
                    {{P("Client", "Client", 1000, 2500), P("Manager", "Manager", 900, 2500)}},
                    {{P("Department", "Department", 1000, 1700, 1000),
                      P("EstimateExpenses", "Estimate expenses:", 1500, 1200)}},
                    {{actualExp}}};
    project.closingCaption = QStringLiteral("Comments");
    project.closingCaptionWidth = 1000;
    project.closingTextWidth = 5000;
    forms << project;

    RecordForm person;
    person.kind = QStringLiteral("Person");
    person.rows = {
        {{P("Birthday", "Birthday", 900, 1300), P("JobTitle", "Job Title", 900),
          P("Company", "Company", 900, 2200)}},
        {{P("Department", "Department", 1000), P("HourlyRate", "Hourly rate", 1000, 1000)}},
        {{P("Fax", "FAX", 1000), P("Phone", "Phone:", 1000)}},
        {{P("MobilePhone", "Mobile phone", 1000), P("Webpage", "Web page", 1000, 3000)}},
        {{P("Email", "Email:", 1000, 3000)}}};
    person.closingCaption = QStringLiteral(" Address");
    forms << person;

    RecordForm company;
    company.kind = QStringLiteral("Company");
    RecordRow parent{{P("ParentCompany", "Parent Company", 1300, 4000)}, true};
    company.rows = {
        {{P("Contact", "Contact", 1000, 2500), P("Phone", "Phone:", 900)}},
        {{P("Bank", "Bank", 1000, 2500), P("AccountNumber", "Account No", 900, 2000)}},
        {{P("AltContact", "Alt. Contact", 1000, 2500), P("Fax", "FAX", 900)}},
        {{P("Email", "Email:", 1000, 2500), P("Webpage", "Web:", 900, 3000)}},
        {{P("CreditLimit", "Credit Limit", 1000), P("PaymentTerm", "Payment term", 1100)}},
        parent};
    company.closingCaption = QStringLiteral("Billing Address");
    company.closingCaptionWidth = 2000;
    forms << company;

    RecordForm material;
    material.kind = QStringLiteral("Material");
    material.rows = {
        {{P("OnHand", "On Hand", 1000, 1200), P("Unit", "Material Unit", 1100, 1000),
          P("Cost", "Cost", 600, 1200)}},
        {{P("SalesPrice", "Sales price", 1000, 1200), P("Category", "Category", 1100, 2500)}},
        {{P("Type", "Type", 1000, 2500), P("Vendor", "Vendor", 900, 3000)}},
        {{P("MaterialLabel", "Material label", 1000), P("BarCode", "Bar code", 900)}}};
    material.closingCaption = QStringLiteral("Notes");
    forms << material;

    RecordForm document;
    document.kind = QStringLiteral("Document");
    document.rows = {
        {{P("DateCreate", "Date create", 1000, 1300), P("DateRecord", "Date record", 1000, 1300),
          P("DateReply", "Date reply", 900, 1300)}},
        {{P("Status", "Status", 1000), P("Type", "Type", 900, 2500)}},
        {{P("Category", "Category", 1000), P("Priority", "Priority", 900)}},
        {{P("FromPerson", "From Person", 1000, 2500),
          P("FromCompany", "From Company", 1200, 3000)}},
        {{P("ToPerson", "To Person", 1000, 2500), P("ToCompany", "To Company", 1200, 3000)}}};
    document.closingCaption = QStringLiteral("Notes");
    document.closingTextWidth = 5000;
    forms << document;

    RecordForm account;
    account.kind = QStringLiteral("Account");
    account.rows = {
        {{P("Currency", "Currency", 1000, 1000), P("Amount", "Amount", 900, 1500)}},
        {{P("Company", "Company", 1000, 2500), P("Person", "Person", 900, 2500)}},
        {{P("Category", "Category", 1000, 2500), P("AccountNumber", "Account No", 900, 2500)}},
        {{P("Swift", "SWIFT", 1000), P("BankName", "Bank name:", 900, 3000)}},
        {{P("Webpage", "Web page", 1000, 2500), P("Email", "Email:", 900, 3000)}}};
    account.closingCaption = QStringLiteral("Bank  Address");
    account.closingCaptionWidth = 2000;
    forms << account;
    return forms;
}

} // namespace

const RecordForm *recordForm(const QString &kind)
{
    // Built once on the first call and kept for the program's life, so returned pointers stay
    // valid; kinds match without regard to case, so "task" finds Task.
    static const QVector<RecordForm> forms = makeForms();
    for (const RecordForm &f : forms)
        if (f.kind.compare(kind, Qt::CaseInsensitive) == 0) return &f;
    return nullptr;
}

// Takes up to eight parts in a fixed order, and missing ones read as empty through value(). With
// parts 5 and 6 as "NY" and "10001" the shared line is "NY, 10001"; with only "10001" it is
// "10001"; with both blank it is empty.
QString addressBlock(const QStringList &v)
{
    // State and zip share a line; a comma only between two of them.
    QStringList stateZip;
    for (const QString &part : {v.value(5), v.value(6)})
        if (!part.trimmed().isEmpty()) stateZip << part;
    // Empty parts still give empty lines, so the block always has seven lines joined by six
    // newlines.
    QStringList lines{v.value(0), v.value(1), v.value(2), v.value(3), v.value(4),
                      stateZip.join(QStringLiteral(", ")), v.value(7)};
    return lines.join(QLatin1Char('\n'));
}

Report buildRecordReport(const RecordForm &form, const RecordValues &values, const ReportFont &font)
{
    // Starts from the list report template and fills its named controls, hiding Label2, Label3 and
    // Line2.
    Report r = Report::rptList();
    r.label = values.title;
    r.control(QStringLiteral("Label1")).caption = values.title;
    r.control(QStringLiteral("LabelCapt")).caption = values.subtitle; // stays hidden
    r.control(QStringLiteral("Label2")).visible = false;
    r.control(QStringLiteral("Label3")).visible = false;
    ReportControl &line1 = r.control(QStringLiteral("Line1"));
    line1.top = 10;
    r.control(QStringLiteral("Line2")).visible = false;

    ReportFont bold = font;
    bold.bold = true;
    bold.italic = false;
    // Captions are measured in bold, as they are drawn; the width is rounded up and 60 twips of
    // slack is added.
    const QFontMetricsF metrics(twipFont(bold));
    auto measured = [&metrics](const QString &text) {
        return int(std::ceil(metrics.horizontalAdvance(text))) + 60;
    };
    const int ruleWidth = pageTwips(QPageSize(QPageSize::A4), QPageLayout::Portrait).width() - 1500;
    ReportControl &title = r.control(QStringLiteral("Label1"));
    title.width = ruleWidth; // a long title wraps rather than being cut
    title.canGrow = true;

    int top = 50;
    int used = 0;
    QHash<QString, int> pairLeft;
    // Every label wraps inside its own column and the row takes the height of its tallest one,
    // so a long address or title is printed whole and never runs into its neighbour.
    int rowHeight = 240;
    // Each call takes the next lblHeader number, caption first and then value for each pair;
    // rowHeight grows when controlHeight reports a taller label for wrapped text.
    auto place = [&](const QString &caption, int left, int width, bool bold, int rowTop) {
        ++used;
        ReportControl &c = r.control(QStringLiteral("lblHeader%1").arg(used));
        c.visible = true;
        c.caption = caption;
        c.left = left;
        c.top = rowTop;
        c.width = width;
        c.height = 240;
        c.font = font;
        c.font.bold = bold;
        c.font.italic = false;
        c.alignment = Qt::AlignLeft;
        c.canGrow = true;
        rowHeight = std::max(rowHeight, controlHeight(c));
    };
    for (int row = 0; row < form.rows.size(); ++row) {
        const RecordRow &rr = form.rows[row];
        // A flagged row is dropped when its first field has no value, and top is not advanced, so
        // the rows below move up.
        if (rr.onlyWithValue && values.values.value(rr.pairs.value(0).field).isEmpty()) continue;
        int left = 20;
        rowHeight = 240;
        for (int i = 0; i < rr.pairs.size(); ++i) {
            const RecordPair &p = rr.pairs[i];
            // The pair starts at the left of the named field's caption; if that field has not been
            // placed yet, the running left is kept.
            if (!p.under.isEmpty() && pairLeft.contains(p.under)) left = pairLeft.value(p.under);
            pairLeft.insert(p.field, left);
            // Only the form's very first pair gets 200 extra caption width and no 100-twip gap
            // before its value.
            const bool first = row == 0 && i == 0;
            // As wide as the screen label, which is as wide as its text in the program font.
            const int captionWidth =
                std::max(p.captionWidth, measured(p.caption)) + (first ? 200 : 0);
            place(p.caption, left, captionWidth, true, top);
            // Task's Start Date with a measured width of 700: captionWidth is max(1000, 700) + 200
            // = 1200, valueLeft is 20 + 1200 = 1220, the value is 1640 wide, and the next left is
            // 1220 + 1700 = 2920.
            const int valueLeft = left + captionWidth + (first ? 0 : 100) + p.valueShift;
            // A little room before the next caption, so that a full value does not touch it.
            place(values.values.value(p.field), valueLeft, p.valueWidth - kValueGap, false, top);
            left = valueLeft + p.valueWidth + p.gapAfter;
        }
        // The next row starts below this row's tallest label plus 100, which is 340 twips when
        // nothing wraps.
        top += rowHeight + 100;
    }

    // The closing caption and text use fixed tops of 50 and 390, whatever number of rows was
    // placed above them.
    ReportControl &caption = r.control(QStringLiteral("lblTotal"));
    caption.visible = true;
    caption.caption = form.closingCaption;
    caption.top = 50;
    caption.left = 20;
    // Like the pair captions, the caption is never narrower than its bold text as measured.
    caption.width = std::max(form.closingCaptionWidth, measured(form.closingCaption));
    caption.height = 240;
    caption.font = font;
    caption.font.bold = true;
    caption.font.italic = false;
    ReportControl &text = r.control(QStringLiteral("lblTotalM"));
    text.visible = true;
    text.caption = values.closingText;
    text.top = 50 + caption.height + 100;
    text.left = 20;
    text.width = form.closingTextWidth;
    text.height = 240;
    text.canGrow = true;
    text.font = font;
    text.font.bold = false;
    text.font.italic = false;

    // All six rules get the title's width.
    for (const char *name : {"Line1", "Line6", "Line2", "Line4", "Line3", "Line5"})
        r.control(QLatin1String(name)).width = ruleWidth;
    // Line6 sits 20 twips under Line1, at 30.
    r.control(QStringLiteral("Line6")).top = line1.top + 20;
    r.orientation = QPageLayout::Portrait;
    // A single data row holding one null value.
    r.data.rows = {{QVariant()}}; // the editor's one record
    return r;
}

} // namespace velmora
