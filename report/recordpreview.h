#pragma once

#include "report/gridreport.h"
#include "report/recordreport.h"

class QWidget;

namespace velmora {

class PreviewWindow;

// Shows a report in the print preview, modal to `parent`'s window; what the report could not
// hold is told once and noted under the page. The preview deletes itself when closed.
PreviewWindow *showReport(const Report &report, const QStringList &warnings, QWidget *parent);

// An editor's record report (PrintGeneral) from the values on its screen.
PreviewWindow *showRecordReport(const QString &kind, const RecordValues &values, QWidget *parent);

} // namespace velmora
