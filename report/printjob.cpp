/*
 * Prints page sets and runs the print and save dialogs. Each dialog, and the printer check, sits
 * behind a function slot that tests can fill in place of the system dialog or the printer query.
 * Each slot lives in a function-local static, so it is created on first use and shared by every
 * caller. The setters move a function in, and an empty one sends later calls back to the Qt
 * dialogs. printPageSet clamps the requested range and paints each page scaled from twips to
 * printer dots. runSaveDialog adds a missing suffix and asks before an existing file is replaced.
 */
#include "report/printjob.h"

#include "core/prompter.h"
#include "core/session.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>

namespace velmora {

namespace {
PrintDialogFn &printDialog()
{
    static PrintDialogFn fn;
    return fn;
}
SaveDialogFn &saveDialog()
{
    static SaveDialogFn fn;
    return fn;
}
PrinterCheckFn &printerCheck()
{
    static PrinterCheckFn fn;
    return fn;
}
} // namespace

void setPrinterCheck(PrinterCheckFn check)
{
    printerCheck() = std::move(check);
}

bool printerAvailable()
{
    // A check put in by setPrinterCheck takes precedence over both the test dialog and the
    // system's printer list.
    if (printerCheck()) return printerCheck()();
    // A print dialog put in by a test chooses its own printer (a PDF file).
    if (printDialog()) return true;
    return !QPrinterInfo::availablePrinterNames().isEmpty();
}

Status printPageSet(const PageSet &pages, QPrinter &printer, int first, int last)
{
    // Clamping example on a 5-page set: first 0 and last 9 print pages 1 to 5, while first 4 and
    // last 2 leave first > last, so nothing is printed and success is returned.
    first = std::max(first, 1);
    last = std::min(last, pages.count());
    if (first > last) return {};
    printer.setFullPage(true); // our items carry their margins
    printer.setDuplex(QPrinter::DuplexNone);
    printer.setPageOrientation(pages.orientation);
    printer.setDocName(pages.title);
    QPainter painter;
    if (!painter.begin(&printer)) {
        // Printing into a file names the file: that is where the user will look.
        return Status::failure(QObject::tr("The printer %1 could not start the job.")
                                   .arg(printer.outputFileName().isEmpty()
                                            ? printer.printerName()
                                            : printer.outputFileName()));
    }
    // Items are positioned in twips, so the scale is printer dots per twip; a 600 dpi printer with
    // 1440 twips per inch gives 600/1440 ≈ 0.417.
    const double scale = printer.resolution() / double(kTwipsPerInch);
    for (int p = first; p <= last; ++p) {
        // newPage is called only between pages; when it fails, the painter is ended to close the
        // job, and the message names the last page that was sent.
        if (p > first && !printer.newPage()) {
            painter.end();
            return Status::failure(QObject::tr("The printer stopped after page %1.").arg(p - 1));
        }
        // save and restore keep each page's scale from compounding onto the next page.
        painter.save();
        painter.scale(scale, scale);
        paintPage(painter, pages.pages[p - 1]);
        painter.restore();
    }
    if (!painter.end() || printer.printerState() == QPrinter::Error)
        return Status::failure(QObject::tr("The printer reported an error; the pages may be "
                                           "incomplete."));
    return {};
}

void setPrintDialog(PrintDialogFn dialog)
{
    printDialog() = std::move(dialog);
}

bool runPrintDialog(QPrinter &printer, int pageCount, QWidget *parent)
{
    if (printDialog()) return printDialog()(printer, pageCount, parent);
    // Presets the whole set and one copy, so the system dialog opens with all pages and a single
    // copy.
    printer.setFromTo(1, pageCount);
    printer.setCopyCount(1);
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("Print"));
    dialog.setMinMax(1, pageCount);
    // Selection printing is off and page ranges are on, so the user picks all pages or a range
    // within setMinMax's 1 to pageCount.
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    return dialog.exec() == QDialog::Accepted;
}

void setSaveDialog(SaveDialogFn dialog)
{
    saveDialog() = std::move(dialog);
}

QString runSaveDialog(const QString &title, const QString &filter, const QString &suffix,
                      QWidget *parent)
{
    QString path;
    if (saveDialog()) {
        path = saveDialog()(title, filter, suffix, parent);
    } else {
        QFileDialog dialog(parent, title, QString(), filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setDefaultSuffix(suffix);
        // We ask ourselves below, so that every way of choosing a file meets the same question.
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            path = dialog.selectedFiles().first();
    }
    if (path.isEmpty()) return QString();
    // A name without a suffix gets one: "report" with suffix pdf becomes "report.pdf", while
    // "my.report" is left as it is.
    if (QFileInfo(path).suffix().isEmpty()) path += QLatin1Char('.') + suffix;
    // Whichever dialog chose the path, the replace question goes through the session's prompter,
    // and its default answer is no.
    if (QFileInfo::exists(path) && !Session::current().prompter().askYesNo(
                                       QObject::tr("%1 already exists.\nDo you want to replace it?")
                                           .arg(QDir::toNativeSeparators(path)),
                                       title, false, 0))
        return QString();
    return path;
}

} // namespace velmora
