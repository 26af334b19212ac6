#pragma once

#include "core/result.h"
#include "report/reportmodel.h"

#include <QHash>

namespace velmora {

// One caption/value pair of a record report; the caption is also the editor's screen label.
struct RecordPair
{
    QString field;           // the value's name in RecordValues
    QString caption;         // the screen label's text
    int captionWidth = 1000; // the screen label's width, twips
    int valueWidth = 1700;
    int valueShift = 0; // more room between caption and value (the task's "Finish")
    int gapAfter = 0;   // room after the value before the next pair of the row
    QString under;      // a lone pair placed under the pair of this field in the row above
};

struct RecordRow
{
    QVector<RecordPair> pairs;
    bool onlyWithValue = false; // printed only when its first value is not empty
};

// What an editor's record report shows and where: its rows of pairs and its closing block.
// Each editor's labels read their captions from here, so the report says what the screen says.
struct RecordForm
{
    QString kind;
    QVector<RecordRow> rows;
    QString closingCaption;
    int closingCaptionWidth = 1000;
    int closingTextWidth = 4000;

    const RecordPair *pair(const QString &field) const;
    // The caption of a field (the editor's label), "" when the form has none.
    QString caption(const QString &field) const;
};

// The form of a kind: "Task", "Project", "Person", "Company", "Material", "Document",
// "Account"; nullptr for another.
const RecordForm *recordForm(const QString &kind);

// The values a record report prints: the title, every pair's value by field, the closing text.
struct RecordValues
{
    QString title;
    QString subtitle; // kept, not printed (the document's subject)
    QHash<QString, QString> values;
    QString closingText;
};

// The one-page record report: rows of pairs in the page header, the closing block in the report
// footer, portrait, no page number.
Report buildRecordReport(const RecordForm &form, const RecordValues &values,
                         const ReportFont &font);

// Street, street 2, street 3, phone 2, city, "state, postal code", country: one a line.
QString addressBlock(const QStringList &eight);

} // namespace velmora
