// The list window's printing and export.
#include "browse/listchart.h"
#include "browse/listmodel.h"
#include "browse/listprint.h"
#include "browse/listwindow.h"
#include "core/prompter.h"
#include "core/session.h"
#include "report/previewwindow.h"
#include "report/printjob.h"
#include "report/reportfont.h"
#include "shell/winunits.h"

#include <QApplication>
#include <QBuffer>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QTableView>

namespace velmora {

namespace {

// The chart's own pages, drawn once inside the margins of the paper (the right margin mirrors
// the left one) in its screen pixels of 15 twips, at twice the screen's resolution. A picture,
// not painter commands: the charts' fonts are sized for the screen, and played on a printer's
// resolution they would come out several times too large.
PageSet chartPages(const ListChart &chart, const PreviewSettings &s)
{
    PageSet set;
    set.orientation = s.orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait;
    const QSize paper = pageTwips(QPageSize(QPageSize::A4), set.orientation);
    set.widthTwips = paper.width();
    set.heightTwips = paper.height();
    const QRect area(s.leftMargin, s.topMargin, paper.width() - 2 * s.leftMargin,
                     paper.height() - s.topMargin - s.bottomMargin);
    if (area.width() < 150 || area.height() < 150) return set;
    const QSize pixels(area.width() / 15, area.height() / 15);
    const int count = chart.pageCount(pixels);
    constexpr int kSharpness = 2;
    for (int i = 0; i < count; ++i) {
        QImage image(pixels * kSharpness, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.scale(kSharpness, kSharpness);
        chart.paintPage(painter, QRect(QPoint(0, 0), pixels), i);
        painter.end();
        PageDrawing drawing;
        drawing.rect = QRect(area.topLeft(), pixels * 15);
        QBuffer buffer(&drawing.png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG", 90);
        Page page;
        page.drawings << drawing;
        set.pages << page;
    }
    return set;
}

} // namespace

ListTable ListWindow::listTable() const
{
    ListTable table;
    const QVector<int> columns = visibleColumns();
    const double dpi = m_grid->logicalDpiX();
    for (int c : columns) {
        table.captions << m_model->headerData(c, Qt::Horizontal).toString();
        table.widths << int(pixelsToTwips(m_grid->columnWidth(c), dpi));
        table.types << m_model->fieldType(c);
    }
    const int count = m_model->recordCount();
    table.rows.reserve(count);
    for (int r = 0; r < count; ++r) {
        QStringList row;
        row.reserve(columns.size());
        for (int c : columns)
            row << m_model->textAt(r, c);
        table.rows << row;
    }
    return table;
}

PreviewWindow *ListWindow::printList()
{
    if (!m_loaded || !m_kind) return nullptr;
    auto *preview = new PreviewWindow(this);
    preview->setAttribute(Qt::WA_DeleteOnClose);
    preview->setWindowFlag(Qt::Window);
    if (m_chartOn && m_chart) {
        preview->setWindowTitle(chartPreviewCaption(pbRegim));
        QPointer<ListChart> chart = m_chart;
        preview->setGrid([chart](const PreviewSettings &s) {
            return chart ? chartPages(*chart, s) : PageSet();
        });
    } else {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const BuiltReport built = buildListReport(listTable(), pbRegim, programReportFont());
        PageSet pages = layoutReport(built.report);
        QApplication::restoreOverrideCursor();
        preview->setPages(std::move(pages));
        QStringList notes = built.warnings;
        if (!m_model->lastError().isEmpty()) notes.prepend(m_model->lastError());
        if (!notes.isEmpty()) {
            preview->setNote(notes.join(QLatin1Char('\n')));
            Session::current().prompter().message(
                notes.join(QLatin1Char('\n')), listReportTitle(pbRegim), Prompter::Icon::Warning);
        }
    }
    // From the modal selection window the preview is modal too; from the main lists it is not.
    if (m_form == Form::Selection) preview->setWindowModality(Qt::ApplicationModal);
    preview->show();
    return preview;
}

void ListWindow::exportList()
{
    if (!m_loaded || !m_kind) return;
    const QString path =
        runSaveDialog(tr("Export list"), tr("CSV Files (*.csv)"), QStringLiteral("csv"), this);
    if (path.isEmpty()) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // What is shown goes out: the chart's rows and days while it stands in for the list.
    const bool chart = m_chartOn && m_chart;
    const ListTable table = chart ? m_chart->exportTable() : listTable();
    const QString readError = chart ? QString() : m_model->lastError();
    const Status written = readError.isEmpty() ? writeCsv(table, path) : Status::failure(readError);
    QApplication::restoreOverrideCursor();
    if (!written) {
        Session::current().prompter().message(written.error(), tr("Export list"),
                                              Prompter::Icon::Critical);
    }
}

} // namespace velmora
