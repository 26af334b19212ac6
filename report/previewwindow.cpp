/*
 * A preview dialog that shows a PageSet one page at a time as a rendered image, with zoom, page
 * navigation, JPEG and PDF export, and printing. Pages arrive ready-made through setPages, or from
 * a GridBuilder through setGrid; in the second case the print options panel edits margins and
 * orientation, writes them to the settings file and rebuilds the pages with them. showPage is the
 * one path to the screen: it works out a fit zoom when one is chosen, renders the current page and
 * refreshes the navigation buttons and the page box. m_page is 1-based, while renderPage and the
 * export functions take a 0-based index.
 */
#include "report/previewwindow.h"

#include "core/programfolder.h"
#include "core/prompter.h"
#include "core/session.h"
#include "report/pageexport.h"
#include "report/printjob.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace velmora {

namespace {

// The first seven entries are percentages and the last three are fit modes; chooseZoom relies on
// this order and takes any index of 7 or more as a fit mode.
const QStringList kZoomEntries{QStringLiteral("200"),        QStringLiteral("150"),
                               QStringLiteral("125"),        QStringLiteral("100"),
                               QStringLiteral("75"),         QStringLiteral("50"),
                               QStringLiteral("25"),         QStringLiteral("Fit Width"),
                               QStringLiteral("Fit Height"), QStringLiteral("Fit Page")};

// Stands for the busy pointer while long work runs; restores it on every way out.
struct BusyPointer
{
    // Override cursors stack in Qt, so nested BusyPointers each undo only their own.
    BusyPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyPointer() { QApplication::restoreOverrideCursor(); }
};

} // namespace

PreviewWindow::PreviewWindow(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Preview"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    buildControls();
    resize(900, 700);
}

PreviewWindow::~PreviewWindow()
{
    // The zoom box gives up its focus while the children go and activates its text then; the
    // pages it would draw are gone by that time.
    cboZoom->blockSignals(true);
    // The filters go too, so no key event in the closing boxes reaches eventFilter while the
    // window's members are being destroyed.
    cboZoom->lineEdit()->removeEventFilter(this);
    txtPage->removeEventFilter(this);
}

