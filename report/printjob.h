#pragma once

#include "core/result.h"
#include "report/pageitems.h"

#include <functional>

class QPrinter;
class QWidget;

namespace velmora {

// Draws pages `first` .. `last` (1-based) of a page set on a printer, one-sided and in the
// pages' own orientation for this job only; the system's printer defaults are never changed.
// A printer that cannot start or fails on the way comes back as the failure.
Status printPageSet(const PageSet &pages, QPrinter &printer, int first, int last);

// The print dialog: the pages and copies the user chose on `printer`, false when cancelled.
// Tests replace it so that nothing waits for a click.
using PrintDialogFn = std::function<bool(QPrinter &printer, int pageCount, QWidget *parent)>;
void setPrintDialog(PrintDialogFn dialog); // an empty function restores the system dialog
bool runPrintDialog(QPrinter &printer, int pageCount, QWidget *parent);

// True when the system knows a printer to print on (or a test put in the print dialog). Tests
// replace the answer.
using PrinterCheckFn = std::function<bool()>;
void setPrinterCheck(PrinterCheckFn check); // an empty function restores the system's answer
bool printerAvailable();

// The save dialog of the exports: the chosen file with `suffix` added when it has none, or ""
// when none is chosen or the user would not replace the file already there (asked through the
// session's prompter). Tests replace the dialog itself, not the question.
using SaveDialogFn = std::function<QString(const QString &title, const QString &filter,
                                           const QString &suffix, QWidget *parent)>;
void setSaveDialog(SaveDialogFn dialog);
QString runSaveDialog(const QString &title, const QString &filter, const QString &suffix,
                      QWidget *parent);

} // namespace velmora
