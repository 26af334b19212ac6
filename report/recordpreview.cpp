/*
 * Lays out a report into pages under a wait cursor and opens them in a window-modal preview that
 * deletes itself when closed. Any warnings are shown both as a note under the page and once as a
 * warning message. showRecordReport looks up the form for a kind and builds that form's report
 * with the program font.
 */
#include "report/recordpreview.h"

#include "core/prompter.h"
#include "core/session.h"
#include "report/previewwindow.h"
#include "report/reportfont.h"

#include <QApplication>

namespace velmora {

PreviewWindow *showReport(const Report &report, const QStringList &warnings, QWidget *parent)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    PageSet pages = layoutReport(report);
    QApplication::restoreOverrideCursor();
    auto *preview = new PreviewWindow(parent);
    preview->setAttribute(Qt::WA_DeleteOnClose);
    preview->setWindowFlag(Qt::Window);
    preview->setWindowModality(Qt::WindowModal);
    preview->setPages(std::move(pages));
    if (!warnings.isEmpty()) {
        preview->setNote(warnings.join(QLatin1Char('\n')));
        Session::current().prompter().message(warnings.join(QLatin1Char('\n')), report.label,
                                              Prompter::Icon::Warning);
    }
    preview->show();
    return preview;
}

PreviewWindow *showRecordReport(const QString &kind, const RecordValues &values, QWidget *parent)
{
    const RecordForm *form = recordForm(kind);
    // An unknown kind returns null and opens no window.
    if (!form) return nullptr;
    return showReport(buildRecordReport(*form, values, programReportFont()), {}, parent);
}

} // namespace velmora