void PreviewWindow::buildControls()
{
    auto *top = new QVBoxLayout(this);
    top->setContentsMargins(4, 4, 4, 4);
    auto *bar = new QHBoxLayout;
    top->addLayout(bar);
    // autoDefault is off on every bar button, so only Print, made default below, answers Enter;
    // buttons are added to the bar in the order they are made.
    auto button = [this, bar](const QString &name, const QString &text, const QString &tip) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(name);
        b->setToolTip(tip);
        b->setAutoDefault(false);
        bar->addWidget(b);
        return b;
    };
    cmdExport = button(QStringLiteral("cmdExport"), QStringLiteral("&Save As jpg"),
                       tr("Save the shown page as a JPEG picture"));
    cmdPdf = button(QStringLiteral("cmdPdf"), tr("Save As P&DF"), tr("Save all pages as a PDF"));
    bar->addWidget(new QLabel(QStringLiteral("Zoom"), this));
    cboZoom = new QComboBox(this);
    cboZoom->setObjectName(QStringLiteral("cboZoom"));
    cboZoom->setEditable(true);
    cboZoom->addItems(kZoomEntries);
    cboZoom->setCurrentText(QStringLiteral("100"));
    cboZoom->setInsertPolicy(QComboBox::NoInsert);
    // A typed number is taken as typed: no completion turns "5" into "50".
    cboZoom->setCompleter(nullptr);
    bar->addWidget(cboZoom);
    // Index 0 is first, 1 previous, 2 next and 3 last, as the connections below use them.
    const char *nav[4][2] = {{"<<", "View first page"},
                             {"<", "View previous page"},
                             {">", "View next page"},
                             {">>", "View last page"}};
    for (int i = 0; i < 4; ++i) {
        cmdNavigate[i] = button(QStringLiteral("cmdNavigate%1").arg(i), QLatin1String(nav[i][0]),
                                QLatin1String(nav[i][1]));
        cmdNavigate[i]->setMaximumWidth(36);
    }
    txtPage = new QLineEdit(this);
    txtPage->setObjectName(QStringLiteral("txtPage"));
    txtPage->setMinimumWidth(70);
    txtPage->setMaximumWidth(90);
    txtPage->setAlignment(Qt::AlignCenter);
    // At this point the bar holds 8 widgets, so the page box goes in at position 6, between "<"
    // and ">".
    bar->insertWidget(bar->count() - 2, txtPage);
    cmdPrintOptions = button(QStringLiteral("cmdPrintOptions"), QStringLiteral("Print Options"),
                             tr("Margins and orientation"));
    cmdPrint = button(QStringLiteral("cmdPrint"), QStringLiteral("Print"), tr("Print pages"));
    cmdPrint->setDefault(true);
    cmdClose = button(QStringLiteral("cmdClose"), QStringLiteral("Exit"), tr("Close the preview"));
    bar->addStretch();

    frmPrintOptions = new QWidget(this);
    frmPrintOptions->setObjectName(QStringLiteral("frmPrintOptions"));
    auto *opt = new QHBoxLayout(frmPrintOptions);
    auto *form = new QFormLayout;
    opt->addLayout(form);
    auto margin = [this, form](const QString &name, const QString &caption) {
        auto *edit = new QLineEdit(frmPrintOptions);
        edit->setObjectName(name);
        edit->setMaximumWidth(60);
        auto *row = new QHBoxLayout;
        row->addWidget(edit);
        row->addWidget(new QLabel(QStringLiteral("mm"), frmPrintOptions));
        row->addStretch();
        form->addRow(caption, row);
        return edit;
    };
    txtTop = margin(QStringLiteral("txtTop"), QStringLiteral("Top margin"));
    txtLeft = margin(QStringLiteral("txtLeft"), QStringLiteral("Left margin"));
    txtBottom = margin(QStringLiteral("txtBottom"), QStringLiteral("Bottom margin"));
    txtRight = margin(QStringLiteral("txtRight"), QStringLiteral("Right margin"));
    txtRight->setReadOnly(true);
    txtRight->setToolTip(tr("The right margin mirrors the left one."));
    auto *orient = new QVBoxLayout;
    opt->addLayout(orient);
    orient->addWidget(new QLabel(QStringLiteral("Orientation"), frmPrintOptions));
    optPortrait = new QRadioButton(QStringLiteral("Portrait"), frmPrintOptions);
    optLandscape = new QRadioButton(QStringLiteral("Landscape"), frmPrintOptions);
    orient->addWidget(optPortrait);
    orient->addWidget(optLandscape);
    chkWholeDoc = new QCheckBox(QStringLiteral("Fill whole page"), frmPrintOptions);
    orient->addWidget(chkWholeDoc);
    auto *okCancel = new QVBoxLayout;
    opt->addLayout(okCancel);
    auto *ok = new QPushButton(QStringLiteral("OK"), frmPrintOptions);
    ok->setAutoDefault(false);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), frmPrintOptions);
    cancel->setAutoDefault(false);
    okCancel->addWidget(ok);
    okCancel->addWidget(cancel);
    okCancel->addStretch();
    opt->addStretch();
    // The panel and its button stay hidden until setGrid, because only built pages can be rebuilt
    // with new options.
    frmPrintOptions->hide();
    cmdPrintOptions->hide();
    top->addWidget(frmPrintOptions);

    m_area = new QScrollArea(this);
    m_area->setObjectName(QStringLiteral("picCont"));
    m_area->setAlignment(Qt::AlignCenter);
    m_area->setBackgroundRole(QPalette::Dark);
    // The label is resized to each rendered image, so the scroll area scrolls over the whole page.
    m_picDoc = new QLabel;
    m_picDoc->setObjectName(QStringLiteral("picDoc"));
    m_area->setWidget(m_picDoc);
    top->addWidget(m_area, 1);

    auto *status = new QHBoxLayout;
    top->addLayout(status);
    lblRecord = new QLabel(QStringLiteral("Record:"), this);
    lblPageSize = new QLabel(this);
    m_note = new QLabel(this);
    m_note->setStyleSheet(QStringLiteral("color: #a00000"));
    m_note->setWordWrap(true);
    status->addWidget(lblRecord);
    status->addWidget(lblPageSize);
    status->addWidget(m_note, 1);

    connect(cmdExport, &QPushButton::clicked, this, &PreviewWindow::exportJpeg);
    connect(cmdPdf, &QPushButton::clicked, this, &PreviewWindow::exportPdf);
    connect(cboZoom, &QComboBox::textActivated, this, &PreviewWindow::chooseZoom);
    // goToPage ignores targets outside 1..count, so pressing a button at either end does nothing.
    connect(cmdNavigate[0], &QPushButton::clicked, this, [this] { goToPage(1); });
    connect(cmdNavigate[1], &QPushButton::clicked, this, [this] { goToPage(m_page - 1); });
    connect(cmdNavigate[2], &QPushButton::clicked, this, [this] { goToPage(m_page + 1); });
    connect(cmdNavigate[3], &QPushButton::clicked, this, [this] { goToPage(m_pages.count()); });
    // Enter in the two boxes is theirs: it applies what was typed and does not reach the
    // default button (Print).
    cboZoom->lineEdit()->installEventFilter(this);
    txtPage->installEventFilter(this);
    connect(cmdPrintOptions, &QPushButton::clicked, this,
            [this] { showOptions(frmPrintOptions->isHidden()); });
    connect(ok, &QPushButton::clicked, this, &PreviewWindow::applyOptions);
    connect(cancel, &QPushButton::clicked, this, [this] { showOptions(false); });
    connect(cmdPrint, &QPushButton::clicked, this, &PreviewWindow::print);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::close);
    // Sets the buttons and the page box for a window that has no pages yet.
    updateNavigation();
}

// Every new set starts on page 1; the window title changes only when the set has a title of its
// own.
void PreviewWindow::setPages(PageSet pages)
{
    m_pages = std::move(pages);
    if (!m_pages.title.isEmpty()) setWindowTitle(m_pages.title);
    m_page = 1;
    lblPageSize->setText(pageSizeText(m_pages.widthTwips, m_pages.heightTwips));
    showPage();
}

// The settings are read before the first build, so the builder lays out with the stored margins
// and orientation.
void PreviewWindow::setGrid(GridBuilder builder)
{
    m_builder = std::move(builder);
    m_settings = readPreviewSettings(settingsFile());
    cmdPrintOptions->show();
    rebuild();
}

void PreviewWindow::setNote(const QString &note)
{
    m_note->setText(note);
}

void PreviewWindow::rebuild()
{
    // Taken before building, so pages without a title get the window's current one, which setPages
    // then keeps.
    const QString title = windowTitle();
    BusyPointer busy;
    PageSet pages = m_builder(m_settings);
    if (pages.title.isEmpty()) pages.title = title;
    setPages(std::move(pages));
}

QString PreviewWindow::pageBoxText() const
{
    // E.g. "3 / 12".
    return QStringLiteral("%1 / %2").arg(m_page).arg(m_pages.count());
}

void PreviewWindow::updateNavigation()
{
    const int count = m_pages.count();
    // First and previous work off page 1, next and last only while later pages exist; with no
    // pages all four are off.
    cmdNavigate[0]->setEnabled(m_page != 1 && count > 0);
    cmdNavigate[1]->setEnabled(m_page != 1 && count > 0);
    cmdNavigate[2]->setEnabled(m_page < count);
    cmdNavigate[3]->setEnabled(m_page < count);
    txtPage->setText(pageBoxText());
}

void PreviewWindow::goToPage(int page)
{
    if (page < 1 || page > m_pages.count()) return;
    m_page = page;
    showPage();
}

void PreviewWindow::chooseZoom(const QString &entry)
{
    // A typed text is not in the list (index -1) and goes to the number branch, as do the seven
    // percentages.
    if (kZoomEntries.indexOf(entry) >= 7) {
        m_fit = entry;
    } else {
        const std::optional<int> percent = typedZoom(entry);
        if (!percent) return; // not a number: ignored
        m_fit.clear();
        // Choosing a fixed zoom clears the fit mode, so resizing no longer changes the zoom.
        m_zoom = *percent / 100.0;
        // The box is rewritten with the per cent actually applied.
        cboZoom->setCurrentText(QString::number(*percent));
    }
    showPage();
}

void PreviewWindow::showPage()
{
    const double dpi = logicalDpiX();
    if (!m_fit.isEmpty() && m_pages.widthTwips > 0) {
        const QSize area = m_area->maximumViewportSize();
        const int bar = m_area->verticalScrollBar()->sizeHint().width();
        // Zoom is the viewport less the scroll bar and 20 pixels, in twips, over the page's twips:
        // 800 pixels wide, a 17-pixel bar, 96 dpi and A4 give 763 * 15 / 11906, about 0.96.
        const double width = (area.width() - bar - 20) * kTwipsPerInch / dpi / m_pages.widthTwips;
        const double height =
            (area.height() - bar - 20) * kTwipsPerInch / dpi / m_pages.heightTwips;
        if (m_fit == QStringLiteral("Fit Width"))
            m_zoom = width;
        else if (m_fit == QStringLiteral("Fit Height"))
            m_zoom = height;
        else
            m_zoom = std::min(width, height);
        // Keeps a fit between 5 % and 400 %, whatever the window size.
        m_zoom = std::clamp(m_zoom, 0.05, 4.0);
    }
    // renderPage returns a blank white page for an index out of range, which is what shows while
    // there are no pages.
    const QImage image = renderPage(m_pages, m_page - 1, m_zoom, dpi);
    m_picDoc->setPixmap(QPixmap::fromImage(image));
    m_picDoc->resize(image.size());
    updateNavigation();
}

bool PreviewWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Returning true keeps Enter from reaching the default Print button.
            if (watched == cboZoom->lineEdit()) {
                chooseZoom(cboZoom->lineEdit()->text());
                return true;
            }
            if (watched == txtPage) {
                bool ok = false;
                const int page = txtPage->text().trimmed().toInt(&ok);
                // Text that is not a page in range puts back the "page / count" text.
                if (ok && page >= 1 && page <= m_pages.count())
                    goToPage(page);
                else
                    txtPage->setText(pageBoxText());
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void PreviewWindow::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // Only a fit mode depends on the window size; a fixed zoom keeps its image.
    if (!m_fit.isEmpty()) showPage();
}

void PreviewWindow::fail(const QString &message)
{
    Session::current().prompter().message(message, windowTitle(), Prompter::Icon::Critical);
}

bool PreviewWindow::print()
{
    // m_printed is set before printing starts, so every later call, even after a failed print,
    // returns false.
    if (m_printed) return false; // a preview window prints once
    // Without a print system the print dialog would not even open: say so, and offer the file.
    if (!printerAvailable()) {
        // Saving instead still returns false, since nothing was printed.
        if (Session::current().prompter().askYesNo(
                tr("No printer is available on this computer.\nDo you want to save the pages as "
                   "a PDF file instead?"),
                windowTitle(), true, 0))
            exportPdf();
        return false;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(m_pages.orientation);
    // At least 1, so the dialog gets a valid range even with no pages.
    printer.setFromTo(1, std::max(1, m_pages.count()));
    if (!runPrintDialog(printer, m_pages.count(), this)) return false;
    // Any choice other than a page range counts as all pages.
    const bool all = printer.printRange() != QPrinter::PageRange;
    const auto [first, last] =
        printRange(all, printer.fromPage(), printer.toPage(), m_pages.count());
    if (printer.copyCount() < 1) printer.setCopyCount(1);
    m_printed = true;
    BusyPointer busy;
    const Status printed = printPageSet(m_pages, printer, first, last);
    if (!printed) {
        fail(printed.error());
        return false;
    }
    // True only when printing succeeded and the range was not empty.
    return first <= last;
}

Status PreviewWindow::savePdf(const QString &path)
{
    BusyPointer busy;
    return writePdf(m_pages, path);
}

Status PreviewWindow::saveJpeg(const QString &path)
{
    BusyPointer busy;
    // The current page at the current zoom and the screen's dpi, so the picture matches what the
    // preview shows.
    return writeJpegPage(m_pages, m_page - 1, m_zoom, path, logicalDpiX());
}

void PreviewWindow::exportJpeg()
{
    const QString path =
        runSaveDialog(QStringLiteral("Save document as jpg file"),
                      QStringLiteral("Image JPG Files (*.jpg)"), QStringLiteral("jpg"), this);
    // An empty path means no file was chosen, and nothing is written.
    if (path.isEmpty()) return;
    if (const Status st = saveJpeg(path); !st) fail(st.error());
}

void PreviewWindow::exportPdf()
{
    const QString path = runSaveDialog(tr("Save document as PDF file"), tr("PDF Files (*.pdf)"),
                                       QStringLiteral("pdf"), this);
    if (path.isEmpty()) return;
    if (const Status st = savePdf(path); !st) fail(st.error());
}

void PreviewWindow::showOptions(bool on)
{
    if (on) {
        // Orientation 2 is landscape; any other value shows as portrait.
        optPortrait->setChecked(m_settings.orientation != 2);
        optLandscape->setChecked(m_settings.orientation == 2);
        txtTop->setText(marginMillimetres(m_settings.topMargin));
        txtLeft->setText(marginMillimetres(m_settings.leftMargin));
        txtBottom->setText(marginMillimetres(m_settings.bottomMargin));
        // The read-only right box shows the left margin, which it mirrors.
        txtRight->setText(marginMillimetres(m_settings.leftMargin));
        chkWholeDoc->setChecked(m_settings.wholeDoc);
    }
    frmPrintOptions->setVisible(on);
}

void PreviewWindow::applyOptions()
{
    // A number goes through marginTwips, so 1 mm is stored as 113 twips; text that is not a number
    // leaves the margin as it was.
    auto margin = [](QLineEdit *box, int &twips) {
        bool ok = false;
        const double mm = box->text().trimmed().toDouble(&ok);
        if (ok) twips = marginTwips(mm); // not a number: the margin stays
    };
    margin(txtTop, m_settings.topMargin);
    margin(txtLeft, m_settings.leftMargin);
    margin(txtBottom, m_settings.bottomMargin);
    // The right box is never read: the layout takes the right margin from the left one.
    m_settings.orientation = optLandscape->isChecked() ? 2 : 1;
    m_settings.wholeDoc = chkWholeDoc->isChecked();
    // A failed write is reported, but the new settings still apply to this window's rebuild.
    if (const Status st = writePreviewSettings(settingsFile(), m_settings); !st) fail(st.error());
    showOptions(false);
    if (m_builder) rebuild();
}

} // namespace velmora
